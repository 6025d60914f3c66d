#pragma once
// The seeded database of the school-year change tests: school year 2006,
// history 2001 to 2005 (and a row whose year is not a number), visits with
// every kind of child row of present, hand-entered, departed and external
// people, medical sheets, activities and projects; a second attachment for
// the code under test, as the program has its own; the table dump and a test
// trigger that makes one statement fail.

#include "platform/db/FbDatabase.h"
#include "support/TableDump.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QtTest>

namespace tlm::yearchangetest {

using tlm::test::TestDatabase;

inline const QString kRne = QStringLiteral("0690001A");

// The seeded database and a second attachment, as the program has its own.
struct Seed
{
    TestDatabase tdb;
    tlm::db::FbDatabase app;
    int nurse = 0;
    int pupil = 0, handPupil = 0, gonePupil = 0; // PRESENT O, A, N
    int staff = 0, external = 0, goneStaff = 0;  // PRESENT O, E, N
    int visitFull = 0, visitErroneous = 0, visitHand = 0, visitGone = 0;
    int visitStaff = 0, visitExternal = 0, visitGoneStaff = 0;

    // attachApp=false: the code under test makes its own connection.
    explicit Seed(bool attachApp = true)
    {
        auto &db = tdb.db();
        tdb.setSchoolYear(QStringLiteral("2006"));
        tdb.addEtab(kRne, QStringLiteral("Collège Jean Moulin"));
        nurse = tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));

        TestDatabase::Pupil p;
        p.rne = kRne;
        p.nom = QStringLiteral("PRESENT");
        pupil = tdb.addPupil(p);
        p.nom = QStringLiteral("SAISI");
        p.present = QStringLiteral("A");
        handPupil = tdb.addPupil(p);
        p.nom = QStringLiteral("PARTI");
        p.present = QStringLiteral("N");
        gonePupil = tdb.addPupil(p);
        TestDatabase::Staff s;
        s.rne = kRne;
        staff = tdb.addStaff(s);
        s.nom = QStringLiteral("EXTERNE");
        s.present = QStringLiteral("E");
        external = tdb.addStaff(s);
        s.nom = QStringLiteral("PARTIE");
        s.present = QStringLiteral("N");
        goneStaff = tdb.addStaff(s);

        for (int id : {pupil, handPupil, gonePupil}) {
            tdb.addInfirmarySheet(id, true, false, false);
            tdb.addPathologySheet(id, QStringLiteral("pollen"), QString());
            tdb.addVaccination(id, 1, QDate(2005, 5, 2), QStringLiteral("R1"));
        }
        db.execute(QStringLiteral("update F_ELFI set ELFIFM='O'"));

        // The current year's visits.
        TestDatabase::Visit v;
        v.rne = kRne;
        v.nurse = nurse;
        v.date = QDate(2006, 11, 7);
        v.persnum = pupil;
        v.division = QStringLiteral("6A");
        v.symptomes = QStringLiteral("Maux de tête");
        v.soins = QStringLiteral("Repos");
        v.motifs = {4, 17};
        v.liaisons = {12, 3};
        v.aRevoir = {QStringLiteral("01")};
        v.avis = {1, 2};
        v.accident = TestDatabase::Accident{};
        TestDatabase::Dispense d;
        d.debut = QDate(2006, 11, 7);
        d.fin = QDate(2006, 11, 21);
        v.dispenses = {d};
        v.poids = QStringLiteral("41,5");
        v.taille = QStringLiteral("1,52");
        v.depistage = true;
        visitFull = tdb.addVisit(v);
        // Notice 1 has a reminder date, notice 2 none; a second exemption
        // without an end date; a weight row of another pupil on this visit.
        db.execute(QStringLiteral("update F_PASAVI set RAPPEL=? where PNUM=? and AVISID=1"),
                   {QDate(2006, 12, 1), visitFull});
        db.execute(QStringLiteral("update F_PASSAG set PNP=?, POBS=?, IMIFME=? where PNUM=?"),
                   {QStringLiteral("Notes\r\nsur deux lignes"), QStringLiteral("Observé"), nurse, visitFull});
        db.execute(QStringLiteral("insert into F_DISPEL (DISPI,PNUM,DISPDD,DISPDF,DISPMF) values (5,?,?,NULL,'01')"),
                   {visitFull, QDate(2006, 11, 8)});
        db.execute(QStringLiteral("insert into F_IMC (PNUM,ELEID,IMCPOIDS,IMCTAILLE) values (?,?,'30','1,30')"),
                   {visitFull, handPupil});
        tdb.commit();

