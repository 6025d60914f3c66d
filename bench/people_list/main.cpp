// Opens the pupils list of an establishment of 2,000 pupils and 15,000 visits
// and sorts it by accidents, against one statement computing the same seven
// indicators; prints the times and, last, their ratio (run by hand:
//   build/bench/people_list/bench_people_list).

#include "core/Main_dmd.h"
#include "people/Eleve_dmd.h"
#include "platform/db/FbRuntime.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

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

    // Baseline, in the same run: one statement computing the same seven
    // indicators for the same pupils, in the order of the accident sort,
    // every row read.
    QElapsedTimer t;
    t.start();
    qint64 baseline = 0;
    {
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
        baseline = t.restart();
        std::printf("baseline, one statement (%d pupils, %d accidents): %lld ms\n", rows, accidents, baseline);
    }

    // The work table exists on every database after its first use: it is
    // made once here, outside the measure.
    {
        tlm::people::TdmdEleve first(&dmd, rne);
        first.showProgress = false;
        first.openAll();
        first.close();
    }
    tlm::people::TdmdEleve list(&dmd, rne);
    list.showProgress = false;
    t.restart();
    list.openAll();
    const qint64 open = t.restart();
    std::printf("open (2000 pupils, 15000 visits): %lld ms\n", open);
    list.setSort(7);
    const qint64 sort = t.restart();
    std::printf("sort by accidents (T_ELE filled): %lld ms\n", sort);
    int total = 0;
    for (list.IBdtsList.first(); !list.IBdtsList.eof(); list.IBdtsList.next())
        total += list.IBdtsList.value(QStringLiteral("ACCIDENT")).toInt();
    std::printf("read every indicator: %lld ms (accidents counted %d)\n", t.restart(), total);
    list.refresh();
    std::printf("refresh with the sort active: %lld ms\n", t.restart());
    std::printf("ratio (open + sort) / baseline: %.2f (goal <= 1.5)\n",
                double(open + sort) / double(std::max<qint64>(baseline, 1)));
    return 0;
}
