// The private Firebird runtime: its root folder, the environment of the tools
// it starts, and several processes sharing one database file.

#include "DbTestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <csignal>

using namespace tlm::db;
using tlm::db::test::TestDb;

class TestRuntime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::runtimeRoot(); }

    // Runs first: it needs the process's first call into the engine.
    void terminationSignalsStayTheProgramsOwn();
    void rootFolder();
    void childEnvironment();
    void gbakBacksUpAnOpenDatabase();
    void fbrunRunsToolsWithTheRoot();
    void serverMode();
};

namespace {
volatile std::sig_atomic_t g_terminations = 0;
void countTermination(int)
{
    g_terminations = g_terminations + 1;
}
} // namespace

// A program that handles SIGTERM itself (to close its windows and end
// normally) keeps its handler once a database is open, and the engine is not
// shut down behind its back when the signal comes.
void TestRuntime::terminationSignalsStayTheProgramsOwn()
{
    struct sigaction mine{};
    mine.sa_handler = countTermination;
    sigemptyset(&mine.sa_mask);
    struct sigaction before{};
    QVERIFY(::sigaction(SIGTERM, &mine, &before) == 0);
    const auto restore = qScopeGuard([&] { ::sigaction(SIGTERM, &before, nullptr); });
    struct sigaction interruptBefore{};
    ::sigaction(SIGINT, nullptr, &interruptBefore);

    TestDb t({"create table T (N integer)"});
    struct sigaction now{};
    ::sigaction(SIGTERM, nullptr, &now);
    QVERIFY(now.sa_handler == countTermination);
    struct sigaction interrupt{};
    ::sigaction(SIGINT, nullptr, &interrupt);
    QVERIFY(interrupt.sa_handler == interruptBefore.sa_handler); // Ctrl-C does what it did

    ::raise(SIGTERM);
    QCOMPARE(int(g_terminations), 1);
    QThread::msleep(500); // time for an engine shutdown to cut the attachment
    FbStatement st(&t.db);
    st.setSql("select count(*) from T");
    QCOMPARE(st.executeScalar().toInt(), 0);
}

