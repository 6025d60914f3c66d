/*
 * Builds the tool's main window and dispatches to the four operation dialogs, each opened modally
 * on the shared catalogue module and on the parameter sets loaded here. When the command line
 * names a task, the buttons are disabled and the task is queued to run once the event loop starts;
 * the window then closes itself, with an exit code that records any error. RequestClose and
 * CloseTopWindow close the stacked modal windows one per timer tick, from the top down, until only
 * this window remains.
 */
#include "tools/backup/FMain.h"

#include "maintlib/FIbMessage.h"
#include "maintlib/UOrvandApp.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "tools/backup/FHistorique.h"
#include "tools/backup/FModeExpert.h"
#include "tools/backup/FOptimiser.h"
#include "tools/backup/FRestaurer.h"
#include "tools/backup/FSauvegarder.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace svg {

using namespace maint;
using tlm::ui::MessageService;

TFormMain::TFormMain(TDMSvg &svg, const TSvgCommande &commande, QWidget *parent)
    : QDialog(parent), m_svg(svg), m_commande(commande)
{
    setObjectName("FormMain");
    setWindowTitle("Sauvegarde et restauration des bases de données - v" + FileVersionText({}, false));

    auto *layout = new QHBoxLayout(this);
    auto *picture = new QVBoxLayout;
    auto *image = new QLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(64, 64));
    image->setAlignment(Qt::AlignCenter);
    picture->addWidget(image);
    for (const char *word : {"sauvegarde", "et", "restauration"}) {
        auto *label = new QLabel(word, this);
        QFont f = label->font();
        f.setItalic(true);
        f.setBold(true);
        label->setFont(f);
        label->setAlignment(Qt::AlignCenter);
        picture->addWidget(label);
    }
    picture->addStretch();
    layout->addLayout(picture);

    auto *right = new QVBoxLayout;
    auto *intro =
        new QLabel("Ce module permet de sauvegarder et de restaurer les données des applications ORVANDIE.", this);
    intro->setWordWrap(true);
    right->addWidget(intro);
    auto *grid = new QGridLayout;
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumWidth(140);
        return b;
    };
    btnSauvegarde = button("Sauvegarde", "btnSauvegarde");
    btnRestauration = button("Restauration", "btnRestauration");
    btnOptimisation = button("Optimisation", "btnOptimisation");
    btnHistorique = button("Historique", "btnHistorique");
    grid->addWidget(btnSauvegarde, 0, 0);
    grid->addWidget(btnRestauration, 0, 1);
    grid->addWidget(btnOptimisation, 1, 0);
    grid->addWidget(btnHistorique, 1, 1);
    right->addLayout(grid);
    right->addStretch();
    auto *bottom = new QHBoxLayout;
    bbtQuitter = button("&Quitter", "bbtQuitter");
    bottom->addStretch();
    bottom->addWidget(bbtQuitter);
    right->addLayout(bottom);
    layout->addLayout(right, 1);

    connect(btnSauvegarde, &QPushButton::clicked, this, &TFormMain::Sauvegarde);
    connect(btnRestauration, &QPushButton::clicked, this, &TFormMain::Restauration);
    connect(btnOptimisation, &QPushButton::clicked, this, &TFormMain::Optimisation);
    connect(btnHistorique, &QPushButton::clicked, this, &TFormMain::Historique);
    connect(bbtQuitter, &QPushButton::clicked, this, &QDialog::reject); // Escape does the same

    SetMode(m_commande.Mode);
    // Silent is set on the catalogue before any dialog can use it.
    m_svg.Silent = m_commande.Silent();
    // Network mode loads the sets from the network; every other mode loads them through
    // LoadLocalParams.
    if (m_commande.Mode == kModeReseau)
        m_sets.LoadNetwork();
    else
        LoadLocalParams(m_sets);

    if (m_commande.Tache != tcAucune) {
        for (QPushButton *b : {btnSauvegarde, btnRestauration, btnOptimisation, btnHistorique})
            b->setEnabled(false);
        // The call is queued so the constructor returns and the window can be shown first;
        // ExecuterTache then runs from the event loop.
        QMetaObject::invokeMethod(this, &TFormMain::ExecuterTache, Qt::QueuedConnection);
    }
}

void TFormMain::Sauvegarde()
{
    TFormSauvegarder form(m_svg, m_sets, m_commande.Appli, this);
    form.exec();
}

void TFormMain::Restauration()
{
    {
        // The expert dialog is scoped so it is destroyed before the restore window opens; refusing
        // or cancelling it ends the restore here.
        TFormModeExpert expert(tlm::base::Clock::time(), this);
        if (expert.exec() != QDialog::Accepted)
            return;
    }
    TFormRestaurer form(m_svg, m_sets, m_commande.Appli, this);
    form.exec();
}

void TFormMain::Optimisation()
{
    TFormOptimiser form(m_svg, m_sets, m_commande.Appli, this);
    form.exec();
}

void TFormMain::Historique()
{
    TFormHistorique form(m_svg, m_sets, this);
    form.exec();
}

void TFormMain::OptimiserTache()
{
    TParamInstall *params = nullptr;
    // A lone set is used whatever host the command line names. With several sets, the first one
    // whose trimmed host equals the command's host, case ignored, is taken. Example: a set with
    // host ' srv1 ' matches a command host of SRV1.
    if (m_sets.Count() == 1) {
        params = m_sets[0];
    } else {
        for (TParamInstall *p : m_sets)
            if (!params && TrimText(p->HostIBServer).toUpper() == m_commande.Host.toUpper())
                params = p;
    }
    // No match, or no set at all, raises an error that ExecuterTache turns into a message and exit
    // code 1.
    if (!params)
        throw EOrvand("Impossible de déterminer le fichier de paramètres à utiliser");
    OptimiseApp(3, *params, m_commande.Appli, m_commande.Silent());
}

void TFormMain::ExecuterTache()
{
    if (m_closing)
        return; // asked to end before the task began
    try {
        switch (m_commande.Tache) {
        case tcSauvegarde:
            Sauvegarde();
            break;
        case tcRestauration:
            Restauration();
            break;
        case tcOptimisation:
            OptimiserTache();
            break;
        default:
            break;
        }
    } catch (const EOrvand &e) {
        MessageService::showError(e.Message());
        m_exitCode = 1;
    } catch (const std::exception &e) {
        // A database or file error with no French text of its own.
        MessageService::showError(QString::fromUtf8(e.what()));
        m_exitCode = 1;
    }
    // The window closes after the task whatever its outcome; ExitCode then reports 0 or 1.
    close();
}

void TFormMain::RequestClose()
{
    if (m_closing)
        return; // already under way
    m_closing = true;
    CloseTopWindow();
}

void TFormMain::CloseTopWindow()
{
    // The active modal widget is the top of the stack. Null or this window means nothing remains
    // above, so this window closes and the polling stops.
    QWidget *top = QApplication::activeModalWidget();
    if (!top || top == this) {
        close();
        return;
    }
    const auto *run = qobject_cast<maint::TFCopyProgressIB *>(top);
    // A copy progress window that is still working is left alone; only a finished one, or any
    // other window, is closed. Dialogs are rejected so that their exec() returns normally.
    if (!run || run->Finished()) {
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->reject();
        else
            top->close();
    }
    // The closed window's loop unwinds first; the next one is looked at then.
    QTimer::singleShot(100, this, &TFormMain::CloseTopWindow);
}

} // namespace svg
