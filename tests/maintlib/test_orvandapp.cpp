// Backup and restore sets of an application on an installed machine: real
// databases, real gbak and gfix, real zip images.
#include "maintlib/UIbManager.h"
#include "maintlib/UOrvandApp.h"
#include "platform/db/FbDatabase.h"
#include "platform/machine/Drives.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "platform/zip/ZipArchive.h"
#include "support/InstalledMachine.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace maint;
using tlm::base::Clock;
using tlm::test::InstalledMachine;
using tlm::ui::MessageService;

namespace {

// The folder where a backup run with an empty destination writes TELMORA images, as
// backupChangeRestore checks.
const QString kSvgFolder = "C:\\WinData\\Svg\\TELMORA";

// Counts the HISTORIQUE rows of the catalogue database that match the where text, which is pasted
// into the SQL as it is. Each call opens a new connection as SYSDBA, with ISO8859_1 text and
// dialect 3.
int catalogueCount(const QString &where)
{
    tlm::db::FbDatabase db;
    db.setDatabaseName(NativePath(InstalledMachine::catalogue()));
    db.setUserName("SYSDBA");
    db.setLcCtype("ISO8859_1");
    db.setSqlDialect(3);
    db.open();
    return db.selectValue("select count(*) from HISTORIQUE where " + where).toInt();
}

// Entry names in archive order. An archive that cannot be opened gives an empty list.
QStringList zipNames(const QString &windowsPath)
{
    tlm::zip::ZipArchive zip;
    QStringList names;
    if (zip.open(NativePath(windowsPath)))
        for (const auto &e : zip.entries())
            names << e.name;
    return names;
}

// A zip whose names are stored as given (names crafted to escape).
void rawZip(const QString &windowsPath, const QStringList &namesAndContents)
{
    QProcess p;
    p.start("python3", QStringList{qEnvironmentVariable("TELMORA_SOURCE_DIR") + "/tests/fixtures/make_raw_zip.py",
                                   NativePath(windowsPath)} +
                           namesAndContents);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
}

QString info(const QString &app)
{
    return "[PARAMS_INSTALL]\r\nNOMAPP=" + app +
           "\r\nREPBASE=C:\\Telmora\\Data\\\r\nDATESVG=02/04/2026 10:00:00\r\n"
           "COMMENT=\r\n";
}

// A backup set that tells whether its catalogue is still attached.
struct BackupProbe : TOrvandAppBackup
{
    using TOrvandAppBackup::TOrvandAppBackup;
    // Tells whether the backup's m_svg catalogue connection is still open.
    bool catalogueAttached() const { return m_svg.Connected(); }
};

} // namespace

// Each test runs on a new InstalledMachine, with the clock fixed and message boxes recorded. svg
// is the catalogue that module() reads from.
class TestOrvandApp : public QObject
{
    Q_OBJECT
    std::unique_ptr<InstalledMachine> m;
    TDMSvg svg;

    // Reloads the catalogue from the machine's parameters on each call, so an application
    // registered earlier in the same test is found by its code.
    const TDMSvgModule *module(const QString &code)
    {
        svg.Silent = true;
        svg.LoadCatalogue(m->params());
        return svg.FindModule(code);
    }

private slots:
    void init()
    {
        // With the date fixed at 3 April 2026, image names are 260403 followed by a two-digit
        // sequence: 26040301, then 26040302.
        Clock::setFixed(QDateTime(QDate(2026, 4, 3), QTime(10, 0)));
        m = std::make_unique<InstalledMachine>();
        QVERIFY2(m->isValid(), qPrintable(m->error()));
        MessageService::setRecording(true);
        // The transcript and queued answers are cleared so that each test reads only its own
        // messages.
        MessageService::clearTranscript();
        MessageService::clearAnswers();
        // A hook left by an earlier test would capture that test's local variables, so it is
        // cleared.
        TOrvandApp::DiskHook() = nullptr;
    }
    void cleanup()
    {
        // The catalogue connection is closed before the machine it points into is removed.
        svg.Disconnect();
        m.reset();
        Clock::reset();
    }
    void backupChangeRestore();
    void commonFolder_data();
    void commonFolder();
    void imageOfTwoFolders();
    void optimisingWhileInUse();
    void optimisationsKeepFiveImages();
    void catalogueOptimisesItself();
    void disketteAsksBeforeWriting();
    void scanSkipsOthersAndReportsCorrupt();
    void refusedImages_data();
    void refusedImages();
    void silentFailureRaises();
    void imageOverThreeDisks();
    void setMadeByZipSplit();
};

