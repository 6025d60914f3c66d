// Opens the pupils list of an establishment of 2,000 pupils and 15,000 visits
// and sorts it by accidents; prints the times (run by hand, not by ctest).

#include "core/Main_dmd.h"
#include "people/Eleve_dmd.h"
#include "platform/db/FbRuntime.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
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
        db.execute(QStringLiteral("insert into F_ELE (ELEID,ELENOM,ELEPRE,UAARNE,PRESENT,DIVCOD) values (?,?,?,?,'O','6A')"),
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
    tlm::people::TdmdEleve list(&dmd, rne);
    list.showProgress = false;
    QElapsedTimer t;
    t.start();
    list.openAll();
    std::printf("open (2000 pupils, 15000 visits): %lld ms\n", t.restart());
    int total = 0;
    for (list.IBdtsList.first(); !list.IBdtsList.eof(); list.IBdtsList.next())
        total += list.IBdtsList.value(QStringLiteral("HISTO")).toInt();
    std::printf("read every indicator: %lld ms (visits counted %d)\n", t.restart(), total);
    list.setSort(7);
    std::printf("sort by accidents (T_ELE filled): %lld ms\n", t.restart());
    list.refresh();
    std::printf("refresh with the sort active: %lld ms\n", t.restart());
    return 0;
}