void TestRuntime::rootFolder()
{
    const QString root = FbRuntime::rootDir();
    QFile conf(root + "/firebird.conf");
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(conf.readAll());
    QVERIFY(text.contains("ServerMode = SuperClassic"));
    QVERIFY(text.contains("Providers = Remote, Engine12\n")); // no loopback fallback
    // The character sets need a real copy of their library.
    QVERIFY(!QFileInfo(root + "/intl/libfbintl.so").isSymLink());
    QVERIFY(QFileInfo(root + "/intl/libfbintl.so").size() > 0);
    QVERIFY(QFileInfo(root + "/plugins").isSymLink());
    QVERIFY(QFileInfo(root + "/firebird.msg").exists());
    QVERIFY(QFileInfo(FbRuntime::lockDir(root)).isDir());
    QCOMPARE(qEnvironmentVariable("FIREBIRD"), root);
    QCOMPARE(qEnvironmentVariable("FIREBIRD_LOCK"), FbRuntime::lockDir(root));

    // Preparing again (another program starting) keeps it as it is.
    FbRuntime::prepare(root);
    FbRuntime::configure(root);
    // A plain path is opened in this process (embedded), never through a server.
    TestDb inUse;
    FbStatement st(&inUse.db);
    st.setSql("select MON$REMOTE_PROTOCOL from MON$ATTACHMENTS "
              "where MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    QVERIFY(st.executeScalar().isNull());
    // Once the library is in use, another root is refused.
    QTemporaryDir other;
    QVERIFY_THROWS_EXCEPTION(FbError, FbRuntime::configure(other.filePath("root")));
    QCOMPARE(FbRuntime::rootDir(), root);
}

void TestRuntime::childEnvironment()
{
    qputenv("ISC_PASSWORD", "inherited");
    const QProcessEnvironment env = FbRuntime::childEnvironment("SYSDBA", "secret");
    QCOMPARE(env.value("ISC_USER"), QString("SYSDBA"));
    QCOMPARE(env.value("ISC_PASSWORD"), QString("secret"));
    QCOMPARE(env.value("FIREBIRD"), FbRuntime::rootDir());
    QCOMPARE(env.value("FIREBIRD_LOCK"), FbRuntime::lockDir(FbRuntime::rootDir()));
    QCOMPARE(qEnvironmentVariable("ISC_PASSWORD"), QString("inherited")); // never set process-wide
    QVERIFY(!FbRuntime::childEnvironment().contains("ISC_PASSWORD"));
    qunsetenv("ISC_PASSWORD");
}

void TestRuntime::gbakBacksUpAnOpenDatabase()
{
    TestDb t({"create table F_VERSION (NUMVERS varchar(10), ANNEE char(4))",
              "insert into F_VERSION values ('7.0', '2025')"});
    // This process keeps the database attached, with a transaction open.
    FbTransaction tr(&t.db);
    FbStatement st(&t.db, &tr);
    st.setSql("select NUMVERS from F_VERSION");
    QCOMPARE(st.executeScalar().toString(), QString("7.0"));

    const QString gbak = FbRuntime::toolPath("gbak");
    if (gbak.isEmpty())
        QSKIP("gbak is not installed");
    const QString backup = t.dir.filePath("test.gbk");
    QProcess p;
    p.setProcessEnvironment(FbRuntime::childEnvironment("TELMORA", QString()));
    p.start(gbak, {"-b", "-v", t.path, backup});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY2(p.exitCode() == 0, qPrintable(out));
    QVERIFY(out.contains("gbak:closing file, committing, and finishing."));

    // The backup restores into a new file with the row.
    const QString restored = t.dir.filePath("restored.fdb");
    p.start(gbak, {"-c", backup, restored});
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    FbDatabase db2;
    db2.setDatabaseName(restored);
    db2.setUserName("TELMORA");
    db2.open();
    FbStatement st2(&db2);
    st2.setSql("select ANNEE from F_VERSION");
    QCOMPARE(st2.executeScalar().toString(), QString("2025"));
    db2.close();

    // The lock folder is shared: shutting the database down is refused while
    // this process holds it.
    const QString gfix = FbRuntime::toolPath("gfix");
    if (!gfix.isEmpty()) {
        p.setProcessEnvironment(FbRuntime::childEnvironment("SYSDBA", QString()));
        p.start(gfix, {"-shut", "-attach", "1", t.path});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 1);
    }
    tr.commit();
}

void TestRuntime::fbrunRunsToolsWithTheRoot()
{
    const QString fbrun = qEnvironmentVariable("FBRUN");
    if (fbrun.isEmpty() || FbRuntime::toolPath("isql-fb").isEmpty())
        QSKIP("fbrun or isql-fb not available");
    QTemporaryDir dir;
    const QString db = dir.filePath("script.fdb");
    const QString script = dir.filePath("create.sql");
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("SET SQL DIALECT 1;\n"
                               "CREATE DATABASE '%1' PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1252;\n"
                               "CREATE TABLE F_LIEU (LIEUID INTEGER, LIEULIB VARCHAR(30));\n"
                               "COMMIT;\n"
                               "INSERT INTO F_LIEU VALUES (13, 'Autres');\n"
                               "COMMIT;\n")
                    .arg(db)
                    .toUtf8());
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "TELMORA");
    p.setProcessEnvironment(env);
    // The same root as this process: the database is then shared safely.
    p.start(fbrun, {FbRuntime::rootDir(), "isql-fb", "-q", "-i", script});
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

    FbDatabase d;
    d.setDatabaseName(db);
    d.setUserName("TELMORA");
    d.open();
    FbStatement st(&d);
    st.setSql("select LIEULIB from F_LIEU where LIEUID=13");
    QCOMPARE(st.executeScalar().toString(), QString("Autres"));
    d.close();

    // The tool's own exit code comes back; an unknown tool is 127.
    p.start(fbrun, {FbRuntime::rootDir(), "gfix", "-shut", "-attach", "1", dir.filePath("absent.fdb")});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 1);
    p.start(fbrun, {FbRuntime::rootDir(), "no-such-firebird-tool"});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 127);
    // A new root is prepared by fbrun itself.
    p.start(fbrun, {dir.filePath("fresh-root"), "isql-fb", "-z"});
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(120000));
    QVERIFY(QFileInfo(dir.filePath("fresh-root/firebird.conf")).exists());
}

