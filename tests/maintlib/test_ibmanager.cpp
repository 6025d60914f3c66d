// Database services: real gbak, gfix and gsec on real databases of the
// emulated machine; fake tools only for output edge cases.
#include "maintlib/FIbMessage.h"
#include "maintlib/UIbManager.h"
#include "platform/db/FbRuntime.h"
#include "platform/machine/Drives.h"
#include "platform/machine/Machine.h"
#include "platform/ui/MessageService.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace maint;
using tlm::test::TestDatabase;
using tlm::ui::MessageService;

namespace {

// Windows-form paths on the emulated machine. kIbRoot is where init lays out the server
// installation.
const QString kDb = "C:\\Telmora\\Data\\telmora.gdb";
const QString kIbRoot = "C:\\Program Files\\InterBase";

// Header attributes of a database ("multi-user maintenance" when shut down).
QString headerAttributes(const QString &nativePath)
{
    // Runs fbstat if it is present, otherwise gstat, with -h for the header only. The SYSDBA
    // credentials go through the child environment.
    QProcess p;
    p.setProcessEnvironment(tlm::db::FbRuntime::childEnvironment("SYSDBA", "x"));
    p.start(tlm::db::FbRuntime::toolPath("fbstat").isEmpty() ? tlm::db::FbRuntime::toolPath("gstat")
                                                             : tlm::db::FbRuntime::toolPath("fbstat"),
            {"-h", nativePath});
    p.waitForFinished(30000);
    const QString out = QString::fromLocal8Bit(p.readAll());
    // Returns the trimmed Attributes line. When there is none the whole output is returned, so the
    // callers' "maintenance" checks run against that text.
    for (const QString &l : out.split('\n'))
        if (l.trimmed().startsWith("Attributes"))
            return l.trimmed();
    return out;
}

QByteArray readNative(const QString &windowsPath)
{
    QFile f(NativePath(windowsPath));
    // A file that cannot be opened gives "unreadable", which makes the positive contains checks
    // fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
}

// A fake tool: a shell script printing the given lines and exiting.
void writeFakeTool(const QString &folder, const QString &name, const QStringList &lines, int exitCode,
                   const QString &extra = {})
{
    QDir().mkpath(folder);
    QFile f(folder + "/" + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Each line is printed with printf '%s\n' inside single quotes. extra is shell text run after
    // the lines and before the exit with the given code.
    QByteArray script = "#!/bin/sh\n";
    for (const QString &l : lines)
        script += "printf '%s\\n' '" + l.toUtf8() + "'\n";
    script += extra.toUtf8();
    script += "exit " + QByteArray::number(exitCode) + "\n";
    f.write(script);
    f.close();
    // The owner execute bit lets the manager start the script as a tool.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
}

} // namespace

class TestIbManager : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> t;

private slots:
    void init();
    void cleanup();
    void backupWhileOpenThenRestore();
    void shutdownRefusedWhileAttached();
    void failedRestoreKeepsTheDatabase();
    void secondShutdownIsSkipped();
    void successRules_data();
    void successRules();
    void fakeToolOutput();
    void cancelStopsTheTool();
    void busyManagerRefusesASecondRun();
    void serverPaths_data();
    void serverPaths();
    void users();
    void windows();
};

void TestIbManager::init()
{
    // Each test gets a fresh database and emulated machine, recorded message boxes and a server
    // installation under kIbRoot.
    t = std::make_unique<TestDatabase>();
    QVERIFY2(t->isValid(), qPrintable(t->error()));
    QVERIFY(t->installMachine());
    MessageService::setRecording(true);
    MessageService::clearTranscript();
    QString error;
    QVERIFY2(MakeIbInstallation(kIbRoot, &error), qPrintable(error));
    // The progress hook is static, so it is cleared to keep another test's hook from running.
    TIbManager::ProgressHook() = nullptr;
}

void TestIbManager::cleanup()
{
    TIbManager::ProgressHook() = nullptr;
    // Every database is brought back online, so one left shut down by a failing test does not
    // affect the next; the machine root is reset last.
    TIbManager::BringAllOnline();
    t.reset();
    tlm::machine::Machine::setRoot({});
}

