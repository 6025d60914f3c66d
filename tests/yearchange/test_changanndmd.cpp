// The school-year change without its window, on a seeded database: school
// year 2006, history 2001 to 2005, visits with every kind of child row of
// present, departed and external people. What is archived, what is removed,
// the guard against a second run, and failures and cancels that must leave
// every table exactly as it was.

#include "core/ETelmora.h"
#include "platform/db/FbStatement.h"
#include "support/TableDump.h"
#include "support/TestDatabase.h"
#include "yearchange/ChangAnn_dmd.h"

#include <QtTest>

using namespace tlm;
using tlm::test::TestDatabase;
using tlm::yearchange::ChangAnnObserver;
using tlm::yearchange::ChangAnnResult;
using tlm::yearchange::TdmdChangAnn;

namespace {

const QString kRne = QStringLiteral("0690001A");

// The seeded database and a second attachment, as the program has its own.
struct Seed
{
    TestDatabase tdb;
    db::FbDatabase app;
    int nurse = 0;
    int pupil = 0, handPupil = 0, gonePupil = 0;   // PRESENT O, A, N
    int staff = 0, external = 0, goneStaff = 0;    // PRESENT O, E, N
    int visitFull = 0, visitErroneous = 0, visitHand = 0, visitGone = 0;
    int visitStaff = 0, visitExternal = 0, visitGoneStaff = 0;

    Seed()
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

        tdb.addActivity(1, nurse, QDate(2006, 10, 3), QStringLiteral("Sommeil"), tdb.addProject(QStringLiteral("Hygiène")));
        const int otherNurse = tdb.addHealthStaff(QStringLiteral("MARTIN"), QStringLiteral("Berthe"));
        tdb.addActivity(6, otherNurse, QDate(2006, 10, 4), QStringLiteral("Réunion"));

        app.setDatabaseName(tdb.databasePath());
        app.setUserName(QStringLiteral("TELMORA"));
        app.setPassword(QStringLiteral("telmora"));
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
    QString dump() { return test::dumpTables(tdb.db()); }
    qint64 visitNumbering() { return test::generatorValue(tdb.db(), QStringLiteral("PASSAGE_ID")); }