        TestDatabase::Visit e;
        e.rne = kRne;
        e.date = QDate(2007, 1, 9);
        e.persnum = pupil;
        e.nature = QStringLiteral("E");
        e.motifs = {4};
        visitErroneous = tdb.addVisit(e);
        e.nature = QStringLiteral("P");
        e.persnum = handPupil;
        visitHand = tdb.addVisit(e);
        e.persnum = gonePupil;
        e.liaisons = {1};
        visitGone = tdb.addVisit(e);
        e.perscat = QStringLiteral("P");
        e.persnum = staff;
        visitStaff = tdb.addVisit(e);
        e.persnum = external;
        visitExternal = tdb.addVisit(e);
        e.persnum = goneStaff;
        visitGoneStaff = tdb.addVisit(e);

        // History 2001 to 2005 of the present pupil and of both who left,
        // and a row whose year is not a number.
        for (int year = 2001; year <= 2005; ++year)
            addHistory(pupil, QString::number(year));
        addHistory(gonePupil, QStringLiteral("2004"));
        addHistory(gonePupil, QStringLiteral("2005"));
        addHistory(goneStaff, QStringLiteral("2005"), QStringLiteral("P"));
        addHistory(pupil, QStringLiteral("ABCD"));

        tdb.addActivity(1, nurse, QDate(2006, 10, 3), QStringLiteral("Sommeil"),
                        tdb.addProject(QStringLiteral("Hygiène")));
        const int otherNurse = tdb.addHealthStaff(QStringLiteral("MARTIN"), QStringLiteral("Berthe"));
        tdb.addActivity(6, otherNurse, QDate(2006, 10, 4), QStringLiteral("Réunion"));

        app.setDatabaseName(tdb.databasePath());
        app.setUserName(QStringLiteral("TELMORA"));
        app.setPassword(QStringLiteral("telmora"));
        if (attachApp)
            app.open();
    }

    // One history visit with one row of every child table.
    int addHistory(int persnum, const QString &annee, const QString &cat = QStringLiteral("E"))
    {
        auto &db = tdb.db();
        const int h = tdb.nextId(QStringLiteral("INC_PASSHIST_ID"));
        db.execute(QStringLiteral("insert into H_PASSAG (PNUM,PERSNUM,PERSCAT,PDA,PHA,PNAT,ANNEE,UAARNE) "
                                  "values (?,?,?,?,'09:00','P',?,?)"),
                   {h, persnum, cat, QDate(2003, 3, 3), annee, kRne});
        db.execute(QStringLiteral("insert into H_PASMOT (PNUM,MOTTY,MOTID) values (?,'*',4)"), {h});
        db.execute(QStringLiteral("insert into H_LIAIEL (PNUM,LIAIID) values (?,3)"), {h});
        db.execute(QStringLiteral("insert into H_PASAVI (PNUM,AVISID,RETOUR) values (?,1,'N')"), {h});
        db.execute(QStringLiteral("insert into H_DISPEL (PNUM,DISPI,DISPDD,DISPDF) values (?,3,?,?)"),
                   {h, QDate(2003, 3, 3), QDate(2003, 3, 10)});
        db.execute(QStringLiteral("insert into H_IMC (PNUM,ELEID,IMCPOIDS) values (?,?,'35')"), {h, persnum});
        db.execute(QStringLiteral("insert into H_DEPINF (PNUM,DEPOUIE) values (?,'E')"), {h});
        tdb.commit();
        return h;
    }

    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        tdb.commit();
        return tdb.db().selectValue(sql, values);
    }
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {})
    {
        tdb.commit();
        return tdb.db().selectRows(sql, values);
    }
    QString dump() { return tlm::test::dumpTables(tdb.db()); }
    qint64 visitNumbering() { return tlm::test::generatorValue(tdb.db(), QStringLiteral("PASSAGE_ID")); }

    // A test trigger on one statement of the change: by default it fails.
    void injectFailure(const QString &table, const QString &event, const QString &when = QStringLiteral("BEFORE"),
                       const QString &body = QStringLiteral("EXCEPTION E_INJECTED;"))
    {
        auto &db = tdb.db();
        db.executeImmediate(QStringLiteral("CREATE EXCEPTION E_INJECTED 'injected failure'"));
        tdb.commit();
        db.executeImmediate(
            QStringLiteral("CREATE TRIGGER T_INJECTED FOR %1 %2 %3 AS BEGIN %4 END").arg(table, when, event, body));
        tdb.commit();
    }
};

inline int count(Seed &s, const QString &table)
{
    return s.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace tlm::yearchangetest