void TestOrvandApp::backupChangeRestore()
{
    m->main().attach();
    // addPupil({}) returns the id used below to change and then check the same row.
    const int id = m->main().addPupil({});
    m->main().detach();
    BackupProbe backup(&m->params(), module("TELMORA"));
    backup.Comment = "avant la rentrée";
    // An empty destination sends the image to kSvgFolder.
    backup.RunBackup("");
    QCOMPARE(MessageService::transcript().last().text, QString("Sauvegarde effectuée."));
    // The catalogue opened for the run is closed when the run ends.
    QVERIFY(!backup.catalogueAttached());
    QCOMPARE(backup.ZipName, kSvgFolder + "\\26040301.zip");
    // The archive holds the database image made by gbak, then iNFO.TXT.
    QCOMPARE(zipNames(backup.ZipName), QStringList({"telmora.gbk", "iNFO.TXT"}));
    // The temporary work folder is gone once the run ends.
    QVERIFY(!DirectoryExists(TempFolder() + "\\SvgBck"));
    tlm::zip::ZipArchive zip;
    QVERIFY(zip.open(NativePath(backup.ZipName)));
    QByteArray infoText;
    QVERIFY(zip.readEntry("iNFO.TXT", &infoText));
    // é is stored as the single byte 0xE9, so iNFO.TXT is written in Latin-1, not UTF-8. The date
    // is the fixed clock.
    QVERIFY(infoText.startsWith("[PARAMS_INSTALL]\r\nNOMAPP=TELMORA\r\nREPBASE=C:\\Telmora\\Data\\\r\n"
                                "DATESVG=03/04/2026 10:00:00\r\nCOMMENT=avant la rentr\xe9"
                                "e\r\nVERSION_ORV_SVG="));
    // A second run in the same minute takes the next free sequence number, 02.
    backup.RunBackup("");
    QCOMPARE(backup.ZipName, kSvgFolder + "\\26040302.zip");

    m->main().attach();
    // The name is changed after both images are taken, so the restore must bring back DURAND.
    m->main().db().execute("update F_ELE set ELENOM='CHANGE' where ELEID=?", {id});
    m->main().commit();
    m->main().detach();

    TOrvandAppRestore restore(&m->params(), module("TELMORA"));
    restore.ScanImages(kSvgFolder);
    QCOMPARE(restore.Images.Count(), 2);
    TOrvandAppInfo *image = restore.Images.Items(1); // the first one, listed last
    QCOMPARE(image->ZipPath, kSvgFolder + "\\26040301.zip");
    QCOMPARE(image->Comment, QString("avant la rentrée"));
    QCOMPARE(image->RepBase, QString("C:\\Telmora\\Data\\"));
    QCOMPARE(image->DateSvg, QDateTime(QDate(2026, 4, 3), QTime(10, 0)));
    // The image lists one database, and it starts unticked until the caller ticks it.
    QCOMPARE(image->Bases.Count(), 1);
    QCOMPARE(image->Bases.TickedCount(), 0);
    image->Bases.SetTicked(0, true);
    restore.RestoreImage(2, image);
    QCOMPARE(MessageService::transcript().last().text, QString("Restauration terminée."));
    m->main().attach();
    QCOMPARE(m->main().db().selectValue("select ELENOM from F_ELE where ELEID=?", {id}).toString().trimmed(),
             QString("DURAND"));
    m->main().detach();
    // The restore leaves telmora.bak beside the database.
    QVERIFY(FileExists("C:\\Telmora\\Data\\telmora.bak"));
    // Both backups are recorded with operation B, and the restore with operation R and the image's
    // comment.
    QCOMPARE(catalogueCount("APPLI='TELMORA' and OPERATION='B'"), 2);
    QCOMPARE(catalogueCount("APPLI='TELMORA' and OPERATION='R' and COMMENT='avant la rentrée'"), 1);
}

