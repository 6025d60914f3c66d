// The VERLIS wizard as a person uses it, on the fake host: year and file,
// "Suivant", "Exécuter", the final panel; a file refused in step 1; "Annuler"
// in the progress window.

#include "VerlisFixture.h"

#include "imports/ImportCommon.h"
#include "imports/Verlis_dmd.h"
#include "imports/Verlis_frm.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "support/FakeHost.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace tlm;
using namespace tlm::verlistest;
using tlm::ui::MessageService;

namespace {

// Acts on the modal windows as they come up: each action is given the active
// modal window and answers true when it has done its part.
class Driver : public QObject
{
public:
    using Action = std::function<bool(QWidget *)>;
    // Actions are consumed from the front in order. An action that answers false stays at the head
    // and is tried again on a later tick, so a step can wait for its window while others come and
    // go.
    QList<Action> actions;
    // Holds the object name of the target window for each action that answered true, in the order
    // they answered.
    QStringList seen; // the windows the actions answered

    Driver()
    {
        // Polls every 10 ms. Timers still fire inside nested modal event loops, so the driver
        // keeps working while a dialog's exec() is running.
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

private:
    // At most one action is scheduled at a time (m_busy). The action runs from a zero-delay single
    // shot rather than inside tick(), so a click that starts a new modal loop does not block the
    // timer slot that found the window.
    void tick()
    {
        QWidget *w = QApplication::activeModalWidget();
        // Nothing to do when no modal window is up, it is not yet shown, an action is already
        // pending or the queue is empty.
        if (!w || !w->isVisible() || m_busy || actions.isEmpty())
            return;
        m_busy = true;
        QPointer<QWidget> target(w);
        QTimer::singleShot(0, this, [this, target] {
            m_busy = false;
            // The window may have been destroyed between the tick and this call; QPointer then
            // reads as null and the action is kept.
            if (!target || actions.isEmpty())
                return;
            // Taken before it runs: an action may open a window of its own
            // (a nested modal loop) that the next action answers.
            Action action = actions.takeFirst();
            // The name is read before the action runs, because the action may close or delete the
            // window.
            const QString name = target->objectName();
            if (action(target.data()))
                seen << name;
            else
                actions.prepend(action);
        });
    }
    QTimer m_timer;
    bool m_busy = false;
};

// QVERIFY2 only returns from this helper on failure. The caller's action goes on and still answers
// true, but the test is already marked failed. The button name is the failure message.
void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(b && b->isVisible(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Fills step 1 and presses "Suivant".
Driver::Action stepOne(const QString &file)
{
    // Answers false for any window other than frmVERLIS, so the action stays queued until step 1
    // is the active modal window.
    return [file](QWidget *w) {
        if (w->objectName() != QLatin1String("frmVERLIS"))
            return false;
        auto *edt = w->findChild<QLineEdit *>(QStringLiteral("edtFichier"));
        // The field is cleared first because keyClicks types after any text already there.
        edt->clear();
        QTest::keyClicks(edt, file);
        click(w, "bbtSuivant");
        return true;
    };
}

Driver::Action press(const char *window, const char *name)
{
    // Same pattern as stepOne: a press waits in the queue until a window with that object name is
    // the active modal one.
    return [window, name](QWidget *w) {
        if (w->objectName() != QLatin1String(window))
            return false;
        click(w, name);
        return true;
    };
}

void grab(QWidget *w, const QString &name)
{
    // Screenshots land in TELMORA_BINARY_DIR as <name>.png. The save result is not checked, so a
    // failed write does not fail the test.
    w->grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/") + name + QStringLiteral(".png"));
}

QStringList shown()
{
    // The texts of the messages recorded by MessageService since the last clearTranscript, in the
    // order they were shown.
    QStringList out;
    for (const auto &r : MessageService::transcript())
        out << r.text;
    return out;
}

struct Host
{
    Seed s;
    // The fake host works on the seed's data module. It is declared after s, so it is built after
    // it.
    testsupport::FakeHost host{&s.dmd};
    Host()
    {
        // The temporary folder is set before registerVerlis, so the command "mniVerlis" is
        // available and uses the seed's folder.
        host.context().setTmpDir(s.tdb.tmpDir());
        imports::registerVerlis(host);
    }
};

} // namespace

class TestVerlisFrm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Recording is turned on and the transcript and queued answers are emptied before each
        // test, so shown() sees only that test's messages.
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }
    // Each test that fixes the clock relies on this reset so the next test sees the real time
    // again.
    void cleanup() { base::Clock::reset(); }

