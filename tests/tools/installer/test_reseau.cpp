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

void shot(QWidget *w, const QString &name)
{
    w->grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + "/installer_" + name + ".png");
}

const QString kCode = "0691234S";

// The parameter file of a network unit.
void writeNetworkParams(const QString &drive, const QString &server, const QString &platform,
                        const QString &groups = "Groupe: SANTE; Unite: F:\r\n")
{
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
    QMap<QString, QString> values;
    bool inKey = false;
    for (const QString &line : hive.split('\n')) {
        const QString l = line.trimmed();
        if (l.startsWith('['))
            inKey = l.compare("[Software\\Orvandie\\ORV_Inst\\Temp]", Qt::CaseInsensitive) == 0;
        else if (inKey && l.startsWith('"')) {
            const int eq = int(l.indexOf("\"=\""));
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
           "[Client]\r\nComposants=USER POSTE\r\n";
}

} // namespace

class TestReseau : public QObject
{
    Q_OBJECT

    InstallFixture f;

    // Through the kind and list pages to the end of the run, APPLI ticked.
    bool runWizard(TFormMain &form, int kind)
    {
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        form.rbType[kind]->click();
        if (form.Kind() != kind)
            return false;
        QTest::mouseClick(form.bbtSuivant, Qt::LeftButton);
        if (form.CurrentPage() != pgListe)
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
        return true;
    }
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
        QVERIFY(!QTest::currentTestFailed());
        maint::SetProgramFileName("installer_test");
    }
    void cleanup()
    {
        SetDialogHook({});
        maint::SetProgramFileName({});
        f.tearDown();
    }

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
        FakeServer::share("F:", unc);
        FakeServer::install(tlm::settings::IbFactoryPassword(), {{"SRV1:" + volume + ":", unc}});
        writeNetworkParams("F:", "SRV1", "NOVELL");
        f.writeInf("APPLI", QByteArray(networkApp()).replace("@PROG@", "net/srv1" + volume.toLower().toUtf8() +
                                                                            "/Appli/prog.ok"));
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
        QCOMPARE(calls[0]["password"].toString(), derived);
        QCOMPARE(calls[2]["password"].toString(), tlm::settings::IbFactoryPassword());
        QCOMPARE(calls[2]["input"].toString(), "mo SYSDBA -pw " + derived + "\nquit\n");
        for (int i = 3; i < calls.size(); ++i)
            QCOMPARE(calls[i]["password"].toString(), derived);
        QCOMPARE(FakeServer::password("SYSDBA"), derived);
        QCOMPARE(FakeServer::password("APPLIUSER"), QString("secret2"));

        // Both databases restored on the server through its volume's names;
        // temporary names not there yet are not shut down first.
        const QStringList lines = FakeServer::commandLines();
        auto image = [](const QString &name) { return maint::NativePath(QString(kMedia) + "Images\\" + name); };
        const QString server = "SRV1:" + volume + ":\\";
        QStringList restores = lines.filter(QRegularExpression("^gbak "));
        QVERIFY2(restores.size() == 2, qPrintable(lines.join("\n") + "\n" + log.join("\n")));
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
        const QMap<QString, QString> temp = tempKey(QString::fromUtf8(f.read(QString(kMedia) + "setup.reg")));
        QCOMPARE(temp.value("Plateforme"), QString("NOVELL"));
        QCOMPARE(temp.value("Unite"), QString("F:"));
        QCOMPARE(temp.value("CheminUNC"), unc);
        QCOMPARE(temp.value("CheminNW"), "SRV1:" + volume + ":");
        QCOMPARE(temp.value("Rep"), "SRV1:" + volume + ":\\Appli");

        // The package of the server kind on the parameter file's unit.
        const QString zip = maint::NativePath("F:\\WinData\\ORV_Inst\\UnInstal\\Serveur\\APPLI.zip");
        const QStringList names = f.entries(zip);
        for (const QString &n : {"Param.txt", "APPLI.inf", "APPLI/ListUtil.dat", "APPLI/ListGDB.dat",
                                 "APPLI/orv_dins.exe"})
            QVERIFY2(names.contains(n), qPrintable(names.join(",")));
        QVERIFY(!names.contains("ModeLocal"));
        QCOMPARE(QString::fromUtf8(f.entry(zip, "Param.txt")).trimmed(),
                 QString("F:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini"));
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        QVERIFY(reg.openKey(maint::kOrvInstKey, false));
        QCOMPARE(reg.readString("Serveur"), QString("O"));

        // The run's log beside the parameter file, in the Windows code page.
        const QString saved = QString::fromLatin1(f.read("F:\\WinAppli\\ORV_Inst\\Param\\LogFile.txt"));
        QVERIFY(saved.contains("Début de l'installation de \"Appli APPLI\""));
        QVERIFY(!saved.contains("secret2") && !saved.contains(derived));
    }

    void clientInstallation()
    {
        // A Linux server: its names are lower case, under "/data/orvand".
        FakeServer::share("F:", "\\\\SRV2\\DATA");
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
        for (const QString &l : FakeServer::commandLines())
            QCOMPARE(l, QString("gsec -database srv2:/usr/interbase/isc4.gdb"));
        QCOMPARE(FakeServer::password("APPLIUSER"), QString("secret2"));
        QVERIFY(!log.contains("Installation de la base de données ORV_Svg.GDB"));
        QVERIFY(!log.contains("Vérification présence du programme ORV_Ctrl"));
        QVERIFY(maint::FileExists("C:\\Appli\\poste.ok"));
        QVERIFY(!maint::FileExists("F:\\WinAppli\\ORV_Ctrl\\ORV_Ctrl.exe"));

        const QMap<QString, QString> temp = tempKey(QString::fromUtf8(f.read(QString(kMedia) + "setup.reg")));
        QCOMPARE(temp.value("Plateforme"), QString("LINUX"));
        QCOMPARE(temp.value("Unite"), QString("F:"));
        QCOMPARE(temp.value("Rep"), QString("srv2:/data/orvand/appli"));

        // The client's package lies on the local unit of the registry.
        const QStringList names = f.entries(maint::NativePath("C:\\WinData\\ORV_Inst\\UnInstal\\Client\\APPLI.zip"));
        QVERIFY2(names.contains("APPLI/ListUtil.dat") && names.contains("APPLI/orv_dins.exe"),
                 qPrintable(names.join(",")));
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        QVERIFY(reg.openKey(maint::kOrvInstKey, false));
        QCOMPARE(reg.readString("Client"), QString("O"));
    }
};

QTEST_MAIN(TestReseau)
#include "test_reseau.moc"
