// IniTelmora on real embedded databases: a version-5.1 main database and its
// separate history database, filled per test, brought to 7.0 and compared
// with a fresh 7.0 database.

#include "MetadataDump.h"
#include "support/InstalledMachine.h"
#include "support/TableDump.h"
#include "tools/upgrader/UIniTelmora.h"
#include "tools/upgrader/USqlScript.h"

#include "maintlib/UConteneurZip.h"
#include "maintlib/UDMSvg.h"
#include "maintlib/UParamInstall.h"
#include "maintlib/UTools.h"
#include "platform/base/Clock.h"
#include "platform/base/TextFile.h"
#include "platform/db/FbStatement.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

using namespace tlm;
using tlm::base::Clock;
using tlm::db::FbDatabase;
using tlm::db::FbError;
using tlm::test::InstalledMachine;
using tlm::ui::MessageService;
using tlm::upgrader::TIniTelmora;

namespace {

// Catalogue path under which make() registers the history database; catalogueActif looks its row
// up case-insensitively.
const QString kHistoCatalogue = QStringLiteral("C:\\Telmora\\Data\\TLMHISTO.GDB");

// Prefixes a file name with the build-time folder of 5.1 databases.
QString v51(const QString &name)
{
    return QStringLiteral(TELMORA_V51_DIR) + QLatin1Char('/') + name;
}

// A machine where TELMORA 5.1 is installed: its main database and old
// history database in C:\Telmora\Data (the history file under a name cased
// differently from the program's), the history registered in the backup
// catalogue, and the single-workstation uninstall package pointing at the
// installation's parameter file.
struct OldSite
{
    // Created by make(); every path accessor dereferences it, so none may be called before make()
    // has run.
    std::unique_ptr<InstalledMachine> m;
    // Set when make() returns false, and printed by init() as the failure message.
    QString error;

    QString dataDir() const { return m->main().dataDir(); }
    QString mainPath() const { return dataDir() + QStringLiteral("/telmora.gdb"); }
    // Cased differently from the catalogue entry, as the struct comment explains, so the upgrade
    // must match the history file regardless of case.
    QString histoPath() const { return dataDir() + QStringLiteral("/TlmHisto.gdb"); }
    QString backupPath() const { return dataDir() + QStringLiteral("/TLMHISTO.bak"); }
    QString logPath() const { return m->main().tmpDir() + QStringLiteral("/IniTelmora.ORV"); }

    // Builds the 5.1 site in order. It copies both databases and writes a dummy backup file. It
    // registers the history in the backup catalogue and writes Param.txt pointing at the parameter
    // file. It zips Param.txt into the uninstall package. The first step that fails stops it with
    // false; error is not set when registerApplication fails.
    bool make()
    {
        m = std::make_unique<InstalledMachine>(false);
        if (!m->isValid()) {
            error = m->error();
            return false;
        }
        // The main database is removed first because QFile::copy does not overwrite an existing
        // file; the history file is not removed the same way.
        QFile::remove(mainPath());
        if (!QFile::copy(v51(QStringLiteral("telmora51.gdb")), mainPath()) ||
            !QFile::copy(v51(QStringLiteral("tlmhisto51.gdb")), histoPath())) {
            error = QStringLiteral("cannot copy the 5.1 databases");
            return false;
        }
        // Copies can keep the read-only permissions of their sources; owner read and write let the
        // engine open them for update.
        for (const QString &f : {mainPath(), histoPath()})
            QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
        QFile bak(backupPath());
        // Checks that all 6 bytes were written; the tests only look at whether the file exists.
        if (!bak.open(QIODevice::WriteOnly) || bak.write("backup") != 6) {
            error = QStringLiteral("cannot write the backup copy");
            return false;
        }
        bak.close();
        if (!m->registerApplication(InstalledMachine::appCode(), {kHistoCatalogue}))
            return false;
        // the uninstall package: Param.txt names the parameter file in force
        const QString folder = QStringLiteral("C:\\WinData\\ORV_Inst\\UnInstal\\Monopost");
        maint::ForceDirectories(folder);
        const QString paramTxt = m->main().rootDir() + QStringLiteral("/Param.txt");
        if (!maint::WriteParamPointer(paramTxt, InstalledMachine::paramFile())) {
            error = QStringLiteral("cannot write Param.txt");
            return false;
        }
        // Open, AddFile, Save and Close run in turn and stop at the first failure, whose text
        // zip.Message() then holds.
        maint::TConteneurZip zip;
        if (!zip.Open(folder + QStringLiteral("\\ORV_SVG.ZIP")) || !zip.AddFile(paramTxt) || !zip.Save() ||
            !zip.Close()) {
            error = zip.Message();
            return false;
        }
        return true;
    }

    // Opens a connection with a fixed password; user defaults to the account the site's files are
    // expected to belong to. open() throws on failure, so callers get a connected database or an
    // exception.
    static std::unique_ptr<FbDatabase> open(const QString &path, const QString &user = QStringLiteral("TELMORA"))
    {
        auto db = std::make_unique<FbDatabase>();
        db->setDatabaseName(path);
        db->setUserName(user);
        db->setPassword(QStringLiteral("x"));
        db->open();
        return db;
    }
    // Each call opens a new connection, closed when the pointer is dropped.
    std::unique_ptr<FbDatabase> main() const { return open(mainPath()); }
    std::unique_ptr<FbDatabase> histo() const { return open(histoPath()); }

