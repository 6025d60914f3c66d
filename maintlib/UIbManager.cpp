/*
 * Runs the database command-line tools gbak, gfix and gsec to back up, restore, shut down, bring
 * online and manage the users of a database. Each tool goes through Run, which finds the tool
 * folder, turns drive-form arguments into native paths and shows a modal progress window. Run then
 * starts the tool through RunTool and judges the result from the exit code and the output lines. A
 * process-wide map holds the databases this code shut down, so Restore can put them back online
 * when it fails and BringAllOnline can reopen them later. Backup and Restore stage images in a
 * temporary folder when the image is not on a fixed place, and replace files by copying beside the
 * target and then renaming. MakeIbInstallation builds a Bin folder of links to the Firebird tools,
 * registers its root and creates the security database holding SYSDBA.
 */
#include "maintlib/UIbManager.h"

#include "maintlib/FIbMessage.h"
#include "platform/base/Settings.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbError.h"
#include "platform/db/FbRuntime.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Paths.h"
#include "platform/machine/Process.h"
#include "platform/machine/Registry.h"
#include "platform/machine/TerminationSignals.h"
#include "platform/machine/VersionInfo.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace maint {

namespace {

// Run compares a description with this text and with kDescRestore to pick the file name shown in
// the progress window, so callers must pass these exact constants.
const char kDescBackup[] = "Sauvegarde d'une base de données";
const char kDescRestore[] = "Restauration d'une base de données";
// Shown instead of the description when a Run of kind ibkOptimise fails and is not quiet.
const char kOptimiseSorry[] =
    "Désolé ! L'optimisation n'a pu avoir lieu car l'application que vous souhaitez optimiser, est "
    "en cours d'utilisation.";

// Holds what a fresh TIbManager needs to bring a database online later: the server path handed to
// gfix, plus the tool folder and credentials in force when it was shut down.
struct ShutDownEntry
{
    QString serverPath;
    QString toolFolder;
    QString user;
    QString password;
};

// Function-local static shared by every TIbManager. Keys are upper-cased server paths, so one
// database spelled in different case maps to one entry.
QHash<QString, ShutDownEntry> &shutDownDatabases()
{
    static QHash<QString, ShutDownEntry> set;
    return set;
}

// A Windows-form path on a drive ("C:\x", "c:/x"): translated to the native
// file when handed to a tool. Server paths ("srv:/data/x") stay as they are.
bool isDrivePath(const QString &arg)
{
    // "C:\x" and "c:/x" pass. "srv:/data/x" fails because its second character is not ':'. "C:"
    // alone fails on length.
    return arg.size() >= 3 && arg.at(0).isLetter() && arg.at(1) == ':' && (arg.at(2) == '\\' || arg.at(2) == '/');
}

// Native paths count as fixed. A drive starting with two backslashes (a UNC share) never does. Any
// other drive is fixed only when DriveType reports DRIVE_FIXED.
bool isFixedPlace(const QString &path)
{
    if (tlm::machine::Paths::isNative(path))
        return true;
    const QString drive = ExtractFileDrive(path);
    if (drive.startsWith("\\\\"))
        return false;
    return DriveType(drive) == DRIVE_FIXED;
}

// The program file of a tool of the tool folder ("gbak.exe" found as "gbak").
QString toolProgram(const QString &folder, const QString &tool)
{
    // An empty native form means the folder has no local counterpart, so no program can be found.
    const QString native = NativePath(folder);
    if (native.isEmpty())
        return {};
    const QDir dir(native);
    QString name = tool;
    // The exact name is tried first. Then ".exe" is dropped and entries are compared
    // case-insensitively, so "GFix.exe" finds an entry "gfix".
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    if (name.endsWith(".exe", Qt::CaseInsensitive))
        name.chop(4);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Copies a file beside its target and renames it over, so that a failed copy
// leaves the previous target whole.
bool safeCopy(const QString &from, const QString &to)
{
    const QString src = NativePath(from);
    const QString dst = NativePath(to);
    if (src.isEmpty() || dst.isEmpty())
        return false;
    // Any stale ".part" file is removed first, since QFile::copy fails when its destination
    // already exists.
    const QString tmp = dst + ".part";
    QFile::remove(tmp);
    if (!QFile::copy(src, tmp))
        return false;
    // rename replaces dst in one step. On failure the partial copy is removed and dst keeps its
    // previous content.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(dst).constData()) != 0) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

QString bakPathOf(const QString &database)
{
    // Every ".gdb" is replaced, in any case: "D:\data\base.GDB" becomes "D:\data\base.bak". A name
    // without ".gdb", such as "base.fdb", gets ".bak" appended and becomes "base.fdb.bak".
    static const QRegularExpression gdb("\\.gdb", QRegularExpression::CaseInsensitiveOption);
    QString bak = database;
    bak.replace(gdb, ".bak");
    if (bak == database)
        bak += ".bak"; // never the database itself
    return bak;
}

// A database tool started by us: our Firebird root and these credentials in
// its environment, no signal blocked.
void prepareTool(QProcess &process, const QString &user, const QString &password)
{
    // The credentials go into the child's environment through FbRuntime::childEnvironment, and
    // ORV_ROOT is set to the machine root. These are not passed on the tool's command line.
    QProcessEnvironment env = tlm::db::FbRuntime::childEnvironment(user, password);
    env.insert("ORV_ROOT", tlm::machine::Machine::root());
    process.setProcessEnvironment(env);
}

// Users listed by "gsec display".
QStringList parseUsers(const QString &output)
{
    // Lines before the first "-----" separator are header and are skipped. After it, "GSEC>"
    // prompts are stripped and the first word of each non-blank line is kept in upper case: "GSEC>
    // sysdba 0 0" gives "SYSDBA".
    QStringList users;
    bool table = false;
    for (const QString &raw : output.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith("-----")) {
            table = true;
            continue;
        }
        if (!table || line.isEmpty())
            continue;
        QString text = line;
        while (text.startsWith("GSEC>"))
            text = text.mid(5).trimmed();
        if (text.isEmpty())
            continue;
        users << text.section(' ', 0, 0, QString::SectionSkipEmpty).toUpper();
    }
    return users;
}

} // namespace

// A blank server name makes the manager local. A blank platform defaults to "NOVELL", and any
// other platform is upper-cased for the comparisons in ServerPath and SecurityDatabasePath.
// Password starts as the factory password.
TIbManager::TIbManager(const QString &serverName, const QString &platform, const QString &serverIbPath)
    : Local(IsBlank(serverName)), ServerName(TrimText(serverName)),
      Platform(IsBlank(platform) ? QStringLiteral("NOVELL") : TrimText(platform).toUpper()), ServerIbPath(serverIbPath),
      Password(tlm::settings::IbFactoryPassword())
{}

// Empty by default. When set, RunTool calls it once per tool, after the tool has started and the
// cancel button is shown, and before waiting for the tool to end.
std::function<void(TFCopyProgressIB *, TIbManager *)> &TIbManager::ProgressHook()
{
    static std::function<void(TFCopyProgressIB *, TIbManager *)> hook;
    return hook;
}

// Stores the message and returns false, so callers can write "return Fail(...)" and still leave
// Message readable.
bool TIbManager::Fail(const QString &message)
{
    Message = message;
    return false;
}

// An explicit ToolFolder wins. Otherwise RootDirectory is read from the old key, only for a local
// manager with TryBorlandKey set, and then from the current key. With neither key set, EOrvand is
// thrown, and Run, ListUsers, GsecUserOp and HasGfix turn it into a failure.
QString TIbManager::FindToolFolder() const
{
    if (!IsBlank(ToolFolder))
        return ToolFolder;
    tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine, tlm::machine::Registry::Access::ReadOnly);
    QString root;
    if (TryBorlandKey && Local && reg.openKeyReadOnly(kIbRegistryKeyOld))
        root = reg.readString("RootDirectory");
    reg.closeKey();
    if (IsBlank(root) && reg.openKeyReadOnly(kIbRegistryKey))
        root = reg.readString("RootDirectory");
    if (IsBlank(root))
        throw EOrvand("Interbase n'est pas installé");
    return IncludeBackslash(root) + "Bin";
}

