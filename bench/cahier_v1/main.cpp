// Prepares the log book, volume 1, for one month of an establishment of
// 15,000 visits (the earlier visits counted for the previous totals) and lays
// out parts 1 and 2; the baseline reads the same month the old way, one detail
// query per visit and table, and one count per total row for the previous
// totals. Prints the times and their ratio last (run by hand, not by ctest).

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "core/Main_dmd.h"
#include "platform/db/FbQuery.h"
#include "platform/db/FbRuntime.h"
#include "platform/report/Render.h"
#include "reports/ImpCahierV1_dmd.h"
#include "support/TestDatabase.h"

using namespace tlm;

namespace {

// The month read visit by visit: the detail tables and the person of each visit.
int visitByVisit(core::TdmdMain &main, const QString &rne, const QDate &from, const QDate &to)
{
    // Every query of the baseline runs in this one transaction, so the whole read sees one
    // snapshot with no commit between queries.
    db::FbTransaction tr(&main.IBTelmora);
    db::FbQuery visits(&main.IBTelmora, &tr);
    // Visits of nature 'E' are left out; in the generated data that is every fiftieth visit.
    visits.setSql(QStringLiteral("select * from F_PASSAG where UAARNE=:NoEtab and PNAT<>'E' and PDA between :Jour1 "
                                 "and :Jour2 order by PDA, PHA"));
    visits.setParam(QStringLiteral("NoEtab"), rne);
    visits.setParam(QStringLiteral("Jour1"), from);
    visits.setParam(QStringLiteral("Jour2"), to);
    visits.open();
    // The parameter names PNUM and PERSNUM are also F_PASSAG columns, so each query is filled from
    // the current visit row. For March 2025 the month holds visits 9001 to 10550; without the 31
    // 'E' visits that leaves 1519 visits, and 6 queries each gives 9114 queries.
    const char *details[] = {"select * from F_PASMOT where PNUM=:PNUM and MOTTY='*'",
                             "select * from F_LIAIEL where PNUM=:PNUM",
                             "select * from F_PASAR where PNUM=:PNUM",
                             "select * from F_DEPINF where PNUM=:PNUM",
                             "select ELENOM,ELEPRE,ELEDATNAIS from F_ELE where ELEID=:PERSNUM",
                             "select AINOMU,AIPREN,PRESENT from F_IND where INDID=:PERSNUM"};
    int rows = 0;
    for (visits.first(); !visits.eof(); visits.next())
        for (const char *sql : details) {
            // A new query for each statement, so each detail is prepared and run on its own; that
            // per-visit cost is what the baseline measures.
            db::FbQuery q(&main.IBTelmora, &tr);
            q.setSql(QString::fromLatin1(sql));
            for (const QString &p : q.paramNames())
                q.setParam(p, visits.value(p));
            q.open();
            rows += q.recordCount();
        }
    // One count per total row for the previous totals (about fifty).
    for (int k = 0; k < int(reports::allTotalRows().size()); ++k) {
        db::FbQuery q(&main.IBTelmora, &tr);
        q.setSql(QStringLiteral("select count(distinct F_PASSAG.PNUM) from F_PASSAG, F_PASMOT where "
                                "F_PASSAG.PNUM=F_PASMOT.PNUM and F_PASSAG.UAARNE=:NoEtab and F_PASSAG.PDA<:Jour and "
                                "F_PASSAG.PNAT<>'E' and F_PASMOT.MOTTY='*' and F_PASMOT.MOTID=:Motif"));
        q.setParam(QStringLiteral("NoEtab"), rne);
        // Jour is the first day of the month, so only visits before it are counted for the
        // previous totals.
        q.setParam(QStringLiteral("Jour"), from);
        q.setParam(QStringLiteral("Motif"), k);
        q.open();
        rows += q.value(0).toInt();
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir fbroot;
    db::FbRuntime::configure(fbroot.filePath(QStringLiteral("fbroot")));
    test::TestDatabase tdb;
    if (!tdb.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(tdb.error()));
        return 1;
    }
    const QString rne = QStringLiteral("0330001A");
    tdb.addEtab(rne, QStringLiteral("Collège"));
    auto &db = tdb.db();
    // 2000 pupils, with birth dates from 2 January 2011 onward, one day apart.
    for (int i = 1; i <= 2000; ++i)
        db.execute(
            QStringLiteral("insert into F_ELE (ELEID,ELENOM,ELEPRE,ELEDATNAIS,UAARNE,PRESENT) values (?,?,?,?,?,'O')"),
            {i, QStringLiteral("NOM%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("P"),
             QDate(2011, 1, 1).addDays(i), rne});
    const QDate first(2024, 9, 2);
    // Fifty visits a day from 2 September 2024: 15000 visits cover 300 days. 1 March 2025 is day
    // 180 (visits 9001 to 9050), and 31 March is day 210 (visits 10501 to 10550).
    for (int v = 1; v <= 15000; ++v) {
        const QDate day = first.addDays((v - 1) / 50);
        db.execute(
            QStringLiteral("insert into F_PASSAG (PNUM,PERSNUM,PERSCAT,PNAT,UAARNE,PDA,PHA,PHD,PAU,DESTID,PELEREG) "
                           "values (?,?,'E',?,?,?,?,'12:00',?,?,'2')"),
            {v, 1 + v % 2000, v % 50 == 0 ? QStringLiteral("E") : QStringLiteral("P"), rne, day,
             QStringLiteral("%1:%2").arg(7 + v % 12, 2, 10, QLatin1Char('0')).arg(v % 60, 2, 10, QLatin1Char('0')),
             v % 17 == 0 ? QStringLiteral("O") : QStringLiteral("N"), 1 + v % 3});
        // One motive per visit, MOTID 19 to 30; every third visit also gets a link row.
        db.execute(QStringLiteral("insert into F_PASMOT (PNUM,MOTID,MOTTY) values (?,?,'*')"), {v, 19 + v % 12});
        if (v % 3 == 0)
            db.execute(QStringLiteral("insert into F_LIAIEL (PNUM,LIAIID) values (?,?)"), {v, 1 + v % 14});
    }
    // Committed before the main data module connects, so its own connection sees the rows.
    tdb.commit();

    core::TdmdMain main;
    main.setDatabaseName(tdb.databasePath());
    main.Connect();
    const QDate from(2025, 3, 1), to(2025, 3, 31);
    QElapsedTimer t;
    t.start();
    const int rows = visitByVisit(main, rne, from, to);
    // restart() returns the baseline time and restarts the clock, so the set-wise time starts at
    // zero.
    const double baseline = double(t.restart());
    std::printf("visit by visit, one month (%d detail rows): %.0f ms\n", rows, baseline);

    reports::TdmdImpCahierV1 dmd(&main, rne);
    dmd.loadOrder();
    dmd.prepare(from, to);
    std::printf("set-wise, one month (%zu visits, %zu earlier): %lld ms\n", dmd.visits().size(),
                dmd.earlierVisits().size(), t.elapsed());
    reports::TdmdImpCahierV1::Heading h{QStringLiteral("01/03/25"), QStringLiteral("31/03/25"), false};
    const report::PageModel part1 = dmd.layoutPart(reports::CahierPart::Part1, h);
    const int pages = part1.pageCount() + dmd.layoutPart(reports::CahierPart::Part2, h).pageCount();
    // The clock was not restarted, so this time includes the preparation and the layout of both
    // parts.
    const double ours = double(t.elapsed());
    // CAHIERV1_PDF=<file> keeps part 1 to look at its pages.
    if (qEnvironmentVariableIsSet("CAHIERV1_PDF"))
        report::exportPdf(part1, qEnvironmentVariable("CAHIERV1_PDF"));
    std::printf("with the layout of parts 1 and 2 (%d pages): %.0f ms\n", pages, ours);
    // Above 1 means set-wise with layout is faster; a zero time prints 0 instead of dividing.
    std::printf("ratio visit by visit / set-wise with layout: %.2f\n", ours > 0 ? baseline / ours : 0.0);
    return 0;
}
