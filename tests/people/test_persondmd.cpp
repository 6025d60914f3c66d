// The pupils, staff and health staff data modules, without windows.

#include "PeopleFixture.h"

#include "core/ETelmora.h"
#include "core/PasswordCodec.h"
#include "core/ProgramLog.h"
#include "platform/ui/MessageService.h"
#include "people/Eleve_dmd.h"
#include "people/PersMed_dmd.h"
#include "people/Personnel_dmd.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tlm;
using namespace tlm::people;
using tlm::peopletest::People;

namespace {

// Runs f and returns the text of any ETelmora it throws, or an empty string when it returns
// normally, so an empty result means the call went through. Exceptions of other types are not
// caught and fail the test.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ETelmora &e) {
        return e.message();
    }
    return QString();
}

// Collects the trimmed value of field for every row from first to end, then puts the cursor back
// on the row it started on. Without that restore, the tests that check currentId() right after a
// scan would see the last row instead of the pupil they located.
QStringList names(db::FbQuery &q, const QString &field)
{
    QStringList out;
    const int keep = q.rowIndex();
    for (q.first(); !q.eof(); q.next())
        out << q.text(field).trimmed();
    q.setRowIndex(keep);
    return out;
}

} // namespace

// Each private slot is run by QTest as its own test function. Each one builds its own People
// fixture, so no data carries from one test to the next.
class TestPersonDmd : public QObject
{
    Q_OBJECT
private slots:
    // Four pupils, each with a different mix of sheets, vaccinations, visits and history, show how
    // each indicator column is computed. In the expected table, counted has HISTO 2 because only
    // its two "P" visits count. Its ACCIDENT is 0 because its only accident is on the "E" visit.
    // ANNPREC is 2 from the two history rows. Its "P" visit with {"01"} gives AREVOIR "*".
    void pupilIndicators()
    {
        People p;
        const int both = p.pupil("ALPHA", "ANNE");
        const int none = p.pupil("BRAVO", "BEN");
        const int allergy = p.pupil("CHARLIE", "CLO");
        const int counted = p.pupil("DELTA", "DAN");
        p.tdb().addInfirmarySheet(both, true, false, true);
        p.tdb().addInfirmarySheet(none, false, false, false);
        p.tdb().addPathologySheet(both, "Arachide", "Ventoline");
        p.tdb().addPathologySheet(allergy, "Pollen", "");
        p.tdb().addPathologySheet(none, "", "");
        p.tdb().addVaccination(both, 1, QDate(2020, 1, 1), "R1");
        // Three visits: one erroneous carrying an accident, one to see again.
        p.visit(counted, "P");
        p.visit(counted, "P", false, {"01"});
        p.visit(counted, "E", true);
        // An erroneous visit to see again does not count.
        p.visit(none, "E", false, {"01"});
        p.history(counted, 900001);
        p.history(counted, 900002);

        TdmdEleve dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.openAll();
        // The list shows all four pupils.
        QCOMPARE(dmd.count(), 4);
        struct Row
        {
            int id;
            const char *fichinf, *fichpat, *vaccin, *arevoir;
            int histo, accident, annprec;
        };
        // For both, the infirmary sheet flags (true, false, true) read "PU-PPS", an allergy plus a
        // treatment reads "A-M", and one vaccination reads "*". For none, sheets that exist but
        // hold nothing read "*". For allergy, an allergy alone reads "A".
        const Row rows[] = {
            {both, "PU-PPS", "A-M", "*", "", 0, 0, 0},
            {none, "*", "*", "", "", 0, 0, 0},
            {allergy, "", "A", "", "", 0, 0, 0},
            {counted, "", "", "", "*", 2, 0, 2},
        };
        for (const Row &r : rows) {
            // Every comparison below reads the located row of IBdtsList, so the locate must
            // succeed first.
            QVERIFY(dmd.locatePerson(r.id));
            const auto &d = dmd.IBdtsList;
            QCOMPARE(d.text("FICHINF"), QString::fromUtf8(r.fichinf));
            QCOMPARE(d.text("FICHPAT"), QString::fromUtf8(r.fichpat));
            QCOMPARE(d.text("VACCIN"), QString::fromUtf8(r.vaccin));
            QCOMPARE(d.text("AREVOIR"), QString::fromUtf8(r.arevoir));
            QCOMPARE(d.value("HISTO").toInt(), r.histo);
            QCOMPARE(d.value("ACCIDENT").toInt(), r.accident);
            QCOMPARE(d.value("ANNPREC").toInt(), r.annprec);
        }
        // An accident of a valid visit counts.
        p.visit(counted, "P", true);
        // The refresh keeps the same pupil current. The added valid visit with an accident raises
        // ACCIDENT from 0 to 1 and HISTO from 2 to 3.
        dmd.refresh();
        QCOMPARE(dmd.currentId(), counted);
        QCOMPARE(dmd.IBdtsList.value("ACCIDENT").toInt(), 1);
        QCOMPARE(dmd.IBdtsList.value("HISTO").toInt(), 3);

        // Clearing "A revoir" removes the mark of this pupil only.
        dmd.clearToSeeAgain();
        QCOMPARE(dmd.currentId(), counted);
        QCOMPARE(dmd.IBdtsList.text("AREVOIR"), QString());
        // One F_PASAR row is left after the clear: the one from none's erroneous visit.
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_PASAR").toInt(), 1);
    }

