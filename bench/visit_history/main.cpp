// Opens the visit history of the pupil with most visits and the day
// synthesis over the whole school year of the demo establishment (2,000
// pupils, 15,000 visits), each against one plain statement giving the same
// columns; prints the times and, last, their ratios (run by hand:
//   build/bench/visit_history/bench_visit_history).

#include "core/Main_dmd.h"
#include "database/demo/DemoGenerator.h"
#include "platform/db/FbRuntime.h"
#include "support/TestDatabase.h"
#include "visits/PassHisto_dmd.h"
#include "visits/Synthese_dmd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Milliseconds for `runs` runs of `work` (each reads every row and column).
double timed(int runs, const std::function<int()> &work, int *rows)
{
    // The timer spans every run, so the value returned is the mean per run: 30 runs taking 60 ms
    // in all give 2.00 ms. Only the last run's row count is left in *rows.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i)
        *rows = work();
    return double(t.nsecsElapsed()) / 1e6 / runs;
}

// Moves through every row and reads each listed field, so that fetching and converting the values
// counts in the timing. The result is the query's record count, not the number of values read.
int readAll(tlm::db::FbQuery &q, const QStringList &fields)
{
    int n = 0;
    for (q.first(); !q.eof(); q.next()) {
        for (const QString &f : fields)
            n += q.value(f).isNull() ? 0 : 1;
    }
    return q.recordCount();
}

