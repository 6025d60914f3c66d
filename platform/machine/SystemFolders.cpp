#include "platform/machine/SystemFolders.h"

#include "platform/machine/Machine.h"
#include "platform/machine/Paths.h"

#include <QDir>

namespace tlm::machine {

namespace {

QString userFolderName()
{
    const QString user = Machine::userName();
    return user.isEmpty() ? QStringLiteral("Default") : user;
}

QString windowsForm(SystemFolder folder)
{
    const QString startMenu = QStringLiteral("C:\\ProgramData\\Microsoft\\Windows\\Start Menu");
    switch (folder) {
    case SystemFolder::Windows: return QStringLiteral("C:\\Windows");
    case SystemFolder::System: return QStringLiteral("C:\\Windows\\System32");
    case SystemFolder::ProgramFiles: return QStringLiteral("C:\\Program Files");
    case SystemFolder::Temp: return QStringLiteral("C:\\Windows\\Temp");
    case SystemFolder::CommonStartMenu: return startMenu;
    case SystemFolder::CommonPrograms: return startMenu + QStringLiteral("\\Programs");
    case SystemFolder::CommonStartup: return startMenu + QStringLiteral("\\Programs\\StartUp");
    case SystemFolder::CommonDesktop: return QStringLiteral("C:\\Users\\Public\\Desktop");
    case SystemFolder::AppData: return QStringLiteral("C:\\Users\\%1\\AppData\\Roaming").arg(userFolderName());
    case SystemFolder::UserDesktop: return QStringLiteral("C:\\Users\\%1\\Desktop").arg(userFolderName());
    }
    return {};
}

} // namespace

QString SystemFolders::path(SystemFolder folder, bool create)
{
    const QString windows = windowsForm(folder);
    if (create) {
        const QString native = Paths::toNative(windows);
        if (!native.isEmpty())
            QDir().mkpath(native);
    }
    return windows;
}

QString SystemFolders::nativePath(SystemFolder folder, bool create)
{
    return Paths::toNative(path(folder, create));
}

} // namespace tlm::machine
