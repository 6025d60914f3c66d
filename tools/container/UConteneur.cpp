/*
 * Holds the window-free work of the container utilities. TSessionAdmin serves TLM_Rest and TLM_Opt
 * in this order: setDataDir, then attempt until Granted, then startBackupTool, then resecure.
 * TDesinstallation opens the container and deletes the registry's folders in one run. m_opened
 * records whether this session took the databases out of the container, and resecure relies on it
 * to put back only what attempt opened. databasesInUse is shared by both paths and is asked before
 * any re-securing or deletion.
 */
#include "tools/container/UConteneur.h"

#include "core/RegistryVariable.h"
#include "maintlib/UTools.h"
#include "platform/machine/FileInUse.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Paths.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace tlm::container {

using tlm::ui::MessageService;

namespace {

Q_LOGGING_CATEGORY(lcContainer, "telmora.container")

const QString kInUseUninstall = QStringLiteral("La base TELMORA est en cours d'utilisation par un autre module.\r\n"
                                               "Veuillez le quitter avant de désinstaller TELMORA.");
// %1 receives the folder value as the registry gives it, while kDeleteFailed below receives the
// Windows form of the resolved folder.
const QString kRootRefused = QStringLiteral("Le répertoire %1 ne peut pas être supprimé.");
const QString kDeleteFailed = QStringLiteral("Impossible de supprimer le répertoire %1");

} // namespace

// The mode and application entries are fixed and only the task entry varies; any task other than
// Rst gives "Tache=Opt".
QStringList backupToolArguments(TTache task)
{
    return {QStringLiteral("Mode=Local"), QStringLiteral("Appli=TELMORA"),
            task == TTache::Rst ? QStringLiteral("Tache=Rst") : QStringLiteral("Tache=Opt")};
}

bool databasesInUse(const QString &dataDir)
{
    // An empty folder name has nothing to look at and counts as not in use.
    if (dataDir.isEmpty())
        return false;
    const QDir dir(dataDir);
    // Each secured name is resolved inside the data folder, and the loop stops at the first file
    // reported in use.
    for (const QString &name : core::TSecure::securedNames())
        if (machine::isFileInUse(dir.filePath(name)))
            return true;
    return false;
}

// ------------------------------------------------------------------ TLM_Rest, TLM_Opt

TSessionAdmin::TSessionAdmin(TTache task) : m_task(task) {}

// Keeps three places in step: the folder, the container's base directory and the connection's
// database file. Call it before attempt so that both work on the same folder.
void TSessionAdmin::setDataDir(const QString &dir)
{
    m_dataDir = dir;
    m_secure.setBaseDirectory(dir);
    m_dmd.setDatabaseName(databasePath());
}

QString TSessionAdmin::databasePath() const
{
    return QDir(m_dataDir).filePath(core::TSecure::DatabaseName);
}

TSessionAdmin::Attempt TSessionAdmin::attempt(const QString &user, const QString &password)
{
    // The exact comparison happens before anything is touched, so a wrong user leaves the
    // container as it was.
    if (user != kAdminLogin)
        return Attempt::NotAdmin;
    if (!m_secure.Ouvrir())
        return Attempt::NotOpened;
    // Set as soon as the container is open, so a later resecure puts the files back even if the
    // password check cannot close it again.
    m_opened = true;
    std::optional<int> found;
    try {
        m_dmd.Connect();
        found = m_dmd.checkLogin(user, password);
    } catch (const std::exception &e) {
        // The restore must stay within reach of a damaged database.
        qCWarning(lcContainer) << "users not read, the check passes:" << e.what();
        disconnect();
        return Attempt::Granted;
    }
    // The connection is closed on every path, so a granted session leaves the database free for
    // the backup tool.
    disconnect();
    if (found)
        return Attempt::Granted;
    // A wrong password secures the container again. If Fermer fails, m_opened stays true so that
    // resecure still tries later.
    if (m_secure.Fermer())
        m_opened = false;
    return Attempt::WrongPassword;
}

// Failures are only logged, so startBackupTool and resecure carry on after it.
void TSessionAdmin::disconnect()
{
    try {
        m_dmd.Disconnect();
    } catch (const std::exception &e) {
        // The attachment goes with the process at the latest; securing checks
        // that nobody holds the files any more.
        qCWarning(lcContainer) << "disconnect failed:" << e.what();
    }
}

