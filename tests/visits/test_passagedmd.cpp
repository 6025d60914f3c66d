// The visit data module without windows: durations and time checks, the
// defaults of a new visit, the read-only rule and the child-row
// synchronisation.

#include "VisitFixture.h"

#include "platform/base/Clock.h"
#include "visits/Passage_dmd.h"

#include <QTest>

using namespace tlm;
using visits::TdmdPassage;
using visits::TimeEntries;
using visits::VisitField;

namespace {

// Answers the questions in turn and records them.
struct Asker
{
    // Queued replies, consumed front first; once the list is empty every further question gets No.
    QList<ui::MsgButton> answers;
    // Each question text, in the order it was asked, so a test can check both the wording and how
    // many questions were put.
    QStringList asked;
    ui::MsgButton operator()(const QString &q)
    {
        asked << q;
        return answers.isEmpty() ? ui::mbNo : answers.takeFirst();
    }
};

// Builds time entries dated 2025-03-10, the same day the tests pass as today, so the date check
// passes unless a test overrides it. The default nature 'P' and isNew true describe a fresh
// ordinary visit.
TimeEntries entries(const QString &arr, const QString &dep, QChar nature = QLatin1Char('P'), bool isNew = true)
{
    TimeEntries e;
    e.date = QDate(2025, 3, 10);
    e.arrival = arr;
    e.departure = dep;
    e.nature = nature;
    e.isNew = isNew;
    return e;
}

// Copies the module's current field values into a row for writeVisit, which is how a save sees
// what the window holds. The at(0) call needs PNAT to be non-empty, so this is only used after
// createVisit has filled it.
TdmdPassage::VisitRow rowOf(TdmdPassage &d)
{
    TdmdPassage::VisitRow r;
    r.date = d.value(QStringLiteral("PDA")).toDate();
    r.arrival = d.text(QStringLiteral("PHA"));
    r.departure = d.text(QStringLiteral("PHD"));
    r.nature = d.text(QStringLiteral("PNAT")).at(0);
    r.destid = d.value(QStringLiteral("DESTID")).toInt();
    r.pmote = QStringLiteral("obs");
    return r;
}

} // namespace