    // The data is chosen so that each sort gives a known order, and BRAVO must stay current
    // through all ten sorts. Sort 7 puts BRAVO first (2 accidents), then CHARLIE (1), then ALPHA
    // (0). Sort 8 puts CHARLIE first (3 visits), then BRAVO (2), then ALPHA (1). Sort 2 follows
    // the divisions 5A, 6A, 6B. Each sort by a sheet or a mark puts the one pupil that has it
    // first. With no history at all, sort 9 comes out in surname order.
    void pupilSortsKeepTheCurrentPupil()
    {
        People p;
        // The fourth argument is the division that sort 2 orders by.
        const int a = p.pupil("ALPHA", "ZOE", "O", "6B");
        const int b = p.pupil("BRAVO", "YVES", "O", "6A");
        const int c = p.pupil("CHARLIE", "XAVIER", "O", "5A");
        p.visit(b, "P", true);
        p.visit(b, "P", true);
        p.visit(c, "P", true);
        p.visit(c, "P");
        p.visit(c, "P");
        p.tdb().addVaccination(c, 1, QDate(2020, 1, 1), "R1");
        p.tdb().addInfirmarySheet(a, true, false, false);
        p.tdb().addPathologySheet(b, "x", "");
        p.visit(a, "P", false, {"01"});
        TdmdEleve dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.openAll();
        QVERIFY(dmd.locatePerson(b));

        struct Case
        {
            int sort;
            QStringList order;
            const char *caption;
        };
        const Case cases[] = {
            {0, {"ALPHA", "BRAVO", "CHARLIE"}, "Liste triée par nom"},
            {1, {"CHARLIE", "BRAVO", "ALPHA"}, "Liste triée par prénom"},
            {2, {"CHARLIE", "BRAVO", "ALPHA"}, "Liste triée par division"},
            {3, {"ALPHA", "BRAVO", "CHARLIE"}, "Liste triée par élève à revoir"},
            {4, {"ALPHA", "BRAVO", "CHARLIE"}, "Liste triée par fiche infirmerie"},
            {5, {"BRAVO", "ALPHA", "CHARLIE"}, "Liste triée par fiche pathologie"},
            {6, {"CHARLIE", "ALPHA", "BRAVO"}, "Liste triée par fiche vaccin"},
            {7, {"BRAVO", "CHARLIE", "ALPHA"}, "Liste triée par nombre décroissant d'accidents pour l'année en cours"},
            {8, {"CHARLIE", "BRAVO", "ALPHA"}, "Liste triée par nombre décroissant de passages pour l'année en cours"},
            {9, {"ALPHA", "BRAVO", "CHARLIE"}, "Liste triée par nombre décroissant de passages des années précédentes"},
        };
        // Each step checks three things: the row order, the caption that names the sort, and that
        // the located pupil did not move.
        for (const Case &k : cases) {
            dmd.setSort(k.sort);
            QCOMPARE(names(dmd.IBdtsList, "ELENOM"), k.order);
            QCOMPARE(dmd.sortCaption(), QString::fromUtf8(k.caption));
            QCOMPARE(dmd.currentId(), b);
        }
        // The first indicator sort filled T_ELE once, with the preparation caption.
        QCOMPARE(dmd.workTableRows(), 3);
        // Once T_ELE exists, a refresh refills it with the update caption rather than the
        // preparation caption.
        dmd.refresh();
        QCOMPARE(dmd.lastFillCaption(), QString::fromUtf8("Mise à jour du tri ..."));
        // A sort number outside the ten listed raises "Echec du tri".
        QCOMPARE(failureOf([&] { dmd.setSort(12); }), QString("Echec du tri"));
    }

