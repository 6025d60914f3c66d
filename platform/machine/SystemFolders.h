#pragma once
// The system folders of the emulated machine. Each one is a Windows-form folder
// on drive C: (so below ORV_ROOT/C unless C: is mapped elsewhere), created on
// first use, returned without a trailing backslash.

#include <QMap>
#include <QString>

namespace tlm::machine {

enum class SystemFolder {
    Windows,         // C:\Windows
    System,          // C:\Windows\System32
    ProgramFiles,    // C:\Program Files
    Temp,            // C:\Windows\Temp
    CommonStartMenu, // C:\ProgramData\Microsoft\Windows\Start Menu
    CommonPrograms,  // ...\Start Menu\Programs
    CommonStartup,   // ...\Start Menu\Programs\StartUp
    CommonDesktop,   // C:\Users\Public\Desktop
    AppData,         // C:\Users\<user>\AppData\Roaming
    UserDesktop,     // C:\Users\<user>\Desktop
};

class SystemFolders
{
public:
    // Windows form, created when missing (create = false only computes it).
    static QString path(SystemFolder folder, bool create = true);
    // The same folder as a native path (empty when drive C: is not there).
    static QString nativePath(SystemFolder folder, bool create = true);

    // The machine's Windows variables, in Windows form: SystemRoot, windir,
    // SystemDrive, TEMP, TMP, ProgramFiles, ProgramData, ALLUSERSPROFILE,
    // USERPROFILE, APPDATA, COMPUTERNAME, USERNAME.
    static QMap<QString, QString> environment();
    // Replaces each %NAME% (any case) by the machine's variable, else by the
    // process's; an unknown name stays as written (as Windows does).
    static QString expandEnvironmentStrings(const QString &text);
};

} // namespace tlm::machine