// Opens its own transaction on each call, so each timed run pays for starting and committing it.
// It reads every column by index, as readAll reads the module's fields, and returns the number of
// rows.
int readStatement(tlm::core::TdmdMain &dmd, const QString &sql, const QVariantList &params)
{
    tlm::db::FbTransaction tr(&dmd.IBTelmora);
    tlm::db::FbStatement st(&dmd.IBTelmora, &tr);
    st.setSql(sql);
    st.execute(params);
    int rows = 0, n = 0;
    while (st.next()) {
        ++rows;
        for (int i = 0; i < st.fieldCount(); ++i)
            n += st.value(i).isNull() ? 0 : 1;
    }
    // The statement is closed before its transaction commits.
    st.close();
    tr.commit();
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir fbroot;
    tlm::db::FbRuntime::configure(fbroot.filePath(QStringLiteral("fbroot")));
    qputenv("TELMORA_FBDIRECT_ROOT_SET", "1");
    tlm::test::TestDatabase tdb;
    if (!tdb.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(tdb.error()));
        return 1;
    }
    // The demo establishment: 2,000 pupils, 15,000 visits of one school year.
    tlm::demo::DemoOptions o;
    o.pupils = 2000;
    o.visits = 15000;
    o.staff = 120;
    o.schoolYear = 2024;
    o.today = QDate(2025, 6, 20);
    tlm::demo::generateDemo(tdb.db(), o);
    auto &db = tdb.db();
    // The establishment with the most visits, taken from the grouped counts in descending order.
    const QString rne = db.selectValue(QStringLiteral("select first 1 UAARNE from F_PASSAG group by UAARNE "
                                                      "order by count(*) desc"))
                            .toString();
    // The pupil (category 'E') with the most visits, so that the history reads the longest list
    // the demo data holds.
    const int pupil = db.selectValue(QStringLiteral("select first 1 PERSNUM from F_PASSAG where PERSCAT='E' "
                                                    "group by PERSNUM order by count(*) desc"))
                          .toInt();
    // Commits the generated rows before dmd opens its own connection to the same file, so that its
    // transactions can see them.
    tdb.commit();

    tlm::core::TdmdMain dmd;
    dmd.setDatabaseName(tdb.databasePath());
    dmd.Connect();

    // The columns readAll reads from the history module's query, matching those the baseline
    // statement selects.
    const QStringList histoFields = {"PDA",      "PHA",       "DEPART", "NATURE", "ORIENTATION", "AREVOIR",
                                     "DISPENSE", "DEPISTAGE", "AVIS",   "PSY",    "PSD",         "POBS"};
    // Each timed call overwrites rows, so each print shows the count of the measure just made.
    int rows = 0;
    // Baseline: the same columns with the lookups as sub-selects of one statement.
    const double histoBase = timed(
        30,
        [&] {
            return readStatement(
                dmd,
                QStringLiteral(
                    "select P.PNUM, P.PDA, P.PHA, P.PSY, P.PSD, P.POBS,"
                    " (select N.TABLIL from F_TABNI N where N.TABNAT='NS' and N.TABLIC=P.PNAT),"
                    " case when P.PNAT='H' then null else P.PHD end,"
                    " case when P.PNAT='H' then null else (select D.DESTL from F_DEST D where D.DESTID=P.DESTID) end,"
                    " (select first 1 '*' from F_PASAR A where A.PNUM=P.PNUM),"
                    " (select first 1 '*' from F_DISPEL S where S.PNUM=P.PNUM),"
                    " (select first 1 case when 'E' in (I.DEPOUIE,I.DEPVUE,I.DEPPOIDS,I.DEPT,I.DEPSQUEL,I.DEPDENT,"
                    "   I.DEPVACC,I.DEPNC,I.DEPEC,I.DEPCOMP,I.DEPHYG) then 'E' end from F_DEPINF I where "
                    "I.PNUM=P.PNUM),"
                    " (select first 1 'IMC' from F_IMC W where W.PNUM=P.PNUM),"
                    " (select first 1 '*' from F_PASAVI V where V.PNUM=P.PNUM)"
                    " from F_PASSAG P where P.PERSNUM=? order by P.PDA, P.PHA"),
                {pupil});
        },
        &rows);
    std::printf("history baseline, one statement (%d visits): %.2f ms\n", rows, histoBase);
    const double histo = timed(
        30,
        [&] {
            // The module is built and opened inside each run, so its construction and opening are
            // timed as well as the reading.
            tlm::visits::TdmdPassHisto h(&dmd, pupil, QLatin1Char('E'));
            h.open();
            return readAll(h.IBqryPassag, histoFields);
        },
        &rows);
    std::printf("history window's module (%d visits): %.2f ms\n", rows, histo);

    // The school year that starts in September of schoolYear 2024, so the synthesis covers every
    // generated visit dated in it.
    const QDate from(2024, 9, 1), to(2025, 8, 31);
    // Only 5 runs here, against 30 for one pupil's history, because each run reads a whole year of
    // visits.
    const double synthBase = timed(
        5,
        [&] {
            return readStatement(
                dmd,
                QStringLiteral(
                    "select P.PNUM, P.PERSNUM, P.PERSCAT, P.PDA, P.PHA,"
                    " coalesce(E.ELENOM, I.AINOMU), coalesce(E.ELEPRE, I.AIPREN),"
                    " case when P.PERSCAT='P' then 'Personnel' else P.PDIVCOD end"
                    " from F_PASSAG P left join F_ELE E on E.ELEID=P.PERSNUM"
                    " left join F_IND I on I.INDID=P.PERSNUM"
                    " where P.PDA >= ? and P.PDA <= ? and P.UAARNE=? and P.PNAT <> 'E' order by P.PDA, P.PHA"),
                {from, to, rne});
        },
        &rows);
    std::printf("synthesis baseline, one statement (%d visits): %.2f ms\n", rows, synthBase);
    const double synth = timed(
        5,
        [&] {
            tlm::visits::TdmdSynthese s(&dmd, rne);
            s.open(from, to);
            return readAll(s.IBqrySynth, {"NOM", "PRENOM", "CLASSE", "PDA", "PHA"});
        },
        &rows);
    std::printf("synthesis window's module (%d visits): %.2f ms\n", rows, synth);

    // A ratio above 1 means the module is slower than its statement: 3.0 ms against 1.5 ms prints
    // 2.00, right at the goal.
    std::printf("ratio history / baseline: %.2f (goal: at most 2)\n", histo / histoBase);
    std::printf("ratio synthesis / baseline: %.2f (goal: at most 2)\n", synth / synthBase);
    return 0;
}