    // Sorted by "A revoir", clearing a mark keeps the sort its caption names,
    // the work table refilled, the same pupil current.
    void clearingToSeeAgainKeepsTheSort()
    {
        People p;
        const int a = p.pupil("ALPHA", "A");
        const int b = p.pupil("BRAVO", "B");
        const int c = p.pupil("CHARLIE", "C");
        p.visit(b, "P", false, {"01"});
        p.visit(c, "P", false, {"01"});
        TdmdEleve dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.openAll();
        // Sort 3 puts the two marked pupils first and leaves ALPHA after them.
        dmd.setSort(3);
        QCOMPARE(names(dmd.IBdtsList, "ELENOM"), (QStringList{"BRAVO", "CHARLIE", "ALPHA"}));
        QVERIFY(dmd.locatePerson(b));
        dmd.clearToSeeAgain();
        QCOMPARE(dmd.sort(), 3);
        QCOMPARE(dmd.sortCaption(), QString::fromUtf8("Liste triée par élève à revoir"));
        // With its mark cleared, BRAVO falls among the unmarked pupils, after ALPHA in surname
        // order.
        QCOMPARE(names(dmd.IBdtsList, "ELENOM"), (QStringList{"CHARLIE", "ALPHA", "BRAVO"}));
        QCOMPARE(dmd.currentId(), b);
        QCOMPARE(dmd.IBdtsList.text("AREVOIR"), QString());
        QCOMPARE(dmd.workTableRows(), 3);
        QCOMPARE(dmd.lastFillCaption(), QString::fromUtf8("Mise à jour du tri ..."));
        // ALPHA is there only as an unmarked row.
        Q_UNUSED(a);
    }

    // Opening the list does not fill T_ELE. The first indicator sort fills it under the
    // preparation caption, with one row per listed pupil.
    void firstIndicatorSortPreparesTheWorkTable()
    {
        People p;
        p.pupil("ALPHA", "A");
        TdmdEleve dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.openAll();
        QCOMPARE(dmd.workTableRows(), 0);
        dmd.setSort(7);
        QCOMPARE(dmd.lastFillCaption(), QString::fromUtf8("Préparation du tri ..."));
        QCOMPARE(dmd.workTableRows(), 1);
        // A second list finds the table made and only empties its rows.
        dmd.close();
        TdmdEleve again(&p.dmd, p.rne);
        again.showProgress = false;
        again.openAll();
        QCOMPARE(again.workTableRows(), 0);
    }

    // MARTINEZ has the "N" flag, so it is hidden unless setShowLeft is on. That makes the visible
    // count 2.
    void searchAndPupilsWhoLeft()
    {
        People p;
        p.pupil("MARTIN", "LEA");
        const int gone = p.pupil("MARTINEZ", "PAUL", "N");
        const int moreau = p.pupil("MOREAU", "ZOE");
        p.visit(moreau, "P", true);
        TdmdEleve dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.openAll();
        QCOMPARE(dmd.count(), 2);
        // The search matches the start of the surname: "MO" finds MOREAU.
        QCOMPARE(dmd.search("MO"), moreau);
        // The only surname starting with "MARTINE" is MARTINEZ, and it is hidden, so 0 comes back.
        QCOMPARE(dmd.search("MARTINE"), 0);
        // By indicator: the search still runs on the surname, in sort order.
        dmd.setSort(7);
        // Under the accidents sort, MOREAU is first in row order, ahead of MARTIN, so "M" finds
        // it.
        QCOMPARE(dmd.search("M"), moreau);
        dmd.setSort(0);
        dmd.setShowLeft(true);
        QCOMPARE(dmd.count(), 3);
        QCOMPARE(dmd.search("MARTINE"), gone);
        dmd.setShowLeft(false);
        QCOMPARE(dmd.count(), 2);
    }