void TestIbManager::backupWhileOpenThenRestore()
{
    TestDatabase::Pupil p;
    p.nom = "ÉLÈVE-ŒUF"; // WIN1252 letters survive the round trip
    const int id = t->addPupil(p);

    TIbManager ib;
    ib.Database = kDb;
    ib.LogFile = "C:\\Telmora\\Tmp\\svg.txt";
    // Backup runs while the fixture is still attached, and the default image telmora.gbk appears
    // beside the database.
    QVERIFY2(ib.Backup(), qPrintable(ib.Message)); // the fixture still holds the database
    QVERIFY(FileExists("C:\\Telmora\\Data\\telmora.gbk"));
    const QByteArray log = readNative(ib.LogFile);
    // The log must hold gbak's closing line, and neither the string checked next nor the password
    // may appear in the recorded output and command.
    QVERIFY(log.contains("gbak:closing file"));
    QVERIFY(!log.contains("wolfgrain"));
    QVERIFY(!ib.LastCommand.contains(ib.Password));

    // The row changes after the backup, so reading the old name after the restore proves the data
    // came from the image.
    t->db().execute("update F_ELE set ELENOM='CHANGÉ' where ELEID=?", {id});
    t->commit();
    t->detach();
    // With Image cleared, the restore falls back to the default image name derived from Database.
    ib.Image.clear();
    QVERIFY2(ib.Restore(), qPrintable(ib.Message));
    // The restore keeps the previous file as telmora.bak, removes the temporary .rst file and
    // leaves the database online.
    QVERIFY(FileExists("C:\\Telmora\\Data\\telmora.bak"));
    QVERIFY(!FileExists("C:\\Telmora\\Data\\telmora.gdb.rst"));
    QVERIFY(!TIbManager::IsShutDown(ib.ServerPath(kDb, {})));
    t->attach();
    // Trimmed so that padding in the column value does not matter.
    QCOMPARE(t->db().selectValue("select ELENOM from F_ELE where ELEID=?", {id}).toString().trimmed(),
             QString("ÉLÈVE-ŒUF"));
    QVERIFY(!headerAttributes(t->databasePath()).contains("maintenance"));
}

void TestIbManager::shutdownRefusedWhileAttached()
{
    TIbManager ib;
    ib.Database = kDb;
    // With the fixture attached, a shutdown for restore fails with its reason in Message, and the
    // header shows the database still online.
    QVERIFY(!ib.Shutdown(ibkRestore, true));
    QCOMPARE(ib.Message, QString("Des utilisateurs sont connectés à la base de données"));
    QVERIFY(!TIbManager::IsShutDown(ib.ServerPath(kDb, {})));
    QVERIFY(!headerAttributes(t->databasePath()).contains("maintenance"));
    // the optimisation's report names the application in use
    QVERIFY(!ib.Shutdown(ibkOptimise, true));
    const auto tr = MessageService::transcript();
    QVERIFY(!tr.isEmpty());
    QCOMPARE(tr.last().text, QString("Désolé ! L'optimisation n'a pu avoir lieu car l'application que vous "
                                     "souhaitez optimiser, est en cours d'utilisation."));
    // nothing can be restored over it either
    TIbManager rst;
    rst.Database = kDb;
    // Backup works while the database is attached; only the restore is refused.
    QVERIFY(rst.Backup());
    QVERIFY(!rst.Restore());
    QCOMPARE(rst.Message, QString("Des utilisateurs sont connectés à la base de données"));
}

