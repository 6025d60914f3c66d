// ORV_Inst's wizard driven as a user does: the kind checks, the code edit,
// a first stand-alone installation on a bare machine, failed and successful
// runs, the parameters window. Screenshots go to the build folder.
#include "InstallFixture.h"

#include "tools/installer/FCodeEtab.h"
#include "tools/installer/FMain.h"
#include "tools/installer/FParametres.h"

#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace inst_test;
using namespace installer;
using tlm::ui::MessageService;

namespace {

// This is the message expected when the InterBase client file is missing and a kind that needs the
// client is chosen.
const QString kClientMissing = "Le client Interbase 5.6 n'est pas installé.\r\nVeuillez contacter le service "
                               "d'assistance pour obtenir des instructions d'installation et relancer l'outil.";

} // namespace

// One InstallFixture is reused, but init() rebuilds the machine and the medium before every slot,
// and cleanup() removes the dialog hook and the machine.
class TestFenetres : public QObject
{
    Q_OBJECT

    InstallFixture f;
    QStringList dialogs; // windows shown through the dialog hook

    // Types a code into the code window and presses OK.
    void answerCode(const QString &code)
    {
        // Each dialog shown is recorded by object name. The code window gets the code typed and OK
        // pressed. Any other dialog is rejected, so it cannot block the test but still shows up in
        // dialogs.
        SetDialogHook([this, code](QDialog *d) {
            dialogs << d->objectName();
            if (auto *form = qobject_cast<TFormCodeEtab *>(d)) {
                QTest::keyClicks(form->frmCode->edtCode, code);
                shot(form, "code");
                QTest::mouseClick(form->bbtOk, Qt::LeftButton);
            } else {
                d->reject();
            }
        });
    }
    // APPLI with one component; serverToo: it has a server kind as well.
    void writeStub(const QString &action, bool serverToo = true)
    {
        // The Action is the stub setup program's command line. "setup.exe C/Appli/prog.ok" creates
        // the file that the Signature names, while "setup.exe - 3" creates nothing and exits with
        // 3. With serverToo false, APPLI has only the stand-alone kind.
        f.writeInf("APPLI", InstallFixture::appInf("APPLI",
                                                   {"Nom: PROG; NomLong: Programmes; Action: " + action +
                                                    "; Signature: C:\\Appli\\prog.ok"},
                                                   "Version=1.0.0\r\nDesc=Application d'essai\r\n" +
                                                       QString(serverToo ? "[Serveur]\r\nComposants=PROG\r\n" : "")));
        f.loadCatalog({"APPLI"});
    }
    // Through the kind and list pages to the summary, on the stand-alone kind.
    void toSummary(TFormMain &form)
    {
        // Each press of Next is followed by a page check, so a page skipped or repeated fails at
        // once.
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        QCOMPARE(form.CurrentPage(), int(pgType));
        form.rbType[maint::ikMonoposte]->click();
        QCOMPARE(form.Kind(), int(maint::ikMonoposte));
        shot(&form, "type");
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        QCOMPARE(form.CurrentPage(), int(pgListe));
        QListWidgetItem *item = form.ItemOf("APPLI");
        QVERIFY(item);
        form.lstModules->setCurrentItem(item);
        QCOMPARE(item->checkState(), Qt::Unchecked);
        item->setCheckState(Qt::Checked);
        // Checking the item gives APPLI State 1. successfulRunStartsAgain expects it back at 0
        // after a restart.
        QCOMPARE(form.List.Find("APPLI")->State(), 1);
        shot(&form, "liste");
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        QCOMPARE(form.CurrentPage(), int(pgResume));
        QVERIFY(form.memResume->toPlainText().contains("Unité : C:\\"));
        shot(&form, "resume");
    }

private slots:
    void init()
    {
        dialogs.clear();
        f.setUp();
    }
    void cleanup()
    {
        SetDialogHook({});
        f.tearDown();
    }

    void codeEdit()
    {
        TFrameCodeEtab frame;
        QSignalSpy valid(&frame, &TFrameCodeEtab::changed);
        // Seven digits are not yet a valid code, but no "invalid" label is shown.
        QTest::keyClicks(frame.edtCode, "1234567");
        QVERIFY(frame.lblInvalide->isHidden());
        QVERIFY(!frame.IsValid());
        // The lowercase letter is taken as "A" in the eighth place. "1234567A" is then shown as
        // invalid.
        QTest::keyClicks(frame.edtCode, "a");
        QCOMPARE(frame.Code(), QString("1234567A"));
        QVERIFY(!frame.lblInvalide->isHidden());
        QCOMPARE(frame.lblInvalide->text(), QString("Code invalide"));
        // A letter among the digits is not taken.
        frame.Clear();
        // A letter in third place is dropped, so "12A" gives "12".
        QTest::keyClicks(frame.edtCode, "12A");
        QCOMPARE(frame.Code(), QString("12"));
        TFormCodeEtab form;
        QVERIFY(!form.bbtOk->isEnabled());
        // "0691234s" makes the code valid and enables OK.
        QTest::keyClicks(form.frmCode->edtCode, "0691234s");
        QVERIFY(form.bbtOk->isEnabled());
        QVERIFY(form.frmCode->lblInvalide->isHidden());
    }