    // Pupils added by the fixture count as imported and are refused for change and deletion. A
    // pupil entered through the module gets the defaults checked below and can be changed and
    // deleted.
    void handEntryRules()
    {
        People p;
        const int imported = p.pupil("IMPORTE", "IVAN");
        TdmdEleve dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.openAll();
        // Imported pupils are read-only in the module itself.
        QVERIFY(dmd.locatePerson(imported));
        QCOMPARE(failureOf([&] { dmd.beginEdit(); }), QString::fromUtf8("Impossible de mettre à jour l'élève"));
        QCOMPARE(failureOf([&] { dmd.deleteCurrent(); }), QString::fromUtf8("Impossible de supprimer l'élève"));
        // Adding only when sorted by name.
        dmd.setSort(2);
        QCOMPARE(failureOf([&] { dmd.beginInsert(); }),
                 QString::fromUtf8("La liste doit être triée par nom pour pouvoir ajouter un élève"));
        dmd.setSort(0);
        // Insertion is allowed under sort 0.
        dmd.beginInsert();
        TdmdEleve::Entry e;
        e.nom = "nouveau";
        e.prenom = "Noé";
        e.naissance = QDate(2013, 5, 2);
        // The save upper-cases the surname. With no sex or division given, it stores ELESEXE "M"
        // and DIVCOD "AUTRE", and PRESENT is "A".
        dmd.saveEntry(e);
        QCOMPARE(dmd.count(), 2);
        QCOMPARE(dmd.IBdtsList.text("ELENOM").trimmed(), QString("NOUVEAU"));
        QCOMPARE(dmd.IBdtsList.text("PRESENT").trimmed(), QString("A"));
        QCOMPARE(dmd.IBdtsList.text("ELESEXE").trimmed(), QString("M"));
        QCOMPARE(dmd.IBdtsList.text("DIVCOD").trimmed(), QString("AUTRE"));
        QVERIFY(dmd.currentIsHandEntered());
        // Hand-entered pupils can be changed and deleted.
        dmd.beginEdit();
        e.division = "4b";
        // The division is upper-cased on its way into F_ELE, so "4b" becomes "4B".
        dmd.saveEntry(e);
        QCOMPARE(p.tdb().db().selectValue("select DIVCOD from F_ELE where ELENOM='NOUVEAU'").toString().trimmed(),
                 QString("4B"));
        dmd.deleteCurrent();
        QCOMPARE(dmd.count(), 1);
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_ELE").toInt(), 1);
    }

