// Opens the pupils list of an establishment of 2,000 pupils and 15,000 visits
// and sorts it by accidents, against one statement computing the same seven
// indicators; prints the times and, last, their ratio (run by hand:
//   build/bench/people_list/bench_people_list [rounds] [refresh]).

#include "core/Main_dmd.h"
#include "people/Eleve_dmd.h"
#include "platform/db/FbRuntime.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {
// CPU time of the process (the embedded engine runs in it), shown beside the
// wall clock: the ratio is taken on the wall clock, which also counts the
// database's synchronous writes.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // "refresh": also times a refresh with the sort active (not in the ratio).
    const bool measureRefresh = argc > 2 && QByteArray(argv[2]) == "refresh";
    QTemporaryDir fbroot;
    tlm::db::FbRuntime::configure(fbroot.filePath(QStringLiteral("fbroot")));
    qputenv("TELMORA_FBDIRECT_ROOT_SET", "1");
    tlm::test::TestDatabase tdb;
    if (!tdb.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(tdb.error()));
        return 1;
    }
    const QString rne = QStringLiteral("0330001A");
    tdb.addEtab(rne, QStringLiteral("Collège"));
    auto &db = tdb.db();
    for (int i = 1; i <= 2000; ++i)
        db.execute(
            QStringLiteral("insert into F_ELE (ELEID,ELENOM,ELEPRE,UAARNE,PRESENT,DIVCOD) values (?,?,?,?,'O','6A')"),
            {i, QStringLiteral("NOM%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("P"), rne});
    for (int v = 1; v <= 15000; ++v) {
        db.execute(QStringLiteral("insert into F_PASSAG (PNUM,PERSNUM,PERSCAT,PNAT,UAARNE,PDA) values (?,?,'E',?,?,?)"),
                   {v, 1 + v % 2000, v % 50 == 0 ? QStringLiteral("E") : QStringLiteral("P"), rne, QDate(2025, 1, 6)});
        if (v % 10 == 0)
            db.execute(QStringLiteral("insert into F_ACC (PNUM,ACCDATE,ACCHEURE) values (?,?,'10:00')"),
                       {v, QDate(2025, 1, 6)});
    }
    tdb.commit();

    tlm::core::TdmdMain dmd;
    dmd.setDatabaseName(tdb.databasePath());
    dmd.Connect();

    // Baseline: one statement computing the same seven indicators for the
    // same pupils, in the order of the accident sort, every row read.
    auto baseline = [&] {
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMs();
        tlm::db::FbTransaction tr(&dmd.IBTelmora);
        tlm::db::FbStatement st(&dmd.IBTelmora, &tr);
        st.setSql(QStringLiteral(
            "select"
            " (select COUNT(*) from F_PASSAG P where P.PERSNUM=E.ELEID and P.PNAT<>'E') HISTO,"
            " (select COUNT(*) from F_ACC A join F_PASSAG P on A.PNUM=P.PNUM"
            "   where P.PERSNUM=E.ELEID and P.PNAT<>'E') ACCIDENT,"
            " (select COUNT(*) from H_PASSAG H where H.PERSNUM=E.ELEID) ANNPREC,"
            " (select first 1 F.ELFIPU || F.ELFIPAI || F.ELFIHAND from F_ELFI F where F.ELEID=E.ELEID) FICHINF,"
            " (select first 1 F.PATHALLE || F.PATHMEDI from F_PATH F where F.ELEID=E.ELEID) FICHPAT,"
            " case when exists (select 1 from F_VACCEL V where V.ELEID=E.ELEID) then '*' else '' end VACCIN,"
            " case when exists (select 1 from F_PASAR R join F_PASSAG P on R.PNUM=P.PNUM"
            "   where P.PERSNUM=E.ELEID and P.PNAT<>'E') then '*' else '' end AREVOIR,"
            " E.* from F_ELE E where E.UAARNE=:NoEtab and E.PRESENT<>'N' order by 2 desc, E.ELENOM, E.ELEPRE"));
        st.setParam(QStringLiteral("NoEtab"), rne);
        st.execute();
        int rows = 0, accidents = 0;
        while (st.next()) {
            ++rows;
            accidents += st.value(QStringLiteral("ACCIDENT")).toInt();
        }
        st.close();
        tr.commit();
        const qint64 ms = t.elapsed();
        std::printf("  baseline, one statement (%d pupils, %d accidents): %lld ms (CPU %.0f ms)\n", rows, accidents, ms,
                    cpuMs() - cpu0);
        return ms;
    };

    // The list as a nurse opens it, then sorted by accidents (the work
    // table filled from the indicators computed at opening).
    struct ListTimes
    {
        qint64 open = 0, sort = 0;
    };
    auto list = [&] {
        ListTimes r;
        tlm::people::TdmdEleve list(&dmd, rne);
        list.showProgress = false;
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMs();
        list.openAll();
        r.open = t.restart();
        list.setSort(7);
        r.sort = t.restart();
        const double cpu = cpuMs() - cpu0;
        int total = 0;
        for (list.IBdtsList.first(); !list.IBdtsList.eof(); list.IBdtsList.next())
            total += list.IBdtsList.value(QStringLiteral("ACCIDENT")).toInt();
        const qint64 read = t.restart();
        std::printf("  list: open %lld ms + sort by accidents %lld ms = %lld ms (CPU %.0f ms); every indicator then "
                    "read: %lld ms, accidents counted %d\n",
                    r.open, r.sort, r.open + r.sort, cpu, read, total);
        if (measureRefresh) {
            list.refresh();
            std::printf("  refresh with the sort active: %lld ms\n", t.restart());
        }
        return r;
    };

    // The work table exists on every database after its first use: it is
    // made once here, outside the measure.
    {
        tlm::people::TdmdEleve first(&dmd, rne);
        first.showProgress = false;
        first.openAll();
        first.close();
    }

    // Rounds alternate which side runs first; the best of each side counts
    // (the machine is shared: the best round is the least disturbed one).
    qint64 bestBaseline = std::numeric_limits<qint64>::max();
    ListTimes bestList{std::numeric_limits<qint64>::max() / 2, std::numeric_limits<qint64>::max() / 2};
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        qint64 b = 0;
        ListTimes l;
        if (round % 2) {
            b = baseline();
            l = list();
        } else {
            l = list();
            b = baseline();
        }
        bestBaseline = std::min(bestBaseline, b);
        if (l.open + l.sort < bestList.open + bestList.sort)
            bestList = l;
    }
    std::printf("best of %d rounds: baseline %lld ms, list open %lld ms + sort %lld ms = %lld ms\n", rounds,
                bestBaseline, bestList.open, bestList.sort, bestList.open + bestList.sort);
    std::printf("ratio (open + sort) / baseline: %.2f (goal <= 1.5)\n",
                double(bestList.open + bestList.sort) / double(std::max<qint64>(bestBaseline, 1)));
    return 0;
}
