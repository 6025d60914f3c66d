/*
 * Builds the two modal windows of the VERLIS import and the frame command that opens them. The
 * command handler creates the data module on the working context's TmpDir and runs step 1. Step
 * 1's "Suivant" has prepare() check the year and the file, then hides step 1 while step 2 runs.
 * Step 2 gives the data module an observer built from an ImportRun, which drives the progress bar
 * and the phase list, and shows the "Oui"/"Non" panel after a completed run. Step 2's close code
 * decides whether step 1 closes or reappears. Step 1's done() removes the work folder.
 */
#include "imports/Verlis_frm.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "imports/ImportCommon.h"
#include "imports/ImportSteps.h"
#include "imports/Verlis_dmd.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tlm::imports {

using ui::MessageService;

namespace {

const QString kCaption = QStringLiteral("Récupération des données VERLIS");

} // namespace

// ---------------------------------------------------------------- step 2

TfrmVERLISExec::TfrmVERLISExec(TdmdVERLIS *dmd, QWidget *parent) : QDialog(parent), m_dmd(dmd)
{
    setupImportDialog(this, "frmVERLISExec", kCaption);

    lblIntro = makeLabel(this, "lblIntro",
                         onScreen(QStringLiteral("Vous allez lancer la récupération des données VERLIS pour\r\n"
                                                 "l'établissement suivant :")));
    // Read when the window is built, so step 2 shows what the last successful prepare() found;
    // next() builds this window only after prepare() returned "".
    lblDenom = makeLabel(this, "lblDenom", m_dmd->denomPrinc(), true);
    lblRne = makeLabel(this, "lblRne", QStringLiteral("(") + m_dmd->ImportRne() + QStringLiteral(")"), true);
    lblAnneeText = makeLabel(this, "lblAnneeText", QStringLiteral("et l'année scolaire "));
    lblAnnee = makeLabel(this, "lblAnnee", m_dmd->anneeScolaire(), true);

    // The rows are phaseItems() in their order, the nine items that the observer's item numbers 0
    // to 8 refer to.
    lstPhases = makeStepList(this, "lstPhases", TdmdVERLIS::phaseItems(),
                             Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    lstPhases->setFixedWidth(180);

    pgbVerlis = new QProgressBar(this);
    pgbVerlis->setObjectName(QStringLiteral("pgbVerlis"));
    // Hidden until a run. After a completed run, execute() hides it again and shows the end panel
    // in its place.
    pgbVerlis->setVisible(false);

    bbtPrecedent = makeButton(this, "bbtPrecedent", QStringLiteral("Précédent"));
    bbtExecuter = makeButton(this, "bbtExecuter", QStringLiteral("Exécuter"));
    bbtAnnuler = makeButton(this, "bbtAnnuler", QStringLiteral("Annuler"));
    // Enter cancels rather than starting the import.
    bbtAnnuler->setDefault(true);

    pnlFin = new QWidget(this);
    pnlFin->setObjectName(QStringLiteral("pnlFin"));
    lblFin = makeLabel(pnlFin, "lblFin", onScreen(kFinishedText));
    bbtOui = makeButton(pnlFin, "bbtOui", QStringLiteral("Oui"));
    bbtNon = makeButton(pnlFin, "bbtNon", QStringLiteral("Non"));
    auto *fin = new QHBoxLayout(pnlFin);
    fin->setContentsMargins(0, 0, 0, 0);
    fin->addWidget(lblFin, 1);
    fin->addWidget(bbtOui);
    fin->addWidget(bbtNon);
    pnlFin->setVisible(false);

    auto *year = new QHBoxLayout;
    year->addWidget(lblAnneeText);
    year->addWidget(lblAnnee);
    year->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(lblIntro);
    left->addWidget(lblDenom);
    left->addWidget(lblRne);
    left->addLayout(year);
    left->addStretch();
    left->addWidget(pgbVerlis);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(lstPhases);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttonRow({bbtPrecedent, bbtExecuter, bbtAnnuler}));
    layout->addWidget(pnlFin);
    setFixedSize(620, kHeight);

    // "Précédent" closes with VerlisAbort, which next() treats like "Oui": step 1 is shown again
    // with its fields as entered.
    connect(bbtPrecedent, &QPushButton::clicked, this, [this] { done(VerlisAbort); });
    connect(bbtExecuter, &QPushButton::clicked, this, &TfrmVERLISExec::execute);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtOui, &QPushButton::clicked, this, [this] { done(VerlisRetry); });
    // "Non" rejects, which next() reads as VerlisCancel and so closes step 1 as well.
    connect(bbtNon, &QPushButton::clicked, this, &QDialog::reject);
    bbtAnnuler->setFocus();
}

void TfrmVERLISExec::execute()
{
    // The one progress bar serves as both the busy indicator and the step bar.
    ImportRun run({.window = this,
                   .buttons = {bbtPrecedent, bbtExecuter, bbtAnnuler},
                   .busy = pgbVerlis,
                   .steps = lstPhases,
                   .bar = pgbVerlis});
    // Per the observer's contract, stepDone answering true cancels the data module's run at that
    // step.
    const VerlisObserver observer{.phaseStarted = run.stepStarted,
                                  .stepDone = run.recordDone,
                                  .itemChecked = run.stepChecked,
                                  .committing = run.committing};
    // Any end but Done, a cancel or a failure, returns without showing the end panel, so
    // "Oui"/"Non" appear only after a completed import.
    if (run.exec([&] { return m_dmd->execute(observer); }) != ImportRunEnd::Done)
        return;
    pgbVerlis->setVisible(false);
    pnlFin->setVisible(true);
    bbtNon->setFocus();
}

