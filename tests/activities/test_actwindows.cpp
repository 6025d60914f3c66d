// The activity windows used as a nurse uses them: keys and clicks on the
// real widgets, boxes read from the message transcript.

#include "activities/ActList_frm.h"
#include "activities/ActSaisie_frm.h"
#include "core/CoreFixture.h"
#include "core/Main_dmd.h"

#include "platform/base/Clock.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

using namespace tlm;
using namespace tlm::activities;
using tlm::coretest::Installation;
using tlm::coretest::ModalDriver;
using tlm::coretest::transcriptTexts;

// Qt Test runs init before and cleanup after each test function, so every test sees the same fixed
// clock and leaves none behind.
class TestActWindows : public QObject
{
    Q_OBJECT

private slots:
    // Pinning the clock at 4 March 2025, 9:00 keeps every date the windows take from the current
    // time identical from run to run.
    void init() { ui::Clock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(9, 0))); }
    // Resetting returns the real clock, so no later test inherits the fixed time.
    void cleanup() { ui::Clock::reset(); }

    // Drives the add dialog through a refused entry, a wrong date and a valid entry, then checks
    // the stored record, the edit dialog and both answers to the delete question.
    void trainingEnteredThroughTheDialog()
    {
        Installation inst;
        const int nurse = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        core::TdmdMain dmd;
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();
        TfrmActFormation w(&dmd, nurse);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Formations"));
        QCOMPARE(w.height(), 462);

        // The driver must exist before Ajouter is called: its timer is what answers the modal
        // dialog that Ajouter opens, and its one step is already queued by then.
        ModalDriver driver;
        driver.then(QStringLiteral("frmActSaisie"), [](QWidget *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Enregistrer - Formations"));
            // "Dispensée" is proposed from the first list: populations shown, no days.
            QVERIFY(d->findChild<QGroupBox *>(QStringLiteral("gbxPopulation"))->isVisible());
            QVERIFY(!d->findChild<QGroupBox *>(QStringLiteral("gbxJours"))->isVisible());
            QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("edtTheme")), QStringLiteral("Gestes"));
            QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("edtCount1")), QStringLiteral("4"));
            // The first OK comes with a count but no population ticked, so it is refused with the
            // "Personnels" message.
            ModalDriver::click(d, QStringLiteral("bbtOk"));
            // Refused: the dialog stays open.
            QVERIFY(d->isVisible());
            // value(0) gives an empty string when nothing was recorded, so an absent message fails
            // the comparison instead of indexing out of range.
            QCOMPARE(transcriptTexts().value(0), QStringLiteral("\"Personnels\" non coché"));
            // A date that is not one: said so, the caret back in the date.
            auto *date = d->findChild<QLineEdit *>(QStringLiteral("medDate"));
            date->selectAll();
            // The six digits read as 31/02/26, a day February never has, which is why the next OK
            // is refused.
            QTest::keyClicks(date, QStringLiteral("310226"));
            // Clearing first makes the next comparison see the date message alone, not the earlier
            // population refusal.
            ui::MessageService::clearTranscript();
            ModalDriver::click(d, QStringLiteral("bbtOk"));
            QVERIFY(d->isVisible());
            QCOMPARE(transcriptTexts(), QStringList{QStringLiteral("'31/02/26' n'est pas une date correcte")});
            QCOMPARE(d->focusWidget(), date);
            date->selectAll();
            QTest::keyClicks(date, QStringLiteral("040325"));
            auto *box = d->findChild<QCheckBox *>(QStringLiteral("chkPopulation1"));
            // The click is at x = 5, level with the box's middle, near the left edge where the
            // check indicator sits, so the tick comes from a real mouse event.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
            QVERIFY(box->isChecked());
            ModalDriver::click(d, QStringLiteral("bbtOk"));
        });
        // Ajouter returns only once the step has pressed OK on an acceptable entry and the dialog
        // has closed.
        w.Ajouter();
        QVERIFY(driver.done());
        QVERIFY(driver.mismatches.isEmpty());
        // The reference is kept so that the record counts after each delete are read on this same
        // data set.
        auto &ds = w.dmd()->dataSet(kTrainingGiven);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.text(QStringLiteral("ACTTHE")), QStringLiteral("Gestes"));
        QCOMPARE(ds.value(QStringLiteral("ACTRDAT")).toDate(), QDate(2025, 3, 4));
        QCOMPARE(ds.value(QStringLiteral("ACTPERSNB")).toInt(), 4);

        // Unticking a population empties its count at once.
        {
            // With false as second argument the dialog opens on the current entry with the
            // "Modifier" title.
            TfrmActSaisie dlg(w.dmd(), false, w.dmd()->currentEntry(kTrainingGiven));
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Modifier - Formations"));
            QCOMPARE(dlg.edtCounts[1]->text(), QStringLiteral("4"));
            // setChecked emits its signal synchronously, so the count is cleared without the event
            // loop running.
            dlg.chkPopulations[1]->setChecked(false);
            QCOMPARE(dlg.edtCounts[1]->text(), QString());
        }

        // Delete: the question names the training; "No" keeps it, "Yes" deletes.
        ui::MessageService::clearTranscript();
        // Queued answers are taken in order by the confirmation questions: the first delete gets
        // No, the second Yes.
        ui::MessageService::pushAnswer(ui::mbNo);
        w.Supprimer();
        QCOMPARE(ds.recordCount(), 1);
        ui::MessageService::pushAnswer(ui::mbYes);
        w.Supprimer();
        QCOMPARE(ds.recordCount(), 0);
        const auto t = ui::MessageService::transcript();
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].text, QStringLiteral("Etes-vous sûr(e) de vouloir supprimer la formation 'Gestes' ? "));
        // No as the default button means a bare Enter keeps the training.
        QCOMPARE(t[0].defaultButton, ui::mbNo);
    }

    void adminCannotCreateAndGridsShowProjects()
    {
        Installation inst;
        const int nurse = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        const int proj = inst.tdb.addProject(QStringLiteral("Prévention"));
        inst.tdb.addActivity(kEducative, nurse, QDate(2025, 1, 6), QStringLiteral("Tabac"), proj);
        core::TdmdMain dmd;
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();

        // User id 0 is the "admin" user, which the message shows may not create activities.
        TfrmActAE admin(&dmd, 0);
        QCOMPARE(admin.rowCount(), 0);
        // Having no steps, this driver refuses any modal dialog that opens, so Ajouter cannot hang
        // the test.
        ModalDriver driver; // no dialog may open
        admin.Ajouter();
        QCOMPARE(transcriptTexts(),
                 QStringList{QStringLiteral("L'utilisateur \"admin\" ne peut pas créer d'activité")});

        TfrmActAE w(&dmd, nurse);
        QTableView *grid = w.grid(0);
        QCOMPARE(grid->model()->rowCount(), 1);
        // Column 2 holds the project title, reached through the project id given to addActivity.
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Projet"));
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("Prévention"));
        // A label: left-aligned, in a column wide enough not to wrap it.
        QCOMPARE(grid->model()->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignLeft));
        // Column widths are settled only once the window is shown and laid out, so the width check
        // comes after exposure.
        w.resize(1000, 462);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(grid->columnWidth(2) >= grid->fontMetrics().horizontalAdvance(QStringLiteral("Prévention")));
    }
};

QTEST_MAIN(TestActWindows)
#include "test_actwindows.moc"