// A remote path loses its drive letter and gets the server name and prefix. On WINDOWS,
// "G:\data\a.gdb" with prefix "D:" gives "srv:D:\data\a.gdb". On LINUX, prefix "/opt" gives
// "srv:/opt/data/a.gdb", with backslashes turned to slashes and the whole path lower-cased.
QString TIbManager::ServerPath(const QString &path, const QString &prefix) const
{
    if (Local)
        return ServerVolumePath(path);
    const QString rest = path.size() >= 2 && path.at(1) == ':' ? path.mid(2) : path;
    if (Platform == "WINDOWS")
        return ServerName + ":" + prefix + rest;
    if (Platform == "LINUX") {
        QString p = ServerName + ":" + prefix + rest;
        p.replace('\\', '/');
        return p.toLower();
    }
    return ServerVolumePath(path);
}

// May throw through FindToolFolder. Locally, a folder "C:\IB\Bin" gives "C:\IB\isc4.gdb", and a
// folder not ending in BIN gives an empty path. Any platform other than LINUX or WINDOWS uses a
// fixed SYS volume path.
QString TIbManager::SecurityDatabasePath()
{
    if (Local) {
        const QString folder = FindToolFolder();
        if (!RightStr(folder, 4).toUpper().endsWith("\\BIN") && !RightStr(folder, 4).toUpper().endsWith("/BIN"))
            return {};
        return folder.left(folder.size() - 4) + "\\isc4.gdb";
    }
    if (Platform == "LINUX")
        return ServerName.toLower() + ":" + ServerIbPath + "/isc4.gdb";
    if (Platform == "WINDOWS") {
        QString p = ServerIbPath;
        // "\BIN\" is tested before "\BIN" and "\", so "C:\IB\bin\" loses its whole "\bin\" and not
        // just the final backslash. Only the first match is removed.
        for (const char *end : {"\\BIN\\", "\\BIN", "\\"})
            if (p.toUpper().endsWith(end)) {
                p.chop(int(qstrlen(end)));
                break;
            }
        return ServerName + ":" + p + "\\isc4.gdb";
    }
    return ServerName + ":SYS:\\Interbas\\isc4.gdb";
}

