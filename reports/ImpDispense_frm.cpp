/*
 * Builds the window offering the four exemption lists, with a date field on the line of each
 * running list and a division choice, and registers its menu command. Both date fields start at
 * today. buildDocument maps each document index to the matching prepare method of the module and
 * hands the result to present, reading the date fields at printing time. Closing the window closes
 * the module's queries.
 */
#include "reports/ImpDispense_frm.h"

#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "reports/ReportConventions.h"

#include <QLabel>

namespace tlm::reports {

TfrmImpDispense::TfrmImpDispense(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer,
                                 QWidget *parent)
    : TfrmImpList(printer, parent), m_dmd(std::make_unique<TdmdImpDispense>(main, etab))
{
    setObjectName(QStringLiteral("frmImpDispense"));
    setWindowTitle(QStringLiteral("Impression des dispenses"));
    setHelpTopic(122);
    addDocument(QStringLiteral("cbxToutes"), QStringLiteral("Liste de toutes les dispenses enregistrées"));
    addDocument(QStringLiteral("cbxLongues"),
                QStringLiteral("Liste des dispenses dont la durée est supérieure à 3 mois"));
    // addDocument returns the document's index, which is needed to put the date widgets on that
    // document's line and matches the cases of buildDocument.
    const int enCours = addDocument(QStringLiteral("cbxEnCours"), QStringLiteral("Liste des dispenses en cours"));
    const int sport = addDocument(QStringLiteral("cbxSport"), QStringLiteral("Liste des dispenses de sport en cours"));
    // Each running list has its own date, on its line.
    auto dateOf = [this](int doc, const char *name) {
        addDocumentWidget(doc, new QLabel(QStringLiteral("Date")));
        auto *edit = new ui::MaskedDateEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 12);
        addDocumentWidget(doc, edit);
        return edit;
    };
    medEnCours = dateOf(enCours, "medEnCours");
    medSport = dateOf(sport, "medSport");
    medEnCours->setDate(ui::Clock::today());
    medSport->setDate(ui::Clock::today());
    setNoDocumentWarning(QStringLiteral("Veuillez cocher au moins une liste à imprimer"));
    // Reads the divisions through the module, which throws ETelmora when they cannot be read,
    // leaving the window unbuilt.
    addDivisionChoice(QString(), false, m_dmd->divisions());
    setCloseQueries([this] { m_dmd->closeAll(); });
}

TfrmImpDispense::~TfrmImpDispense() = default;

std::optional<report::PageModel> TfrmImpDispense::buildDocument(int doc)
{
    // Today dates the lists that have no date field: all the recorded exemptions and the long
    // ones.
    const QDate today = ui::Clock::today();
    // The indexes follow the order of the addDocument calls; the default case is index 3, the
    // sport list.
    switch (doc) {
    case 0:
        // Only the first list uses the division choice; the other three cover every division.
        return present(m_dmd->prepareEnreg(rgDivision->choice(), today));
    case 1:
        return present(m_dmd->prepareLong(today));
    case 2:
        return present(m_dmd->prepareEnCours(dateFieldValue(medEnCours)));
    default:
        return present(m_dmd->prepareSport(dateFieldValue(medSport)));
    }
}

void registerImpDispense(frame::TFrameRegistry &frame)
{
    registerListWindow(frame, QStringLiteral("mniDispenses"), [](const frame::CommandRequest &r) {
        // The window is made with the current establishment and the report printer of the work
        // context.
        return std::make_unique<TfrmImpDispense>(&r.dmd, r.context.CurrentEtab(), &r.context.ReportPrinter(), r.parent);
    });
}

} // namespace tlm::reports