// Each row holds database paths and the folder common to all of them, with a trailing backslash,
// or an empty string when there is none.
void TestOrvandApp::commonFolder_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("common");
    // X:\A\B and X:\A\C share X:\A\.
    QTest::newRow("siblings") << QStringList{"X:\\A\\B\\b.gdb", "X:\\A\\C\\c.gdb"} << "X:\\A\\";
    QTest::newRow("one") << QStringList{"C:\\Telmora\\Data\\telmora.gdb"} << "C:\\Telmora\\Data\\";
    // WinData is a prefix of WinDataB but not a whole folder name, so the common folder is C:\.
    QTest::newRow("prefix is not a folder") << QStringList{"C:\\WinData\\a.gdb", "C:\\WinDataB\\b.gdb"} << "C:\\";
    // Databases on different drives share no folder, which gives an empty string.
    QTest::newRow("other drives") << QStringList{"C:\\a\\a.gdb", "D:\\a\\b.gdb"} << "";
}

void TestOrvandApp::commonFolder()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, common);
    TDMSvgModule mod;
    mod.Appli = "X";
    for (const QString &p : paths)
        mod.Add(new TDMSvgBase(p, "", "", "", ""));
    TOrvandApp app(&m->params(), &mod);
    QCOMPARE(app.CommonFolder(), common);
}

// Two copies of the test database, one in C:\A\B and one in C:\A\C, are registered as the
// application DEUX.
void TestOrvandApp::imageOfTwoFolders()
{
    for (const QString &f : QStringList{"B", "C"}) {
        ForceDirectories("C:\\A\\" + f);
        QVERIFY(
            QFile::copy(tlm::test::TestDatabase::imagePath(), NativePath("C:\\A\\" + f) + "/" + f.toLower() + ".gdb"));
    }
    QVERIFY(m->registerApplication("DEUX", {"C:\\A\\B\\b.gdb", "C:\\A\\C\\c.gdb"}));
    TOrvandAppBackup backup(&m->params(), module("DEUX"));
    backup.Silent = true;
    backup.RunBackup("C:\\Images");
    QCOMPARE(zipNames(backup.ZipName), QStringList({"B/b.gbk", "C/c.gbk", "iNFO.TXT"}));
    TOrvandAppRestore restore(&m->params(), module("DEUX"));
    restore.Silent = true;
    restore.RunRestore(2, backup.ZipName);
    // Each restored database leaves its .bak in its own folder.
    QVERIFY(FileExists("C:\\A\\B\\b.bak"));
    QVERIFY(FileExists("C:\\A\\C\\c.bak"));
}

void TestOrvandApp::optimisingWhileInUse()
{
    // The main database is attached, so it is in use while the optimisation runs.
    m->main().attach();
    // The code "telmora" is found despite its case. The run is refused with a message rather than
    // an exception.
    OptimiseApp(3, m->params(), "telmora", false);
    QVERIFY(MessageService::transcript().last().text.startsWith("Désolé ! L'optimisation n'a pu avoir lieu"));
    QVERIFY(!DirectoryExists("C:\\WinData\\Svg\\opt\\local\\TELMORA") ||
            QDir(NativePath("C:\\WinData\\Svg\\opt\\local\\TELMORA")).entryList({"*.zip"}).isEmpty());
    // A refused run leaves no image and records nothing in the catalogue.
    QCOMPARE(catalogueCount("APPLI='TELMORA'"), 0);
    // Writing and committing shows that the database was left online.
    m->main().db().execute("update F_VERSION set NUMVERS=NUMVERS"); // still online and writable
    m->main().commit();
    try {
        // An unknown module code raises EOrvand with the code in quotes.
        OptimiseApp(3, m->params(), "INCONNU", false);
        QFAIL("unknown module");
    } catch (const EOrvand &e) {
        QCOMPARE(e.Message(), QString("Module \"INCONNU\" inconnu"));
    }
}

void TestOrvandApp::optimisationsKeepFiveImages()
{
    // Seven runs, one minute apart, from 10:00 to 10:06.
    for (int i = 0; i < 7; ++i) {
        Clock::setFixed(QDateTime(QDate(2026, 4, 3), QTime(10, i)));
        OptimiseApp(3, m->params(), "TELMORA", true);
    }
    // Traced: runs one to five write 01 to 05. Run six writes 06, and the oldest image, 01, is
    // deleted. Run seven takes the lowest free name, 01, and the oldest left, 02, is deleted.
    // Pruning goes by age, not by name.
    const QStringList zips =
        QDir(NativePath("C:\\WinData\\Svg\\opt\\local\\TELMORA")).entryList({"*.zip"}, QDir::Files, QDir::Name);
    // the freed name 01 is taken again by the seventh image
    QCOMPARE(zips, QStringList({"26040301.zip", "26040303.zip", "26040304.zip", "26040305.zip", "26040306.zip"}));
    // The catalogue keeps a record of all seven backups and restores, even though two of the
    // images are gone.
    QCOMPARE(catalogueCount("COMMENT='Mode optimisation - Sauvegarde'"), 7);
    QCOMPARE(catalogueCount("COMMENT='Mode optimisation - Restauration'"), 7);
    m->main().attach(); // the rebuilt database is online
    // The rebuilt database still holds its single F_VERSION row.
    QCOMPARE(m->main().db().selectValue("select count(*) from F_VERSION").toInt(), 1);
}