    // Visits of the current year whose long texts the widenings must keep.
    void addCurrentRows(const QString &pnp, const QString &pmote)
    {
        // Adds a current-year visit numbered 1 with the given long texts, plus one accident, one
        // note and one path row. Tests then check these texts after the columns are widened.
        auto db = main();
        db->execute(QStringLiteral("insert into F_PASSAG (PNUM,PDA,PNAT,PERSNUM,PERSCAT,UAARNE,PNP,PMOTO,PMOTE) "
                                   "values (?,?,?,?,?,?,?,?,?)"),
                    {1, QDate(2007, 5, 10), "P", 12, "E", "0691234X", pnp, "ancien motif", pmote});
        db->execute(QStringLiteral("insert into F_ACC (PNUM,ACCNAT,ACCOBS,PERSNUM) values (?,?,?,?)"),
                    {1, "01", QStringLiteral("Chute dans l'escalier"), 12});
        db->execute(QStringLiteral("insert into F_DEPINF (PNUM,DEPOBS) values (?,?)"), {1, QStringLiteral("RAS")});
        db->execute(QStringLiteral("insert into F_PATH (ELEID,PATHAMAL,PATHOBSE) values (?,?,?)"),
                    {12, QStringLiteral("Pollen"), QStringLiteral("Suivi")});
        // Commits before the connection is dropped so the upgrade, running on its own connection,
        // sees the rows.
        db->defaultTransaction()->commit();
    }

    // n old visits of persons 100.., numbered 5, 7, 9...: the first on
    // 03/09/2006 (school year 2006), the others in 2005; each with a reason,
    // a liaison, an exemption and two notices (one with a reminder date).
    void addOldVisits(int n, bool withPerson = true)
    {
        // Inserts into the old history database, not the main one; the upgrade is expected to copy
        // these rows over.
        auto db = histo();
        for (int k = 0; k < n; ++k) {
            // Visit numbers run 5, 7, 9 for k = 0, 1, 2. After three visits the last number is 9,
            // and upgradesOldDatabase expects the next history number to be 10.
            const int pnum = 5 + 2 * k;
            // Only k = 0 gets the date of the later school year, with ANNEE set to match; k = 1,
            // 2… fall on consecutive days after an earlier fixed date.
            const QDate pda = k == 0 ? QDate(2006, 9, 3) : QDate(2006, 3, 1).addDays(k);
            // With withPerson false the first visit has no H_PERS row while the later ones keep
            // theirs.
            if (withPerson || k > 0)
                db->execute(QStringLiteral("insert into H_PERS (PERSNUM,PERSNOM,PERSPRE) values (?,?,?)"),
                            {100 + k, QStringLiteral("LEFÈVRE"), QStringLiteral("Zoé")});
            // Arrival and departure times are filled here; upgradesOldDatabase expects both to
            // come out null after the copy.
            db->execute(QStringLiteral("insert into H_PASSAG (PNUM,PERSNUM,PERSCAT,PDA,PHA,PHD,PNAT,PAU,PSY,PSD,PNP,"
                                       "POBS,IMIFME,UAARNE,ANNEE) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        {pnum, 100 + k, "E", pda, "10:00", "10:20", "P", "N", QStringLiteral("Maux de tête"),
                         QStringLiteral("Repos"), QStringLiteral("Revoir la semaine prochaine"), QString(), 3,
                         "0691234X", k == 0 ? "2006" : "2005"});
            db->execute(QStringLiteral("insert into H_PASMOT (PNUM,MOTTY,MOTID) values (?,?,?)"), {pnum, "B", 9});
            db->execute(QStringLiteral("insert into H_LIAIEL (PNUM,LIAIID) values (?,?)"), {pnum, 11});
            db->execute(QStringLiteral("insert into H_DISPEL (PNUM,DISPI,DISPDF,DISPDD,DISPMF) values (?,?,?,?,?)"),
                        {pnum, 3, pda.addDays(14), pda, "02"});
            // Two notices per visit: one with a null reminder and one with a reminder 7 days after
            // the visit date. n visits thus give n null reminders, which is 3 in
            // upgradesOldDatabase.
            db->execute(QStringLiteral("insert into H_PASAVI (PNUM,AVISID,RETOUR,RAPPEL) values (?,?,?,?)"),
                        {pnum, 1, "N", QVariant()});
            db->execute(QStringLiteral("insert into H_PASAVI (PNUM,AVISID,RETOUR,RAPPEL) values (?,?,?,?)"),
                        {pnum, 2, "O", pda.addDays(7)});
        }
        db->defaultTransaction()->commit();
    }

