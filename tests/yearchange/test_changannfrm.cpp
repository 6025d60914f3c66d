// The school-year change window as a nurse uses it, on the seeded database:
// its texts and buttons, the question, the progress window and its
// "Annuler", and the message of each outcome.

#include "platform/ui/MessageService.h"
#include "platform/ui/ProgressWindow.h"
#include "yearchange/ChangAnnFixture.h"
#include "yearchange/ChangAnn_dmd.h"
#include "yearchange/ChangAnn_frm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace tlm;
using namespace tlm::yearchangetest;
using tlm::ui::MessageService;
using tlm::ui::MsgType;
using tlm::yearchange::TdmdChangAnn;
using tlm::yearchange::TfrmChangAnn;

namespace {

QString text(QWidget *w, const char *name)
{
    auto *l = w->findChild<QLabel *>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<none>");
}

QPushButton *button(QWidget *w, const char *name)
{
    // Null when the window has no button of that name.
    return w->findChild<QPushButton *>(QLatin1String(name));
}

void clickExecuter(TfrmChangAnn &frm)
{
    QTest::mouseClick(button(&frm, "bbtExecuter"), Qt::LeftButton);
}

// The messages shown so far, as "<type>: <text>".
QStringList shown()
{
    // Each message reads as its type name, a colon and its text, for example "Confirmation:
    // Etes-vous sûr de vouloir continuer ?".
    QStringList out;
    for (const auto &r : MessageService::transcript())
        out << MessageService::typeName(r.type) + QStringLiteral(": ") + r.text;
    return out;
}

} // namespace

