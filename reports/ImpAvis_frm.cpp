/*
 * Builds the "Avis aux familles" print window with two documents, the current year's notices
 * (document 0) and the previous years' notices (document 1), plus a division chooser that includes
 * the filter row. It owns the data module that prepares both lists, and closes that module's
 * queries when the window closes. It also registers the factory that opens the window for the
 * mniAvis command.
 */
#include "reports/ImpAvis_frm.h"

#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/base/Clock.h"

namespace tlm::reports {

TfrmImpAvis::TfrmImpAvis(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer, QWidget *parent)
    : TfrmImpList(printer, parent), m_dmd(std::make_unique<TdmdImpAvis>(main, etab))
{
    setObjectName(QStringLiteral("frmImpAvis"));
    setWindowTitle(QStringLiteral("Avis aux familles"));
    setHelpTopic(127);
    addDocument(QStringLiteral("cbxAnneeEnCours"), QStringLiteral("Année en cours"));
    addDocument(QStringLiteral("cbxAnneesPrecedentes"), QStringLiteral("Années précédentes"));
    setNoDocumentWarning(QStringLiteral("Veuillez cocher au moins une liste à imprimer"));
    // The division codes come from the data module when the window is built. The true argument
    // asks for the filter row.
    addDivisionChoice(QStringLiteral(" Division(s) "), true, m_dmd->divisions());
    setCloseQueries([this] { m_dmd->closeAll(); });
}

TfrmImpAvis::~TfrmImpAvis() = default;

std::optional<report::PageModel> TfrmImpAvis::buildDocument(int doc)
{
    const QDate today = ui::Clock::today();
    // Document numbers follow the addDocument calls. Only 0, the current year, uses the division
    // choice, and any other number prints the previous years.
    if (doc == 0)
        return present(m_dmd->prepareCurrent(rgDivision->choice(), today), EmptyBox::Plain);
    return present(m_dmd->preparePrevious(today), EmptyBox::Plain);
}

void registerImpAvis(frame::TFrameRegistry &frame)
{
    registerListWindow(frame, QStringLiteral("mniAvis"), [](const frame::CommandRequest &r) {
        // Each command request gets a new window that works on the context's current establishment
        // and report printer.
        return std::make_unique<TfrmImpAvis>(&r.dmd, r.context.CurrentEtab(), &r.context.ReportPrinter(), r.parent);
    });
}

} // namespace tlm::reports
