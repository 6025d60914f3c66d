// The container utilities as processes: TLM_Rest ended by SIGTERM or SIGHUP
// (refused while another process holds the database), and TLM_Unst removing
// the installation's folders, or nothing while the database is in use.

#include "ContainerFixture.h"
#include "support/HeldAttachment.h"
#include "tools/container/UConteneur.h"

#include "platform/machine/Drives.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

using namespace tlm;
using namespace tlm::containertest;
using container::TDesinstallation;

// Registers Refusal so it can be a QTest data column.
Q_DECLARE_METATYPE(TDesinstallation::Refusal)

namespace {

// One JSON object per line, keeping each one's "text"; blank lines are skipped and a missing file
// gives an empty list.
QStringList transcriptFile(const QString &path)
{
    QStringList texts;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                texts << QJsonDocument::fromJson(line).object().value(QStringLiteral("text")).toString();
    return texts;
}

// Starts a container program as a child on the fixture's machine, passing everything through its
// environment and collecting its messages in a transcript file.
struct Program
{
    QProcess process;
    QString transcript;

    void start(const QString &program, const ContainerInstall &inst, const QString &logins = {})
    {
        transcript = inst.tdb.rootDir() + QStringLiteral("/messages.jsonl");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_ROOT"), inst.tdb.orvRoot());
        env.insert(QStringLiteral("TELMORA_MESSAGES"), transcript);
        env.insert(QStringLiteral("TELMORA_SCRIPTED"), QStringLiteral("1")); // the transcript is taken only with it
        // Read by the driver: each "user:password" is typed into the login dialog in turn, and
        // with none left the dialog is cancelled.
        env.insert(QStringLiteral("TLM_TEST_LOGINS"), logins);
        // Lets the Qt programs run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        // The child's output goes straight to the test's own output.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, {});
        QVERIFY(process.waitForStarted(10000));
    }
    QStringList texts() const { return transcriptFile(transcript); }
};

// Every file and folder below a folder, relative, links not followed.
QStringList tree(const QString &dir)
{
    QStringList out;
    // Hidden and System are included so dot files are counted too.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // Sorted so comparisons do not depend on the order the folder yields.
    out.sort();
    return out;
}

// A machine of its own for the refusal table.
QString refusalsRoot()
{
    // Static, so every row shares one folder that lives until the program ends.
    static QTemporaryDir dir;
    return dir.path();
}

} // namespace

class TestPrograms : public QObject
{
    Q_OBJECT
private slots:
    void terminationSignals_data();
    void terminationSignals();
    void uninstallRemovesTheFolders();
    void uninstallWhileInUseDeletesNothing();
    void uninstallRefusals_data();
    void uninstallRefusals();
};

void TestPrograms::terminationSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("heldByAnother");
    QTest::addColumn<bool>("garbage");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false << false;
    QTest::newRow("SIGTERM, damaged database") << int(SIGTERM) << false << true;
    QTest::newRow("SIGHUP while another process is attached") << int(SIGHUP) << true << false;
}

void TestPrograms::terminationSignals()
{
    QFETCH(int, signal);
    QFETCH(bool, heldByAnother);
    QFETCH(bool, garbage);
    // Garbage replaces the database with 20000 bytes after the login is set up.
    ContainerInstall inst(garbage ? ContainerInstall::Content::Garbage : ContainerInstall::Content::Database);
    Program rest;
    rest.start(qEnvironmentVariable("CONTAINER_DRIVER"), inst,
               QStringLiteral("admin:") + (garbage ? QStringLiteral("x") : kAdminPassword));
    // The backup stub must start and end, up to 30 s; its record shows it ran in its own folder
    // with Mode=Local, Appli=TELMORA and Tache=Rst.
    QVERIFY(waitFor([&] { return inst.stubEnded(); }, 30000));
    QCOMPARE(inst.record(), inst.expectedRecord(QStringLiteral("Rst")));
    // After the backup the .gdb stands outside the container while TLM_Rest keeps running, waiting
    // for a signal.
    QVERIFY(QFileInfo::exists(inst.gdb()));
    QVERIFY(rest.process.state() == QProcess::Running);

    if (heldByAnother) {
        // The same Firebird root as the program's: the machine's own.
        test::HeldAttachment other;
        QVERIFY2(
            other.hold(qEnvironmentVariable("FBRUN"), inst.tdb.orvRoot() + QStringLiteral("/firebird"), inst.gdb()),
            qPrintable(other.output()));
        ::kill(pid_t(rest.process.processId()), signal);
        QVERIFY(waitFor([&] { return rest.texts().contains(kStillInUse); }));
        QVERIFY(!rest.process.waitForFinished(500));
        QVERIFY(QFileInfo::exists(inst.gdb()));
        other.release();
    }
    ::kill(pid_t(rest.process.processId()), signal);
    QVERIFY2(rest.process.waitForFinished(20000), qPrintable(rest.texts().join(QLatin1Char('|'))));
    QCOMPARE(rest.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rest.process.exitCode(), 0);
    QVERIFY(inst.secured());
    // Only the held row produces a message.
    QCOMPARE(rest.texts(), heldByAnother ? QStringList{kStillInUse} : QStringList{});
}

