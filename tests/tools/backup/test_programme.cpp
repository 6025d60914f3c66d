// ORV_Svg run as a program: tasks that end by themselves, their messages
// (from the transcript file) and their exit codes.
#include "BackupFixture.h"

#include "platform/machine/Drives.h"
#include "support/InstalledMachine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace maint;
using tlm::test::InstalledMachine;

class TestProgramme : public QObject
{
    Q_OBJECT

    // A network server's share on a letter, with its parameter file.
    static void networkServer(const QString &server, const QString &letter)
    {
        const QString unc = "\\\\" + server + "\\DATA";
        QVERIFY(tlm::machine::Drives::addShare(unc, "net/" + server));
        QCOMPARE(tlm::machine::Drives::addConnection(letter, unc, false), 0);
        TParamInstall p;
        p.HostIBServer = server;
        p.Unites.Add(letter);
        QVERIFY(ForceDirectories(letter + "\\WinAppli\\ORV_Inst\\Param"));
        QVERIFY2(p.Save(letter + "\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini"), qPrintable(p.Message));
    }

private slots:
    void tasks_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("exitCode");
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
            networkServer("SRV1", "F:");
            networkServer("SRV2", "G:");
        }
        const QString transcript = m.main().rootDir() + "/messages.jsonl";
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_ROOT", m.main().orvRoot());
        env.insert("TELMORA_MESSAGES", transcript);
        env.insert("TELMORA_SCRIPTED", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(qEnvironmentVariable("ORV_SVG"), args);
        QVERIFY(p.waitForStarted(10000));
        QVERIFY(p.waitForFinished(300000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QStringList texts;
        QFile f(transcript);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    texts << QJsonDocument::fromJson(line).object().value("text").toString();
        QCOMPARE(texts, messages);
        QCOMPARE(p.exitCode(), exitCode);
    }
};

QTEST_MAIN(TestProgramme)
#include "test_programme.moc"
