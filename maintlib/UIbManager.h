// Database services through the server's own command-line tools: backup
// and restore with gbak, shutdown with gfix, users of the security database
// with gsec. One tool runs at a time under a modal progress window; success
// is judged from the exit code and the tool's output.
//
// Credentials reach the tools only through the child's environment
// (ISC_USER / ISC_PASSWORD); gsec gets its commands on its standard input,
// so that no password appears on a command line, in a window or in a log.
#pragma once

#include "maintlib/UTools.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace maint {

class TFCopyProgressIB;

// Reporting kinds of a run (what the failure window says).
enum : int {
    ibkBackup = 0,
    ibkRestore = 1,
    ibkOptimise = 2,
    ibkAddUser = 3,
    ibkConnectTest = 5,
    ibkDeleteUser = 6,
};

inline constexpr char kIbRegistryKey[] = "Software\\InterBase Corp\\InterBase\\CurrentVersion";
inline constexpr char kIbRegistryKeyOld[] = "Software\\Borland\\InterBase\\CurrentVersion";

class TIbManager
{
public:
    TIbManager(const QString &serverName = {}, const QString &platform = {}, const QString &serverIbPath = {});
    TIbManager(const TIbManager &) = delete;
    TIbManager &operator=(const TIbManager &) = delete;

    bool Local = true;
    QString ServerName;
    QString Platform = "NOVELL";
    QString ServerIbPath;
    QString ToolFolder;         // blank: the registry's InterBase installation
    bool TryBorlandKey = false; // the uninstaller also looks at the older key
    QString Database;
    QString Image;
    QString User = "SYSDBA";
    QString Password; // default: the factory password (setting)
    QString PageSize;
    bool OneAtATime = false;
    QString Message;
    QString LogFile;
    QStringList Output;  // lines shown during the last run
    QString LastCommand; // the last command line as shown (passwords masked)

    bool Backup(const QString &prefix = {}, bool ignoreChecksums = false);
    bool Restore(const QString &prefix = {});
    bool Shutdown(int kind, bool waitForUsers, const QString &prefix = {});
    // Brings a database this process shut down back online (gfix -online).
    bool BringOnline(const QString &prefix = {});
    bool AddUser(const QString &user, const QString &password, const QString &lastName = {},
                 const QString &middleName = {}, const QString &firstName = {});
    bool SetUserPassword(const QString &user, const QString &password, bool quiet = false);
    bool DeleteUser(const QString &user);
    bool HasGfix();
    // Users of the security database, read back with gsec; false when the
    // list could not be read.
    bool ListUsers(QStringList &users);

    QString ServerPath(const QString &path, const QString &prefix) const;
    QString SecurityDatabasePath();
    // Raises EOrvand "Interbase n'est pas installé".
    QString FindToolFolder() const;

    // Runs "tool args" (Windows form, tool name first) under the progress
    // window; input, when given, is written to the tool's standard input and
    // shownCommand replaces the command in what is shown.
    bool Run(int kind, const QString &description, bool quiet, const QString &command, const QByteArray &input = {},
             const QString &shownCommand = {});

    // Success rules of the tools' output.
    static bool GbakSucceeded(int exitCode, const QStringList &lines);
    static bool GfixSucceeded(int exitCode, const QStringList &lines);
    // " for user NAME..." is cut after "for user".
    static QString MaskUser(const QString &line);

    // Databases (server-side paths, upper-cased) this process has shut down
    // and not yet seen online again: Firebird refuses a second shutdown.
    static bool IsShutDown(const QString &serverPath);
    // Puts every database this process left shut down back online.
    static void BringAllOnline();

    // Called once the progress window of a run is up (tests drive it).
    static std::function<void(TFCopyProgressIB *, TIbManager *)> &ProgressHook();

private:
    bool Fail(const QString &message);
    bool Running = false;
    int RunTool(TFCopyProgressIB *window, const QString &program, const QStringList &args, const QByteArray &input,
                QStringList &lines);
    bool GsecUserOp(int kind, const QString &description, bool quiet, const QString &verb, const QString &user,
                    const QString &password, const QStringList &names, bool mustExist);
};

// The InterBase installation the tools are looked up in, emulated on this
// machine: a folder named by the registry's RootDirectory, its "Bin"
// linking the system's gbak, gfix and gsec, and a private security database
// "isc4.gdb" holding SYSDBA with the factory password. The system's own
// security database is never touched. rootDirectory is in Windows form
// ("C:\Program Files\InterBase"). false with a French message on failure.
bool MakeIbInstallation(const QString &rootDirectory, QString *error = nullptr);

} // namespace maint
