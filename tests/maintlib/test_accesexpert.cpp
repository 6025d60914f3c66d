// Expert access: the clock-made challenge, its password and the technician's
// generator started with it.
#include "MachineFixture.h"

#include "maintlib/UAccesExpert.h"
#include "maintlib/UCryptage.h"
#include "platform/machine/Registry.h"
#include "platform/machine/VersionInfo.h"

#include <QElapsedTimer>

using namespace maint;

class TestAccesExpert : public QObject
{
    Q_OBJECT
    MachineFixture m;

    // A generator that sleeps a little, then writes its arguments beside itself.
    void installGenerator(const QString &version)
    {
        const QString path = "C:\\Outils\\ORV_Mdp\\Gen Mdp";
        // The script sleeps 0.3 s, then writes each argument followed by '|' into args.txt beside
        // itself, so the test can check both the wait and the arguments.
        MachineFixture::write(path, "#!/bin/sh\nsleep 0.3\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        // Without the owner execute bit the script could not be started.
        QFile::setPermissions(NativePath(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The version is given through a sidecar file, and the registry value Path points at the
        // script; the expert code finds the generator through both.
        QVERIFY(tlm::machine::VersionInfo::writeSidecar(NativePath(path), {{"FileVersion", version}}));
        tlm::machine::Registry hklm(tlm::machine::RootKey::LocalMachine);
        QVERIFY(hklm.openKey("\\Software\\Orvandie\\ORV_Mdp", true));
        hklm.writeString("Path", path);
    }
    static QString recordedArgs() { return QString::fromUtf8(MachineFixture::read("C:\\Outils\\ORV_Mdp\\args.txt")); }

private slots:
    void init() { m.setUp(); }
    void cleanup() { m.tearDown(); }

    void challenges_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("challenge");
        // A challenge is hhmmss followed by the milliseconds without leading zeros, cut to their
        // first digit, then a letter. For 12:34:56.050 this gives 123456 + "5" (from 50) + "U";
        // for 09:05:03.007 it gives 090503 + "7" + "L".
        QTest::newRow("milliseconds cut to their first digit") << QTime(12, 34, 56, 50) << "1234565U";
        QTest::newRow("milliseconds without leading zeros") << QTime(9, 5, 3, 7) << "0905037L";
        QTest::newRow("midnight") << QTime(0, 0, 0, 0) << "0000000A";
        QTest::newRow("last instant of the day") << QTime(23, 59, 59, 999) << "2359599G";
    }
    void challenges()
    {
        QFETCH(QTime, time);
        QFETCH(QString, challenge);
        QCOMPARE(ExpertChallenge(time), challenge);
        // Each challenge must also pass the establishment-code check.
        QVERIFY(IsEtabCode(challenge));
    }

    void passwords()
    {
        const QString challenge = ExpertChallenge(QTime(10, 20, 30, 400));
        const QString password = ExpertPassword(challenge);
        QCOMPARE(password, DerivePassword(challenge));
        QCOMPARE(password.size(), 8);
        QVERIFY(ExpertPasswordMatches(challenge, password));
        // Matching is expected to ignore case and surrounding spaces.
        QVERIFY(ExpertPasswordMatches(challenge, "  " + password.toLower() + " "));
        QVERIFY(!ExpertPasswordMatches(challenge, password.left(7)));
        // Entering the challenge itself must not open access.
        QVERIFY(!ExpertPasswordMatches(challenge, challenge));
        // A malformed challenge opens nothing, not even with an empty entry.
        QVERIFY(ExpertPassword("1234567Z").isEmpty());
        QVERIFY(!ExpertPasswordMatches("1234567Z", ""));
    }

    void generator_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("started");
        QTest::newRow("1.1.0 is started") << "1.1.0.0" << true;
        QTest::newRow("later versions are started") << "2.0.0.3" << true;
        // Versions below 1.1.0 are expected not to start, whatever their last two parts.
        QTest::newRow("1.0.9 is not") << "1.0.9.99" << false;
    }
    void generator()
    {
        QFETCH(QString, version);
        QFETCH(bool, started);
        installGenerator(version);
        QElapsedTimer t;
        t.start();
        QCOMPARE(RunExpertGenerator("1234565U"), started);
        if (started) {
            // The generator sleeps 0.3 s, so at least 250 ms elapsed shows that RunExpertGenerator
            // waited for it to end.
            QVERIFY(t.elapsed() >= 250); // waited for its end
            QCOMPARE(recordedArgs(), QString("1234565U|"));
        } else {
            // A generator that was not started wrote no args.txt, and read() returns empty for a
            // missing file.
            QVERIFY(recordedArgs().isEmpty());
        }
    }

    void noGenerator()
    {
        // With no registry entry there is no generator path and nothing runs.
        QVERIFY(ExpertGeneratorPath().isEmpty());
        QVERIFY(!RunExpertGenerator("1234565U"));
        installGenerator("1.1.0.0");
        QVERIFY(!ExpertGeneratorPath().isEmpty());
        QVERIFY(QFile::remove(NativePath("C:\\Outils\\ORV_Mdp\\Gen Mdp")));
        // The registry still names the deleted script, yet the path comes back empty, so the file
        // must exist for a path to be returned.
        QVERIFY(ExpertGeneratorPath().isEmpty());
    }
};

QTEST_MAIN(TestAccesExpert)
#include "test_accesexpert.moc"
