// Installations of a server and of a networked client, driven through the
// wizard against a server faked by its InterBase tools (each call recorded),
// and the windows of the network parameters: the group unit, the parameters
// window with its four boxes, the Linux paths and the password source.
#include "InstallFixture.h"

#include "tools/installer/FCodeEtab.h"
#include "tools/installer/FMain.h"
#include "tools/installer/FParametres.h"

#include "maintlib/USelectParamDrive.h"
#include "platform/base/Settings.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>

using namespace inst_test;
using namespace installer;
using tlm::ui::MessageService;

namespace {

// The establishment code of every parameter file here: the password source and the only
// establishment. The administrator's password is derived from it.
const QString kCode = "0691234S";

// The parameter file of a network unit.
void writeNetworkParams(const QString &drive, const QString &server, const QString &platform,
                        const QString &groups = "Groupe: SANTE; Unite: F:\r\n")
{
    // Writes Orv_Inst.ini on the drive with the server and platform, one establishment, the drive
    // as a unit with an empty local path, and the given group lines. By default SANTE is on F:; an
    // empty string leaves the group's unit unknown.
    InstallFixture::write(drive + "\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini",
                          ("[General]\r\nSourceMDP=" + kCode + "\r\nHostIBServer=" + server +
                           "\r\nHostPlateforme=" + platform + "\r\n\r\n[Etablissements]\r\nCode: " + kCode +
                           "\r\n\r\n[Unites]\r\nLettre: " + drive + "; CheminLocal: \r\n\r\n[Groupes]\r\n" + groups)
                              .toUtf8());
}

// The registry values a setup program saw ("name" -> value), from its copy
// of the hive.
QMap<QString, QString> tempKey(const QString &hive)
{
    // Reads .reg text. A section line switches inKey on only for the Temp key, compared without
    // case. Each quoted value line inside that key is split at `"="`.
    QMap<QString, QString> values;
    bool inKey = false;
    for (const QString &line : hive.split('\n')) {
        const QString l = line.trimmed();
        if (l.startsWith('['))
            inKey = l.compare("[Software\\Orvandie\\ORV_Inst\\Temp]", Qt::CaseInsensitive) == 0;
        else if (inKey && l.startsWith('"')) {
            const int eq = int(l.indexOf("\"=\""));
            // The name lies between the first quote and `"="`, the value between `="` and the
            // final quote, with doubled backslashes halved. For example, "Rep"="C:\\Appli" gives
            // Rep -> C:\Appli.
            values[l.mid(1, eq - 1)] = l.mid(eq + 3).chopped(1).replace("\\\\", "\\");
        }
    }
    return values;
}

// APPLI on the server (database, server user, setup program) and on the
// client (server user, setup program); the setup programs leave the
// application's own uninstall program.
QByteArray networkApp()
{
    // The server kind installs BASE, USER and PROG; the client and administrator kinds install
    // USER and POSTE. @PROG@ is left for the test to replace with the setup program's target.
    return "[Variables]\r\nNom: Rep; Valeur: {UNITE}\\Appli; Register: O\r\n"
           "[Application]\r\nNom=APPLI\r\nNomLong=Appli APPLI\r\n"
           "[Composants]\r\n"
           "Nom: BASE; NomLong: Base; Action: RESTAUREDB -R Images\\app.gbk {Unite}:\\Appli\\Data\\appli.gdb /UNST\r\n"
           "Nom: USER; NomLong: Utilisateur; Action: CREERUTIL APPLIUSER secret2 /UNST\r\n"
           "Nom: PROG; NomLong: Programmes; Action: setup.exe @PROG@ 0 orv_dins.exe; "
           "Signature: {Unite}:\\Appli\\prog.ok\r\n"
           "Nom: POSTE; NomLong: Poste; Action: setup.exe C/Appli/poste.ok 0 orv_dins.exe; "
           "Signature: C:\\Appli\\poste.ok\r\n"
           "[Serveur]\r\nComposants=BASE USER PROG\r\n"
           "[Client]\r\nComposants=USER POSTE\r\n[Administrateur]\r\nComposants=USER POSTE\r\n";
}

// A window a test drives is closed even when a check fails in it.
auto CloseOnFailure(QDialog *d)
{
    // The guard runs when the hook's lambda returns, including an early return from a failed
    // QVERIFY, so a modal window is never left open to block the test.
    return qScopeGuard([d] {
        if (d->isVisible())
            d->reject();
    });
}

} // namespace