    QStringList log() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The log is split on CRLF, so a line ending must be exactly CRLF for the split to
        // separate messages.
        QStringList lines = tlm::base::decodeText(f.readAll()).split(QStringLiteral("\r\n"));
        // Drops the empty piece left after the final CRLF, so last() is the last real message.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QVariant catalogueActif()
    {
        maint::TDMSvg svg;
        svg.Silent = true;
        svg.Connect(m->params());
        const auto rows = svg.OpenQuery(QStringLiteral("select ACTIF from BASES where upper(CHEMIN)=upper(:param0)"),
                                        {kHistoCatalogue});
        svg.Commit();
        svg.Disconnect();
        return rows.isEmpty() ? QVariant(QStringLiteral("<none>")) : rows.first().value(QStringLiteral("ACTIF"));
    }
};

// Runs the upgrader in-process with a new program object each time, as a new launch would; it
// returns the exit code Run() gives.
int run()
{
    TIniTelmora program;
    return program.Run();
}

// Texts of the message boxes recorded since the last clearTranscript; init() switches recording
// on.
QStringList boxes()
{
    QStringList out;
    for (const auto &r : MessageService::transcript())
        out << r.text;
    return out;
}

// Opens the file as the default user and dumps it; the connection closes when db goes out of scope
// after the dump.
QString metadataOf(const QString &path)
{
    auto db = OldSite::open(path);
    return tlm::test::dumpMetadata(*db);
}

// A fresh 7.0 database, copied from the built image.
QString freshMetadata()
{
    // Cached for the whole test process. The temporary copy and its folder are removed when dir
    // goes out of scope, after the dump is taken. An empty dump would be rebuilt on the next call.
    static QString dump;
    if (dump.isEmpty()) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fresh.gdb"));
        QFile::copy(tlm::test::TestDatabase::imagePath(), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        dump = metadataOf(path);
    }
    return dump;
}

// Position (1-based) of a column in its table.
int positionOf(FbDatabase &db, const QString &table, const QString &column)
{
    // The position returned is the row's index in field-position order, counted from 1, so gaps in
    // the stored positions do not matter. Names are trimmed because the system column is
    // blank-padded.
    const auto rows = db.selectRows(QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS "
                                                   "where RDB$RELATION_NAME = ? order by RDB$FIELD_POSITION"),
                                    {table});
    for (int k = 0; k < rows.size(); ++k)
        if (rows.at(k).value(0).toString().trimmed() == column)
            return k + 1;
    // 0 means the table has no such column; upgradesOldDatabase uses it to check that PMOTO is
    // gone.
    return 0;
}

// Together with positionOf, a column that is last in its table has a position equal to this count.
int columnCount(FbDatabase &db, const QString &table)
{
    return db
        .selectValue(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ?"), {table})
        .toInt();
}

} // namespace

// Each test function and each data row gets a fresh OldSite from init(), torn down by cleanup(),
// so no test sees another's database changes.
class TestIniTelmora : public QObject
{
    Q_OBJECT

    std::unique_ptr<OldSite> site;

private slots:
    void initTestCase() { tlm::test::TestDatabase::configureFirebird(); }
    void init()
    {
        // A fixed clock makes the year the upgrade derives from today predictable;
        // emptyHistoryTakesTheYearFromToday resets it per row.
        Clock::setFixed(QDateTime(QDate(2008, 1, 15), QTime(9, 0)));
        site = std::make_unique<OldSite>();
        // A site that cannot be built fails the test with make()'s reason instead of running it on
        // a half-made machine.
        QVERIFY2(site->make(), qPrintable(site->error));
        // Boxes are recorded instead of shown, starting from an empty transcript so boxes() holds
        // only this test's messages.
        MessageService::setRecording(true);
        MessageService::clearTranscript();
    }
    void cleanup()
    {
        site.reset();
        Clock::reset();
    }

    void scriptsSplitLikeIsql();
    void upgradesOldDatabase();
    void toleratesObjectsAlreadyThere();
    void missingPrivilegeIsAFailure();
    void emptyHistoryTakesTheYearFromToday_data();
    void emptyHistoryTakesTheYearFromToday();
    void wideColumnKeepsItsPlace();
    void failedSchemaChangeLeavesVersion51_data();
    void failedSchemaChangeLeavesVersion51();
    void rowHeldByAnotherProgram();
    void historyNotCopiedIsKept();
    void stoppedWideningIsFinished_data();
    void stoppedWideningIsFinished();
    void logNotWritable_data();
    void logNotWritable();
    void noDatabase();
    void programExitCodes();
};

