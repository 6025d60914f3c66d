/*
 * Window for the accident statistics of one nature. It owns its data module and lists the three
 * documents in the order of TdmdStatAcc::Stat, so a checked document's index converts directly to
 * a Stat in buildDocument.
 */
#include "statistics/StatAcc_frm.h"

namespace tlm::statistics {

TfrmStatAcc::TfrmStatAcc(core::TdmdMain *main, const QString &etab, const QString &nature,
                         report::ReportPrinter *printer, QWidget *parent)
    : TfrmStatBase(printer, PeriodWording::Accidents, true, parent),
      m_dmd(std::make_unique<TdmdStatAcc>(main, etab, nature))
{
    setObjectName(QStringLiteral("frmStatAcc"));
    // declared() decides the window title, matching the wording of the chart titles.
    setWindowTitle(m_dmd->declared() ? QStringLiteral("Statistiques - Accidents déclarés")
                                     : QStringLiteral("Statistiques - Accidents bénins"));
    // In the order of TdmdStatAcc::Stat.
    addDocument(QStringLiteral("cbxLieux"), QStringLiteral("Lieux"));
    addDocument(QStringLiteral("cbxSieges"), QStringLiteral("Sièges lésions"));
    addDocument(QStringLiteral("cbxNatures"), QStringLiteral("Natures lésions"));
    // The division combo exists here because the base is built with the population group.
    setDivisions(m_dmd->divisions());
    setCloseQueries([this] { m_dmd->closeAll(); });
}

TfrmStatAcc::~TfrmStatAcc()
{
    // The module goes before the base's destructor: it closes its own queries.
    setCloseQueries(nullptr);
}

std::optional<report::PageModel> TfrmStatAcc::buildDocument(int doc)
{
    return m_dmd->layout(TdmdStatAcc::Stat(doc), criteria());
}

} // namespace tlm::statistics
