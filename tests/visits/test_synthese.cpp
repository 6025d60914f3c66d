// The day synthesis: this establishment's visits of the chosen days, absent
// people, staff, the dates typed again, and where a click on a column leads.

#include "VisitFixture.h"

#include "mainwin/Main_frm.h"
#include "people/PeopleWindows.h"
#include "people/PersonList_frm.h"
#include "platform/base/Clock.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MessageService.h"
#include "support/FakeHost.h"
#include "visits/Synthese_frm.h"
#include "visits/VisitWindows.h"

#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tlm;
using frame::ChildKind;
using test::TestDatabase;
using ui::MessageService;
using visits::TfrmSynthese;

namespace {

// Bundles what every synthesis test needs: the seeded visits, a fake host on their data module, a
// clock fixed at 3 October 2024 9:00, the current establishment and the nurse "anne" as user. The
// destructor puts the real clock back.
struct Scene
{
    visitstest::Visits v;
    // Built from v's data module, so v must stay declared before host: members are initialised in
    // declaration order.
    testsupport::FakeHost host{&v.dmd};

    Scene()
    {
        // The window takes its default dates from this clock, which is why medDu reads "03/10/24"
        // when it opens.
        base::Clock::setFixed(QDateTime(QDate(2024, 10, 3), QTime(9, 0)));
        host.context().setCurrentEtab(v.rne, 1);
        host.context().setUser(QStringLiteral("anne"), v.nurse);
        visits::registerVisitWindows(host);
        // A second establishment, so one visit can belong elsewhere and must stay out of the
        // synthesis.
        v.tdb().addEtab(QStringLiteral("0330002B"), QStringLiteral("Lycée Voisin"));
    }
    // Resetting here keeps the fixed clock from leaking into the next test slot.
    ~Scene() { base::Clock::reset(); }
    // Adds one visit and returns its number, which the tests reuse in the expected OpenVisitWindow
    // calls. By default it is a pupil ("E") with nature "P" in the current establishment. An empty
    // rne stands for v.rne.
    int visit(int person, const QDate &date, const QString &arrival, const QString &nature = QStringLiteral("P"),
              const QString &cat = QStringLiteral("E"), const QString &rne = {})
    {
        TestDatabase::Visit t;
        t.persnum = person;
        t.perscat = cat;
        t.rne = rne.isEmpty() ? v.rne : rne;
        t.date = date;
        t.arrivee = arrival;
        t.nature = nature;
        // Only pupils get a division. Staff rows show "Personnel" in that column instead, as the
        // expected rows show.
        t.division = cat == QLatin1String("E") ? QStringLiteral("6A") : QString();
        return v.tdb().addVisit(t);
    }
    // qobject_cast gives null if the host opened something other than a TfrmSynthese, which the
    // callers' QVERIFY catches.
    TfrmSynthese *open() { return qobject_cast<TfrmSynthese *>(host.open(ChildKind::Synthesis)); }
};

// Flattens the grid into one string per row, its display texts joined by '|', for example
// "MARTIN|PAUL|Personnel|02/10/2024|09:30".
QStringList rowTexts(TfrmSynthese *w)
{
    QStringList out;
    QAbstractItemModel *m = w->grdSynthese->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

int columnOf(TfrmSynthese *w, const char *field)
{
    // Assumes the grid's model is an FbTableModel. The cases name columns by database field rather
    // than by position.
    return static_cast<db::FbTableModel *>(w->grdSynthese->model())->columnOfField(QLatin1String(field));
}

} // namespace

class TestSynthese : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test slot. Messages are recorded instead of shown, and the transcript and
    // queued answers are emptied so each test only sees its own.
    void init()
    {
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }

