// The window around the interpreter, offscreen: splash strip, about panel,
// error reports and message boxes through the message service, and the trace
// file written on the way out.
#include "LauncherTestSupport.h"

#include "platform/machine/Machine.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QScreen>

using namespace tlm::launcher;
using namespace launchertest;
using tlm::ui::MessageService;

// Each test creates its own launcher window and drives it directly. Message boxes go to the
// MessageService transcript, and their answers are queued in advance.
class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void splashWidths_data();
    void splashWidths();
    void traceFile_data();
    void traceFile();
    void unreadableScript();
    void aboutPanel();
    void messageBoxes();

private:
    QString script(const QByteArray &text);
    // The trace file sits at the root of drive C under the machine root.
    QString traceFilePath() const { return m_root + QStringLiteral("/C/ZVLaunch.log"); }
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TestWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + QStringLiteral("/root");
    QDir().mkpath(m_root + QStringLiteral("/C"));
    tlm::machine::Machine::setRoot(m_root);
    // Recording is turned on, and the transcript and the answer queue are emptied, so each test
    // counts only its own boxes and answers.
    MessageService::setRecording(true);
    MessageService::clearTranscript();
    MessageService::clearAnswers();
}

void TestWindow::cleanup()
{
    tlm::machine::Machine::setRoot(QString());
}

QString TestWindow::script(const QByteArray &text)
{
    // The script lives in the temporary folder, outside drive C, and is passed by its real path.
    const QString path = m_dir->path() + QStringLiteral("/script.zvl");
    writeText(path, text);
    return path;
}

void TestWindow::splashWidths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // The width is the text width held between 200 and 600, plus 40. The height is always 40.
    QTest::newRow("short text: at least 200 + 40") << "Mise à jour" << 240;
    QTest::newRow("2,000 characters: at most 600 + 40") << QString(2000, QLatin1Char('W')) << 640;
}

void TestWindow::splashWidths()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    TFMain form({"ORV_Ctrl", script("ShowSplash(\"" + text.toUtf8() + "\")\nEXIT\n")});
    // The form stays 0×0 until something is shown.
    QCOMPARE(form.size(), QSize(0, 0));
    // Run the script but keep the window open to look at it.
    QVERIFY(form.Interpreter().RunScriptFile(form.Interpreter().Params.at(1)));
    QVERIFY(form.isVisible());
    QCOMPARE(form.size(), QSize(width, 40));
    QCOMPARE(form.LASplash->text(), text);
    QVERIFY(form.PASplash->isVisible());
    const QRect screen = form.screen()->geometry();
    // The window is centred within one pixel, allowing for rounding.
    QVERIFY(qAbs(form.geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(form.Interpreter().TraceTexts().contains(
        QStringLiteral("Exécution méthode ShowSplash(\"%1\") = \"TRUE\"").arg(text)));
    // Hiding the splash returns the form to 0×0 and hides it.
    form.HideSplash();
    QCOMPARE(form.size(), QSize(0, 0));
    QVERIFY(!form.isVisible());
}

void TestWindow::traceFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected"); // empty: no file
    // With TRACE never on, or turned off again by the end, no trace file is written. Where lines
    // are listed, they are the whole file from FormCreate to FormDestroy.
    QTest::newRow("comments only") << QByteArray("// rien\r\n  // toujours rien\r\nx\r\n") << QStringList{};
    QTest::newRow("TRACE off at the end") << QByteArray("$TRACE ON\n$TRACE OFF\n") << QStringList{};
    // TRACE turned on by the last line still writes everything from the start. VAR A has no
    // "Ligne" entry of its own.
    QTest::newRow("TRACE on the last line") << QByteArray("VAR A\nA = \"x\"\n$TRACE ON")
                                            << QStringList{"FormCreate",
                                                           "FormActivate",
                                                           "Vérification des paramètres",
                                                           "Lecture du script",
                                                           "Nettoyage du script",
                                                           "Récupération des constantes et variables",
                                                           "Récupération des labels",
                                                           "Début interprétation",
                                                           "Ligne : A = \"x\"",
                                                           "Ligne : $TRACE ON",
                                                           "Fin interprétation",
                                                           "FormDestroy"};
    // An unknown command ends the run with an AppError line, which is still followed by
    // FormDestroy.
    QTest::newRow("error with TRACE on") << QByteArray("$TRACE ON\nINCONNU\n")
                                         << QStringList{"FormCreate",
                                                        "FormActivate",
                                                        "Vérification des paramètres",
                                                        "Lecture du script",
                                                        "Nettoyage du script",
                                                        "Récupération des constantes et variables",
                                                        "Récupération des labels",
                                                        "Début interprétation",
                                                        "Ligne : $TRACE ON",
                                                        "Ligne : INCONNU",
                                                        "AppError - ZVLauncher : Commande inconnue (INCONNU)",
                                                        "FormDestroy"};
}

