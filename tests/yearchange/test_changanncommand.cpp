// The school-year change from the frame's command: on the fake host (the
// handler, help and the school year read again), and in the main window on
// the change day (the status bar shows the new year, the command is off).

#include "core/Main_dmd.h"
#include "mainwin/Main_frm.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "support/FakeHost.h"
#include "yearchange/ChangAnnCommand.h"
#include "yearchange/ChangAnnFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace tlm;
using namespace tlm::yearchangetest;
using tlm::ui::MessageService;

namespace {

// Answers the modal windows as they come up: the login (when asked), the
// establishment choice and the change window, where it presses the given
// buttons in turn.
class Driver : public QObject
{
public:
    // Consumed from the front, one name per visit to the change window; once empty, that window is
    // no longer touched, so a button that keeps the window open (such as "bbtAide") lets the next
    // tick press the following name.
    QStringList presses; // object names of the change window's buttons
    // The login is typed only while non-empty and is cleared after its first use, so a later login
    // dialog is left alone.
    QString login, password;
    // Object names of the modal windows acted on, in order, one entry per action; a window pressed
    // twice appears twice.
    QStringList seen;

    // Polls every 10 ms for a modal window for as long as the driver lives; the driver must exist
    // before the call that opens the first modal window.
    Driver()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

private:
    // Skips the tick when there is no visible modal window or when an action is still queued or
    // running, so two actions are never started on the same window.
    void tick()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_busy)
            return;
        m_busy = true;
        // The window can close before the queued action runs; the guarded pointer then reads null
        // and the action is skipped, though the busy flag is still released.
        QPointer<QWidget> target(w);
        // The clicks run from a zero-delay single shot rather than inside the timer slot; the busy
        // flag stays set until act returns, so no other window is acted on while a click is still
        // running.
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                act(target.data());
            m_busy = false;
        });
    }
    void act(QWidget *w)
    {
        // Typing goes into the two line edits by object name, then "bbtOk" is clicked; a missing
        // child would be a null widget here.
        if (w->objectName() == QLatin1String("LoginDialog") && !login.isEmpty()) {
            seen << w->objectName();
            QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("edtUserName")), login);
            QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("edtPassword")), password);
            login.clear();
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bbtOk")), Qt::LeftButton);
        } else if (w->objectName() == QLatin1String("frmChoixEtab")) {
            seen << w->objectName();
            // The first row of the grid is selected before "bbtOk", so the first establishment
            // listed is always the one chosen.
            w->findChild<QTableView *>(QStringLiteral("grdEtab"))->selectRow(0);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bbtOk")), Qt::LeftButton);
        } else if (w->objectName() == QLatin1String("frmChangAnn") && !presses.isEmpty()) {
            seen << w->objectName();
            // With presses {"bbtAide", "bbtExecuter"} the first visit clicks "bbtAide" and leaves
            // one name; the window stays up, so the next visit clicks "bbtExecuter" and the list
            // is empty.
            const QString name = presses.takeFirst();
            QTest::mouseClick(w->findChild<QPushButton *>(name), Qt::LeftButton);
        }
        // Anything else (the progress window) is left to run.
    }
    QTimer m_timer;
    bool m_busy = false;
};

// Only the texts of the recorded messages, without their types, in the order they were shown.
QStringList shown()
{
    QStringList out;
    for (const auto &r : MessageService::transcript())
        out << r.text;
    return out;
}

} // namespace

