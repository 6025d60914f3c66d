/*
 * Builds and chains the three modal windows of the KDM import, and registers the menu command that
 * starts it. TfrmKDM checks the year, asks TdmdKDM to unpack the archive and list its
 * establishments, and accepts only when there is at least one. TfrmKDMEtab keeps the chosen code,
 * taken from the start of the picked item. TfrmKDMExec shows that establishment, runs
 * TdmdKDM::execute through an ImportRun and then offers another import. runKdmImport moves between
 * the windows by their modal results, and registerKdm owns one TdmdKDM for each use of the command
 * and rebuilds the establishment menu afterwards.
 */
#include "imports/Kdm_frm.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "imports/ImportCommon.h"
#include "imports/ImportSteps.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"

#include <QFileDialog>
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

// ---------------------------------------------------------------- TfrmKDM

TfrmKDM::TfrmKDM(TdmdKDM *dmd, QWidget *parent) : QDialog(parent), m_dmd(dmd)
{
    setupImportDialog(this, "frmKDM", kKdmCaption);
    // The year starts at TdmdKDM::defaultYear of today, so 15 October 2024 and 15 March 2025 both
    // give "24", because the school year changes on 1 September.
    edtAnnee = makeYearEdit(this, TdmdKDM::defaultYear(base::Clock::today()));
    // unpack accepts a drive letter as well as a Windows or native path, so a bare "A:" is a valid
    // start.
    edtChemin = new QLineEdit(QStringLiteral("A:"), this);
    edtChemin->setObjectName(QStringLiteral("edtChemin"));
    bbtParcourir = makeBrowseButton(this);
    bbtSuivant = makeButton(this, "bbtSuivant", QStringLiteral("Suivant"));
    bbtAnnuler = makeButton(this, "bbtAnnuler", QStringLiteral("Annuler"));
    bbtAide = makeButton(this, "bbtAide", QStringLiteral("Aide"));
    // Annuler is the default button, so Enter cancels instead of starting the unpacking.
    bbtAnnuler->setDefault(true);

    auto *year = new QHBoxLayout;
    year->addWidget(makeLabel(this, "lblAnnee", QStringLiteral("Année scolaire KDM :")));
    year->addWidget(edtAnnee);
    year->addStretch();
    auto *path = new QHBoxLayout;
    path->addWidget(edtChemin, 1);
    path->addWidget(bbtParcourir);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(year);
    layout->addSpacing(8);
    layout->addWidget(
        makeLabel(this, "lblChemin", QStringLiteral("Chemin d'accès au fichier d'extraction des données K.D.M. :")));
    layout->addLayout(path);
    layout->addStretch();
    layout->addLayout(buttonRow({bbtSuivant, bbtAnnuler, bbtAide}));
    setMinimumWidth(440);

    connect(bbtSuivant, &QPushButton::clicked, this, &TfrmKDM::next);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtAide, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });
    connect(bbtParcourir, &QPushButton::clicked, this, &TfrmKDM::browse);
}

void TfrmKDM::browse()
{
    // The dialog opens on whatever is typed. Cancelling it returns an empty string, which leaves
    // the typed path as it was.
    const QString dir = QFileDialog::getExistingDirectory(this, kKdmCaption, edtChemin->text());
    if (!dir.isEmpty())
        edtChemin->setText(dir);
}

void TfrmKDM::next()
{
    const QString year = edtAnnee->text();
    // The year is checked before anything touches the drive or the work folder.
    if (core::IsBlank(year)) {
        MessageService::showError(QStringLiteral("Veuillez indiquer une année"));
        return;
    }
    QList<KdmEtab> etabs;
    // unpack empties kdmDir() before extracting. Its ETelmora, and the one establishments() throws
    // for an unreadable descriptor, are shown as they are, and the window stays open for another
    // try.
    try {
        m_dmd->unpack(edtChemin->text());
        etabs = m_dmd->establishments();
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
        return;
    }
    // An archive without any establishment is refused here, so the later windows always get at
    // least one.
    if (etabs.isEmpty()) {
        MessageService::showError(QStringLiteral("Aucune donnée KDM à récupérer"));
        return;
    }
    // The year and the establishments are stored only on success, so year() and etabs() mean
    // something only after Accepted.
    m_year = year;
    m_etabs = etabs;
    accept();
}

// ------------------------------------------------------------ TfrmKDMEtab

