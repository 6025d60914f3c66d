// The private Firebird runtime: its root folder, the environment of the tools
// it starts, and several processes sharing one database file.

#include "DbTestSupport.h"

#include <QFileInfo>
#include <QProcess>

using namespace tlm::db;
using tlm::db::test::TestDb;

class TestRuntime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::runtimeRoot(); }

    void rootFolder();
    void childEnvironment();
    void gbakBacksUpAnOpenDatabase();
    void fbrunRunsToolsWithTheRoot();
    void serverMode();
};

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
    // Once the library is in use, another root is refused.
    TestDb inUse;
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

void TestRuntime::serverMode()
{
    QSKIP("server mode is covered by the suite's CI run on loopback");
}

QTEST_GUILESS_MAIN(TestRuntime)
#include "test_runtime.moc"
