#include "imports/Verlis_frm.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "imports/ImportCommon.h"
#include "imports/Verlis_dmd.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgressWindow.h"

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

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The text of a message with its "\r\n" line breaks, as a label shows it.
QString onScreen(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

// ---------------------------------------------------------------- step 2

TfrmVERLISExec::TfrmVERLISExec(TdmdVERLIS *dmd, QWidget *parent) : QDialog(parent), m_dmd(dmd)
{
    setObjectName(QStringLiteral("frmVERLISExec"));
    setWindowTitle(kCaption);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lblIntro = label(this, "lblIntro",
                     onScreen(QStringLiteral("Vous allez lancer la récupération des données VERLIS pour\r\n"
                                             "l'établissement suivant :")));
    lblDenom = label(this, "lblDenom", m_dmd->denomPrinc(), true);
    lblRne = label(this, "lblRne", QStringLiteral("(") + m_dmd->ImportRne() + QStringLiteral(")"), true);
    lblAnneeText = label(this, "lblAnneeText", QStringLiteral("et l'année scolaire "));
    lblAnnee = label(this, "lblAnnee", m_dmd->anneeScolaire(), true);

    lstPhases = new QListWidget(this);
    lstPhases->setObjectName(QStringLiteral("lstPhases"));
    for (const QString &name : TdmdVERLIS::phaseItems()) {
        auto *it = new QListWidgetItem(name, lstPhases);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    lstPhases->setFixedWidth(180);

    pgbVerlis = new QProgressBar(this);
    pgbVerlis->setObjectName(QStringLiteral("pgbVerlis"));
    pgbVerlis->setVisible(false);

    bbtPrecedent = button(this, "bbtPrecedent", QStringLiteral("Précédent"));
    bbtExecuter = button(this, "bbtExecuter", QStringLiteral("Exécuter"));
    bbtAnnuler = button(this, "bbtAnnuler", QStringLiteral("Annuler"));
    bbtAnnuler->setDefault(true);

    pnlFin = new QWidget(this);
    pnlFin->setObjectName(QStringLiteral("pnlFin"));
    lblFin = label(pnlFin, "lblFin",
                   onScreen(QStringLiteral("Récupération terminée.\r\nVoulez-vous relancer une autre récupération ?")));
    bbtOui = button(pnlFin, "bbtOui", QStringLiteral("Oui"));
    bbtNon = button(pnlFin, "bbtNon", QStringLiteral("Non"));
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
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtPrecedent);
    buttons->addWidget(bbtExecuter);
    buttons->addWidget(bbtAnnuler);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    layout->addWidget(pnlFin);
    setFixedSize(620, kHeight);

    connect(bbtPrecedent, &QPushButton::clicked, this, [this] { done(VerlisAbort); });
    connect(bbtExecuter, &QPushButton::clicked, this, &TfrmVERLISExec::execute);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtOui, &QPushButton::clicked, this, [this] { done(VerlisRetry); });
    connect(bbtNon, &QPushButton::clicked, this, &QDialog::reject);
    bbtAnnuler->setFocus();
}

void TfrmVERLISExec::setRunning(bool running)
{
    for (QPushButton *b : {bbtPrecedent, bbtExecuter, bbtAnnuler})
        b->setVisible(!running);
    pgbVerlis->setVisible(running);
}

void TfrmVERLISExec::execute()
{
    lstPhases->setCurrentRow(0);
    for (int i = 0; i < lstPhases->count(); ++i)
        lstPhases->item(i)->setCheckState(Qt::Unchecked);
    setRunning(true);

    ui::ProgressWindow progress(this);
    progress.setTitle(windowTitle());
    progress.setCancellable(true);
    progress.start();
    VerlisObserver observer;
    observer.phaseStarted = [&](int item, int maximum) {
        lstPhases->setCurrentRow(item);
        progress.setMessage(lstPhases->item(item)->text());
        progress.setMaximum(maximum);
        progress.setPosition(0);
        pgbVerlis->setRange(0, qMax(maximum, 1));
        pgbVerlis->setValue(0);
        progress.processEvents();
    };
    observer.stepDone = [&](int position) {
        progress.setPosition(position);
        pgbVerlis->setValue(position);
        progress.processEvents();
        return progress.cancelled();
    };
    observer.itemChecked = [&](int item, bool done) {
        lstPhases->item(item)->setCheckState(done ? Qt::Checked : Qt::Unchecked);
        pgbVerlis->setValue(0);
    };
    observer.committing = [&] {
        progress.setCancellable(false);
        progress.processEvents();
    };

    VerlisResult result;
    try {
        result = m_dmd->execute(observer);
    } catch (const ETelmora &e) {
        progress.finish();
        setRunning(false);
        pnlFin->setVisible(false);
        MessageService::showError(e.message());
        return;
    }
    progress.finish();
    if (result == VerlisResult::Cancelled) {
        setRunning(false);
        MessageService::showInformation(kCancelledText);
        return;
    }
    pgbVerlis->setVisible(false);
    pnlFin->setVisible(true);
    bbtNon->setFocus();
}

