/*
 * Checks how command lines are split into arguments and joined back, and how Process runs, waits
 * for and detaches programs named by Windows-style paths. Before each test, init makes a fresh
 * temporary folder the machine root and copies the helper child program to C/Prog/Child under it,
 * so a path such as C:\Prog\Child resolves inside that folder. The child is driven by its first
 * argument (exit, args, cwd, env) and answers through its exit code or through a file the test
 * reads back with readFile. cleanupTestCase clears the root once all tests have run.
 */
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlm::machine;

class TestProcess : public QObject
{
    Q_OBJECT

    QString root() const { return m_dir->path(); }
    // Returns "<missing>" when the file cannot be opened, a text no test expects, so an absent
    // output file fails the comparison instead of matching an expected result.
    static QString readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }

private slots:
    void init()
    {
        // reset deletes the previous test's folder, so output files such as args.txt never carry
        // over from one test to the next.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        Machine::setRoot(root());
        // The child program installed on C: without its ".exe", as our programs are.
        QVERIFY(QDir().mkpath(root() + QStringLiteral("/C/Prog")));
        // MACHINE_TEST_CHILD is a build-time path to the helper; the copy has no extension, and
        // the tests still reach it through names written with ".exe" and in other cases.
        QVERIFY(QFile::copy(QStringLiteral(MACHINE_TEST_CHILD), root() + QStringLiteral("/C/Prog/Child")));
    }
    void cleanupTestCase() { Machine::setRoot(QString()); }

    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("blanks") << "prog  a\tb   c " << QStringList{"prog", "a", "b", "c"};
        QTest::newRow("quoted program with backslashes")
            << "\"C:\\Program Files\\x.exe\" /s" << QStringList{"C:\\Program Files\\x.exe", "/s"};
        // The program name follows its own rule: a backslash before a quote stays literal and the
        // quote still toggles quoting, so C:\a\"b c"d becomes C:\a\b cd.
        QTest::newRow("program ends at blank only") << "C:\\a\\\"b c\"d e" << QStringList{"C:\\a\\b cd", "e"};
        QTest::newRow("quoted argument") << "p \"a b\" c" << QStringList{"p", "a b", "c"};
        QTest::newRow("quotes inside an argument") << "p a\"b c\"d" << QStringList{"p", "ab cd"};
        QTest::newRow("empty quoted argument") << "p \"\" x" << QStringList{"p", "", "x"};
        // Backslashes not followed by a quote are kept as typed, so a\\b keeps both.
        QTest::newRow("literal backslashes") << "p C:\\dir\\ a\\\\b" << QStringList{"p", "C:\\dir\\", "a\\\\b"};
        QTest::newRow("escaped quote") << "p a\\\"b" << QStringList{"p", "a\"b"};
        // Two backslashes before a quote give one backslash, and the quote then closes the quoted
        // part.
        QTest::newRow("2n backslashes then quote") << "p \"a\\\\\" b" << QStringList{"p", "a\\", "b"};
        // Three backslashes before a quote give one backslash plus a literal quote.
        QTest::newRow("2n+1 backslashes then quote") << "p a\\\\\\\"b" << QStringList{"p", "a\\\"b"};
        QTest::newRow("doubled quote inside quotes") << "p \"a\"\"b\" c" << QStringList{"p", "a\"b", "c"};
        // Outside quotes, "" opens and closes at once and adds nothing.
        QTest::newRow("doubled quote outside quotes") << "p a\"\"b" << QStringList{"p", "ab"};
        QTest::newRow("unterminated quote") << "p \"a b" << QStringList{"p", "a b"};
        QTest::newRow("launcher form") << "ORV_Svg.exe Mode= local Appli=telmora Tache=svg"
                                       << QStringList{"ORV_Svg.exe", "Mode=", "local", "Appli=telmora", "Tache=svg"};
        // An empty line yields an empty list, not one empty program name.
        QTest::newRow("empty") << "" << QStringList{};
    }

    void splitCommandLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, args);
        QCOMPARE(tlm::machine::splitCommandLine(line), args);
    }

    void quotingRoundTrips()
    {
        const QStringList args{"C:\\Program Files\\x", "plain",  "",         "a b", "q\"uote", "end\\", "sp ace\\",
                               "\\\\srv\\share\\",     "a\\\"b", "tab\there"};
        // Joining has to quote the empty string, double the backslashes that end up before a
        // closing quote (end\, sp ace\) and escape inner quotes for the split to give back the
        // same list.
        QCOMPARE(tlm::machine::splitCommandLine(joinCommandLine(args)), args);
    }

    void childExitCodeArgumentsAndFolder()
    {
        // Found by Windows path translation: any case, ".exe" added.
        RunResult r = Process::run(QStringLiteral("C:\\PROG\\CHILD.EXE exit 7"));
        QVERIFY2(r.started, qPrintable(r.error));
        QCOMPARE(r.exitCode, 7);
        // program holds the resolved host path under the root, not the Windows text that was
        // given.
        QCOMPARE(r.program, root() + QStringLiteral("/C/Prog/Child"));

        // The child receives exactly the arguments the split gives.
        const QString out = root() + QStringLiteral("/args.txt");
        // In its args mode the child writes each argument after the output path on its own line:
        // "a b", c"d, an empty line for "", and x\\y with both backslashes since no quote follows
        // them.
        const QString line = QStringLiteral("c:\\prog\\child args \"%1\" \"a b\" c\\\"d \"\" x\\\\y").arg(out);
        r = Process::run(line);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readFile(out), QStringLiteral("a b\nc\"d\n\nx\\\\y"));

        // Working folder given in Windows form; waiting without processing events.
        RunOptions options;
        options.workingFolder = QStringLiteral("c:\\prog");
        options.processEvents = false;
        // This overload takes the program and its arguments separately, so no splitting happens;
        // c:\prog has to resolve to the root's C/Prog folder.
        r = Process::run(QStringLiteral("C:\\Prog\\Child.exe"), {QStringLiteral("cwd"), out}, options);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readFile(out), root() + QStringLiteral("/C/Prog"));
    }

    void environmentIsPerChild()
    {
        const QString out = root() + QStringLiteral("/env.txt");
        RunOptions options;
        // A default QProcessEnvironment is empty, so the child gets only TLM_PROBE here; the
        // non-ASCII value checks the encoding on the way through.
        QProcessEnvironment env;
        env.insert(QStringLiteral("TLM_PROBE"), QStringLiteral("valeur é"));
        options.environment = env;
        QCOMPARE(Process::run(QStringLiteral("C:\\Prog\\Child"),
                              {QStringLiteral("env"), QStringLiteral("TLM_PROBE"), out}, options)
                     .exitCode,
                 0);
        QCOMPARE(readFile(out), QStringLiteral("valeur é"));
        // Setting the child's environment must leave this process's own variables untouched.
        QVERIFY(!qEnvironmentVariableIsSet("TLM_PROBE"));

        // By default a child sees our machine root even when it was set in-process only.
        QVERIFY(qEnvironmentVariable("ORV_ROOT") != root());
        QCOMPARE(
            Process::run(QStringLiteral("C:\\Prog\\Child"), {QStringLiteral("env"), QStringLiteral("ORV_ROOT"), out})
                .exitCode,
            0);
        QCOMPARE(readFile(out), root());
    }

    void failuresAreClear()
    {
        RunResult r = Process::run(QStringLiteral("C:\\Prog\\Absent.exe /x"));
        QVERIFY(!r.started);
        QCOMPARE(r.exitCode, -1);
        QVERIFY(r.error.contains(QStringLiteral("introuvable")));

        RunOptions options;
        // A working folder that does not exist stops the start even though the program itself is
        // found.
        options.workingFolder = QStringLiteral("C:\\Nulle\\Part");
        r = Process::run(QStringLiteral("C:\\Prog\\Child exit 0"), options);
        QVERIFY(!r.started);

        r = Process::startDetached(QStringLiteral("Q:\\x.exe"));
        QVERIFY(!r.started);
        QVERIFY(!Process::run(QString()).started);

        // A program file that is not executable is not a program.
        QFile data(root() + QStringLiteral("/C/Prog/Data.exe"));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.close();
        QVERIFY(!Process::run(QStringLiteral("C:\\Prog\\Data.exe")).started);
    }

    void detachedStart()
    {
        const QString out = root() + QStringLiteral("/detached.txt");
        const RunResult r =
            Process::startDetached(QStringLiteral("C:\\Prog\\Child.exe args %1 un deux").arg(joinCommandLine({out})));
        QVERIFY2(r.started, qPrintable(r.error));
        QVERIFY(r.pid > 0);
        // The detached child runs on its own, so the test polls for up to 20 seconds until the
        // file holds the two arguments.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(out), QStringLiteral("un\ndeux"), 20000);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestProcess)
#include "test_process.moc"
