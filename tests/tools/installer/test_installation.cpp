// The installation run on an installed machine: database restores, server
// users, stub setup programs, uninstall packages, the log and its failures.
#include "InstallFixture.h"

#include "maintlib/UDMSvg.h"
#include "platform/machine/Registry.h"
#include "tools/uninstaller/UUnInstalleur.h"

#include <QDate>

using namespace inst_test;
using namespace catalogue;
using tlm::ui::MessageService;

// Each test function gets a fresh InstallFixture through init and cleanup. A test writes an
// application's .inf, loads the catalogue, marks applications with SetState(1) and calls run(). It
// then checks the list's Log, the files on the emulated machine, the registry and the uninstall
// packages.
class TestInstallation : public QObject
{
    Q_OBJECT

    InstallFixture f;

    // The Param folder of the installed machine's C: unit, where a run saves LogFile.txt and the
    // Echecs folder of failure files.
    static QString paramFolder() { return "C:\\WinAppli\\ORV_Inst\\Param\\"; }
    // The uninstall package of an application code, under the fixture parameters' UninstallFolder,
    // as a native path so the zip helpers can open it. For example, "APPLI" gives
    // <UninstallFolder>APPLI.zip.
    QString package(const QString &code) { return maint::NativePath(f.params().UninstallFolder() + code + ".zip"); }
    bool run()
    {
        // A new engine is built on the fixture's list for each call, so tests that run twice
        // (failures, ownUninstallProgram) get a fresh engine over the same list.
        installer::TInstallation engine(*f.list);
        return engine.RunInstallation();
    }

private slots:
    // QtTest calls init before every test function, so each one starts from a newly set up
    // installed machine.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // One application with four components: a database restore with a password, two server users
    // differing only in case, a setup program with a signature, and a backup. It also has a
    // variable registered for the setup program.
    void installsAnApplication()
    {
        f.writeInf(
            "APPLI",
            InstallFixture::appInf(
                "APPLI",
                {"Nom: BASE; NomLong: Base; Action: RESTAUREDB -R -PA secret1 Images\\app.gbk "
                 "C:\\Appli\\Data\\appli.gdb /UNST",
                 "Nom: USER; Action: CREERUTIL APPLIUSER secret2 /UNST, CREERUTIL appliuser secret2 /UNST",
                 "Nom: PROG; Action: setup.exe C/Appli/prog.ok 0 UNINS000.exe; Signature: {Unite}:\\Appli\\prog.ok",
                 "Nom: SVG; Action: SAUVEGARDEDB"},
                "SupprLibre=O\r\n[Variables]\r\nNom: Rep; Valeur: {UNITE}\\Appli; Register: O\r\n"));
        // The catalogue must be loaded from the .inf just written before the list can find APPLI.
        f.loadCatalog({"APPLI"});
        // The establishment code set here is the one named in the first log line.
        f.list->SetEtab("0691234S");
        TAppliOrvand *app = f.list->Find("APPLI");
        // State 1 marks the application for installation, as ticking it in the wizard does in the
        // medium test.
        app->SetState(1);
        QCOMPARE(app->State(), 1);
        MessageService::pushAnswer(tlm::ui::mbYes); // the backup after installation
        // The failure message is the whole log joined, so a failed run shows every step it took.
        QVERIFY2(run(), qPrintable(f.list->Log.join("\n")));

        const QStringList &log = f.list->Log;
        QCOMPARE(log.first(), QString("Début de la session d'installation pour l'établissement 0691234S"));
        QVERIFY(log.contains("Installation de la base de données ORV_Svg.GDB"));
        QVERIFY(log.contains("Base de données déjà existante")); // the catalogue is kept
        // In the logged command line the word after -PA is replaced by ****, while the image and
        // database paths stay readable.
        QVERIFY(log.contains("Restauration d'une base de donnée (-R -PA **** Images\\app.gbk "
                             "C:\\Appli\\Data\\appli.gdb /UNST)"));
        // The setup program's log, its blank lines left out.
        const int at = int(log.indexOf("setup> copie des fichiers"));
        // The index must be above zero: the setup program's output follows earlier lines. The line
        // at at + 1 is its next output line, with nothing between.
        QVERIFY(at > 0);
        QCOMPARE(log.at(at + 1), QString("setup> fin de setup"));
        QVERIFY(log.contains("Sauvegarde de \"APPLI\" effectuée."));
        // No secret anywhere in the saved log.
        const QByteArray saved = f.read(paramFolder() + "LogFile.txt");
        // Either text proves the log was written to disk before it is searched for passwords.
        QVERIFY(saved.contains("Aucune application") || saved.contains("Sauvegarde de"));
        // Neither the restore's password nor the server users' password may reach the saved file.
        QVERIFY(!saved.contains("secret1") && !saved.contains("secret2"));

        QVERIFY(maint::FileExists("C:\\Appli\\Data\\appli.gdb"));
        QVERIFY(maint::FileExists("C:\\WinAppli\\ORV_Ctrl\\ORV_Ctrl.exe"));
        QVERIFY(maint::FileExists(maint::SystemFolder() + "ORV_Unst.exe"));
        // A successful run removes its temporary folder.
        QVERIFY(!maint::DirectoryExists(installer::RunTempFolder()));
        QStringList users;
        maint::TIbManager ib;
        QVERIFY(ib.ListUsers(users));
        QVERIFY(users.contains("APPLIUSER"));

        // While the setup program ran, the Temp key held the group's unit and
        // the registered variable; afterwards it is gone.
        const QString hive = QString::fromUtf8(f.read(QString(kMedia) + "setup.reg"));
        // The hive copy is .reg text, so "Unite" holds the group's unit C:. In "Rep", the
        // expansion of {UNITE}\Appli, each backslash is doubled.
        QVERIFY2(hive.contains("\"Unite\"=\"C:\""), qPrintable(hive));
        QVERIFY(hive.contains("\"Rep\"=\"C:\\\\Appli\""));
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        // The Temp key is removed once the run ends.
        QVERIFY(!reg.keyExists("\\Software\\Orvandie\\ORV_Inst\\Temp"));
        QVERIFY(reg.openKey(maint::kOrvInstKey, false));
        // Monoposte set to "O" records a stand-alone installation.
        QCOMPARE(reg.readString("Monoposte"), QString("O"));

        const QString zip = package("APPLI");
        const QStringList names = f.entries(zip);
        // Besides Param.txt and the .inf, the package holds the ModeLocal marker and, per
        // application, the user list, the database list and the uninstall program named in PROG's
        // action.
        for (const QString &n : QStringList{"Param.txt", "APPLI.inf", "ModeLocal", "APPLI/ListUtil.dat",
                                            "APPLI/ListGDB.dat", "APPLI/UNINS000.exe"})
            QVERIFY2(names.contains(n), qPrintable(names.join(",")));
        // The two CREERUTIL entries differ only in case, yet the user list holds a single line.
        QCOMPARE(QString::fromUtf8(f.entry(zip, "APPLI/ListUtil.dat")).trimmed(), QString("APPLIUSER"));
        // The database list holds the restore's target path.
        QCOMPARE(QString::fromUtf8(f.entry(zip, "APPLI/ListGDB.dat")).trimmed(), QString("C:\\Appli\\Data\\appli.gdb"));
        // Param.txt names the parameter file the run used.
        QCOMPARE(QString::fromUtf8(f.entry(zip, "Param.txt")).trimmed(), f.params().FileName);

        // The backup after installation.
        const QString image =
            "C:\\WinData\\Svg\\opt\\local\\APPLI\\" + QDate::currentDate().toString("yyMMdd") + "01.zip";
        // The image name is today's date as yyMMdd followed by 01, under the backup folder of the
        // application.
        QVERIFY2(maint::FileExists(image), qPrintable(image));
        maint::TDMSvg svg;
        svg.Connect(f.params());
        const auto rows = svg.OpenQuery("select COMMENT from HISTORIQUE where APPLI=:param0", {"APPLI"});
        // Exactly one history row for APPLI: the single backup made after installation.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("COMMENT").toString(), QString("Sauvegarde après installation"));
    }