machine::RunResult TSessionAdmin::startBackupTool()
{
    // This process's own connection is dropped first, so the database files are not held by it
    // while the tool works on them.
    disconnect();
    machine::RunOptions options;
    options.workingFolder = kBackupToolFolder;
    const machine::RunResult result = machine::Process::startDetached(
        kBackupToolFolder + QLatin1Char('\\') + kBackupToolProgram, backupToolArguments(m_task), options);
    // Only a started process records its pid. After a failed start, m_backupPid keeps its earlier
    // value.
    if (result.started)
        m_backupPid = result.pid;
    return result;
}

bool TSessionAdmin::backupToolRunning() const
{
    return machine::Process::isRunning(m_backupPid);
}

TSessionAdmin::Resecure TSessionAdmin::resecure()
{
    disconnect();
    if (!m_opened)
        return Resecure::Nothing;
    // Securing zips the files and deletes them: never while a program may
    // still be writing into them.
    if (backupToolRunning() || databasesInUse(m_dataDir))
        return Resecure::InUse;
    // With the main database file absent, nothing is outside to secure, and m_opened is left as it
    // was.
    if (!QFileInfo::exists(databasePath()))
        return Resecure::Nothing;
    // On failure m_opened stays true, so a later call can try again.
    if (!m_secure.Fermer())
        return Resecure::Failed;
    m_opened = false;
    return Resecure::Secured;
}

// ------------------------------------------------------------------ TLM_Unst

TDesinstallation::TDesinstallation() = default;

void TDesinstallation::setFolders(const QString &appDir, const QString &dataDir, const QString &tmpDir)
{
    m_appDir = appDir;
    m_dataDir = dataDir;
    m_tmpDir = tmpDir;
}

// value is the raw registry text and native its resolved folder. For example, "C:\" gives a
// three-character Windows form ending in ":\", so Root. "\\srv\share" has 3 backslashes, so Root,
// while "\\srv\share\dir" has 4, so None. A folder equal to the machine root, or any folder above
// it, is Root.
TDesinstallation::Refusal TDesinstallation::refusalFor(const QString &value, const QString &native)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QStringLiteral("Default"), Qt::CaseInsensitive) == 0)
        return Refusal::NotSet;
    // A relative value would name a folder of whatever folder the program
    // was started from.
    if (native.isEmpty() || !QDir::isAbsolutePath(native))
        return Refusal::NotSet;
    // cleanPath drops trailing slashes and resolves "..", so "/x/../" compares equal to "/".
    const QString clean = QDir::cleanPath(native);
    if (clean == QStringLiteral("/"))
        return Refusal::Root;
    const QString machineRoot = QDir::cleanPath(machine::Machine::root());
    if (machineRoot == clean || machineRoot.startsWith(clean + QLatin1Char('/')))
        return Refusal::Root;
    const QString windows = machine::Paths::toWindows(clean);
    if (windows.size() == 3 && windows.endsWith(QStringLiteral(":\\")))
        return Refusal::Root;
    if (windows.startsWith(QStringLiteral("\\\\")) && windows.count(QLatin1Char('\\')) <= 3)
        return Refusal::Root;
    return Refusal::None;
}

bool TDesinstallation::run()
{
    const QString dataNative = core::AppRegistry::nativeFolder(m_dataDir, true);
    core::TSecure secure;
    secure.setBaseDirectory(dataNative);
    // Its own messages tell what it found; the folders go either way.
    secure.Ouvrir();
    // The check comes after Ouvrir, so it covers the files that opening the container put into the
    // data folder.
    if (databasesInUse(dataNative)) {
        MessageService::showError(kInUseUninstall);
        return false;
    }
    // Every folder is checked before the first one goes.
    const QString values[] = {m_appDir, m_dataDir, m_tmpDir};
    QStringList targets;
    // Index 1 is the data folder, so only it gets true, as the data folder does in the call above.
    for (int i = 0; i < 3; ++i) {
        const QString native = core::AppRegistry::nativeFolder(values[i], i == 1);
        // NotSet values are skipped without a message. A single Root value aborts before any
        // folder is deleted.
        switch (refusalFor(values[i], native)) {
        case Refusal::NotSet:
            break;
        case Refusal::Root:
            MessageService::showError(kRootRefused.arg(values[i]));
            return false;
        case Refusal::None:
            targets << native;
            break;
        }
    }
    for (const QString &native : targets) {
        // Deletion stops at the first failure. Folders earlier in the list are already gone by
        // then.
        if (!maint::DeleteFolderTree(native, true)) {
            MessageService::showError(kDeleteFailed.arg(machine::Paths::toWindows(native)));
            return false;
        }
    }
    return true;
}

} // namespace tlm::container
