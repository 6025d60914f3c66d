// A real stand-alone installation from the medium the build assembles, on a
// bare machine holding only the InterBase installation: the wizard as a
// user drives it, then TELMORA's database opened from its container.
#include "core/RegistryVariable.h"
#include "core/Secure.h"
#include "maintlib/UDMSvg.h"
#include "maintlib/UIbManager.h"
#include "platform/db/FbDatabase.h"
#include "platform/machine/Machine.h"
#include "platform/ui/MessageService.h"
#include "support/TestDatabase.h"
#include "tools/installer/FCodeEtab.h"
#include "tools/installer/FMain.h"
#include "tools/installer/UInstallation.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace installer;
using tlm::ui::MessageService;

// Drives the real wizard over the medium the build assembles, on a machine emulated under a
// temporary folder.
class TestMedium : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The medium folder under the build folder given by TELMORA_BINARY_DIR.
    static QString medium() { return qEnvironmentVariable("TELMORA_BINARY_DIR") + "/medium"; }

private slots:
    void init()
    {
        // A new temporary folder per test becomes the emulated machine's root, so nothing carries
        // over between tests.
        dir = std::make_unique<QTemporaryDir>();
        tlm::test::TestDatabase::configureFirebird();
        tlm::machine::Machine::setRoot(dir->path() + "/orv");
        QString error;
        // The only thing on the bare machine is an InterBase installation; error explains a
        // failure.
        QVERIFY2(maint::MakeIbInstallation("C:\\Program Files\\InterBase", &error), qPrintable(error));
        // Recording is on and the transcript and queued answers are cleared, so each test sees
        // only its own messages.
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
        SetInstallerFolder(medium());
    }
    void cleanup()
    {
        // The hook is cleared so no later dialog is driven by this test's lambda. The machine root
        // is reset before the temporary folder is deleted.
        SetDialogHook({});
        SetInstallerFolder({});
        maint::TIbManager::BringAllOnline();
        tlm::machine::Machine::setRoot(QString());
        dir.reset();
    }

    void standAloneInstallation()
    {
        QVERIFY2(QFile::exists(medium() + "/Catalogue/catalog.inf"), "build the installer_medium target");
        // The establishment code window gets the code and OK; any other dialog is rejected.
        SetDialogHook([](QDialog *d) {
            if (auto *form = qobject_cast<TFormCodeEtab *>(d)) {
                QTest::keyClicks(form->frmCode->edtCode, "0691234S");
                QTest::mouseClick(form->bbtOk, Qt::LeftButton);
            } else {
                d->reject();
            }
        });
        TFormMain form(medium() + "/Catalogue/catalog.inf");
        form.show();
        // Opening the wizard must show no message; the first recorded one is printed if any.
        QVERIFY2(MessageService::transcript().isEmpty(), qPrintable(MessageService::transcript().value(0).text));
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        // The stand-alone kind's radio button, clicked as a user would.
        form.rbType[maint::ikMonoposte]->click();
        QCOMPARE(form.Kind(), int(maint::ikMonoposte));
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        QCOMPARE(form.CurrentPage(), int(pgListe));
        QListWidgetItem *telmora = form.ItemOf("TELMORA");
        QVERIFY(telmora);
        // Ticking the item is what sets TELMORA's state to 1.
        telmora->setCheckState(Qt::Checked);
        QCOMPARE(form.List.Find("TELMORA")->State(), 1);
        QCOMPARE(form.List.Find("ORV_SVG")->State(), 1); // the backup tool comes with it
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        MessageService::pushAnswer(tlm::ui::mbNo); // no other session
        QTest::mouseClick(form.bbtInstaller, Qt::LeftButton);
        const QString log = form.List.Log.join("\n");
        // The last message shown is the end of the installation; the full log is printed on
        // failure.
        QVERIFY2(MessageService::transcript().last().text.startsWith("Installation terminée."), qPrintable(log));
        // A line of the setup program's output, with its "ORV_Setup> " prefix.
        QVERIFY(log.contains("ORV_Setup> Base de données sécurisée dans C:\\Telmora\\Data\\telmora.zip"));

        // Programs, registry values, the catalogue with TELMORA, the package.
        QVERIFY(maint::FileExists("C:\\Telmora\\Telmora.exe"));
        QVERIFY(maint::FileExists("C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe"));
        QVERIFY(maint::FileExists("C:\\WinAppli\\ORV_Ctrl\\ORV_Ctrl.exe"));
        QCOMPARE(tlm::core::AppRegistry::read(tlm::core::AppRegistry::RepData, false), QString("C:\\Telmora\\Data"));
        QCOMPARE(tlm::core::AppRegistry::read(tlm::core::AppRegistry::RepSVG, false), QString("C:\\WinAppli\\ORV_Svg"));
        QVERIFY(form.List.Find("TELMORA")->IsInstalled());
        maint::TParamInstall params;
        // The parameters of the C: unit, as the installation saved them.
        QVERIFY(params.LoadUnit("C:"));
        {
            // Scoped so the catalogue connection is closed before the database checks.
            maint::TDMSvg svg;
            svg.Silent = true;
            svg.LoadCatalogue(params);
            QVERIFY(svg.FindModule("TELMORA"));
        }
        QVERIFY(maint::FileExists(params.UninstallFolder() + "TELMORA.zip"));

        // TELMORA finds its database secured, and it opens.
        const QString data = maint::NativePath("C:\\Telmora\\Data");
        QVERIFY(QFile::exists(data + "/telmora.zip"));
        // After installation only the zip container is there; telmora.gdb appears once Ouvrir
        // succeeds.
        QVERIFY(!QFile::exists(data + "/telmora.gdb"));
        tlm::core::TSecure secure;
        secure.setBaseDirectory(data);
        // Ouvrir makes telmora.gdb available. The connection is closed in its own scope before
        // Fermer secures the file again.
        QVERIFY(secure.Ouvrir());
        {
            tlm::db::FbDatabase db;
            db.setDatabaseName(data + "/telmora.gdb");
            db.setUserName("TELMORA");
            db.setPassword("telmora");
            db.open();
            QCOMPARE(db.selectValue("select NUMVERS from F_VERSION").toString().trimmed(), QString("7.0"));
            db.close();
        }
        QVERIFY(secure.Fermer());
    }
};

QTEST_MAIN(TestMedium)
#include "test_medium.moc"