void TestIniTelmora::scriptsSplitLikeIsql()
{
    // The expected list shows the splitter's rules. Comments between statements and the SET TERM
    // lines are dropped. Terminators are stripped, and COMMIT stays a statement. A semicolon
    // inside quotes, or inside a comment within a procedure body ended by ^, does not split.
    const QStringList s = tlm::upgrader::SplitSqlScript(
        QStringLiteral("/* head; */\nCREATE TABLE A (X CHAR(1)); -- note;\ninsert into A values (';');\n"
                       "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN /* ; */ EXIT; END^\nSET TERM ; ^\nCOMMIT;"));
    QCOMPARE(s,
             QStringList({QStringLiteral("CREATE TABLE A (X CHAR(1))"), QStringLiteral("insert into A values (';')"),
                          QStringLiteral("CREATE PROCEDURE P AS BEGIN /* ; */ EXIT; END"), QStringLiteral("COMMIT")}));
    // the upgrade's two scripts, as compiled into the program
    const QStringList history = tlm::upgrader::SplitSqlScript(tlm::upgrader::ResourceText(":/sql/history.sql"));
    // Pins the statement counts and positions of the bundled scripts, so editing either script
    // means updating these checks.
    QCOMPARE(history.size(), 19);
    QVERIFY(history.first().startsWith("CREATE TABLE H_IMC ("));
    QCOMPARE(history.at(17), QStringLiteral("CREATE GENERATOR PASSHIST_ID"));
    QVERIFY(history.last().startsWith("CREATE PROCEDURE INC_PASSHIST_ID  RETURNS"));
    const QStringList stat = tlm::upgrader::SplitSqlScript(tlm::upgrader::ResourceText(":/sql/stat_acc_sl1.sql"));
    QCOMPARE(stat.size(), 1);
    QVERIFY(stat.first().startsWith("CREATE OR ALTER PROCEDURE STAT_ACC_SL1 ("));
}

void TestIniTelmora::upgradesOldDatabase()
{
    // 243 characters of accented text that must survive the widening whole.
    const QString longText = QString(240, QChar(u'é')) + QStringLiteral("fin");
    const QString motif = QStringLiteral("Douleur abdominale après le repas de midi, à surveiller");
    site->addCurrentRows(longText, motif);
    site->addOldVisits(3);

    // Success means exit code 0, no message box and a log ending with the done text.
    QCOMPARE(run(), 0);
    QCOMPARE(boxes(), QStringList());
    QVERIFY(!site->log().isEmpty());
    QCOMPARE(site->log().last(), TIniTelmora::TextDone());

    {
        auto db = site->main();
        QCOMPARE(db->selectValue("select NUMVERS from F_VERSION").toString().trimmed(), QStringLiteral("7.0"));
        // The year derives from the visits copied from the old history under the fixed clock of
        // init(); emptyHistoryTakesTheYearFromToday covers the case without visits.
        QCOMPARE(db->selectValue("select ANNEE from F_VERSION").toString(), QStringLiteral("2007"));
        // the old visits, dates as they were, without arrival and departure
        const auto visits =
            db->selectRows("select PNUM, PERSNUM, PDA, PHA, PHD, ANNEE, PSY from H_PASSAG order by PNUM");
        QCOMPARE(visits.size(), 3);
        QCOMPARE(visits.at(0).value(0).toInt(), 5);
        QCOMPARE(visits.at(0).value(2).toDateTime().date(), QDate(2006, 9, 3));
        for (const auto &v : visits) {
            QVERIFY(v.value(3).isNull());
            QVERIFY(v.value(4).isNull());
        }
        QCOMPARE(visits.at(0).value(6).toString(), QStringLiteral("Maux de tête"));
        QCOMPARE(db->selectValue("select count(*) from H_PASMOT").toInt(), 3);
        QCOMPARE(db->selectValue("select count(*) from H_LIAIEL").toInt(), 3);
        QCOMPARE(db->selectValue("select DISPDD from H_DISPEL where PNUM=5").toDateTime().date(), QDate(2006, 9, 3));
        QCOMPARE(db->selectValue("select count(*) from H_PASAVI where RAPPEL is null").toInt(), 3);
        QCOMPARE(db->selectValue("select RAPPEL from H_PASAVI where PNUM=5 and AVISID=2").toDateTime().date(),
                 QDate(2006, 9, 10));
        // the next history number follows the old ones
        QCOMPARE(db->selectValue("select NEW_ID from INC_PASSHIST_ID").toInt(), 10);
        // the nomenclature rows of 7.0
        QCOMPARE(db->selectValue("select TABLIL from F_TABNI where TABNAT='NS' and TABCOD='05'").toString(),
                 QStringLiteral("Passage erroné"));
        QCOMPARE(db->selectValue("select TABLIC from F_TABNI where TABNAT='NS' and TABCOD='05'").toString(),
                 QStringLiteral("E"));
        QCOMPARE(db->selectValue("select count(*) from F_TABNI where TABNAT='ME' and TABCOD in ('21','22')").toInt(),
                 2);
        QCOMPARE(db->selectValue("select count(*) from F_VACC where VACCID between 25 and 28").toInt(), 4);
        QCOMPARE(db->selectValue("select count(*) from F_VACC where FSELEC='F'").toInt(), 11);
        QCOMPARE(db->selectValue("select LIEULIB from F_LIEU where LIEUID=13").toString(), QStringLiteral("Autres"));
        // the widened columns, last in their tables, texts intact
        QCOMPARE(positionOf(*db, "F_PASSAG", "PMOTO"), 0);
        const int n = columnCount(*db, "F_PASSAG");
        QCOMPARE(positionOf(*db, "F_PASSAG", "PNP"), n - 1);
        QCOMPARE(positionOf(*db, "F_PASSAG", "PMOTE"), n);
        QCOMPARE(db->selectValue("select PNP from F_PASSAG where PNUM=1").toString(), longText);
        QCOMPARE(db->selectValue("select PMOTE from F_PASSAG where PNUM=1").toString(), motif);
        QCOMPARE(db->selectValue("select PATHAMAL from F_PATH where ELEID=12").toString(), QStringLiteral("Pollen"));
        QCOMPARE(db->selectValue("select ACCOBS from F_ACC where PNUM=1").toString(),
                 QStringLiteral("Chute dans l'escalier"));
        // No table keeps the temporary column used while widening.
        QCOMPARE(db->selectValue("select count(*) from RDB$RELATION_FIELDS where RDB$FIELD_NAME='CHAMP_TEMP'").toInt(),
                 0);
        db->defaultTransaction()->commit();
    }
    // the old history retired
    QVERIFY(!QFile::exists(site->histoPath()));
    QVERIFY(!QFile::exists(site->backupPath()));
    QCOMPARE(site->catalogueActif().toString(), QStringLiteral("N"));

    // the same metadata as a database built as 7.0
    const QString diff = tlm::test::metadataDiff(freshMetadata(), metadataOf(site->mainPath()));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("\n") + diff));

    // a second run changes nothing
    QString meta1 = metadataOf(site->mainPath()), data1;
    {
        auto db = site->main();
        data1 = tlm::test::dumpTables(*db);
    }
    QCOMPARE(run(), 0);
    QCOMPARE(site->log(), QStringList{TIniTelmora::TextDone()});
    QCOMPARE(metadataOf(site->mainPath()), meta1);
    auto db = site->main();
    const QString data2 = tlm::test::dumpTables(*db);
    QVERIFY2(data1 == data2, qPrintable(tlm::test::firstDifference(data1, data2)));
}

