/*
 * A modal dialog that confirms and then runs the school-year change through TdmdChangAnn.
 * "Exécuter" asks once more, then calls the data module's execute with an observer that drives a
 * progress window and hides the buttons while the change runs. Once the change returns or throws,
 * the outcome is shown. Only a committed change emits yearChanged and accepts; every other outcome
 * rejects the dialog.
 */
#include "yearchange/ChangAnn_frm.h"

#include "core/ETelmora.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgressWindow.h"
#include "yearchange/ChangAnn_dmd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tlm::yearchange {

using ui::MessageService;

TfrmChangAnn::TfrmChangAnn(TdmdChangAnn *dmd, int schoolYear, QWidget *parent)
    : QDialog(parent), m_dmd(dmd), m_schoolYear(schoolYear)
{
    setObjectName(QStringLiteral("frmChangAnn"));
    setWindowTitle(QStringLiteral("Changement d'année scolaire TELMORA"));
    setWindowModality(Qt::ApplicationModal);
    // Removes the title bar's context-help button; help goes through bbtAide and helpRequested
    // instead.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        return l;
    };
    lblAvertissement = label("lblAvertissement", QStringLiteral("Cette opération étant irréversible, ne poursuivez la "
                                                                "procédure qu'après avoir effectué une sauvegarde."));
    QFont bold = lblAvertissement->font();
    bold.setBold(true);
    lblAvertissement->setFont(bold);
    lblAnnee =
        label("lblAnnee",
              QStringLiteral("Vous allez passer à l'année scolaire %1-%2").arg(schoolYear + 1).arg(schoolYear + 2));
    lblExplication = label("lblExplication",
                           QStringLiteral("Cliquez sur \"Exécuter\" pour effectuer le changement d'année scolaire."));

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // No button becomes default through focus, so Enter only triggers the one made default
        // below.
        b->setAutoDefault(false);
        return b;
    };
    bbtExecuter = button("bbtExecuter", QStringLiteral("Exécuter"));
    bbtAnnuler = button("bbtAnnuler", QStringLiteral("Annuler"));
    bbtAide = button("bbtAide", QStringLiteral("Aide"));
    // "Annuler" is the default button and Escape's (QDialog::reject).
    bbtAnnuler->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtExecuter);
    buttons->addWidget(bbtAnnuler);
    buttons->addWidget(bbtAide);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(lblAvertissement);
    layout->addWidget(lblAnnee);
    layout->addWidget(lblExplication);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(bbtExecuter, &QPushButton::clicked, this, &TfrmChangAnn::execute);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtAide, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });
    bbtAnnuler->setFocus();
}

void TfrmChangAnn::setRunning(bool running)
{
    // Hides every button and the explanation while the change runs, so no button can be clicked
    // mid-run; the warning and year labels stay visible.
    for (QWidget *w : {static_cast<QWidget *>(bbtExecuter), static_cast<QWidget *>(bbtAnnuler),
                       static_cast<QWidget *>(bbtAide), static_cast<QWidget *>(lblExplication)})
        w->setVisible(!running);
}

void TfrmChangAnn::execute()
{
    // Answering no closes the dialog without touching the database.
    if (!MessageService::askYesNo(QStringLiteral("Etes-vous sûr de vouloir continuer ?"))) {
        reject();
        return;
    }
    // The progress window comes up with the first phase: a year already
    // closed is refused before anything is shown.
    std::unique_ptr<ui::ProgressWindow> progress;
    ChangAnnObserver observer;
    // Created on the first phase only; later phases just set the caption and maximum and reset the
    // position to 0. processEvents keeps the window drawn and lets a cancel click through.
    observer.phaseStarted = [&](const QString &caption, int maximum) {
        if (!progress) {
            setRunning(true);
            progress = std::make_unique<ui::ProgressWindow>(this);
            progress->setTitle(windowTitle());
            progress->setCancellable(true);
            progress->start();
        }
        progress->setMessage(caption);
        progress->setMaximum(maximum);
        progress->setPosition(0);
        progress->processEvents();
    };
    // Called only after phaseStarted, so progress exists. Its cancelled flag is the answer that
    // makes the data module roll back.
    observer.stepDone = [&](int position) {
        progress->setPosition(position);
        progress->processEvents();
        return progress->cancelled();
    };
    observer.committing = [&] {
        // From the commit on, the progress window can no longer be cancelled.
        progress->setCancellable(false);
        progress->processEvents();
    };
    // progress stays null when the change stops before its first phase, as for a year already
    // closed.
    auto closeProgress = [&] {
        if (progress)
            progress->finish();
        setRunning(false);
    };

    ChangAnnResult result;
    try {
        result = m_dmd->execute(m_schoolYear, observer);
    } catch (const ETelmora &e) {
        closeProgress();
        MessageService::showError(QStringLiteral("Echec du changement d'année : \r") + e.message());
        reject();
        return;
    }
    closeProgress();
    switch (result) {
    case ChangAnnResult::AlreadyDone:
        MessageService::showError(QStringLiteral("Changement d'année scolaire déjà effectué"));
        reject();
        break;
    case ChangAnnResult::Cancelled:
        MessageService::showInformation(QStringLiteral("Changement d'année annulé : aucune donnée n'a été modifiée."));
        reject();
        break;
    case ChangAnnResult::Done:
        // Emitted before the message, so the host reads the school year again while the dialog is
        // still open.
        emit yearChanged();
        MessageService::showInformation(QStringLiteral("Changement d'année terminé."));
        accept();
        break;
    }
}

} // namespace tlm::yearchange