class TestChangAnnCommand : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with recording on, no earlier messages and no queued answers, so an answer
    // left by one test cannot answer another's question.
    void init()
    {
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }
    // The clock is put back after each test so the fixed date of one test does not leak into the
    // next.
    void cleanup() { ui::Clock::reset(); }

    void onTheFakeHost()
    {
        Seed s(false);
        core::TdmdMain dmd;
        dmd.setDatabaseName(s.tdb.databasePath());
        dmd.Connect();
        testsupport::FakeHost host(&dmd);
        // Registration comes before the school year is set to 2006, so the change is expected to
        // move the year to 2007.
        yearchange::registerYearChange(host);
        host.context().setSchoolYear(2006);
        Driver drv;
        drv.presses = QStringList{QStringLiteral("bbtAide"), QStringLiteral("bbtExecuter")};
        // One "Yes" queued for the confirmation question asked after "bbtExecuter".
        MessageService::pushAnswer(ui::mbYes);
        // The host's result must be true for the test to continue to the checks below.
        QVERIFY(host.runCommand(QStringLiteral("mniChangAnnee")));
        QCOMPARE(drv.seen, (QStringList{QStringLiteral("frmChangAnn"), QStringLiteral("frmChangAnn")}));
        // The host records the help request with its number 141, then the reread of the school
        // year after the change.
        QCOMPARE(host.calls, (QStringList{QStringLiteral("showHelp(141)"), QStringLiteral("CheckSchoolYear")}));
        QCOMPARE(shown(), (QStringList{QStringLiteral("Etes-vous sûr de vouloir continuer ?"),
                                       QStringLiteral("Changement d'année terminé.")}));
        // The year stored in F_VERSION is the one the change moved from 2006 to 2007.
        QCOMPARE(s.scalar(QStringLiteral("select ANNEE from F_VERSION")).toString(), QStringLiteral("2007"));
    }

    void fromTheMainWindowOnTheChangeDay()
    {
        // The clock is fixed on 5 September 2007 at 8:30 before the seed and the main window are
        // built.
        ui::Clock::setFixed(QDateTime(QDate(2007, 9, 5), QTime(8, 30)));
        Seed s(false);
        // A login for the seeded nurse, then the machine and the database set up; each must
        // succeed.
        s.tdb.addLogin(QStringLiteral("anne"), QStringLiteral("Secret1"), s.nurse);
        QVERIFY(s.tdb.installMachine());
        QVERIFY(s.tdb.secureDatabase());
        core::TdmdMain dmd;
        mainwin::TfrmMain frm(&dmd);
        // Terminate is replaced by a call that does nothing, so a terminate call cannot end the
        // test program.
        frm.terminate = [](int) {};
        yearchange::registerYearChange(frm);
        Driver drv;
        drv.login = QStringLiteral("anne");
        drv.password = QStringLiteral("Secret1");
        // The start goes through the login dialog and the establishment choice, both answered by
        // the driver.
        QVERIFY(frm.start());
        QCOMPARE(drv.seen, (QStringList{QStringLiteral("LoginDialog"), QStringLiteral("frmChoixEtab")}));
        frm.show();
        QCOMPARE(frm.panel(2)->text(), QStringLiteral(" Année scolaire TELMORA en cours : 2006-2007"));
        QAction *change = frm.action(QStringLiteral("mniChangAnnee"));
        // On the change day the command is enabled before the change.
        QVERIFY(change->isEnabled());

        // A single press: "bbtExecuter" is clicked on the window's first visit, without help.
        drv.presses = QStringList{QStringLiteral("bbtExecuter")};
        // Messages of the start are dropped so only the change's messages are compared.
        MessageService::clearTranscript();
        MessageService::pushAnswer(ui::mbYes);
        change->trigger();
        QCOMPARE(shown(), (QStringList{QStringLiteral("Etes-vous sûr de vouloir continuer ?"),
                                       QStringLiteral("Changement d'année terminé.")}));
        QCOMPARE(frm.context().SchoolYear(), 2007);
        QCOMPARE(frm.panel(2)->text(), QStringLiteral(" Année scolaire TELMORA en cours : 2007-2008"));
        QVERIFY(!change->isEnabled()); // the next change is due on 01/09/2008
        // The next visit of the new year is number 1.
        QCOMPARE(dmd.NewVisitId(), 1);
        // The main window is shut down before the database module and the seed go out of scope.
        frm.shutdown();
    }
};

// A full application object is created, since the test opens widgets and modal windows.
QTEST_MAIN(TestChangAnnCommand)
#include "test_changanncommand.moc"