    // A test trigger that makes one statement of the change fail.
    void injectFailure(const QString &table, const QString &event)
    {
        auto &db = tdb.db();
        db.executeImmediate(QStringLiteral("CREATE EXCEPTION E_INJECTED 'injected failure'"));
        tdb.commit();
        db.executeImmediate(QStringLiteral("CREATE TRIGGER T_INJECTED FOR ") + table +
                            QStringLiteral(" BEFORE ") + event +
                            QStringLiteral(" AS BEGIN EXCEPTION E_INJECTED; END"));
        tdb.commit();
    }
};

int count(Seed &s, const QString &table)
{
    return s.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

class TestChangAnnDmd : public QObject
{
    Q_OBJECT

private slots:
    void changeArchivesRemovesAndOpensTheNewYear()
    {
        Seed s;
        QVERIFY(s.tdb.isValid());
        const int histBefore = count(s, QStringLiteral("H_PASSAG"));
        const QString dumpBefore = s.dump();
        TdmdChangAnn dmd(&s.app);
        QCOMPARE(dmd.presentPupils().size(), 2);
        QCOMPARE(dmd.presentStaff().size(), 2);
        QCOMPARE(dmd.departedPupils(), QVector<int>{s.gonePupil});
        QCOMPARE(dmd.departedStaff(), QVector<int>{s.goneStaff});

        QStringList seen;
        ChangAnnObserver o;
        o.phaseStarted = [&](const QString &caption, int max) { seen << QStringLiteral("%1 /%2").arg(caption).arg(max); };
        int steps = 0;
        o.stepDone = [&](int) { ++steps; return false; };
        o.committing = [&] { seen << QStringLiteral("commit"); };
        QCOMPARE(dmd.execute(2006, o), ChangAnnResult::Done);
        QCOMPARE(seen, (QStringList{QStringLiteral("Historisation des passages ... /4"),
                                    QStringLiteral("Prise en compte des personnes ayant quitté le ou les établissements ... /2"),
                                    QStringLiteral("Réinitialisation des données pour la nouvelle année scolaire ... /10"),
                                    QStringLiteral("commit")}));
        QCOMPARE(steps, 4 + 2 + 10);
        QVERIFY(!test::firstDifference(dumpBefore, s.dump()).isEmpty());  // the dump sees a change

        // The 2006 visits of present people (nature E and external staff
        // included), under new numbers; none of the people who left.
        const auto archived = s.rows(QStringLiteral(
            "select PERSNUM, PNAT, PERSCAT, PNUM, PSY, PSD, PNP, POBS, IMIFME, UAARNE, PDA, PHA, PHD "
            "from H_PASSAG where ANNEE='2006' order by PNUM"));
        QList<int> persons;
        for (const auto &r : archived)
            persons << r.at(0).toInt();
        QCOMPARE(persons, (QList<int>{s.pupil, s.pupil, s.handPupil, s.staff, s.external}));
        QCOMPARE(archived.at(1).at(1).toString(), QStringLiteral("E"));
        QCOMPARE(archived.at(3).at(2).toString(), QStringLiteral("P"));
        const QVariantList &full = archived.at(0);
        const int h = full.at(3).toInt();
        QVERIFY(h > s.visitGoneStaff);  // a history number, not the visit's
        QCOMPARE(full.mid(4, 6), (QVariantList{QStringLiteral("Maux de tête"), QStringLiteral("Repos"),
                                               QStringLiteral("Notes\r\nsur deux lignes"), QStringLiteral("Observé"),
                                               s.nurse, kRne}));
        QCOMPARE(full.at(10).toDate(), QDate(2006, 11, 7));
        QCOMPARE(full.mid(11, 2), (QVariantList{QStringLiteral("10:00"), QStringLiteral("10:15")}));

        // Its children under the history number.
        QCOMPARE(s.rows(QStringLiteral("select MOTTY, MOTID from H_PASMOT where PNUM=? order by MOTID"), {h}),
                 (QList<QVariantList>{{QStringLiteral("*"), 1}, {QStringLiteral("*"), 4}, {QStringLiteral("*"), 17}}));
        QCOMPARE(s.rows(QStringLiteral("select LIAIID from H_LIAIEL where PNUM=? order by LIAIID"), {h}),
                 (QList<QVariantList>{{3}, {11}}));
        QCOMPARE(s.rows(QStringLiteral("select AVISID, RETOUR, RAPPEL from H_PASAVI where PNUM=? order by AVISID"), {h}),
                 (QList<QVariantList>{{1, QStringLiteral("N"), QDateTime(QDate(2006, 12, 1), QTime(0, 0))},
                                      {2, QStringLiteral("N"), QVariant()}}));
        QCOMPARE(s.rows(QStringLiteral("select DISPI, DISPDD, DISPDF, DISPMF from H_DISPEL where PNUM=? order by DISPI"), {h}),
                 (QList<QVariantList>{{3, QDateTime(QDate(2006, 11, 7), QTime(0, 0)),
                                       QDateTime(QDate(2006, 11, 21), QTime(0, 0)), QStringLiteral("02")},
                                      {5, QDateTime(QDate(2006, 11, 8), QTime(0, 0)), QVariant(), QStringLiteral("01")}}));
        QCOMPARE(s.rows(QStringLiteral("select ELEID, IMCPOIDS, IMCTAILLE from H_IMC where PNUM=?"), {h}),
                 (QList<QVariantList>{{s.pupil, QStringLiteral("41,5"), QStringLiteral("1,52")}}));
        QCOMPARE(s.rows(QStringLiteral("select DEPOUIE, DEPVUE, DEPTYP, DEPI from H_DEPINF where PNUM=?"), {h}),
                 (QList<QVariantList>{{QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("02"), QStringLiteral("O")}}));

        // History: 2001 gone, 2002 to 2005 kept, the odd year kept; nothing
        // left of the people who left.
        QCOMPARE(s.rows(QStringLiteral("select ANNEE, count(*) from H_PASSAG where PERSNUM=? group by ANNEE order by ANNEE"), {s.pupil}),
                 (QList<QVariantList>{{QStringLiteral("2002"), 1}, {QStringLiteral("2003"), 1}, {QStringLiteral("2004"), 1},
                                      {QStringLiteral("2005"), 1}, {QStringLiteral("2006"), 2}, {QStringLiteral("ABCD"), 1}}));
        QCOMPARE(s.scalar(QStringLiteral("select count(*) from H_PASSAG where PERSNUM in (?, ?)"), {s.gonePupil, s.goneStaff}).toInt(), 0);
        QCOMPARE(count(s, QStringLiteral("H_PASSAG")), histBefore - 1 - 3 + 5);
        // No orphan child row in the history.
        for (const char *child : {"H_PASMOT", "H_LIAIEL", "H_PASAVI", "H_DISPEL", "H_IMC", "H_DEPINF"})
            QCOMPARE(s.scalar(QStringLiteral("select count(*) from %1 C where not exists "
                                             "(select 1 from H_PASSAG P where P.PNUM = C.PNUM)").arg(QLatin1String(child))).toInt(), 0);

        // The current year is empty, activities and projects of every nurse too.
        for (const char *table : {"F_PASSAG", "F_PASMOT", "F_PASAR", "F_LIAIEL", "F_ACC", "F_DISPEL", "F_DEPINF",
                                  "F_IMC", "F_PASAVI", "F_ACT", "F_PROJ"})
            QVERIFY2(count(s, QLatin1String(table)) == 0, table);
        QCOMPARE(s.scalar(QStringLiteral("select ANNEE from F_VERSION")).toString(), QStringLiteral("2007"));
        QCOMPARE(s.tdb.nextId(QStringLiteral("INC_PASSAGE_ID")), 1);

        // The pupil who left is gone with his sheets; the others keep theirs,
        // marked 'N'. Staff who left are gone, external staff stay.
        QCOMPARE(s.rows(QStringLiteral("select ELEID from F_ELE order by ELEID")), (QList<QVariantList>{{s.pupil}, {s.handPupil}}));
        QCOMPARE(s.rows(QStringLiteral("select ELEID, ELFIFM from F_ELFI order by ELEID")),
                 (QList<QVariantList>{{s.pupil, QStringLiteral("N")}, {s.handPupil, QStringLiteral("N")}}));
        for (const char *table : {"F_PATH", "F_VACCEL"})
            QCOMPARE(s.scalar(QStringLiteral("select count(*) from %1 where ELEID=?").arg(QLatin1String(table)), {s.gonePupil}).toInt(), 0);
        QCOMPARE(count(s, QStringLiteral("F_PATH")), 2);
        QCOMPARE(s.rows(QStringLiteral("select INDID from F_IND order by INDID")), (QList<QVariantList>{{s.staff}, {s.external}}));
    }

    // The guard: a working context still on 2006 after the change, or a year
    // without any visit to archive.
    void secondRunChangesNothing_data()
    {
        QTest::addColumn<bool>("withVisits");
        QTest::newRow("history of the year present") << true;
        QTest::newRow("no visit archived, year already moved") << false;
    }
    void secondRunChangesNothing()
    {
        QFETCH(bool, withVisits);
        Seed s;
        if (!withVisits) {
            s.tdb.db().execute(QStringLiteral("delete from F_PASSAG"));
            s.tdb.commit();
        }
        {
            TdmdChangAnn first(&s.app);
            QCOMPARE(first.execute(2006), ChangAnnResult::Done);
        }
        // A new visit of the new year must not be archived under 2006.
        TestDatabase::Visit v;
        v.rne = kRne;
        v.persnum = s.pupil;
        v.date = QDate(2007, 9, 5);
        v.motifs = {4};
        s.tdb.addVisit(v);
        const QString before = s.dump();
        const qint64 numbering = s.visitNumbering();
        TdmdChangAnn second(&s.app);
        QCOMPARE(second.execute(2006), ChangAnnResult::AlreadyDone);
        const QString diff = test::firstDifference(before, s.dump());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(s.visitNumbering(), numbering);
    }

    // A failure in any phase rolls the whole change back: every table as it
    // was and the visit numbering where it was (the reset of phase 3 is undone).
    void failureLeavesTheDatabaseAsBefore_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("message");
        QTest::newRow("archiving a reason") << "H_PASMOT" << "INSERT" << "Erreur pendant l'historisation des passages";
        QTest::newRow("removing a person who left")
            << "H_PASSAG" << "DELETE" << "Erreur pendant la suppression des personnes ayant quitté le ou les établissements";
        QTest::newRow("moving the year, after the numbering reset")
            << "F_VERSION" << "UPDATE" << "Erreur pendant la réinitialisation des données pour la nouvelle année scolaire";
    }
    void failureLeavesTheDatabaseAsBefore()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(QString, message);
        Seed s;
        s.injectFailure(table, event);
        const QString before = s.dump();
        const qint64 numbering = s.visitNumbering();
        QVERIFY(numbering > 0);
        TdmdChangAnn dmd(&s.app);
        QString raised;
        try {
            dmd.execute(2006);
        } catch (const ETelmora &e) {
            raised = e.message();
        }
        QCOMPARE(raised, message);
        QVERIFY2(dmd.failureCause().contains(QStringLiteral("injected failure")), qPrintable(dmd.failureCause()));
        const QString diff = test::firstDifference(before, s.dump());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(s.visitNumbering(), numbering);
        QVERIFY(!dmd.IBtrnChangAnn.inTransaction());
    }