// Runs the wizard for the server, client and administrator kinds against FakeServer, whose shares,
// users, passwords and recorded calls the tests inspect. The parameter windows are driven
// directly.
class TestReseau : public QObject
{
    Q_OBJECT

    InstallFixture f;

    // Through the kind and list pages to the end of the run, APPLI ticked.
    bool runWizard(TFormMain &form, int kind)
    {
        // From the first page to the kind page, then to the list page once the kind is chosen.
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        form.rbType[kind]->click();
        if (form.Kind() != kind)
            return false;
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        if (form.CurrentPage() != pgListe)
            return false;
        // The parameters button must be hidden for the client kind, and only for it.
        if (form.bbtParametres->isHidden() != (kind == maint::ikClient))
            return false;
        QListWidgetItem *item = form.ItemOf("APPLI");
        if (!item)
            return false;
        item->setCheckState(Qt::Checked);
        shot(&form, kind == maint::ikServeur ? "serveur_liste" : "client_liste");
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        if (form.CurrentPage() != pgResume)
            return false;
        // The warnings of the run take no answer: "Installation terminée." gets
        // its default, another session.
        QTest::mouseClick(form.bbtInstaller, Qt::LeftButton);
        // True only means the run was started; callers check the last message and the log for its
        // result.
        return true;
    }
    // The texts of the warning messages recorded so far, in the order shown.
    static QStringList warnings()
    {
        QStringList out;
        for (const auto &r : MessageService::transcript())
            if (r.type == tlm::ui::MsgType::Warning)
                out << r.text;
        return out;
    }

private slots:
    void init()
    {
        f.setUp();
        // Stops at once if the fixture could not be set up.
        QVERIFY(!QTest::currentTestFailed());
        maint::SetProgramFileName("installer_test");
    }
    void cleanup()
    {
        SetDialogHook({});
        maint::SetProgramFileName({});
        f.tearDown();
    }