void TestWindow::traceFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    // The lines wait in a temporary file of their own, gone at the end (on
    // Linux it may have no name at all).
    QTemporaryDir spool;
    // TMPDIR is pointed at a fresh folder so the check after each run can see that nothing was
    // left in it. The old value is restored at the end.
    const bool tempWasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(spool.path()));
    // Each row runs twice: first with no trace file, then with one left from an earlier run.
    for (const bool earlier : {false, true}) {
        const QByteArray earlierTrace = "trace d'une exécution précédente\n";
        QFile::remove(traceFilePath());
        if (earlier)
            writeText(traceFilePath(), earlierTrace);
        {
            // The form is scoped so its destructor runs, and writes the trace, before the file is
            // read.
            TFMain form({"ORV_Ctrl", script(text)});
            QSignalSpy finished(&form, &TFMain::Finished);
            form.FormActivate();
            // FormActivate runs the whole script and signals Finished exactly once.
            QCOMPARE(finished.count(), 1);
        }
        QCOMPARE(QDir(spool.path()).entryList(QDir::Files), QStringList());
        if (expected.isEmpty()) {
            // A run ending with TRACE off leaves an earlier trace as it was.
            QCOMPARE(QFile::exists(traceFilePath()), earlier);
            if (earlier)
                QCOMPARE(readBytes(traceFilePath()), earlierTrace);
            continue;
        }
        // An earlier trace is replaced, not appended to: the file holds exactly the expected
        // lines.
        QCOMPARE(QString::fromUtf8(readBytes(traceFilePath())).split('\n', Qt::SkipEmptyParts), expected);
    }
    if (tempWasSet)
        qputenv("TMPDIR", savedTemp);
    else
        qunsetenv("TMPDIR");
}

void TestWindow::unreadableScript()
{
    {
        // A script path that does not exist.
        TFMain form({"ORV_Ctrl", m_dir->path() + QStringLiteral("/absent.zvl")});
        form.FormActivate();
        QCOMPARE(form.Interpreter().TraceTexts().last(),
                 QStringLiteral("AppError - ZVLauncher : Erreur à la lecture du script"));
    }
    // The same error is also shown in one box: custom type, OK only, and the text without the
    // AppError prefix.
    const auto boxes = MessageService::transcript();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("ZVLauncher : Erreur à la lecture du script"));
    QCOMPARE(boxes.first().type, tlm::ui::MsgType::Custom);
    QCOMPARE(boxes.first().buttons, int(tlm::ui::mbOK));
}

void TestWindow::aboutPanel()
{
    // Given only one parameter and no script, the window shows the about panel instead of running
    // anything.
    TFMain form({QStringLiteral(ORV_CTRL_PATH)});
    QSignalSpy finished(&form, &TFMain::Finished);
    form.FormActivate();
    QVERIFY(form.isVisible());
    QVERIFY(form.PAAbout->isVisible());
    QCOMPARE(form.size(), QSize(262, 173));
    QCOMPARE(form.LAProduit->text(), QStringLiteral("ZVLauncher"));
    QVERIFY(form.LAProduit->font().bold() && form.LAProduit->font().underline());
    QCOMPARE(form.LAVersion->text(), QStringLiteral("Version : " ORV_CTRL_VERSION));
    QCOMPARE(finished.count(), 0); // stays until OK

    // Shift+Ctrl double-click on the logo shows the credits; a plain one does not.
    const int hidden = form.PACredits->y();
    // The credits panel starts at or below the bottom edge, out of view.
    QVERIFY(hidden >= 173);
    QTest::mouseDClick(form.IMLogo, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(form.PACredits->y(), hidden);
    QTest::mouseDClick(form.IMLogo, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    // Shift and Ctrl together move the credits panel up into view at y = 4.
    QCOMPARE(form.PACredits->y(), 4);

    QTest::mouseClick(form.BBOk, Qt::LeftButton);
    // OK finishes the form and hides it.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!form.isVisible());
}

void TestWindow::messageBoxes()
{
    // No answers the first box and Help the second. The third box has nothing queued.
    MessageService::pushAnswer(tlm::ui::mbNo);
    MessageService::pushAnswer(tlm::ui::mbHelp);
    TFMain form({"ORV_Ctrl", script("VAR R\n"
                                    "R = MessageDlg(\"Installer TELMORA ?\", \"mtConfirmation\", \"mbYes,mbNo\")\n"
                                    "R = MessageDlg(\"Aide\", \"mtwarning\", \"mbHelp,mbCancel\")\n"
                                    "R = MessageDlg(\"Fin\", \"MTINFORMATION\", \"mbRetry,mbAbort\")\n")});
    form.FormActivate();
    const QStringList trace = form.Interpreter().TraceTexts();
    QVERIFY(trace.contains(QStringLiteral(
        "Exécution méthode MessageDlg(\"Installer TELMORA ?\",\"mtConfirmation\",\"mbYes,mbNo\") = \"MRNO\"")));
    // The Help answer is reported as "MRNONE".
    QVERIFY(trace.contains(
        QStringLiteral("Exécution méthode MessageDlg(\"Aide\",\"mtwarning\",\"mbHelp,mbCancel\") = \"MRNONE\"")));
    // No answer queued: the default button answers.
    QVERIFY(trace.contains(
        QStringLiteral("Exécution méthode MessageDlg(\"Fin\",\"MTINFORMATION\",\"mbRetry,mbAbort\") = \"MRRETRY\"")));
    // Captions follow the type. In both checked cases, the default is the first button listed.
    const auto boxes = MessageService::transcript();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.at(0).type, tlm::ui::MsgType::Confirmation);
    QCOMPARE(boxes.at(0).caption, QStringLiteral("Confirmation"));
    QCOMPARE(boxes.at(0).buttons, int(tlm::ui::mbYes | tlm::ui::mbNo));
    QCOMPARE(boxes.at(0).defaultButton, tlm::ui::mbYes);
    QCOMPARE(boxes.at(1).caption, QStringLiteral("Avertissement"));
    QCOMPARE(boxes.at(2).defaultButton, tlm::ui::mbRetry);
}

// These tests build widgets, so they need a full application object.
QTEST_MAIN(TestWindow)
#include "test_window.moc"
