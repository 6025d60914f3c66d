// IniTelmora: brings the main database to version 7.0 and ends with its exit
// code (see UIniTelmora.h).

#include "platform/db/FbRuntime.h"
#include "platform/machine/Machine.h"
#include "platform/ui/French.h"
#include "platform/ui/MessageService.h"
#include "tools/upgrader/UIniTelmora.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tlm::ui::installFrench(&app);
    QCoreApplication::setApplicationName(QStringLiteral("IniTelmora"));
    try {
        tlm::db::FbRuntime::configure(QDir(tlm::machine::Machine::root()).filePath(QStringLiteral("firebird")));
    } catch (const std::exception &) {
        // Without the database runtime the connection fails and says so.
    }
    tlm::upgrader::TIniTelmora program;
    return program.Run();
}
