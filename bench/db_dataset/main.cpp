// bench_db_dataset [rows]
// Creates a throw-away embedded database with a pupils table of <rows> rows
// (default 20000), then times: filling it with one prepared statement, opening
// the list as an editing dataset, a full walk with locate, and saving 1000
// cached changes. Prints one line per step.

#include "platform/db/FbDataSet.h"
#include "platform/db/FbRuntime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace tlm::db;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 through toInt, and the table stays empty.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    FbRuntime::configure(dir.filePath("fbroot"));
    FbCreateParams p;
    p.path = dir.filePath("bench.fdb");
    p.userName = "TELMORA";
    FbDatabase::createDatabase(p);
    FbDatabase db;
    db.setDatabaseName(p.path);
    db.setUserName("TELMORA");
    db.open();
    // One transaction serves every step; commitRetaining commits but keeps it open for the
    // statement and the dataset.
    FbTransaction tr(&db);
    db.executeImmediate("create table F_ELE (ELEID integer not null primary key, "
                        "ELENOM char(25), ELEPRE char(25), DIVCOD char(5), ELEDATNAIS date, "
                        "DIVERS char(100), UAARNE char(8), PRESENT char(1))",
                        &tr);
    tr.commitRetaining();

    QElapsedTimer t;
    // Each line reports the time since the previous restart, so it covers only its own step.
    auto report = [&t](const char *what, int n) {
        std::printf("%-34s %8d rows %8lld ms\n", what, n, static_cast<long long>(t.restart()));
    };
    t.start();
    FbStatement ins(&db, &tr);
    // Prepared once and run for each row with new parameters.
    ins.setSql("insert into F_ELE values (:ID, :NOM, :PRE, :DIV, :NAIS, :DIVERS, :E, 'O')");
    for (int i = 1; i <= rows; ++i) {
        ins.setParam("ID", i);
        // Names repeat every 997 rows, so the ELENOM order has ties broken by ELEPRE.
        ins.setParam("NOM", QStringLiteral("NOM%1").arg(i % 997));
        ins.setParam("PRE", QStringLiteral("Prénom %1").arg(i));
        ins.setParam("DIV", QStringLiteral("%1A").arg(i % 7));
        ins.setParam("NAIS", QDate(2010, 1, 1).addDays(i % 3000));
        ins.setParam("DIVERS", QStringLiteral("Données diverses"));
        // Every row gets the same establishment, so the dataset opens all rows.
        ins.setParam("E", "0750001A");
        ins.execute();
    }
    tr.commitRetaining();
    report("insert (prepared statement)", rows);

    FbDataSet ds(&db, &tr);
    ds.setSelectSql("select * from F_ELE where UAARNE=:NoEtab order by ELENOM, ELEPRE");
    // OLD_ELEID is the key as read, so the update finds the row whatever was edited.
    ds.setModifySql("update F_ELE set ELEPRE=:ELEPRE where ELEID=:OLD_ELEID");
    ds.setParam("NoEtab", "0750001A");
    ds.open();
    report("open editing dataset", ds.recordCount());

    int found = 0;
    for (int i = 0; i < 200; ++i)
        found += ds.locate("ELEPRE", QStringLiteral("prénom %1").arg(rows - i), FbLocateOption::CaseInsensitive);
    report("200 locates (case-insensitive)", found);

    ds.first();
    // Edits stay cached in the dataset until applyUpdates writes them; the loop stops early if
    // there are fewer than 1000 rows.
    for (int i = 0; i < 1000 && !ds.eof(); ++i) {
        ds.edit();
        ds.setValue("ELEPRE", QStringLiteral("Changé %1").arg(i));
        ds.post();
        ds.next();
    }
    ds.applyUpdates();
    tr.commitRetaining();
    report("1000 cached edits applied", 1000);
    // Refresh runs the select again and times a full reread after the changes.
    ds.refresh();
    report("refresh", ds.recordCount());
    tr.commit();
    db.close();
    return 0;
}
