/*
 * A log-book statistics window owning its data module. It registers five documents whose indexes
 * match TdmdStatCahier::Stat, fills the division list from the module and lets the base close the
 * module's queries; buildDocument lays out the chosen statistic with the criteria read from the
 * controls.
 */
#include "statistics/StatCahier_frm.h"

namespace tlm::statistics {

TfrmStatCahier::TfrmStatCahier(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer,
                               QWidget *parent)
    : TfrmStatBase(printer, PeriodWording::LogBook, true, parent), m_dmd(std::make_unique<TdmdStatCahier>(main, etab))
{
    setObjectName(QStringLiteral("frmStatCahier"));
    setWindowTitle(QStringLiteral("Statistiques - Cahier infirmier"));
    // In the order of TdmdStatCahier::Stat.
    addDocument(QStringLiteral("cbxBesoins"), QStringLiteral("Besoins"));
    // Each position here becomes the document index later cast to Stat.
    addDocument(QStringLiteral("cbxLiaisons"), QStringLiteral("Liaisons après passage"));
    addDocument(QStringLiteral("cbxDestinations"), QStringLiteral("Destinations après passage"));
    addDocument(QStringLiteral("cbxAvis"), QStringLiteral("Avis aux Familles"));
    addDocument(QStringLiteral("cbxAccidents"), QStringLiteral("Accidents"));
    setDivisions(m_dmd->divisions());
    // Gives the base a way to close the module's open queries.
    setCloseQueries([this] { m_dmd->closeAll(); });
}

// Clearing the hook here stops the base destructor from calling closeAll on the already freed
// m_dmd.
TfrmStatCahier::~TfrmStatCahier()
{
    // The module goes before the base's destructor: it closes its own queries.
    setCloseQueries(nullptr);
}

std::optional<report::PageModel> TfrmStatCahier::buildDocument(int doc)
{
    // doc is the index given by addDocument order, so Besoins is 0 and Accidents is 4.
    return m_dmd->layout(TdmdStatCahier::Stat(doc), criteria());
}

} // namespace tlm::statistics