    void kindNeedsTheInterbaseClient()
    {
        writeStub("setup.exe C/Appli/prog.ok");
        TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
        form.show();
        shot(&form, "bienvenue");
        // The client DLL is removed only after the form has been built, so the check happens when
        // the server kind is clicked.
        QFile::remove(maint::NativePath("C:\\IB\\client.dll"));
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        form.rbType[maint::ikServeur]->click();
        QCOMPARE(f.messages(), QStringList{kClientMissing});
        // After the refusal no kind is chosen (-1) and the radio button stays unchecked. Next then
        // asks for a kind and stays on pgType.
        QCOMPARE(form.Kind(), -1);
        QVERIFY(!form.rbType[maint::ikServeur]->isChecked());
        MessageService::clearTranscript();
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        QCOMPARE(f.messages(), QStringList{"Veuillez sélectionner un type d'installation"});
        QCOMPARE(form.CurrentPage(), int(pgType));
    }

    void expertDetail()
    {
        f.writeInf("APPLI",
                   InstallFixture::appInf("APPLI",
                                          {"Nom: BASE; NomLong: Base; Action: setup.exe C/Appli/base.ok",
                                           "Nom: PROG; NomLong: Programmes; Action: setup.exe C/Appli/prog.ok"},
                                          "[Serveur]\r\nComposants=PROG\r\n"));
        f.loadCatalog({"APPLI"});
        TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
        form.show();
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        form.rbType[maint::ikMonoposte]->click();
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        // The expert box is hidden on the stand-alone list, but it is checked in code so that the
        // detail button appears.
        QVERIFY(form.chkExpert->isHidden());
        form.chkExpert->setChecked(true);
        form.lstModules->setCurrentItem(form.ItemOf("APPLI"));
        QVERIFY(!form.bbtDetail->isHidden());
        QStringList counts;
        SetDialogHook([&counts](QDialog *d) {
            auto *detail = qobject_cast<TFormDetail *>(d);
            QVERIFY(detail);
            counts << detail->lblCompte->text();
            // Checking the second of the two components moves the count from 0 to 1. It also
            // leaves APPLI partially checked once Back is pressed.
            detail->lstComposants->item(1)->setCheckState(Qt::Checked);
            counts << detail->lblCompte->text();
            shot(detail, "detail");
            QTest::mouseClick(detail->bbtRetour, Qt::LeftButton);
        });
        QTest::mouseClick(form.bbtDetail, Qt::LeftButton);
        QCOMPARE(counts, QStringList({"0 composant sélectionné sur 2", "1 composant sélectionné sur 2"}));
        QCOMPARE(form.ItemOf("APPLI")->checkState(), Qt::PartiallyChecked);
        QCOMPARE(form.lblTaille->text(), maint::SizeText(0));
    }

    void singleWorkstationCatalogueSkipsTheKindPage()
    {
        writeStub("setup.exe C/Appli/prog.ok", false);
        TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
        // Without a [Serveur] section the catalogue is single-workstation only. Next goes from the
        // welcome page straight to the list with the stand-alone kind, and Previous returns to the
        // welcome page.
        QVERIFY(form.SingleWorkstationOnly());
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        QCOMPARE(form.CurrentPage(), int(pgListe));
        QCOMPARE(form.Kind(), int(maint::ikMonoposte));
        QTest::mouseClick(form.bbtPrecedent, Qt::LeftButton);
        QCOMPARE(form.CurrentPage(), int(pgBienvenue));
    }

    void failedRun()
    {
        // The stub exits with 3 and creates nothing. This gives the failure message, the
        // progression page and "Code erreur 3" in the log.
        writeStub("setup.exe - 3");
        TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
        form.show();
        toSummary(form);
        MessageService::clearTranscript();
        QTest::mouseClick(form.bbtInstaller, Qt::LeftButton);
        QCOMPARE(form.CurrentPage(), int(pgProgression));
        QCOMPARE(f.messages(), QStringList{"La session d'installation n'a pas abouti.\r\n\r\nConsulter les log pour "
                                           "plus d'informations"});
        QVERIFY(!form.bbtFermer->isHidden());
        QVERIFY(!form.bbtImprimer->isHidden());
        QVERIFY(form.bbtAnnuler->isHidden());
        QVERIFY(form.memLog->toPlainText().contains("Code erreur 3"));
        shot(&form, "echec");
        // The log printed on the folder printer.
        const QString out = qEnvironmentVariable("TELMORA_BINARY_DIR") + "/installer_print";
        // The folder is emptied first, so exactly one PDF counts this print. The "dir:" printer
        // name prints into that folder.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        form.PrinterName = "dir:" + out;
        MessageService::clearTranscript();
        QTest::mouseClick(form.bbtImprimer, Qt::LeftButton);
        QVERIFY2(f.messages().isEmpty(), qPrintable(f.messages().join("\n")));
        QCOMPARE(QDir(out).entryList({"*.pdf"}).size(), 1);
    }