// ---------------------------------------------------------------- step 1

TfrmVERLIS::TfrmVERLIS(TdmdVERLIS *dmd, QWidget *parent) : QDialog(parent), m_dmd(dmd)
{
    setObjectName(QStringLiteral("frmVERLIS"));
    setWindowTitle(kCaption);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    edtAnnee = new QLineEdit(TdmdVERLIS::defaultYear(base::Clock::today()), this);
    edtAnnee->setObjectName(QStringLiteral("edtAnnee"));
    edtAnnee->setMaxLength(2);
    QFont bold = edtAnnee->font();
    bold.setBold(true);
    edtAnnee->setFont(bold);
    edtAnnee->setFixedWidth(48);
    edtFichier = new QLineEdit(this);
    edtFichier->setObjectName(QStringLiteral("edtFichier"));
    edtFichier->setMinimumWidth(320);
    bbtParcourir = button(this, "bbtParcourir", QStringLiteral("..."));
    bbtParcourir->setFixedWidth(32);
    bbtSuivant = button(this, "bbtSuivant", QStringLiteral("Suivant"));
    bbtAnnuler = button(this, "bbtAnnuler", QStringLiteral("Annuler"));
    bbtAide = button(this, "bbtAide", QStringLiteral("Aide"));
    bbtAnnuler->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(label(this, "lblAnnee", QStringLiteral("Année scolaire VERLIS :")), 0, 0);
    grid->addWidget(edtAnnee, 0, 1, Qt::AlignLeft);
    grid->addWidget(label(this, "lblFichier", QStringLiteral("Fichier d'export VERLIS :")), 1, 0);
    auto *file = new QHBoxLayout;
    file->addWidget(edtFichier, 1);
    file->addWidget(bbtParcourir);
    grid->addLayout(file, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtSuivant);
    buttons->addWidget(bbtAnnuler);
    buttons->addWidget(bbtAide);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(bbtParcourir, &QPushButton::clicked, this, &TfrmVERLIS::browse);
    connect(bbtSuivant, &QPushButton::clicked, this, &TfrmVERLIS::next);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtAide, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });
}

void TfrmVERLIS::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Fichier d'export VERLIS"),
                                                      edtFichier->text(), QStringLiteral("Export VERLIS (*.zip)"));
    if (!file.isEmpty())
        edtFichier->setText(file);
}

void TfrmVERLIS::next()
{
    try {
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
        TfrmVERLISExec exec(m_dmd, parentWidget());
        hide();
        result = exec.exec();
    }
    if (result == VerlisCancel)
        reject();
    else
        show();
}

void TfrmVERLIS::done(int result)
{
    m_dmd->deleteWorkFolder();
    QDialog::done(result);
}

// ---------------------------------------------------------------- command

void registerVerlis(frame::TFrameRegistry &frame)
{
    frame.addCommand(QStringLiteral("mniVerlis"), [](const frame::CommandRequest &r) {
        try {
            TdmdVERLIS dmd(&r.dmd, r.context.TmpDir());
            TfrmVERLIS frm(&dmd, r.parent);
            QObject::connect(&frm, &TfrmVERLIS::helpRequested, &frm, [&r](int topic) { r.host.showHelp(topic); });
            frm.exec();
        } catch (...) {
            MessageService::showError(unexpectedFailureText(QStringLiteral("VERLIS")));
        }
        // The import may have added or renamed establishments.
        try {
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