TfrmKDMEtab::TfrmKDMEtab(const QList<KdmEtab> &etabs, QWidget *parent) : QDialog(parent)
{
    setupImportDialog(this, "frmKDMEtab", kKdmCaption);
    lstEtab = new QListWidget(this);
    lstEtab->setObjectName(QStringLiteral("lstEtab"));
    for (const KdmEtab &e : etabs)
        lstEtab->addItem(e.item());
    // Sorting stays on, so the list keeps its order by item text.
    lstEtab->setSortingEnabled(true);
    lstEtab->sortItems();
    bbtPrecedent = makeButton(this, "bbtPrecedent", QStringLiteral("Précédent"));
    bbtSuivant = makeButton(this, "bbtSuivant", QStringLiteral("Suivant"));
    bbtAnnuler = makeButton(this, "bbtAnnuler", QStringLiteral("Annuler"));
    bbtAnnuler->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        makeLabel(this, "lblChoix", onScreen(QStringLiteral("Choisissez un établissement \r\nparmi ceux proposés"))));
    layout->addWidget(lstEtab, 1);
    layout->addLayout(buttonRow({bbtPrecedent, bbtSuivant, bbtAnnuler}));
    setMinimumSize(460, 300);

    // Only an item the user picked counts (not the current item a list
    // takes when it gets the focus).
    connect(lstEtab, &QListWidget::itemSelectionChanged, this, [this] {
        const auto items = lstEtab->selectedItems();
        // The code is the first eight characters of the item, which item() begins with the folder
        // name. For example, "0999001A - COLLEGE LES TILLEULS (CLG TIL)" gives "0999001A". A
        // cleared selection gives an empty code, which next() refuses.
        m_code = items.isEmpty() ? QString() : items.first()->text().left(8);
    });
    connect(bbtPrecedent, &QPushButton::clicked, this, [this] { done(mrKdmPrevious); });
    connect(bbtSuivant, &QPushButton::clicked, this, &TfrmKDMEtab::next);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmKDMEtab::next()
{
    if (m_code.isEmpty()) {
        MessageService::showError(QStringLiteral("Veuillez sélectionner un établissement"));
        return;
    }
    // Answering No rejects the window, which runKdmImport treats as a cancel of the whole import,
    // not as a return to the list.
    if (TdmdKDM::lastImportWasVerlis(m_code) &&
        !MessageService::askYesNo(QStringLiteral("La dernière récupération a été faite à partir de VERLIS pour cet "
                                                 "établissement.\rEtes-vous sûr de vouloir continuer ?"))) {
        reject();
        return;
    }
    accept();
}

// ------------------------------------------------------------ TfrmKDMExec