class TestPassageDmd : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function, so the fixed time set in newVisitDefaultsAndStaff does not
    // leak into later tests.
    void cleanup() { base::Clock::reset(); }

    void durations_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("minutes");
        QTest::newRow("same hour") << "10:00"
                                   << "10:14" << 14;
        QTest::newRow("next hour") << "10:50"
                                   << "11:20" << 30;
        // Crossing midnight wraps: 23:50 to 00:10 is 10 minutes plus 10 minutes, 20.
        QTest::newRow("midnight") << "23:50"
                                  << "00:10" << 20;
        QTest::newRow("two hours") << "10:20"
                                   << "12:00" << 16;
        // An earlier end within the same day does not wrap and comes out negative.
        QTest::newRow("earlier") << "10:30"
                                 << "10:10" << -20;
    }
    // Runs once per row of durations_data, comparing duration(from, to) with the expected minute
    // count.
    void durations()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, minutes);
        QCOMPARE(TdmdPassage::duration(from, to), minutes);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("arr");
        QTest::addColumn<QString>("dep");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        QTest::newRow("blank date") << ""
                                    << "10:00"
                                    << "10:05"
                                    << "Date du passage obligatoire" << int(VisitField::Date);
        QTest::newRow("tomorrow") << "11/03/2025"
                                  << "10:00"
                                  << "10:05"
                                  << "La date du passage doit être inférieure ou égale à la date du jour"
                                  << int(VisitField::Date);
        QTest::newRow("blank arrival") << "10/03/2025"
                                       << "  :  "
                                       << "10:05"
                                       << "Heure d'arrivée obligatoire" << int(VisitField::Arrival);
        // Minutes above 59 are refused for the arrival before the departure is looked at, so the
        // focus goes to Arrival.
        QTest::newRow("minutes 75") << "10/03/2025"
                                    << "10:75"
                                    << "10:80"
                                    << "Heure d'arrivée incorrecte" << int(VisitField::Arrival);
        // A blank inside the hour digits counts as incorrect, not as a missing time.
        QTest::newRow("hour with a blank") << "10/03/2025"
                                           << "1 :30"
                                           << "10:05"
                                           << "Heure d'arrivée incorrecte" << int(VisitField::Arrival);
        // Hour 24 is out of range; the arrival is valid here, so only the departure is blamed.
        QTest::newRow("hour 24") << "10/03/2025"
                                 << "10:00"
                                 << "24:00"
                                 << "Heure de départ incorrecte" << int(VisitField::Departure);
        QTest::newRow("blank departure") << "10/03/2025"
                                         << "10:00"
                                         << "  :  "
                                         << "Heure de départ obligatoire" << int(VisitField::Departure);
        // When both times are valid but out of order, the focus goes back to the arrival.
        QTest::newRow("departure before arrival")
            << "10/03/2025"
            << "11:00"
            << "10:30"
            << "L'heure d'arrivée doit être inférieure ou égale à l'heure de départ" << int(VisitField::Arrival);
    }
    void refusals()
    {
        QFETCH(QString, date);
        QFETCH(QString, arr);
        QFETCH(QString, dep);
        QFETCH(QString, message);
        QFETCH(int, focus);
        // isNew false keeps the questions about a newly opened visit out of these cases.
        TimeEntries e = entries(arr, dep, QLatin1Char('P'), false);
        // The blank flag is set separately because parsing an empty string gives an invalid date,
        // and checkTimes reports a blank date with its own message.
        e.dateBlank = date.isEmpty();
        e.date = QDate::fromString(date, QStringLiteral("dd/MM/yyyy"));
        Asker ask; // every question answered No
        // Today is 2025-03-10 at noon. std::ref hands over this same Asker, so the questions it
        // records stay visible to the test.
        const auto r = TdmdPassage::checkTimes(e, QDate(2025, 3, 10), QTime(12, 0), std::ref(ask));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(int(r.focus), focus);
    }

    void fifteenMinuteRule()
    {
        const QDate today(2025, 3, 10);
        // Open 20 minutes, departure still the arrival: a temporary stay?
        {
            // One Yes answer is queued; any later question would get No.
            Asker ask{{ui::mbYes}, {}};
            // A new visit at 10:00 whose departure still equals the arrival is checked at 10:20,
            // 20 minutes later, which is over 15 minutes. Answering Yes turns it into a temporary
            // stay ('S') and sets the departure to the current time.
            const auto r = TdmdPassage::checkTimes(entries("10:00", "10:00"), today, QTime(10, 20), std::ref(ask));
            QCOMPARE(ask.asked.value(0),
                     QStringLiteral("Ce passage est ouvert depuis plus de 15 minutes. S'agit-il d'un "
                                    "séjour temporaire ?\rSi oui, l'heure de départ sera : 10:20"));
            QVERIFY(r.ok);
            QCOMPARE(r.nature, QChar('S'));
            QCOMPARE(r.departure, QStringLiteral("10:20"));
        }
        // A stay of five minutes, moved to now, is still too short.
        {
            Asker ask{{ui::mbYes}, {}};
            // A stay from 10:00 to 10:05 is checked at 10:10. Yes moves the departure to 10:10,
            // but 10 minutes is still under 15, so the check is refused anyway.
            const auto r = TdmdPassage::checkTimes(entries("10:00", "10:05", QLatin1Char('S')), today, QTime(10, 10),
                                                   std::ref(ask));
            QCOMPARE(ask.asked.value(0),
                     QStringLiteral("Il s'agit d'un séjour temporaire : \rvoulez-vous que l'heure de "
                                    "départ du passage soit : 10:10"));
            QVERIFY(!r.ok);
            QCOMPARE(r.message, QStringLiteral("Durée du passage trop courte pour un séjour temporaire"));
        }
        // Over midnight, 20 minutes: the second question; Cancel stops at the departure.
        {
            Asker ask{{ui::mbCancel}, {}};
            // Not a new visit, so only the duration question is asked. 23:50 to 00:10 is 20
            // minutes across midnight.
            const auto r = TdmdPassage::checkTimes(entries("23:50", "00:10", QLatin1Char('P'), false), today,
                                                   QTime(0, 15), std::ref(ask));
            // Comparing the whole list proves exactly one question was put.
            QCOMPARE(ask.asked,
                     QStringList{QStringLiteral(
                         "La durée du passage est supérieure à 15 minutes. \rS'agit-il d'un séjour temporaire ?")});
            // Cancel is a refusal without a message; the focus goes to the departure so the user
            // can correct it.
            QVERIFY(!r.ok);
            QVERIFY(r.message.isEmpty());
            QCOMPARE(r.focus, VisitField::Departure);
        }
        // An outside-presence visit needs no departure.
        {
            Asker ask;
            // Nature 'H' with a blank departure passes and asks nothing.
            QVERIFY(
                TdmdPassage::checkTimes(entries("10:00", "  :  ", QLatin1Char('H')), today, QTime(11, 0), std::ref(ask))
                    .ok);
            QVERIFY(ask.asked.isEmpty());
        }
    }

    void newVisitDefaultsAndStaff()
    {
        visitstest::Visits v;
        // Fixes the clock at 10:05 on 2025-03-10; the new visit takes its date and arrival from
        // it.
        base::Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(10, 5)));
        TdmdPassage d(&v.dmd, v.rne, v.nurse);
        // The fixture's staff member reads back with sex M.
        const auto person = d.readPerson(v.staffId, QLatin1Char('P'));
        QCOMPARE(person.sexe, QStringLiteral("M"));
        const int pnum = d.createVisit(v.staffId, QLatin1Char('P'), person);
        // Only the nurse passed to the constructor may edit the visit; any other nurse id sees it
        // read-only.
        QVERIFY(!d.isReadOnlyFor(v.nurse));
        QVERIFY(d.isReadOnlyFor(v.nurse + 1));
        // Nothing is written before the save.
        QCOMPARE(v.count(QStringLiteral("select count(*) from F_PASSAG")), 0);
        // Saving takes two steps: writeVisit stages the row, and commitAll makes it visible to a
        // plain select.
        d.writeVisit(rowOf(d));
        d.commitAll();
        const auto rows = v.tdb().db().selectRows(
            QStringLiteral("select PNUM,PDA,PHA,PNAT,PAU,DESTID,IMIFIF,PERSCAT,PELEREG,PDIVCOD,PORDRE,UAARNE "
                           "from F_PASSAG"));
        QCOMPARE(rows.size(), 1);
        const QVariantList r = rows.first();
        QCOMPARE(r[0].toInt(), pnum);
        // The date is stored as a datetime at midnight, with the time kept separately in PHA.
        QCOMPARE(r[1].toDateTime(), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
        QCOMPARE(r[2].toString(), QStringLiteral("10:05"));
        QCOMPARE(r[3].toString(), QStringLiteral("P"));
        // Expected defaults of a new visit: PAU "N", DESTID 1, IMIFIF the nurse id, PERSCAT the
        // person category.
        QCOMPARE(r[4].toString(), QStringLiteral("N"));
        QCOMPARE(r[5].toInt(), 1);
        QCOMPARE(r[6].toInt(), v.nurse);
        QCOMPARE(r[7].toString(), QStringLiteral("P"));
        // Optional columns stay null until the window fills them.
        QVERIFY(r[8].isNull() && r[9].isNull() && r[10].isNull());
        QCOMPARE(r[11].toString(), v.rne);
    }

    void childRowsFollowTheEntries()
    {
        visitstest::Visits v;
        test::TestDatabase::Visit old;
        old.persnum = v.pupilId;
        old.rne = v.rne;
        old.nurse = v.nurse;
        old.aRevoir = {QStringLiteral("01"), QStringLiteral("02")};
        // Stores an earlier visit with "A revoir" codes 01 and 02 and returns its PNUM.
        const int pnum = v.tdb().addVisit(old);
        // An older reason of kind "o" is not the window's.
        v.tdb().db().execute(QStringLiteral("insert into F_PASMOT (PNUM,MOTID,MOTTY) values (?,20,'o')"), {pnum});
        v.tdb().commit();

        TdmdPassage d(&v.dmd, v.rne, v.nurse);
        // An unknown PNUM is rejected with false instead of opening an empty visit.
        QVERIFY(!d.openVisit(pnum + 100));
        QVERIFY(d.openVisit(pnum));
        // Certificate ticked, and a need; one " A revoir " code unselected.
        d.writeToSeeAgain({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}, {QStringLiteral("02")});
        d.writeNeeds({20, 21, 13}, {QStringLiteral("21")});
        // Ticking twice still leaves a single certificate row (MOTID 33, kind '*').
        d.writeCertificate(true);
        d.writeCertificate(true);
        d.commitAll();
        QCOMPARE(
            v.count(QStringLiteral("select count(*) from F_PASMOT where PNUM=? and MOTID=33 and MOTTY='*'"), {pnum}),
            1);
        QCOMPARE(
            v.count(QStringLiteral("select count(*) from F_PASMOT where PNUM=? and MOTID=20 and MOTTY='o'"), {pnum}),
            1);
        QCOMPARE(v.count(QStringLiteral("select count(*) from F_PASMOT where PNUM=? and MOTID=21"), {pnum}), 1);
        // Comparing the whole result proves code 01 was removed and no other code was added.
        QCOMPARE(v.tdb().db().selectRows(QStringLiteral("select ARID from F_PASAR where PNUM=?"), {pnum}),
                 (QList<QVariantList>{{QStringLiteral("02")}}));
        // Unticked: the certificate row goes, nothing else.
        d.writeCertificate(false);
        d.commitAll();
        QCOMPARE(v.count(QStringLiteral("select count(*) from F_PASMOT where PNUM=?"), {pnum}), 2);

        // A failed save rolls back every family.
        d.writeCertificate(true);
        // rollbackAll discards the staged certificate both in the database and in the in-memory
        // PasMot rows.
        d.rollbackAll();
        QCOMPARE(v.count(QStringLiteral("select count(*) from F_PASMOT where PNUM=? and MOTID=33"), {pnum}), 0);
        QVERIFY(!d.PasMot.has(33));
    }

    void pickListsAndLabels()
    {
        visitstest::Visits v;
        // FSELEC 'F' retires destination 2 from the pick list.
        v.tdb().db().execute(QStringLiteral("update F_DEST set FSELEC='F' where DESTID=2"));
        v.tdb().commit();
        TdmdPassage d(&v.dmd, v.rne, v.nurse);
        const auto dests = d.destinations();
        QVERIFY(!dests.isEmpty());
        for (const auto &i : dests)
            QVERIFY(i.id.toInt() != 2);
        // A retired row keeps its label.
        QVERIFY(!d.destinationLabel(2).isEmpty());
        // Every follow-up motif offered is classified as FollowUp by its id alone, and the fixture
        // provides five of them.
        for (const auto &i : d.motifs(visits::MotifKind::FollowUp))
            QCOMPARE(TdmdPassage::motifKind(i.id.toInt()), visits::MotifKind::FollowUp);
        QCOMPARE(d.motifs(visits::MotifKind::FollowUp).size(), 5);
        // Looks up a label by table NS and code 05 in the fixture's code table.
        QCOMPARE(d.codeLabel(QStringLiteral("NS"), QStringLiteral("05")), QStringLiteral("Passage erroné"));
    }
};

// Creates the Qt application and runs each private slot as a test, with cleanup after each one.
QTEST_MAIN(TestPassageDmd)
#include "test_passagedmd.moc"