void TestIniTelmora::toleratesObjectsAlreadyThere()
{
    // H_IMC and F_VERSION.ANNEE are created in advance. The run must log each -607 refusal as
    // ignored, alter first and table second in the program's order, then finish with a schema
    // equal to a fresh one.
    site->addOldVisits(1);
    {
        auto db = site->main();
        const QStringList history = tlm::upgrader::SplitSqlScript(tlm::upgrader::ResourceText(":/sql/history.sql"));
        db->executeImmediate(history.first()); // H_IMC
        db->executeImmediate("alter table F_VERSION add ANNEE CHAR(4)");
        db->defaultTransaction()->commit();
    }
    QCOMPARE(run(), 0);
    const QStringList log = site->log();
    QVERIFY2(log.size() == 3, qPrintable(log.join('\n')));
    QVERIFY2(log.at(0).startsWith("Erreur -607 ignorée: alter table F_VERSION add ANNEE CHAR(4) : "),
             qPrintable(log.at(0)));
    QVERIFY2(log.at(1).startsWith("Erreur -607 ignorée: CREATE TABLE H_IMC (") && log.at(1).contains("H_IMC already"),
             qPrintable(log.at(1)));
    QCOMPARE(log.at(2), TIniTelmora::TextDone());
    const QString diff = tlm::test::metadataDiff(freshMetadata(), metadataOf(site->mainPath()));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("\n") + diff));
}

void TestIniTelmora::missingPrivilegeIsAFailure()
{
    // The program connects as a user who may change the rows but not the
    // tables: the engine refuses the first column added with SQLCODE -607.
    site->addOldVisits(1);
    {
        auto db = site->main();
        // NURSE may change rows in these tables but owns none of them, so ALTER is refused; the
        // block below proves the engine refuses before the program is tried.
        for (const char *table : {"F_VERSION", "F_LIEU", "F_TABNI", "F_VACC"})
            db->executeImmediate(QStringLiteral("grant all on %1 to NURSE").arg(QLatin1String(table)));
        db->defaultTransaction()->commit();
    }
    {
        auto db = OldSite::open(site->mainPath(), QStringLiteral("NURSE"));
        try {
            db->executeImmediate("alter table F_VERSION add ANNEE CHAR(4)");
            QFAIL("a user altered a table he does not own");
        } catch (const FbError &e) {
            QCOMPARE(e.sqlCode(), -607);
        }
    }
    const QString before = metadataOf(site->mainPath());
    // The variable makes the program connect as NURSE. It is unset right after the run and before
    // any QCOMPARE, because a failed compare returns from the test and would leave it set for
    // later tests.
    qputenv("TELMORA_DB_USER", "NURSE");
    const int code = run();
    qunsetenv("TELMORA_DB_USER");
    // A refused schema change is a failure: exit 1, one failure box, and a log starting with the
    // refused statement. Version, metadata and the old history file are all left as they were.
    QCOMPARE(code, 1);
    QCOMPARE(boxes(), QStringList{TIniTelmora::TextFailed()});
    const QString log = site->log().join('\n');
    QVERIFY2(log.startsWith("Echec requête: alter table F_VERSION add ANNEE CHAR(4)\n"), qPrintable(log));
    QVERIFY(!log.contains(TIniTelmora::TextDone()));
    auto db = site->main();
    QCOMPARE(db->selectValue("select NUMVERS from F_VERSION").toString().trimmed(), QStringLiteral("5.1"));
    db->close();
    QCOMPARE(tlm::test::metadataDiff(before, metadataOf(site->mainPath())), QString());
    QVERIFY(QFile::exists(site->histoPath()));
}