// ---------------------------------------------------------------------------
// Success rules

bool TIbManager::GbakSucceeded(int exitCode, const QStringList &lines)
{
    // Success needs exit code 0 and a line containing both "finishing" and "closing". The last
    // such line is used, and any line containing "ERROR" after it makes the run fail.
    if (exitCode != 0)
        return false;
    int closing = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains("finishing") && lines[i].contains("closing"))
            closing = i;
    if (closing < 0)
        return false;
    for (int i = closing + 1; i < lines.size(); ++i)
        if (lines[i].contains("ERROR"))
            return false;
    return true;
}

bool TIbManager::GfixSucceeded(int exitCode, const QStringList &lines)
{
    if (exitCode != 0)
        return false;
    // gfix can exit with 0 and still print "shutdown unsuccessful", so the output is checked as
    // well.
    for (const QString &l : lines)
        if (l.contains("shutdown unsuccessful"))
            return false;
    return true;
}

QString TIbManager::MaskUser(const QString &line)
{
    const int at = int(line.indexOf(" for user "));
    if (at < 0)
        return line;
    // Everything after " for user" is cut: "attach failed for user SYSDBA" becomes "attach failed
    // for user". Each tool line goes through this before it is stored, shown or logged.
    return line.left(at + int(qstrlen(" for user")));
}

// ---------------------------------------------------------------------------
// Running a tool

int TIbManager::RunTool(TFCopyProgressIB *window, const QString &program, const QStringList &args,
                        const QByteArray &input, QStringList &lines)
{
    // The tool writes into a file of ours, read every tenth of a second,
    // rather than into a pipe: a verbose gbak prints thousands of lines, and
    // waking up for each one cost a backup a fifth of its time on a busy
    // machine. The file is private (0600) and loses its name once the tool
    // has it open; both output streams go there in the tool's own order.
    QTemporaryFile outputFile(QDir::tempPath() + "/tlm-tool-XXXXXX");
    // Return values: -2 when the tool cannot be set up or started, -1 when it crashes, -3 when the
    // user cancelled, and otherwise its exit code.
    if (!outputFile.open()) {
        window->AddLine("Erreur de communication à la création");
        return -2;
    }
    const QByteArray outputName = QFile::encodeName(outputFile.fileName());
    // A separate read-only descriptor has its own file offset, so each read resumes where the
    // previous one stopped, whatever the tool has appended since.
    const int output = ::open(outputName.constData(), O_RDONLY | O_CLOEXEC);
    if (output < 0) {
        window->AddLine("Erreur de communication à la création");
        return -2;
    }
    // Closes the descriptor on every return path, including the early failures below.
    struct CloseOutput
    {
        int fd;
        ~CloseOutput() { ::close(fd); }
    } closeOutput{output};

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(outputFile.fileName(), QIODevice::Append);
    prepareTool(process, User, Password);
    process.setProgram(program);
    process.setArguments(args);
    bool cancelled = false;
    QByteArray pending;
    // Drops the carriage return of CRLF output and masks the user before the line is stored. The
    // window shows it prefixed with "-> ".
    auto emitLine = [&](const QByteArray &bytes) {
        QString line = QString::fromLocal8Bit(bytes);
        if (line.endsWith('\r'))
            line.chop(1);
        line = MaskUser(line);
        lines << line;
        window->AddLine("-> " + line);
    };
    // Reads until it reaches the current end of the file. Only complete lines are emitted; a
    // partial tail stays in pending until a later tick completes it.
    auto readOutput = [&] {
        char chunk[65536];
        ssize_t n;
        while ((n = ::read(output, chunk, sizeof chunk)) > 0)
            pending.append(chunk, n);
        qsizetype from = 0, nl;
        while ((nl = pending.indexOf('\n', from)) >= 0) {
            emitLine(pending.mid(from, nl - from));
            from = nl + 1;
        }
        pending.remove(0, from);
    };
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, window, readOutput);
    // Only the first request sends SIGINT, and only while the tool runs. The button is then
    // disabled, and the tool's own exit still ends the wait.
    QObject::connect(window, &TFCopyProgressIB::cancelRequested, window, [&] {
        if (process.state() == QProcess::NotRunning || cancelled)
            return;
        cancelled = true;
        ::kill(pid_t(process.processId()), SIGINT);
        window->AddLine("La demande d'annulation est prise en compte");
        window->CancelButton()->setEnabled(false);
    });
    QEventLoop loop;
    // finished always ends the wait. Among errors, only FailedToStart does, because after other
    // errors finished still follows.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    process.start();
    // Gives the tool 10 seconds to start; past that the run counts as not started.
    if (!process.waitForStarted(10000)) {
        window->AddLine("Echec du Create Process");
        return -2;
    }
    ::unlink(outputName.constData());
    poll.start();
    if (!input.isEmpty())
        process.write(input);
    // Closing stdin right after the input lets tools that read commands, such as gsec, see end of
    // input after their final "quit".
    process.closeWriteChannel();
    window->CancelButton()->show();
    if (auto &hook = ProgressHook())
        hook(window, this);
    // A tool that has already ended emitted finished before the loop existed, so entering the loop
    // then would wait forever.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    poll.stop();
    // Picks up what the tool wrote after the last tick. A final line without a newline is still
    // emitted.
    readOutput();
    if (!pending.isEmpty())
        emitLine(pending);
    int result;
    if (process.exitStatus() == QProcess::CrashExit) {
        window->AddLine("Sans résultat");
        result = -1;
    } else {
        result = process.exitCode();
        window->AddLine(QString("Code de sortie : %1").arg(result));
    }
    // A cancelled run reports -3 whatever the tool's exit code, so Run can tell cancellation from
    // failure.
    if (cancelled)
        result = -3;
    return result;
}

