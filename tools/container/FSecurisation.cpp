/*
 * Drives the securing program. runSecurisation configures the Firebird runtime, builds the window
 * and routes termination signals to re-securing. start asks for an administrator login, then
 * launches the backup tool while the window stays open. The button, closing the window and a
 * termination signal all go through resecureAndEnd. It refuses while the backup tool is still in
 * use; otherwise it hides the window and ends the event loop, once only, since m_ended stops later
 * calls from securing again.
 */
#include "tools/container/FSecurisation.h"

#include "core/LoginDialog.h"
#include "core/RegistryVariable.h"
#include "platform/db/FbRuntime.h"
#include "platform/machine/Machine.h"
#include "platform/machine/TerminationSignals.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tlm::container {

using tlm::ui::MessageService;

namespace {
const QString kCaption = QStringLiteral("Sécurisation TELMORA");
const QString kTitle = QStringLiteral("Sécurisation");
const QString kButton = QStringLiteral("Cliquez ici pour resécuriser la base TELMORA");
const QString kLoginIncorrect = QStringLiteral("Login incorrect");
const QString kLoginFailed = QStringLiteral("Echec de la connexion");
const QString kStillInUse =
    QStringLiteral("Le module de sauvegarde est encore en cours d'exécution.\r\n"
                   "Veuillez attendre la fin du traitement avant de resécuriser la base TELMORA.");
} // namespace

TFormSecurisation::TFormSecurisation(TTache task, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_session(task)
{
    setObjectName(QStringLiteral("FormSecurisation"));
    setWindowTitle(kCaption);
    setFixedSize(350, 108);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    bbtResecuriser = new QPushButton(kButton, this);
    bbtResecuriser->setObjectName(QStringLiteral("bbtResecuriser"));
    bbtResecuriser->setMinimumHeight(48);
    layout->addStretch();
    layout->addWidget(bbtResecuriser);
    layout->addStretch();
    connect(bbtResecuriser, &QPushButton::clicked, this, [this] { resecureAndEnd(); });
    // By default the program ends by leaving the event loop with the given code. When terminate is
    // empty, resecureAndEnd only hides the window.
    terminate = [](int code) { QCoreApplication::exit(code); };

    // Centres the fixed-size window on the primary screen's available area; with no screen it
    // keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TFormSecurisation::start()
{
    m_session.setDataDir(core::AppRegistry::folder(core::AppRegistry::RepData, true));
    try {
        if (!adminCheck())
            return false;
        const machine::RunResult run = m_session.startBackupTool();
        // The window stays either way: it is still the way to secure again.
        if (!run.started)
            MessageService::showError(run.error);
    } catch (const std::exception &e) {
        MessageService::showError(QString::fromUtf8(e.what()));
        // Any exception during the login or the launch re-secures the database before start
        // reports failure.
        m_session.resecure();
        return false;
    }
    return true;
}

bool TFormSecurisation::adminCheck()
{
    core::TLoginDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Connexion TELMORA"));
    dlg.setLabel(QStringLiteral("Informations utilisateur"));
    // Loops until a login is granted, the dialog is cancelled or the session cannot be opened. A
    // wrong user or password shows its message and asks again with the password cleared.
    for (;;) {
        dlg.edtPassword->clear();
        dlg.edtUserName->setFocus();
        if (dlg.exec() != QDialog::Accepted)
            return false;
        switch (m_session.attempt(dlg.userName(), dlg.password())) {
        case TSessionAdmin::Attempt::Granted:
            return true;
        case TSessionAdmin::Attempt::NotOpened:
            return false;
        case TSessionAdmin::Attempt::NotAdmin:
            MessageService::showWarning(kLoginIncorrect);
            break;
        case TSessionAdmin::Attempt::WrongPassword:
            MessageService::showError(kLoginFailed);
            break;
        }
    }
}

bool TFormSecurisation::resecureAndEnd()
{
    // A later call, such as closeEvent after terminate, returns at once without securing again.
    if (m_ended)
        return true;
    // Only InUse keeps the window open: the user must wait for the backup tool to finish and try
    // again.
    if (m_session.resecure() == TSessionAdmin::Resecure::InUse) {
        MessageService::showError(kStillInUse);
        return false;
    }
    // Secured, nothing to secure, or securing failed with its own message:
    // the program ends.
    m_ended = true;
    hide();
    if (terminate)
        terminate(0);
    return true;
}

void TFormSecurisation::closeEvent(QCloseEvent *event)
{
    if (m_ended || resecureAndEnd())
        event->accept();
    else
        event->ignore();
}

int runSecurisation(TTache task)
{
    QCoreApplication::setApplicationName(kTitle);
    // Ending is left to resecureAndEnd, so hiding the window does not end the program by itself.
    qApp->setQuitOnLastWindowClosed(false);
    try {
        db::FbRuntime::configure(QDir(machine::Machine::root()).filePath(QStringLiteral("firebird")));
    } catch (const std::exception &e) {
        MessageService::showError(QString::fromUtf8(e.what()));
        return 1;
    }
    TFormSecurisation window(task);
    machine::onTerminationSignal([&window] { window.resecureAndEnd(); });
    // A refused login or a failed start ends with 0. ended covers a termination signal that
    // already re-secured while the login dialog was open.
    if (!window.start() || window.ended())
        return 0;
    window.show();
    return QApplication::exec();
}

} // namespace tlm::container