void TestIniTelmora::emptyHistoryTakesTheYearFromToday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("noHistoryFile");
    // Rows on either side of the change day, and one with no history file at all, which adds a
    // specific line to the log.
    QTest::newRow("before the change day") << QDate(2007, 8, 15) << "2006" << false;
    QTest::newRow("on the change day") << QDate(2007, 9, 1) << "2007" << false;
    QTest::newRow("no history database") << QDate(2007, 9, 1) << "2007" << true;
}

void TestIniTelmora::emptyHistoryTakesTheYearFromToday()
{
    QFETCH(QDate, today);
    QFETCH(QString, year);
    QFETCH(bool, noHistoryFile);
    Clock::setFixed(QDateTime(today, QTime(8, 0)));
    if (noHistoryFile)
        QVERIFY(QFile::remove(site->histoPath()));
    QCOMPARE(run(), 0);
    const QStringList log = site->log();
    QCOMPARE(log.last(), TIniTelmora::TextDone());
    QCOMPARE(log.contains(QStringLiteral("Ancienne base historique introuvable : aucun passage historique à copier")),
             noHistoryFile);
    auto db = site->main();
    QCOMPARE(db->selectValue("select ANNEE from F_VERSION").toString(), year);
    QCOMPARE(db->selectValue("select count(*) from H_PASSAG").toInt(), 0);
    // With no visit copied, the history numbers start at 1.
    QCOMPARE(db->selectValue("select NEW_ID from INC_PASSHIST_ID").toInt(), 1);
    db->defaultTransaction()->commit();
    // The history was empty or missing, so removing it loses nothing.
    QVERIFY(!QFile::exists(site->histoPath())); // nothing in it to lose
}

void TestIniTelmora::wideColumnKeepsItsPlace()
{
    int place = 0;
    {
        auto db = site->main();
        // ACCOBS is widened beforehand, so the upgrade must see it is already wide and leave it at
        // its place, while F_DEPINF.DEPOBS, not widened, is rebuilt and ends up last.
        db->executeImmediate("alter table F_ACC alter ACCOBS type VARCHAR(1000)");
        db->defaultTransaction()->commit();
        db->execute("insert into F_ACC (PNUM,ACCOBS) values (?,?)", {4, QStringLiteral("Entorse")});
        db->defaultTransaction()->commit();
        place = positionOf(*db, "F_ACC", "ACCOBS");
        db->defaultTransaction()->commit();
    }
    QVERIFY(place > 0 && place < 18);
    QCOMPARE(run(), 0);
    auto db = site->main();
    QCOMPARE(positionOf(*db, "F_ACC", "ACCOBS"), place);
    QCOMPARE(db->selectValue("select ACCOBS from F_ACC where PNUM=4").toString(), QStringLiteral("Entorse"));
    // the others were rebuilt
    QCOMPARE(positionOf(*db, "F_DEPINF", "DEPOBS"), columnCount(*db, "F_DEPINF"));
}

void TestIniTelmora::failedSchemaChangeLeavesVersion51_data()
{
    QTest::addColumn<int>("failAfter");
    QTest::newRow("after the first step") << 1;
    QTest::newRow("after the column changes") << 12;
    QTest::newRow("after the history tables") << 13;
    QTest::newRow("after the procedure") << 14;
}

void TestIniTelmora::failedSchemaChangeLeavesVersion51()
{
    QFETCH(int, failAfter);
    site->addOldVisits(2);
    const QString before = metadataOf(site->mainPath());
    TIniTelmora program;
    // The hook throws after the numbered schema step. Whichever step it stops after, the program
    // returns 1, the log holds only the thrown message, and version, rows and metadata are as
    // before the run.
    program.AfterSchemaStep = [failAfter](int step) {
        if (step == failAfter)
            throw tlm::upgrader::EIniTelmora(QStringLiteral("Echec requête: étape interrompue"));
    };
    QCOMPARE(program.Run(), 1);
    QCOMPARE(boxes(), QStringList{TIniTelmora::TextFailed()});
    QCOMPARE(site->log(), QStringList{QStringLiteral("Echec requête: étape interrompue")});
    auto db = site->main();
    QCOMPARE(db->selectValue("select NUMVERS from F_VERSION").toString().trimmed(), QStringLiteral("5.1"));
    QCOMPARE(db->selectValue("select count(*) from F_VACC").toInt(), 24);
    db->close();
    QCOMPARE(tlm::test::metadataDiff(before, metadataOf(site->mainPath())), QString());
    QVERIFY(QFile::exists(site->histoPath()));
}