bool TIbManager::Run(int kind, const QString &description, bool quiet, const QString &command, const QByteArray &input,
                     const QString &shownCommand)
{
    // Running is true for the whole run, and the progress window keeps events flowing, so a second
    // call made meanwhile fails with "Serveur occupé".
    if (Running)
        return Fail("Serveur occupé");
    Output.clear();
    QString folder;
    try {
        folder = FindToolFolder();
    } catch (const EOrvand &e) {
        return Fail(e.Message());
    }
    const QString tool = command.section(' ', 0, 0);
    const QString rest = command.section(' ', 1);
    // "gfix.exe -online \"x\"" with folder "C:\IB\Bin" becomes "\"C:\IB\Bin\gfix.exe\" -online
    // \"x\"". The quoted program is split off again below, so only the arguments are taken from
    // it.
    const QString fullCommand = "\"" + folder + "\\" + tool + "\" " + rest;
    // The shown command replaces the real one in LastCommand, the log and the error dialog.
    // GsecUserOp uses it to show "-pw ****" instead of the password it sends on stdin.
    const QString shown = shownCommand.isEmpty() ? fullCommand
                                                 : "\"" + folder + "\\" + shownCommand.section(' ', 0, 0) + "\" " +
                                                       shownCommand.section(' ', 1);
    LastCommand = shown;

    QStringList args = tlm::machine::splitCommandLine(fullCommand);
    args.removeFirst();
    for (QString &a : args)
        if (isDrivePath(a)) {
            const QString native = NativePath(a);
            if (!native.isEmpty())
                a = native;
        }
    // The program is resolved from the folder by toolProgram, which finds tools whose file lacks
    // ".exe".
    const QString program = toolProgram(folder, tool);

    Running = true;
    TFCopyProgressIB window;
    window.SetTitle(description);
    if (description == kDescBackup)
        window.SetFileName(ExtractFileName(Database));
    else if (description == kDescRestore)
        window.SetFileName(ExtractFileName(Image));
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QStringList lines;
    int result;
    if (program.isEmpty()) {
        window.AddLine("Echec du Create Process");
        result = -2;
    } else {
        result = RunTool(&window, program, args, input, lines);
    }
    const bool cancelled = result == -3;
    bool ok = result == 0;
    // Each tool has its own rule. For gsec, anything that ran counts, because GsecUserOp decides
    // from the security database. Any other tool needs exit code 0.
    const QString toolName = tool.toLower();
    if (toolName.startsWith("gbak"))
        ok = !cancelled && GbakSucceeded(result, lines);
    else if (toolName.startsWith("gfix"))
        ok = !cancelled && GfixSucceeded(result, lines);
    else if (toolName.startsWith("gsec"))
        ok = !cancelled && result != -2; // the user list read back decides
    if (cancelled)
        window.AddLine("Operation annulée");
    window.SetFinished();
    window.close();
    // Output keeps the masked lines with their "-> " prefix. The log file gets the shown command
    // followed by these lines.
    Output.clear();
    for (const QString &l : lines)
        Output << "-> " + l;
    if (!IsBlank(LogFile)) {
        QStringList log{shown};
        log << Output;
        WriteLogLines(LogFile, log);
    }
    // Cleared before any dialog opens, so a failure dialog does not leave the manager busy.
    Running = false;
    if (ok)
        return true;
    Message = "L'action \"" + description + "\" n'a pas abouti";
    if (!quiet) {
        // When messages are being recorded, only a message dialog is produced. Otherwise the error
        // form lists the shown command and the tool output.
        const QString text = kind == ibkOptimise ? QString::fromUtf8(kOptimiseSorry) : description;
        if (tlm::ui::MessageService::isRecording()) {
            tlm::ui::MessageService::messageDlg(text, tlm::ui::MsgType::Error, tlm::ui::mbOK, tlm::ui::mbNone,
                                                "Interbase Manager");
        } else {
            TFormIbErrorMessage error;
            error.SetFailure(text, shown, Output);
            error.exec();
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Operations

bool TIbManager::Backup(const QString &prefix, bool ignoreChecksums)
{
    if (IsBlank(Database))
        return Fail("Fichier à sauvegarder non précisé");
    if (Local && !FileExists(Database))
        return Fail("Fichier à sauvegarder introuvable");
    // Only a local backup may default its image: "D:\x\base.gdb" becomes "D:\x\base.gbk". A remote
    // one must name it.
    if (IsBlank(Image)) {
        if (!Local)
            return Fail("Nom de l'image de sauvegarde non précisé");
        Image = ChangeFileExt(Database, ".gbk");
    }
    const QString args = QString(ignoreChecksums ? "-IG " : "") + "-B -verbose";
    QString target = Image;
    QString temp;
    // An image that is not on a fixed place is written by gbak into a temporary folder first, then
    // copied over Image once the backup has succeeded.
    if (!isFixedPlace(Image)) {
        temp = NewTempFolder("GBK");
        if (temp.isEmpty())
            return Fail("Echec du transfert du fichier GBK obtenu à son emplacement définitif");
        target = IncludeBackslash(temp) + ExtractFileName(Image);
    }
    bool ok = Run(ibkBackup, kDescBackup, false,
                  "gbak.exe " + args + " \"" + ServerPath(Database, prefix) + "\" \"" + target + "\"");
    if (ok && !temp.isEmpty() && !safeCopy(target, Image))
        ok = Fail("Echec du transfert du fichier GBK obtenu à son emplacement définitif");
    // The temporary folder is removed whether the backup or the copy succeeded or not.
    if (!temp.isEmpty())
        DeleteFolderTree(temp);
    return ok;
}

bool TIbManager::Restore(const QString &prefix)
{
    if (IsBlank(Database))
        return Fail("Base de données à restaurer non précisée\r\n(" + Database + ")");
    if (IsBlank(Image))
        Image = ChangeFileExt(Database, ".gbk");
    if (!FileExists(Image))
        return Fail("Image de sauvegarde introuvable\r\n(" + Image + ")");
    const QString serverPath = ServerPath(Database, prefix);
    const bool exists = FileExists(Database);
    // A file not there yet has nobody to disconnect (and the server's tool
    // refuses to shut it down). A server database named otherwise than
    // through one of this machine's drives cannot be seen from here: it is
    // shut down in any case.
    const bool wasShutDown = IsShutDown(serverPath);
    if ((exists || (!Local && !isDrivePath(Database))) && !Shutdown(ibkRestore, true, prefix))
        return false;
    // BringOnline can overwrite Message, so the current message is kept across it before the given
    // one is set.
    auto failOnline = [&](const QString &message) {
        if (!wasShutDown && IsShutDown(serverPath)) {
            const QString keep = Message;
            BringOnline(prefix);
            Message = keep;
        }
        Message = message;
        return false;
    };

    // The safety copy is taken once nobody can write to the database any more.
    const QString bak = bakPathOf(Database);
    // The copy window is shown only when messages are not being recorded. processEvents lets it
    // paint before the blocking copy.
    if (exists) {
        TFormIbMessage copying;
        copying.setWindowFlag(Qt::WindowStaysOnTopHint);
        copying.SetTitle("Création d'une copie de la base");
        copying.SetFileName(ExtractFileName(Database));
        if (!tlm::ui::MessageService::isRecording()) {
            copying.show();
            QApplication::processEvents();
        }
        const bool copied = safeCopy(Database, bak);
        copying.hide();
        if (!copied &&
            !tlm::ui::MessageService::askYesNo("Le programme n'a pas pu faire une copie de la\r\nbase de "
                                               "données avant de lancer la restauration,\r\n\r\nSouhaitez-vous "
                                               "quand-même continuer ?"))
            return failOnline("Abandon de l'utilisateur");
    }

    // Locally gbak creates a new file (-C); on a server it replaces the database in place (-REP).
    QString args = Local ? "-C -verbose" : "-REP -verbose";
    if (OneAtATime)
        args += " -one_at_a_time";
    // Any other page size is left out, and gbak then uses its default.
    if (PageSize == "1024" || PageSize == "2048" || PageSize == "4096" || PageSize == "8192")
        args += " -p " + PageSize;

    QString localImage = Image;
    QString temp;
    if (!isFixedPlace(Image)) {
        temp = NewTempFolder("GBK");
        localImage = IncludeBackslash(temp) + ExtractFileName(Image);
        // The temporary folder is checked once the path is built; an empty folder, or a failed
        // copy, aborts before any restore.
        if (temp.isEmpty() || !safeCopy(Image, localImage)) {
            if (!temp.isEmpty())
                DeleteFolderTree(temp);
            return failOnline("Echec de la copie en local du fichier GBK à restaurer");
        }
    }

    bool ok;
    if (Local) {
        // gbak writes a new file beside the database; it replaces the database
        // only once the restore has succeeded.
        const QString fresh = Database + ".rst";
        DeleteFile(fresh);
        ok = Run(ibkRestore, kDescRestore, false,
                 "gbak.exe " + args + " \"" + localImage + "\" \"" + ServerPath(fresh, prefix) + "\"");
        if (ok) {
            const QString from = NativePath(fresh), to = NativePath(Database);
            if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
                ok = Fail("L'action \"" + QString(kDescRestore) + "\" n'a pas abouti");
        }
        if (!ok)
            DeleteFile(fresh);
    } else {
        ok =
            Run(ibkRestore, kDescRestore, false, "gbak.exe " + args + " \"" + localImage + "\" \"" + serverPath + "\"");
        // A failed remote restore may have damaged the database, so the message points to the
        // safety copy.
        if (!ok && exists)
            Message += "\r\nLa copie de la base de données avant restauration se trouve dans\r\n" + bak;
    }
    if (!temp.isEmpty())
        DeleteFolderTree(temp);
    if (ok) {
        shutDownDatabases().remove(serverPath.toUpper()); // a restored database is online
        return true;
    }
    // Passes on the message set by Run or by the rename.
    return failOnline(Message);
}

bool TIbManager::Shutdown(int kind, bool waitForUsers, const QString &prefix)
{
    if (IsBlank(Database))
        return Fail("Base de données non renseignée");
    const QString serverPath = ServerPath(Database, prefix);
    // A database already recorded as shut down is not handed to gfix again.
    if (IsShutDown(serverPath))
        return true;
    const QString description =
        waitForUsers ? "Attente deconnexion des utilisateurs" : "Déconnexion de la base de données";
    // -attach 1 fails when attachments remain after one second. -force 1 disconnects them after
    // one second.
    const QString args = waitForUsers ? "-shut -attach 1" : "-shut -force 1";
    // Busy and not-installed failures keep their own message. Any other gfix failure is reported
    // as users still connected.
    if (!Run(kind, description, false, "gfix.exe " + args + " \"" + serverPath + "\""))
        return Fail(Message == "Serveur occupé" || Message == "Interbase n'est pas installé"
                        ? Message
                        : QStringLiteral("Des utilisateurs sont connectés à la base de données"));
    // The folder is stored with the credentials, so BringAllOnline can run gfix without this
    // manager. It stays empty if the folder cannot be found.
    QString folder;
    try {
        folder = FindToolFolder();
    } catch (const EOrvand &) {
    }
    shutDownDatabases().insert(serverPath.toUpper(), {serverPath, folder, User, Password});
    return true;
}

bool TIbManager::BringOnline(const QString &prefix)
{
    if (IsBlank(Database))
        return Fail("Base de données non renseignée");
    const QString serverPath = ServerPath(Database, prefix);
    // Runs quietly, so a failure shows no dialog. Only success removes the database from the
    // shut-down map.
    if (!Run(ibkRestore, "Remise en ligne de la base de données", true, "gfix.exe -online \"" + serverPath + "\""))
        return false;
    shutDownDatabases().remove(serverPath.toUpper());
    return true;
}

bool TIbManager::IsShutDown(const QString &serverPath)
{
    return shutDownDatabases().contains(serverPath.toUpper());
}

void TIbManager::BringAllOnline()
{
    // Works on a copy of the values, because the loop removes entries from the map. A database
    // that fails to come online stays listed for a later call.
    const auto entries = shutDownDatabases().values();
    for (const ShutDownEntry &e : entries) {
        TIbManager ib;
        ib.ToolFolder = e.toolFolder;
        ib.User = e.user;
        ib.Password = e.password;
        if (ib.Run(ibkRestore, "Remise en ligne de la base de données", true,
                   "gfix.exe -online \"" + e.serverPath + "\""))
            shutDownDatabases().remove(e.serverPath.toUpper());
    }
}

// ---------------------------------------------------------------------------
// Users

bool TIbManager::ListUsers(QStringList &users)
{
    // Fails without setting Message when gsec cannot start or prints no table. Only the busy and
    // not-installed cases carry a message.
    users.clear();
    QString folder, secdb;
    try {
        folder = FindToolFolder();
        secdb = SecurityDatabasePath();
    } catch (const EOrvand &e) {
        return Fail(e.Message());
    }
    const QString program = toolProgram(folder, "gsec.exe");
    if (program.isEmpty())
        return Fail("Interbase n'est pas installé");
    QProcess process;
    // Only standard output is parsed. Error text goes to the other channel and cannot be mistaken
    // for a user line.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    prepareTool(process, User, Password);
    const QString db = isDrivePath(secdb) ? NativePath(secdb) : secdb;
    process.start(program, {"-database", db});
    if (!process.waitForStarted(10000))
        return false;
    // "display" lists the users. "quit" ends gsec, so the 60-second wait normally returns early.
    process.write("display\nquit\n");
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (!out.contains("-----"))
        return false; // no table: gsec could not read the database
    users = parseUsers(out);
    return true;
}

bool TIbManager::GsecUserOp(int kind, const QString &description, bool quiet, const QString &verb, const QString &user,
                            const QString &password, const QStringList &names, bool mustExist)
{
    QString secdb;
    try {
        secdb = SecurityDatabasePath();
    } catch (const EOrvand &e) {
        return Fail(e.Message());
    }
    // names maps by position to first, middle and last name, and at most three entries are read.
    static const char *const kNameSwitches[] = {"-fname", "-mname", "-lname"};
    QString shown = "gsec.exe -" + verb + " " + user;
    QString input = verb + " " + user;
    // The "de" verb takes no password. Any other verb sends one, and an empty password is sent as
    // "".
    if (verb != "de") {
        shown += " -pw ****";
        input += " -pw " + (password.isEmpty() ? QStringLiteral("\"\"") : password);
    }
    for (int i = 0; i < names.size() && i < 3; ++i)
        if (!IsBlank(names[i])) {
            shown += QString(" ") + kNameSwitches[i] + " " + names[i];
            input += QString(" ") + kNameSwitches[i] + " " + names[i];
        }
    shown += " -database \"" + secdb + "\"";
    // Newlines inside names or passwords would start further gsec commands, so they become spaces.
    input.replace("\n", " ");
    // The command line only opens the security database. The operation itself reaches gsec through
    // its stdin, and Run shows the masked command instead.
    const QString command = "gsec.exe -database \"" + secdb + "\"";
    const bool ran = Run(kind, description, true, command, (input + "\nquit\n").toLocal8Bit(), shown);
    if (!ran && (Message == "Serveur occupé" || Message == "Interbase n'est pas installé"))
        return false;
    // gsec may crash at exit after doing its work, and reports some refusals
    // with exit code 0: what the security database holds decides. Once the
    // logged user's own password has changed, only the new one logs in.
    const bool own = verb == "mo" && user.compare(User, Qt::CaseInsensitive) == 0;
    const QString before = Password;
    if (own)
        Password = password;
    QStringList users;
    const bool listed = ListUsers(users);
    const bool present = users.contains(user.toUpper());
    // Success means the list could be read and the user's presence matches mustExist: present
    // after an add or modify, absent after a delete. On failure the previous password is restored.
    if (listed && present == mustExist)
        return true;
    Password = before;
    Message = "L'action \"" + description + "\" n'a pas abouti";
    if (!quiet) {
        if (tlm::ui::MessageService::isRecording()) {
            tlm::ui::MessageService::messageDlg(description, tlm::ui::MsgType::Error, tlm::ui::mbOK, tlm::ui::mbNone,
                                                "Interbase Manager");
        } else {
            TFormIbErrorMessage error;
            error.SetFailure(description, LastCommand, Output);
            error.exec();
        }
    }
    return false;
}

bool TIbManager::AddUser(const QString &user, const QString &password, const QString &lastName,
                         const QString &middleName, const QString &firstName)
{
    // Names are passed as first, middle, last to match the -fname, -mname and -lname switches.
    return GsecUserOp(ibkAddUser, "Création d'un utilisateur Interbase", false, "add", user, password,
                      {firstName, middleName, lastName}, true);
}

bool TIbManager::SetUserPassword(const QString &user, const QString &password, bool quiet)
{
    // Uses the "mo" verb, so it succeeds only when the user exists once the password is set.
    return GsecUserOp(ibkConnectTest, "Test de connexion au serveur Interbase", quiet, "mo", user, password, {}, true);
}

bool TIbManager::DeleteUser(const QString &user)
{
    return GsecUserOp(ibkDeleteUser, "Suppression d'un utilisateur Interbase", false, "de", user, {}, {}, false);
}

bool TIbManager::HasGfix()
{
    try {
        // "GFix.exe" is also found as a "gfix" entry through toolProgram's case-insensitive match.
        return !toolProgram(FindToolFolder(), "GFix.exe").isEmpty();
    } catch (const EOrvand &) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// The emulated InterBase installation

bool MakeIbInstallation(const QString &rootDirectory, QString *error)
{
    // Writes the message only when the caller passed somewhere to put it, and always returns
    // false.
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString bin = IncludeBackslash(rootDirectory) + "Bin";
    if (!ForceDirectories(bin))
        return fail("Impossible de créer le répertoire \"" + bin + "\"");
    const QString nativeBin = NativePath(bin);
    // Each link has the bare tool name, which toolProgram still finds when Run asks for
    // "gbak.exe".
    for (const char *tool : {"gbak", "gfix", "gsec"}) {
        const QString target = tlm::db::FbRuntime::toolPath(tool);
        if (target.isEmpty())
            return fail(QString("Outil Firebird introuvable : %1").arg(tool));
        const QString link = QDir(nativeBin).filePath(tool);
        // QFile::link does not overwrite, so any existing entry is removed first. isSymLink also
        // catches a dangling link, which exists reports as absent.
        if (QFileInfo(link).isSymLink() || QFileInfo::exists(link))
            QFile::remove(link);
        if (!QFile::link(target, link))
            return fail("Impossible de créer le lien " + link);
    }
    // The tools carry the version of the server they stand for, as the
    // installer reads it ("V" + version).
    QProcess version;
    prepareTool(version, "SYSDBA", tlm::settings::IbFactoryPassword());
    version.start(QDir(nativeBin).filePath("gbak"), {"-z"});
    version.waitForFinished(30000);
    const auto found = QRegularExpression("V(\\d+\\.\\d+\\.\\d+\\.\\d+)")
                           .match(QString::fromLocal8Bit(version.readAllStandardOutput()));
    if (found.hasMatch())
        for (const char *tool : {"gbak", "gfix", "gsec"})
            tlm::machine::VersionInfo::writeSidecar(QDir(nativeBin).filePath(tool),
                                                    {{"FileVersion", "V" + found.captured(1)}});
    tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
    if (!reg.openKey(kIbRegistryKey, true))
        return fail("Echec écriture dans la base de registre");
    // FindToolFolder later reads this value and appends "Bin", which leads back to the links made
    // above.
    reg.writeString("RootDirectory", IncludeBackslash(rootDirectory));

    const QString secdb = IncludeBackslash(rootDirectory) + "isc4.gdb";
    const QString nativeSec = NativePath(secdb);
    // An existing security database is kept; only a missing one is created, in dialect 3 with
    // charset NONE.
    if (!QFileInfo::exists(nativeSec)) {
        try {
            tlm::db::FbCreateParams params;
            params.path = nativeSec;
            params.userName = "SYSDBA";
            params.password = tlm::settings::IbFactoryPassword();
            params.dialect = 3;
            params.defaultCharset = "NONE";
            tlm::db::FbDatabase::createDatabase(params);
        } catch (const tlm::db::FbError &e) {
            return fail(QString("Impossible de créer la base de sécurité : ") + e.what());
        }
    }
    // SYSDBA with the factory password, written by gsec on its standard input.
    QProcess gsec;
    prepareTool(gsec, "SYSDBA", tlm::settings::IbFactoryPassword());
    gsec.start(QDir(nativeBin).filePath("gsec"), {"-database", nativeSec});
    if (!gsec.waitForStarted(10000))
        return fail("Echec du Create Process");
    // add and then modify leave SYSDBA with the factory password, whether or not the user already
    // existed.
    gsec.write(("add SYSDBA -pw " + tlm::settings::IbFactoryPassword() + "\nmodify SYSDBA -pw " +
                tlm::settings::IbFactoryPassword() + "\nquit\n")
                   .toLocal8Bit());
    gsec.closeWriteChannel();
    gsec.waitForFinished(60000);
    // A fresh manager reads the list through the registry key just written, so this also checks
    // the registration and the links. Success needs SYSDBA in the list.
    TIbManager check;
    QStringList users;
    if (!check.ListUsers(users) || !users.contains("SYSDBA"))
        return fail("Impossible d'enregistrer SYSDBA dans la base de sécurité");
    return true;
}

} // namespace maint
