// The backup catalogue on a real ORV_Svg.gdb of an installed machine.
#include "maintlib/UDMSvg.h"
#include "platform/db/FbDatabase.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "support/InstalledMachine.h"

#include <QtTest>

#include <memory>

using namespace maint;
using tlm::base::Clock;
using tlm::test::InstalledMachine;
using tlm::ui::MessageService;

namespace {

// A direct attachment to the catalogue, as a technician would open it.
struct Catalogue
{
    tlm::db::FbDatabase db;
    // Opens at construction as SYSDBA with ISO8859_1 and dialect 3. The tests scope each Catalogue
    // in a block, so the attachment is closed before TDMSvg connects, or opened only after it
    // disconnects.
    Catalogue()
    {
        db.setDatabaseName(NativePath(InstalledMachine::catalogue()));
        db.setUserName("SYSDBA");
        db.setLcCtype("ISO8859_1");
        db.setSqlDialect(3);
        db.open();
    }
    // Returns the single value of a query, with its ? placeholders bound from values in order.
    QVariant value(const QString &sql, const QVariantList &values = {}) { return db.selectValue(sql, values); }
    void run(const QString &sql, const QVariantList &values = {})
    {
        db.execute(sql, values);
        // Commits at once so the change is visible to TDMSvg's own connection.
        db.defaultTransaction()->commit();
    }
};

void freshCatalogue()
{
    // Replaces the catalogue with a copy of the stored image, so every test calling this starts
    // from the same unpatched state. The old file is removed first because QFile::copy does not
    // overwrite.
    const QString native = NativePath(InstalledMachine::catalogue());
    QFile::remove(native);
    QVERIFY(QFile::copy(InstalledMachine::catalogueImage(), native));
    // Owner read and write are set so the copy is writable whatever the image's permissions.
    QFile::setPermissions(native, QFile::ReadOwner | QFile::WriteOwner);
}

QStringList logsIn(const QString &folder)
{
    // Sorted by name. The names carry a fixed-width timestamp, so the list runs from oldest to
    // newest.
    return QDir(NativePath(folder)).entryList({"DMSvg*.log"}, QDir::Files, QDir::Name);
}

} // namespace

class TestDMSvg : public QObject
{
    Q_OBJECT
    std::unique_ptr<InstalledMachine> m;

private slots:
    void init()
    {
        // The clock is fixed before the machine is built, so HISTORIQUE dates, log file names and
        // LastBackupDate are predictable.
        Clock::setFixed(QDateTime(QDate(2026, 4, 3), QTime(10, 0)));
        m = std::make_unique<InstalledMachine>();
        QVERIFY2(m->isValid(), qPrintable(m->error()));
        // Recording sends message boxes to a transcript instead of showing them. The transcript
        // and the queue of canned answers are emptied so nothing carries over from the previous
        // test.
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }
    void cleanup()
    {
        // The machine is dropped before the clock is released.
        m.reset();
        Clock::reset();
    }
    void newCatalogueIsPatched();
    void failingPatchNamesTheLevels();
    void quotaKeepsThirtyBackups_data();
    void quotaKeepsThirtyBackups();
    void purgeRemovesRowsZipAndSafetyCopy();
    void registerTwiceReactivates();
    void catalogueAndHistory();
    void tracesKeepTenWithoutPassword();
};

void TestDMSvg::newCatalogueIsPatched()
{
    freshCatalogue();
    {
        // Two applications are inserted into the unpatched catalogue before TDMSvg touches it, and
        // the block closes this attachment first.
        Catalogue c;
        c.run("insert into BASES (APPLI,CHEMIN) values ('KPR2003','F:\\KPR2003\\BDD\\KPR.GDB')");
        c.run("insert into BASES (APPLI,CHEMIN) values ('TELMORA','C:\\Telmora\\Data\\telmora.gdb')");
    }
    TDMSvg svg;
    // Connecting brings the catalogue up to level 0003 by applying each missing patch in turn.
    svg.Connect(m->params());
    QCOMPARE(svg.Version, QString("0003"));
    svg.Disconnect();
    Catalogue c;
    QCOMPARE(c.value("select VALEUR from INFO_VERSION where INFO='VERSION'").toString(), QString("0003"));
    QCOMPARE(c.value("select VALEUR from INFO_VERSION where INFO='SOURCEMDP'").toString(), QString("0691234S"));
    // The upgrade sets USE_WINTMP to 'O' only on the first inserted row and leaves the second one
    // null.
    QCOMPARE(c.value("select USE_WINTMP from BASES where APPLI='KPR2003'").toString(), QString("O"));
    QVERIFY(c.value("select USE_WINTMP from BASES where APPLI='TELMORA'").isNull());
    QVERIFY(svg.Log.Lines.contains("Patch 0003 appliqué"));
}

