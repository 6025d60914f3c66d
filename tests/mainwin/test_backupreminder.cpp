// The date of the last backup from the maintenance catalogue, the reminder
// at start, the status panel refreshed on activation, and "&Sauvegarde"
// starting the backup tool (a recording stub) without waiting.

#include "core/BackupReminder.h"
#include "core/CoreFixture.h"
#include "core/Main_dmd.h"
#include "mainwin/Main_frm.h"
#include "maintlib/UDMSvg.h"
#include "platform/base/Clock.h"
#include "platform/machine/Process.h"
#include "support/InstalledMachine.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>

using namespace tlm;
using tlm::coretest::Installation;
using tlm::coretest::ModalDriver;
using tlm::coretest::transcriptTexts;
using tlm::test::InstalledMachine;

namespace {

// Windows-form folder of the backup tool, stored in RepSVG; NativePath turns it into the real
// folder on this machine.
const QString kToolFolder = QStringLiteral("C:\\WinAppli\\ORV_Svg");

// An installation of the main program with the maintenance side: parameter
// file, catalogue with TELMORA, uninstall package.
struct Fixture
{
    Installation inst;
    maint::TParamInstall params;
    int anneMif = 0;

    // The database is filled and sealed first, then the maintenance side is installed against it,
    // then the uninstall package that points at the parameter file is written.
    Fixture()
    {
        inst.writeFolders();
        anneMif = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        inst.tdb.addLogin(QStringLiteral("anne"), QStringLiteral("Secret1"), anneMif);
        inst.seal();
        const QString error = InstalledMachine::installMaintenance(
            test::TestDatabase::windowsDataDir() + QStringLiteral("\\telmora.gdb"), params);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(InstalledMachine::writeUninstallPackage());
    }
    // The clock is fixed at when so the recorded operation carries that date; Silent is set before
    // recording.
    void recordBackup(const QDateTime &when)
    {
        ui::Clock::setFixed(when);
        maint::TDMSvg svg;
        svg.Silent = true;
        svg.RecordOperation(params, QStringLiteral("TELMORA"), QStringLiteral("B"), true, QStringLiteral("essai"),
                            QStringLiteral("C:\\WinData\\Svg\\TELMORA\\26121401.zip"));
        // Reset at once so later checks and Clock::today() use the real date again.
        ui::Clock::reset();
    }
    QString recordFile() const { return inst.tdb.rootDir() + QStringLiteral("/tool-record.txt"); }
    // The backup tool as a stub recording its folder and arguments.
    void writeToolStub()
    {
        // The stub lives at ORV_Svg/ORV_Svg under the native form of C:\WinAppli, the tool's own
        // folder.
        const QString folder = maint::NativePath(QStringLiteral("C:\\WinAppli")) + QStringLiteral("/ORV_Svg");
        QVERIFY(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/ORV_Svg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The stub writes its physical working folder and then each argument, one per line, into a
        // .tmp file, sleeps one second and only then renames it; a reader waiting for the record
        // therefore sees it whole, and the second lets the caller prove it did not wait.
        f.write(QStringLiteral("#!/bin/sh\npwd -P > '%1.tmp'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1.tmp'; "
                               "done\nsleep 1\nmv '%1.tmp' '%1'\n")
                    .arg(recordFile())
                    .toUtf8());
        // Owner read, write and execute only, so the stub can be run.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

struct Program
{
    core::TdmdMain dmd;
    mainwin::TfrmMain frm{&dmd};
    Program()
    {
        // terminate receives the program's end code; here it is ignored.
        frm.terminate = [](int) {};
    }
    // The login answer is queued before start, because the login dialog opens inside start.
    bool start()
    {
        ModalDriver drv;
        drv.login(QStringLiteral("anne"), QStringLiteral("Secret1"));
        return frm.start();
    }
};

} // namespace

class TestBackupReminder : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each case, so a clock left fixed by a failing check does not carry into the next
    // one.
    void cleanup() { ui::Clock::reset(); }

    // Each row breaks one thing the lookup needs: the uninstall package, the parameter file it
    // points to, the catalogue, or the backup history; the empty row breaks nothing.
    void lastBackupDate_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::newRow("no uninstall package") << "package";
        QTest::newRow("pointer to a missing parameter file") << "pointer";
        QTest::newRow("no catalogue") << "catalogue";
        QTest::newRow("no backup yet") << "history";
        QTest::newRow("a backup today") << "";
    }
    void lastBackupDate()
    {
        QFETCH(QString, broken);
        Fixture fx;
        // Two backups, five days ago and today: the date returned must be the later one.
        if (broken != "history") {
            fx.recordBackup(QDateTime(ui::Clock::today().addDays(-5), QTime(8, 0)));
            fx.recordBackup(QDateTime(ui::Clock::today(), QTime(7, 30)));
        }
        if (broken == "package")
            QVERIFY(maint::DeleteFile(InstalledMachine::uninstallPackage()));
        if (broken == "pointer")
            QVERIFY(InstalledMachine::writeUninstallPackage(QStringLiteral("D:\\Nulle\\Orv_Inst.ini")));
        if (broken == "catalogue")
            QVERIFY(maint::DeleteFile(InstalledMachine::catalogue()));
        // Any broken row gives an empty string, and none of them shows a message.
        QCOMPARE(core::LastBackupDate(),
                 broken.isEmpty() ? ui::Clock::today().toString(QStringLiteral("dd/MM/yyyy")) : QString());
        QVERIFY(transcriptTexts().isEmpty());
        // The package is only read, never made.
        if (broken == "package")
            QVERIFY(!maint::FileExists(InstalledMachine::uninstallPackage()));
    }