    // Cancel at a step of each phase: nothing changed, and a new run then
    // goes through.
    void cancelLeavesTheDatabaseAsBefore_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("atStep");
        QTest::newRow("archiving, first person") << 1 << 1;
        QTest::newRow("people who left") << 2 << 2;
        QTest::newRow("reset, last step before the commit") << 3 << 10;
    }
    void cancelLeavesTheDatabaseAsBefore()
    {
        QFETCH(int, phase);
        QFETCH(int, atStep);
        Seed s;
        const QString before = s.dump();
        const qint64 numbering = s.visitNumbering();
        {
            TdmdChangAnn dmd(&s.app);
            int current = 0;
            bool committing = false;
            ChangAnnObserver o;
            o.phaseStarted = [&](const QString &, int) { ++current; };
            o.stepDone = [&](int position) { return current == phase && position == atStep; };
            o.committing = [&] { committing = true; };
            QCOMPARE(dmd.execute(2006, o), ChangAnnResult::Cancelled);
            QVERIFY(!committing);
        }
        const QString diff = test::firstDifference(before, s.dump());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(s.visitNumbering(), numbering);

        TdmdChangAnn again(&s.app);
        QCOMPARE(again.execute(2006), ChangAnnResult::Done);
        QCOMPARE(s.scalar(QStringLiteral("select ANNEE from F_VERSION")).toString(), QStringLiteral("2007"));
    }

    void creationFailsWithoutTheDatabase()
    {
        db::FbDatabase closed;
        QString raised;
        try {
            TdmdChangAnn dmd(&closed);
        } catch (const ETelmora &e) {
            raised = e.message();
        }
        QCOMPARE(raised, QStringLiteral("Problème à l'initialisation du changement d'année"));
    }
};

QTEST_GUILESS_MAIN(TestChangAnnDmd)
#include "test_changanndmd.moc"
