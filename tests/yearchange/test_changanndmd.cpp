// The school-year change without its window, on the seeded database: what is
// archived, what is removed, the guard against a second run, and failures and
// cancels that must leave every table exactly as it was.

#include "core/ETelmora.h"
#include "platform/db/FbStatement.h"
#include "yearchange/ChangAnnFixture.h"
#include "yearchange/ChangAnn_dmd.h"

#include <QtTest>

using namespace tlm;
using tlm::test::TestDatabase;
using namespace tlm::yearchangetest;
using tlm::yearchange::ChangAnnObserver;
using tlm::yearchange::ChangAnnResult;
using tlm::yearchange::TdmdChangAnn;

class TestChangAnnDmd : public QObject
{
    Q_OBJECT

private slots:
    void changeArchivesRemovesAndOpensTheNewYear()
    {
        Seed s;
        QVERIFY(s.tdb.isValid());
        // The history count before the change; the expected count after the change at the end of
        // the test is computed from it.
        const int histBefore = count(s, QStringLiteral("H_PASSAG"));
        // A dump of every table, compared at the end to prove the change wrote something.
        const QString dumpBefore = s.dump();
        TdmdChangAnn dmd(&s.app);
        // The seed has two present pupils, two present staff, one departed pupil and one departed
        // staff member.
        QCOMPARE(dmd.presentPupils().size(), 2);
        QCOMPARE(dmd.presentStaff().size(), 2);
        QCOMPARE(dmd.departedPupils(), QVector<int>{s.gonePupil});
        QCOMPARE(dmd.departedStaff(), QVector<int>{s.goneStaff});

        QStringList seen;
        ChangAnnObserver o;
        // Each phase reports its caption and its number of steps, recorded as "caption /max".
        o.phaseStarted = [&](const QString &caption, int max) {
            seen << QStringLiteral("%1 /%2").arg(caption).arg(max);
        };
        int steps = 0;
        // Returning false lets the change go on; the cancel test returns true to stop it.
        o.stepDone = [&](int) {
            ++steps;
            return false;
        };
        o.committing = [&] { seen << QStringLiteral("commit"); };
        // The year passed in is 2006, the year being closed.
        QCOMPARE(dmd.execute(2006, o), ChangAnnResult::Done);
        QCOMPARE(seen, (QStringList{
                           QStringLiteral("Historisation des passages ... /4"),
                           QStringLiteral("Prise en compte des personnes ayant quitté le ou les établissements ... /2"),
                           QStringLiteral("Réinitialisation des données pour la nouvelle année scolaire ... /10"),
                           QStringLiteral("commit")}));
        // The 16 steps are the sum of the three phase maxima: 4 for archiving, 2 for the people
        // who left and 10 for the reset.
        QCOMPARE(steps, 4 + 2 + 10);
        QVERIFY(!test::firstDifference(dumpBefore, s.dump()).isEmpty()); // the dump sees a change

        // The 2006 visits of present people (nature E and external staff
        // included), under new numbers; none of the people who left.
        const auto archived = s.rows(
            QStringLiteral("select PERSNUM, PNAT, PERSCAT, PNUM, PSY, PSD, PNP, POBS, IMIFME, UAARNE, PDA, PHA, PHD "
                           "from H_PASSAG where ANNEE='2006' order by PNUM"));
        QList<int> persons;
        for (const auto &r : archived)
            persons << r.at(0).toInt();
        // Ordered by the new history number: the pupil's two visits, then the pupil with a
        // handicap, the staff member and the external person, five rows in all.
        QCOMPARE(persons, (QList<int>{s.pupil, s.pupil, s.handPupil, s.staff, s.external}));
        // The pupil's second archived visit keeps its nature "E".
        QCOMPARE(archived.at(1).at(1).toString(), QStringLiteral("E"));
        // The staff member's row keeps category "P".
        QCOMPARE(archived.at(3).at(2).toString(), QStringLiteral("P"));
        const QVariantList &full = archived.at(0);
        // The new history number, used below to find the child rows; it is greater than any
        // current visit number in the seed.
        const int h = full.at(3).toInt();
        QVERIFY(h > s.visitGoneStaff); // a history number, not the visit's
        // Columns 4 to 9 (PSY to UAARNE) are copied unchanged, including a line break stored as
        // "\r\n", the nurse and the establishment.
        QCOMPARE(full.mid(4, 6),
                 (QVariantList{QStringLiteral("Maux de tête"), QStringLiteral("Repos"),
                               QStringLiteral("Notes\r\nsur deux lignes"), QStringLiteral("Observé"), s.nurse, kRne}));
        QCOMPARE(full.at(10).toDate(), QDate(2006, 11, 7));
        QCOMPARE(full.mid(11, 2), (QVariantList{QStringLiteral("10:00"), QStringLiteral("10:15")}));

        // Its children under the history number.
        QCOMPARE(s.rows(QStringLiteral("select MOTTY, MOTID from H_PASMOT where PNUM=? order by MOTID"), {h}),
                 (QList<QVariantList>{{QStringLiteral("*"), 1}, {QStringLiteral("*"), 4}, {QStringLiteral("*"), 17}}));
        QCOMPARE(s.rows(QStringLiteral("select LIAIID from H_LIAIEL where PNUM=? order by LIAIID"), {h}),
                 (QList<QVariantList>{{3}, {11}}));
        QCOMPARE(
            s.rows(QStringLiteral("select AVISID, RETOUR, RAPPEL from H_PASAVI where PNUM=? order by AVISID"), {h}),
            (QList<QVariantList>{{1, QStringLiteral("N"), QDateTime(QDate(2006, 12, 1), QTime(0, 0))},
                                 {2, QStringLiteral("N"), QVariant()}}));
        QCOMPARE(
            s.rows(QStringLiteral("select DISPI, DISPDD, DISPDF, DISPMF from H_DISPEL where PNUM=? order by DISPI"),
                   {h}),
            (QList<QVariantList>{{3, QDateTime(QDate(2006, 11, 7), QTime(0, 0)),
                                  QDateTime(QDate(2006, 11, 21), QTime(0, 0)), QStringLiteral("02")},
                                 {5, QDateTime(QDate(2006, 11, 8), QTime(0, 0)), QVariant(), QStringLiteral("01")}}));
        QCOMPARE(s.rows(QStringLiteral("select ELEID, IMCPOIDS, IMCTAILLE from H_IMC where PNUM=?"), {h}),
                 (QList<QVariantList>{{s.pupil, QStringLiteral("41,5"), QStringLiteral("1,52")}}));
        QCOMPARE(s.rows(QStringLiteral("select DEPOUIE, DEPVUE, DEPTYP, DEPI from H_DEPINF where PNUM=?"), {h}),
                 (QList<QVariantList>{
                     {QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("02"), QStringLiteral("O")}}));

        // History: 2001 gone, 2002 to 2005 kept, the odd year kept; nothing
        // left of the people who left.
        QCOMPARE(
            s.rows(QStringLiteral("select ANNEE, count(*) from H_PASSAG where PERSNUM=? group by ANNEE order by ANNEE"),
                   {s.pupil}),
            (QList<QVariantList>{{QStringLiteral("2002"), 1},
                                 {QStringLiteral("2003"), 1},
                                 {QStringLiteral("2004"), 1},
                                 {QStringLiteral("2005"), 1},
                                 {QStringLiteral("2006"), 2},
                                 {QStringLiteral("ABCD"), 1}}));
        QCOMPARE(s.scalar(QStringLiteral("select count(*) from H_PASSAG where PERSNUM in (?, ?)"),
                          {s.gonePupil, s.goneStaff})
                     .toInt(),
                 0);
        // One 2001 row and three rows of the people who left are removed and the five archived
        // 2006 visits added, so if histBefore were 10 the count would be 11.
        QCOMPARE(count(s, QStringLiteral("H_PASSAG")), histBefore - 1 - 3 + 5);
        // No orphan child row in the history.
        for (const char *child : {"H_PASMOT", "H_LIAIEL", "H_PASAVI", "H_DISPEL", "H_IMC", "H_DEPINF"})
            QCOMPARE(s.scalar(QStringLiteral("select count(*) from %1 C where not exists "
                                             "(select 1 from H_PASSAG P where P.PNUM = C.PNUM)")
                                  .arg(QLatin1String(child)))
                         .toInt(),
                     0);

        // The current year is empty, activities and projects of every nurse too.
        for (const char *table : {"F_PASSAG", "F_PASMOT", "F_PASAR", "F_LIAIEL", "F_ACC", "F_DISPEL", "F_DEPINF",
                                  "F_IMC", "F_PASAVI", "F_ACT", "F_PROJ"})
            QVERIFY2(count(s, QLatin1String(table)) == 0, table);
        QCOMPARE(s.scalar(QStringLiteral("select ANNEE from F_VERSION")).toString(), QStringLiteral("2007"));
        // The visit counter is reset, so the next number it gives is 1.
        QCOMPARE(s.tdb.nextId(QStringLiteral("INC_PASSAGE_ID")), 1);

        // The pupil who left is gone with his sheets; the others keep theirs,
        // marked 'N'. Staff who left are gone, external staff stay.
        QCOMPARE(s.rows(QStringLiteral("select ELEID from F_ELE order by ELEID")),
                 (QList<QVariantList>{{s.pupil}, {s.handPupil}}));
        // The sheets of the remaining pupils are kept but their ELFIFM flag is set to "N".
        QCOMPARE(s.rows(QStringLiteral("select ELEID, ELFIFM from F_ELFI order by ELEID")),
                 (QList<QVariantList>{{s.pupil, QStringLiteral("N")}, {s.handPupil, QStringLiteral("N")}}));
        // The pathology and vaccine rows of the departed pupil are removed with him.
        for (const char *table : {"F_PATH", "F_VACCEL"})
            QCOMPARE(s.scalar(QStringLiteral("select count(*) from %1 where ELEID=?").arg(QLatin1String(table)),
                              {s.gonePupil})
                         .toInt(),
                     0);
        // Two pathology rows remain for the pupils who stay.
        QCOMPARE(count(s, QStringLiteral("F_PATH")), 2);
        QCOMPARE(s.rows(QStringLiteral("select INDID from F_IND order by INDID")),
                 (QList<QVariantList>{{s.staff}, {s.external}}));
    }