void TestIbManager::failedRestoreKeepsTheDatabase()
{
    // The fixture detaches before the backup so the restore is free to shut the database down.
    const int id = t->addPupil({});
    t->detach();
    TIbManager ib;
    ib.Database = kDb;
    QVERIFY(ib.Backup());
    // a truncated image
    QFile gbk(NativePath("C:\\Telmora\\Data\\telmora.gbk"));
    QVERIFY(gbk.resize(gbk.size() / 2));
    // Restoring the truncated image fails with the generic action message. No .rst file is left,
    // and the database is back online with its row intact after reattaching.
    QVERIFY(!ib.Restore());
    QCOMPARE(ib.Message, QString("L'action \"Restauration d'une base de données\" n'a pas abouti"));
    QVERIFY(!FileExists("C:\\Telmora\\Data\\telmora.gdb.rst"));
    QVERIFY(!TIbManager::IsShutDown(ib.ServerPath(kDb, {})));
    t->attach(); // online, rows intact
    QCOMPARE(t->db().selectValue("select count(*) from F_ELE where ELEID=?", {id}).toInt(), 1);

    TIbManager none;
    // Without Database the message shows empty parentheses. With an unknown database it names the
    // image path derived from it, autre.gbk. Backup of a missing file fails before any tool runs.
    QVERIFY(!none.Restore());
    QCOMPARE(none.Message, QString("Base de données à restaurer non précisée\r\n()"));
    none.Database = "C:\\Telmora\\Data\\autre.gdb";
    QVERIFY(!none.Restore());
    QCOMPARE(none.Message, QString("Image de sauvegarde introuvable\r\n(C:\\Telmora\\Data\\autre.gbk)"));
    QVERIFY(!none.Backup());
    QCOMPARE(none.Message, QString("Fichier à sauvegarder introuvable"));
}

void TestIbManager::secondShutdownIsSkipped()
{
    t->detach();
    TIbManager ib;
    ib.Database = kDb;
    // The first shutdown puts the database into maintenance, as the header shows. The second one
    // returns true without shutting it down again.
    QVERIFY(ib.Shutdown(ibkOptimise, true));
    QVERIFY(headerAttributes(t->databasePath()).contains("maintenance"));
    QVERIFY(ib.Shutdown(ibkOptimise, true)); // Firebird would refuse a second one
    QVERIFY2(ib.Backup(), qPrintable(ib.Message));
    // Backup and restore both run on the shut-down database, and after the restore it is back
    // online.
    QVERIFY2(ib.Restore(), qPrintable(ib.Message));
    QVERIFY(!headerAttributes(t->databasePath()).contains("maintenance"));
    // a local file not there yet is restored without any shutdown
    TIbManager fresh;
    fresh.Database = "C:\\Telmora\\Data\\copie.gdb";
    fresh.Image = "C:\\Telmora\\Data\\telmora.gbk";
    // Restoring into copie.gdb, which does not exist yet, needs no shutdown and leaves no
    // copie.bak, since there was no previous file to keep.
    QVERIFY2(fresh.Restore(), qPrintable(fresh.Message));
    QVERIFY(FileExists(fresh.Database));
    QVERIFY(!FileExists("C:\\Telmora\\Data\\copie.bak"));
}

void TestIbManager::successRules_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("ok");
    // The full backup list succeeds, but the same list cut before its closing line fails.
    const QStringList backup{"gbak:readied database x for backup", "gbak:writing tables",
                             "gbak:closing file, committing, and finishing. 1234 bytes written"};
    // recorded from a real restore: the success line is not the last one
    const QStringList restore{"gbak:opened file /tmp/x/telmora.gbk",
                              "gbak:transportable backup -- data in XDR format",
                              "gbak:		backup file is compressed",
                              "gbak:backup version is 10",
                              "gbak:created database /tmp/x/telmora.gdb.rst, page_size 8192 bytes",
                              "gbak:started transaction",
                              "gbak:    restoring data for table F_ELE",
                              "gbak:finishing, closing, and going home",
                              "gbak:adjusting the ONLINE and FORCED WRITES flags"};
    // Going by the rows, gbak needs exit code 0 and a closing or finishing line, and an ERROR line
    // after it fails the run. For gfix, empty output with exit code 0 succeeds, while an
    // "unsuccessful" line or exit code 1 fails.
    QTest::newRow("backup") << "gbak" << 0 << backup << true;
    QTest::newRow("restore") << "gbak" << 0 << restore << true;
    QTest::newRow("stopped while writing") << "gbak" << 0 << backup.mid(0, 2) << false;
    QTest::newRow("error after closing") << "gbak" << 0 << (backup + QStringList{"gbak: ERROR:I/O error"}) << false;
    QTest::newRow("exit code") << "gbak" << 1 << backup << false;
    QTest::newRow("gfix silent") << "gfix" << 0 << QStringList() << true;
    QTest::newRow("gfix refused") << "gfix" << 0 << QStringList{"database shutdown unsuccessful"} << false;
    QTest::newRow("gfix exit") << "gfix" << 1 << QStringList() << false;
}

