/*
 * Routes every exception escaping an event handler to one handler: notify wraps Qt's event
 * delivery and passes whatever it catches to handleException. handleException rethrows the
 * exception to sort it by type. ETelmora messages are shown and work continues, EAbort passes
 * silently, and any other exception is shown and ends the program.
 */
#include "core/Application.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "core/Main_frm.h"
#include "platform/db/FbError.h"
#include "platform/ui/MessageService.h"

namespace tlm::core {

using tlm::ui::MessageService;

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
    }
    // The event counts as not handled when its delivery raised.
    return false;
}

void TApplication::handleException(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
        return;
    } catch (const EAbort &) {
        return; // the silent abort
    } catch (const db::FbError &e) {
        text = e.text();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Erreur inattendue");
    }
    MessageService::showError(text);
    // With a main window its fatal exit runs; otherwise the event loop ends with status 1.
    if (TfrmMain *main = TfrmMain::instance())
        main->fatalExit(1);
    else
        QCoreApplication::exit(1);
}

} // namespace tlm::core