class TestChangAnnFrm : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with recording on, an empty transcript and no queued answers.
    void init()
    {
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }

    void windowTextsAndButtons()
    {
        Seed s;
        TdmdChangAnn dmd(&s.app);
        TfrmChangAnn frm(&dmd, 2006);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(frm.windowTitle(), QStringLiteral("Changement d'année scolaire TELMORA"));
        QCOMPARE(text(&frm, "lblAvertissement"), QStringLiteral("Cette opération étant irréversible, ne poursuivez la "
                                                                "procédure qu'après avoir effectué une sauvegarde."));
        QCOMPARE(text(&frm, "lblAnnee"), QStringLiteral("Vous allez passer à l'année scolaire 2007-2008"));
        QCOMPARE(text(&frm, "lblExplication"),
                 QStringLiteral("Cliquez sur \"Exécuter\" pour effectuer le changement d'année scolaire."));
        QCOMPARE(button(&frm, "bbtExecuter")->text(), QStringLiteral("Exécuter"));
        QCOMPARE(button(&frm, "bbtAide")->text(), QStringLiteral("Aide"));
        // "Annuler" is the default button, so Return cancels rather than runs the change.
        QVERIFY(button(&frm, "bbtAnnuler")->isDefault());
        // A picture of the window is saved in the working directory.
        frm.grab().save(QStringLiteral("changann_window.png"));

        QSignalSpy help(&frm, &TfrmChangAnn::helpRequested);
        QTest::mouseClick(button(&frm, "bbtAide"), Qt::LeftButton);
        // The help request carries the help number 141.
        QCOMPARE(help.value(0).value(0).toInt(), 141);
        // Return presses the default button, "Annuler": nothing is asked.
        QTest::keyClick(&frm, Qt::Key_Return);
        QCOMPARE(frm.result(), int(QDialog::Rejected));
        QVERIFY(MessageService::transcript().isEmpty());
    }

    void noToTheQuestionChangesNothing()
    {
        Seed s;
        const QString before = s.dump();
        TdmdChangAnn dmd(&s.app);
        TfrmChangAnn frm(&dmd, 2006);
        frm.show();
        // The question is answered "No".
        MessageService::pushAnswer(ui::mbNo);
        clickExecuter(frm);
        const auto t = MessageService::transcript();
        QCOMPARE(t.size(), 1);
        QCOMPARE(t.at(0).text, QStringLiteral("Etes-vous sûr de vouloir continuer ?"));
        // The question offers Yes and No with No as the default.
        QCOMPARE(t.at(0).buttons, ui::mbYes | ui::mbNo);
        QCOMPARE(t.at(0).defaultButton, ui::mbNo);
        // After "No" the window is closed and rejected.
        QVERIFY(!frm.isVisible());
        QCOMPARE(frm.result(), int(QDialog::Rejected));
        const QString diff = tlm::test::firstDifference(before, s.dump());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Each outcome's message; the school year is read again only after a commit.
    void outcomeMessages_data()
    {
        // An empty table name means no failure is injected.
        QTest::addColumn<QString>("failingTable"); // "" none
        QTest::addColumn<bool>("runTwice");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("committed");
        // Only "done" commits: the window is accepted and emits yearChanged once.
        QTest::newRow("done") << QString() << false << "Information: Changement d'année terminé." << true;
        QTest::newRow("failure") << QStringLiteral("H_PASMOT") << false
                                 << "Error: Echec du changement d'année : \rErreur pendant l'historisation des passages"
                                 << false;
        QTest::newRow("already done") << QString() << true << "Error: Changement d'année scolaire déjà effectué"
                                      << false;
    }
    void outcomeMessages()
    {
        QFETCH(QString, failingTable);
        QFETCH(bool, runTwice);
        QFETCH(QString, message);
        QFETCH(bool, committed);
        Seed s;
        // The failure fires on the first insert into the given table.
        if (!failingTable.isEmpty())
            s.injectFailure(failingTable, QStringLiteral("INSERT"));
        // A first run closes 2006, so the window's run finds the year already moved.
        if (runTwice) {
            TdmdChangAnn first(&s.app);
            QCOMPARE(first.execute(2006), yearchange::ChangAnnResult::Done);
        }
        TdmdChangAnn dmd(&s.app);
        TfrmChangAnn frm(&dmd, 2006);
        frm.show();
        QSignalSpy changed(&frm, &TfrmChangAnn::yearChanged);
        bool progressShown = false;
        // A zero-interval timer polls during the run and records whether a visible progress window
        // appeared.
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            if (auto *p = frm.findChild<ui::ProgressWindow *>(); p && p->isVisible())
                progressShown = true;
        });
        watch.start();
        MessageService::pushAnswer(ui::mbYes);
        clickExecuter(frm);
        // The question comes first, then exactly one outcome message.
        QCOMPARE(shown(), (QStringList{QStringLiteral("Confirmation: Etes-vous sûr de vouloir continuer ?"), message}));
        QCOMPARE(changed.count(), committed ? 1 : 0);
        QCOMPARE(frm.result(), int(committed ? QDialog::Accepted : QDialog::Rejected));
        QVERIFY(!frm.isVisible());
        QCOMPARE(progressShown, !runTwice); // a closed year is refused before any progress
    }

    // "Annuler" of the progress window during the archiving: nothing changed,
    // and a new window then goes through.
    void cancelDuringArchiving()
    {
        Seed s;
        const QString before = s.dump();
        const qint64 numbering = s.visitNumbering();
        {
            TdmdChangAnn dmd(&s.app);
            TfrmChangAnn frm(&dmd, 2006);
            frm.show();
            QStringList seen;
            QTimer watch;
            watch.setInterval(0);
            // Each distinct progress message is handled once; the first one seen triggers a click
            // on the progress window's "Annuler".
            connect(&watch, &QTimer::timeout, [&] {
                auto *p = frm.findChild<ui::ProgressWindow *>();
                if (!p || !p->isVisible() || p->message().isEmpty() || seen.contains(p->message()))
                    return;
                seen << p->message();
                QCOMPARE(p->windowTitle(), QStringLiteral("Changement d'année scolaire TELMORA"));
                // While the progress window runs, the "Exécuter" button of the change window is
                // hidden.
                QVERIFY(!button(&frm, "bbtExecuter")->isVisible());
                p->grab().save(QStringLiteral("changann_progress.png"));
                QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("bbtAnnuler")), Qt::LeftButton);
            });
            watch.start();
            MessageService::pushAnswer(ui::mbYes);
            clickExecuter(frm);
            // Only the archiving message was seen, so the cancel came in the first phase.
            QCOMPARE(seen, QStringList{QStringLiteral("Historisation des passages ...")});
            QCOMPARE(shown().last(),
                     QStringLiteral("Information: Changement d'année annulé : aucune donnée n'a été modifiée."));
            // A cancelled change leaves the window rejected.
            QCOMPARE(frm.result(), int(QDialog::Rejected));
        }
        const QString diff = tlm::test::firstDifference(before, s.dump());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(s.visitNumbering(), numbering);

        // The earlier messages are dropped so the last message is the new run's.
        MessageService::clearTranscript();
        TdmdChangAnn dmd(&s.app);
        TfrmChangAnn frm(&dmd, 2006);
        frm.show();
        MessageService::pushAnswer(ui::mbYes);
        clickExecuter(frm);
        // The second window completes the change and F_VERSION holds 2007.
        QCOMPARE(shown().last(), QStringLiteral("Information: Changement d'année terminé."));
        QCOMPARE(s.scalar(QStringLiteral("select ANNEE from F_VERSION")).toString(), QStringLiteral("2007"));
    }
};

// A full application object is created, since the tests show windows and click their buttons.
QTEST_MAIN(TestChangAnnFrm)
#include "test_changannfrm.moc"
