// The main window opens the people lists through its child-window factories.

#include "PeopleFixture.h"

#include "core/Main_frm.h"
#include "people/Eleve_frm.h"
#include "people/PeopleWindows.h"
#include "people/PersMed_frm.h"
#include "people/Personnel_frm.h"

using namespace tlm;
using namespace tlm::core;

class TestMainWiring : public QObject
{
    Q_OBJECT
private slots:
    void factoriesOpenThePeopleLists()
    {
        peopletest::People p;
        const int id = p.pupil(QStringLiteral("DURAND"), QStringLiteral("LEA"));
        p.staff(QStringLiteral("MARTIN"), QStringLiteral("PAUL"));
        TfrmMain frm(&p.dmd);
        // Calls to terminate are swallowed, so the test process keeps running whatever the window
        // decides.
        frm.terminate = [](int) {};
        people::registerPeopleWindows(frm);
        frm.CurrentEtab = p.rne;
        // Tag 1 is the value the list is expected to copy below.
        frm.setTag(1);
        frm.show();

        frm.openListWindow(ChildKind::PupilList);
        auto *list = frm.findChild<people::TfrmEleve *>();
        QVERIFY(list);
        QCOMPARE(list->tag(), 1);
        QCOMPARE(list->dmd()->currentId(), id);
        // QTRY polls because the current person may reach the frame only after pending events are
        // processed.
        QTRY_COMPARE(frm.CurrentPersonId, id);
        QCOMPARE(frm.CurrentPersonKind, QChar('E'));
        QCOMPARE(frm.ToolbarState, 1);
        // One list per establishment: the command shows the same window.
        frm.openListWindow(ChildKind::PupilList);
        // Opening the pupil list a second time must not create a second TfrmEleve.
        QCOMPARE(frm.findChildren<people::TfrmEleve *>().size(), 1);

        frm.openListWindow(ChildKind::StaffList);
        QVERIFY(frm.findChild<people::TfrmPersonnel *>());
        frm.openListWindow(ChildKind::PersMed);
        QVERIFY(frm.findChild<people::TfrmPersMed *>());
        frm.ToutFermer();
    }
};

QTEST_MAIN(TestMainWiring)
#include "test_mainwiring.moc"
