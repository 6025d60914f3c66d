// TELMORA, the main program: the school infirmary's records.

#include "app/Subsystems.h"
#include "core/Main_dmd.h"
#include "core/ProgramLog.h"
#include "mainwin/Application.h"
#include "mainwin/Main_frm.h"
#include "platform/db/FbRuntime.h"
#include "platform/machine/Machine.h"
#include "platform/ui/French.h"
#include "platform/ui/MessageService.h"

#include <QDir>

int main(int argc, char **argv)
{
    tlm::mainwin::TApplication app(argc, argv);
    tlm::ui::installFrench(&app);
    // The program ends only through the frame's terminate callback, not when its last window
    // closes.
    app.setQuitOnLastWindowClosed(false);
    try {
        // The Firebird runtime is configured before any database object exists; a failure is shown
        // in a box and ends with code 1, before the log is opened.
        tlm::db::FbRuntime::configure(QDir(tlm::machine::Machine::root()).filePath(QStringLiteral("firebird")));
    } catch (const std::exception &e) {
        tlm::ui::MessageService::showError(QString::fromUtf8(e.what()));
        return 1;
    }
    tlm::core::ProgramLog::open(QStringLiteral("telmora"));
    tlm::mainwin::installTerminationSignals();
    tlm::core::TdmdMain dmdMain;
    int code = 0;
    {
        tlm::mainwin::TfrmMain frmMain(&dmdMain);
        frmMain.terminate = [](int c) { QCoreApplication::exit(c); };
        // The subsystems give the frame their windows and commands.
        tlm::app::registerSubsystems(frmMain);
        // A failed start returns 1 without entering the event loop.
        if (!frmMain.start())
            return 1;
        frmMain.show();
        code = app.exec();
        frmMain.shutdown();
    }
    return code;
}
