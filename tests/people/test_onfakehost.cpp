// The people lists opened on a stand-in host, without the main window: what
// they tell the frame (current person, toolbar state, windows to open, help).

#include "PeopleFixture.h"

#include "people/Eleve_frm.h"
#include "people/PeopleWindows.h"
#include "people/PersMed_frm.h"
#include "support/FakeHost.h"

#include <QPushButton>
#include <QTest>

using namespace tlm;
using frame::ChildKind;

class TestOnFakeHost : public QObject
{
    Q_OBJECT
private slots:
    void pupilsListTellsItsHost()
    {
        peopletest::People p;
        const int id = p.pupil(QStringLiteral("DURAND"), QStringLiteral("LEA"));
        testsupport::FakeHost host(&p.dmd);
        people::registerPeopleWindows(host);
        host.context().setCurrentEtab(p.rne, 1);

        frame::TChildWindow *w = host.open(ChildKind::PupilList);
        auto *list = qobject_cast<people::TfrmEleve *>(w);
        QVERIFY(list);
        QCOMPARE(list->tag(), 1);
        QTRY_COMPARE(host.context().CurrentPersonId(), id);
        QCOMPARE(host.context().CurrentPersonKind(), QChar('E'));
        QVERIFY(host.calls.filter(QStringLiteral("SetToolbarState")).size() > 0);

        // Help, and the commands a list hands to its frame.
        host.calls.clear();
        QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("bbtAide")), Qt::LeftButton);
        QCOMPARE(host.calls, QStringList{QStringLiteral("showHelp(%1)").arg(list->helpTopic())});

        // Closing tells the frame nothing is left to edit.
        list->close();
        QCOMPARE(host.context().ToolbarState(), 0);
    }

    void healthStaffListWithoutALoggedUser()
    {
        peopletest::People p;
        testsupport::FakeHost host(&p.dmd);
        people::registerPeopleWindows(host);
        // A user without MIFID (the case of "admin") still opens the list.
        host.context().setUser(QStringLiteral("admin"), 0);
        auto *w = qobject_cast<people::TfrmPersMed *>(host.open(ChildKind::PersMed));
        QVERIFY(w);
        QCOMPARE(w->tag(), 0);
        QTRY_COMPARE(host.context().ToolbarState(), w->rowCount() == 0 ? 1 : 8);
        w->close();
    }
};

QTEST_MAIN(TestOnFakeHost)
#include "test_onfakehost.moc"
