/*
 * Tests MessageService in two modes. In recording mode boxes are logged in a transcript and
 * answered from a queue or by their default button. With recording off, real QMessageBox dialogs
 * with French buttons are shown. The same executable relaunches itself when TLM_MESSAGE_CHILD is
 * set, so the environment switches can be checked in fresh processes; main chooses the child or
 * the test run. init resets the recording state before each test function.
 */
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tlm::ui;

namespace {

// Child mode: a tiny "program run from outside" driven by the environment.
int childMain(int argc, char **argv)
{
    // In probe mode the exit code is a bit mask: 1 when environment scripting is in force, 2 when
    // switches were found but ignored.
    QApplication app(argc, argv);
    if (qEnvironmentVariable("TLM_MESSAGE_CHILD") == QLatin1String("probe"))
        return (MessageService::environmentScripting() ? 1 : 0) +
               (MessageService::environmentScriptingIgnored() ? 2 : 0);
    QApplication::setApplicationDisplayName(QStringLiteral("Telmora"));
    // Otherwise two questions are asked and the exit code records them: 1 if the first was
    // answered Yes, 2 if the second was, so 3 means both.
    const bool first = MessageService::askYesNo(QStringLiteral("Supprimer ?"));
    const bool second = MessageService::askYesNo(QStringLiteral("Vraiment ?"));
    // The carriage return is kept so the JSON line can be checked to hold the text unchanged.
    MessageService::showError(QStringLiteral("Ligne 1\rLigne 2"));
    return (first ? 1 : 0) + (second ? 2 : 0);
}

// Runs `action` against the next modal box once it is shown.
void whenBoxShown(std::function<void(QMessageBox *)> action)
{
    // A zero-delay timer runs inside the modal box's own event loop; until a modal QMessageBox is
    // active, it schedules itself again.
    QTimer::singleShot(0, [action] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            whenBoxShown(action);
            return;
        }
        action(box);
    });
}

} // namespace