// ---------------------------------------------------------------- step 1

TfrmVERLIS::TfrmVERLIS(TdmdVERLIS *dmd, QWidget *parent) : QDialog(parent), m_dmd(dmd)
{
    setupImportDialog(this, "frmVERLIS", kCaption);

    // The default follows defaultYear(): on 15 October 2024 it proposes "24", and on 10 March 2025
    // it still proposes "24".
    edtAnnee = makeYearEdit(this, TdmdVERLIS::defaultYear(base::Clock::today()));
    edtFichier = new QLineEdit(this);
    edtFichier->setObjectName(QStringLiteral("edtFichier"));
    edtFichier->setMinimumWidth(320);
    bbtParcourir = makeBrowseButton(this);
    bbtSuivant = makeButton(this, "bbtSuivant", QStringLiteral("Suivant"));
    bbtAnnuler = makeButton(this, "bbtAnnuler", QStringLiteral("Annuler"));
    bbtAide = makeButton(this, "bbtAide", QStringLiteral("Aide"));
    bbtAnnuler->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(makeLabel(this, "lblAnnee", QStringLiteral("Année scolaire VERLIS :")), 0, 0);
    grid->addWidget(edtAnnee, 0, 1, Qt::AlignLeft);
    grid->addWidget(makeLabel(this, "lblFichier", QStringLiteral("Fichier d'export VERLIS :")), 1, 0);
    auto *file = new QHBoxLayout;
    file->addWidget(edtFichier, 1);
    file->addWidget(bbtParcourir);
    grid->addLayout(file, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttonRow({bbtSuivant, bbtAnnuler, bbtAide}));

    connect(bbtParcourir, &QPushButton::clicked, this, &TfrmVERLIS::browse);
    connect(bbtSuivant, &QPushButton::clicked, this, &TfrmVERLIS::next);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtAide, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });
}

void TfrmVERLIS::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Fichier d'export VERLIS"),
                                                      edtFichier->text(), QStringLiteral("Export VERLIS (*.zip)"));
    // A cancelled file dialog returns "", which keeps the name already typed.
    if (!file.isEmpty())
        edtFichier->setText(file);
}

void TfrmVERLIS::next()
{
    try {
        // Two kinds of refusal: a returned text for a failed check, or ETelmora for an unreadable
        // zip or document. Both leave step 1 open for correction.
        const QString refusal = m_dmd->prepare(edtAnnee->text(), edtFichier->text());
        if (!refusal.isEmpty()) {
            MessageService::showError(refusal);
            return;
        }
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
        return;
    }
    int result;
    {
        // Scoped so that step 2 is destroyed before step 1 reappears or closes. It is parented to
        // step 1's parent because step 1 is hidden while step 2 runs.
        TfrmVERLISExec exec(m_dmd, parentWidget());
        hide();
        result = exec.exec();
    }
    // Only VerlisCancel ("Annuler" or "Non") ends the whole import. VerlisAbort and VerlisRetry
    // bring step 1 back for another file or year.
    if (result == VerlisCancel)
        reject();
    else
        show();
}

void TfrmVERLIS::done(int result)
{
    // Every way of closing step 1 that reaches done() removes the extracted export. A new
    // "Suivant" calls prepare() again.
    m_dmd->deleteWorkFolder();
    QDialog::done(result);
}

// ---------------------------------------------------------------- command

void registerVerlis(frame::TFrameRegistry &frame)
{
    frame.addCommand(QStringLiteral("mniVerlis"), [](const frame::CommandRequest &r) {
        try {
            // The data module and step 1 live only for this handler call.
            TdmdVERLIS dmd(&r.dmd, r.context.TmpDir());
            TfrmVERLIS frm(&dmd, r.parent);
            QObject::connect(&frm, &TfrmVERLIS::helpRequested, &frm, [&r](int topic) { r.host.showHelp(topic); });
            frm.exec();
        } catch (...) {
            // Any exception, including one from building the data module, gives the generic
            // failure text. The refresh below still runs.
            MessageService::showError(unexpectedFailureText(QStringLiteral("VERLIS")));
        }
        // The import may have added or renamed establishments.
        try {
            // Refreshed whatever the import's outcome. The query is then put back on the current
            // establishment by UAARNE, except when no establishment is current.
            core::Reopen(r.dmd.IBqryEtab);
            r.host.BuildEtabMenu();
            if (!r.context.CurrentEtab().isEmpty())
                r.dmd.IBqryEtab.locate(QStringLiteral("UAARNE"), r.context.CurrentEtab());
        } catch (const ETelmora &e) {
            MessageService::showError(e.message());
        } catch (...) {
            MessageService::showError(unexpectedFailureText(QStringLiteral("VERLIS")));
        }
    });
}

} // namespace tlm::imports
