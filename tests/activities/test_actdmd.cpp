// The activity data modules without windows: numbering, the nurse's own
// rows, moving a row between kinds, the checks of the entry dialog and the
// projects.

#include "activities/ActBase_dmd.h"
#include "activities/ActProjet_dmd.h"
#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "core/CoreFixture.h"

using namespace tlm;
using namespace tlm::activities;
using tlm::coretest::Installation;

namespace {

// One test installation with two health staff, and a main module connected to its database.
struct Env
{
    Installation inst;
    core::TdmdMain dmd;
    int nurseA = 0, nurseB = 0;
    Env()
    {
        nurseA = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        nurseB = inst.tdb.addHealthStaff(QStringLiteral("MARTIN"), QStringLiteral("Berthe"));
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();
    }
    // Commits the fixture's pending writes before reading, so the query sees them.
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        inst.tdb.commit();
        return inst.db().selectValue(sql, params);
    }
};

// A valid entry by default: a theme and a fixed date, so validation passes unless a test clears
// one.
ActEntry entry(int kind, const QString &theme = QStringLiteral("Sommeil"))
{
    ActEntry e;
    e.kind = kind;
    e.theme = theme;
    e.date = QDate(2025, 3, 4);
    return e;
}

// The ETelmora message thrown by f, or an empty string when f throws nothing; other exceptions
// propagate.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ETelmora &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestActDmd : public QObject
{
    Q_OBJECT

private slots:
    void numberingRestartsOnEmptyTablesAndContinues()
    {
        Env env;
        // Three ids are drawn from each generator first, yet the first rows below are numbered 1,
        // so numbering restarts on empty tables.
        for (int i = 0; i < 3; ++i) {
            env.inst.tdb.nextId(QStringLiteral("INC_ACTIVITE_ID"));
            env.inst.tdb.nextId(QStringLiteral("INC_PROJET_ID"));
        }
        TdmdActReunion reunion(&env.dmd, env.nurseA);
        const auto first = reunion.create(entry(kMeetingInternal));
        QCOMPARE(std::get<int>(first), 1);
        const auto second = reunion.create(entry(kMeetingExternal));
        QCOMPARE(std::get<int>(second), 2);
        // The second meeting, created as kMeetingExternal, is stored with type 6.
        QCOMPARE(env.scalar(QStringLiteral("select TYPACTID from F_ACT where ACTNO = 2")).toInt(), 6);

        TdmdActProjet projets(&env.dmd, env.nurseA);
        QCOMPARE(projets.create(QStringLiteral("Hygiène"), QString()), 1);
        QCOMPARE(projets.create(QStringLiteral("Alimentation"), QStringLiteral("obs")), 2);
        // Label order.
        QCOMPARE(projets.IBqryProjet.recordCount(), 2);
        projets.IBqryProjet.first();
        QCOMPARE(projets.IBqryProjet.text(QStringLiteral("PROJLIB")), QStringLiteral("Alimentation"));
    }

    void eachNurseSeesOnlyHerOwnAndAdminIsRefused()
    {
        Env env;
        // Nurse A's rows are inserted out of date order; nurse B has one row.
        env.inst.tdb.addActivity(kEducative, env.nurseA, QDate(2025, 2, 1), QStringLiteral("Tabac"));
        env.inst.tdb.addActivity(kEducative, env.nurseA, QDate(2025, 1, 1), QStringLiteral("Alcool"));
        env.inst.tdb.addActivity(kEducative, env.nurseB, QDate(2025, 1, 5), QStringLiteral("Sommeil"));

        TdmdActAE a(&env.dmd, env.nurseA);
        auto &ds = a.dataSet(kEducative);
        QCOMPARE(ds.recordCount(), 2);
        // "Alcool" (January) comes first although inserted second.
        ds.first(); // date order
        QCOMPARE(ds.text(QStringLiteral("ACTTHE")), QStringLiteral("Alcool"));
        TdmdActAE b(&env.dmd, env.nurseB);
        QCOMPARE(b.dataSet(kEducative).recordCount(), 1);

        // Id 0 is the "admin" user: it sees no rows and its creations are refused.
        TdmdActAE admin(&env.dmd, 0);
        QCOMPARE(admin.dataSet(kEducative).recordCount(), 0);
        QCOMPARE(errorOf([&] { admin.create(entry(kEducative)); }),
                 QStringLiteral("L'utilisateur \"admin\" ne peut pas créer d'activité"));
        TdmdActProjet projets(&env.dmd, 0);
        QCOMPARE(errorOf([&] { projets.create(QStringLiteral("X"), QString()); }),
                 QStringLiteral("L'utilisateur \"admin\" ne peut pas créer de projet"));
        // The counts show that neither refusal wrote anything.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from F_ACT")).toInt(), 3);
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from F_PROJ")).toInt(), 0);
    }

    void receivedTrainingChangedToGivenMovesAndClears()
    {
        Env env;
        TdmdActFormation f(&env.dmd, env.nurseA);
        ActEntry received = entry(kTrainingReceived, QStringLiteral("Premiers secours"));
        received.days = 3;
        const int no = std::get<int>(f.create(received));
        QCOMPARE(f.dataSet(kTrainingReceived).recordCount(), 1);

        ActEntry given = f.currentEntry(kTrainingReceived);
        QCOMPARE(given.days, std::optional<int>(3));
        given.kind = kTrainingGiven;
        given.populations[1] = true;
        given.counts[1] = 4;
        // modify returns a falsy value on success; the row leaves the received list and keeps its
        // number.
        QVERIFY(!f.modify(kTrainingReceived, given));
        QCOMPARE(f.dataSet(kTrainingReceived).recordCount(), 0);
        auto &ds = f.dataSet(kTrainingGiven);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("ACTNO")).toInt(), no);
        // Days are cleared and the ticked population with its count is written.
        QVERIFY(ds.isNull(QStringLiteral("ACTNBJFR")));
        QCOMPARE(ds.text(QStringLiteral("ACTPERS")), QStringLiteral("*"));
        QCOMPARE(ds.value(QStringLiteral("ACTPERSNB")).toInt(), 4);
        QCOMPARE(ds.text(QStringLiteral("ACTFOR")), QString());

        // Back to received: the populations and their counts go, the days are written.
        ActEntry back = f.currentEntry(kTrainingGiven);
        back.kind = kTrainingReceived;
        back.days = 2;
        // Moving back writes the days and clears both population fields.
        QVERIFY(!f.modify(kTrainingGiven, back));
        auto &r = f.dataSet(kTrainingReceived);
        QCOMPARE(r.recordCount(), 1);
        QCOMPARE(r.value(QStringLiteral("ACTNBJFR")).toInt(), 2);
        QCOMPARE(r.text(QStringLiteral("ACTPERS")), QString());
        QVERIFY(r.isNull(QStringLiteral("ACTPERSNB")));
    }

    void countForUntickedPopulationIsRefusedAndSavesNothing()
    {
        Env env;
        TdmdActFormation f(&env.dmd, env.nurseA);
        ActEntry e = entry(kTrainingGiven);
        // A count without its box ticked is refused as a warning naming the field population1,
        // before anything is saved.
        e.counts[1] = 4; // "Personnels" not ticked
        const auto r = f.create(e);
        QVERIFY(std::holds_alternative<ActRefusal>(r));
        QCOMPARE(std::get<ActRefusal>(r).message, QStringLiteral("\"Personnels\" non coché"));
        QVERIFY(std::get<ActRefusal>(r).warning);
        QCOMPARE(std::get<ActRefusal>(r).field, QStringLiteral("population1"));
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from F_ACT")).toInt(), 0);
        QCOMPARE(f.dataSet(kTrainingGiven).recordCount(), 0);
    }

    // Columns: group, kind, theme, whether a date is set, index of a count given without its box
    // (−1: none), and the expected message (empty: accepted).
    void validationMessages_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<int>("untickedCount");
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name, ActGroup g, int kind, const char *theme, bool date, int unticked,
                            const char *msg) {
            QTest::newRow(name) << int(g) << kind << QString::fromUtf8(theme) << date << unticked
                                << QString::fromUtf8(msg);
        };
        // A theme of spaces only counts as missing.
        row("AE theme", ActGroup::AE, 1, "  ", true, -1,
            "Le thème de l'action éducative doit être obligatoirement renseigné");
        row("AE date", ActGroup::AE, 1, "Tabac", false, -1,
            "La date pour cette action éducative doit être obligatoirement renseignée");
        row("RE theme", ActGroup::RE, 3, "", true, -1, "Le thème de cette action doit être obligatoirement renseignée");
        row("RE date", ActGroup::RE, 2, "X", false, -1,
            "La date pour cette action doit être obligatoirement renseignée");
        row("meeting object", ActGroup::Reunion, 5, " ", true, -1,
            "L' objet de cette réunion doit être obligatoirement renseignée");
        row("meeting date", ActGroup::Reunion, 6, "X", false, -1,
            "La date pour cette réunion doit être obligatoirement renseignée");
        row("training theme", ActGroup::Formation, 7, "", true, -1,
            "Le thème de cette formation doit être obligatoirement renseigné");
        row("training date", ActGroup::Formation, 8, "X", false, -1,
            "La date pour cette formation doit être obligatoirement renseignée");
        row("other theme", ActGroup::Divers, 9, "", true, -1,
            "Le thème de cette activité doit être obligatoirement renseigné");
        row("other date", ActGroup::Divers, 10, "X", false, -1,
            "La date pour cette activité doit être obligatoirement renseignée");
        row("arrangement date", ActGroup::MPDA, 11, "", false, -1, "La date doit être obligatoirement renseignée");
        // With a date but no arrangement box ticked.
        row("arrangement none", ActGroup::MPDA, 11, "", true, -1, "Au moins un dispositif doit être coché");
        row("pupils unticked", ActGroup::Formation, 8, "X", true, 0, "\"Elèves et étudiants\" non coché");
        row("nursing students unticked", ActGroup::Formation, 8, "X", true, 2, "\"Edutiants infirmiers\" non coché");
        row("tutorials unticked", ActGroup::Formation, 8, "X", true, 3, "\"Tutorats\" non coché");
        // Training received (kind 7) does not check populations, so the unticked count passes.
        row("received keeps no population check", ActGroup::Formation, 7, "X", true, 0, "");
        row("complete", ActGroup::RE, 2, "X", true, -1, "");
    }

    void validationMessages()
    {
        QFETCH(int, group);
        QFETCH(int, kind);
        QFETCH(QString, theme);
        QFETCH(bool, withDate);
        QFETCH(int, untickedCount);
        QFETCH(QString, message);
        ActEntry e = entry(kind, theme);
        if (!withDate)
            e.date = QDate();
        // Gives a count without ticking its population.
        if (untickedCount >= 0)
            e.counts[untickedCount] = 12;
        const auto r = validateEntry(ActGroup(group), e);
        // No refusal compares as an empty message.
        QCOMPARE(r ? r->message : QString(), message);
    }

    // What the date field holds when it does not make a date.
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("message");
        // A typed text that is not a date is quoted back in the message.
        QTest::newRow("no such day") << "31/02/26"
                                     << "Tabac"
                                     << "'31/02/26' n'est pas une date correcte";
        QTest::newRow("no such month") << "12/13/25"
                                       << "Tabac"
                                       << "'12/13/25' n'est pas une date correcte";
        QTest::newRow("half typed") << "4 /03/  "
                                    << "Tabac"
                                    << "'4 /03/  ' n'est pas une date correcte";
        // With an empty theme too, the bad date is reported, so the typed-date check comes first.
        QTest::newRow("before the theme") << "31/02/26"
                                          << ""
                                          << "'31/02/26' n'est pas une date correcte";
        // An untouched mask counts as no date at all, giving the required-date message.
        QTest::newRow("blank mask") << "  /  /  "
                                    << "Tabac"
                                    << "La date pour cette action éducative doit être obligatoirement renseignée";
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, theme);
        QFETCH(QString, message);
        ActEntry e = entry(kEducative, theme);
        e.date = QDate();
        e.dateTyped = typed;
        const auto r = validateEntry(ActGroup::AE, e);
        QVERIFY(r);
        QCOMPARE(r->message, message);
        QCOMPARE(r->field, QStringLiteral("date"));
        // A date refusal points at "date" and is not a warning, unlike a population refusal.
        QVERIFY(!r->warning);
    }

    // Without a new number the activity is not created, with the numbering's
    // own message, and the list stays as it was.
    void failedNumberSaysSoAndSavesNothing()
    {
        Env env;
        TdmdActReunion f(&env.dmd, env.nurseA);
        // Without the numbering procedure no new id can be drawn.
        env.inst.db().execute(QStringLiteral("drop procedure INC_ACTIVITE_ID"));
        env.inst.tdb.commit();
        QCOMPARE(errorOf([&] { f.create(entry(kMeetingInternal)); }),
                 QStringLiteral("Impossible d'obtenir un nouvel identifiant"));
        QCOMPARE(f.dataSet(kMeetingInternal).recordCount(), 0);
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from F_ACT")).toInt(), 0);
    }

    void arrangementsOneBoxSufficesAndMarksAreStored()
    {
        Env env;
        TdmdActMPDA m(&env.dmd, env.nurseA);
        ActEntry e = entry(kArrangement, QString());
        // One arrangement box suffices; its column holds "*" and unticked ones stay empty.
        e.arrangements[3] = true;
        e.alone = true;
        QVERIFY(std::holds_alternative<int>(m.create(e)));
        auto &ds = m.dataSet(kArrangement);
        QCOMPARE(ds.text(QStringLiteral("ACTDAVS")), QStringLiteral("*"));
        QCOMPARE(ds.text(QStringLiteral("ACTDAEG")), QString());
        // alone = true is stored as "V" in ACTEDUS; false gives "F".
        QCOMPARE(ds.text(QStringLiteral("ACTEDUS")), QStringLiteral("V"));
        QCOMPARE(m.deleteQuestion(kArrangement),
                 QStringLiteral("Etes-vous sûr(e) de vouloir supprimer cette activité ?"));
    }

    void otherActivitiesDefaultsAndDelete()
    {
        Env env;
        TdmdActDivers d(&env.dmd, env.nurseA);
        // The theme's trailing spaces are trimmed in the delete question.
        QVERIFY(std::holds_alternative<int>(d.create(entry(kVaccination, QStringLiteral("Campagne ROR  ")))));
        auto &ds = d.dataSet(kVaccination);
        for (const char *f : {"ACTEDUS", "ACTFOR", "ACTPERS", "ACTEE"})
            QCOMPARE(ds.text(QLatin1String(f)), QStringLiteral("F"));
        // Other kinds of the same module stay empty.
        QCOMPARE(d.dataSet(kMisc).recordCount(), 0);
        QCOMPARE(d.deleteQuestion(kVaccination),
                 QStringLiteral("Etes-vous sûr(e) de vouloir supprimer l'activité 'Campagne ROR' ? "));
        // remove deletes both the list row and the table row.
        d.remove(kVaccination);
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from F_ACT")).toInt(), 0);
    }

    void educationalActionStoresItsFields()
    {
        Env env;
        const int proj = env.inst.tdb.addProject(QStringLiteral("Santé"));
        TdmdActAE a(&env.dmd, env.nurseA);
        // The theme list is loaded when the module is created.
        QVERIFY(a.IBqryTheme.recordCount() > 0);
        ActEntry e = entry(kEducative, QStringLiteral("Tabac"));
        e.themeId = 4;
        e.projectId = proj;
        e.groupType = QLatin1Char('D');
        e.groupCode = QStringLiteral("6A");
        e.pupils = 25;
        e.evaluation = QLatin1Char('P');
        e.alone = false;
        QVERIFY(std::holds_alternative<int>(a.create(e)));
        // currentEntry reads every stored field back into an entry.
        const ActEntry back = a.currentEntry(kEducative);
        QCOMPARE(back.projectId, proj);
        QCOMPARE(back.themeId, 4);
        QCOMPARE(back.groupType, QLatin1Char('D'));
        QCOMPARE(back.groupCode, QStringLiteral("6A"));
        QCOMPARE(back.pupils, std::optional<int>(25));
        QCOMPARE(back.evaluation, QLatin1Char('P'));
        QCOMPARE(a.dataSet(kEducative).text(QStringLiteral("ACTEDUS")), QStringLiteral("F"));
        QCOMPARE(a.projectLabel(proj), QStringLiteral("Santé"));
    }

    void projectInUseByAnyNurseIsNotDeleted()
    {
        Env env;
        TdmdActProjet p(&env.dmd, env.nurseA);
        const int id = p.create(QStringLiteral("Prévention"), QString());
        // The activity belongs to the other nurse, yet still blocks the deletion.
        env.inst.tdb.addActivity(kEducative, env.nurseB, QDate(2025, 1, 1), QStringLiteral("Tabac"), id);
        QCOMPARE(p.deleteQuestion(), QStringLiteral("Etes-vous sûr(e) de vouloir supprimer le projet 'Prévention' ? "));
        QCOMPARE(errorOf([&] { p.remove(); }),
                 QStringLiteral("Suppression impossible - Activités associées à ce projet"));
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from F_PROJ")).toInt(), 1);

        QString refusal;
        // A label of spaces is refused: modify returns false and fills the message.
        QVERIFY(!p.modify(QStringLiteral("   "), QString(), &refusal));
        QCOMPARE(refusal, QStringLiteral("Saisir obligatoirement le libellé du projet"));

        const int free = p.create(QStringLiteral("Autre"), QString());
        // locate makes the unused project current, so remove deletes it and only "Prévention"
        // remains.
        QVERIFY(p.IBqryProjet.locate(QStringLiteral("PROJID"), free));
        p.remove();
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from F_PROJ")).toInt(), 1);
    }
};

QTEST_MAIN(TestActDmd)
#include "test_actdmd.moc"