void TestOrvandApp::catalogueOptimisesItself()
{
    // The catalogue database itself is registered as the application GDB_SVG.
    QVERIFY(m->registerApplication("GDB_SVG", {InstalledMachine::catalogue()}, "OUTILS"));
    OptimiseApp(3, m->params(), "GDB_SVG", true);
    // recorded after the rebuild, both halves
    QCOMPARE(catalogueCount("APPLI='GDB_SVG' and OPERATION='B' and COMMENT='Mode optimisation - Sauvegarde'"), 1);
    QCOMPARE(catalogueCount("APPLI='GDB_SVG' and OPERATION='R' and COMMENT='Mode optimisation - Restauration'"), 1);
    // Rebuilding the catalogue leaves ORV_Svg.bak beside it.
    QVERIFY(FileExists("C:\\WinData\\ORV_Svg\\ORV_Svg.bak"));
}

void TestOrvandApp::disketteAsksBeforeWriting()
{
    using tlm::machine::Drives;
    QVERIFY(Drives::setDrive('A', "floppy", tlm::machine::DriveType::Removable));
    QDir().mkpath(m->main().rootDir() + "/orv/floppy");
    // Drive A is pointed at a folder under the machine root, as a removable drive.
    QVERIFY(Drives::setDrive('A', m->main().rootDir() + "/orv/floppy", tlm::machine::DriveType::Removable));
    // 1440 × 1024 = 1,474,560 bytes, given as both total and free space.
    QVERIFY(Drives::setSpace('A', 1440 * 1024, 1440 * 1024));
    QVERIFY(WriteTextLines("A:\\ancien.txt", {"x"}));
    int prompts = 0;
    // The hook checks that the run asks exactly once, for a blank first volume.
    TOrvandApp::DiskHook() = [&prompts](DiskRequest r, int volume) {
        QCOMPARE(r, DiskRequest::Blank);
        QCOMPARE(volume, 1);
        ++prompts;
    };
    TOrvandAppBackup backup(&m->params(), module("TELMORA"));
    // The queued Cancel answers the insert-disk prompt, so the run stops before writing anything.
    MessageService::pushAnswer(tlm::ui::mbCancel);
    backup.RunBackup("A:\\");
    QCOMPARE(prompts, 1);
    const auto tr = MessageService::transcript();
    // This prompt starts with a lower-case "veuillez", so diskPrompts below does not collect it.
    QCOMPARE(tr.at(tr.size() - 2).text,
             QString("veuillez insérer le disque correspondant à\n\r\"TELMORA - 03/04/2026\"\n\rVolume 1"));
    QCOMPARE(tr.last().text, QString("Traitement interrompu par l'utilisateur"));
    QVERIFY(QDir(NativePath("A:\\")).entryList({"*.zip"}).isEmpty());
    // A run that was stopped records nothing in the catalogue and leaves no SVG log.
    QCOMPARE(catalogueCount("1=1"), 0);
    QVERIFY(QDir(NativePath(backup.LogFolder)).entryList({"SVG*"}).isEmpty()); // nothing backed up

    // a disk holding files is wiped on Yes, then the image is written
    MessageService::clearTranscript();
    // Answers are taken in the order pushed: OK for the insert prompt, then Yes to wipe the disk.
    MessageService::pushAnswer(tlm::ui::mbOK);
    MessageService::pushAnswer(tlm::ui::mbYes);
    backup.Silent = true;
    backup.RunBackup("A:\\");
    QCOMPARE(MessageService::transcript().at(1).text,
             QString("Cette disquette n'est pas vierge.\r\nVoulez-vous effacer son contenu ?"));
    // The wipe question has No as its default button.
    QCOMPARE(MessageService::transcript().at(1).defaultButton, tlm::ui::mbNo);
    QVERIFY(!FileExists("A:\\ancien.txt"));
    // The image is written at the root of A:, with the same dated name as on any other
    // destination.
    QCOMPARE(backup.ZipName, QString("A:\\26040301.zip"));
    QVERIFY(FileExists(backup.ZipName));
    QCOMPARE(catalogueCount("OPERATION='B'"), 1);
}

