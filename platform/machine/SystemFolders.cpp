/*
 * Maps each SystemFolder to a fixed Windows-form path on drive C: and builds the machine's
 * environment variables from those paths. path creates the folder only when asked and only when
 * Paths::toNative gives a native form; nativePath converts the result of path.
 * expandEnvironmentStrings looks each name up in environment() without regard to case, then in the
 * process environment.
 */
#include "platform/machine/SystemFolders.h"

#include "platform/machine/Machine.h"
#include "platform/machine/Paths.h"

#include <QDir>

#include <optional>

namespace tlm::machine {

namespace {

// An empty user name falls back to "Default", so the per-user folders and USERPROFILE always have
// a user segment, as in C:\Users\Default\Desktop.
QString userFolderName()
{
    const QString user = Machine::userName();
    return user.isEmpty() ? QStringLiteral("Default") : user;
}

QString windowsForm(SystemFolder folder)
{
    const QString startMenu = QStringLiteral("C:\\ProgramData\\Microsoft\\Windows\\Start Menu");
    switch (folder) {
    case SystemFolder::Windows:
        return QStringLiteral("C:\\Windows");
    case SystemFolder::System:
        return QStringLiteral("C:\\Windows\\System32");
    case SystemFolder::ProgramFiles:
        return QStringLiteral("C:\\Program Files");
    case SystemFolder::Temp:
        return QStringLiteral("C:\\Windows\\Temp");
    case SystemFolder::CommonStartMenu:
        return startMenu;
    case SystemFolder::CommonPrograms:
        return startMenu + QStringLiteral("\\Programs");
    case SystemFolder::CommonStartup:
        return startMenu + QStringLiteral("\\Programs\\StartUp");
    case SystemFolder::CommonDesktop:
        return QStringLiteral("C:\\Users\\Public\\Desktop");
    case SystemFolder::AppData:
        return QStringLiteral("C:\\Users\\%1\\AppData\\Roaming").arg(userFolderName());
    case SystemFolder::UserDesktop:
        return QStringLiteral("C:\\Users\\%1\\Desktop").arg(userFolderName());
    }
    // An enumerator not handled in the switch gives an empty path.
    return {};
}

} // namespace

QString SystemFolders::path(SystemFolder folder, bool create)
{
    const QString windows = windowsForm(folder);
    // mkpath creates every missing parent, and its result is ignored. The Windows form is returned
    // even when creation fails or C: has no native form.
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

QMap<QString, QString> SystemFolders::environment()
{
    const QString profile = QStringLiteral("C:\\Users\\") + userFolderName();
    return {
        {QStringLiteral("SystemRoot"), path(SystemFolder::Windows, false)},
        {QStringLiteral("windir"), path(SystemFolder::Windows, false)},
        {QStringLiteral("SystemDrive"), QStringLiteral("C:")},
        {QStringLiteral("TEMP"), path(SystemFolder::Temp, false)},
        {QStringLiteral("TMP"), path(SystemFolder::Temp, false)},
        {QStringLiteral("ProgramFiles"), path(SystemFolder::ProgramFiles, false)},
        {QStringLiteral("ProgramData"), QStringLiteral("C:\\ProgramData")},
        {QStringLiteral("ALLUSERSPROFILE"), QStringLiteral("C:\\ProgramData")},
        {QStringLiteral("USERPROFILE"), profile},
        {QStringLiteral("APPDATA"), path(SystemFolder::AppData, false)},
        {QStringLiteral("COMPUTERNAME"), Machine::computerName()},
        {QStringLiteral("USERNAME"), Machine::userName()},
    };
}

QString SystemFolders::expandEnvironmentStrings(const QString &text)
{
    // The map is rebuilt on each call. It is then scanned with a case-insensitive compare, because
    // QMap lookups are case-sensitive. A machine variable wins over a process variable of the same
    // name.
    const QMap<QString, QString> machine = environment();
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('%'), i);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        // With no closing '%', the rest is copied unchanged, so "50% off" stays as written.
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        std::optional<QString> value;
        for (auto it = machine.constBegin(); it != machine.constEnd() && !value; ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                value = it.value();
        // An empty name, as in "%%", never reaches the process lookup and is kept as written.
        if (!value && !name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
            value = qEnvironmentVariable(name.toLocal8Bit().constData());
        if (value) {
            out += *value;
            i = close + 1;
        } else {
            // Unknown: the first "%" stays and the second may open the next name.
            out += text.mid(open, close - open);
            i = close;
        }
    }
    return out;
}

} // namespace tlm::machine
