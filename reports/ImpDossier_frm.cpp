/*
 * Builds the window that prints the pupils' file documents. The constructor registers one check
 * box per document, a "Triée par date" box attached to the body-mass document, and a division
 * choice filled from the data module's divisions. For each checked document, buildDocument passes
 * its number, the chosen division, today's date and the sort box's state to
 * TdmdImpDossier::prepare, then presents the result. registerImpDossier links this window to the
 * "mniDossiers" command.
 */
#include "reports/ImpDossier_frm.h"

#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/base/Clock.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace tlm::reports {

TfrmImpDossier::TfrmImpDossier(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer,
                               QWidget *parent)
    : TfrmImpList(printer, parent), m_dmd(std::make_unique<TdmdImpDossier>(main, etab))
{
    setObjectName(QStringLiteral("frmImpDossier"));
    setWindowTitle(QStringLiteral("Dossier des élèves"));
    setHelpTopic(123);
    // Added in the printing order of "OK", shown in the window's order.
    struct Line
    {
        const char *name, *caption;
        int row;
    };
    // The entries follow DossierDoc's order, which the header gives as the document numbering that
    // buildDocument casts back. The third field only places the box in the window: cbxARevoir is
    // document 5 but shows on row 3.
    static const Line lines[] = {{"cbxFichInf", "Fiche infirmerie", 0},
                                 {"cbxFichPath", "Fiche pathologie", 1},
                                 {"cbxPAI", "Liste des élèves ayant un P.A.I.", 2},
                                 {"cbxUrgence", "Liste des élèves ayant un protocole d'urgence (P.A.I ou P.U.)", 5},
                                 {"cbxPPS", "Liste des élèves ayant un P.P.S.", 6},
                                 {"cbxARevoir", "Liste des élèves à revoir", 3},
                                 {"cbxIMC", "Liste des élèves ayant un I.M.C.", 4}};
    for (const Line &l : lines) {
        const int doc = addDocument(QLatin1String(l.name), QString::fromUtf8(l.caption));
        setDocumentRow(doc, l.row);
    }
    cbxTriDate = new QCheckBox(QStringLiteral("Triée par date"), this);
    cbxTriDate->setObjectName(QStringLiteral("cbxTriDate"));
    // int(DossierDoc::IMC) names the right box only because the loop above added the documents in
    // DossierDoc's order.
    addDocumentWidget(int(DossierDoc::IMC), cbxTriDate);
    setNoDocumentWarning(QStringLiteral("Veuillez cocher au moins un document à imprimer"));
    addDivisionChoice(QString(), false, m_dmd->divisions());
    // When the window closes, the data module's closeAll runs.
    setCloseQueries([this] { m_dmd->closeAll(); });
}

TfrmImpDossier::~TfrmImpDossier() = default;

std::optional<report::PageModel> TfrmImpDossier::buildDocument(int doc)
{
    // The sort box is read for every document, but the header says only the body-mass list uses
    // byDate.
    return present(m_dmd->prepare(DossierDoc(doc), rgDivision->choice(), ui::Clock::today(), cbxTriDate->isChecked()),
                   EmptyBox::Plain);
}

void registerImpDossier(frame::TFrameRegistry &frame)
{
    registerListWindow(frame, QStringLiteral("mniDossiers"), [](const frame::CommandRequest &r) {
        return std::make_unique<TfrmImpDossier>(&r.dmd, r.context.CurrentEtab(), &r.context.ReportPrinter(), r.parent);
    });
}

} // namespace tlm::reports
