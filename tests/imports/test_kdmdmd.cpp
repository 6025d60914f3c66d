// The KDM import's data module on generated archives: the drive and archive
// checks, the establishments of an archive, the ten steps into a real
// database (people kept across runs, blank keys and deleted records left out,
// failed records logged), and a failure or a cancel leaving every table as
// it was.

#include "core/ETelmora.h"
#include "imports/ImportFixture.h"
#include "imports/Kdm_dmd.h"

#include <QtTest>

using namespace tlm;
using namespace tlm::importtest;
using imports::KdmResult;
using imports::TdmdKDM;

namespace {

// Runs f and returns the message of the ETelmora it throws. If f ends normally it returns "<no
// failure>", so a comparison with an expected message fails with a readable value instead of
// matching an empty string. Exceptions of other types are not caught and reach the test framework.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ETelmora &e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

// Creates a "floppy" folder under the installation root and maps drive letter A to it as a
// removable drive. It returns the folder path so that tests can write archives where "A:" will
// find them.
QString floppy(Installation &inst)
{
    const QString dir = QDir(inst.root()).filePath(QStringLiteral("floppy"));
    // The folder is created before the mapping, so drive A always points at a folder that exists.
    QDir().mkpath(dir);
    machine::Drives::setDrive(QLatin1Char('A'), dir, machine::DriveType::Removable);
    return dir;
}

} // namespace

class TestKdmDmd : public QObject
{
    Q_OBJECT
private slots:
    // The two-digit year changes between 31 August and 1 September: 2025-08-31 gives "24", and
    // 2025-09-01 gives "25".
    void defaultYear()
    {
        QCOMPARE(TdmdKDM::defaultYear(QDate(2025, 8, 31)), QStringLiteral("24"));
        QCOMPARE(TdmdKDM::defaultYear(QDate(2025, 9, 1)), QStringLiteral("25"));
    }