// Four files: another application's image, a valid TELMORA image, a file that is not a zip, and a
// zip without iNFO.TXT.
void TestOrvandApp::scanSkipsOthersAndReportsCorrupt()
{
    ForceDirectories(kSvgFolder);
    rawZip(kSvgFolder + "\\26040101.zip", {"iNFO.TXT", info("AUTRE"), "x.gbk", "x"});
    rawZip(kSvgFolder + "\\26040102.zip", {"iNFO.TXT", info("TELMORA"), "telmora.gbk", "x"});
    QVERIFY(WriteTextLines(kSvgFolder + "\\26040103.zip", {"pas un zip"}));
    rawZip(kSvgFolder + "\\26040104.zip", {"telmora.gbk", "x"});
    TOrvandAppRestore restore(&m->params(), module("TELMORA"));
    restore.ScanImages(kSvgFolder);
    // Only the TELMORA image is listed, and the other application's image is skipped.
    QCOMPARE(restore.Images.Count(), 1);
    QCOMPARE(restore.Images.Items(0)->ZipPath, kSvgFolder + "\\26040102.zip");
    // DateSvg comes from the DATESVG line, read day first.
    QCOMPARE(restore.Images.Items(0)->DateSvg, QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
    const QString report = MessageService::transcript().last().text;
    // The zip without iNFO.TXT and the non-zip file are reported, 04 before 03. The other
    // application's image is left out of the report.
    QVERIFY(report.startsWith("Les fichiers suivant n'ont pas pu être pris en compte :\r\n" + kSvgFolder +
                              "\\26040104.zip :"));
    QVERIFY(report.contains("\r\n" + kSvgFolder + "\\26040103.zip :"));
    QVERIFY(!report.contains("26040101"));
}

void TestOrvandApp::refusedImages_data()
{
    QTest::addColumn<QStringList>("content");
    QTest::addColumn<QString>("message");
    // An entry name that climbs out of the target folder is refused at extraction.
    QTest::newRow("escaping name")
        << QStringList{"iNFO.TXT", info("TELMORA"), "../../evil.gbk", "x"}
        << "Image de sauvegarde non valide, \r\nEchec de l'extraction du fichier ../../evil.gbk";
    // autre.gbk maps to autre.gdb in the image's REPBASE, C:\Telmora\Data\, which the catalogue
    // does not know.
    QTest::newRow("unregistered database")
        << QStringList{"iNFO.TXT", info("TELMORA"), "autre.gbk", "x"}
        << "La base de données\r\n\"C:\\Telmora\\Data\\autre.gdb\"\r\nn'est pas enregistrée dans ORV_SVG.GDB";
}

void TestOrvandApp::refusedImages()
{
    QFETCH(QStringList, content);
    QFETCH(QString, message);
    ForceDirectories(kSvgFolder);
    rawZip(kSvgFolder + "\\26040101.zip", content);
    TOrvandAppRestore restore(&m->params(), module("TELMORA"));
    try {
        restore.RunRestore(2, kSvgFolder + "\\26040101.zip");
        QFAIL("the image should be refused");
    } catch (const EOrvand &e) {
        QCOMPARE(e.Message(), message);
    }
    // Nothing was written outside the target folder, and the catalogue recorded nothing.
    QVERIFY(!FileExists("C:\\evil.gbk"));
    QVERIFY(!FileExists("C:\\Windows\\evil.gbk"));
    QCOMPARE(catalogueCount("1=1"), 0);
    m->main().attach(); // untouched and online
}

void TestOrvandApp::silentFailureRaises()
{
    // The database is registered but does not exist on disk.
    QVERIFY(m->registerApplication("PERDUE", {"C:\\WinData\\Perdue\\p.gdb"}));
    BackupProbe backup(&m->params(), module("PERDUE"));
    backup.Silent = true;
    // With Silent set, the failure is raised as EOrvand, with the database path and the cause on
    // two lines.
    try {
        backup.RunBackup("");
        QFAIL("a missing database must fail");
    } catch (const EOrvand &e) {
        QCOMPARE(e.Message(), QString("Erreur lors du backup de la base C:\\WinData\\Perdue\\p.gdb\r\n"
                                      "Fichier à sauvegarder introuvable"));
    }
    // The catalogue attached during the backup is let go with it.
    QVERIFY(!backup.catalogueAttached());
    QCOMPARE(catalogueCount("1=1"), 0);
    // No image is left in the application's folder.
    QVERIFY(!DirectoryExists("C:\\WinData\\Svg\\PERDUE") ||
            QDir(NativePath("C:\\WinData\\Svg\\PERDUE")).entryList({"*.zip"}).isEmpty());
}

namespace {

// Simulated disks for drive A: each a folder; the letter is re-pointed at
// each disk request, as a user swaps disks.
struct Floppies
{
    // The folder holding one sub-folder per disk.
    QString base;
    explicit Floppies(const QString &root) : base(root + "/disks") {}
    QString disk(int n) const { return base + "/disk" + QString::number(n); }
    // Creates disk n if needed and points A: at it, with 100 MiB total and the given free space.
    void insert(int n, qint64 free) const
    {
        QDir().mkpath(disk(n));
        QVERIFY(tlm::machine::Drives::setDrive('A', disk(n), tlm::machine::DriveType::Removable));
        QVERIFY(tlm::machine::Drives::setSpace('A', 100 * 1024 * 1024, free));
    }
};

// The disk prompts in the order they were shown, picked out by their leading "Veuillez insérer
// le".
QStringList diskPrompts()
{
    QStringList out;
    for (const auto &r : MessageService::transcript())
        if (r.text.startsWith("Veuillez insérer le"))
            out << r.text;
    return out;
}

} // namespace

void TestOrvandApp::imageOverThreeDisks()
{
    // A first backup to a local folder gives the size of the image.
    TOrvandAppBackup probe(&m->params(), module("TELMORA"));
    probe.Silent = true;
    probe.RunBackup("C:\\Probe");
    const qint64 size = QFileInfo(NativePath(probe.ZipName)).size();
    // Each disk takes two fifths of the image, so two disks hold four fifths and a third is
    // needed. For example, a 1,000,000-byte image gives 400,000 bytes per disk, and the rest goes
    // on disk 3.
    const qint64 free = size * 2 / 5;
    Floppies disks(m->main().rootDir());
    disks.insert(1, free);
    // Each request for a blank disk points A: at a new folder with the same free space.
    TOrvandApp::DiskHook() = [&](DiskRequest r, int volume) {
        if (r == DiskRequest::Blank)
            disks.insert(volume, free);
    };
    TOrvandAppBackup backup(&m->params(), module("TELMORA"));
    backup.Silent = true;
    backup.RunBackup("A:\\");
    QCOMPARE(backup.ZipName, QString("A:\\26040301.zip"));
    for (int n = 1; n <= 3; ++n) {
        // Every volume carries the image's name on its own disk and fits that disk's free space.
        const QFileInfo volume(disks.disk(n) + "/26040301.zip");
        QVERIFY2(volume.exists(), qPrintable(volume.filePath()));
        QVERIFY(volume.size() <= free);
    }
    // A fourth disk was never asked for.
    QVERIFY(!QFileInfo::exists(disks.disk(4)));
    {
        // Info-ZIP reads the volumes as a standard split set
        const QString check = m->main().rootDir() + "/check";
        QDir().mkpath(check);
        // Info-ZIP names the volumes .z01 and .z02 and gives the last one .zip. zip -s 0 joins
        // them into one archive, which unzip -t then tests.
        QFile::copy(disks.disk(1) + "/26040301.zip", check + "/set.z01");
        QFile::copy(disks.disk(2) + "/26040301.zip", check + "/set.z02");
        QFile::copy(disks.disk(3) + "/26040301.zip", check + "/set.zip");
        QProcess join;
        join.setWorkingDirectory(check);
        join.start("zip", {"-q", "-s", "0", "set.zip", "--out", "whole.zip"});
        QVERIFY(join.waitForFinished(60000));
        QCOMPARE(join.exitCode(), 0);
        QProcess test;
        test.start("unzip", {"-tq", check + "/whole.zip"});
        QVERIFY(test.waitForFinished(60000));
        QCOMPARE(test.exitCode(), 0);
    }

    MessageService::clearTranscript();
    TOrvandApp::DiskHook() = [&](DiskRequest r, int volume) {
        // The last volume is on disk 3. Any other request gets the volume number it asks for.
        disks.insert(r == DiskRequest::Last ? 3 : volume, free);
    };
    TOrvandAppRestore restore(&m->params(), module("TELMORA"));
    restore.Silent = true;
    restore.RunRestore(2, "A:\\26040301.zip");
    // The restore asks first for the last volume, then for volumes 1 and 2 in order.
    QCOMPARE(diskPrompts(),
             QStringList({"Veuillez insérer le dernier volume de cette\r\nimage de sauvegarde, puis cliquez sur OK",
                          "Veuillez insérer le volume n°1 de cette\r\nimage de sauvegarde, puis cliquez sur OK",
                          "Veuillez insérer le volume n°2 de cette\r\nimage de sauvegarde, puis cliquez sur OK"}));
    // The restore is recorded with the image path on A:.
    QCOMPARE(catalogueCount("OPERATION='R' and ZIP='A:\\26040301.zip'"), 1);
    m->main().attach();
    QCOMPARE(m->main().db().selectValue("select count(*) from F_VERSION").toInt(), 1);
}

void TestOrvandApp::setMadeByZipSplit()
{
    TOrvandAppBackup probe(&m->params(), module("TELMORA"));
    probe.Silent = true;
    probe.RunBackup("C:\\Probe");
    const QString split = m->main().rootDir() + "/split";
    QDir().mkpath(split);
    // an incompressible attachment makes the image span several 64 KB parts
    QFile noise(split + "/annexe.bin");
    QVERIFY(noise.open(QIODevice::WriteOnly));
    // Seed 7 gives the same 200 KiB on every run, and random bytes barely compress.
    QRandomGenerator rng(7);
    for (int i = 0; i < 200 * 1024 / 4; ++i) {
        const quint32 v = rng.generate();
        noise.write(reinterpret_cast<const char *>(&v), 4);
    }
    noise.close();
    QProcess add;
    add.setWorkingDirectory(split);
    add.start("zip", {"-q", NativePath(probe.ZipName), "annexe.bin"});
    QVERIFY(add.waitForFinished(60000));
    QCOMPARE(add.exitCode(), 0);
    QProcess zip;
    zip.setWorkingDirectory(split);
    // zip -s 64k writes parts of at most 64 KB: set.z01, set.z02 and so on, with set.zip as the
    // last volume.
    zip.start("zip", {"-q", "-s", "64k", NativePath(probe.ZipName), "--out", split + "/set.zip"});
    QVERIFY(zip.waitForFinished(60000));
    QCOMPARE(zip.exitCode(), 0);
    QStringList parts = QDir(split).entryList({"set.z*"}, QDir::Files, QDir::Name);
    // set.zip is moved to the end so that part n goes on disk n.
    parts.removeAll("set.zip");
    parts << "set.zip"; // .z01, .z02 ... then the last volume
    QVERIFY(parts.size() >= 2);
    Floppies disks(m->main().rootDir());
    for (int n = 1; n <= parts.size(); ++n) {
        // Free space 0: the disks are only read from.
        disks.insert(n, 0);
        QVERIFY(QFile::copy(split + "/" + parts[n - 1], disks.disk(n) + "/26040301.zip"));
    }
    const int last = int(parts.size());
    TOrvandApp::DiskHook() = [&](DiskRequest r, int volume) {
        disks.insert(r == DiskRequest::Last ? last : volume, 0);
    };
    TOrvandAppRestore restore(&m->params(), module("TELMORA"));
    // Scanning A: asks for the first volume. The image still shows one database, since the
    // attachment is not counted as one.
    restore.ScanImages("A:\\");
    QCOMPARE(restore.Images.Count(), 1);
    QCOMPARE(restore.Images.Items(0)->Bases.Count(), 1);
    QVERIFY(diskPrompts().last().startsWith("Veuillez insérer le premier volume de cette"));
    MessageService::clearTranscript();
    restore.Silent = true;
    restore.RunRestore(2, "A:\\26040301.zip");
    // The restore prompts once for each volume.
    QCOMPARE(diskPrompts().size(), last);
    QVERIFY(FileExists("C:\\Telmora\\Data\\telmora.bak"));
    m->main().attach();
}

QTEST_MAIN(TestOrvandApp)
#include "test_orvandapp.moc"
