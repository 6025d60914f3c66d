// The statistics data modules: counts, their conditions and the chart pages,
// read through the page model.

#include "StatFixture.h"
#include "core/ETelmora.h"
#include "platform/base/Clock.h"
#include "statistics/StatAcc_dmd.h"
#include "statistics/StatAct_dmd.h"
#include "statistics/StatCahier_dmd.h"

#include <functional>

using namespace tlm;
using namespace tlm::statistics;
using namespace tlm::stattest;

namespace {

const QDate kToday(2025, 6, 30);

// Builds criteria with the period set to DateRange so that from and to bound the counts. The
// division only matters with StatPopulation::Division; left empty, it gives the " (division )"
// title and zero counts seen in logBookCounts.
StatCriteria range(const QDate &from, const QDate &to, StatPopulation pop = StatPopulation::All,
                   const QString &division = QString())
{
    StatCriteria c;
    c.period = StatPeriod::DateRange;
    c.from = from;
    c.to = to;
    c.population = pop;
    c.division = division;
    return c;
}

// Keeps the default period of StatCriteria. In logBookCounts this period takes in the 2024-12-31
// visit that range(2025-01-01, today) leaves out, and the page's period line is then empty.
StatCriteria population(StatPopulation pop, const QString &division = QString())
{
    StatCriteria c;
    c.population = pop;
    c.division = division;
    return c;
}

// Returns the value of the row with exactly this label, or -1 when no row has it. The tests use -1
// to assert that a row is absent (a withdrawn motif, another chart's label) and 0 for a row that
// is present but has no records.
double valueOf(const StatRows &rows, const QString &label)
{
    for (const StatRow &r : rows)
        if (r.label == label)
            return r.value;
    return -1;
}

} // namespace

