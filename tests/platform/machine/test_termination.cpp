// Termination signals: taken by the program's handler on its event loop,
// never by its other threads, and not passed on blocked to the programs it
// starts.

#include "platform/machine/Process.h"
#include "platform/machine/TerminationSignals.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <thread>
#include <unistd.h>

using namespace tlm::machine;

namespace {

// Whether the "SigBlk:" line of a /proc status text holds SIGTERM.
bool blocksTermination(const QByteArray &status)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith("SigBlk:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestTermination : public QObject
{
    Q_OBJECT

private slots:
    void signalsReachTheHandlerOnly()
    {
        int calls = 0;
        onTerminationSignal([&calls] { ++calls; });
        ::kill(::getpid(), SIGTERM);
        QTRY_COMPARE(calls, 1);
        ::kill(::getpid(), SIGHUP);
        QTRY_COMPARE(calls, 2);

        // This thread and the threads started from now on never take them.
        QVERIFY(blocksTermination(readAll("/proc/thread-self/status")));
        QByteArray other;
        std::thread([&other] { other = readAll("/proc/thread-self/status"); }).join();
        QVERIFY(blocksTermination(other));

        // The programs started here begin with nothing blocked, waited for or not.
        QTemporaryDir dir;
        const QString waited = dir.filePath("waited"), detached = dir.filePath("detached");
        const RunResult r =
            Process::run("/bin/sh", {"-c", "grep SigBlk /proc/self/status > '" + waited + "'"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(readAll(waited).startsWith("SigBlk:"));
        QVERIFY(!blocksTermination(readAll(waited)));
        QVERIFY(Process::startDetached("/bin/sh", {"-c", "grep SigBlk /proc/self/status > '" + detached + "'"})
                    .started);
        QTRY_VERIFY(readAll(detached).startsWith("SigBlk:"));
        QVERIFY(!blocksTermination(readAll(detached)));
    }
};

QTEST_GUILESS_MAIN(TestTermination)
#include "test_termination.moc"