    // Another session holds the row: the nurse reads the module's text, the
    // log keeps the database's cause and nothing of the pupil.
    void lockConflictShownWithItsCauseLogged()
    {
        People p;
        TdmdEleve dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.openAll();
        dmd.beginInsert();
        TdmdEleve::Entry e;
        e.nom = "VERROU";
        e.prenom = "Victor";
        e.naissance = QDate(2012, 3, 4);
        e.divers = "asthme";
        dmd.saveEntry(e);
        // This update is not committed until the commit after the failed save. Until then, the
        // fixture's connection holds the row and the module's save meets the lock.
        p.tdb().db().executeImmediate("update F_ELE set DIVCOD='6B' where ELENOM='VERROU'");

        // The log is opened in a temporary directory and messages are recorded, so the test can
        // read back what the nurse sees and what was logged.
        QTemporaryDir dir;
        core::ProgramLog::open("telmora", dir.path());
        ui::MessageService::setRecording(true);
        ui::MessageService::clearTranscript();
        dmd.beginEdit();
        e.division = "5C";
        try {
            dmd.saveEntry(e);
            QFAIL("the save went through a locked row");
        } catch (const ETelmora &x) {
            QVERIFY(x.isLockConflict());
            // showFailure both shows the module's text and writes the database cause to the log.
            core::showFailure(x);
        }
        core::ProgramLog::close();
        // The commit releases the row only after the failure has been shown and the log closed.
        p.tdb().commit();
        QCOMPARE(ui::MessageService::transcript().size(), 1);
        QCOMPARE(ui::MessageService::transcript().first().text,
                 QString::fromUtf8("Impossible de mettre à jour l'élève"));
        QFile log(dir.filePath("telmora.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.contains("Impossible de mettre à jour l'élève ; cause : SQLCODE -913, GDS 3355443"),
                 qPrintable(text));
        QVERIFY2(text.contains("concurrent"), qPrintable(text));
        // None of the pupil's entered values may appear in the log.
        for (const char *value : {"VERROU", "Victor", "asthme", "5C", "2012"})
            QVERIFY2(!text.contains(QLatin1String(value)), value);
        // The log file must have no read permission for its group or for others.
        QCOMPARE(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // Nothing of the refused change stays.
        QCOMPARE(p.tdb().db().selectValue("select DIVCOD from F_ELE where ELENOM='VERROU'").toString().trimmed(),
                 QString("6B"));
    }

    // The check constraint makes any row named ECHEC fail inside the database. That gives a
    // database failure on an insert made while T_ELE is filled.
    void failedInsertRollsBackEverything()
    {
        People p;
        p.pupil("ALPHA", "A");
        p.tdb().db().executeImmediate("alter table F_ELE add constraint CK_TEST_NOM check (ELENOM <> 'ECHEC')");
        p.tdb().commit();
        TdmdEleve dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.openAll();
        dmd.setSort(7); // T_ELE filled
        dmd.setSort(0);
        dmd.beginInsert();
        TdmdEleve::Entry e;
        e.nom = "ECHEC";
        e.prenom = "E";
        e.naissance = QDate(2012, 1, 1);
        // After the failure, the list, its pending updates and F_ELE are all back to the single
        // pupil.
        QCOMPARE(failureOf([&] { dmd.saveEntry(e); }), QString::fromUtf8("Erreur lors de la création de l'élève"));
        QCOMPARE(dmd.count(), 1);
        QCOMPARE(names(dmd.IBdtsList, "ELENOM"), QStringList{"ALPHA"});
        QVERIFY(!dmd.IBdtsList.updatesPending());
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_ELE").toInt(), 1);
        // The module goes on working after the failure.
        dmd.beginInsert();
        e.nom = "BRAVO";
        dmd.saveEntry(e);
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_ELE").toInt(), 2);
    }

    // The work table is written in the list's own transaction: a change
    // refused or failing under an indicator sort rolls it back, and the list
    // still comes back in the order its caption names.
    void changeRolledBackUnderAnIndicatorSortKeepsTheOrder()
    {
        // The accidents give CHARLIE 2, BRAVO 1 and ALPHA 0, which is the byAccidents order.
        People p;
        p.pupil("ALPHA", "A", "A");
        const int b = p.pupil("BRAVO", "B", "A");
        const int c = p.pupil("CHARLIE", "C", "A");
        p.visit(c, "P", true);
        p.visit(c, "P", true);
        p.visit(b, "P", true);
        p.tdb().db().executeImmediate("alter table F_ELE add constraint CK_TEST_DIV check (DIVCOD <> 'ECHEC')");
        p.tdb().commit();
        TdmdEleve dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.openAll();
        dmd.setSort(7);
        const QStringList byAccidents{"CHARLIE", "BRAVO", "ALPHA"};
        QCOMPARE(names(dmd.IBdtsList, "ELENOM"), byAccidents);
        struct Case
        {
            const char *what, *nom, *division, *failure;
        };
        // The first case has a nullptr failure text. It only checks that the over-long surname is
        // refused. The second case passes the module's checks and is stopped by CK_TEST_DIV in the
        // database.
        const Case cases[] = {
            {"refused", "BRAVO-TROP-LONG-POUR-SA-COLONNE-DE-NOM-DANS-LA-TABLE-DES-ELEVES", "6A", nullptr},
            {"failed in the database", "BRAVO", "ECHEC", "Impossible de mettre à jour l'élève"},
        };
        for (const Case &k : cases) {
            QVERIFY(dmd.locatePerson(b));
            dmd.beginEdit();
            // The entry is read from the current row, so only the fields set below differ from
            // BRAVO's stored values.
            TdmdEleve::Entry e = dmd.currentEntry();
            e.nom = k.nom;
            e.prenom = "B";
            e.naissance = QDate(2012, 1, 1);
            e.division = k.division;
            const QString failure = failureOf([&] { dmd.saveEntry(e); });
            QVERIFY2(!failure.isEmpty(), k.what);
            if (k.failure)
                QCOMPARE(failure, QString::fromUtf8(k.failure));
            QCOMPARE(dmd.sortCaption(),
                     QString::fromUtf8("Liste triée par nombre décroissant d'accidents pour l'année en cours"));
            // Even after a rollback, the order and the three T_ELE rows must match the accidents
            // caption.
            QCOMPARE(names(dmd.IBdtsList, "ELENOM"), byAccidents);
            QCOMPARE(dmd.workTableRows(), 3);
        }
    }

    // The "N" flag hides PARTI from the list, so only IMPORT is counted. Its visit with category
    // "P" and an accident gives ACCIDENT 1.
    void staffListAndAddress()
    {
        People p;
        const int imported = p.staff("IMPORT", "IRENE");
        p.staff("PARTI", "PAUL", "N");
        p.tdb().db().execute(
            "update F_IND set AIADNO='12', AIADNV='RUE', AIADDV='DES LILAS', AIADCO=NULL where INDID=?", {imported});
        p.tdb().commit();
        p.visit(imported, "P", true, {}, "P");

        // With an empty first part, the line starts with a blank: " 12 RUE DES LILAS". With the
        // street parts empty, it ends with one: "BAT C 7 ".
        QCOMPARE(TdmdPersonnel::addressLine("", "12", "", "RUE", "DES LILAS"), QString(" 12 RUE DES LILAS"));
        QCOMPARE(TdmdPersonnel::addressLine("BAT C", "7", "", "", ""), QString("BAT C 7 "));

        TdmdPersonnel dmd(&p.dmd, p.rne);
        dmd.showProgress = false;
        dmd.open();
        QCOMPARE(dmd.count(), 1);
        QCOMPARE(dmd.IBdtsList.value("ACCIDENT").toInt(), 1);
        QCOMPARE(dmd.IBdtsList.text("ADRESSE"), QString(" 12 RUE DES LILAS"));
        // Indicator sorts and their search leave out the people who left.
        dmd.setSort(3);
        // PARTI has left, so the indicator sort's search finds nothing for "PA".
        QCOMPARE(dmd.search("PA"), 0);
        QCOMPARE(dmd.search("IM"), imported);
        dmd.setSort(0);

        // Unchanged address: the street columns stay.
        dmd.beginEdit();
        auto e = dmd.currentEntry();
        e.telephone = "0556000000";
        // Only the telephone changed. The address line matches what was read, so the street
        // columns are left as they were.
        dmd.saveEntry(e);
        QCOMPARE(p.tdb().db().selectValue("select AIADDV from F_IND where INDID=?", {imported}).toString().trimmed(),
                 QString("DES LILAS"));
        // Changed address: the whole line in AIADCO, the street columns cleared.
        dmd.beginEdit();
        e = dmd.currentEntry();
        e.adresse = "3 AVENUE FOCH";
        e.exterieur = true;
        dmd.saveEntry(e);
        const auto row =
            p.tdb().db().selectRows("select AIADCO, AIADNO, AIADDV, PRESENT from F_IND where INDID=?", {imported});
        QCOMPARE(row.at(0).at(0).toString().trimmed(), QString("3 AVENUE FOCH"));
        QVERIFY(row.at(0).at(1).isNull() || row.at(0).at(1).toString().trimmed().isEmpty());
        QVERIFY(row.at(0).at(2).isNull() || row.at(0).at(2).toString().trimmed().isEmpty());
        // Setting exterieur writes PRESENT "E".
        QCOMPARE(row.at(0).at(3).toString(), QString("E"));
        // Unchecking "extérieur" keeps E.
        dmd.beginEdit();
        e = dmd.currentEntry();
        e.exterieur = false;
        dmd.saveEntry(e);
        QCOMPARE(p.tdb().db().selectValue("select PRESENT from F_IND where INDID=?", {imported}).toString(),
                 QString("E"));

        dmd.setSort(1);
        // Staff insertion needs sort 0, like pupils.
        QCOMPARE(failureOf([&] { dmd.beginInsert(); }),
                 QString::fromUtf8("La liste doit être triée par nom pour pouvoir ajouter un personnel"));
    }

    // No text is cut on its way into its column: a longer one is refused,
    // naming the limit, and nothing is written.
    void entriesLongerThanTheirColumnsAreRefused()
    {
        People p;
        const int imported = p.staff("IMPORT", "IRENE");
        p.tdb().db().execute("update F_IND set AIADCO='RESIDENCE LES PINS', AIADNO='12', AIADNV='RUE', "
                             "AIADDV='DES LILAS' where INDID=?",
                             {imported});
        p.tdb().commit();
        TdmdPersonnel staff(&p.dmd, p.rne);
        staff.showProgress = false;
        staff.open();
        // The columns are captured before the edit to prove that the refused save wrote none of
        // them.
        const auto before =
            p.tdb().db().selectRows("select AIADCO, AIADNO, AIADNV, AIADDV from F_IND where INDID=?", {imported});
        staff.beginEdit();
        auto e = staff.currentEntry();
        QCOMPARE(e.adresse.size(), 35); // the shown line, longer than AIADCO: kept as imported
        // The imported line is 35 characters, over AIADCO's 29. It is still accepted, because it
        // is the unchanged shown value.
        QVERIFY(!staff.checkEntry(e));
        e.adresse = "RESIDENCE LES PINS BATIMENT C 12 RUE DES LILAS FLEURIES";
        QCOMPARE(e.adresse.size(), 55);
        // The 55-character line is refused. The message names the limit, 29.
        QCOMPARE(failureOf([&] { staff.saveEntry(e); }),
                 QString::fromUtf8("Le champ \"Adresse\" ne peut pas dépasser 29 caractères"));
        QCOMPARE(p.tdb().db().selectRows("select AIADCO, AIADNO, AIADNV, AIADDV from F_IND where INDID=?", {imported}),
                 before);
        QVERIFY(!staff.IBdtsList.updatesPending());
        // Within the column: stored whole.
        staff.beginEdit();
        e = staff.currentEntry();
        // At 27 characters, the line fits the 29-character limit.
        e.adresse = "BATIMENT C 12 RUE DES LILAS";
        staff.saveEntry(e);
        QCOMPARE(p.tdb().db().selectValue("select AIADCO from F_IND where INDID=?", {imported}).toString().trimmed(),
                 e.adresse);

        struct Case
        {
            const char *what;
            std::function<void(TdmdPersonnel::Entry &)> change;
            const char *message;
            const char *field;
        };
        // An empty message means the entry must be accepted. Otherwise the check must return that
        // message and the field to focus.
        const Case staffCases[] = {
            {"surname", [](auto &x) { x.nom = QString(21, 'N'); },
             "Le champ \"Nom\" ne peut pas dépasser 20 caractères", "nom"},
            {"first name", [](auto &x) { x.prenom = QString(16, 'P'); },
             "Le champ \"Prénom\" ne peut pas dépasser 15 caractères", "prenom"},
            {"town", [](auto &x) { x.commune = QString(24, 'C'); },
             "Le champ \"Commune\" ne peut pas dépasser 23 caractères", "commune"},
            {"trailing blanks do not count", [](auto &x) { x.commune = QString(23, 'C') + "   "; }, "", ""},
            {"no name", [](auto &x) { x.nom = "  "; }, "Nom et prénom doivent être obligatoirement saisis", "nom"},
            {"not a date",
             [](auto &x) {
                 // An invalid date together with the text that was typed is reported as an
                 // incorrect date rather than a missing one.
                 x.naissance = QDate();
                 x.naissanceTyped = "31/02/80";
             },
             "Date de naissance incorrecte", "naissance"},
        };
        for (const Case &k : staffCases) {
            // Each case starts from a fresh copy of the current entry, so one case's change does
            // not leak into the next.
            auto x = staff.currentEntry();
            k.change(x);
            const auto r = staff.checkEntry(x);
            // The check's result converts to true exactly when the case expects a message.
            QVERIFY2(bool(r) == (*k.message != 0), k.what);
            if (r) {
                QCOMPARE(r->message, QString::fromUtf8(k.message));
                QCOMPARE(r->field, QString::fromLatin1(k.field));
            }
        }

        p.pupil("ALPHA", "A");
        TdmdEleve pupils(&p.dmd, p.rne);
        pupils.showProgress = false;
        pupils.openAll();
        pupils.beginInsert();
        TdmdEleve::Entry pe;
        pe.nom = "NOUVEAU";
        pe.prenom = "NOE";
        pe.naissance = QDate(2013, 5, 2);
        pe.divers = QString(101, 'x');
        // A 101-character divers is refused at save time. F_ELE and the list both stay at one
        // pupil.
        QCOMPARE(failureOf([&] { pupils.saveEntry(pe); }),
                 QString::fromUtf8("Le champ \"Données diverses\" ne peut pas dépasser 100 caractères"));
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_ELE").toInt(), 1);
        QCOMPARE(pupils.count(), 1);
        pe.divers = QString(100, 'x');
        pe.division = "6EMEA";
        // The limits are 100 characters for divers and 5 for the division. The second check shows
        // that 6 characters are refused.
        QVERIFY(!pupils.checkEntry(pe));
        pe.division = "6EMEAB";
        QCOMPARE(pupils.checkEntry(pe)->message,
                 QString::fromUtf8("Le champ \"Division\" ne peut pas dépasser 5 caractères"));
    }

    // Two members cover the two delete refusals. logged is the connected user. withVisits is the
    // nurse on a recorded visit.
    void healthStaffWithLogin()
    {
        People p;
        const int logged = p.tdb().addHealthStaff("CONNECTE", "Claire");
        const int withVisits = p.tdb().addHealthStaff("ACTIVE", "Alice");
        p.tdb().addLogin("claire", "secret", logged);
        const int pupil = p.pupil("ELEVE", "E");
        test::TestDatabase::Visit v;
        v.persnum = pupil;
        v.rne = p.rne;
        v.nurse = withVisits;
        p.tdb().addVisit(v);

        TdmdPersMed dmd(&p.dmd);
        dmd.open();
        TdmdPersMed::Entry e;
        e.nom = "nouvelle";
        e.prenom = "Nina";
        e.proid = TdmdPersMed::NurseProfession;
        // The new member gets an upper-cased name and a PROFESSION text from proid. The hash given
        // with the login is stored in F_INFIRM so that PasswordCodec::verify accepts the clear
        // password.
        const int id = dmd.addMember(e, "nina", PasswordCodec::hash("motdepasse", 1000));
        QCOMPARE(dmd.currentId(), id);
        QCOMPARE(dmd.IBdtsPersMed.text("MIFNOM").trimmed(), QString("NOUVELLE"));
        QVERIFY(!dmd.IBdtsPersMed.text("PROFESSION").isEmpty());
        const QString stored = p.tdb().db().selectValue("select PASSMOT from F_INFIRM where MIFID=?", {id}).toString();
        QVERIFY(PasswordCodec::verify("motdepasse", stored));

        // The entry's rules live in the module: no profession, a town too long.
        TdmdPersMed::Entry noProfession = e;
        // A proid of 0 counts as no profession.
        noProfession.proid = 0;
        QCOMPARE(dmd.checkEntry(noProfession)->message,
                 QString::fromUtf8("Nom, Prénom et Profession doivent être obligatoirement saisis"));
        TdmdPersMed::Entry longTown = e;
        longTown.ville = QString(31, 'V');
        QCOMPARE(failureOf([&] { dmd.addMember(longTown); }),
                 QString::fromUtf8("Le champ \"Ville\" ne peut pas dépasser 30 caractères"));

        // A login already taken: neither the member nor the login is written.
        const int before = p.tdb().db().selectValue("select COUNT(*) from F_MIF").toInt();
        // The login "nina" is taken. The member is not written either: F_MIF and the module's row
        // count stay where they were.
        QCOMPARE(failureOf([&] { dmd.addMember(e, "nina", PasswordCodec::hash("x", 1000)); }),
                 QString::fromUtf8("Impossible de créer la personne"));
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_MIF").toInt(), before);
        QCOMPARE(dmd.IBdtsPersMed.recordCount(), before);

        // Refusals.
        QVERIFY(dmd.locate(withVisits));
        // The argument is the connected member's id. The refusal for withVisits comes from its
        // recorded visits.
        QCOMPARE(failureOf([&] { dmd.deleteCurrent(logged); }),
                 QString::fromUtf8(
                     "Impossible de supprimer la personne : des passages ont été enregistrés avec cet utilisateur"));
        QVERIFY(dmd.locate(logged));
        QCOMPARE(failureOf([&] { dmd.deleteCurrent(logged); }),
                 QString::fromUtf8("Impossible de supprimer la personne : utilisateur actuellement connecté"));
        // Deleting removes every login of the member.
        p.tdb().db().execute("insert into F_INFIRM (MIFID,PASSLOG,PASSMOT) values (?,'nina2','x')", {id});
        p.tdb().commit();
        QVERIFY(dmd.locate(id));
        dmd.deleteCurrent(logged);
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_INFIRM where MIFID=?", {id}).toInt(), 0);
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_MIF where MIFID=?", {id}).toInt(), 0);
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_INFIRM where MIFID=?", {logged}).toInt(), 1);
    }
};

QTEST_MAIN(TestPersonDmd)
#include "test_persondmd.moc"