void TestPrograms::uninstallRemovesTheFolders()
{
    ContainerInstall inst;
    const QString app = inst.tdb.appDir(), tmp = inst.tdb.tmpDir();
    // Read-only files in a read-only folder, and a link to a folder outside.
    QVERIFY(QDir().mkpath(app + QStringLiteral("/Aide/Lecture")));
    QFile ro(app + QStringLiteral("/Aide/Lecture/Telmora.hlp"));
    QVERIFY(ro.open(QIODevice::WriteOnly));
    ro.write("aide");
    ro.close();
    QVERIFY(ro.setPermissions(QFile::ReadOwner));
    // The file is written before its folder becomes read-only; the uninstaller still has to remove
    // both.
    QVERIFY(QFile::setPermissions(app + QStringLiteral("/Aide/Lecture"), QFile::ReadOwner | QFile::ExeOwner));
    const QString outside = inst.tdb.rootDir() + QStringLiteral("/ailleurs");
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/sous")));
    QFile kept(outside + QStringLiteral("/sous/garder.txt"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    // A link to a folder outside and a link to a file out there; tree(outside) unchanged
    // afterwards shows the links went without their targets.
    QVERIFY(QFile::link(outside, tmp + QStringLiteral("/lien")));
    QVERIFY(QFile::link(outside + QStringLiteral("/sous/garder.txt"), app + QStringLiteral("/lien-fichier")));

    Program unst;
    unst.start(qEnvironmentVariable("TLM_UNST"), inst);
    QVERIFY(unst.process.waitForFinished(30000));
    // Exit code 0 with no message, and the application, data and temporary folders are gone.
    QCOMPARE(unst.process.exitCode(), 0);
    QVERIFY(unst.texts().isEmpty());
    QVERIFY(!QFileInfo::exists(app));
    QVERIFY(!QFileInfo::exists(inst.dataDir()));
    QVERIFY(!QFileInfo::exists(tmp));
    QCOMPARE(tree(outside), QStringList({QStringLiteral("sous"), QStringLiteral("sous/garder.txt")}));
    // The rest of the machine stays.
    QVERIFY(QFileInfo::exists(inst.stubFolder() + QStringLiteral("/ORV_Svg")));
}

void TestPrograms::uninstallWhileInUseDeletesNothing()
{
    ContainerInstall inst;
    // Another program runs: it unsecured the container and is attached.
    core::TSecure secure;
    secure.setBaseDirectory(inst.dataDir());
    QVERIFY(secure.Ouvrir());
    test::HeldAttachment other;
    // This attachment uses FbRuntime::rootDir(), where terminationSignals uses the machine's own
    // firebird folder.
    QVERIFY2(other.hold(qEnvironmentVariable("FBRUN"), db::FbRuntime::rootDir(), inst.gdb()),
             qPrintable(other.output()));
    const QStringList before = tree(inst.tdb.appDir());

    Program unst;
    unst.start(qEnvironmentVariable("TLM_UNST"), inst);
    QVERIFY(unst.process.waitForFinished(30000));
    // Exit code 1 with both messages in this order, while the application tree and the .gdb stay
    // exactly as before.
    QCOMPARE(unst.process.exitCode(), 1);
    QCOMPARE(unst.texts(),
             QStringList({kNotSecured, QStringLiteral("La base TELMORA est en cours d'utilisation par un autre "
                                                      "module.\r\nVeuillez le quitter avant de désinstaller "
                                                      "TELMORA.")}));
    QCOMPARE(tree(inst.tdb.appDir()), before);
    QVERIFY(QFileInfo::exists(inst.gdb()));
}

void TestPrograms::uninstallRefusals_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("native");
    QTest::addColumn<TDesinstallation::Refusal>("expected");
    using R = TDesinstallation::Refusal;
    const QString root = refusalsRoot();
    // Each row pairs a configured value with its native path. NotSet covers blank, relative and
    // "Default" values; Root covers a drive root, the machine root or anything above it, the
    // system root and a share root; None is a folder below any of these.
    QTest::newRow("blank") << "  "
                           << "" << R::NotSet;
    QTest::newRow("missing value") << "Default"
                                   << "/home/x/default" << R::NotSet;
    QTest::newRow("relative") << "Telmora"
                              << "Telmora" << R::NotSet;
    // "C:\" maps to the C folder under the machine root.
    QTest::newRow("drive root") << "C:\\" << root + "/C" << R::Root;
    QTest::newRow("machine root") << root << root << R::Root;
    // The machine root's parent is refused as a root too.
    QTest::newRow("above the machine") << "/x" << QFileInfo(root).absolutePath() << R::Root;
    QTest::newRow("system root") << "/"
                                 << "/" << R::Root;
    // The share maps to net/appli through the addShare call in the test.
    QTest::newRow("share root") << "\\\\SERVEUR\\appli" << root + "/net/appli" << R::Root;
    QTest::newRow("application folder") << "C:\\Telmora" << root + "/C/Telmora" << R::None;
    QTest::newRow("folder on a share") << "\\\\SERVEUR\\appli\\Telmora" << root + "/net/appli/Telmora" << R::None;
}

void TestPrograms::uninstallRefusals()
{
    QFETCH(QString, value);
    QFETCH(QString, native);
    QFETCH(TDesinstallation::Refusal, expected);
    // The root is set before addShare so the share lies under it, and cleared at the end.
    machine::Machine::setRoot(refusalsRoot());
    QVERIFY(
        machine::Drives::addShare(QStringLiteral("\\\\SERVEUR\\appli"), refusalsRoot() + QStringLiteral("/net/appli")));
    QCOMPARE(TDesinstallation::refusalFor(value, native), expected);
    machine::Machine::setRoot(QString());
}

QTEST_MAIN(TestPrograms)
#include "test_programs.moc"
