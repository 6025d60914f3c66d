/*
 * Splits and joins Windows command lines, finds program files, and runs them with QProcess. Each
 * of run and startDetached has a command-line form that splits with splitCommandLine and forwards
 * to the program-and-arguments form; both forms go through prepare, which resolves the program,
 * the working folder and the environment before anything starts. run waits, either in a local
 * event loop or with waitForFinished, and kills the child on timeout; startDetached returns once
 * the child is launched. isRunning reads the child's /proc stat entry.
 */
#include "platform/machine/Process.h"

#include "platform/machine/Machine.h"
#include "platform/machine/Paths.h"
#include "platform/machine/SystemFolders.h"
#include "platform/machine/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace tlm::machine {

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList args;
    const QString s = commandLine;
    const int n = s.size();
    int i = 0;

    // The program: quotes toggle, no escapes; it ends at a blank outside quotes.
    {
        QString program;
        bool inQuotes = false;
        while (i < n && (inQuotes || !isBlank(s[i]))) {
            if (s[i] == QLatin1Char('"'))
                inQuotes = !inQuotes;
            else
                program += s[i];
            ++i;
        }
        // An empty line gives no arguments, but any other line keeps its program even when empty:
        // "\"\" x" gives "" and "x".
        if (n == 0)
            return args;
        args << program;
    }

    // An argument ends only at a blank outside quotes or at the end of the input, so an unclosed
    // quote runs to the end of the line.
    bool inQuotes = false;
    for (;;) {
        while (i < n && isBlank(s[i]))
            ++i;
        if (i >= n)
            break;
        QString arg;
        for (;;) {
            bool copy = true;
            int backslashes = 0;
            // Backslashes are counted first because their meaning depends on what follows: before
            // a quote, 2n give n backslashes and the quote toggles, 2n+1 give n and a literal
            // quote; elsewhere they stay as written.
            while (i < n && s[i] == QLatin1Char('\\')) {
                ++i;
                ++backslashes;
            }
            if (i < n && s[i] == QLatin1Char('"')) {
                if (backslashes % 2 == 0) {
                    // Example: "a""b" gives a"b, and a\\\"b (three backslashes) gives a\"b.
                    if (inQuotes && i + 1 < n && s[i + 1] == QLatin1Char('"')) {
                        ++i; // "" inside quotes: one literal quote
                    } else {
                        copy = false;
                        inQuotes = !inQuotes;
                    }
                }
                backslashes /= 2;
            }
            arg += QString(backslashes, QLatin1Char('\\'));
            // Pending backslashes were appended just before, so trailing ones at the end of the
            // input are kept.
            if (i >= n || (!inQuotes && isBlank(s[i])))
                break;
            if (copy)
                arg += s[i];
            ++i;
        }
        args << arg;
    }
    return args;
}

QString quoteArgument(const QString &argument)
{
    // Plain words pass unchanged; an empty argument is quoted so it survives as "".
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('\t')) &&
        !argument.contains(QLatin1Char('"')) && !argument.contains(QLatin1Char('\n')))
        return argument;
    QString out = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"'))
            out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        else
            out += QString(backslashes, QLatin1Char('\\'));
        backslashes = 0;
        out += c;
    }
    out += QString(backslashes * 2, QLatin1Char('\\'));
    out += QLatin1Char('"');
    return out;
}

QString joinCommandLine(const QStringList &arguments)
{
    QStringList parts;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // The program only gets bare quotes around it, matching splitCommandLine's program rule
        // with no backslash escapes.
        if (i == 0)
            parts << ((a.isEmpty() || a.contains(QLatin1Char(' ')) || a.contains(QLatin1Char('\t')))
                          ? QLatin1Char('"') + a + QLatin1Char('"')
                          : a);
        else
            parts << quoteArgument(a);
    }
    return parts.join(QLatin1Char(' '));
}

namespace {

bool isProgramFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

QString findInFolder(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return {};
    const QString native = Paths::resolveIn(folder, name);
    return isProgramFile(native) ? native : QString();
}

} // namespace

QString Process::findProgram(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A name with a separator or colon is taken as a path and checked only there, with no search.
    if (trimmed.contains(QLatin1Char('\\')) || trimmed.contains(QLatin1Char('/')) ||
        trimmed.contains(QLatin1Char(':'))) {
        const QString native = Paths::toNative(trimmed);
        return isProgramFile(native) ? native : QString();
    }
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    // Search order is the application's folder, the current folder, then the System and Windows
    // folders; the first executable file found wins, each looked up through resolveIn with its
    // case and ".exe" rules.
    folders << QDir::currentPath() << SystemFolders::nativePath(SystemFolder::System, false)
            << SystemFolders::nativePath(SystemFolder::Windows, false);
    for (const QString &folder : folders) {
        const QString found = findInFolder(folder, trimmed);
        if (!found.isEmpty())
            return found;
    }
    // Last resort is the PATH search, with ".exe" dropped: "tool.exe" is looked for as "tool".
    QString stem = trimmed;
    if (stem.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        stem.chop(4);
    return QStandardPaths::findExecutable(stem);
}

QProcessEnvironment Process::childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The resolved root is passed down, so a child sees the same machine even when the root came
    // from setRoot or the default location.
    env.insert(QStringLiteral("ORV_ROOT"), Machine::root());
    return env;
}