    // A setup program that leaves the application's own uninstall program:
    // it is kept in the package through later installations, and the
    // uninstallation runs it (in the package's work folder) instead of the
    // standard removal, leaving the package.
    void ownUninstallProgram()
    {
        // The fake uninstall program is a shell script. It writes the folder it runs in to
        // dins.txt on the emulated C: root, then exits with 0.
        f.write(QString(kMedia) + "orv_dins.exe", "#!/bin/sh\npwd > \"$ORV_ROOT/C/dins.txt\"\nexit 0\n");
        const QString native = maint::NativePath(QString(kMedia) + "orv_dins.exe");
        // Without the owner's execute bit the script could not be started.
        QFile::setPermissions(native, QFile::permissions(native) | QFile::ExeOwner);
        // Rewrites the .inf with PROG leaving the given program, reloads the catalogue, marks
        // APPLI and runs.
        auto install = [this](const QString &leaves) {
            f.writeInf("APPLI", InstallFixture::appInf("APPLI",
                                                       {"Nom: PROG; Action: setup.exe C/Appli/prog.ok 0 " + leaves +
                                                        "; Signature: C:\\Appli\\prog.ok"},
                                                       "SupprLibre=O\r\n"));
            f.loadCatalog({"APPLI"});
            f.list->Find("APPLI")->SetState(1);
            QVERIFY2(run(), qPrintable(f.list->Log.join("\n")));
        };
        install("orv_dins.exe");
        // The second run leaves UNINS000.exe instead, so orv_dins.exe survives only if the
        // previous package is carried over.
        install("UNINS000.exe"); // an update that leaves another program
        // The previous package's files are extracted first, which is how both programs end up in
        // the new package.
        QVERIFY(f.list->Log.contains("Extraction des précédents fichiers de désinstallation"));
        const QStringList names = f.entries(package("APPLI"));
        for (const QString &n : QStringList{"ModeLocal", "APPLI/orv_dins.exe", "APPLI/UNINS000.exe"})
            QVERIFY2(names.contains(n), qPrintable(names.join(",")));
        // The kept entry is the script itself, not a program of the same name.
        QVERIFY(f.entry(package("APPLI"), "APPLI/orv_dins.exe").startsWith("#!/bin/sh"));

        // Cleared so that only the uninstallation's messages remain to be checked.
        MessageService::clearTranscript();
        uninst::TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(false));
        const int index = engine.FindPackage("APPLI");
        QVERIFY(index >= 0);
        QVERIFY(engine.Uninstall(index));
        QVERIFY2(f.messages().isEmpty(), qPrintable(f.messages().join("\n")));
        // The script printed the engine's work folder, so it ran there.
        QCOMPARE(QString::fromUtf8(f.read("C:\\dins.txt")).trimmed(), QDir::cleanPath(engine.WorkFolder()));
        // The file installed by the setup program remains: the standard removal was not run, and
        // the package is not deleted.
        QVERIFY(maint::FileExists("C:\\Appli\\prog.ok"));
        QVERIFY(QFile::exists(package("APPLI")));
    }

    void keepsAnExistingDatabase()
    {
        // RESTAUREDB without -R, against a database that already exists.
        f.writeInf("TELMORA",
                   InstallFixture::appInf(
                       "TELMORA", {"Nom: BASE; Action: RESTAUREDB Images\\app.gbk C:\\Telmora\\Data\\telmora.gdb"}));
        f.loadCatalog({"TELMORA"});
        {
            // In its own scope, so this TDMSvg is destroyed before the run. It marks the main
            // database inactive without showing messages.
            maint::TDMSvg svg;
            svg.Silent = true;
            svg.DeactivateBase(f.params(), tlm::test::InstalledMachine::mainDatabase());
        }
        // The bytes before the run, to show afterwards that no restore replaced the file.
        const QByteArray before = f.read(tlm::test::InstalledMachine::mainDatabase());
        f.list->Find("TELMORA")->SetState(1);
        MessageService::pushAnswer(tlm::ui::mbNo);
        QVERIFY2(run(), qPrintable(f.list->Log.join("\n")));
        QVERIFY(f.list->Log.contains("Base de données déjà existante"));
        // Same size: the existing database was kept.
        QCOMPARE(f.read(tlm::test::InstalledMachine::mainDatabase()).size(), before.size());
        maint::TDMSvg svg;
        svg.Connect(f.params());
        const auto rows = svg.OpenQuery("select ACTIF from BASES where APPLI=:param0", {"TELMORA"});
        QCOMPARE(rows.size(), 1);
        // ACTIF is still null, so the run left the catalogue row as it was.
        QVERIFY(rows.first().value("ACTIF").isNull());
    }

    void aDatabaseInUseIsNotReplaced()
    {
        // With -R the restore is to replace the existing file.
        f.writeInf("TELMORA",
                   InstallFixture::appInf(
                       "TELMORA", {"Nom: BASE; Action: RESTAUREDB -R Images\\app.gbk C:\\Telmora\\Data\\telmora.gdb"}));
        f.loadCatalog({"TELMORA"});
        const QString gdb = tlm::test::InstalledMachine::mainDatabase();
        const qint64 before = QFileInfo(maint::NativePath(gdb)).size();
        // Holding the main database attached keeps it in use, so the previous file cannot be
        // deleted.
        f.machine->main().attach();
        f.list->Find("TELMORA")->SetState(1);
        // The run fails; detach comes after the run so that the failure happens during it.
        QVERIFY(!run());
        f.machine->main().detach();
        QVERIFY2(f.list->Log.contains("Echec : (CmdLine=RESTAUREDB -R Images\\app.gbk C:\\Telmora\\Data\\telmora.gdb) "
                                      "Echec de la restauration de la base de données : impossible de supprimer le "
                                      "précédent fichier"),
                 qPrintable(f.list->Log.join("\n")));
        // The file in use is unchanged.
        QCOMPARE(QFileInfo(maint::NativePath(gdb)).size(), before);
        // No temporary GDB* file is left in the target folder.
        QCOMPARE(QDir(maint::NativePath("C:\\Telmora\\Data")).entryList({"GDB*"}), QStringList());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("logged");
        // Three failures: a non-zero exit code, a signature that is never created ("-" as target
        // with expected code 0), and a missing image. The image path is resolved under C:\Media
        // and joined with \r\n in the message.
        QTest::newRow("exit code") << "setup.exe C/Appli/prog.ok 3"
                                   << "Code erreur 3 lors de l'éxecution de : setup.exe C/Appli/prog.ok 3";
        QTest::newRow("no signature") << "setup.exe - 0"
                                      << "la commande n'a pas abouti : signature non trouvée "
                                         "(\"C:\\Appli\\prog.ok\")";
        QTest::newRow("no image") << "RESTAUREDB Images\\absent.gbk C:\\Appli\\x.gdb"
                                  << "Fichier GBK à restaurer introuvable\r\n(C:\\Media\\Images\\absent.gbk)";
    }
    // FIRST succeeds and PROG fails, twice over, to show the rollback and the numbering of failure
    // files.
    void failures()
    {
        QFETCH(QString, action);
        QFETCH(QString, logged);
        f.writeInf("APPLI",
                   InstallFixture::appInf(
                       "APPLI", {"Nom: FIRST; Action: setup.exe C/Appli/first.ok; Signature: C:\\Appli\\first.ok",
                                 "Nom: PROG; Action: " + action + "; Signature: C:\\Appli\\prog.ok"}));
        f.loadCatalog({"APPLI"});
        // Failure files are named by month and day followed by a four-digit number.
        const QString echecs = paramFolder() + "Echecs\\" + QDate::currentDate().toString("MMdd");
        for (int attempt = 1; attempt <= 2; ++attempt) {
            f.list->Find("APPLI")->SetState(1);
            QVERIFY(!run());
            QVERIFY2(f.list->Log.join("\n").contains(logged), qPrintable(f.list->Log.join("\n")));
            QCOMPARE(f.list->Log.last(), QString("La session d'installation n'a pas abouti"));
            QVERIFY(f.list->Log.contains("Echec : L'installation de l'application Appli APPLI n'a pas abouti"));
            // The first component ran but lost its signature.
            QVERIFY(!maint::FileExists("C:\\Appli\\first.ok"));
            QVERIFY(!maint::DirectoryExists(installer::RunTempFolder()));
            // Each attempt adds the next number: the first writes <MMdd>0001.txt, the second
            // <MMdd>0002.txt.
            QVERIFY(maint::FileExists(echecs + QString("000%1.txt").arg(attempt)));
        }
        // A failed run leaves no uninstall package.
        QVERIFY(!maint::FileExists(package("APPLI")));
    }

    void interbaseMissing()
    {
        f.writeInf("APPLI", InstallFixture::appInf("APPLI", {"Nom: PROG; Action: setup.exe -"}));
        f.loadCatalog({"APPLI"});
        // Without the client DLL under C:\IB, the run stops before any component.
        QFile::remove(maint::NativePath("C:\\IB\\client.dll"));
        f.list->Find("APPLI")->SetState(1);
        QVERIFY(!run());
        QCOMPARE(f.list->Log.last(), QString("Le serveur Interbase 5.6 n'est pas installé.\r\nVeuillez contacter le "
                                             "service d'assistance pour obtenir des instructions d'installation et "
                                             "relancer l'outil."));
        // For the server kind the check returns a message about the client; only its first 33
        // characters are compared.
        maint::SetInstallKind(maint::ikServeur);
        QCOMPARE(installer::CheckInterbase(*f.list, maint::ikServeur).left(33),
                 QString("Le client Interbase 5.6 n'est pas"));
    }

    void cancelStopsTheRun()
    {
        f.writeInf("APPLI", InstallFixture::appInf("APPLI", {"Nom: PROG; Action: setup.exe C/Appli/prog.ok",
                                                             "Nom: PROG2; Action: setup.exe C/Appli/prog2.ok"}));
        f.loadCatalog({"APPLI"});
        // The first line of setup program output sets Cancel. PROG runs to its end, but PROG2
        // never starts.
        f.list->OnLog = [this](const QString &line) {
            if (line.startsWith("setup> "))
                f.list->Cancel = true;
        };
        f.list->Find("APPLI")->SetState(1);
        QVERIFY(!run());
        QCOMPARE(f.list->Log.last(), QString("Installation stoppée par l'utilisateur"));
        QVERIFY(maint::FileExists("C:\\Appli\\prog.ok"));
        QVERIFY(!maint::FileExists("C:\\Appli\\prog2.ok"));
    }

    void secretsAreMasked_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        // The value after -PA is masked, and so is the second word after CREERUTIL, the password
        // after the user name. A command with no password passes through unchanged.
        QTest::newRow("restore") << "RESTAUREDB -U APP -PA s3cret a.gbk b.gdb"
                                 << "RESTAUREDB -U APP -PA **** a.gbk b.gdb";
        QTest::newRow("user") << "CREERUTIL bob s3cret /UNST"
                              << "CREERUTIL bob **** /UNST";
        QTest::newRow("plain") << "setup.exe /S"
                               << "setup.exe /S";
    }
    void secretsAreMasked()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QCOMPARE(installer::MaskSecrets(command), shown);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestInstallation)
#include "test_installation.moc"
