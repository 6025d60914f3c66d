// The school-year change on the demo database (2,000 pupils, 15,000 visits
// with their child rows, five history years), against a baseline run in the
// same process on an identical copy: one transaction of INSERT ... SELECT
// statements writing the same history rows (history number = visit number
// plus an offset) and the same deletes. Prints the time of each phase, the
// row counts of both (they must match) and the ratio last.
//
//   bench_yearchange [--keep DIR]

#include "core/ETelmora.h"
#include "database/demo/DemoGenerator.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbRuntime.h"
#include "yearchange/ChangAnn_dmd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using tlm::db::FbDatabase;
using tlm::db::FbTransaction;

namespace {

// The school year being closed. History rows are stamped 2006, F_VERSION moves to 2007, and
// history with an ANNEE before 2002 (kYear - 4) is dropped.
const int kYear = 2006;

// Opens path with the fixed TELMORA account; both copies connect through it, so the change and the
// baseline connect the same way.
void openDb(FbDatabase &db, const QString &path)
{
    db.setDatabaseName(path);
    db.setUserName(QStringLiteral("TELMORA"));
    db.setPassword(QStringLiteral("telmora"));
    db.open();
}

// Visits and their children of people still present, as the change selects them.
const char *const kPresent =
    "(exists (select 1 from F_ELE E where E.ELEID = P.PERSNUM and (E.PRESENT = 'O' or E.PRESENT = 'A')) "
    "or exists (select 1 from F_IND I where I.INDID = P.PERSNUM and (I.PRESENT = 'O' or I.PRESENT = 'A' or I.PRESENT = "
    "'E')))";
// Subquery of the history visit numbers whose person is marked PRESENT = 'N' in F_ELE or F_IND. It
// is placed after "PNUM in" and reads H_PASSAG, so it matches only while those H_PASSAG rows still
// exist.
const char *const kDepartedHistory =
    "(select H.PNUM from H_PASSAG H where exists (select 1 from F_ELE E where E.ELEID = H.PERSNUM and E.PRESENT = 'N') "
    "or exists (select 1 from F_IND I where I.INDID = H.PERSNUM and I.PRESENT = 'N'))";

// The baseline: the same rows written by set-wise statements.
qint64 baseline(FbDatabase &db)
{
    QElapsedTimer t;
    t.start();
    // Every baseline statement runs in this one transaction, so the timing ends with a single
    // commit.
    FbTransaction tr(&db);
    // GEN_ID with an increment of 0 reads PASSHIST_ID without moving it. This value is the offset
    // added to every archived visit number: an offset of 30000 turns visit 17 into history 30017.
    const qint64 offset =
        db.selectValue(QStringLiteral("select GEN_ID(PASSHIST_ID, 0) from RDB$DATABASE"), {}, &tr).toLongLong();
    const QString present = QString::fromLatin1(kPresent);
    // Each statement ends with "where " followed by the presence condition, which refers to the
    // alias P, so the child tables join F_PASSAG as P. H_LIAIEL maps LIAIID 12 to 11, and H_IMC
    // keeps only rows whose ELEID is the visit's person.
    const QStringList archive = {
        QStringLiteral(
            "insert into H_PASSAG (PNUM,PERSNUM,PDA,PHA,PHD,PNAT,PAU,PSY,PSD,PNP,POBS,IMIFME,ANNEE,PERSCAT,UAARNE) "
            "select P.PNUM + :OFF, P.PERSNUM, P.PDA, P.PHA, P.PHD, P.PNAT, P.PAU, P.PSY, P.PSD, P.PNP, P.POBS, "
            "P.IMIFME, :ANNEE, P.PERSCAT, P.UAARNE from F_PASSAG P where ") +
            present,
        QStringLiteral(
            "insert into H_DISPEL (PNUM,DISPI,DISPDF,DISPDD,DISPMF) select C.PNUM + :OFF, C.DISPI, C.DISPDF, "
            "C.DISPDD, C.DISPMF from F_DISPEL C join F_PASSAG P on P.PNUM = C.PNUM where ") +
            present,
        QStringLiteral("insert into H_LIAIEL (PNUM,LIAIID) select C.PNUM + :OFF, case when C.LIAIID = 12 then 11 else "
                       "C.LIAIID end "
                       "from F_LIAIEL C join F_PASSAG P on P.PNUM = C.PNUM where ") +
            present,
        QStringLiteral(
            "insert into H_PASAVI (PNUM,AVISID,RETOUR,RAPPEL) select C.PNUM + :OFF, C.AVISID, C.RETOUR, C.RAPPEL "
            "from F_PASAVI C join F_PASSAG P on P.PNUM = C.PNUM where ") +
            present,
        QStringLiteral("insert into H_PASMOT (PNUM,MOTTY,MOTID) select C.PNUM + :OFF, C.MOTTY, C.MOTID "
                       "from F_PASMOT C join F_PASSAG P on P.PNUM = C.PNUM where ") +
            present,
        QStringLiteral(
            "insert into H_IMC (PNUM,ELEID,IMCPOIDS,IMCTAILLE) select C.PNUM + :OFF, C.ELEID, C.IMCPOIDS, C.IMCTAILLE "
            "from F_IMC C join F_PASSAG P on P.PNUM = C.PNUM where C.ELEID = P.PERSNUM and ") +
            present,
        QStringLiteral(
            "insert into H_DEPINF (PNUM,DEPOUIE,DEPVUE,DEPT,DEPPOIDS,DEPDENT,DEPSQUEL,DEPSM,DEPTYP,DEPAV,DEPCS,DEPVACC,"
            "DEPCOMP,DEPHYG,DEPEC,DEPNC,DEPI,DEPVM,DEPOBS) select C.PNUM + :OFF, C.DEPOUIE,C.DEPVUE,C.DEPT,C.DEPPOIDS,"
            "C.DEPDENT,C.DEPSQUEL,C.DEPSM,C.DEPTYP,C.DEPAV,C.DEPCS,C.DEPVACC,C.DEPCOMP,C.DEPHYG,C.DEPEC,C.DEPNC,C.DEPI,"
            "C.DEPVM,C.DEPOBS from F_DEPINF C join F_PASSAG P on P.PNUM = C.PNUM where ") +
            present,
    };
    // Parameters are bound by position. Only the H_PASSAG insert has :ANNEE, placed after :OFF, so
    // it takes the offset and then the year as text; the others take the offset alone.
    for (const QString &sql : archive) {
        if (sql.contains(QLatin1String(":ANNEE")))
            db.execute(sql, {offset, QString::number(kYear)}, &tr);
        else
            db.execute(sql, {offset}, &tr);
    }
    // The generator is then advanced by the highest visit number, to offset + max, which is the
    // largest history number just written (30000 + 15000 = 45000). With no visits, coalesce gives
    // 0 and the generator stays put.
    const qint64 maxPnum =
        db.selectValue(QStringLiteral("select coalesce(max(PNUM), 0) from F_PASSAG"), {}, &tr).toLongLong();
    db.selectValue(QStringLiteral("select GEN_ID(PASSHIST_ID, cast(? as integer)) from RDB$DATABASE"), {maxPnum}, &tr);
    const qint64 t1 = t.elapsed();

    // The departed phase removes the history of people marked 'N'.
    const QString departed = QString::fromLatin1(kDepartedHistory);
    // Child history goes first because the subquery finds its numbers through H_PASSAG; deleting
    // H_PASSAG first would leave these rows unmatched.
    for (const char *table : {"H_DISPEL", "H_LIAIEL", "H_PASMOT", "H_PASAVI", "H_IMC", "H_DEPINF"})
        db.execute(QStringLiteral("delete from %1 where PNUM in ").arg(QLatin1String(table)) + departed, {}, &tr);
    db.execute(QStringLiteral("delete from H_PASSAG where PNUM in ") + departed, {}, &tr);
    const qint64 t2 = t.elapsed();

    // The reset phase empties every current visit table, children before F_PASSAG, then restarts
    // visit numbering at 0.
    for (const char *sql : {"delete from F_DISPEL", "delete from F_LIAIEL", "delete from F_PASAVI",
                            "delete from F_PASMOT", "delete from F_PASAR", "delete from F_DEPINF", "delete from F_ACC",
                            "delete from F_IMC", "delete from F_PASSAG"})
        db.execute(QString::fromLatin1(sql), {}, &tr);
    db.executeImmediate(QStringLiteral("SET GENERATOR PASSAGE_ID TO 0"), &tr);
    // Departed pupils' own rows go before F_ELE and F_IND lose those pupils; F_ACT and F_PROJ are
    // emptied whole.
    for (const char *sql :
         {"delete from F_ELFI where ELEID IN (select ELEID from F_ELE where PRESENT='N')",
          "delete from F_PATH where ELEID IN (select ELEID from F_ELE where PRESENT='N')",
          "delete from F_VACCEL where ELEID IN (select ELEID from F_ELE where PRESENT='N')", "delete from F_ACT",
          "delete from F_PROJ", "delete from F_ELE where PRESENT='N'", "delete from F_IND where PRESENT='N'"})
        db.execute(QString::fromLatin1(sql), {}, &tr);
    // History older than four years is pruned, children first for the same reason as above: with
    // kYear at 2006, every ANNEE below "2002" goes.
    const QString limit = QString::number(kYear - 4);
    for (const char *table : {"H_DISPEL", "H_LIAIEL", "H_PASAVI", "H_PASMOT", "H_IMC", "H_DEPINF"})
        db.execute(QStringLiteral("delete from %1 where PNUM in (select PNUM from H_PASSAG where ANNEE < ?)")
                       .arg(QLatin1String(table)),
                   {limit}, &tr);
    db.execute(QStringLiteral("delete from H_PASSAG where ANNEE < ?"), {limit}, &tr);
    // Pupils still present have ELFIFM set to 'N'.
    db.execute(
        QStringLiteral("update F_ELFI set ELFIFM='N' where ELEID IN (select ELEID from F_ELE where PRESENT<>'N')"), {},
        &tr);
    db.execute(QStringLiteral("update F_VERSION set ANNEE=?"), {QString::number(kYear + 1)}, &tr);
    const qint64 t3 = t.elapsed();
    tr.commit();
    // The elapsed marks split the run into archive, departed, reset and commit, each printed as
    // the difference of two marks.
    const qint64 total = t.elapsed();
    std::printf("baseline: archive %lld ms, departed %lld ms, reset %lld ms, commit %lld ms, total %lld ms\n", t1,
                t2 - t1, t3 - t2, total - t3, total);
    return total;
}

// Counts the rows of the history tables and of F_ELE, F_IND and F_ELFI as "H_PASSAG=n H_PASMOT=n
// ...", in a fixed order, so that two databases compare as strings.
QString counts(FbDatabase &db)
{
    QStringList out;
    for (const char *table :
         {"H_PASSAG", "H_PASMOT", "H_LIAIEL", "H_PASAVI", "H_DISPEL", "H_IMC", "H_DEPINF", "F_ELE", "F_IND", "F_ELFI"})
        out << QStringLiteral("%1=%2")
                   .arg(QLatin1String(table))
                   .arg(db.selectValue(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt());
    // The counts pass no transaction; the default one is committed afterwards.
    db.defaultTransaction()->commit();
    return out.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Everything lives in a temporary folder that is removed when dir goes out of scope.
    QTemporaryDir dir;
    tlm::db::FbRuntime::configure(dir.filePath(QStringLiteral("firebird")));
    const QString demo = dir.filePath(QStringLiteral("demo.gdb"));
    const QString ours = dir.filePath(QStringLiteral("ours.gdb"));
    const QString base = dir.filePath(QStringLiteral("baseline.gdb"));
    try {
        // The demo is built on a copy of the shipped image; the owner gets write access because a
        // copy keeps the source's permissions.
        QFile::copy(QStringLiteral(TELMORA_IMAGE_DIR "/telmora.gdb"), demo);
        QFile::setPermissions(demo, QFile::ReadOwner | QFile::WriteOwner);
        {
            FbDatabase db;
            // Forced writes are off while the demo is generated, then the database is reopened
            // with them on, so both copies are timed with forced writes.
            db.setForcedWrites(0);
            openDb(db, demo);
            tlm::demo::DemoOptions o;
            o.pupils = 2000;
            o.visits = 15000;
            o.staff = 120;
            o.historyYears = 5;
            o.schoolYear = kYear;
            // Today falls in September of the year after kYear.
            o.today = QDate(kYear + 1, 9, 3);
            const tlm::demo::DemoCounts c = tlm::demo::generateDemo(db, o);
            db.close();
            db.setForcedWrites(1); // as every TELMORA database
            db.open();
            std::printf("demo: %d pupils, %d staff, %d visits, %d history visits\n", c.pupils, c.staff, c.visits,
                        c.historyVisits);
        }
        // Both copies are taken from the finished demo, so the change and the baseline start from
        // identical files.
        QFile::copy(demo, ours);
        QFile::copy(demo, base);

        FbDatabase bdb;
        openDb(bdb, base);
        // The baseline runs first, on its own copy.
        const qint64 baseMs = baseline(bdb);

        FbDatabase db;
        openDb(db, ours);
        QElapsedTimer t;
        t.start();
        QList<qint64> marks;
        // Each phase start and the commit append the elapsed time, and the end appends the total.
        // Three phases therefore give five marks, with marks[0] closing the init.
        tlm::yearchange::ChangAnnObserver obs;
        obs.phaseStarted = [&](const QString &, int) { marks << t.elapsed(); };
        obs.committing = [&] { marks << t.elapsed(); };
        tlm::yearchange::TdmdChangAnn dmd(&db);
        const auto result = dmd.execute(kYear, obs);
        const qint64 oursMs = t.elapsed();
        marks << oursMs;
        // Any result but Done, or another number of marks, leaves the phase timings unreadable,
        // and the run fails.
        if (result != tlm::yearchange::ChangAnnResult::Done || marks.size() != 5) {
            std::fprintf(stderr, "the change did not run through\n");
            return 1;
        }
        std::printf(
            "change:   init %lld ms, archive %lld ms, departed %lld ms, reset %lld ms, commit %lld ms, total %lld ms\n",
            marks[0], marks[1] - marks[0], marks[2] - marks[1], marks[3] - marks[2], marks[4] - marks[3], oursMs);
        // Both databases are counted after both runs; a difference is flagged and makes the exit
        // status 1.
        const QString a = counts(db), b = counts(bdb);
        std::printf("rows after the change:   %s\nrows after the baseline: %s%s\n", qPrintable(a), qPrintable(b),
                    a == b ? "" : "  (DIFFER)");
        // The divisor is at least 1 ms, so a baseline faster than that cannot divide by zero.
        std::printf("ratio change/baseline: %.2f\n", double(oursMs) / double(std::max<qint64>(baseMs, 1)));
        return a == b ? 0 : 1;
    } catch (const tlm::db::FbError &e) {
        std::fprintf(stderr, "database: %s\n", qPrintable(e.text()));
    } catch (const tlm::ETelmora &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    }
    return 1;
}