    void reminderAtStart_data()
    {
        QTest::addColumn<QString>("freq");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("freqAfter");
        // Four days old with a three-day period warns; exactly three does not, so the warning
        // needs the age to exceed the period.
        QTest::newRow("four days old, every three days") << "3" << 4 << true << "3";
        QTest::newRow("three days old, every three days") << "3" << 3 << false << "3";
        // "Default" is replaced by 3 in the stored value and gives no warning at start even for a
        // ten-day-old backup.
        QTest::newRow("first start: Default becomes 3 silently") << "Default" << 10 << false << "3";
    }
    void reminderAtStart()
    {
        QFETCH(QString, freq);
        QFETCH(int, age);
        QFETCH(bool, warned);
        QFETCH(QString, freqAfter);
        Fixture fx;
        const QDate last = ui::Clock::today().addDays(-age);
        fx.recordBackup(QDateTime(last, QTime(9, 0)));
        // Written before start, since the frequency is read there.
        coretest::setValue(QStringLiteral("FreqSvg"), freq);
        Program p;
        QVERIFY(p.start());
        const QString date = last.toString(QStringLiteral("dd/MM/yyyy"));
        // Panel 3 carries the last backup date after start, in both warned and silent rows.
        QCOMPARE(p.frm.panel(3)->text(), QStringLiteral("Dernière sauvegarde : ") + date);
        // The message separates its parts with two carriage returns.
        const QStringList expected =
            warned ? QStringList{QStringLiteral("La dernière sauvegarde date du ") + date +
                                 QStringLiteral(".\r\rIL EST CONSEILLÉ D'EFFECTUER UNE SAUVEGARDE LE PLUS "
                                                "RAPIDEMENT POSSIBLE !!")}
                   : QStringList{};
        QCOMPARE(transcriptTexts(), expected);
        QCOMPARE(coretest::readValue(QStringLiteral("FreqSvg")), freqAfter);
        p.frm.close();
    }

    void backupCommandAndActivation()
    {
        Fixture fx;
        fx.writeToolStub();
        coretest::setValue(QStringLiteral("RepSVG"), kToolFolder);
        Program p;
        QVERIFY(p.start());
        QCOMPARE(p.frm.panel(3)->text(), QString()); // no backup yet, no box
        QVERIFY(transcriptTexts().isEmpty());

        QElapsedTimer t;
        t.start();
        p.frm.action(QStringLiteral("mniSauvegarde"))->trigger();
        QVERIFY(t.elapsed() < 900); // the stub takes a second: not waited for
        // While the tool runs the window stays enabled and no modal box is open.
        QVERIFY(p.frm.isEnabled() && !QApplication::activeModalWidget());
        // Polls for up to fifteen seconds for the renamed record.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fx.recordFile()), 15000);
        QFile f(fx.recordFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList record = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // The first line is the folder the tool ran in, canonical because pwd -P resolves links;
        // then four arguments, "Mode=" and "local" arriving as two.
        QCOMPARE(record, (QStringList{QFileInfo(maint::NativePath(kToolFolder)).canonicalFilePath(), "Mode=", "local",
                                      "Appli=telmora", "Tache=svg"}));
        QVERIFY(transcriptTexts().isEmpty());

        // The tool recorded today's backup: coming back shows it.
        fx.recordBackup(QDateTime(ui::Clock::today(), QTime(10, 0)));
        // The window refreshes panel 3 when the application becomes active, so today's record now
        // shows.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(p.frm.panel(3)->text(),
                 QStringLiteral("Dernière sauvegarde : ") + ui::Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
        p.frm.close();
    }

    void backupToolMissing_data()
    {
        QTest::addColumn<QString>("repSvg");
        QTest::newRow("folder without the tool") << "C:\\WinAppli\\Vide";
        // "Default" is not a folder: a relative RepSVG is never searched, even though the tool
        // exists elsewhere.
        QTest::newRow("relative folder is never searched") << "Default";
    }
    void backupToolMissing()
    {
        QFETCH(QString, repSvg);
        Fixture fx;
        // The tool exists, only not where RepSVG says.
        fx.writeToolStub();
        coretest::setValue(QStringLiteral("RepSVG"), repSvg);
        Program p;
        QVERIFY(p.start());
        p.frm.action(QStringLiteral("mniSauvegarde"))->trigger();
        // The message names RepSVG's value with \ORV_Svg.exe added, as given, for both rows.
        QCOMPARE(transcriptTexts(), QStringList{QStringLiteral("Impossible de lancer le programme de sauvegarde\r\n") +
                                                repSvg + QStringLiteral("\\ORV_Svg.exe")});
        QTest::qWait(300);
        // After a short wait, no record: the stub in C:\WinAppli\ORV_Svg was not launched in place
        // of the missing tool.
        QVERIFY(!QFileInfo::exists(fx.recordFile()));
        p.frm.close();
    }
};

QTEST_MAIN(TestBackupReminder)
#include "test_backupreminder.moc"
