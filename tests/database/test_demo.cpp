// The demonstration database: plausible, self-consistent and reproducible.
#include "database/demo/DemoGenerator.h"
#include "support/TestDatabase.h"

#include <QtTest>

using tlm::test::TestDatabase;

// Generates demonstration data into fresh fixture databases and checks it twice over: identical
// options must give identical content, and the content must keep the rules the program's queries
// rely on.
class TestDemo : public QObject
{
    Q_OBJECT

    static tlm::demo::DemoOptions smallOptions()
    {
        // Small options with a fixed seed and a fixed today, so each run produces the same rows
        // whatever the clock says. With today at 2025-03-14 the current school year is the one
        // begun in 2024, and two history years give 2022 and 2023.
        tlm::demo::DemoOptions o;
        o.pupils = 80;
        o.visits = 400;
        o.staff = 12;
        o.historyYears = 2;
        o.seed = 7;
        o.today = QDate(2025, 3, 14);
        return o;
    }

    // Everything but the password salts, in a stable order.
    static QString fingerprint(tlm::db::FbDatabase &db)
    {
        QStringList parts;
        // Each query lists its rows in key order, so two databases with equal content give equal
        // text whatever order the rows were inserted in.
        for (const char *sql : {"select PNUM, PDA, PHA, PHD, PNAT, DESTID, PERSNUM, PSY from F_PASSAG order by PNUM",
                                "select PNUM, MOTID from F_PASMOT order by PNUM, MOTID",
                                "select ELEID, ELENOM, ELEPRE, DIVCOD, ELEDATNAIS from F_ELE order by ELEID",
                                "select PNUM, ANNEE, PDA from H_PASSAG order by PNUM"})
            for (const auto &row : db.selectRows(QLatin1String(sql))) {
                // Cells are joined with '|' and rows with newlines; a null cell converts to an
                // empty string, the same as an empty text.
                QStringList cells;
                for (const QVariant &v : row)
                    cells << v.toString();
                parts << cells.join(QLatin1Char('|'));
            }
        return parts.join(QLatin1Char('\n'));
    }

private slots:
    // Compares two separate databases built with the same seed, then requires a different seed to
    // change the result, which also shows the fingerprint is not empty or constant.
    void sameSeedSameDatabase()
    {
        TestDatabase a, b;
        QVERIFY2(a.isValid() && b.isValid(), qPrintable(a.error() + b.error()));
        tlm::demo::generateDemo(a.db(), smallOptions());
        tlm::demo::generateDemo(b.db(), smallOptions());
        QCOMPARE(fingerprint(a.db()), fingerprint(b.db()));
        auto other = smallOptions();
        other.seed = 8;
        TestDatabase c;
        tlm::demo::generateDemo(c.db(), other);
        QVERIFY(fingerprint(a.db()) != fingerprint(c.db()));
    }

    // Checks counts against the options, visit dates against the school year, cross-table rules of
    // the visit record, and the generators left behind for the program.
    void contentIsConsistent()
    {
        TestDatabase f;
        QVERIFY2(f.isValid(), qPrintable(f.error()));
        const auto counts = tlm::demo::generateDemo(f.db(), smallOptions());
        auto &db = f.db();
        auto scalar = [&db](const char *sql) { return db.selectValue(QLatin1String(sql)).toInt(); };
        QCOMPARE(counts.schoolYear, 2024);
        // F_VERSION keeps the year as text, while the returned counts give it as a number.
        QCOMPARE(db.selectValue(QStringLiteral("select ANNEE from F_VERSION")).toString(), QStringLiteral("2024"));
        QCOMPARE(scalar("select COUNT(*) from F_ELE"), 80);
        QCOMPARE(scalar("select COUNT(*) from F_PASSAG"), 400);
        // visits of the school year up to today, on school days
        QVERIFY(db.selectValue(QStringLiteral("select MIN(PDA) from F_PASSAG")).toDate() >= QDate(2024, 9, 2));
        QVERIFY(db.selectValue(QStringLiteral("select MAX(PDA) from F_PASSAG")).toDate() <= QDate(2025, 3, 14));
        // rules of the visit record
        QCOMPARE(scalar("select COUNT(*) from F_PASSAG where PNAT='H' and (PHD is not null or DESTID is not null)"), 0);
        QCOMPARE(scalar("select COUNT(*) from F_PASSAG where PNAT<>'H' and (PHD is null or DESTID is null)"), 0);
        // Every F_ACC accident record needs at least one reason among the accident types, ids up
        // to 8 or id 32.
        QCOMPARE(scalar("select COUNT(*) from F_ACC A where not exists (select 1 from F_PASMOT M where M.PNUM=A.PNUM "
                        "and (M.MOTID<=8 or M.MOTID=32))"),
                 0);
        // Reason 33 on a visit requires one of liaisons 3, 4, 9, 10 or 11 on that same visit.
        QCOMPARE(scalar("select COUNT(*) from F_PASMOT M where M.MOTID=33 and not exists (select 1 from F_LIAIEL L "
                        "where L.PNUM=M.PNUM and L.LIAIID in (3,4,9,10,11))"),
                 0);
        // An F_IMC row must belong to the person whose visit it hangs on.
        QCOMPARE(scalar("select COUNT(*) from F_IMC I join F_PASSAG P on P.PNUM=I.PNUM where I.ELEID<>P.PERSNUM"), 0);
        QCOMPARE(scalar("select COUNT(*) from F_PASSAG P where P.PERSCAT='E' and not exists "
                        "(select 1 from F_ELE E where E.ELEID=P.PERSNUM)"),
                 0);
        QCOMPARE(scalar("select COUNT(*) from F_ELE where DIVCOD not in (select DIVCOD from F_DIV)"), 0);
        // Exactly two F_MIF rows with profession 5 have a login row in F_INFIRM.
        QCOMPARE(scalar("select COUNT(*) from F_MIF M join F_INFIRM I on I.MIFID=M.MIFID where M.PROID=5"), 2);
        QVERIFY(scalar("select COUNT(*) from F_ACT") > 0);
        // history: previous years only
        QCOMPARE(scalar("select COUNT(*) from H_PASSAG where ANNEE not in ('2022','2023')"), 0);
        QVERIFY(scalar("select COUNT(*) from H_PASSAG") > 0);
        // the program numbers on after the generated rows
        QCOMPARE(f.nextId(QStringLiteral("INC_PASSAGE_ID")), 401);
        // F_ELE, F_IND, F_MIF and F_ERE ids come from one counter, so the next id is one past the
        // highest id found in any of the four tables.
        QCOMPARE(f.nextId(QStringLiteral("INC_PERSON_ID")),
                 scalar("select MAX(ID) from (select ELEID as ID from F_ELE union select INDID from F_IND "
                        "union select MIFID from F_MIF union select ERENO from F_ERE)") +
                     1);
        // Archived visits continue their own counter past the highest H_PASSAG number.
        QCOMPARE(f.nextId(QStringLiteral("INC_PASSHIST_ID")), scalar("select MAX(PNUM) from H_PASSAG") + 1);
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "test_demo.moc"