void TestDMSvg::failingPatchNamesTheLevels()
{
    freshCatalogue();
    {
        Catalogue c;
        // Patch 0 is run by hand and the level is recorded as 0001, so Connect starts from patch
        // 0002. Each DDL statement is committed so the following statements see it.
        c.db.executeImmediate(TDMSvg::Patches().at(0));
        c.db.defaultTransaction()->commit();
        c.run("insert into INFO_VERSION (INFO,VALEUR) values ('VERSION','0001')");
        c.db.executeImmediate("alter table BASES add USE_WINTMP CHAR"); // already there: patch 0002 fails
        c.db.defaultTransaction()->commit();
    }
    TDMSvg svg;
    try {
        // The failing patch must raise EOrvand, whose message gives both the current level and the
        // target level, and the manager must not stay connected.
        svg.Connect(m->params());
        QFAIL("the upgrade should have failed");
    } catch (const EOrvand &e) {
        QCOMPARE(e.Message(), QString("La mise à niveau de la base de données ORV_SVG.GDB a échoué\r\n\r\n"
                                      "  - niveau actuel :0001\r\n  - niveau requis :0003"));
    }
    QVERIFY(!svg.Connected());
}

void TestDMSvg::quotaKeepsThirtyBackups_data()
{
    // The oldest backup is tagged with this computer's name or with another one. Its zip must be
    // deleted only in the first case.
    QTest::addColumn<QString>("oldestMachine");
    QTest::addColumn<bool>("zipDeleted");
    QTest::newRow("made here") << ComputerName() << true;
    QTest::newRow("made elsewhere") << "AUTREPOSTE" << false;
}

void TestDMSvg::quotaKeepsThirtyBackups()
{
    QFETCH(QString, oldestMachine);
    QFETCH(bool, zipDeleted);
    const QString zip = "C:\\WinData\\Svg\\TELMORA\\26040301.zip";
    ForceDirectories("C:\\WinData\\Svg\\TELMORA");
    QVERIFY(WriteTextLines(zip, {"x"}));
    TDMSvg svg;
    // A restore comes first, then the oldest backup, whose zip really exists on disk.
    svg.RecordOperation(m->params(), "TELMORA", "R", true, "", "C:\\WinData\\Svg\\TELMORA\\x.zip");
    svg.RecordOperation(m->params(), "TELMORA", "B", true, "", zip);
    {
        Catalogue c;
        // MACHINE of the oldest backup row is overwritten, so the row data alone decides whether
        // its zip is deleted.
        c.run("update HISTORIQUE set MACHINE=? where ZIP=?", {oldestMachine, zip});
    }
    // With the oldest one, 1 + 29 = 30 backups, exactly the quota.
    for (int i = 0; i < 29; ++i)
        svg.RecordOperation(m->params(), "TELMORA", "B", true, "", "C:\\WinData\\Svg\\TELMORA\\n.zip");
    QVERIFY(FileExists(zip)); // 30 backups: nothing dropped yet
    // The 31st backup pushes the oldest out. Its row goes and the backup count stays at 30, while
    // the restore row is not counted against the quota.
    svg.RecordOperation(m->params(), "TELMORA", "B", true, "", "C:\\WinData\\Svg\\TELMORA\\n.zip");
    Catalogue c;
    QCOMPARE(c.value("select count(*) from HISTORIQUE where OPERATION='B'").toInt(), 30);
    QCOMPARE(c.value("select count(*) from HISTORIQUE where OPERATION='R'").toInt(), 1);
    QCOMPARE(c.value("select count(*) from HISTORIQUE where ZIP=?", {zip}).toInt(), 0);
    QCOMPARE(!FileExists(zip), zipDeleted);
    // JOUR takes the fixed clock's day, and LastBackupDate formats it day first, separated by
    // slashes.
    QCOMPARE(c.value("select JOUR from HISTORIQUE where OPERATION='R'").toDate(), QDate(2026, 4, 3));
    QCOMPARE(svg.LastBackupDate(m->params(), "TELMORA"), QString("03/04/2026"));

    MessageService::clearTranscript();
    // An application absent from BASES is reported to the user and nothing is recorded for it.
    svg.RecordOperation(m->params(), "INCONNUE", "B", true, "", zip);
    QCOMPARE(MessageService::transcript().last().text,
             QString("L'application \"INCONNUE\" n'est pas enregistrée,\r\n"
                     "La sauvegarde n'a pas pu être enregistrée dans l'historique"));
}

