// The uninstall engine on an installed machine: listing the packages, the
// application's own uninstall program, the standard removal with real
// databases, catalogue and server users, and the refusals.
#include "tools/uninstaller/FChoixDesinst.h"
#include "tools/uninstaller/UUnInstalleur.h"

#include "UninstallFixture.h"
#include "maintlib/UDMSvg.h"
#include "maintlib/UIbManager.h"

#include <QPushButton>
#include <QRadioButton>

#include <sys/file.h>

using namespace maint;
using namespace uninst;
using tlm::ui::MessageService;
using uninst_test::Entries;
using uninst_test::UninstallFixture;

// Exercises TUnInstalleur directly. Stub programs log their runs to one file, and MessageService
// answers are queued in the order the engine will ask.
class TestUnInstalleur : public QObject
{
    Q_OBJECT
    UninstallFixture f;
    // Holds the stubs' shared log for the life of the test object; init deletes the file so each
    // test starts with no recorded runs.
    QTemporaryDir logs;

    QString logFile() const { return logs.filePath("runs.log"); }

    // A package of application code with its INF and the given files of its
    // folder; ModeLocal when local.
    void package(const QString &code, const Entries &files, bool local = false, const QString &kindValues = {})
    {
        Entries e;
        // A local package gets SupprLibre set to true and a ModeLocal entry; kindValues goes into
        // the current kind's section.
        e[code + ".inf"] = UninstallFixture::inf(code, "Application " + code, kindValues, local);
        if (local)
            e["ModeLocal"] = "";
        for (auto it = files.begin(); it != files.end(); ++it)
            e[it.key().contains('/') ? it.key() : code + "/" + it.key()] = it.value();
        f.package(code + ".zip", e);
    }

private slots:
    void init()
    {
        f.setUp();
        // Removes the log so logLines() counts only this test's runs.
        QFile::remove(logFile());
    }
    void cleanup()
    {
        // Cleared before tearDown so a hook capturing this test's locals is never reused.
        TFormChoixDesinst::ShownHook() = nullptr;
        f.tearDown();
    }

    // -- listing ----------------------------------------------------------

    void limitedAccessListsLocalPackagesOnly()
    {
        package("LIBRE", {{"lisezmoi.txt", "x"}}, true, "ZipUnst=Appli libre");
        package("GARDEE", {{"lisezmoi.txt", "x"}});
        TUnInstalleur engine(&f.params());
        // ScanPackages(false) lists local packages only, and the listed name comes from the
        // ZipUnst value rather than NomLong.
        QVERIFY(engine.ScanPackages(false));
        QCOMPARE(engine.Count(), 1);
        QCOMPARE(engine.NameOf(0), QString("Appli libre"));
        // With full access both packages are listed, GARDEE at 0 and LIBRE at 1. FindPackage
        // matches "libre" whatever its case and returns -1 for an unknown code.
        QVERIFY(engine.ScanPackages(true));
        QCOMPARE(engine.Count(), 2);
        QCOMPARE(engine.NameOf(0), QString("Application GARDEE"));
        QCOMPARE(engine.FindPackage("libre"), 1);
        QCOMPARE(engine.FindPackage("AUTRE"), -1);
        QVERIFY(f.messages().isEmpty());
    }

    void packageNeedsExactlyOneFolderOfItsCode_data()
    {
        // Each row builds a package that lacks a top-level folder named after its code holding
        // files directly. The last row has only the INF.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no folder of the code") << QStringList{"AUTRE/x.txt"};
        QTest::newRow("files only in a sub-folder") << QStringList{"APPLI/sous/x.txt"};
        QTest::newRow("nothing but the inf") << QStringList{};
    }
    void packageNeedsExactlyOneFolderOfItsCode()
    {
        QFETCH(QStringList, names);
        Entries files;
        for (const QString &n : names)
            files[n] = "x";
        package("APPLI", files);
        TUnInstalleur engine(&f.params());
        // A package without a usable folder is refused, and the scan reports that nothing was
        // found.
        QVERIFY(!engine.ScanPackages(true));
        QCOMPARE(f.messages(), QStringList{"Aucun fichier de désinstallation n'a été trouvé"});
    }

