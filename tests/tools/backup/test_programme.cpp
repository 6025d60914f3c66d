// ORV_Svg run as a program: tasks that end by themselves, their messages
// (from the transcript file) and their exit codes; the main program's backup
// command, whose window is read through a probe and closed by a signal.
#include "BackupFixture.h"

#include "platform/machine/Drives.h"
#include "support/InstalledMachine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

using namespace maint;
using tlm::test::InstalledMachine;

// Each test runs the ORV_Svg executable as a separate process and checks only what it leaves
// outside itself: the transcript file, the probe file and its exit status and code.
class TestProgramme : public QObject
{
    Q_OBJECT

    // A network server's share on a letter, with its parameter file.
    static void networkServer(const QString &server, const QString &letter)
    {
        // The server's DATA share is backed by a folder named after it and connected on the given
        // letter, with 0 expected for success; a parameter file naming the server and that letter
        // is then saved on the share, and its message is shown if saving fails.
        const QString unc = "\\\\" + server + "\\DATA";
        QVERIFY(tlm::machine::Drives::addShare(unc, "net/" + server));
        QCOMPARE(tlm::machine::Drives::addConnection(letter, unc, false), 0);
        TParamInstall p;
        p.HostIBServer = server;
        p.Unites.Add(letter);
        QVERIFY(ForceDirectories(letter + "\\WinAppli\\ORV_Inst\\Param"));
        QVERIFY2(p.Save(letter + "\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini"), qPrintable(p.Message));
    }

    // ORV_Svg started on the machine, its boxes recorded in transcript.
    static void start(QProcess &p, InstalledMachine &m, const QStringList &args, const QString &transcript,
                      const QProcessEnvironment &extra = {})
    {
        // The program is pointed at the machine's root, writes its message boxes to the transcript
        // and runs scripted and off-screen; extra is inserted last, so its entries override the
        // ones above.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_ROOT", m.main().orvRoot());
        env.insert("TELMORA_MESSAGES", transcript);
        env.insert("TELMORA_SCRIPTED", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert(extra);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(qEnvironmentVariable("ORV_SVG"), args);
    }

    static QStringList texts(const QString &transcript)
    {
        // The transcript holds one JSON object per line, and only its "text" fields are kept; a
        // transcript that was never written reads as no message at all.
        QStringList out;
        QFile f(transcript);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object().value("text").toString();
        return out;
    }

    // The window of that name among those the probe last saw.
    static QJsonObject window(const QString &probe, const QString &name)
    {
        // The probe file is a JSON array of windows; the first one with that name is returned, and
        // an empty object when there is none yet, which is what backupCommand polls on.
        QFile f(probe);
        if (f.open(QIODevice::ReadOnly))
            for (const QJsonValue &w : QJsonDocument::fromJson(f.readAll()).array())
                if (w["name"].toString() == name)
                    return w.toObject();
        return {};
    }

private slots:
    void tasks_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("exitCode");
        // An unknown application ends with code 1 and one message; with two servers on the network
        // and no host given, the program can't choose a parameter file; a named optimisation runs
        // with no message and ends with 0.
        QTest::newRow("unknown application")
            << QStringList{"Tache=Opt", "Appli=NOPE"} << false << QStringList{"Module \"NOPE\" inconnu"} << 1;
        QTest::newRow("two servers and no HOST")
            << QStringList{"Tache=Opt", "Mode=Reseau"} << true
            << QStringList{"Impossible de déterminer le fichier de paramètres à utiliser"} << 1;
        QTest::newRow("silent optimisation")
            << QStringList{"Mode=Local", "Appli=TELMORA", "Tache=Opt"} << false << QStringList{} << 0;
    }
    void tasks()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, network);
        QFETCH(QStringList, messages);
        QFETCH(int, exitCode);
        InstalledMachine m(false);
        QVERIFY2(m.isValid(), qPrintable(m.error()));
        if (network) {
            // Two servers, each on its own letter with its own parameter file, are what make the
            // parameter file ambiguous.
            networkServer("SRV1", "F:");
            networkServer("SRV2", "G:");
        }
        const QString transcript = m.main().rootDir() + "/messages.jsonl";
        QProcess p;
        start(p, m, args, transcript);
        QVERIFY(p.waitForStarted(10000));
        // The wait is long because optimising the database runs to its end inside the child
        // process.
        QVERIFY(p.waitForFinished(300000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        const QStringList texts = TestProgramme::texts(transcript);
        QCOMPARE(texts, messages);
        QCOMPARE(p.exitCode(), exitCode);
    }

    // The main program's backup command: the backup window of TELMORA alone
    // over a main window whose operations are disabled; a termination
    // signal closes both and the program ends normally.
    void backupCommand()
    {
        InstalledMachine m(false);
        QVERIFY2(m.isValid(), qPrintable(m.error()));
        QVERIFY(m.registerApplication("AUTRE", {InstalledMachine::mainDatabase()}));
        const QString transcript = m.main().rootDir() + "/messages.jsonl";
        const QString probe = m.main().rootDir() + "/windows.json";
        QProcessEnvironment extra;
        // The probe library is preloaded into the program and writes the windows it sees into the
        // probe file.
        extra.insert("LD_PRELOAD", qEnvironmentVariable("TELMORA_WINDOW_PROBE_LIB"));
        extra.insert("TELMORA_WINDOW_PROBE", probe);
        QProcess p;
        start(p, m, {"Mode=", "local", "Appli=telmora", "Tache=svg"}, transcript, extra);
        QVERIFY(p.waitForStarted(10000));
        // The test waits until the backup window has been seen by the probe, as the program opens
        // it by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!window(probe, "FormSauvegarder").isEmpty(), 120000);

        const QJsonObject backup = window(probe, "FormSauvegarder");
        QCOMPARE(backup["title"].toString(), QString("Sauvegarde des bases de données"));
        QStringList modules;
        // Tree items that contain '/' are taken as modules, and only the part after the first '/'
        // is kept as the caption.
        for (const QJsonValue &tree : backup["trees"].toArray())
            for (const QJsonValue &item : tree["items"].toArray())
                if (item.toString().contains('/'))
                    modules << item.toString().section('/', 1);
        QCOMPARE(modules, QStringList{"Telmora"});
        const QJsonObject main = window(probe, "FormMain");
        // The main window's title ends with " - v" followed by a three-part version number.
        QVERIFY(main["title"].toString().contains(QRegularExpression(" - v\\d+\\.\\d+\\.\\d+$")));
        QMap<QString, bool> enabled;
        for (const QJsonValue &b : main["buttons"].toArray())
            enabled.insert(b["name"].toString(), b["enabled"].toBool());
        QCOMPARE(enabled, (QMap<QString, bool>{{"btnSauvegarde", false},
                                               {"btnRestauration", false},
                                               {"btnOptimisation", false},
                                               {"btnHistorique", false},
                                               {"bbtQuitter", true}}));

        ::kill(pid_t(p.processId()), SIGTERM);
        // After SIGTERM the program must end normally with code 0, having shown no message box.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(texts(transcript), QStringList());
    }
};

QTEST_MAIN(TestProgramme)
#include "test_programme.moc"