// A "host:path" database goes through a real Firebird server started here on
// loopback with its own root, security database and port.
void TestRuntime::serverMode()
{
    const QString server =
        QFileInfo::exists("/usr/sbin/firebird") ? QString("/usr/sbin/firebird") : FbRuntime::toolPath("firebird");
    if (server.isEmpty() || FbRuntime::toolPath("isql-fb").isEmpty())
        QSKIP("the Firebird server program is not installed");

    QTemporaryDir dir;
    const QString root = dir.filePath("server-root");
    FbRuntime::prepare(root);
    const QString security = root + "/security3.fdb";
    {
        // The server's own users, in its own security database (never the
        // system's): named by the server root's configuration.
        QFile conf(root + "/firebird.conf");
        QVERIFY(conf.open(QIODevice::Append));
        conf.write(QStringLiteral("SecurityDatabase = %1\n").arg(security).toUtf8());
        QFile::remove(root + "/databases.conf");
        QFile aliases(root + "/databases.conf");
        QVERIFY(aliases.open(QIODevice::WriteOnly));
        aliases.write(QStringLiteral("security.db = %1\n{\n  RemoteAccess = false\n}\n").arg(security).toUtf8());
        QFile script(dir.filePath("security.sql"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("CREATE DATABASE '%1/security3.fdb';\n"
                                    "CREATE USER TELMORA PASSWORD 'vokel' USING PLUGIN Srp;\n"
                                    "COMMIT;\n")
                         .arg(root)
                         .toUtf8());
    }
    QProcess setup;
    // Run with the server root as it is (fbrun would write its configuration back).
    setup.setProcessEnvironment(FbRuntime::childEnvironment(root, "SYSDBA", QString()));
    setup.start(FbRuntime::toolPath("isql-fb"), {"-q", "-i", dir.filePath("security.sql")});
    QVERIFY(setup.waitForFinished(120000));
    if (setup.exitCode() != 0)
        QSKIP(qPrintable("cannot prepare the server's users: " + setup.readAllStandardError()));

    // The database file is made here (embedded), then used through the server only.
    const QString file = dir.filePath("served.fdb");
    FbCreateParams cp;
    cp.path = file;
    cp.userName = "TELMORA";
    FbDatabase::createDatabase(cp);

    const int port = 30000 + int(QCoreApplication::applicationPid() % 20000);
    QProcess srv;
    srv.setProcessEnvironment(FbRuntime::childEnvironment(root, QString(), QString()));
    srv.start(server, {"-p", QString::number(port)});
    if (!srv.waitForStarted(10000))
        QSKIP("the Firebird server cannot start");
    auto stopServer = qScopeGuard([&srv] {
        srv.terminate();
        if (!srv.waitForFinished(10000)) {
            srv.kill();
            srv.waitForFinished(10000);
        }
    });

    FbDatabase db;
    db.setDatabaseName(QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(file));
    db.setUserName("TELMORA");
    db.setPassword("vokel");
    QString lastError;
    for (int attempt = 0; attempt < 50 && !db.isConnected(); ++attempt) {
        try {
            db.open();
        } catch (const FbError &e) {
            lastError = e.text();
            QThread::msleep(200);
        }
    }
    if (!db.isConnected())
        QSKIP(qPrintable("the Firebird server does not answer: " + lastError));

    FbTransaction tr(&db);
    FbStatement st(&db, &tr);
    st.setSql("select MON$REMOTE_PROTOCOL from MON$ATTACHMENTS "
              "where MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    QVERIFY(st.executeScalar().toString().startsWith("TCP"));
    db.executeImmediate("create table T (V varchar(20))", &tr);
    tr.commitRetaining();
    st.setSql("insert into T values (:V)");
    st.setParam("V", QString::fromUtf8("ŒDIPE ZOË €"));
    st.execute();
    st.setSql("select V from T");
    QCOMPARE(st.executeScalar().toString(), QString::fromUtf8("ŒDIPE ZOË €"));
    tr.commit();

    // A wrong password is refused by the server.
    FbDatabase intruder;
    intruder.setDatabaseName(db.databaseName());
    intruder.setUserName("TELMORA");
    intruder.setPassword("wrong");
    QVERIFY_THROWS_EXCEPTION(FbError, intruder.open());
    db.close();
}

QTEST_GUILESS_MAIN(TestRuntime)
#include "test_runtime.moc"