class TestMessageService : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function: answers or transcript entries left by an earlier test would
    // otherwise change results.
    void init()
    {
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }

    void transcriptRecordsEachBox()
    {
        QApplication::setApplicationDisplayName(QStringLiteral("Telmora"));
        MessageService::showError(QStringLiteral("Impossible de lire"));
        MessageService::showWarning(QStringLiteral("Attention"));
        MessageService::showInformation(QStringLiteral("Fini"));
        // No answer is queued, so the given default mbRetry is returned and recorded.
        const MsgButton a =
            MessageService::messageDlg(QStringLiteral("Réessayer ?"), MsgType::Custom, mbAbort | mbRetry | mbIgnore,
                                       mbRetry, QStringLiteral("Sauvegarde"));
        QCOMPARE(a, mbRetry);

        const auto t = MessageService::transcript();
        QCOMPARE(t.size(), 4);
        QCOMPARE(t[0].type, MsgType::Error);
        QCOMPARE(t[0].text, QStringLiteral("Impossible de lire"));
        QCOMPARE(t[0].caption, QStringLiteral("Telmora"));
        // showError records a single OK button, which is also its default.
        QCOMPARE(t[0].buttons, MsgButtons(mbOK));
        QCOMPARE(t[0].defaultButton, mbOK);
        QCOMPARE(t[1].type, MsgType::Warning);
        QCOMPARE(t[2].type, MsgType::Information);
        QCOMPARE(t[3].caption, QStringLiteral("Sauvegarde"));
        QCOMPARE(t[3].buttons, MsgButtons(mbAbort | mbRetry | mbIgnore));
        QCOMPARE(t[3].defaultButton, mbRetry);
    }

    void defaultButtonAndScriptedAnswers()
    {
        // No answer queued: the default answers; "No" is the default of askYesNo.
        QVERIFY(!MessageService::askYesNo(QStringLiteral("Supprimer ?")));
        QVERIFY(MessageService::askYesNo(QStringLiteral("Continuer ?"), true));
        // mbNone (or a default that is not among the buttons): the first button.
        QCOMPARE(MessageService::messageDlg(QStringLiteral("x"), MsgType::Confirmation, mbCancel | mbNo | mbYes),
                 mbYes);
        // mbYes is not among OK and Cancel, so the default falls back to the first button, OK.
        QCOMPARE(MessageService::messageDlg(QStringLiteral("x"), MsgType::Confirmation, mbOK | mbCancel, mbYes), mbOK);
        // Scripted answers are taken in order.
        MessageService::pushAnswer(mbYes);
        MessageService::pushAnswer(mbNo);
        // Queued answers are taken first in, first out, and they override a default of true.
        QVERIFY(MessageService::askYesNo(QStringLiteral("a")));
        QVERIFY(!MessageService::askYesNo(QStringLiteral("b"), true));
        const auto t = MessageService::transcript();
        // The transcript keeps both the scripted answer and the default of each box.
        QCOMPARE(t.last().answer, mbNo);
        QCOMPARE(t.last().defaultButton, mbYes);
        QCOMPARE(t.first().defaultButton, mbNo);
    }

    void shownBoxHasFrenchButtonsAndClosesAsSpecified()
    {
        // With recording off the boxes are really shown, so a handler must be armed before
        // messageDlg enters its modal loop.
        MessageService::setRecording(false);
        // Clicking a French button returns it; the default has the focus.
        whenBoxShown([](QMessageBox *box) {
            // In the shown box the carriage return has become a newline.
            QCOMPARE(box->text(), QStringLiteral("Ligne 1\nLigne 2"));
            QStringList labels;
            for (QAbstractButton *b : box->buttons())
                labels << b->text();
            labels.sort();
            // The labels are sorted because the test does not fix the order of the buttons in the
            // box.
            QCOMPARE(labels, (QStringList{QStringLiteral("&Non"), QStringLiteral("&Oui")}));
            // The buttons are found by their object names btnNo and btnYes.
            auto *no = box->findChild<QPushButton *>(QStringLiteral("btnNo"));
            QCOMPARE(box->defaultButton(), no);
            QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("btnYes")), Qt::LeftButton);
        });
        QCOMPARE(
            MessageService::messageDlg(QStringLiteral("Ligne 1\rLigne 2"), MsgType::Confirmation, mbYes | mbNo, mbNo),
            mbYes);

        // Escape: Cancel when present, else No, else OK.
        struct Case
        {
            MsgButtons buttons;
            MsgButton expected;
        };
        // Escape returns Cancel if present, else No, else OK.
        const Case cases[] = {{mbYes | mbNo | mbCancel, mbCancel}, {mbYes | mbNo, mbNo}, {mbOK, mbOK}};
        for (const Case &c : cases) {
            // A new handler is armed on each pass because each timer fires only once.
            whenBoxShown([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
            QCOMPARE(MessageService::messageDlg(QStringLiteral("?"), MsgType::Confirmation, c.buttons), c.expected);
        }
        // With recording off, none of these boxes reaches the transcript.
        QVERIFY(MessageService::transcript().isEmpty());
    }

    void environmentSwitchWritesJsonLines()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("messages.jsonl"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any value other than probe runs the full child path.
        env.insert(QStringLiteral("TLM_MESSAGE_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("TELMORA_MESSAGES"), file);
        env.insert(QStringLiteral("TELMORA_ANSWERS"), QStringLiteral("Yes"));
        // The answers and the message file only take effect because the explicit TELMORA_SCRIPTED
        // switch is set.
        env.insert(QStringLiteral("TELMORA_SCRIPTED"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // The child can only finish if its boxes are answered without a user.
        QVERIFY(child.waitForFinished(30000));
        // First question answered Yes by script, the second by its default (No).
        QCOMPARE(child.exitCode(), 1);

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The trailing newline leaves an empty last element, so three lines give four parts.
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.size(), 4); // three boxes and the final newline
        const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
        QCOMPARE(first.value("type").toString(), QStringLiteral("Confirmation"));
        QCOMPARE(first.value("caption").toString(), QStringLiteral("Telmora"));
        QCOMPARE(first.value("text").toString(), QStringLiteral("Supprimer ?"));
        // The buttons are written in Yes, No order.
        QCOMPARE(first.value("buttons").toArray(), (QJsonArray{"Yes", "No"}));
        QCOMPARE(first.value("default").toString(), QStringLiteral("No"));
        QCOMPARE(first.value("answer").toString(), QStringLiteral("Yes"));
        QCOMPARE(QJsonDocument::fromJson(lines[1]).object().value("answer").toString(), QStringLiteral("No"));
        const QJsonObject third = QJsonDocument::fromJson(lines[2]).object();
        QCOMPARE(third.value("type").toString(), QStringLiteral("Error"));
        QCOMPARE(third.value("text").toString(), QStringLiteral("Ligne 1\rLigne 2"));
    }

    // A switch left in the environment is ignored without the explicit one.
    void environmentSwitchesNeedTheExplicitOne()
    {
        struct Case
        {
            const char *messages, *answers, *scripted;
            int expected; // 1: in force, 2: ignored
        };
        // Nothing set gives 0. Answers or a message file without TELMORA_SCRIPTED=1 are ignored
        // (2). Scripted=0 is ignored too. Scripted=1 with answers is in force (1). Scripted=1
        // alone is 0.
        const Case cases[] = {{"", "", "", 0},     {"", "Yes", "", 2},  {"/tmp/x.jsonl", "", "", 2},
                              {"", "Yes", "0", 2}, {"", "Yes", "1", 1}, {"", "", "1", 0}};
        for (const Case &c : cases) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TLM_MESSAGE_CHILD"), QStringLiteral("probe"));
            // The switches are removed first so values in the test's own environment cannot leak
            // into a case.
            env.remove(QStringLiteral("TELMORA_MESSAGES"));
            env.remove(QStringLiteral("TELMORA_ANSWERS"));
            env.remove(QStringLiteral("TELMORA_SCRIPTED"));
            // An empty string in the table means the variable stays unset.
            if (*c.messages)
                env.insert(QStringLiteral("TELMORA_MESSAGES"), QLatin1String(c.messages));
            if (*c.answers)
                env.insert(QStringLiteral("TELMORA_ANSWERS"), QLatin1String(c.answers));
            if (*c.scripted)
                env.insert(QStringLiteral("TELMORA_SCRIPTED"), QLatin1String(c.scripted));
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitCode(), c.expected);
        }
    }
};

int main(int argc, char **argv)
{
    // The child check comes before QApplication and QTest, so a relaunched child never runs the
    // tests.
    if (qEnvironmentVariableIsSet("TLM_MESSAGE_CHILD"))
        return childMain(argc, argv);
    QApplication app(argc, argv);
    TestMessageService t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_messageservice.moc"
