// The main program's frame with the subsystems it is given: the people lists
// and the activity windows opened from its menus and factories.

#include "activities/ActList_frm.h"
#include "core/Main_dmd.h"
#include "mainwin/Main_frm.h"
#include "people/Eleve_frm.h"
#include "people/PeopleFixture.h"
#include "people/PeopleWindows.h"
#include "people/PersMed_frm.h"
#include "people/Personnel_frm.h"
#include "platform/base/Clock.h"

#include <QMdiArea>
#include <QMenu>

using namespace tlm;
using namespace tlm::activities;
using namespace tlm::frame;
using namespace tlm::mainwin;
using tlm::coretest::Installation;
using tlm::coretest::ModalDriver;
using tlm::coretest::transcriptTexts;

class TestWiring : public QObject
{
    Q_OBJECT
private slots:
    // Pins the clock to 4 March 2025 at 09:00 before every test case, and cleanup releases it.
    // Anything the frame dates during a test is therefore the same on each run.
    void init() { ui::Clock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(9, 0))); }
    void cleanup() { ui::Clock::reset(); }

    // A people set with one pupil and one staff member is built. The frame then opens the three
    // people lists through the factories that registerPeopleWindows installs.
    void factoriesOpenThePeopleLists()
    {
        peopletest::People p;
        const int id = p.pupil(QStringLiteral("DURAND"), QStringLiteral("LEA"));
        p.staff(QStringLiteral("MARTIN"), QStringLiteral("PAUL"));
        TfrmMain frm(&p.dmd);
        // terminate is swapped for a lambda that ignores its int argument, so a call to it from
        // the frame does nothing during the test.
        frm.terminate = [](int) {};
        people::registerPeopleWindows(frm);
        // The establishment is made current before any list opens, and the checks below expect one
        // pupil list for it.
        frm.context().setCurrentEtab(p.rne, 0);
        // Tag 1 is set on the frame, and the check at the list shows that the opened pupil list
        // carries the same tag.
        frm.setTag(1);
        frm.show();

        frm.openListWindow(ChildKind::PupilList);
        auto *list = frm.findChild<people::TfrmEleve *>();
        QVERIFY(list);
        QCOMPARE(list->tag(), 1);
        QCOMPARE(list->dmd()->currentId(), id);
        // QTRY_COMPARE polls the event loop until the context follows the list's current person.
        // The list's own data module, checked just above, already holds the pupil at once.
        QTRY_COMPARE(frm.context().CurrentPersonId(), id);
        QCOMPARE(frm.context().CurrentPersonKind(), QChar('E'));
        QCOMPARE(frm.context().ToolbarState(), 1);
        // One list per establishment: the command shows the same window.
        frm.openListWindow(ChildKind::PupilList);
        QCOMPARE(frm.findChildren<people::TfrmEleve *>().size(), 1);

        // The staff list and the health staff list each open through the same call, with only the
        // ChildKind differing.
        frm.openListWindow(ChildKind::StaffList);
        QVERIFY(frm.findChild<people::TfrmPersonnel *>());
        frm.openListWindow(ChildKind::PersMed);
        QVERIFY(frm.findChild<people::TfrmPersMed *>());
        // ToutFermer closes the children while the frame still exists, before frm and the people
        // data go out of scope in reverse order of declaration.
        frm.ToutFermer();
    }

    // Runs a real start: the data is written and packed, the login is answered, and then the
    // meetings window is driven from the frame's own actions and menu.
    void openedFromTheMainWindow()
    {
        Installation inst;
        inst.writeFolders();
        const int anne = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        inst.tdb.addLogin(QStringLiteral("anne"), QStringLiteral("Secret1"), anne);
        // A single external meeting labelled CESC belongs to Anne; the deletion question later
        // names it.
        inst.tdb.addActivity(kMeetingExternal, anne, QDate(2025, 1, 6), QStringLiteral("CESC"));
        // Into the container, as an installation holds it.
        inst.tdb.detach();
        {
            // secure lives only in this block, so it is destroyed after Fermer and before the
            // frame starts on the same data directory. A false return from Fermer fails the test.
            core::TSecure secure;
            secure.setBaseDirectory(inst.dataDir());
            secure.setCompressionLevel(1);
            QVERIFY(secure.Fermer());
        }
        core::TdmdMain dmd;
        mainwin::TfrmMain frm(&dmd);
        frm.terminate = [](int) {};
        registerActivityWindows(frm);
        // The driver receives the credentials before frm.start(), so the login is already answered
        // when start runs. A false return from start fails the test.
        ModalDriver drv;
        drv.login(QStringLiteral("anne"), QStringLiteral("Secret1"));
        QVERIFY(frm.start());
        frm.show();
        QAction *reunions = frm.action(QStringLiteral("mniActReunion"));
        QVERIFY(reunions->isEnabled());
        reunions->trigger();
        auto *w = frm.findChild<TfrmActReunion *>();
        QVERIFY(w);
        QCOMPARE(w->pos(), QPoint(0, 0));
        // The first list (internal meetings) is empty: new only.
        QCOMPARE(frm.context().ToolbarState(), 1);
        // Switching to list 1, which holds the CESC meeting, moves the toolbar state from 1 to 8.
        w->setCurrentList(1);
        QCOMPARE(frm.context().ToolbarState(), 8);
        // One window per kind: the command is disabled while it is open.
        emit frm.findChild<QMenu *>(QStringLiteral("mnuActivites"))->aboutToShow();
        QVERIFY(!reunions->isEnabled());
        QVERIFY(frm.action(QStringLiteral("mniActProjet"))->isEnabled());
        // Supprimer of the main window acts on the current list.
        ui::MessageService::clearTranscript();
        // A queued No declines the confirmation, so nothing is deleted and the transcript keeps
        // only the question.
        ui::MessageService::pushAnswer(ui::mbNo);
        frm.action(QStringLiteral("mniSupprimer"))->trigger();
        QCOMPARE(transcriptTexts(),
                 QStringList{QStringLiteral("Etes-vous sûr(e) de vouloir supprimer la réunion 'CESC' ? ")});
        w->close();
        // The closed window is removed later by the event loop, so QTRY_VERIFY waits for it before
        // the menu is refreshed again.
        QTRY_VERIFY(!frm.findChild<TfrmActReunion *>());
        emit frm.findChild<QMenu *>(QStringLiteral("mnuActivites"))->aboutToShow();
        QVERIFY(reunions->isEnabled());
        frm.shutdown();
    }
};

// QTEST_MAIN provides main and runs every private slot. The moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWiring)
#include "test_wiring.moc"
