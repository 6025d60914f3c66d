#include "mainwin/Application.h"

#include "core/ETelmora.h"
#include "core/ProgramLog.h"
#include "mainwin/Main_frm.h"
#include "platform/db/FbError.h"
#include "platform/ui/MessageService.h"

namespace tlm::mainwin {

using tlm::ui::MessageService;

namespace {
std::function<void(int)> &fatalExitHook()
{
    static std::function<void(int)> hook;
    return hook;
}
} // namespace

void TApplication::setFatalExit(std::function<void(int)> exit)
{
    fatalExitHook() = std::move(exit);
}

void TApplication::fatalExit(int code)
{
    if (const auto &hook = fatalExitHook())
        hook(code);
    else
        QCoreApplication::exit(code);
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
    }
    return false;
}

void TApplication::handleException(std::exception_ptr error)
{
    // ETelmora and conversion errors (a date or a number, also one raised as
    // a value reaches a dataset field): shown, and work goes on.
    try {
        std::rethrow_exception(error);
    } catch (const ETelmora &e) {
        core::showFailure(e);
        return;
    } catch (const EAbort &) {
        return; // the silent abort
    } catch (const db::FbError &e) {
        if (e.isConversionError()) {
            core::showFailure(e);
            return;
        }
    } catch (...) {
    }
    // Anything else is shown, then the program ends after securing the container.
    core::showFailure(error);
    core::ProgramLog::write(QStringLiteral("Fin du programme sur erreur inattendue"));
    fatalExit(1);
}

} // namespace tlm::mainwin