void TestDMSvg::purgeRemovesRowsZipAndSafetyCopy()
{
    // The application is registered under anc.gdb. The .BAK beside it, a zip named with digits and
    // a zip with a plain name are the files PurgeHistory may remove.
    QVERIFY(m->registerApplication("ANCIENNE", {"C:\\WinData\\Anc\\anc.gdb"}));
    ForceDirectories("C:\\WinData\\Anc");
    QVERIFY(WriteTextLines("C:\\WinData\\Anc\\anc.BAK", {"x"}));
    QVERIFY(WriteTextLines("C:\\WinData\\Anc\\26040301.zip", {"x"}));
    QVERIFY(WriteTextLines("C:\\WinData\\Anc\\notes.zip", {"x"}));
    TDMSvg svg;
    svg.RecordOperation(m->params(), "ANCIENNE", "B", false, "", "C:\\WinData\\Anc\\26040301.zip");
    svg.RecordOperation(m->params(), "ANCIENNE", "B", false, "", "C:\\WinData\\Anc\\notes.zip");
    svg.RecordOperation(m->params(), "TELMORA", "B", false, "", "C:\\WinData\\Anc\\x.zip");
    // PurgeHistory only offers applications no longer installed. With every one still installed it
    // returns false and shows an explanation.
    QVERIFY(!svg.PurgeHistory(m->params())); // everything still installed
    QCOMPARE(MessageService::transcript().last().text,
             QString("Aucune ligne de l'historique relatif aux applications \r\ninstallées en local ne peut être "
                     "supprimée"));
    // The path is given in other case, and deactivation must still find the row.
    svg.DeactivateBase(m->params(), "c:\\windata\\anc\\ANC.GDB");
    // This answer is queued for the confirmation box. No keeps the rows and the files and makes
    // PurgeHistory return false; No is also the box's default button.
    MessageService::pushAnswer(tlm::ui::mbNo);
    QVERIFY(!svg.PurgeHistory(m->params()));
    QCOMPARE(MessageService::transcript().last().text,
             QString("L'application \"ANCIENNE\" n'est plus installée en local\r\n\r\n"
                     "Confirmez-vous la suppression des opérations qui lui font référence ?"));
    QCOMPARE(MessageService::transcript().last().defaultButton, tlm::ui::mbNo);
    QVERIFY(FileExists("C:\\WinData\\Anc\\26040301.zip"));
    MessageService::pushAnswer(tlm::ui::mbYes);
    // Yes removes the application's history rows, the digit-named zip and the .BAK safety copy
    // beside its database.
    QVERIFY(svg.PurgeHistory(m->params()));
    QVERIFY(!FileExists("C:\\WinData\\Anc\\26040301.zip"));
    QVERIFY(!FileExists("C:\\WinData\\Anc\\anc.BAK"));
    QVERIFY(FileExists("C:\\WinData\\Anc\\notes.zip")); // not named like an image: kept
    // Disconnecting first lets the direct attachment below see the committed state.
    svg.Disconnect();
    Catalogue c;
    QCOMPARE(c.value("select count(*) from HISTORIQUE where APPLI='ANCIENNE'").toInt(), 0);
    // Rows of other applications survive the purge.
    QCOMPARE(c.value("select count(*) from HISTORIQUE where APPLI='TELMORA'").toInt(), 1);
}

