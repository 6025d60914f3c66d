#pragma once
// Programs started the Windows way, without any shell: a Windows command line is
// split by the rules of the Microsoft C run-time, the program is found through
// Windows path translation, and each child gets its own environment and working
// folder (the parent's environment is never changed).

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace tlm::machine {

// Splits a command line as the Microsoft C run-time builds argv: blanks (space,
// tab) separate arguments; double quotes group; 2n backslashes before a quote
// give n backslashes and the quote delimits, 2n+1 give n backslashes and a
// literal quote; other backslashes are literal; "" inside a quoted part gives a
// literal quote. The first argument (the program) takes no backslash escapes.
QStringList splitCommandLine(const QString &commandLine);

// The reverse: quotes an argument so that splitCommandLine gives it back.
QString quoteArgument(const QString &argument);
QString joinCommandLine(const QStringList &arguments);

struct RunOptions
{
    QString workingFolder;                          // Windows form or native; empty: ours
    std::optional<QProcessEnvironment> environment; // empty: ours, with ORV_ROOT set
    bool processEvents = true;                      // keep the windows painted while waiting
    int timeoutMs = -1;                             // waiting only; -1: no limit
};

struct RunResult
{
    bool started = false;
    bool crashed = false;  // ended by a signal; exitCode is then -1
    bool timedOut = false; // killed after timeoutMs
    int exitCode = -1;     // -1 when not started
    qint64 pid = 0;        // detached starts
    QString program;       // native program file
    QString error;         // French text when not started
};

class Process
{
public:
    // Native file of a program named by a Windows-form or native path, or by a
    // bare name searched in the application's folder, the current folder, the
    // system and Windows folders, then PATH ("X.exe" is found as "X"). Empty when
    // not found or not executable.
    static QString findProgram(const QString &name);

    // The environment children get by default: ours, with ORV_ROOT pinned to
    // Machine::root() so that they see the same machine.
    static QProcessEnvironment childEnvironment();

    // Starts and waits for the end.
    static RunResult run(const QString &commandLine, const RunOptions &options = {});
    static RunResult run(const QString &program, const QStringList &arguments, const RunOptions &options = {});

    // Starts without waiting.
    static RunResult startDetached(const QString &commandLine, const RunOptions &options = {});
    static RunResult startDetached(const QString &program, const QStringList &arguments,
                                   const RunOptions &options = {});

    // True while the process of that id (a detached start's pid) has not ended;
    // a process that ended but was not yet reaped counts as ended.
    static bool isRunning(qint64 pid);
};

} // namespace tlm::machine