    void successfulRunStartsAgain()
    {
        writeStub("setup.exe C/Appli/prog.ok");
        TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
        form.show();
        toSummary(form);
        MessageService::clearTranscript();
        // The queued mbYes answers the restart question. Yes returns to pgType with APPLI
        // unchecked, while the file the stub created stays.
        MessageService::pushAnswer(tlm::ui::mbYes);
        QTest::mouseClick(form.bbtInstaller, Qt::LeftButton);
        QCOMPARE(f.messages(),
                 QStringList{"Installation terminée.\r\n\r\nVoulez-vous relancer une autre session d'installation ?"});
        QCOMPARE(form.CurrentPage(), int(pgType));
        QCOMPARE(form.List.Find("APPLI")->State(), 0);
        QVERIFY(maint::FileExists("C:\\Appli\\prog.ok"));
    }

    void moveRefusedOncePackagesExist()
    {
        // The C: unit is loaded and a package is written under UnInstal\Monopost before the window
        // opens. Pressing the move button is then refused.
        QVERIFY(f.params().LoadUnit("C:"));
        f.write("C:\\WinData\\ORV_Inst\\UnInstal\\Monopost\\APPLI.zip", "PK");
        TFormParametres form(f.params(), f.params(), maint::ukLocal, {"OUTILS"});
        form.show();
        QCOMPARE(form.lblEmplacement->text(),
                 QString("Actuellement, le fichier de paramètres est stocké sur l'unitéC:"));
        shot(&form, "parametres");
        QTest::mouseClick(form.bbtDeplacer, Qt::LeftButton);
        QCOMPARE(f.messages(),
                 QStringList{"Cette opération n'est pas possible,\r\ndes installations faisant référence à "
                             "ce fichier ont déjà été effectuées"});
    }

    void firstStandAloneInstallation()
    {
        // A bare machine with its C: drive only: no parameter file yet.
        writeStub("setup.exe C/Appli/prog.ok");
        // The parameter file and the registry's "Local" value are removed, so the machine has no
        // parameter location yet.
        QFile::remove(maint::NativePath(tlm::test::InstalledMachine::paramFile()));
        {
            tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
            QVERIFY(reg.openKey(maint::kOrvInstKey, true));
            reg.deleteValue("Local");
        }
        // The hook must be set before the form, because the code window opens on the way to the
        // list page.
        answerCode("0691234S");
        {
            TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
            form.show();
            QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
            form.rbType[maint::ikMonoposte]->click();
            QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
            QCOMPARE(form.CurrentPage(), int(pgListe));
            // Exactly one dialog, the code window, appeared, and its code is shown in the
            // establishment panel.
            QCOMPARE(dialogs, QStringList{"FormCodeEtab"});
            QVERIFY(!form.pnlEtab->isHidden());
            QCOMPARE(form.lblEtab->text(), QString("0691234S"));
        }
        // The block has ended the first form before the saved parameter file is read back.
        maint::TParamInstall saved;
        QVERIFY(saved.LoadFrom(tlm::test::InstalledMachine::paramFile()));
        const QByteArray text = f.read(tlm::test::InstalledMachine::paramFile());
        QVERIFY2(text.contains("HostPlateforme=WINDOWS"), text.constData());
        QCOMPARE(saved.SourceMDP, QString("0691234S"));
        QCOMPARE(saved.Etablissements.List(), QStringList{"0691234S"});
        QVERIFY(saved.Groupes.Find("SANTE") && saved.Groupes.Find("SANTE")->Unite);
        QCOMPARE(saved.Groupes.Find("SANTE")->Unite->Lettre, QString("C:"));
        // The local drive registry value now names C:. That lets the second run below open no
        // dialog at all.
        QCOMPARE(maint::TRegParamDrive::Read(maint::ukLocal), QString("C:"));

        // A second run asks nothing.
        dialogs.clear();
        TFormMain again(QString(kMedia) + "Catalogue\\catalog.inf");
        again.show();
        QTest::mouseClick(again.bbtSuivant, Qt::LeftButton);
        again.rbType[maint::ikMonoposte]->click();
        QTest::mouseClick(again.bbtSuivant, Qt::LeftButton);
        QCOMPARE(again.CurrentPage(), int(pgListe));
        QVERIFY(dialogs.isEmpty());
    }
};

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestFenetres)
#include "test_fenetres.moc"