    void importFromTheWizard()
    {
        // With the clock fixed here, the test expects the year field to open holding "23".
        base::Clock::setFixed(QDateTime(QDate(2024, 8, 31), QTime(9, 0)));
        Host h;
        const QString file = h.s.exportFile();
        Driver drv;
        QString year;
        QStringList labels, checked;
        int height = 0;
        // Each flag starts at the opposite of its expected value, so an action that never runs
        // makes the checks below fail.
        bool finalPanelBefore = true, finalPanelAfter = false, executeAfter = true;
        // No window check: the first modal window is step 1. The action records the proposed year,
        // enters "24" and presses help, which must reach the host as showHelp(145).
        drv.actions << [&](QWidget *w) -> bool {
            year = w->findChild<QLineEdit *>(QStringLiteral("edtAnnee"))->text();
            w->findChild<QLineEdit *>(QStringLiteral("edtAnnee"))->setText(QStringLiteral("24"));
            click(w, "bbtAide");
            grab(w, QStringLiteral("verlis_step1"));
            return true;
        };
        drv.actions << stepOne(file);
        // Takes whatever modal window follows step 1. It records the school name, code and year
        // labels and the window height, and checks that the final panel is hidden before
        // execution.
        drv.actions << [&](QWidget *w) -> bool {
            for (const char *n : {"lblDenom", "lblRne", "lblAnneeText", "lblAnnee"})
                labels << w->findChild<QLabel *>(QLatin1String(n))->text();
            height = w->height();
            finalPanelBefore = w->findChild<QWidget *>(QStringLiteral("pnlFin"))->isVisible();
            grab(w, QStringLiteral("verlis_step2"));
            click(w, "bbtExecuter");
            return true;
        };
        // Answers false while the progress window is the active modal one, so this action waits
        // for the execution window to come back with its results.
        drv.actions << [&](QWidget *w) -> bool {
            if (w->objectName() != QLatin1String("frmVERLISExec"))
                return false; // the progress window runs meanwhile
            auto *list = w->findChild<QListWidget *>(QStringLiteral("lstPhases"));
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->checkState() == Qt::Checked)
                    checked << list->item(i)->text();
            finalPanelAfter = w->findChild<QWidget *>(QStringLiteral("pnlFin"))->isVisible();
            executeAfter = w->findChild<QPushButton *>(QStringLiteral("bbtExecuter"))->isVisible();
            grab(w, QStringLiteral("verlis_step2_done"));
            click(w, "bbtNon");
            return true;
        };
        // runCommand returns only after every modal loop has closed. An empty queue then shows
        // that each step was reached.
        QVERIFY(h.host.runCommand(QStringLiteral("mniVerlis")));
        QVERIFY(drv.actions.isEmpty());
        QCOMPARE(year, QStringLiteral("23"));
        QCOMPARE(height, 242);
        QVERIFY(!finalPanelBefore);
        QVERIFY(finalPanelAfter);
        QVERIFY(!executeAfter);
        // The year label reads "2024" after "24" was typed in step 1.
        QCOMPARE(labels, (QStringList{"COLLEGE DES TROIS FONTAINES DE LA VALLEE", "(0999001A)", "et l'année scolaire ",
                                      "2024"}));
        QCOMPARE(checked, imports::TdmdVERLIS::phaseItems());
        QCOMPARE(shown(), QStringList());
        // After the help call, a successful import ends by rebuilding the establishment menu on
        // the host.
        QCOMPARE(h.host.calls, (QStringList{"showHelp(145)", "BuildEtabMenu"}));
        // Three pupils of the seed's establishment are imported.
        QCOMPARE(h.s.value("select count(*) from F_ELE where UAARNE=?", {kRne}).toInt(), 3);
        // The import's working folder under the temporary directory is removed at the end.
        QVERIFY(!QFileInfo::exists(h.s.tdb.tmpDir() + "/VERLIS"));
        QVERIFY(h.s.dmd.IBqryEtab.locate(QStringLiteral("UAARNE"), kRne));
    }