void TestDMSvg::registerTwiceReactivates()
{
    TDMSvg svg;
    // Deactivate, then register the same path in upper case. The existing BASES row is reused and
    // reactivated, with ACTIF null, instead of being duplicated. Its user and the module's long
    // name are updated.
    svg.DeactivateBase(m->params(), InstalledMachine::mainDatabase());
    svg.RegisterApplication(m->params(), {"TELMORA", "Telmora 7", "ORVANDIE", "Orvandie"}, "N", "pw", "TELMORA",
                            InstalledMachine::mainDatabase().toUpper(), "");
    svg.Disconnect();
    Catalogue c;
    QCOMPARE(c.value("select count(*) from BASES where APPLI='TELMORA'").toInt(), 1);
    QVERIFY(c.value("select ACTIF from BASES where APPLI='TELMORA'").isNull());
    QCOMPARE(c.value("select IB_USER from BASES where APPLI='TELMORA'").toString(), QString("TELMORA"));
    QCOMPARE(c.value("select NOMLONG from MODULES where APPLI='TELMORA'").toString(), QString("Telmora 7"));
    QCOMPARE(c.value("select count(*) from MODULES").toInt(), 1);
}

void TestDMSvg::catalogueAndHistory()
{
    // This adds a second group, holding an application whose database is the catalogue file
    // itself.
    QVERIFY(m->registerApplication("OUTIL", {"C:\\WinData\\ORV_Svg\\ORV_Svg.gdb"}, "OUTILS"));
    TDMSvg svg;
    svg.RecordOperation(m->params(), "TELMORA", "B", true, "Mode optimisation - Sauvegarde", "C:\\a.zip");
    svg.RecordOperation(m->params(), "TELMORA", "B", true, "manuelle", "C:\\b.zip");
    svg.RecordOperation(m->params(), "TELMORA", "R", false, "", "C:\\b.zip");
    // LoadCatalogue builds the groups of modules, and FindModule matches a name whatever its case.
    svg.LoadCatalogue(m->params());
    QCOMPARE(svg.Groupes.Count(), 2);
    TDMSvgModule *mod = svg.FindModule("telmora");
    QVERIFY(mod);
    QCOMPARE(mod->Caption(), QString("Telmora"));
    QCOMPARE(mod->Count(), 1);
    QCOMPARE(mod->Items(0)->Chemin, InstalledMachine::mainDatabase());
    // RootPath is the drive part of the database path.
    QCOMPARE(mod->Items(0)->RootPath, QString("C:"));
    QCOMPARE(svg.FindModule("OUTIL")->RootPath, QString("C:")); // the parameter file's unit
    // Neither a.zip nor b.zip exists, so both backup lists end up empty. The restore is kept even
    // though it was recorded as failed, and it is dated by the fixed clock.
    svg.LoadHistory(m->params());
    // the backups whose default-place zip is gone are forgotten
    QCOMPARE(svg.Optimisations.Count(), 0);
    QCOMPARE(svg.Backups.Count(), 0);
    QCOMPARE(svg.Restores.Count(), 1);
    QCOMPARE(svg.Restores.Items(0)->When, QDateTime(QDate(2026, 4, 3), QTime(10, 0)));
}

void TestDMSvg::tracesKeepTenWithoutPassword()
{
    TDMSvg svg;
    for (int i = 0; i < 12; ++i) {
        // Each registration happens one second later, so each trace gets its own file name.
        Clock::setFixed(QDateTime(QDate(2026, 4, 3), QTime(11, 0, i)));
        svg.RegisterApplication(m->params(), {"SECRETE", "", "ORVANDIE", ""}, "", "mot-de-passe-base", "USR",
                                "C:\\WinData\\S\\s.gdb", "");
    }
    const QStringList logs = logsIn("C:\\WinTmp\\ORV_Svg");
    // Twelve traces are written and only the ten newest are kept, the last one carrying second 11.
    QCOMPARE(logs.size(), 10);
    QVERIFY(logs.last().startsWith("DMSvg20260403110011"));
    for (const QString &name : logs) {
        QFile f(NativePath("C:\\WinTmp\\ORV_Svg") + "/" + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        // Each trace records the call's parameters, but neither the database password passed in
        // nor the administrator password.
        QVERIFY(content.contains("Params[0]"));
        QVERIFY(!content.contains("mot-de-passe-base"));
        // The password is checked to be non-empty so the absence test below proves something.
        QVERIFY(!m->params().AdminPassword().isEmpty());
        QVERIFY(!content.contains(m->params().AdminPassword().toUtf8()));
    }
}

QTEST_MAIN(TestDMSvg)
#include "test_dmsvg.moc"