void TestIniTelmora::rowHeldByAnotherProgram()
{
    // A vaccine row changed and not yet committed elsewhere: the update of
    // step 10 fails after the columns were added, and all of it is undone.
    site->addOldVisits(1);
    const QString before = metadataOf(site->mainPath());
    // This connection's uncommitted update keeps the VACCID 2 row locked for the whole run and is
    // rolled back only afterwards. The program's own update of that row then fails, after the
    // columns were added in the same transaction, and everything is undone.
    auto other = site->main();
    other->execute("update F_VACC set VACCLIB=VACCLIB where VACCID=2");
    QCOMPARE(run(), 1);
    other->defaultTransaction()->rollback();
    other->close();
    const QString log = site->log().join('\n');
    QVERIFY2(
        log.startsWith("Echec requête: update F_VACC set FSELEC='F' where VACCID in (2,7,8,9,14,15,16,18,20,21,23)\n"),
        qPrintable(log));
    auto db = site->main();
    QCOMPARE(db->selectValue("select NUMVERS from F_VERSION").toString().trimmed(), QStringLiteral("5.1"));
    db->close();
    QCOMPARE(tlm::test::metadataDiff(before, metadataOf(site->mainPath())), QString());
}

void TestIniTelmora::historyNotCopiedIsKept()
{
    site->addOldVisits(2);
    site->addCurrentRows(QStringLiteral("Revoir demain"), QStringLiteral("Céphalée"));
    const QString notices =
        QStringLiteral("CREATE TABLE H_PASAVI (PNUM INTEGER NOT NULL, AVISID INTEGER, RETOUR CHAR(1), "
                       "RAPPEL DATE)");
    {
        // the notices cannot be read: the copy fails after 7.0 was committed
        auto db = site->histo();
        // Without H_PASAVI the copy of the notices fails, after version 7.0 was already committed.
        db->executeImmediate("drop table H_PASAVI");
        db->defaultTransaction()->commit();
    }
    QCOMPARE(run(), 1);
    QVERIFY2(site->log().join('\n').startsWith("Echec requête: select * from H_PASAVI"),
             qPrintable(site->log().join('\n')));
    QVERIFY(QFile::exists(site->histoPath()));
    // the next run takes the copy up again, fails the same way and deletes
    // nothing: a history never copied is kept
    MessageService::clearTranscript();
    // The second run resumes at the copy and fails the same way; the history file, its backup and
    // the catalogue entry (still null, not N) are all kept.
    QCOMPARE(run(), 1);
    QVERIFY2(site->log().join('\n').startsWith("Echec requête: select * from H_PASAVI"),
             qPrintable(site->log().join('\n')));
    QVERIFY(QFile::exists(site->histoPath()));
    QVERIFY(QFile::exists(site->backupPath()));
    QVERIFY(site->catalogueActif().isNull());
    // the old database mended, the upgrade ends where it stopped
    {
        auto db = site->histo();
        // The table is recreated empty, which is enough for the third run to finish the copy and
        // retire the history.
        db->executeImmediate(notices);
        db->defaultTransaction()->commit();
    }
    MessageService::clearTranscript();
    QCOMPARE(run(), 0);
    QCOMPARE(site->log(), QStringList{TIniTelmora::TextDone()});
    auto db = site->main();
    QCOMPARE(db->selectValue("select count(*) from H_PASSAG").toInt(), 2);
    QCOMPARE(db->selectValue("select ANNEE from F_VERSION").toString(), QStringLiteral("2007"));
    QCOMPARE(db->selectValue("select PMOTE from F_PASSAG where PNUM=1").toString(), QStringLiteral("Céphalée"));
    db->close();
    QVERIFY(!QFile::exists(site->histoPath()));
    const QString diff = tlm::test::metadataDiff(freshMetadata(), metadataOf(site->mainPath()));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("\n") + diff));
}

void TestIniTelmora::stoppedWideningIsFinished_data()
{
    // F_PATH.PATHALLE comes after PATHAMAL, widened already when it stops:
    // each statement of its widening in turn is the last one done.
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("stopAfter");
    // One row per statement of the PATHALLE widening, stopping after each in turn, plus a PNP row
    // stopping at statement 3.
    for (int step = 1; step <= 5; ++step)
        QTest::addRow("F_PATH.PATHALLE after statement %d", step) << QStringLiteral("F_PATH.PATHALLE") << step;
    QTest::newRow("F_PASSAG.PNP with its text dropped") << QStringLiteral("F_PASSAG.PNP") << 3;
}