void TestIbManager::successRules()
{
    QFETCH(QString, tool);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(bool, ok);
    // Each row goes to the static check for its tool, which takes the exit code and the output
    // lines.
    QCOMPARE(tool == "gbak" ? TIbManager::GbakSucceeded(exitCode, lines) : TIbManager::GfixSucceeded(exitCode, lines),
             ok);
}

void TestIbManager::fakeToolOutput()
{
    const QString tools = t->rootDir() + "/faketools";
    // ToolFolder points the manager at the fake tools. This gbak never prints a closing line, so
    // the backup fails.
    writeFakeTool(tools, "gbak", {"gbak:readied database for backup for user SYSDBA secret", "gbak:writing tables"}, 0);
    TIbManager ib;
    ib.ToolFolder = tools;
    ib.Database = kDb;
    ib.Image = "C:\\Telmora\\Data\\x.gbk";
    QVERIFY(!ib.Backup());
    QCOMPARE(ib.Message, QString("L'action \"Sauvegarde d'une base de données\" n'a pas abouti"));
    // Each output line is stored behind "-> ", and everything after "for user" is cut, so the user
    // name and the text after it are not kept.
    QVERIFY(ib.Output.contains("-> gbak:readied database for backup for user"));
    QVERIFY(!ib.Output.join('\n').contains("SYSDBA"));
    // The transcript's last entry is the action name, shown when the run fails.
    QCOMPARE(MessageService::transcript().last().text, QString("Sauvegarde d'une base de données"));
    // The command starts with the quoted ToolFolder path plus the tool name with .exe, then -B
    // -verbose, then the quoted database.
    QVERIFY(ib.LastCommand.startsWith("\"" + tools + "\\gbak.exe\" -B -verbose \""));

    // the error stream is read with the output, in the tool's order: an error
    // after the closing line fails the run; the tool's output leaves no file
    const QString temp = t->rootDir() + "/tmp";
    QVERIFY(QDir().mkpath(temp));
    // TMPDIR points at an empty folder so any temporary file left by the run would show. The old
    // value is restored before the checks, so a failing check cannot leave it changed.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    // The fake prints the closing line on stdout, an ERROR on stderr, then a last line without a
    // newline. All three must be kept, in that order.
    writeFakeTool(tools, "gbak", {"gbak:closing file, committing, and finishing. 512 bytes written"}, 0,
                  "printf '%s\\n' 'gbak: ERROR:I/O error' >&2\nprintf '%s' 'gbak:exiting'\n");
    const bool ran = ib.Backup();
    if (oldTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
    QVERIFY(!ran);
    QCOMPARE(ib.Output.mid(0, 3), QStringList({"-> gbak:closing file, committing, and finishing. 512 bytes written",
                                               "-> gbak: ERROR:I/O error", "-> gbak:exiting"}));
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // the command line: page size only when one of the four sizes
    writeFakeTool(tools, "gbak", {"gbak:finishing, closing, and going home"}, 0,
                  "for last; do :; done\n: > \"$last\"\n");
    // The fake gbak creates an empty file at its last argument, the output path, and the fake gfix
    // succeeds silently.
    writeFakeTool(tools, "gfix", {}, 0);
    // Detaching lets the restore shut the database down.
    t->detach();
    // An empty x.gbk gives Restore an existing image.
    QFile image(NativePath("C:\\Telmora\\Data") + "/x.gbk");
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.close();
    // 4096 is passed as -p 4096, while 16384 appears nowhere in the command.
    for (const QString &size : QStringList{"16384", "4096"}) {
        ib.PageSize = size;
        ib.Restore();
        QVERIFY(ib.LastCommand.startsWith("\"" + tools + "\\gbak.exe\" -C -verbose"));
        QCOMPARE(ib.LastCommand.contains(" -p 4096"), size == "4096");
        QVERIFY(!ib.LastCommand.contains("16384"));
    }
}

void TestIbManager::cancelStopsTheTool()
{
    const QString tools = t->rootDir() + "/faketools";
    // exec sleep 30 keeps the fake running after it prints its first line.
    writeFakeTool(tools, "gbak", {"gbak:readied database"}, 0, "exec sleep 30\n");
    TIbManager ib;
    ib.ToolFolder = tools;
    ib.Database = kDb;
    // The hook gets the progress window, and 200 ms later Cancel is clicked from the event loop.
    TIbManager::ProgressHook() = [](TFCopyProgressIB *w, TIbManager *) {
        QTimer::singleShot(200, w, [w] { w->CancelButton()->click(); });
    };
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!ib.Backup());
    // Ending well before the 30 s sleep shows that cancelling stopped the tool. The line printed
    // before the cancel is still kept.
    QVERIFY(timer.elapsed() < 20000);
    QVERIFY(ib.Output.join('\n').contains("gbak:readied database"));
}