namespace {

// Prepares a QProcess; false with result.error when the program or folder is missing.
bool prepare(QProcess &process, const QString &program, const QStringList &arguments, const RunOptions &options,
             RunResult &result)
{
    result.program = Process::findProgram(program);
    if (result.program.isEmpty()) {
        result.error = QStringLiteral("Programme introuvable : %1").arg(program);
        return false;
    }
    process.setProgram(result.program);
    process.setArguments(arguments);
    if (!options.workingFolder.isEmpty()) {
        // The working folder is in Windows form; an unknown drive gives an empty translation and
        // is reported as missing.
        const QString folder = Paths::toNative(options.workingFolder);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            result.error = QStringLiteral("Répertoire de travail introuvable : %1").arg(options.workingFolder);
            return false;
        }
        process.setWorkingDirectory(folder);
    }
    // A caller's environment replaces the default entirely, so ORV_ROOT is not added to it.
    process.setProcessEnvironment(options.environment ? *options.environment : Process::childEnvironment());
    startsUnblocked(process);
    return true;
}

} // namespace

RunResult Process::run(const QString &commandLine, const RunOptions &options)
{
    // A blank line splits to nothing and is reported instead of being run.
    const QStringList args = splitCommandLine(commandLine.trimmed());
    if (args.isEmpty()) {
        RunResult result;
        result.error = QStringLiteral("Ligne de commande vide");
        return result;
    }
    return run(args.first(), args.mid(1), options);
}

RunResult Process::run(const QString &program, const QStringList &arguments, const RunOptions &options)
{
    RunResult result;
    QProcess process;
    // The child shares this process's standard input and outputs, so nothing is captured in the
    // result.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!prepare(process, program, arguments, options, result))
        return result;
    process.start();
    if (!process.waitForStarted(-1)) {
        result.error = QStringLiteral("Impossible de lancer %1 : %2").arg(program, process.errorString());
        return result;
    }
    result.started = true;
    result.pid = process.processId();
    bool finished = false;
    // The event loop keeps this process's events handled while waiting; it quits on finish or on
    // the timer.
    if (options.processEvents && QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer timer;
        // A negative timeout starts no timer, so the loop runs until the child finishes.
        if (options.timeoutMs >= 0) {
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            timer.start(options.timeoutMs);
        }
        // A child that already ended emitted finished before the connection could matter, and exec
        // would then never return.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        finished = process.state() == QProcess::NotRunning;
    } else {
        // waitForFinished(-1) waits without limit; a false answer is handled as a timeout.
        finished = process.waitForFinished(options.timeoutMs);
    }
    if (!finished) {
        // The kill is followed by a wait so the child is reaped before the timed-out result
        // returns with exit code -1.
        process.kill();
        process.waitForFinished(-1);
        result.timedOut = true;
        result.exitCode = -1;
        return result;
    }
    // A crash has no meaningful exit code, so -1 is reported.
    if (process.exitStatus() == QProcess::CrashExit) {
        result.crashed = true;
        result.exitCode = -1;
    } else {
        result.exitCode = process.exitCode();
    }
    return result;
}

RunResult Process::startDetached(const QString &commandLine, const RunOptions &options)
{
    const QStringList args = splitCommandLine(commandLine.trimmed());
    if (args.isEmpty()) {
        RunResult result;
        result.error = QStringLiteral("Ligne de commande vide");
        return result;
    }
    return startDetached(args.first(), args.mid(1), options);
}

RunResult Process::startDetached(const QString &program, const QStringList &arguments, const RunOptions &options)
{
    RunResult result;
    QProcess process;
    if (!prepare(process, program, arguments, options, result))
        return result;
    qint64 pid = 0;
    // The detached child gets the program, arguments, folder and environment set by prepare, so
    // this QProcess can be destroyed on return.
    if (!process.startDetached(&pid)) {
        result.error = QStringLiteral("Impossible de lancer %1 : %2").arg(program, process.errorString());
        return result;
    }
    result.started = true;
    result.pid = pid;
    // No exit code is known for a detached child; 0 only marks a successful launch.
    result.exitCode = 0;
    return result;
}

bool Process::isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    // The state is the field after the command name, which is in parentheses
    // and may itself hold blanks or parentheses.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The last ")" ends the command name: "12 (a) b) S 1" gives state 'S' at close + 2.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line.at(close + 2);
    // Zombie and dead states count as not running, like a pid with no /proc entry.
    return state != 'Z' && state != 'X';
}

} // namespace tlm::machine