    // The guard: a working context still on 2006 after the change, or a year
    // without any visit to archive.
    void secondRunChangesNothing_data()
    {
        // Two cases: with 2006 visits to archive, or with none, so the guard cannot rely on
        // finding 2006 rows in the history.
        QTest::addColumn<bool>("withVisits");
        QTest::newRow("history of the year present") << true;
        QTest::newRow("no visit archived, year already moved") << false;
    }
    void secondRunChangesNothing()
    {
        QFETCH(bool, withVisits);
        Seed s;
        // Deleting every visit first leaves the first run nothing to archive.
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
        // The visit numbering is saved so the second run can be shown not to touch it.
        const qint64 numbering = s.visitNumbering();
        TdmdChangAnn second(&s.app);
        // Asking again to close 2006 returns AlreadyDone and must not archive the new visit.
        QCOMPARE(second.execute(2006), ChangAnnResult::AlreadyDone);
        const QString diff = test::firstDifference(before, s.dump());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(s.visitNumbering(), numbering);
    }

    // A failure in any phase rolls the whole change back: every table as it
    // was and the visit numbering where it was (the reset of phase 3 is undone).
    void failureLeavesTheDatabaseAsBefore_data()
    {
        // Each row names the table, the event on which the failure fires, the message expected,
        // and a trigger body.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("body"); // "" the trigger raises
        QTest::newRow("archiving a reason") << "H_PASMOT"
                                            << "INSERT"
                                            << "Erreur pendant l'historisation des passages"
                                            << "";
        // A copy that does not stay in the history is found before the visits are deleted.
        QTest::newRow("an archived visit vanishes") << "H_PASSAG"
                                                    << "INSERT"
                                                    << "Erreur pendant l'historisation des passages"
                                                    << "DELETE FROM H_PASSAG WHERE PNUM = NEW.PNUM;";
        // The failure comes while the rows of the people who left are deleted from the history.
        QTest::newRow("removing a person who left")
            << "H_PASSAG"
            << "DELETE"
            << "Erreur pendant la suppression des personnes ayant quitté le ou les établissements"
            << "";
        // F_VERSION is updated after the visit numbering has been reset, so this row checks that
        // the reset is undone too.
        QTest::newRow("moving the year, after the numbering reset")
            << "F_VERSION"
            << "UPDATE"
            << "Erreur pendant la réinitialisation des données pour la nouvelle année scolaire"
            << "";
    }
    void failureLeavesTheDatabaseAsBefore()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(QString, message);
        QFETCH(QString, body);
        Seed s;
        // Without a body the failure is injected on the table and event alone; with one, an AFTER
        // trigger runs the body, deleting each copy just inserted into H_PASSAG.
        if (body.isEmpty())
            s.injectFailure(table, event);
        else
            s.injectFailure(table, event, QStringLiteral("AFTER"), body);
        const QString before = s.dump();
        const qint64 numbering = s.visitNumbering();
        // The numbering must start above zero, so a reset that was not undone would show.
        QVERIFY(numbering > 0);
        TdmdChangAnn dmd(&s.app);
        QString raised;
        // A failure leaves execute as an ETelmora holding the message of the failing phase; the
        // underlying cause is read from failureCause.
        try {
            dmd.execute(2006);
        } catch (const ETelmora &e) {
            raised = e.message();
        }
        QCOMPARE(raised, message);
        // The injected error text for a raising trigger, or the check that finds an archived visit
        // missing for the deleting trigger.
        const QString cause =
            body.isEmpty() ? QStringLiteral("injected failure") : QStringLiteral("every archived visit");
        QVERIFY2(dmd.failureCause().contains(cause), qPrintable(dmd.failureCause()));
        const QString diff = test::firstDifference(before, s.dump());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(s.visitNumbering(), numbering);
        // The change's transaction is no longer open after the failure.
        QVERIFY(!dmd.IBtrnChangAnn.inTransaction());
    }

    // Cancel at a step of each phase: nothing changed, and a new run then
    // goes through.
    void cancelLeavesTheDatabaseAsBefore_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("atStep");
        // Phases and steps count from 1; for example phase 3 step 10 is the last step before the
        // commit.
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
            // Scoped so the module is destroyed before the database is compared.
            TdmdChangAnn dmd(&s.app);
            int current = 0;
            bool committing = false;
            ChangAnnObserver o;
            // The phase number is the count of phaseStarted calls so far.
            o.phaseStarted = [&](const QString &, int) { ++current; };
            // Returning true asks for the cancel, only at the chosen step of the chosen phase.
            o.stepDone = [&](int position) { return current == phase && position == atStep; };
            o.committing = [&] { committing = true; };
            QCOMPARE(dmd.execute(2006, o), ChangAnnResult::Cancelled);
            // A cancel never reaches the commit notice.
            QVERIFY(!committing);
        }
        const QString diff = test::firstDifference(before, s.dump());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(s.visitNumbering(), numbering);

        // A new run completes after the cancel, so the cancel left no trace that would make the
        // year look already changed.
        TdmdChangAnn again(&s.app);
        QCOMPARE(again.execute(2006), ChangAnnResult::Done);
        QCOMPARE(s.scalar(QStringLiteral("select ANNEE from F_VERSION")).toString(), QStringLiteral("2007"));
    }

    void creationFailsWithoutTheDatabase()
    {
        // A database object that was never opened, so creating the module on it must fail.
        db::FbDatabase closed;
        QString raised;
        try {
            TdmdChangAnn dmd(&closed);
        } catch (const ETelmora &e) {
            raised = e.message();
        }
        // Creation fails with the initialisation message raised as ETelmora.
        QCOMPARE(raised, QStringLiteral("Problème à l'initialisation du changement d'année"));
    }
};

// No GUI application is needed: the module is driven without windows.
QTEST_GUILESS_MAIN(TestChangAnnDmd)
#include "test_changanndmd.moc"
