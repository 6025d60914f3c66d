#pragma once
// The work of the container utilities, without windows: the administrator
// check of TLM_Rest and TLM_Opt with the start of the backup tool and the
// re-securing of the databases, and the removal of the installation's
// folders by TLM_Unst.

#include "core/Main_dmd.h"
#include "core/Secure.h"
#include "platform/machine/Process.h"

#include <QString>
#include <QStringList>

namespace tlm::container {

// The backup tool's task these utilities start it for.
enum class TTache {
    Rst,
    Opt
};

// Where the backup tool is installed and how it is started.
inline const QString kBackupToolFolder = QStringLiteral("C:\\WinAppli\\ORV_Svg");
inline const QString kBackupToolProgram = QStringLiteral("ORV_Svg.exe");
QStringList backupToolArguments(TTache task);

// The only user who may open the container from outside the main program
// (exact, case-sensitive).
inline const QString kAdminLogin = QStringLiteral("admin");

// True when a database file of the data folder (the main database, its
// history database or their backups) is held by a program: another
// attachment, the backup tool, ... Also when that cannot be found out.
bool databasesInUse(const QString &dataDir);

// The administrator's session of TLM_Rest and TLM_Opt: the container, the
// connection that checks the password, the backup tool started.
class TSessionAdmin
{
public:
    explicit TSessionAdmin(TTache task);

    TTache task() const { return m_task; }
    // The data folder: the container's base folder and the database's folder.
    void setDataDir(const QString &dir);
    QString dataDir() const { return m_dataDir; }
    QString databasePath() const;
    core::TSecure &secure() { return m_secure; }

    enum class Attempt {
        Granted,       // the container is open, the connection closed
        NotAdmin,      // nothing done
        WrongPassword, // the container is secured again
        NotOpened,     // the container could not be opened (its message was shown)
    };
    // One try of the administrator check. An error while connecting or reading
    // the users still grants (a damaged database must still reach the restore,
    // which keeps its own checks); a wrong password never does.
    Attempt attempt(const QString &user, const QString &password);

    // Starts the backup tool on its task without waiting for it.
    machine::RunResult startBackupTool();
    // True while the backup tool started by startBackupTool runs.
    bool backupToolRunning() const;

    enum class Resecure {
        Secured, // the databases are back in the container
        Nothing, // nothing was outside the container
        InUse,   // refused: the backup tool or another program still uses them
        Failed,  // securing failed (its message was shown)
    };
    // Closes the connection and puts the databases back into the container,
    // unless a program still uses them. Only what this session took out is
    // put back: databases found outside belong to whoever took them out.
    Resecure resecure();
    bool containerOpened() const { return m_opened; }

private:
    void disconnect();

    TTache m_task;
    QString m_dataDir;
    core::TSecure m_secure;
    core::TdmdMain m_dmd;
    qint64 m_backupPid = 0;
    bool m_opened = false;
};

// TLM_Unst: opens the container, then deletes the application, data and work
// folders (from the registry) with everything in them. Messages are shown;
// false when something was refused or failed.
class TDesinstallation
{
public:
    TDesinstallation();
    // The folders as the registry names them (Windows form or native).
    void setFolders(const QString &appDir, const QString &dataDir, const QString &tmpDir);
    bool run();

    // Why a folder value is not deleted: a blank or "Default" value (a
    // missing registry value reads "Default") names no folder of the
    // installation; a drive's root, a share's root, the machine's root folder
    // (or one above it) are never deleted. Empty when the folder may go.
    enum class Refusal {
        None,
        NotSet,
        Root
    };
    static Refusal refusalFor(const QString &value, const QString &native);

private:
    QString m_appDir, m_dataDir, m_tmpDir;
};

} // namespace tlm::container
