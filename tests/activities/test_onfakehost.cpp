// An activity window opened on a stand-in host, without the main window: it is
// made for the logged user and tells its host which edit commands apply.

#include "activities/ActKinds.h"
#include "activities/ActList_frm.h"
#include "core/CoreFixture.h"
#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "support/FakeHost.h"

using namespace tlm;
using namespace tlm::activities;
using frame::ChildKind;
using tlm::coretest::Installation;

class TestOnFakeHost : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ui::Clock::reset(); }

    void meetingsWindowTellsItsHost()
    {
        ui::Clock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
        Installation inst;
        const int anne = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        inst.tdb.addActivity(kMeetingExternal, anne, QDate(2025, 1, 6), QStringLiteral("CESC"));
        core::TdmdMain dmd;
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();
        testsupport::FakeHost host(&dmd);
        registerActivityWindows(host);
        QCOMPARE(host.factories.size(), 7);
        host.context().setUser(QStringLiteral("anne"), anne);

        auto *w = qobject_cast<TfrmActReunion *>(host.open(ChildKind::ActReunion));
        QVERIFY(w);
        QCOMPARE(w->tag(), 0);
        QCOMPARE(w->dmd()->mifId(), anne);
        // The first list (internal meetings) is empty: new only; the second
        // holds the external meeting.
        QCOMPARE(host.context().ToolbarState(), 1);
        w->setCurrentList(1);
        QCOMPARE(host.context().ToolbarState(), 8);
        w->close();
        QCOMPARE(host.context().ToolbarState(), 0);
    }
};

QTEST_MAIN(TestOnFakeHost)
#include "test_onfakehost.moc"