    void listsTheDaysVisitsOfTheEstablishment()
    {
        Scene s;
        // These two people are deleted below, so their visits lose their person and show as absent
        // rows.
        const int gone = s.v.pupil(QStringLiteral("PARTI"), QStringLiteral("Max"));
        const int goneStaff = s.v.staff(QStringLiteral("ANCIEN"), QStringLiteral("Luc"));
        s.visit(s.v.pupilId, QDate(2024, 10, 2), QStringLiteral("14:00"));
        s.visit(s.v.staffId, QDate(2024, 10, 2), QStringLiteral("09:30"), QStringLiteral("P"), QStringLiteral("P"));
        s.visit(gone, QDate(2024, 10, 5), QStringLiteral("08:00"));
        s.visit(goneStaff, QDate(2024, 10, 1), QStringLiteral("11:00"), QStringLiteral("P"), QStringLiteral("P"));
        // Nature "E" marks the visit as erroneous. It is the only visit on the clock's day, so the
        // default view is empty.
        s.visit(s.v.pupilId, QDate(2024, 10, 3), QStringLiteral("10:00"), QStringLiteral("E")); // erroneous
        s.visit(s.v.pupilId, QDate(2024, 10, 6), QStringLiteral("10:00"));                      // after
        s.visit(s.v.pupilId, QDate(2024, 10, 2), QStringLiteral("10:00"), QStringLiteral("P"), QStringLiteral("E"),
                QStringLiteral("0330002B")); // another establishment
        // Only the person rows go; the visits stay behind with no one to join to.
        s.v.tdb().db().execute(QStringLiteral("delete from F_ELE where ELEID=?"), {gone});
        s.v.tdb().db().execute(QStringLiteral("delete from F_IND where INDID=?"), {goneStaff});
        // Committed so the window, reading through its own queries, sees the rows.
        s.v.tdb().commit();

        TfrmSynthese *w = s.open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Synthèse journée(s)"));
        QCOMPARE(w->medDu->text(), QStringLiteral("03/10/24"));
        QCOMPARE(w->rowCount(), 0); // today: only the erroneous visit
        QCOMPARE(s.host.context().ToolbarState(), 0);

        w->medDu->setText(QStringLiteral("01/10/24"));
        w->medAu->setText(QStringLiteral("05/10/24"));
        // Return in the end date re-runs the query with both typed dates.
        QTest::keyClick(w->medAu, Qt::Key_Return);
        // The rows are ordered by date, then by arrival time. From 1 to 5 October this keeps four
        // rows and drops three visits: the one on the 6th, the erroneous one and the other
        // establishment's.
        QCOMPARE(rowTexts(w), (QStringList{
                                  "*** Personnel absent ****|*************************|Personnel|01/10/2024|11:00",
                                  "MARTIN|PAUL|Personnel|02/10/2024|09:30",
                                  "DURAND|Léa|6A|02/10/2024|14:00",
                                  "***** Elève absent ******|*************************|6A|05/10/2024|08:00",
                              }));
        // The screenshot is taken only when TELMORA_BINARY_DIR is set and its pages folder can be
        // made.
        if (!qEnvironmentVariableIsEmpty("TELMORA_BINARY_DIR") &&
            QDir().mkpath(qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages"))) {
            s.host.area().resize(900, 600);
            s.host.area().show();
            w->grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages/window-synthese.png"));
        }
    }

    void aColumnLeadsToThePersonOrTheVisit()
    {
        Scene s;
        const int gone = s.v.pupil(QStringLiteral("PARTI"), QStringLiteral("Max"));
        // Three visits on the clock's day, at 08:00, 09:00 and 10:00. They become rows 0 (pupil),
        // 1 (gone pupil) and 2 (staff).
        const int pupilVisit = s.visit(s.v.pupilId, QDate(2024, 10, 3), QStringLiteral("08:00"));
        const int goneVisit = s.visit(gone, QDate(2024, 10, 3), QStringLiteral("09:00"));
        const int staffVisit =
            s.visit(s.v.staffId, QDate(2024, 10, 3), QStringLiteral("10:00"), QStringLiteral("P"), QStringLiteral("P"));
        s.v.tdb().db().execute(QStringLiteral("delete from F_ELE where ELEID=?"), {gone});
        s.v.tdb().commit();
        // The pupils list of the establishment, behind the synthesis.
        auto *pupils = new frame::TChildWindow(ChildKind::PupilList);
        // A pupils list with tag 1 sits in the host, so a pupil's name can bring an existing list
        // forward instead of opening one.
        pupils->setTag(1);
        s.host.addChild(pupils);
        TfrmSynthese *w = s.open();
        QCOMPARE(w->rowCount(), 3);

        // One cell to click, the host calls expected after OK joined by ';', and the current
        // person expected afterwards.
        struct Case
        {
            int row;
            const char *field;
            QString call;
            int person;
        };
        // The name and class columns lead to the person list of the person's kind. The date column
        // opens the visit in mode M, the hour column in mode A. A gone pupil's name selects
        // nobody, but the date still opens the visit and makes that id current.
        const Case cases[] = {
            {0, "NOM", QStringLiteral("OpenPersonList(E);LocatePerson(%1)").arg(s.v.pupilId), s.v.pupilId},
            {0, "CLASSE", QStringLiteral("OpenPersonList(E);LocatePerson(%1)").arg(s.v.pupilId), s.v.pupilId},
            {0, "PDA", QStringLiteral("OpenVisitWindow(M,%1)").arg(pupilVisit), s.v.pupilId},
            {0, "PHA", QStringLiteral("OpenVisitWindow(A,%1)").arg(pupilVisit), s.v.pupilId},
            {2, "PRENOM", QStringLiteral("OpenPersonList(P);LocatePerson(%1)").arg(s.v.staffId), s.v.staffId},
            {2, "PHA", QStringLiteral("OpenVisitWindow(A,%1)").arg(staffVisit), s.v.staffId},
            {1, "NOM", QString(), 0}, // gone: nobody is selected
            {1, "PDA", QStringLiteral("OpenVisitWindow(M,%1)").arg(goneVisit), gone},
        };
        for (const Case &c : cases) {
            // Resetting before each case makes the person check reflect only this click.
            s.host.context().setCurrentPerson(0, QLatin1Char('E'));
            s.host.calls.clear();
            w->grdSynthese->setCurrentIndex(w->grdSynthese->model()->index(c.row, columnOf(w, c.field)));
            w->bbtOk->click();
            QCOMPARE(s.host.calls.join(QLatin1Char(';')), c.call);
            QCOMPARE(s.host.context().CurrentPersonId(), c.person);
        }
        // The last case was the gone pupil's visit, which leaves kind "E".
        QCOMPARE(s.host.context().CurrentPersonKind(), QChar(QLatin1Char('E')));
        // A pupil's name brought the pupils list up.
        s.host.area().setActiveSubWindow(w);
        w->grdSynthese->setCurrentIndex(w->grdSynthese->model()->index(0, columnOf(w, "NOM")));
        w->bbtOk->click();
        QCOMPARE(s.host.area().activeSubWindow(), pupils);

        // Enter on the grid does the same; a refresh comes back to the visit.
        w->grdSynthese->setCurrentIndex(w->grdSynthese->model()->index(2, columnOf(w, "PDA")));
        s.host.calls.clear();
        QTest::keyClick(w->grdSynthese, Qt::Key_Return);
        QCOMPARE(s.host.calls, QStringList{QStringLiteral("OpenVisitWindow(M,%1)").arg(staffVisit)});
        // Kind becomes "P" because the row is a staff visit.
        QCOMPARE(s.host.context().CurrentPersonKind(), QChar(QLatin1Char('P')));
        // A 07:00 visit sorts first and pushes the staff visit from row 2 to row 3. The refresh
        // must follow the current visit, not keep the row number.
        s.visit(s.v.pupilId, QDate(2024, 10, 3), QStringLiteral("07:00"));
        w->refreshData();
        QCOMPARE(w->rowCount(), 4);
        QCOMPARE(w->dmd().currentVisit(), staffVisit);
        QCOMPARE(w->grdSynthese->currentIndex().row(), 3);
    }

    void anImpossibleDateIsRefused()
    {
        Scene s;
        TfrmSynthese *w = s.open();
        // 31 February fails as a date. Refreshing must give exactly one message quoting the typed
        // text.
        w->medDu->setText(QStringLiteral("31/02/24"));
        w->bbtRafraichir->click();
        QCOMPARE(MessageService::transcript().size(), 1);
        QCOMPARE(MessageService::transcript().first().text, QStringLiteral("'31/02/24' n'est pas une date correcte"));
    }

    // On the real frame, a pupil's name opens the pupils list when none is
    // open, positioned on the pupil.
    void aNameOpensThePupilsList()
    {
        Scene s;
        const int other = s.v.pupil(QStringLiteral("AUTRE"), QStringLiteral("Jean"));
        s.visit(s.v.pupilId, QDate(2024, 10, 3), QStringLiteral("08:00"));
        mainwin::TfrmMain frm(&s.v.dmd);
        // A no-op replaces the frame's terminate hook in this test.
        frm.terminate = [](int) {};
        people::registerPeopleWindows(frm);
        visits::registerVisitWindows(frm);
        frm.context().setCurrentEtab(s.v.rne, 0);
        frm.context().setUser(QStringLiteral("anne"), s.v.nurse);
        // Another pupil is made current first, so the final check proves the click changed it.
        frm.context().setCurrentPerson(other, QLatin1Char('E'));
        frm.setTag(1);
        frm.show();
        frm.action(QStringLiteral("mniSynthese"))->trigger();
        auto *w = frm.findChild<TfrmSynthese *>();
        QVERIFY(w);
        // No list is open before the click; the click has to create it.
        QVERIFY(!frm.findChild<people::TfrmPersonList *>());
        w->grdSynthese->setCurrentIndex(w->grdSynthese->model()->index(0, columnOf(w, "NOM")));
        w->bbtOk->click();
        auto *list = frm.findChild<people::TfrmPersonList *>();
        QVERIFY(list);
        QCOMPARE(list->kind(), ChildKind::PupilList);
        // The new list is positioned on the visit's pupil.
        QCOMPARE(list->currentValue(QStringLiteral("ELEID")).toInt(), s.v.pupilId);
        QCOMPARE(frm.context().CurrentPersonId(), s.v.pupilId);
    }
};

QTEST_MAIN(TestSynthese)
#include "test_synthese.moc"