void TestIbManager::busyManagerRefusesASecondRun()
{
    TIbManager ib;
    ib.Database = kDb;
    QString inner;
    // The hook clears itself first so the nested Run does not re-enter it. Run on a manager
    // already running fails with that message, and the outer backup still succeeds.
    TIbManager::ProgressHook() = [&inner](TFCopyProgressIB *, TIbManager *m) {
        TIbManager::ProgressHook() = nullptr;
        m->Run(ibkBackup, "x", true, "gfix.exe -online \"x\"");
        inner = m->Message;
    };
    QVERIFY(ib.Backup());
    QCOMPARE(inner, QString("Serveur occupé"));
}

void TestIbManager::serverPaths_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");
    // LINUX gives the server, a colon, the prefix, then the path without its drive in lower case.
    QTest::newRow("linux") << "srv"
                           << "LINUX"
                           << "X:\\WinData\\a.gdb"
                           << "/data/orvand"
                           << "srv:/data/orvand/windata/a.gdb";
    // WINDOWS joins the prefix, drive included, to the path without its drive, keeping its case.
    QTest::newRow("windows keeps the host") << "srv"
                                            << "WINDOWS"
                                            << "X:\\WinData\\a.gdb"
                                            << "D:\\Public"
                                            << "srv:D:\\Public\\WinData\\a.gdb";
    // With no server the path is returned unchanged.
    QTest::newRow("local") << ""
                           << ""
                           << "C:\\WinData\\a.gdb"
                           << ""
                           << "C:\\WinData\\a.gdb";
    // With a server but no platform, a drive mapped to a share is rewritten as SERVER:VOLUME:
    // followed by the path on the share.
    QTest::newRow("novell, mapped share") << "srv"
                                          << ""
                                          << "F:\\WinData\\a.gdb"
                                          << ""
                                          << "SRV1:VOL1:\\WinData\\a.gdb";
}

void TestIbManager::serverPaths()
{
    QFETCH(QString, server);
    QFETCH(QString, platform);
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    // The share is backed by a folder and F: is connected to it; the test expects 0 from
    // addConnection.
    QVERIFY(tlm::machine::Drives::addShare("\\\\SRV1\\VOL1", "net/srv1/vol1"));
    QCOMPARE(tlm::machine::Drives::addConnection("F:", "\\\\SRV1\\VOL1", false), 0);
    // The constructor takes the server, the platform and the server's installation folder.
    TIbManager ib(server, platform, "/usr/interbase");
    QCOMPARE(ib.ServerPath(path, prefix), expected);
}