    // Walks through unpack's refusals one by one: no such drive, no such folder, drive not ready,
    // no KDM.zip, and a KDM.zip that cannot be opened as an archive.
    void drivesAndArchive()
    {
        Installation inst;
        TdmdKDM kdm(&inst.dmd, inst.tdb.tmpDir());
        const QString incorrect = QStringLiteral("Chemin d'accès aux données KDM incorrect");
        // Drive A is not mapped yet, so this path gets the same message as a folder that does not
        // exist.
        QCOMPARE(failureOf([&] { kdm.unpack(QStringLiteral("A:")); }), incorrect); // no drive A:
        QCOMPARE(failureOf([&] { kdm.unpack(QStringLiteral("C:\\Absent")); }), incorrect);
        const QString dir = floppy(inst);
        // Once the drive exists but is marked not ready, the insert-disk message is given before
        // any look for the archive.
        machine::Drives::setReady(QLatin1Char('A'), false);
        QCOMPARE(failureOf([&] { kdm.unpack(QStringLiteral("A:")); }),
                 QStringLiteral("Veuillez insérer la disquette des données KDM"));
        machine::Drives::setReady(QLatin1Char('A'), true);
        // The trailing backslash in "A:\\" is accepted like "A:", so the failure is now the
        // missing archive.
        QCOMPARE(failureOf([&] { kdm.unpack(QStringLiteral("A:\\")); }), QStringLiteral("Fichier KDM.zip introuvable"));
        // A file with the right name but contents that are not a zip must be refused as a damaged
        // archive, not as a missing one.
        QFile bad(QDir(dir).filePath(QStringLiteral("KDM.zip")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a zip");
        bad.close();
        QCOMPARE(failureOf([&] { kdm.unpack(QStringLiteral("A:")); }),
                 QStringLiteral("Problème avec le fichier KDM.zip"));
    }

    // Builds, with the fixture's Python script, a KDM.zip holding an entry named "../evil.txt".
    // The test needs python3 on the path and TELMORA_SOURCE_DIR set.
    void entryOutsideTheFolderFails()
    {
        Installation inst;
        const QString dir = floppy(inst);
        QProcess p;
        p.start("python3", {qEnvironmentVariable("TELMORA_SOURCE_DIR") + "/tests/fixtures/make_raw_zip.py",
                            QDir(dir).filePath("KDM.zip"), "../evil.txt", "x"});
        // waitForFinished uses Qt's default 30-second timeout. A non-zero exit code means the
        // archive was not built, and the rest of the test would then prove nothing.
        QVERIFY(p.waitForFinished() && p.exitCode() == 0);
        TdmdKDM kdm(&inst.dmd, inst.tdb.tmpDir());
        // An entry whose path leaves the extraction folder makes unpack refuse the whole archive
        // with the generic archive message.
        QCOMPARE(failureOf([&] { kdm.unpack(QStringLiteral("A:")); }),
                 QStringLiteral("Problème avec le fichier KDM.zip"));
        // Checks that nothing reached the temporary directory itself, which is where a "../" entry
        // would land if it were extracted from a folder inside it.
        QVERIFY(!QFile::exists(QDir(inst.tdb.tmpDir()).filePath("evil.txt")));
    }

    // Establishments come out in code order, not in archive order. b (0999002B) is written before
    // a (0999001A), but 0999001A is listed first. Each item reads "code - name (sigle)".
    void establishmentsOfEachArchive()
    {
        Installation inst;
        const QString dir = floppy(inst);
        KdmEtabFiles a, b;
        b.code = kOther;
        b.name = QStringLiteral("LYCEE DU PARC");
        b.sigle = QStringLiteral("LYC");
        // writeKdmArchive returns an empty string on success and an error text otherwise.
        QCOMPARE(writeKdmArchive(dir, {b, a}), QString());
        TdmdKDM kdm(&inst.dmd, inst.tdb.tmpDir());
        kdm.unpack(QStringLiteral("A:"));
        QStringList items;
        for (const auto &e : kdm.establishments())
            items << e.item();
        QCOMPARE(items, (QStringList{QStringLiteral("0999001A - COLLEGE LES TILLEULS (CLG TIL)"),
                                     QStringLiteral("0999002B - LYCEE DU PARC (LYC)")}));

        // Another archive in another folder: only its own establishment.
        const QString other = QDir(inst.root()).filePath(QStringLiteral("orv/C/Autre"));
        // The archive is written as "kdm.zip" in orv/C/Autre and is reached through "C:\\AUTRE".
        // The lookup therefore has to ignore case in both the file name and the folder name.
        QCOMPARE(writeKdmArchive(other, {b}, QStringLiteral("kdm.zip")), QString());
        kdm.unpack(QStringLiteral("C:\\AUTRE"));
        // A new unpack replaces the previous list: only the second archive's single establishment
        // remains.
        QCOMPARE(kdm.establishments().size(), 1);
        QCOMPARE(kdm.establishments().first().folder, kOther);

        // A damaged description stops the list.
        QFile f(imports::findEntry(QDir(kdm.kdmDir()).filePath(kOther), QStringLiteral("F_UAA.DBF"), false));
        // Truncates 0999002B's F_UAA.DBF to 40 bytes after the unpack, so the file can no longer
        // be read as a valid description.
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.resize(40);
        f.close();
        // The damage made after unpack is reported. establishments() therefore reads the
        // description files again on each call rather than keeping the first result.
        QCOMPARE(failureOf([&] { kdm.establishments(); }),
                 QStringLiteral("Le fichier descriptif de l'établissement 0999002B est inaccessible"));
    }

    // A complete import followed by a second run on the same data. It checks which rows are added,
    // kept, marked as gone or removed, and that the identifiers stay the same between runs.
    void fullImportAndSecondRun()
    {
        Installation inst;
        const QString dir = floppy(inst);
        // Before: a nomenclature row of the old export, staff of the
        // establishment (one still exported, one gone, one other staff).
        auto &db = inst.tdb.db();
        db.execute(QStringLiteral("insert into F_TABN (TABNAT,TABCOD,TABLIL) values ('ZZ','9','ANCIEN')"));
        // Three staff rows are set up. 9001 (I001, FSELEC 'A') is exported again, 9002 (I999) is
        // no longer exported, and 9003 has an empty FSELEC and PRESENT 'A'.
        db.execute(QStringLiteral("insert into F_IND (INDID,NUMIND,AINOMU,FSELEC,UAARNE,PRESENT) values "
                                  "(9001,'I001','ANCIEN','A',?,'O')"),
                   {kCode});
        db.execute(QStringLiteral("insert into F_IND (INDID,NUMIND,AINOMU,FSELEC,UAARNE,PRESENT) values "
                                  "(9002,'I999','PARTI','A',?,'O')"),
                   {kCode});
        db.execute(QStringLiteral("insert into F_IND (INDID,NUMIND,AINOMU,FSELEC,UAARNE,PRESENT) values "
                                  "(9003,'H001','SAISI','',?,'A')"),
                   {kCode});
        // The rows are committed so they are part of the state the import starts from.
        inst.tdb.commit();

        KdmEtabFiles e;
        // With lowerCase set, the files inside the archive have lower-case names. The archive
        // itself is "kdm.zip" and the path is "a:", so every name lookup must ignore case.
        e.lowerCase = true;
        QCOMPARE(writeKdmArchive(dir, {e}, QStringLiteral("kdm.zip")), QString());
        TdmdKDM kdm(&inst.dmd, inst.tdb.tmpDir());
        kdm.unpack(QStringLiteral("a:"));
        // The generated archive has a year folder for 24 (AS24) and none for 25.
        QVERIFY(kdm.yearFolderExists(kCode, QStringLiteral("24")));
        QVERIFY(!kdm.yearFolderExists(kCode, QStringLiteral("25")));
        QList<int> checked;
        imports::KdmObserver obs;
        // Records only the steps reported as finished. A full run must report all ten, numbered 0
        // to 9, in order.
        obs.stepChecked = [&](int step, bool done) {
            if (done)
                checked << step;
        };
        // The establishment code is given in lower case and still matches 0999001A.
        QCOMPARE(kdm.execute(QStringLiteral("0999001a"), QStringLiteral("24"), obs), KdmResult::Done);
        QCOMPARE(checked, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

        // Establishment: a new UAAID (the dBase field of that name is ignored).
        const int uaaid = inst.scalar("select UAAID from F_UAA where UAARNE=?", {kCode}).toInt();
        // The file's own UAAID (77) is not reused. The row gets an identifier of its own, which
        // must be positive.
        QVERIFY(uaaid != 77 && uaaid > 0);
        QCOMPARE(inst.scalar("select UAADNP from F_UAA where UAARNE=?", {kCode}).toString(),
                 QStringLiteral("COLLEGE LES TILLEULS"));
        // Pupils: the leaving one not present, blank key and deleted record absent.
        const auto pupils = inst.rows("select ELENOET,ELENOM,PRESENT,ELEDATNAIS,ELEID from F_ELE where UAARNE=? "
                                      "order by ELENOET",
                                      {kCode});
        // Only two pupils are written. The record with a blank key and the deleted record are left
        // out. Sorted by ELENOET, the first is HÉLÈNE (present 'O', born 2011-03-05) and the
        // second is FRANÇOIS, the pupil who is leaving, marked 'N'. The accents survive the
        // conversion from the dBase files.
        QCOMPARE(pupils.size(), 2);
        QCOMPARE(pupils[0][1].toString(), QStringLiteral("HÉLÈNE"));
        QCOMPARE(pupils[0][2].toString(), QStringLiteral("O"));
        QCOMPARE(pupils[0][3].toDateTime().date(), QDate(2011, 3, 5));
        QCOMPARE(pupils[1][1].toString(), QStringLiteral("FRANÇOIS"));
        QCOMPARE(pupils[1][2].toString(), QStringLiteral("N"));
        // Staff: the exported one present again (FSELEC from the file),
        // the gone one "N", the hand-entered one untouched.
        QCOMPARE(inst.scalar("select PRESENT from F_IND where INDID=9001").toString(), QStringLiteral("O"));
        // 9002 is missing from the export, so it is marked 'N' rather than deleted.
        QCOMPARE(inst.scalar("select PRESENT from F_IND where INDID=9002").toString(), QStringLiteral("N"));
        // 9003, with its empty FSELEC, is left as it was, PRESENT 'A' included.
        QCOMPARE(inst.scalar("select PRESENT from F_IND where INDID=9003").toString(), QStringLiteral("A"));
        // Two present staff members: 9001 plus one the file adds. 9003 is not counted because it
        // stays 'A'.
        QCOMPARE(inst.scalar("select count(*) from F_IND where UAARNE=? and PRESENT='O'", {kCode}).toInt(), 2);
        // Nomenclatures: only the file's rows.
        QCOMPARE(inst.rows("select TABNAT,TABCOD from F_TABN").size(), 1);
        // Two divisions are written. The file's duplicate division is refused and appears in the
        // log.
        QCOMPARE(inst.scalar("select count(*) from F_DIV where UAARNE=?", {kCode}).toInt(), 2);
        QCOMPARE(inst.scalar("select count(*) from F_EAP where UAARNE=?", {kCode}).toInt(), 1);
        // The duplicate division is named in the log.
        QFile log(kdm.logPath(kCode));
        // Each establishment has its own log file, found through logPath(kCode).
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logText = QString::fromUtf8(log.readAll());
        // A log line starts with the table name and then the key as "field=value;". Exactly one
        // line here: the refused duplicate division 3A.
        QVERIFY2(logText.startsWith(QStringLiteral("F_DIV;DIVCOD=3A;")), qPrintable(logText));
        QCOMPARE(logText.count(QLatin1Char('\n')), 1);
        // After a successful run the establishment's marker starts with "KDM ".
        // lastImportWasVerlis reads this marker.
        QVERIFY(Installation::marker(kCode).startsWith(QStringLiteral("KDM ")));

        // Second run: same identities.
        const auto before = inst.rows("select ELEID,ELENOET from F_ELE order by ELEID");
        const auto staffBefore = inst.rows("select INDID from F_IND order by INDID");
        // The overload without an observer, this time with the code in upper case. Pupils, staff
        // and the establishment must keep the same identifiers, so existing rows are matched and
        // updated, not deleted and inserted again.
        QCOMPARE(kdm.execute(kCode, QStringLiteral("24")), KdmResult::Done);
        QCOMPARE(inst.rows("select ELEID,ELENOET from F_ELE order by ELEID"), before);
        QCOMPARE(inst.rows("select INDID from F_IND order by INDID"), staffBefore);
        QCOMPARE(inst.scalar("select UAAID from F_UAA where UAARNE=?", {kCode}).toInt(), uaaid);
    }

    // The second staff file, added when withAInd is set. A001 (9001, 'N') is found again: its name
    // is updated and it becomes 'O'. A002 is added. A999, missing from the file, becomes 'N'. The
    // record with a blank key is skipped.
    void otherStaff()
    {
        Installation inst;
        const QString dir = floppy(inst);
        auto &db = inst.tdb.db();
        db.execute(QStringLiteral("insert into F_IND (INDID,NUMIND,AINOMU,FSELEC,UAARNE,PRESENT) values "
                                  "(9001,'A001','ANCIEN','A',?,'N')"),
                   {kCode});
        db.execute(QStringLiteral("insert into F_IND (INDID,NUMIND,AINOMU,FSELEC,UAARNE,PRESENT) values "
                                  "(9002,'A999','PARTI','A',?,'O')"),
                   {kCode});
        inst.tdb.commit();
        KdmEtabFiles e;
        e.withAInd = true;
        e.staff = {{"I001", "MARTIN", "PAUL", ""}};
        // Each entry gives the number, the surname, the first name and a fourth field. The third
        // entry has a blank number.
        e.otherStaff = {{"A001", "LEROY", "ZOE", "X"}, {"A002", "NOUVEAU", "MAX", ""}, {"", "VIDE", "", ""}};
        QCOMPARE(writeKdmArchive(dir, {e}), QString());
        TdmdKDM kdm(&inst.dmd, inst.tdb.tmpDir());
        kdm.unpack(QStringLiteral("A:"));
        QCOMPARE(kdm.execute(kCode, QStringLiteral("24")), KdmResult::Done);
        const auto rows = inst.rows("select INDID,NUMIND,AINOMU,FSELEC,PRESENT from F_IND where FSELEC='A' "
                                    "order by NUMIND");
        // Sorted by NUMIND the rows are A001, A002 and A999. Neither the blank-key record nor I001
        // from the main staff file is among the FSELEC 'A' rows.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][0].toInt(), 9001); // found again: edited, not duplicated
        QCOMPARE(rows[0][2].toString(), QStringLiteral("LEROY"));
        QCOMPARE(rows[0][4].toString(), QStringLiteral("O"));
        QCOMPARE(rows[1][1].toString(), QStringLiteral("A002"));
        QCOMPARE(rows[1][4].toString(), QStringLiteral("O"));
        QCOMPARE(rows[2][1].toString(), QStringLiteral("A999"));
        QCOMPARE(rows[2][4].toString(), QStringLiteral("N"));
    }

    // Without an F_MEF file, the run can start and then fail part way through. Both that failure
    // and a cancel must leave every table, and the marker, as they were.
    void failuresChangeNothing()
    {
        Installation inst;
        const QString dir = floppy(inst);
        // An establishment row that already exists with an old name. If it were renamed and the
        // change kept, the dump comparison would show it.
        inst.tdb.addEtab(kCode, QStringLiteral("Ancien nom"));
        Installation::setMarker(kCode, QStringLiteral("VERLIS 01/01/2024 10:00:00"));
        KdmEtabFiles e;
        e.withMef = false;
        QCOMPARE(writeKdmArchive(dir, {e}), QString());
        TdmdKDM kdm(&inst.dmd, inst.tdb.tmpDir());
        kdm.unpack(QStringLiteral("A:"));
        // A marker starting with "VERLIS " makes lastImportWasVerlis return true.
        QVERIFY(TdmdKDM::lastImportWasVerlis(kCode));
        // A text dump of the whole database, which firstDifference compares with later dumps. An
        // empty result means the two are identical.
        const QString before = inst.dump();

        // No year folder: refused before anything.
        QCOMPARE(failureOf([&] { kdm.execute(kCode, QStringLiteral("25")); }),
                 QStringLiteral("Répertoire 0999001A\\AS25 introuvable"));
        // A missing table late in the run: everything rolled back.
        QCOMPARE(failureOf([&] { kdm.execute(kCode, QStringLiteral("24")); }),
                 QStringLiteral("Impossible de récupérer les données KDM : Impossible de récupérer F_MEF"));
        // The run failed after earlier steps had written rows, and all of those writes are undone.
        QCOMPARE(test::firstDifference(before, inst.dump()), QString());
        // Cancelled during the pupils.
        imports::KdmObserver obs;
        // stepStarted keeps the current step. recordDone returns true, which asks for a cancel, at
        // the second record of step 4 (the pupils).
        int step = -1;
        obs.stepStarted = [&](int s, int) { step = s; };
        obs.recordDone = [&](int position) { return step == 4 && position == 2; };
        // A cancel is reported through the result, not through an exception. The database and the
        // earlier VERLIS marker are still as they were.
        QCOMPARE(kdm.execute(kCode, QStringLiteral("24"), obs), KdmResult::Cancelled);
        QCOMPARE(test::firstDifference(before, inst.dump()), QString());
        QCOMPARE(Installation::marker(kCode), QStringLiteral("VERLIS 01/01/2024 10:00:00"));
    }

    // On a fresh installation no marker exists. Reading it returns "<absent>" and does not write a
    // default value, so lastImportWasVerlis stays false.
    void markerReadWithoutDefault()
    {
        Installation inst;
        QVERIFY(!TdmdKDM::lastImportWasVerlis(kCode));
        QCOMPARE(Installation::marker(kCode), QStringLiteral("<absent>"));
    }
};

QTEST_GUILESS_MAIN(TestKdmDmd)
#include "test_kdmdmd.moc"