class TestStatDmd : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the clock on kToday at 10:00 for each test, and cleanup() resets it. Period checks,
    // the "Edité le" line and the default criteria all read this date.
    void init() { ui::Clock::setFixed(QDateTime(kToday, QTime(10, 0))); }
    void cleanup() { ui::Clock::reset(); }

    // Each row gives a wording family, the two dates and the exact list of refusal messages
    // expected. The same fault is worded differently per family: an end after today reads
    // "antérieure" for the log book but "inférieure ou égale" for accidents.
    void periodRules_data()
    {
        QTest::addColumn<int>("wording");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("messages");
        const int log = int(PeriodWording::LogBook), acc = int(PeriodWording::Accidents),
                  act = int(PeriodWording::Activities);
        const QString empty = QStringLiteral("Veuillez indiquer un créneaux de dates !");
        // A missing start or end gives only the empty-period message, whatever the family.
        QTest::newRow("no start") << log << QDate() << kToday << QStringList{empty};
        QTest::newRow("no end") << acc << kToday << QDate() << QStringList{empty};
        // The same day as start and end is accepted, so no message is expected.
        QTest::newRow("same day") << log << kToday << kToday << QStringList{};
        QTest::newRow("log book: end after today")
            << log << QDate(2025, 1, 1) << kToday.addDays(1)
            << QStringList{QStringLiteral("La date de fin doit être antérieure à la date du jour !")};
        QTest::newRow("accidents: end after today")
            << acc << QDate(2025, 1, 1) << kToday.addDays(1)
            << QStringList{QStringLiteral("La date de fin doit être inférieure ou égale à la date du jour !")};
        QTest::newRow("accidents: end before start")
            << acc << QDate(2025, 2, 1) << QDate(2025, 1, 31)
            << QStringList{QStringLiteral("La date de fin doit être supérieure ou égale à la date de début !")};
        // With both faults the list holds both messages, the end-before-start one first, so
        // QCOMPARE also checks their order.
        QTest::newRow("activities: both faults")
            << act << QDate(2025, 8, 1) << QDate(2025, 7, 31)
            << QStringList{QStringLiteral("La date de fin doit être postérieure à la date de début !"),
                           QStringLiteral("La date de fin doit être antérieure à la date du jour !")};
    }
    void periodRules()
    {
        QFETCH(int, wording);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, messages);
        // periodRefusals takes today as an argument, so the test passes kToday rather than relying
        // on the clock.
        QCOMPARE(periodRefusals(PeriodWording(wording), from, to, kToday), messages);
    }

    void logBookCounts()
    {
        StatInstallation inst;
        // Withdraws motif 24 before any visit is added. The staff visit below still carries it,
        // yet its row must vanish from Besoins, which is the -1 check on "Conduites addictives".
        inst.db().execute(QStringLiteral("update F_MOTIF set FSELEC = 'F' where MOTID = 24"));
        inst.tdb.commit();
        const QDate day(2025, 3, 10);
        // Adds one visit with its motifs, liaisons, screening results (avis) and destination id.
        // Each of these feeds a different TdmdStatCahier chart.
        auto add = [&](test::TestDatabase::Visit v, QList<int> motifs, QList<int> liaisons = {}, QList<int> avis = {},
                       int dest = 1) {
            v.motifs = motifs;
            v.liaisons = liaisons;
            v.avis = avis;
            v.destid = dest;
            return inst.tdb.addVisit(v);
        };
        // The valid 2025 visits of kEtab are the 3A pupil, the 4B pupil and the staff member, all
        // with motif 11. The next three must be left out of every count: an erroneous visit
        // (nature "E"), a visit to the other establishment and a visit before 2025-01-01.
        add(inst.visit(day), {11, 17}, {1}, {1}, 2); // pupil of 3A
        add(inst.visit(day, QStringLiteral("E"), QStringLiteral("4B")), {11}, {1, 2}, {}, 2);
        add(inst.visit(day, QStringLiteral("P")), {11, 24}, {}, {1}, 1); // staff
        auto wrong = inst.visit(day);
        wrong.nature = QStringLiteral("E"); // erroneous
        add(wrong, {11}, {1}, {1}, 2);
        auto elsewhere = inst.visit(day);
        elsewhere.rne = kOtherEtab;
        add(elsewhere, {11}, {1}, {1}, 2);
        add(inst.visit(QDate(2024, 12, 31)), {11}, {1}, {1}, 2); // before the period
        auto acc = inst.visit(day);
        // Adds a visit whose record is an accident with default fields. It shows up in the
        // Accidents chart and among the four destinations, but it leaves the Besoins counts
        // unchanged.
        acc.accident = test::TestDatabase::Accident{}; // type 1
        inst.tdb.addVisit(acc);

        TdmdStatCahier dmd(&inst.main, kEtab);
        const QString bilan = QStringLiteral("Bilan de santé");
        struct Case
        {
            StatCriteria c;
            double bilan;
            QString suffix;
        };
        const QDate from(2025, 1, 1);
        // The expected "Bilan de santé" counts follow from the visits above. All populations give
        // 3 (3A, 4B, staff), pupils give 2, division 3A gives 1, Division with no division gives 0
        // and staff gives 1. The default period adds the 2024 pupil visit, so pupils give 3 there.
        // The title suffix names the population in each case.
        const QList<Case> cases = {
            {range(from, kToday), 3, QStringLiteral(" (élèves + personnels)")},
            {range(from, kToday, StatPopulation::Pupils), 2, QStringLiteral(" (élèves)")},
            {range(from, kToday, StatPopulation::Division, QStringLiteral("3A")), 1, QStringLiteral(" (division 3A)")},
            {range(from, kToday, StatPopulation::Division), 0, QStringLiteral(" (division )")},
            {range(from, kToday, StatPopulation::Staff), 1, QStringLiteral(" (personnels)")},
            {population(StatPopulation::Pupils), 3, QStringLiteral(" (élèves)")}, // the whole history
        };
        for (const Case &k : cases) {
            // count and layout are both called with the same criteria. The rows give the number,
            // and the page's "titre" carries the population suffix.
            const StatRows rows = dmd.count(TdmdStatCahier::Besoins, k.c);
            QCOMPARE(valueOf(rows, bilan), k.bilan);
            const report::PageModel m = dmd.layout(TdmdStatCahier::Besoins, k.c);
            QCOMPARE(texts(m.pages[0], QStringLiteral("titre")),
                     QStringList{QStringLiteral("Statistiques BESOINS") + k.suffix});
        }

        const StatCriteria all = range(from, kToday);
        const StatRows needs = dmd.count(TdmdStatCahier::Besoins, all);
        QCOMPARE(valueOf(needs, QStringLiteral("Difficultés scolaires")), 1.0);
        QCOMPARE(valueOf(needs, QStringLiteral("Harcèlement")), 0.0);           // a row without records
        QCOMPARE(valueOf(needs, QStringLiteral("Conduites addictives")), -1.0); // withdrawn
        QCOMPARE(valueOf(needs, QStringLiteral("Scolaire : E.P.S.")), -1.0);    // accident types apart
        QCOMPARE(valueOf(needs, QStringLiteral("Certificat médical")), -1.0);
        // Rows with no records stay in the list (Harcèlement 0), so the row count is 24 regardless
        // of which motifs the visits use.
        QCOMPARE(int(needs.size()), 24);
        // The rows come out in descending label order, yet the page draws "Bilan de santé" as its
        // first, topmost bar. The layout therefore shows them in the opposite order, A to Z from
        // the top.
        QVERIFY(needs.front().label > needs.back().label); // label descending

        const StatRows liaisons = dmd.count(TdmdStatCahier::Liaisons, all);
        double totalLiaisons = 0;
        for (const StatRow &r : liaisons)
            totalLiaisons += r.value;
        // The liaison total is 3: one on the 3A visit and two on the 4B visit. The staff visit has
        // none.
        QCOMPARE(totalLiaisons, 3.0);
        const StatRows dest = dmd.count(TdmdStatCahier::Destinations, all);
        double total = 0;
        for (const StatRow &r : dest)
            total += r.value;
        QCOMPARE(total, 4.0); // the four visits of the period, one destination each
        const StatRows avis = dmd.count(TdmdStatCahier::Avis, all);
        total = 0;
        for (const StatRow &r : avis)
            total += r.value;
        // The avis total is 2: one each on the 3A visit and the staff visit. The 4B visit has
        // none.
        QCOMPARE(total, 2.0);
        const StatRows accidents = dmd.count(TdmdStatCahier::Accidents, all);
        QCOMPARE(valueOf(accidents, QStringLiteral("Scolaire : E.P.S.")), 1.0);
        // Neither the old-coding trajet label nor a Besoins label may appear among the Accidents
        // rows.
        QCOMPARE(valueOf(accidents, QStringLiteral("Scolaire : trajet (ancienne codification)")), -1.0);
        QCOMPARE(valueOf(accidents, QStringLiteral("Bilan de santé")), -1.0);

        // The page: landscape, one page, header, bars A->Z from the top with
        // their marks, legend adding up to 100 %.
        const report::PageModel m = dmd.layout(TdmdStatCahier::Besoins, all);
        // The whole 24-bar chart must fit on a single landscape page.
        QCOMPARE(m.pageCount(), 1);
        QCOMPARE(m.setup.orientation, report::Orientation::Landscape);
        const report::Page &p = m.pages[0];
        QCOMPARE(texts(p, QStringLiteral("sigle")), QStringList{QStringLiteral("CLG")});
        QCOMPARE(texts(p, QStringLiteral("nom")), QStringList{QStringLiteral("Collège Jean Moulin")});
        QCOMPARE(texts(p, QStringLiteral("localite")), QStringList{QStringLiteral("LYON")});
        // The edition date comes from the fixed clock, 30/06/2025.
        QCOMPARE(texts(p, QStringLiteral("edite")), QStringList{QStringLiteral("Edité le : 30/06/2025")});
        QCOMPARE(texts(p, QStringLiteral("periode")),
                 QStringList{QStringLiteral("Période du 01/01/2025 au 30/06/2025")});
        QVERIFY(p.first(QStringLiteral("sigle"))->font.bold);
        const QList<Bar> drawn = bars(p);
        QCOMPARE(drawn.size(), 24);
        QCOMPARE(drawn.first().label, QStringLiteral("Bilan de santé"));
        // Each bar's mark is its count as text. A row with no records still shows "0".
        QCOMPARE(drawn.first().mark, QStringLiteral("3"));
        QCOMPARE(markOf(p, QStringLiteral("Harcèlement")), QStringLiteral("0"));
        QVERIFY(p.find(QStringLiteral("chart.bar")).front()->rect.top() <
                p.find(QStringLiteral("chart.bar")).back()->rect.top());
        QCOMPARE(texts(p, QStringLiteral("chart.series")), QStringList{QStringLiteral("Besoins exprimés")});
        double sum = 0;
        for (double v : legendPercents(p))
            sum += v;
        // Legend percentages are rounded, so their sum may be up to 0.1 away from 100.
        QVERIFY2(std::abs(sum - 100) <= 0.1, qPrintable(QString::number(sum)));
        QString why;
        // everythingReadable puts the tag of the first item that lies off the page or has clipped
        // text into why.
        QVERIFY2(everythingReadable(m, &why), qPrintable(why));

        // A period without any visit: every bar 0, every percentage 0.
        const report::PageModel none = dmd.layout(TdmdStatCahier::Besoins, range(QDate(2020, 1, 1), QDate(2020, 1, 2)));
        // With no visit the total is zero. Every legend line must still read 0 %, and all 24
        // legend lines stay on the page.
        for (double v : legendPercents(none.pages[0]))
            QCOMPARE(v, 0.0);
        QCOMPARE(legendPercents(none.pages[0]).size(), 24);
        for (const QString &mark : texts(none.pages[0], QStringLiteral("chart.value")))
            QCOMPARE(mark, QStringLiteral("0"));
        // "Année en cours": no period line.
        QCOMPARE(texts(dmd.layout(TdmdStatCahier::Liaisons, population(StatPopulation::All)).pages[0],
                       QStringLiteral("periode")),
                 QStringList{QString()});
    }

    void accidentCounts()
    {
        StatInstallation inst;
        const QDate day(2025, 3, 10);
        // Adds one visit on the same day carrying an accident with a nature code, a place, a seat
        // and a lesion id. The nature codes "01" and "02" are the ones each TdmdStatAcc is built
        // with below.
        auto add = [&](const QString &nature, int lieu, int siege, int lesion, const QString &perscat,
                       const QString &division = QStringLiteral("3A")) {
            auto v = inst.visit(day, perscat, division);
            test::TestDatabase::Accident a;
            a.nature = nature;
            a.lieu = lieu;
            a.siege = siege;
            a.lesion = lesion;
            v.accident = a;
            inst.tdb.addVisit(v);
        };
        // Minor ("01") accidents: a 3A pupil at place 1, seat 35, lesion 1; a 4B pupil at place 1,
        // seat 3, lesion 2; a staff member at place 3, seat 52, lesion 2. Declared ("02")
        // accidents: two 3A pupils, at place 3, seat 35, lesion 1 and at place 2, seat 1, lesion
        // 3.
        add(QStringLiteral("01"), 1, 35, 1, QStringLiteral("E"));
        add(QStringLiteral("01"), 1, 3, 2, QStringLiteral("E"), QStringLiteral("4B"));
        add(QStringLiteral("01"), 3, 52, 2, QStringLiteral("P"));
        add(QStringLiteral("02"), 3, 35, 1, QStringLiteral("E"));
        add(QStringLiteral("02"), 2, 1, 3, QStringLiteral("E"));

        {
            TdmdStatAcc minor(&inst.main, kEtab, QStringLiteral("01"));
            TdmdStatAcc declared(&inst.main, kEtab, QStringLiteral("02"));
            const StatCriteria all = population(StatPopulation::All);
            // Lieux rows come in place-id order, as the values show. Minor accidents give 2, 0, 1
            // (two at place 1, one at place 3) and declared ones give 0, 1, 1.
            const StatRows placesMinor = minor.count(TdmdStatAcc::Lieux, all);
            QCOMPARE(placesMinor.front().label, QStringLiteral("Cour de récréation")); // by id
            QCOMPARE(placesMinor[0].value, 2.0);
            QCOMPARE(placesMinor[1].value, 0.0);
            QCOMPARE(placesMinor[2].value, 1.0);
            const StatRows placesDeclared = declared.count(TdmdStatAcc::Lieux, all);
            QCOMPARE(placesDeclared[0].value, 0.0);
            QCOMPARE(placesDeclared[1].value, 1.0);
            QCOMPARE(placesDeclared[2].value, 1.0);
            // The staff accident is the only minor accident at place 3, so "Gymnase" counts 1 for
            // Staff.
            QCOMPARE(
                valueOf(minor.count(TdmdStatAcc::Lieux, population(StatPopulation::Staff)), QStringLiteral("Gymnase")),
                1.0);
            const StatRows natures3A =
                minor.count(TdmdStatAcc::Natures, population(StatPopulation::Division, QStringLiteral("3A")));
            QCOMPARE(natures3A[0].value, 1.0); // lesion 1 in 3A; lesion 2 was in 4B
            QCOMPARE(natures3A[1].value, 0.0);

            // Seats: the groups of the database's procedure, then seat by seat.
            const StatRows groups = minor.countSeats(TdmdStatAcc::SeatGroups, all);
            // There are six groups. The minor seats 35, 3 and 52 fall into three different groups,
            // each counting 1.
            QCOMPARE(int(groups.size()), 6);
            QCOMPARE(valueOf(groups, QStringLiteral("Tête et cou")), 1.0);
            QCOMPARE(valueOf(groups, QStringLiteral("Membres supérieurs")), 1.0);
            QCOMPARE(valueOf(groups, QStringLiteral("Membres inférieurs")), 1.0);
            // Counting pupils only drops the staff accident at seat 52, which was the only
            // "Membres inférieurs" count.
            QCOMPARE(valueOf(minor.countSeats(TdmdStatAcc::SeatGroups, population(StatPopulation::Pupils)),
                             QStringLiteral("Membres inférieurs")),
                     0.0);
            // Division with no division chosen counts nothing, even for a group that has declared
            // accidents.
            QCOMPARE(valueOf(declared.countSeats(TdmdStatAcc::SeatGroups, population(StatPopulation::Division)),
                             QStringLiteral("Tête et cou")),
                     0.0);
            QCOMPARE(valueOf(declared.countSeats(TdmdStatAcc::Seats, all), QStringLiteral("Main")), 1.0);

            // Sieges gives two pages: the 6 groups first, then the 34 single seats. Both pages
            // repeat the title and the population line. For pupils, the minor seats 35 and 3 give
            // "Main" and "Oeil" 1 each on the second page.
            const report::PageModel seats = minor.layout(TdmdStatAcc::Sieges, population(StatPopulation::Pupils));
            QCOMPARE(seats.pageCount(), 2);
            for (const report::Page &p : seats.pages) {
                QCOMPARE(texts(p, QStringLiteral("titre")),
                         QStringList{QStringLiteral("Statistiques SIEGES LESIONS - Accident bénins")});
                QCOMPARE(texts(p, QStringLiteral("titre2")), QStringList{QStringLiteral("(élèves)")});
            }
            QCOMPARE(bars(seats.pages[0]).size(), 6);
            QCOMPARE(bars(seats.pages[1]).size(), 34);
            QCOMPARE(markOf(seats.pages[1], QStringLiteral("Main")), QStringLiteral("1"));
            QCOMPARE(markOf(seats.pages[1], QStringLiteral("Oeil")), QStringLiteral("1"));
            QString why;
            QVERIFY2(everythingReadable(seats, &why), qPrintable(why));
            QCOMPARE(
                texts(declared.layout(TdmdStatAcc::Natures, all).pages[0], QStringLiteral("titre")),
                QStringList{QStringLiteral("Statistiques NATURES LESIONS - Accidents déclarés (élèves + personnels)")});
        }

        // Without the seat-group procedure: the seats' message.
        inst.main.Disconnect();
        // The seat groups come from the database procedure STAT_ACC_SL2, and without it Sieges
        // must throw its own message. The main module is disconnected around the drop and
        // reconnects before a new TdmdStatAcc is built.
        inst.db().executeImmediate(QStringLiteral("drop procedure STAT_ACC_SL2"));
        inst.tdb.commit();
        inst.main.Connect();
        TdmdStatAcc minor(&inst.main, kEtab, QStringLiteral("01"));
        try {
            minor.layout(TdmdStatAcc::Sieges, population(StatPopulation::All));
            // Reaching this line means layout returned without throwing ETelmora.
            QFAIL("no error");
        } catch (const ETelmora &e) {
            QCOMPARE(e.message(), QStringLiteral("Echec du calcul des statistiques pour les sièges des lésions"));
        }
    }

    // Each statistic names itself when its statement fails (the table it
    // reads is gone).
    void failuresNameTheirStatistic()
    {
        StatInstallation inst;
        inst.main.Disconnect();
        // Drops one table per statistic while the main module is disconnected. After it
        // reconnects, each layout below has a failing statement.
        for (const char *table : {"F_PASMOT", "F_LIAIEL", "F_DEST", "F_PASAVI", "F_LIEU", "F_NATL"})
            inst.db().executeImmediate(QStringLiteral("drop table ") + QLatin1String(table));
        inst.tdb.commit();
        inst.main.Connect();
        TdmdStatCahier cahier(&inst.main, kEtab);
        TdmdStatAcc acc(&inst.main, kEtab, QStringLiteral("02"));
        // Uses default criteria, so any failure comes from the missing tables and not from the
        // period.
        const StatCriteria c;
        const QList<std::pair<std::function<void()>, QString>> cases = {
            {[&] { cahier.layout(TdmdStatCahier::Besoins, c); },
             QStringLiteral("Impossible d'obtenir les statistiques pour les besoins et les suivis")},
            {[&] { cahier.layout(TdmdStatCahier::Liaisons, c); },
             QStringLiteral("Impossible d'obtenir les statistiques pour les liaisons")},
            {[&] { cahier.layout(TdmdStatCahier::Destinations, c); },
             QStringLiteral("Impossible d'obtenir les statistiques pour les destinations")},
            {[&] { cahier.layout(TdmdStatCahier::Avis, c); },
             QStringLiteral("Impossible d'obtenir les statistiques pour les dépistages")},
            {[&] { cahier.layout(TdmdStatCahier::Accidents, c); },
             QStringLiteral("Impossible d'obtenir les statistiques pour les besoins")},
            {[&] { acc.layout(TdmdStatAcc::Lieux, c); },
             QStringLiteral("Echec du calcul des statistiques pour les lieux")},
            {[&] { acc.layout(TdmdStatAcc::Natures, c); },
             QStringLiteral("Echec du calcul des statistiques pour les natures des lésions")},
        };
        // Each case must throw ETelmora with exactly the given message. Returning normally fails
        // the test, and the failure names the expected message.
        for (const auto &[run, message] : cases) {
            try {
                run();
                QFAIL(qPrintable(QStringLiteral("no error for ") + message));
            } catch (const ETelmora &e) {
                QCOMPARE(e.message(), message);
            }
        }
        // The seats do not read what is gone.
        QCOMPARE(acc.layout(TdmdStatAcc::Sieges, c).pageCount(), 2);
    }

    void activityCounts()
    {
        StatInstallation inst;
        // Adds two health staff. Only the activities of nurse may count, since the data module is
        // built for nurse.
        const int nurse = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        const int other = inst.tdb.addHealthStaff(QStringLiteral("MARTIN"), QStringLiteral("Berthe"));
        QList<int> projects;
        // The names are zero-padded, "Projet 01" to "Projet 25", so label order matches creation
        // order and the first bar below is "Projet 01".
        for (int i = 1; i <= 25; ++i)
            projects << inst.tdb.addProject(QStringLiteral("Projet %1").arg(i, 2, 10, QLatin1Char('0')));
        // Withdraws the theme with the smallest THEMEID. Since the next query orders by THEMEID,
        // themes[0] is the withdrawn theme and themes[1] is kept.
        inst.db().execute(QStringLiteral("update F_THEME set FSELEC = 'F' where THEMEID = "
                                         "(select min(THEMEID) from F_THEME)"));
        const QList<QVariantList> themes =
            inst.db().selectRows(QStringLiteral("select THEMEID, THEMELIB from F_THEME order by THEMEID"));
        inst.tdb.commit();
        const int withdrawn = themes[0][0].toInt(), kept = themes[1][0].toInt();
        // Sets the theme with a separate update after addActivity, then commits each time.
        auto add = [&](int mif, const QDate &d, int proj, int theme, int pupils, int kind = 1) {
            const int id = inst.tdb.addActivity(kind, mif, d, QStringLiteral("un libellé"), proj, pupils);
            inst.db().execute(QStringLiteral("update F_ACT set ACTTHEID = ? where ACTNO = ?"), {theme, id});
            inst.tdb.commit();
        };
        // Only the first three activities are nurse's with kind 1. Under the default criteria
        // Projet 01 gets 20 + 5 = 25 and Projet 02 gets 7. The other nurse's 100 and the kind-2
        // action's 1000 are left out.
        add(nurse, QDate(2025, 3, 1), projects[0], kept, 20);
        add(nurse, QDate(2019, 3, 1), projects[0], kept, 5); // long ago
        add(nurse, QDate(2025, 3, 2), projects[1], withdrawn, 7);
        add(other, QDate(2025, 3, 1), projects[0], kept, 100);     // another nurse
        add(nurse, QDate(2025, 3, 1), projects[0], kept, 1000, 2); // a research action

        TdmdStatAct dmd(&inst.main, nurse, kEtab);
        QCOMPARE(dmd.projectCount(), 25);
        const StatCriteria year;
        const StatRows perProject = dmd.count(TdmdStatAct::ParProjet, year);
        QCOMPARE(int(perProject.size()), 25);
        QCOMPARE(valueOf(perProject, QStringLiteral("Projet 01")), 25.0);
        // Projet 02 still counts 7 although its theme is withdrawn. The withdrawal hides the
        // theme's row, not the project's pupils.
        QCOMPARE(valueOf(perProject, QStringLiteral("Projet 02")), 7.0);
        QCOMPARE(valueOf(perProject, QStringLiteral("Projet 03")), 0.0);
        // The 2025 range drops the 2019 activity, leaving 20.
        QCOMPARE(
            valueOf(dmd.count(TdmdStatAct::ParProjet, range(QDate(2025, 1, 1), kToday)), QStringLiteral("Projet 01")),
            20.0);
        const StatRows perTheme = dmd.count(TdmdStatAct::ParTheme, year);
        QCOMPARE(valueOf(perTheme, themes[1][1].toString()), 25.0);
        QCOMPARE(valueOf(perTheme, themes[0][1].toString()), -1.0);
        // There is one row per theme that is not withdrawn, checked against the number of themes
        // whose FSELEC is null.
        QCOMPARE(int(perTheme.size()),
                 inst.db().selectValue(QStringLiteral("select count(*) from F_THEME where FSELEC is null")).toInt());

        // 25 projects: 12 inches asked, brought back into one page.
        QCOMPARE(TdmdStatAct::chartHeightMm(10), 5 * 25.4);
        QCOMPARE(TdmdStatAct::chartHeightMm(20), 8 * 25.4);
        QCOMPARE(TdmdStatAct::chartHeightMm(21), 12 * 25.4);
        const report::PageModel m = dmd.layout(TdmdStatAct::ParProjet, year);
        QCOMPARE(m.pageCount(), 1);
        QString why;
        QVERIFY2(everythingReadable(m, &why), qPrintable(why));
        // The per-project chart has no legend lines.
        QVERIFY(m.pages[0].find(QStringLiteral("chart.legend")).empty());
        QCOMPARE(texts(m.pages[0], QStringLiteral("periode")), QStringList{QString()});
        QCOMPARE(bars(m.pages[0]).first().label, QStringLiteral("Projet 01"));
        // The activities' period line reads "Période du : " with a colon, unlike the log book's
        // "Période du ".
        const report::PageModel ranged = dmd.layout(TdmdStatAct::ParTheme, range(QDate(2025, 1, 1), kToday));
        QCOMPARE(texts(ranged.pages[0], QStringLiteral("periode")),
                 QStringList{QStringLiteral("Période du : 01/01/2025 au 30/06/2025")});
    }
};

QTEST_MAIN(TestStatDmd)
#include "test_statdmd.moc"