void TestIbManager::users()
{
    TIbManager ib;
    // Locally, the security database is isc4.gdb directly under the installation root.
    QCOMPARE(ib.SecurityDatabasePath(), kIbRoot + "\\isc4.gdb");
    QStringList users;
    QVERIFY(ib.ListUsers(users));
    QVERIFY(users.contains("SYSDBA"));
    ib.LogFile = "C:\\Telmora\\Tmp\\gsec.txt";
    // AddUser shows the password as **** in both LastCommand and the log. The third argument goes
    // to -lname and the fifth to -fname, and the empty fourth adds nothing between them.
    QVERIFY2(ib.AddUser("ORVUSER", "s3cr3t-pw", "NOM", "", "PRENOM"), qPrintable(ib.Message));
    QVERIFY(ib.LastCommand.contains("-add ORVUSER -pw **** -fname PRENOM -lname NOM -database"));
    QVERIFY(!ib.LastCommand.contains("s3cr3t-pw"));
    QVERIFY(readNative(ib.LogFile).contains("-pw ****"));
    QVERIFY(!readNative(ib.LogFile).contains("s3cr3t-pw"));
    QVERIFY(ib.ListUsers(users));
    QVERIFY(users.contains("ORVUSER"));
    // SetUserPassword uses -mo, again with the password masked.
    QVERIFY2(ib.SetUserPassword("ORVUSER", "autre-pw", true), qPrintable(ib.Message));
    QVERIFY(ib.LastCommand.contains("-mo ORVUSER -pw ****"));
    QVERIFY2(ib.DeleteUser("ORVUSER"), qPrintable(ib.Message));
    QVERIFY(ib.ListUsers(users));
    QVERIFY(!users.contains("ORVUSER"));
    // deleting someone unknown fails whatever gsec's exit code says
    QVERIFY(!ib.SetUserPassword("PERSONNE", "x", true));
    QCOMPARE(ib.Message, QString("L'action \"Test de connexion au serveur Interbase\" n'a pas abouti"));
    QVERIFY(ib.HasGfix());

    TIbManager linux("Srv", "LINUX", "/opt/interbase");
    // LINUX lower-cases the server and puts isc4.gdb under the root folder. WINDOWS drops the
    // trailing BIN folder. An empty platform and root fall back to SYS:\Interbas.
    QCOMPARE(linux.SecurityDatabasePath(), QString("srv:/opt/interbase/isc4.gdb"));
    TIbManager win("SRV", "WINDOWS", "C:\\IB\\BIN\\");
    QCOMPARE(win.SecurityDatabasePath(), QString("SRV:C:\\IB\\isc4.gdb"));
    TIbManager novell("SRV", "", "");
    QCOMPARE(novell.SecurityDatabasePath(), QString("SRV:SYS:\\Interbas\\isc4.gdb"));
}

void TestIbManager::windows()
{
    // In the progress window, the cancel button starts hidden.
    TFCopyProgressIB w;
    w.show();
    QCOMPARE(w.windowTitle(), QString("Interbase Manager"));
    QVERIFY(!w.CancelButton()->isVisible());
    // 60 lines are added but only 50 are kept, so the first ten are dropped.
    for (int i = 0; i < 60; ++i)
        w.AddLine(QString("ligne %1").arg(i));
    QCOMPARE(w.LogLines().size(), 50);
    QCOMPARE(w.LogLines().first(), QString("ligne 10"));
    // The window is 150 px high when collapsed. The detail button expands it to 350 and flips its
    // label.
    QCOMPARE(w.height(), 150);
    auto *detail = w.findChild<QPushButton *>("btnDetail");
    QCOMPARE(detail->text(), QString("Détail >>"));
    detail->click();
    QCOMPARE(detail->text(), QString("<< Détail"));
    QCOMPARE(w.height(), 350);
    auto *log = w.findChild<QTextEdit *>("reLog");
    QVERIFY(log->isVisible());
    // The log is filled from the kept lines when it opens, and later lines appear only after
    // ShowPendingLines.
    QCOMPARE(log->toPlainText().split('\n'), w.LogLines()); // the kept lines, filled when opened
    w.AddLine("ligne 60");
    w.ShowPendingLines();
    QCOMPARE(log->toPlainText().split('\n').last(), QString("ligne 60"));
    // close is refused until SetFinished, which also turns the button into OK.
    QVERIFY(!w.close()); // not before the run has ended
    w.SetFinished();
    QCOMPARE(w.CancelButton()->text(), QString("OK"));
    // A screenshot goes to the folder named by the binary directory environment variable.
    w.grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + "/ibmanager_progress.png");
    QVERIFY(w.close());

    TFormIbErrorMessage e;
    // The error form lists a header, the command, a blank line and an introduction before the
    // tool's output lines.
    e.SetFailure("Sauvegarde d'une base de données", "\"C:\\IB\\Bin\\gbak.exe\" -B", {"-> gbak: ERROR"});
    e.SetExpanded(true);
    e.show();
    QCOMPARE(e.LogLines().mid(0, 4),
             QStringList({"La commande :", "\"C:\\IB\\Bin\\gbak.exe\" -B", "", "a retourné le message suivant :"}));
    e.grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + "/ibmanager_error.png");
}

QTEST_MAIN(TestIbManager)
#include "test_ibmanager.moc"