void TestIniTelmora::stoppedWideningIsFinished()
{
    QFETCH(QString, column);
    QFETCH(int, stopAfter);
    const QString longText = QString(240, QChar(u'è')) + QStringLiteral("fin");
    site->addCurrentRows(longText, QStringLiteral("Entorse"));
    {
        auto db = site->main();
        db->execute("update F_PATH set PATHALLE=? where ELEID=12", {QStringLiteral("Arachides")});
        db->defaultTransaction()->commit();
    }
    site->addOldVisits(1);
    TIniTelmora program;
    // Captures column and stopAfter by reference; program and the lambda live in this function, so
    // the references stay valid during Run().
    program.AfterWideningStep = [&](const QString &name, int step) {
        if (name == column && step == stopAfter)
            throw tlm::upgrader::EIniTelmora(QStringLiteral("Echec requête: arrêt"));
    };
    QCOMPARE(program.Run(), 1);
    QCOMPARE(site->log().last(), QStringLiteral("Echec requête: arrêt"));
    QVERIFY(QFile::exists(site->histoPath()));

    MessageService::clearTranscript();
    // A plain second run must complete the interrupted widening without losing any text, and the
    // schema must end equal to a fresh one.
    QCOMPARE(run(), 0);
    QCOMPARE(site->log().last(), TIniTelmora::TextDone());
    {
        auto db = site->main();
        QCOMPARE(db->selectValue("select PATHAMAL from F_PATH where ELEID=12").toString(), QStringLiteral("Pollen"));
        QCOMPARE(db->selectValue("select PATHALLE from F_PATH where ELEID=12").toString(), QStringLiteral("Arachides"));
        QCOMPARE(db->selectValue("select PATHOBSE from F_PATH where ELEID=12").toString(), QStringLiteral("Suivi"));
        QCOMPARE(db->selectValue("select PNP from F_PASSAG where PNUM=1").toString(), longText);
        QCOMPARE(db->selectValue("select PMOTE from F_PASSAG where PNUM=1").toString(), QStringLiteral("Entorse"));
        QCOMPARE(db->selectValue("select count(*) from H_PASSAG").toInt(), 1);
        db->close();
    }
    const QString diff = tlm::test::metadataDiff(freshMetadata(), metadataOf(site->mainPath()));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("\n") + diff));
}

void TestIniTelmora::logNotWritable_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only work folder") << true;
    QTest::newRow("log name taken by a folder") << false;
}

void TestIniTelmora::logNotWritable()
{
    QFETCH(bool, readOnlyFolder);
    const QString tmp = site->m->main().tmpDir();
    // root ignores folder permissions, so the log would still be written and the row could not
    // test the failure.
    if (readOnlyFolder) {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QFile::setPermissions(tmp, QFile::ReadOwner | QFile::ExeOwner);
    } else {
        // A folder occupying the log's file name keeps the log from being created, even with write
        // rights.
        QVERIFY(QDir(tmp).mkdir(QStringLiteral("initelmora.orv")));
    }
    const int code = run();
    // Write permission is restored before any check, so the folder can be deleted even when a
    // compare below fails.
    QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No log means exit code 3 and a single error box, and the database is not touched.
    QCOMPARE(code, 3);
    QCOMPARE(boxes(), QStringList{TIniTelmora::TextNoLog()});
    QCOMPARE(MessageService::transcript().first().type, tlm::ui::MsgType::Error);
    auto db = site->main();
    QCOMPARE(db->selectValue("select NUMVERS from F_VERSION").toString().trimmed(), QStringLiteral("5.1"));
}

void TestIniTelmora::noDatabase()
{
    // Without the main database the program fails with code 1, logs the connection failure, and
    // keeps the history file.
    QVERIFY(QFile::remove(site->mainPath()));
    QCOMPARE(run(), 1);
    QCOMPARE(site->log(), QStringList{QStringLiteral("Connexion à la base TELMORA impossible")});
    QCOMPARE(boxes(), QStringList{TIniTelmora::TextFailed()});
    QCOMPARE(MessageService::transcript().first().type, tlm::ui::MsgType::Error);
    QVERIFY(QFile::exists(site->histoPath()));
}

void TestIniTelmora::programExitCodes()
{
    site->addOldVisits(1);
    // Runs the built executable as a child with a fixed environment: the machine's root, a file
    // receiving messages, scripted mode, a fixed time and an offscreen display. It waits up to
    // 120000 ms, i.e. two minutes.
    auto start = [this](QProcess &p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_ROOT"), site->m->main().orvRoot());
        env.insert(QStringLiteral("TELMORA_MESSAGES"), site->m->main().rootDir() + QStringLiteral("/messages.jsonl"));
        env.insert(QStringLiteral("TELMORA_SCRIPTED"), QStringLiteral("1"));
        env.insert(QStringLiteral("TELMORA_NOW"), QStringLiteral("2008-01-15T09:00:00"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(INITELMORA_PROGRAM), {});
        QVERIFY(p.waitForFinished(120000));
    };
    QProcess ok;
    start(ok);
    QCOMPARE(ok.exitCode(), 0);
    QCOMPARE(site->log().last(), TIniTelmora::TextDone());
    QVERIFY(!QFile::exists(site->histoPath()));

    // Removing the work folder leaves the second launch no place for its log, so it exits with 3
    // and writes the no-log text to the messages file.
    QVERIFY(QDir(site->m->main().tmpDir()).removeRecursively());
    QProcess noLog;
    start(noLog);
    QCOMPARE(noLog.exitCode(), 3);
    QFile messages(site->m->main().rootDir() + QStringLiteral("/messages.jsonl"));
    QVERIFY(messages.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(messages.readAll()).contains(TIniTelmora::TextNoLog()));
}

QTEST_MAIN(TestIniTelmora)
#include "test_initelmora.moc"