    void refusedFileKeepsStepOneOpen()
    {
        Host h;
        const QString wrongRoot = h.s.exportFile({"root=TLM_AUTRE"});
        Driver drv;
        // The wrong root element and the wrong file name are each refused while step 1 stays open.
        // The next stepOne therefore finds frmVERLIS again, and Annuler ends the wizard.
        drv.actions << stepOne(wrongRoot) << stepOne(h.s.tdb.rootDir() + "/in/autre.zip")
                    << press("frmVERLIS", "bbtAnnuler");
        QVERIFY(h.host.runCommand(QStringLiteral("mniVerlis")));
        QCOMPARE(drv.seen, (QStringList{"frmVERLIS", "frmVERLIS", "frmVERLIS"}));
        // One message per refused file, in the order the files were tried.
        QCOMPARE(shown(), (QStringList{"Fichier 0999001A_Reference incorrect : \rélément racine TLM_REFERENCE attendu",
                                       "Nom du fichier VERLIS incorrect"}));
        // Nothing is imported from either refused file.
        QCOMPARE(h.s.value("select count(*) from F_ELE").toInt(), 0);
    }

    void cancelInTheProgressWindow()
    {
        Host h;
        // With 400 pupils the pupil phase lasts long enough for the progress window to show
        // "Elèves" before the cancel.
        const QString file = h.s.exportFile({"pupils=400"});
        // Database dump taken before the run, compared with the one taken after the cancel.
        const QString before = h.s.dump();
        Driver drv;
        drv.actions << press("frmVERLIS", "bbtSuivant");
        // The queued press on "Suivant" is replaced by an action that sets the year to "24" and
        // then delegates to stepOne.
        drv.actions.first() = [&](QWidget *w) -> bool {
            w->findChild<QLineEdit *>(QStringLiteral("edtAnnee"))->setText(QStringLiteral("24"));
            return stepOne(file)(w);
        };
        drv.actions << press("frmVERLISExec", "bbtExecuter");
        // Waits until the progress window's message reads "Elèves", so the cancel falls inside
        // that phase.
        drv.actions << [](QWidget *w) -> bool {
            if (w->objectName() != QLatin1String("ProgressWindow") ||
                w->findChild<QLabel *>(QStringLiteral("lblMessage"))->text() != QStringLiteral("Elèves"))
                return false;
            click(w, "bbtAnnuler");
            return true;
        };
        QStringList after;
        drv.actions << [&](QWidget *w) -> bool {
            if (w->objectName() != QLatin1String("frmVERLISExec"))
                return false;
            // As after a failure: the buttons are back, the final panel hidden.
            auto *list = w->findChild<QListWidget *>(QStringLiteral("lstPhases"));
            // Records, as "1"/"0", whether the execute button is visible, whether the final panel
            // is visible, and the check state of phases 4 and 5 of the list.
            after << QString::number(w->findChild<QPushButton *>(QStringLiteral("bbtExecuter"))->isVisible())
                  << QString::number(w->findChild<QWidget *>(QStringLiteral("pnlFin"))->isVisible())
                  << QString::number(list->item(4)->checkState() == Qt::Checked)
                  << QString::number(list->item(5)->checkState() == Qt::Checked);
            click(w, "bbtAnnuler");
            return true;
        };
        QVERIFY(h.host.runCommand(QStringLiteral("mniVerlis")));
        QVERIFY(drv.actions.isEmpty());
        // The cancellation message is the only one shown.
        QCOMPARE(shown(), QStringList{imports::kCancelledText});
        QCOMPARE(after, (QStringList{"1", "0", "1", "0"}));
        // firstDifference gives an empty string when the dumps match, so the cancelled import left
        // the database as it was.
        QCOMPARE(test::firstDifference(before, h.s.dump()), QString());
        QVERIFY(!h.s.tableExists("RESP"));
        // The seed's marker is still "Default" after the cancel.
        QCOMPARE(h.s.marker(), QStringLiteral("Default"));
    }
};

QTEST_MAIN(TestVerlisFrm)
#include "test_verlisfrm.moc"