TfrmKDMExec::TfrmKDMExec(TdmdKDM *dmd, const QString &code, const QString &year, QWidget *parent)
    : QDialog(parent), m_dmd(dmd), m_code(code.toUpper()), m_year(year)
{
    // readEtab may throw ETelmora out of this constructor. runExec catches it and goes back to the
    // previous window.
    setupImportDialog(this, "frmKDMExec", kKdmCaption);
    // m_code was upper-cased in the initialiser list, so this label, the year folder check and
    // execute all use the upper-case form.
    const KdmEtab etab = dmd->readEtab(m_code);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeLabel(this, "lblIntro",
                                onScreen(QStringLiteral("Vous allez lancer la récupération des données K.D.M.  pour\r\n"
                                                        "l'établissement suivant :"))));
    for (QLabel *l : {makeLabel(this, "lblCode", m_code, true), makeLabel(this, "lblNom", etab.name, true),
                      makeLabel(this, "lblSigle", etab.sigle, true)}) {
        l->setIndent(16);
        layout->addWidget(l);
    }
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(makeLabel(this, "lblAnneeTexte", QStringLiteral("et l'année scolaire ")));
    yearRow->addWidget(makeLabel(this, "lblAnnee", year, true));
    yearRow->addStretch();
    layout->addLayout(yearRow);

    lstEtapes = makeStepList(this, "lstEtapes", TdmdKDM::stepNames(), Qt::ItemIsUserCheckable);
    lstEtapes->setEnabled(false);
    // The list is sized for ten rows, one per name of TdmdKDM::stepNames, plus both frame edges
    // and a small margin, so no scroll bar appears.
    lstEtapes->setFixedHeight(lstEtapes->sizeHintForRow(0) * 10 + 2 * lstEtapes->frameWidth() + 4);
    layout->addWidget(lstEtapes);

    pgbEtape = new QProgressBar(this);
    pgbEtape->setObjectName(QStringLiteral("pgbEtape"));
    pgbEtape->setVisible(false);
    layout->addWidget(pgbEtape);

    pnlFin = new QWidget(this);
    pnlFin->setObjectName(QStringLiteral("pnlFin"));
    auto *end = new QVBoxLayout(pnlFin);
    end->setContentsMargins(0, 0, 0, 0);
    end->addWidget(makeLabel(pnlFin, "lblFin", onScreen(kFinishedText)));
    bbtOui = makeButton(pnlFin, "bbtOui", QStringLiteral("Oui"));
    bbtNon = makeButton(pnlFin, "bbtNon", QStringLiteral("Non"));
    end->addLayout(buttonRow({bbtOui, bbtNon}));
    pnlFin->setVisible(false);
    layout->addWidget(pnlFin);

    bbtPrecedent = makeButton(this, "bbtPrecedent", QStringLiteral("Précédent"));
    bbtExecuter = makeButton(this, "bbtExecuter", QStringLiteral("Exécuter"));
    bbtAnnuler = makeButton(this, "bbtAnnuler", QStringLiteral("Annuler"));
    bbtAnnuler->setDefault(true);
    layout->addLayout(buttonRow({bbtPrecedent, bbtExecuter, bbtAnnuler}));
    setMinimumWidth(440);

    connect(bbtPrecedent, &QPushButton::clicked, this, [this] { done(mrKdmPrevious); });
    connect(bbtExecuter, &QPushButton::clicked, this, &TfrmKDMExec::execute);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtOui, &QPushButton::clicked, this, [this] { done(mrKdmRetry); });
    connect(bbtNon, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmKDMExec::execute()
{
    // The establishment's "AS" + year folder is checked before the run. The message shows it in
    // Windows form, for example 0999001A\AS24.
    if (!m_dmd->yearFolderExists(m_code, m_year)) {
        MessageService::showError(QStringLiteral("Répertoire ") + m_code + QStringLiteral("\\AS") + m_year +
                                  QStringLiteral(" introuvable"));
        return;
    }
    // ImportRun receives the buttons it must disable during the run, the progress bar and the step
    // list. Its three callbacks become the observer, so TdmdKDM's progress, cancel and check marks
    // reach this window.
    ImportRun run({.window = this,
                   .buttons = {bbtPrecedent, bbtExecuter, bbtAnnuler},
                   .busy = pgbEtape,
                   .steps = lstEtapes,
                   .bar = pgbEtape,
                   .uncheckWhenCancelled = true});
    const KdmObserver observer{
        .stepStarted = run.stepStarted, .recordDone = run.recordDone, .stepChecked = run.stepChecked};
    // Any end other than Done, whether a cancel or a failure, leaves the window as it is, without
    // the end panel, so the user can go back, run again or cancel.
    if (run.exec([&] { return m_dmd->execute(m_code, m_year, observer); }) != ImportRunEnd::Done)
        return;
    pgbEtape->setVisible(false);
    // The end panel replaces the bar. Oui closes with mrKdmRetry for another import, and Non
    // rejects, which ends it.
    pnlFin->setVisible(true);
    bbtOui->setFocus();
}

// ---------------------------------------------------------------- navigation

namespace {

// The execution window for the code; its modal result, or "Précédent" when
// the establishment cannot be read (the error shown).
int runExec(TdmdKDM &dmd, const QString &code, const QString &year, QWidget *parent)
{
    // The window is built on the heap inside the try, so a constructor that throws while reading
    // the establishment can be caught without leaving a half-built dialog.
    std::unique_ptr<TfrmKDMExec> exec;
    try {
        exec = std::make_unique<TfrmKDMExec>(&dmd, code, year, parent);
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
        // Returning "Précédent" sends runKdmImport back to the window before this one, after the
        // error has been shown.
        return mrKdmPrevious;
    }
    return exec->exec();
}

} // namespace

void runKdmImport(TdmdKDM &dmd, QWidget *parent, const std::function<void(int)> &help)
{
    // The first window is built once, so going back to it keeps the year and path typed earlier.
    TfrmKDM first(&dmd, parent);
    if (help)
        QObject::connect(&first, &TfrmKDM::helpRequested, &first, help);
    for (;;) {
        if (first.exec() != QDialog::Accepted)
            return;
        const QList<KdmEtab> etabs = first.etabs();
        // With a single establishment the list is skipped, together with its VERLIS question, and
        // the code comes straight from that item.
        if (etabs.size() == 1) {
            // One establishment: straight to the run, without the list and its question.
            if (runExec(dmd, etabs.first().item().left(8), first.year(), parent) == mrKdmCancel)
                return;
            // Any result other than a cancel, whether "Précédent", a retry or a failed run, shows
            // the first window again.
            continue;
        }
        // The list window is built once per pass of the outer loop, so returning to it after
        // "Précédent" keeps the earlier choice.
        TfrmKDMEtab list(etabs, parent);
        for (;;) {
            const int chosen = list.exec();
            if (chosen == mrKdmPrevious)
                break; // the first window again
            if (chosen != QDialog::Accepted)
                return;
            const int result = runExec(dmd, list.code(), first.year(), parent);
            if (result == mrKdmCancel)
                return;
            // A retry leaves the list and goes back to the first window, which unpacks the archive
            // again on "Suivant".
            if (result == mrKdmRetry)
                break;
            // "Précédent": the list again.
        }
    }
}

// ---------------------------------------------------------------- command

void registerKdm(frame::TFrameRegistry &frame)
{
    frame.addCommand(QStringLiteral("mniKdm"), [](const frame::CommandRequest &r) {
        try {
            // The TdmdKDM lives only for this command. Its destructor deletes the unpacked archive
            // when the command ends, including when an exception leaves the block.
            TdmdKDM dmd(&r.dmd, r.context.TmpDir());
            runKdmImport(dmd, r.parent, [&r](int topic) { r.host.showHelp(topic); });
            // The establishments may have changed: the frame reads them again.
            r.host.BuildEtabMenu();
        } catch (const std::exception &) {
            // An unexpected exception from the whole import becomes one generic message, and the
            // establishment menu is then not rebuilt.
            MessageService::showError(unexpectedFailureText(QStringLiteral("KDM")));
        }
    });
}

} // namespace tlm::imports