    void twoFoldersKeepTheCodeOne()
    {
        package("APPLI", {{"APPLI/a.txt", "x"}, {"AUTRE/b.txt", "y"}});
        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(true));
        // When a package holds several folders, only the one named after the code is kept in
        // Dossiers.
        QCOMPARE(engine.Package(0)->Dossiers, QStringList{"APPLI"});
    }

    void lastPackageGoneClearsTheKind()
    {
        // Another kind still holds applications: the Uninstall entry stays.
        UninstallFixture::setKindValue("Client", "O");
        // -1 means OnKindEmpty was never called.
        int emptied = -1;
        TUnInstalleur engine(&f.params());
        engine.OnKindEmpty = [&](int kind) { emptied = kind; };
        // The uninstall folder holds no package, so the scan succeeds with zero entries, calls
        // OnKindEmpty with the current kind and deletes that kind's value.
        QVERIFY(engine.ScanPackages(true));
        QCOMPARE(engine.Count(), 0);
        QCOMPARE(emptied, int(ikMonoposte));
        QVERIFY(!UninstallFixture::kindValueExists("Monoposte"));
        QVERIFY(UninstallFixture::uninstallKeyExists());

        // The last kind gone: the installer's Uninstall entry goes too.
        SetInstallKind(ikClient);
        // After switching to Client, the same engine's next scan empties Client. With no kind left
        // marked, the Uninstall entry is removed as well.
        QVERIFY(engine.ScanPackages(true));
        QCOMPARE(emptied, int(ikClient));
        QVERIFY(!UninstallFixture::kindValueExists("Client"));
        QVERIFY(!UninstallFixture::uninstallKeyExists());
    }

    // -- own uninstall program -------------------------------------------

    void ownProgramFailureShowsItsCode()
    {
        package("APPLI", {{"orv_dins.exe", UninstallFixture::stub("dins", logFile(), 2)}}, true);
        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(false));
        // Because the package is local, the scan without full access lists it, and its own program
        // runs without a choice form. Exit code 2 makes Uninstall fail.
        QVERIFY(!engine.Uninstall(0));
        // WorkFolder() is native; the message shows the program's Windows path, which starts with
        // C:\.
        const QString program = WindowsPath(engine.WorkFolder() + "orv_dins.exe");
        QVERIFY2(program.startsWith("C:\\"), qPrintable(program));
        QCOMPARE(f.messages(), QStringList{"Code erreur 2 lors de l'éxecution de :\r\n\"" + program + "\""});
        // Run once, without a question, in the work folder.
        const QStringList runs = UninstallFixture::logLines(logFile());
        QCOMPARE(runs.size(), 1);
        // WorkFolder() ends with a separator (the program path is built by appending the file
        // name), while $PWD has none, so cleanPath makes the two comparable.
        QCOMPARE(runs[0], "dins|" + QDir::cleanPath(engine.WorkFolder()) + "|");
        // A failed run leaves the package zip in place.
        QVERIFY(QFile::exists(f.packagePath("APPLI.zip")));
    }

    void ownProgramSuccessKeepsThePackage()
    {
        package("APPLI",
                {{"orv_dins.exe", UninstallFixture::stub("dins", logFile(), 0)}, {"ListGDB.dat", "C:\\X\\A.GDB\r\n"}},
                true);
        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(false));
        // A zero exit counts as success with no message at all. The zip is kept, even though a
        // ListGDB.dat is present.
        QVERIFY(engine.Uninstall(0));
        QVERIFY(MessageService::transcript().isEmpty());
        QCOMPARE(UninstallFixture::logLines(logFile()).size(), 1);
        QVERIFY(QFile::exists(f.packagePath("APPLI.zip")));
    }

    void fullAccessOffersTheChoice()
    {
        package("APPLI", {{"orv_dins.exe", UninstallFixture::stub("dins", logFile(), 0)},
                          {"orv_dins.exe.version", "FileDescription=Désinstallation de l'application d'essai\n"}});
        bool shown = false;
        // With full access and a non-local package, Uninstall shows the choice form. The program
        // option takes its label from FileDescription in the .version file, is checked by default
        // and sits above the complete option.
        TFormChoixDesinst::ShownHook() = [&](TFormChoixDesinst *form) {
            shown = true;
            QCOMPARE(form->windowTitle(), QString("Choix du type de désinstallation"));
            QCOMPARE(form->rbProgramme->text(), QString("Désinstallation de l'application d'essai"));
            QVERIFY(form->rbProgramme->isChecked());
            QVERIFY(form->rbProgramme->y() < form->rbComplete->y());
            QCOMPARE(form->rbComplete->text(), QString("Supprimer complètement l'application"));
            form->grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + "/uninstaller_choix.png");
            QTest::mouseClick(form->bbtAnnuler, Qt::LeftButton);
        };
        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(true));
        // Cancelling returns false without running anything or showing any message.
        QVERIFY(!engine.Uninstall(0));
        QVERIFY(shown);
        QVERIFY(UninstallFixture::logLines(logFile()).isEmpty());
        QVERIFY(MessageService::transcript().isEmpty());
        QVERIFY(QFile::exists(f.packagePath("APPLI.zip")));

        // The complete removal goes to the standard one: its question first.
        engine.ChooseRemoval = [](const QString &) { return TChoixDesinst::Complete; };
        MessageService::pushAnswer(tlm::ui::mbNo);
        QVERIFY(!engine.Uninstall(0));
        QCOMPARE(f.messages(), QStringList{"Souhaitez-vous réellement supprimer l'application \"Application APPLI\" "
                                           "de votre ordinateur ?"});
        QVERIFY(UninstallFixture::logLines(logFile()).isEmpty());
    }

    // -- standard removal -------------------------------------------------

    void standardRemoval()
    {
        // Two real databases in folders of their own, each with its safety
        // copy, registered in the catalogue; a server user of the application.
        const QString dbA = "C:\\Appli\\Data\\Base.gdb";
        const QString dbB = "C:\\Appli\\Data\\Histo\\Histo.gdb";
        for (const QString &db : {dbA, dbB}) {
            QVERIFY(ForceDirectories(ExtractFilePath(db)));
            // A copy of the catalogue image serves as a real database file, with a .bak safety
            // copy beside each.
            QVERIFY(QFile::copy(tlm::test::InstalledMachine::catalogueImage(), NativePath(db)));
            UninstallFixture::write(ChangeFileExt(db, ".bak"), "copie");
        }
        // A file directly on C: that must survive, to show the removal of empty folders stops
        // below the drive root.
        UninstallFixture::write("C:\\Garde.txt", "x");
        // Registers both databases in the catalogue, where the removal later marks them inactive.
        QVERIFY(f.machine->registerApplication("APPLI", {dbA, dbB}));
        {
            // SYSDBA gets the machine's admin password so the same manager can add APPUSER, the
            // server user that ListUtil.dat names for removal.
            TIbManager ib;
            QVERIFY2(ib.SetUserPassword("SYSDBA", f.params().AdminPassword()), qPrintable(ib.Message));
            ib.Password = f.params().AdminPassword();
            QVERIFY2(ib.AddUser("APPUSER", "secret1"), qPrintable(ib.Message));
        }
        // AvantUnst and ApresUnst point at these stubs; AvantUnst also passes -arret.
        const QString avant = UninstallFixture::stubOnC("C:\\Outils\\avant.exe", "avant", logFile());
        const QString apres = UninstallFixture::stubOnC("C:\\Outils\\apres.exe", "apres", logFile());
        package("APPLI",
                {{"ListGDB.dat", (dbB + "\r\n" + dbA.toLower() + "\r\n" + dbB + "\r\n").toUtf8()},
                 {"ListUtil.dat", "APPUSER\r\n"},
                 {"UNINS000.exe", UninstallFixture::stub("unins", logFile(), 0)},
                 {"UNINS000.dat", "donnees"}},
                false, "AvantUnst=" + avant + " -arret\r\nApresUnst=" + apres);

        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(true));
        // ListGDB.dat names B twice and A in lower case, yet the warning lists each database once,
        // upper-cased, with BASE before HISTO.
        const QString warning = "Les bases de données suivantes vont être supprimées :\r\n\r\n"
                                "   - C:\\APPLI\\DATA\\BASE.GDB\r\n"
                                "   - C:\\APPLI\\DATA\\HISTO\\HISTO.GDB\r\n"
                                "\r\nIl est encore temps d'annuler la désinstallation pour vous permettre\r\n"
                                "d'effectuer des sauvegardes...\r\n\r\nContinuer ?";
        const QString question =
            "Souhaitez-vous réellement supprimer l'application \"Application APPLI\" de votre ordinateur ?";

        // No at the warning changes nothing.
        MessageService::pushAnswer(tlm::ui::mbYes);
        // Answers are consumed in order: Yes to the confirmation, then No to the database warning,
        // which leaves files and programs untouched.
        MessageService::pushAnswer(tlm::ui::mbNo);
        QVERIFY(!engine.Uninstall(0));
        QCOMPARE(f.messages(), QStringList({question, warning}));
        // Both questions have No as their default button.
        for (const auto &r : MessageService::transcript())
            QCOMPARE(r.defaultButton, tlm::ui::mbNo);
        QVERIFY(FileExists(dbA) && FileExists(dbB));
        QVERIFY(UninstallFixture::logLines(logFile()).isEmpty());

        // Yes: the whole removal.
        MessageService::clearTranscript();
        MessageService::pushAnswer(tlm::ui::mbYes);
        MessageService::pushAnswer(tlm::ui::mbYes);
        // Two Yes answers run the whole removal and show the same two questions again.
        QVERIFY(engine.Uninstall(0));
        QCOMPARE(f.messages(), QStringList({question, warning}));
        const QString work = QDir::cleanPath(engine.WorkFolder());
        const QStringList runs = UninstallFixture::logLines(logFile());
        // The runs happen in this order, all in the work folder: AvantUnst with its argument, then
        // UNINS000.exe with /SILENT, then ApresUnst with no argument.
        QCOMPARE(runs, QStringList({"avant|" + work + "|-arret", "unins|" + work + "|/SILENT", "apres|" + work + "|"}));
        for (const QString &db : {dbA, dbB}) {
            QVERIFY(!FileExists(db));
            QVERIFY(!FileExists(ChangeFileExt(db, ".bak")));
        }
        QVERIFY(!DirectoryExists("C:\\Appli"));
        QVERIFY(DirectoryExists("C:\\"));
        QVERIFY(FileExists("C:\\Garde.txt"));
        TDMSvg svg;
        svg.Connect(f.params());
        // The catalogue rows stay but are marked inactive. ACTIF is trimmed before the comparison.
        const auto rows =
            svg.OpenQuery("select CHEMIN,ACTIF from BASES where upper(CHEMIN) like :param0", {"C:\\APPLI\\%"});
        svg.Disconnect();
        QCOMPARE(rows.size(), 2);
        for (const QVariantMap &row : rows)
            QCOMPARE(row.value("ACTIF").toString().trimmed(), QString("N"));
        TIbManager ib;
        QStringList users;
        QVERIFY(ib.ListUsers(users));
        // APPUSER is gone from the server's users while SYSDBA remains.
        QVERIFY(!users.contains("APPUSER"));
        QVERIFY(users.contains("SYSDBA"));
        // A successful standard removal deletes the package zip.
        QVERIFY(!QFile::exists(f.packagePath("APPLI.zip")));
    }

    void databaseInUseStopsThere()
    {
        const QString dbA = "C:\\Appli\\A.gdb";
        const QString dbB = "C:\\Appli\\B.gdb";
        for (const QString &db : {dbA, dbB}) {
            UninstallFixture::write(db, "base");
            UninstallFixture::write(ChangeFileExt(db, ".bak"), "copie");
        }
        const QString apres = UninstallFixture::stubOnC("C:\\Outils\\apres.exe", "apres", logFile());
        package("APPLI", {{"ListGDB.dat", (dbA + "\r\n" + dbB + "\r\n").toUtf8()}}, false, "ApresUnst=" + apres);
        // Another program holds A open, as an embedded attachment does.
        QFile held(NativePath(dbA));
        QVERIFY(held.open(QIODevice::ReadOnly));
        // A shared non-blocking lock on A stands in for another program holding it; 0 means the
        // lock was taken.
        QCOMPARE(::flock(held.handle(), LOCK_SH | LOCK_NB), 0);

        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(true));
        MessageService::pushAnswer(tlm::ui::mbYes);
        MessageService::pushAnswer(tlm::ui::mbYes);
        // Databases are deleted from the end of the list, so B goes, then A fails. The removal
        // stops there with an Error message, without running ApresUnst and keeping the zip.
        QVERIFY(!engine.Uninstall(0));
        QCOMPARE(f.messages().last(), QString("La base de données suivante n'a pas pu être supprimée :\r\n"
                                              "C:\\APPLI\\A.GDB\r\n"
                                              "vérifiez que tous les utilisateurs sont bien déconnectés de "
                                              "l'application\r\n"
                                              "avant de refaire une nouvelle tentative"));
        QCOMPARE(MessageService::transcript().last().type, tlm::ui::MsgType::Error);
        // B, last of the list, went first; A and its copy are untouched.
        QVERIFY(!FileExists(dbB));
        QCOMPARE(UninstallFixture::read(dbA), QByteArray("base"));
        QVERIFY(FileExists(ChangeFileExt(dbA, ".bak")));
        QVERIFY(UninstallFixture::logLines(logFile()).isEmpty());
        QVERIFY(QFile::exists(f.packagePath("APPLI.zip")));
    }

    void failingCommandStopsTheRemoval()
    {
        package("APPLI", {{"lisezmoi.txt", "x"}}, false, "AvantUnst=C:\\Outils\\absent.exe");
        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(true));
        MessageService::pushAnswer(tlm::ui::mbYes);
        // One answer is enough, since without ListGDB.dat no database warning is asked. A program
        // that cannot be started halts the removal and keeps the package.
        QVERIFY(!engine.Uninstall(0));
        QCOMPARE(f.messages().last(), QString("Echec de l'execution de C:\\Outils\\absent.exe"));
        QVERIFY(QFile::exists(f.packagePath("APPLI.zip")));
    }

    // -- refusals ---------------------------------------------------------

    void previousAttemptLeftItsWorkFolder()
    {
        package("APPLI", {{"lisezmoi.txt", "x"}});
        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(true));
        // No at the confirmation fails the uninstall but leaves the work folder on disk.
        MessageService::pushAnswer(tlm::ui::mbNo);
        QVERIFY(!engine.Uninstall(0));
        QVERIFY(QFileInfo(engine.WorkFolder()).isDir());
        // The folder cannot be deleted any more (a file held by a crashed run).
        engine.RemoveTree = [](const QString &) { return false; };
        MessageService::clearTranscript();
        QVERIFY(!engine.Uninstall(0));
        QCOMPARE(f.messages(), QStringList{"Une précédente désinstallation n'a pas abouti.\r\nRelancez le poste et "
                                           "essayez à nouveau."});
        // There is only one package, so index 5 is refused with its own message.
        QVERIFY(!engine.Uninstall(5));
        QCOMPARE(f.messages().last(), QString("index hors limite"));
    }

    void entryOutsideTheWorkFolderRefusesThePackage()
    {
        package("APPLI", {{"APPLI/lisezmoi.txt", "x"},
                          {"APPLI/../../../../evade.txt", "dehors"},
                          {"APPLI/../../evade.txt", "dehors"},
                          {"/tmp/evade-absolu.txt", "dehors"}});
        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(true));
        // A single entry reaching outside the work folder, whether through ".." or an absolute
        // path, makes the engine refuse the whole package and leave the work folder empty.
        QVERIFY(!engine.Uninstall(0));
        QCOMPARE(f.messages(), QStringList{"Impossible d'extraire de l'archive les fichiers de désinstallation"});
        QVERIFY(QDir(engine.WorkFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        // cleanPath drops the work folder's trailing separator, so dir() gives its container
        // rather than the folder itself. The container, its parent, the ORV root and /tmp are then
        // checked for escaped files.
        const QDir container = QFileInfo(QDir::cleanPath(engine.WorkFolder())).dir();
        for (const QString &place : {container.absolutePath(), QFileInfo(container.absolutePath()).absolutePath(),
                                     f.machine->main().orvRoot(), QString("/tmp")}) {
            QVERIFY2(!QFile::exists(place + "/evade.txt"), qPrintable(place));
            QVERIFY(!QFile::exists(place + "/evade-absolu.txt"));
        }
    }

    void networkedClientWithoutItsParameterFile()
    {
        SetInstallKind(ikClient);
        UninstallFixture::setKindValue("Client", "O");
        Entries e;
        e["APPLI.inf"] = UninstallFixture::inf("APPLI", "Application APPLI");
        e["APPLI/lisezmoi.txt"] = "x";
        // Param.txt points at a network parameter file on F:, which this machine cannot reach.
        e["Param.txt"] = "F:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini\r\n";
        f.package("APPLI.zip", e);
        TUnInstalleur engine(&f.params());
        QVERIFY(engine.ScanPackages(true));
        MessageService::pushAnswer(tlm::ui::mbYes);
        // The network problems give two warnings after the confirmation, yet the uninstall still
        // succeeds and deletes the zip.
        QVERIFY(engine.Uninstall(0));
        const QStringList m = f.messages();
        QCOMPARE(m.size(), 3);
        QCOMPARE(m[1], QString("Votre poste n'a accès à aucune unité réseau !"));
        QCOMPARE(m[2], QString("Le fichier de paramètre réseau n'a pas été trouvé\r\ncertains éléments ne peuvent "
                               "être supprimés sur le serveur"));
        QVERIFY(!QFile::exists(f.packagePath("APPLI.zip")));
        // Rescanning finds no package left for Client and deletes its value.
        QVERIFY(engine.ScanPackages(true));
        QVERIFY(!UninstallFixture::kindValueExists("Client"));
    }
};

QTEST_MAIN(TestUnInstalleur)
#include "test_uninstalleur.moc"