    // Either the SYS volume is mapped or only a data volume is. This decides whether the SYS
    // temporary folders can be made.
    void serverInstallation_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::newRow("SYS volume mapped") << "SYS";
        QTest::newRow("data volume only") << "DATA";
    }
    void serverInstallation()
    {
        QFETCH(QString, volume);
        const QString unc = "\\\\SRV1\\" + volume;
        // F: is mapped to the volume's share. The fake server starts with the factory password and
        // knows the server name of that volume.
        FakeServer::share("F:", unc);
        FakeServer::install(tlm::settings::IbFactoryPassword(), {{"SRV1:" + volume + ":", unc}});
        writeNetworkParams("F:", "SRV1", "NOVELL");
        f.writeInf(
            "APPLI",
            QByteArray(networkApp()).replace("@PROG@", "net/srv1" + volume.toLower().toUtf8() + "/Appli/prog.ok"));
        // A script standing in for the uninstall program that PROG and POSTE leave; it does
        // nothing and exits with 0.
        f.write(QString(kMedia) + "orv_dins.exe", "#!/bin/sh\nexit 0\n");
        f.loadCatalog({"APPLI"});

        TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
        form.show();
        QVERIFY(runWizard(form, maint::ikServeur));
        const QStringList &log = form.List.Log;
        QVERIFY2(MessageService::transcript().last().text.startsWith("Installation terminée."),
                 qPrintable(log.join("\n")));
        QCOMPARE(form.lblTypeListe->text(), QString("Installation du serveur SRV1 (NOVELL)"));

        // The server's administrator gets the password of the establishment
        // code: the derived one is refused, the factory one takes the change.
        const QString derived = maint::DerivePassword(kCode);
        const QList<QJsonObject> calls = FakeServer::calls();
        QVERIFY(calls.size() > 4);
        // Call 0 tries the password derived from the code and is refused. Call 2 uses the factory
        // password to set SYSDBA's password to the derived one. From call 3 on, every call uses
        // the derived password.
        QCOMPARE(calls[0]["password"].toString(), derived);
        QCOMPARE(calls[2]["password"].toString(), tlm::settings::IbFactoryPassword());
        QCOMPARE(calls[2]["input"].toString(), "mo SYSDBA -pw " + derived + "\nquit\n");
        for (int i = 3; i < calls.size(); ++i)
            QCOMPARE(calls[i]["password"].toString(), derived);
        QCOMPARE(FakeServer::password("SYSDBA"), derived);
        // The server user gets the password written in the .inf.
        QCOMPARE(FakeServer::password("APPLIUSER"), QString("secret2"));

        // Both databases restored on the server through its volume's names;
        // temporary names not there yet are not shut down first.
        const QStringList lines = FakeServer::commandLines();
        auto image = [](const QString &name) { return maint::NativePath(QString(kMedia) + "Images\\" + name); };
        const QString server = "SRV1:" + volume + ":\\";
        // Two restores: the catalogue ORV_Svg first, then APPLI's database.
        QStringList restores = lines.filter(QRegularExpression("^gbak "));
        QVERIFY2(restores.size() == 2, qPrintable(lines.join("\n") + "\n" + log.join("\n")));
        // Each restore goes to a GDB<word>.tmp name in the target folder, written with the
        // server's name of the volume, for example SRV1:DATA:\Appli\Data\GDB....tmp.
        QVERIFY2(QRegularExpression("^gbak -REP -verbose " + QRegularExpression::escape(image("ORV_Svg.gbk") + " ") +
                                    QRegularExpression::escape(server + "WinData\\ORV_Svg\\GDB") + "\\w+\\.tmp$")
                     .match(restores[0])
                     .hasMatch(),
                 qPrintable(restores[0]));
        QVERIFY2(QRegularExpression("^gbak -REP -verbose " + QRegularExpression::escape(image("app.gbk") + " ") +
                                    QRegularExpression::escape(server + "Appli\\Data\\GDB") + "\\w+\\.tmp$")
                     .match(restores[1])
                     .hasMatch(),
                 qPrintable(restores[1]));
        QVERIFY(lines.filter(QRegularExpression("^gfix ")).isEmpty());
        // Every gsec call uses the security database on the SYS volume, even when only the data
        // volume is mapped.
        for (const QString &l : lines.filter(QRegularExpression("^gsec ")))
            QCOMPARE(l, QString("gsec -database SRV1:SYS:\\Interbas\\isc4.gdb"));
        QVERIFY(maint::FileExists("F:\\WinData\\ORV_Svg\\ORV_Svg.gdb"));
        QVERIFY(maint::FileExists("F:\\Appli\\Data\\appli.gdb"));
        QVERIFY(maint::FileExists("F:\\WinAppli\\ORV_Ctrl\\ORV_Ctrl.exe"));

        // The Novell temporary folders of the SYS volume, or a warning.
        QVERIFY(log.contains("Création du répertoire TMP dans le volume SYS de la machine SRV1"));
        QVERIFY(log.contains("Création du répertoire TEMP dans le volume SYS de la machine SRV1"));
        const QString failure = "Le répertoire \\\\SRV1\\SYS\\TMP n'a pas pu être créé dans le volume SYS de la "
                                "machine SRV1\r\nIl ne s'agit pas d'une erreur critique, l'installation va se "
                                "poursuivre";
        // With SYS mapped, both folders exist and nothing is warned. With the data volume only,
        // the TMP failure is warned and the TEMP failure is logged.
        if (volume == "SYS") {
            QVERIFY(maint::DirectoryExists("\\\\SRV1\\SYS\\TMP"));
            QVERIFY(maint::DirectoryExists("\\\\SRV1\\SYS\\TEMP"));
            QVERIFY(!warnings().contains(failure));
        } else {
            QVERIFY(warnings().contains(failure));
            QVERIFY(log.contains("Echec de la création du répertoire \\\\SRV1\\SYS\\TEMP"));
        }
        // This machine reaches no server: the catalogue cannot record the
        // databases, which only warns.
        QVERIFY(warnings().contains("La base de données \"F:\\Appli\\Data\\appli.gdb\"\r\nn'a pas pu être "
                                    "enregistrée pour l'outil de sauvegarde\r\n\r\nCeci est un message d'alerte, "
                                    "l'installation va se poursuivre"));

        // What the setup program saw: the server's names of the unit.
        QCOMPARE(QString::fromUtf8(f.read(QString(kMedia) + "setup.args")).split('\n').value(0),
                 "net/srv1" + volume.toLower() + "/Appli/prog.ok");
        // The setup program saw F: as the unit, with its UNC and server paths. Rep expanded in the
        // server's terms, SRV1:<volume>:\Appli.
        const QMap<QString, QString> temp = tempKey(QString::fromUtf8(f.read(QString(kMedia) + "setup.reg")));
        QCOMPARE(temp.value("Plateforme"), QString("NOVELL"));
        QCOMPARE(temp.value("Unite"), QString("F:"));
        QCOMPARE(temp.value("CheminUNC"), unc);
        QCOMPARE(temp.value("CheminNW"), "SRV1:" + volume + ":");
        QCOMPARE(temp.value("Rep"), "SRV1:" + volume + ":\\Appli");

        // The package of the server kind on the parameter file's unit.
        const QString zip = maint::NativePath("F:\\WinData\\ORV_Inst\\UnInstal\\Serveur\\APPLI.zip");
        const QStringList names = f.entries(zip);
        for (const char *n :
             {"Param.txt", "APPLI.inf", "APPLI/ListUtil.dat", "APPLI/ListGDB.dat", "APPLI/orv_dins.exe"})
            QVERIFY2(names.contains(QString(n)), qPrintable(names.join(",")));
        QVERIFY(!names.contains("ModeLocal"));
        QCOMPARE(QString::fromUtf8(f.entry(zip, "Param.txt")).trimmed(),
                 QString("F:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini"));
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        QVERIFY(reg.openKey(maint::kOrvInstKey, false));
        // Serveur set to "O" records the server kind.
        QCOMPARE(reg.readString("Serveur"), QString("O"));

        // The run's log beside the parameter file, in the Windows code page.
        const QString saved = QString::fromLatin1(f.read("F:\\WinAppli\\ORV_Inst\\Param\\LogFile.txt"));
        QVERIFY(saved.contains("Début de l'installation de \"Appli APPLI\""));
        // Neither the server user's password nor the derived administrator password reaches the
        // saved log.
        QVERIFY(!saved.contains("secret2") && !saved.contains(derived));
    }

    void groupUnitAskedOnce()
    {
        // H: belongs to another server, so only F: and G:, both on SRV1, may be offered.
        FakeServer::share("F:", "\\\\SRV1\\SYS");
        FakeServer::share("G:", "\\\\SRV1\\APPS");
        FakeServer::share("H:", "\\\\SRV9\\DATA"); // another server's
        // No group line, so SANTE's unit is unknown and must be asked for when the server kind
        // reaches the list.
        writeNetworkParams("F:", "SRV1", "NOVELL", "");
        f.writeInf("APPLI", networkApp());
        f.loadCatalog({"APPLI"});
        QStringList asked;
        SetDialogHook([&asked](QDialog *d) {
            const auto closed = CloseOnFailure(d);
            auto *form = qobject_cast<TFormGroupe *>(d);
            QVERIFY(form);
            asked << form->windowTitle();
            QCOMPARE(
                form->findChildren<QLabel *>().value(0)->text(),
                QString("Sur quelle unité réseau souhaitez-vous installer les applications du groupe \"Santé\" ?"));
            QStringList items;
            for (int i = 0; i < form->cbxUnite->count(); ++i)
                items << form->cbxUnite->itemText(i);
            // The offered units are in drive order, and the parameter file's own unit is
            // preselected.
            QCOMPARE(items, QStringList({"F:", "G:"}));
            QCOMPARE(form->cbxUnite->currentText(), QString("F:"));
            // G: is chosen to show that the answer is saved.
            form->cbxUnite->setCurrentIndex(1);
            shot(form, "groupe");
            QTest::mouseClick(form->bbtOk, Qt::LeftButton);
        });
        TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
        form.show();
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        form.rbType[maint::ikServeur]->click();
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        QCOMPARE(form.CurrentPage(), int(pgListe));
        // Asked exactly once; the window title carries the group's code.
        QCOMPARE(asked, QStringList{"Paramètres du groupe SANTE"});
        maint::TParamInstall saved;
        QVERIFY(saved.LoadUnit("F:"));
        // The chosen unit is written to F:'s parameter file.
        QCOMPARE(saved.Groupes.Find("SANTE")->Unite->Lettre, QString("G:"));
        // Known from now on.
        QTest::mouseClick(form.bbtPrecedent, Qt::LeftButton);
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        QCOMPARE(form.CurrentPage(), int(pgListe));
        // Going back and forward again asks nothing more.
        QCOMPARE(asked.size(), 1);
    }

    void networkParameters()
    {
        FakeServer::share("F:", "\\\\SRV1\\SYS");
        FakeServer::share("G:", "\\\\SRV1\\APPS");
        FakeServer::share("H:", "\\\\SRV9\\DATA");
        writeNetworkParams("F:", "SRV1", "NOVELL", "Groupe: SANTE; Unite: F:\r\nGroupe: OUTILS; Unite: F:\r\n");
        maint::TParamInstall params;
        QVERIFY(params.LoadUnit("F:"));
        // The long name set here is what the group label shows.
        params.Groupes.Find("SANTE")->NomLong = "Santé";
        // OUTILS is passed in the last argument, and the groups list then shows only SANTE; OUTILS
        // keeps its unit when saved.
        TFormParametres form(params, params, maint::ukReseau, {"OUTILS"});
        form.show();
        QCOMPARE(form.windowTitle(), QString("Paramètres d'installation sur le serveur SRV1 (NOVELL)"));
        QCOMPARE(form.lblEmplacement->text(),
                 QString("Actuellement, le fichier de paramètres est stocké sur l'unitéF:"));
        QCOMPARE(form.lblServeur->text(), QString("SRV1"));
        QCOMPARE(form.lblSourceMDP->text(), kCode);
        // The Linux button stays hidden when the platform is not LINUX.
        QVERIFY(form.bbtLinux->isHidden());

        // Codes: a listed one is selected, Enter adds, Delete removes.
        QTest::keyClicks(form.frmCode->edtCode, kCode);
        QVERIFY(form.bbtAjouter->isEnabled());
        QTest::mouseClick(form.bbtAjouter, Qt::LeftButton);
        // Adding a code already listed shows this message and selects that code instead.
        QCOMPARE(f.messages(), QStringList{"Ce code figure déjà dans la liste"});
        QCOMPARE(form.lstCodes->count(), 1);
        QCOMPARE(form.lstCodes->currentItem()->text(), kCode);
        form.frmCode->Clear();
        QTest::keyClicks(form.frmCode->edtCode, "0691235t");
        // Enter adds the code. It is stored upper case: "0691235t" becomes 0691235T, and the field
        // is cleared.
        QTest::keyClick(form.frmCode->edtCode, Qt::Key_Return);
        QCOMPARE(form.lstCodes->count(), 2);
        QCOMPARE(form.frmCode->Code(), QString());
        form.lstCodes->setCurrentRow(0);
        // Delete removes the selected row, the original code, leaving only the new one.
        QTest::keyClick(form.lstCodes, Qt::Key_Delete);
        QCOMPARE(form.lstCodes->count(), 1);
        QCOMPARE(form.lstCodes->item(0)->text(), QString("0691235T"));

        // Groups: the drives of the file's server; a change stays in the
        // window until OK.
        QCOMPARE(form.lstGroupes->count(), 1);
        QCOMPARE(form.lblGroupe->text(), QString("Santé"));
        QStringList drives;
        for (int i = 0; i < form.cbxUnite->count(); ++i)
            drives << form.cbxUnite->itemText(i);
        QCOMPARE(drives, QStringList({"F:", "G:"}));
        // The UNC of the selected unit, with a trailing backslash.
        QCOMPARE(form.lblUNC->text(), QString("\\\\SRV1\\SYS\\"));
        form.cbxUnite->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which only user interaction does, so the signal
        // is emitted by hand.
        emit form.cbxUnite->activated(1);
        QCOMPARE(form.lblUNC->text(), QString("\\\\SRV1\\APPS\\"));
        // The change stays in the window; params is untouched until OK.
        QCOMPARE(params.Groupes.Find("SANTE")->Unite->Lettre, QString("F:"));
        shot(&form, "parametres_reseau");

        QTest::mouseClick(form.bbtOk, Qt::LeftButton);
        // OK accepts the window and saves the file.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        maint::TParamInstall saved;
        QVERIFY(saved.LoadUnit("F:"));
        // The saved establishments are only those left in the list.
        QCOMPARE(saved.Etablissements.List(), QStringList{"0691235T"});
        QCOMPARE(saved.Groupes.Find("SANTE")->Unite->Lettre, QString("G:"));
        QCOMPARE(saved.Groupes.Find("OUTILS")->Unite->Lettre, QString("F:"));
        QCOMPARE(saved.HostIBServer, QString("SRV1"));
    }

    void linuxPaths()
    {
        FakeServer::share("F:", "\\\\SRV2\\DATA");
        // K: is not on this machine, so the units grid shows only F:.
        writeNetworkParams("F:", "srv2", "LINUX", "Groupe: SANTE; Unite: K:\r\n"); // K: is not on this machine
        maint::TParamInstall params;
        QVERIFY(params.LoadUnit("F:"));
        TFormParametres form(params, params, maint::ukReseau, {"OUTILS"});
        form.show();
        QVERIFY(!form.bbtLinux->isHidden());
        bool shown = false;
        SetDialogHook([&shown](QDialog *d) {
            const auto closed = CloseOnFailure(d);
            auto *linux = qobject_cast<TFormLinux *>(d);
            QVERIFY(linux);
            shown = true;
            QCOMPARE(linux->windowTitle(), QString("Paramètres LINUX du serveur srv2"));
            // The InterBase path defaults to /usr/interbase.
            QCOMPARE(linux->edtIbPath->text(), QString("/usr/interbase"));
            QCOMPARE(linux->grdUnites->rowCount(), 1);
            QCOMPARE(linux->grdUnites->item(0, 0)->text(), QString("F:"));
            QCOMPARE(linux->grdUnites->item(0, 1)->text(), QString("\\\\SRV2\\DATA"));
            // The UNC column is read-only, the local path column editable.
            QVERIFY(!(linux->grdUnites->item(0, 1)->flags() & Qt::ItemIsEditable));
            QVERIFY(linux->grdUnites->item(0, 2)->flags() & Qt::ItemIsEditable);
            linux->grdUnites->item(0, 2)->setText("\\Data\\Orvand\\");
            QCOMPARE(linux->grdUnites->item(0, 2)->text(), QString("/data/orvand"));
            // The same rule also trims spaces and repeated trailing slashes; editingFinished is
            // emitted by hand to apply it.
            linux->edtIbPath->setText(" Opt\\InterBase// ");
            emit linux->edtIbPath->editingFinished();
            QCOMPARE(linux->edtIbPath->text(), QString("/opt/interbase"));
            shot(linux, "linux");
            // OK is found by its object name.
            QTest::mouseClick(linux->findChild<QPushButton *>("bbtOk"), Qt::LeftButton);
        });
        QTest::mouseClick(form.bbtLinux, Qt::LeftButton);
        QVERIFY(shown);
        QTest::mouseClick(form.bbtOk, Qt::LeftButton);
        // The Linux values reach the file only once the parameters window's OK is clicked.
        const QByteArray text = f.read("F:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini");
        QVERIFY2(text.contains("HostIBPath=/opt/interbase"), text.constData());
        QVERIFY2(text.contains("Lettre: F:; CheminLocal: /data/orvand"), text.constData());
        // The root stays "/", and blank text gives an empty path.
        QCOMPARE(TFormLinux::NormalizePath("/"), QString("/"));
        QCOMPARE(TFormLinux::NormalizePath("  "), QString());
    }

    // "Modifier": the administrator's password follows the new code, or is
    // set back when the new code cannot be saved; no password is ever shown
    // or traced.
    void passwordSource_data()
    {
        // An empty server password means the server still has the factory password.
        QTest::addColumn<QString>("serverPassword"); // the code it derives from, or one of its own
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<QString>("message");
        // changed: the server uses the old code's password. factory: the server has the factory
        // password. save fails: the file cannot be replaced. unknown: the server uses another
        // code's password, so neither known password works.
        QTest::newRow("changed") << kCode << false << QString();
        QTest::newRow("from the factory password") << QString() << false << QString();
        QTest::newRow("save fails") << kCode << true
                                    << "Impossible d'enregistrer le fichier "
                                       "C:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini";
        QTest::newRow("password unknown")
            << "0750001U" << false << "Echec de la procédure, mot de passe actuel indéterminé";
    }
    void passwordSource()
    {
        QFETCH(QString, serverPassword);
        QFETCH(bool, saveFails);
        QFETCH(QString, message);
        // Static because a function pointer handler cannot capture; traced collects every traced
        // message of the run.
        static QStringList traced;
        traced.clear();
        static QtMessageHandler previous = nullptr;
        // Chains to the previous handler so output still appears as usual.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &m) {
            traced << m;
            previous(type, context, m);
        });
        const QString newCode = "0691235T";
        const QString before =
            serverPassword.isEmpty() ? tlm::settings::IbFactoryPassword() : maint::DerivePassword(serverPassword);
        FakeServer::install(before, {});
        maint::TParamInstall &params = f.params();
        // Saved first so the file on C: holds the old code.
        params.SourceMDP = kCode;
        QVERIFY(params.Save());
        TFormParametres form(params, params, maint::ukLocal, {"OUTILS"});
        form.show();
        if (saveFails) {
            // The file cannot be replaced any more.
            const QString native = maint::NativePath(params.FileName);
            QVERIFY(QFile::remove(native));
            QVERIFY(QDir().mkpath(native + "/occupe"));
        }
        // The code window, opened by "Modifier", gets the new code and OK.
        SetDialogHook([newCode](QDialog *d) {
            const auto closed = CloseOnFailure(d);
            auto *code = qobject_cast<TFormCodeEtab *>(d);
            QVERIFY(code);
            QTest::keyClicks(code->frmCode->edtCode, newCode);
            QTest::mouseClick(code->bbtOk, Qt::LeftButton);
        });
        QTest::mouseClick(form.bbtModifier, Qt::LeftButton);
        // The previous handler is put back before any check can return early.
        qInstallMessageHandler(previous);

        // Only the rows without a message expect the change to succeed.
        const bool changed = message.isEmpty();
        QCOMPARE(f.messages(), changed ? QStringList() : QStringList{message});
        QCOMPARE(params.SourceMDP, changed ? newCode : kCode);
        QCOMPARE(form.lblSourceMDP->text(), params.SourceMDP);
        // On success the administrator's password follows the new code; otherwise the server keeps
        // the password it had.
        QCOMPARE(FakeServer::password("SYSDBA"), changed ? maint::DerivePassword(newCode) : before);
        if (!saveFails) {
            maint::TParamInstall saved;
            QVERIFY(saved.LoadUnit("C:"));
            QCOMPARE(saved.SourceMDP, params.SourceMDP);
        } else {
            // Set back with the new password, the last thing done.
            const QList<QJsonObject> modifies = [] {
                QList<QJsonObject> out;
                for (const QJsonObject &c : FakeServer::calls())
                    if (c["input"].toString().startsWith("mo "))
                        out << c;
                return out;
            }();
            // The last one logs in with the new code's password and sets the one from before back.
            QCOMPARE(modifies.last()["password"].toString(), maint::DerivePassword(newCode));
            QCOMPARE(modifies.last()["input"].toString(), "mo SYSDBA -pw " + before + "\nquit\n");
        }
        // None of the three passwords appears in a message shown or in a traced line.
        for (const QString &secret : {maint::DerivePassword(kCode), maint::DerivePassword(newCode), before}) {
            QVERIFY(!f.messages().join('\n').contains(secret));
            QVERIFY(!traced.join('\n').contains(secret));
        }
    }

    void administrationInstallation()
    {
        // The parameters of this machine (C:) and of the network's server.
        FakeServer::share("F:", "\\\\SRV1\\SYS");
        // The server already has the code's password, so no fallback to the factory one is needed.
        FakeServer::install(maint::DerivePassword(kCode), {{"SRV1:SYS:", "\\\\SRV1\\SYS"}});
        writeNetworkParams("F:", "SRV1", "NOVELL");
        f.writeInf("APPLI", networkApp());
        f.loadCatalog({"APPLI"});

        TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
        form.show();
        QVERIFY(runWizard(form, maint::ikAdmin));
        const QStringList &log = form.List.Log;
        QVERIFY2(MessageService::transcript().last().text.startsWith("Installation terminée."),
                 qPrintable(log.join("\n")));

        // The server's catalogue on the network's unit, the user on the server.
        const QStringList lines = FakeServer::commandLines();
        // A single restore, the catalogue on the network's unit; the administrator kind does not
        // include APPLI's BASE.
        QCOMPARE(lines.filter(QRegularExpression("^gbak ")).size(), 1);
        QVERIFY(lines.filter(QRegularExpression("^gbak ")).first().contains(" SRV1:SYS:\\WinData\\ORV_Svg\\GDB"));
        QVERIFY(maint::FileExists("F:\\WinData\\ORV_Svg\\ORV_Svg.gdb"));
        QCOMPARE(FakeServer::password("APPLIUSER"), QString("secret2"));
        // The application itself on this machine's unit.
        QVERIFY(maint::FileExists("C:\\Appli\\poste.ok"));
        const QMap<QString, QString> temp = tempKey(QString::fromUtf8(f.read(QString(kMedia) + "setup.reg")));
        // The setup program saw this machine's unit: C: and C:\Appli.
        QCOMPARE(temp.value("Unite"), QString("C:"));
        QCOMPARE(temp.value("Rep"), QString("C:\\Appli"));
        // The package lies under Admin on C:, and its Param.txt names this machine's parameter
        // file.
        const QString zip = maint::NativePath("C:\\WinData\\ORV_Inst\\UnInstal\\Admin\\APPLI.zip");
        QCOMPARE(QString::fromUtf8(f.entry(zip, "Param.txt")).trimmed(), tlm::test::InstalledMachine::paramFile());
        QVERIFY(maint::FileExists("C:\\WinAppli\\ORV_Inst\\Param\\LogFile.txt"));
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        QVERIFY(reg.openKey(maint::kOrvInstKey, false));
        // Admin set to "O" records the administrator kind.
        QCOMPARE(reg.readString("Admin"), QString("O"));
    }

    void clientInstallation()
    {
        // A Linux server: its names are lower case, under "/data/orvand".
        FakeServer::share("F:", "\\\\SRV2\\DATA");
        // The fake server maps the Linux name srv2:/data/orvand to F:'s share.
        FakeServer::install(maint::DerivePassword(kCode), {{"srv2:/data/orvand", "\\\\SRV2\\DATA"}});
        writeNetworkParams("F:", "srv2", "LINUX");
        f.writeInf("APPLI", networkApp());
        f.loadCatalog({"APPLI"});

        TFormMain form(QString(kMedia) + "Catalogue\\catalog.inf");
        form.show();
        QVERIFY(runWizard(form, maint::ikClient));
        const QStringList &log = form.List.Log;
        QVERIFY2(MessageService::transcript().last().text.startsWith("Installation terminée."),
                 qPrintable(log.join("\n")));

        // The server user only: no catalogue, no database, no launcher.
        QCOMPARE(FakeServer::commandLines().filter(QRegularExpression("^g(bak|fix)")), QStringList());
        // Every remaining command is gsec on the security database under the default Linux
        // InterBase path.
        for (const QString &l : FakeServer::commandLines())
            QCOMPARE(l, QString("gsec -database srv2:/usr/interbase/isc4.gdb"));
        QCOMPARE(FakeServer::password("APPLIUSER"), QString("secret2"));
        QVERIFY(!log.contains("Installation de la base de données ORV_Svg.GDB"));
        // Neither the catalogue database nor the ORV_Ctrl check is part of a client run.
        QVERIFY(!log.contains("Vérification présence du programme ORV_Ctrl"));
        QVERIFY(maint::FileExists("C:\\Appli\\poste.ok"));
        QVERIFY(!maint::FileExists("F:\\WinAppli\\ORV_Ctrl\\ORV_Ctrl.exe"));

        const QMap<QString, QString> temp = tempKey(QString::fromUtf8(f.read(QString(kMedia) + "setup.reg")));
        QCOMPARE(temp.value("Plateforme"), QString("LINUX"));
        QCOMPARE(temp.value("Unite"), QString("F:"));
        // Rep is in the server's terms, lower case with forward slashes: {UNITE}\Appli becomes
        // srv2:/data/orvand/appli.
        QCOMPARE(temp.value("Rep"), QString("srv2:/data/orvand/appli"));

        // The client's package lies on the local unit of the registry.
        const QStringList names = f.entries(maint::NativePath("C:\\WinData\\ORV_Inst\\UnInstal\\Client\\APPLI.zip"));
        QVERIFY2(names.contains("APPLI/ListUtil.dat") && names.contains("APPLI/orv_dins.exe"),
                 qPrintable(names.join(",")));
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        QVERIFY(reg.openKey(maint::kOrvInstKey, false));
        // Client set to "O" records the client kind.
        QCOMPARE(reg.readString("Client"), QString("O"));
    }
};

// QTEST_MAIN runs every private slot; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestReseau)
#include "test_reseau.moc"
