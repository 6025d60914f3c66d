// The backup tool's windows on an installed machine: the backup task, the
// expert access, the restore window's messages and questions, a restore
// round trip, the history and the network mode.
#include "BackupFixture.h"

#include "maintlib/FIbMessage.h"
#include "maintlib/UAccesExpert.h"
#include "maintlib/UIbManager.h"
#include "maintlib/UOrvandApp.h"
#include "platform/base/Clock.h"
#include "platform/machine/Registry.h"
#include "platform/machine/VersionInfo.h"
#include "support/InstalledMachine.h"
#include "tools/backup/FConfirmRestaure.h"
#include "tools/backup/FDetailOperation.h"
#include "tools/backup/FHistorique.h"
#include "tools/backup/FMain.h"
#include "tools/backup/FModeExpert.h"
#include "tools/backup/FRestaurer.h"
#include "tools/backup/FSauvegarder.h"
#include "tools/backup/FSelectBases.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace backuptest;
using namespace maint;
using tlm::test::InstalledMachine;
using tlm::ui::MessageService;

namespace {

// Backups made with their default place land in this folder: backupTask expects exactly one zip
// here, and compares the path kept in the history with it, ignoring case.
const QString kDefaultFolder = QStringLiteral("C:\\WinData\\Svg\\TELMORA");

// Module nodes of a tree, by caption.
QStringList moduleNodes(QTreeWidget *tree)
{
    QStringList out;
    // Only two levels are read: each top-level item is a group and its direct children are the
    // modules, so group captions and deeper items never appear in the result.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            out << tree->topLevelItem(i)->child(j)->text(0);
    return out;
}

void selectModule(QTreeWidget *tree, int group = 0, int module = 0)
{
    // A child item is made current because the windows enable their execute button only for a
    // module, not for a group root; the defaults pick the first module of the first group.
    tree->setCurrentItem(tree->topLevelItem(group)->child(module));
}

// One backup of an application through its backup set.
QString backup(InstalledMachine &m, const QString &code, const QString &folder, const QString &comment,
               bool defaultPlace)
{
    // A silent catalogue object is used only to look up the module by its code, and is
    // disconnected before the backup set runs; the set is silent too, so preparing an image adds
    // nothing to the transcript that texts() reads.
    TDMSvg svg;
    svg.Silent = true;
    svg.LoadCatalogue(m.params());
    svg.Disconnect();
    TOrvandAppBackup set(&m.params(), svg.FindModule(code));
    set.Comment = comment;
    set.DefaultPlace = defaultPlace;
    set.Silent = true;
    set.RunBackup(folder);
    // The image's path is returned so that tests can delete it, or rewrite it with rewriteRepBase,
    // and then check how the windows and the history react.
    return set.ZipName;
}

int etabCount(InstalledMachine &m)
{
    // The main program's connection is attached just for this count and detached again, so each
    // call leaves the database as it found it; the row count is the marker
    // restoreRoundTripAndHistory uses to tell whether a restore took effect.
    m.main().attach();
    const int n = m.main().db().selectValue("select count(*) from F_UAA").toInt();
    m.main().commit();
    m.main().detach();
    return n;
}

// Rewrites one line of an image's description.
void rewriteRepBase(const QString &zip, const QString &folder)
{
    // The script copies every entry of the zip into a new file, and in iNFO.TXT only it replaces
    // each CRLF-separated line starting with REPBASE= by REPBASE= and the given folder, encoded in
    // cp1252; the new file then replaces the original, so the image claims to come from that
    // folder.
    const QString script =
        QStringLiteral("import sys,zipfile\n"
                       "src=sys.argv[1]; dst=src+'.new'\n"
                       "with zipfile.ZipFile(src) as a, zipfile.ZipFile(dst,'w',zipfile.ZIP_DEFLATED) as b:\n"
                       "  for i in a.infolist():\n"
                       "    d=a.read(i.filename)\n"
                       "    if i.filename=='iNFO.TXT':\n"
                       "      d=b'\\r\\n'.join((b'REPBASE='+sys.argv[2].encode('cp1252')) if l.startswith(b'REPBASE=') "
                       "else l for l in "
                       "d.split(b'\\r\\n'))\n"
                       "    b.writestr(i,d)\n"
                       "import os; os.replace(dst,src)\n");
    // The test fails unless the script exits with 0; the zip is passed as a native path, while the
    // folder is passed exactly as written.
    QCOMPARE(QProcess::execute("python3", {"-c", script, NativePath(zip), folder}), 0);
}

} // namespace

// Each test gets a fresh installed machine from init() and loses it in cleanup(), so images,
// history and databases never carry over from one test to the next.
class TestFenetres : public QObject
{
    Q_OBJECT
    std::unique_ptr<InstalledMachine> m;
    // The catalogue object handed to every window; init() makes it non-silent so that its messages
    // reach the recorded transcript.
    TDMSvg svg;

private slots:
    void init()
    {
        // Each test builds a new machine, and the test stops at once if the machine can't be set
        // up, showing its error.
        m = std::make_unique<InstalledMachine>(false);
        QVERIFY2(m->isValid(), qPrintable(m->error()));
        // Recording is on and the transcript and queued answers are cleared, so texts() only sees
        // this test's messages and no answer is left over from an earlier test; the mode goes back
        // to local because networkMode switches it.
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
        svg::SetMode(svg::kModeLocal);
        svg.Silent = false;
    }
    void cleanup()
    {
        // The clock is reset because history() fixes it; the machine is destroyed only after that.
        tlm::base::Clock::reset();
        m.reset();
    }

    void commandLines_data();
    void commandLines();
    void backupTask();
    void closeRequestLetsTheBackupEnd();
    void expertAccess();
    void restoreTaskCancelled();
    void restoreFolderMessages();
    void imageFromAnotherFolder();
    void restoreRoundTripAndHistory();
    void threeDatabasesNoneTicked();
    void history();
    void networkMode();
    void looks();
};

// Going by the rows below, Mode 2 is local and 0 is network, and Tache 1, 2 and 3 are the svg, Rst
// and Opt tasks, with 0 when no task is given; in these rows Silent() is true exactly when an
// application is named.
void TestFenetres::commandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("appli");
    QTest::addColumn<int>("tache");
    QTest::addColumn<bool>("silent");
    QTest::newRow("none: interactive, local, every application") << QStringList{} << 2 << "" << 0 << false;
    // "Mode=" and "local" arrive as separate arguments and still give local mode; the application
    // name comes back in upper case.
    QTest::newRow("main program's command")
        << QStringList{"Mode=", "local", "Appli=telmora", "Tache=svg"} << 2 << "TELMORA" << 1 << true;
    // A lower-case key, blanks around '=' and an accented value still give network mode.
    QTest::newRow("network, accents folded, blanks trimmed")
        << QStringList{"mode = Réseau", "Tache=Opt", "host=srv1"} << 0 << "" << 3 << false;
    // Tache=XYZ leaves Rst in place, the last Mode wins, Appli=KPR2002 replaces Appli=A, and the
    // unknown key Autre is ignored.
    QTest::newRow("later argument overrides, unknown values change nothing")
        << QStringList{"Tache=Rst", "Tache=XYZ", "Mode=Reseau", "Mode=local", "Appli=A", "Appli=KPR2002", "Autre=1"}
        << 2 << "KPR2002" << 2 << true;
}

void TestFenetres::commandLines()
{
    QFETCH(QStringList, args);
    QFETCH(int, mode);
    QFETCH(QString, appli);
    QFETCH(int, tache);
    QFETCH(bool, silent);
    const svg::TSvgCommande c = svg::ParseCommande(args);
    QCOMPARE(c.Mode, mode);
    QCOMPARE(c.Appli, appli);
    QCOMPARE(c.Tache, tache);
    QCOMPARE(c.Silent(), silent);
}

void TestFenetres::backupTask()
{
    // A second application on the same database is registered so the test can show that the window
    // lists only the application named on the command line.
    QVERIFY(m->registerApplication("AUTRE", {InstalledMachine::mainDatabase()}));
    // The main program's command makes the main window open the backup window on its own once it
    // is shown, so every check on that window runs in the modal handler below.
    svg::TFormMain main(svg, svg::ParseCommande({"Mode=", "local", "Appli=telmora", "Tache=svg"}));
    bool seen = false;
    onModal<svg::TFormSauvegarder>([&](svg::TFormSauvegarder *w) {
        seen = true;
        QCOMPARE(w->windowTitle(), QString("Sauvegarde des bases de données"));
        QCOMPARE(moduleNodes(w->tvApplis), QStringList{"Telmora"});
        // While the backup window is up, every operation button of the main window is disabled and
        // only Quit stays enabled.
        for (QPushButton *b : {main.btnSauvegarde, main.btnRestauration, main.btnOptimisation, main.btnHistorique})
            QVERIFY(!b->isEnabled());
        QVERIFY(main.bbtQuitter->isEnabled());
        QVERIFY(w->rbDefaut->isChecked());
        QVERIFY(!w->edtDossier->isEnabled());
        QVERIFY(!w->bbtExecuter->isEnabled()); // a group root is no module
        w->tvApplis->setCurrentItem(w->tvApplis->topLevelItem(0));
        QVERIFY(!w->bbtExecuter->isEnabled());
        selectModule(w->tvApplis);
        QVERIFY(w->bbtExecuter->isEnabled());
        w->rbAutre->click();
        QVERIFY(w->edtDossier->isEnabled() && w->btnDossier->isEnabled());
        // A folder that doesn't exist keeps Execute disabled; once it has been created, the text
        // has to be typed again before the button is checked and enabled.
        QTest::keyClicks(w->edtDossier, "C:\\Nulle\\Part");
        QVERIFY(!w->bbtExecuter->isEnabled());
        ForceDirectories("C:\\Nulle\\Part");
        w->edtDossier->clear();
        QTest::keyClicks(w->edtDossier, "C:\\Nulle\\Part");
        QVERIFY(w->bbtExecuter->isEnabled());
        // The default place is selected again before executing, so the image lands in
        // kDefaultFolder, where the checks after the window look for it.
        w->rbDefaut->click();
        QTest::keyClicks(w->edtCommentaire, "Avant les vacances");
        QTest::mouseClick(w->bbtExecuter, Qt::LeftButton);
        QVERIFY(w->isVisible()); // the window stays
        QCOMPARE(texts(), QStringList{"Sauvegarde effectuée."});
        // Closing the backup window ends the main window as well, because the task came from the
        // command line; the test then waits for that and expects exit code 0.
        w->bbtFermer->click();
    });
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 300000);
    QVERIFY(seen);
    QCOMPARE(main.ExitCode(), 0);

    // A fresh, silent catalogue reads the history back: one backup whose comment, default-place
    // flag and zip path (compared in upper case) match what the window did.
    const QStringList images = QDir(NativePath(kDefaultFolder)).entryList({"*.zip"});
    QCOMPARE(images.size(), 1);
    TDMSvg check;
    check.Silent = true;
    check.LoadHistory(m->params());
    QCOMPARE(check.Backups.Count(), 1);
    QCOMPARE(check.Backups[0]->Comment, QString("Avant les vacances"));
    QVERIFY(check.Backups[0]->DefaultPlace);
    QCOMPARE(check.Backups[0]->Zip.toUpper(), (kDefaultFolder + "\\" + images.first()).toUpper());

    // The folder and the .zip extension are stripped; a bare file name with no folder throws
    // EOrvand.
    QCOMPARE(svg::TFormSauvegarder::NomSansExtension("C:\\WinData\\Svg\\TELMORA\\26121401.zip"), QString("26121401"));
    QVERIFY_THROWS_EXCEPTION(EOrvand, svg::TFormSauvegarder::NomSansExtension("26121401.zip"));
}

void TestFenetres::closeRequestLetsTheBackupEnd()
{
    svg::TFormMain main(svg, svg::ParseCommande({"Mode=", "local", "Appli=telmora", "Tache=svg"}));
    bool asked = false;
    // The hook runs while a backup is in progress; it clears itself first so that only the first
    // progress call asks the main window to close, and the progress window must still be visible
    // 300 ms after that request.
    TIbManager::ProgressHook() = [&](TFCopyProgressIB *run, TIbManager *) {
        TIbManager::ProgressHook() = nullptr;
        main.RequestClose(); // while gbak works
        asked = true;
        QTest::qWait(300);
        QVERIFY(run->isVisible());
    };
    onModal<svg::TFormSauvegarder>([&](svg::TFormSauvegarder *w) {
        selectModule(w->tvApplis);
        QTest::mouseClick(w->bbtExecuter, Qt::LeftButton);
        QCOMPARE(texts(), QStringList{"Sauvegarde effectuée."});
        // The close request is honoured only once the backup is over: the message is shown first,
        // and then the backup window goes away on its own.
        QTRY_VERIFY(!w->isVisible()); // closed once the backup was over
    });
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 300000);
    // The hook is cleared again in case the backup never called it, so no later test can be
    // affected by it.
    TIbManager::ProgressHook() = nullptr;
    QVERIFY(asked);
    QCOMPARE(main.ExitCode(), 0);
    QCOMPARE(QDir(NativePath(kDefaultFolder)).entryList({"*.zip"}).size(), 1);
}

void TestFenetres::expertAccess()
{
    // The technician's generator, recording its command line.
    const QString generator = "C:\\Outils\\Mdp\\GenMdp";
    // The fake generator is a shell script that writes each of its arguments followed by '|' into
    // this file, so the test can see what the expert window passed to it.
    const QString record = m->main().rootDir() + "/generator.txt";
    QDir().mkpath(QFileInfo(NativePath("C:\\Outils\\Mdp\\x")).absolutePath());
    {
        QFile f(NativePath("C:\\Outils\\Mdp") + "/GenMdp");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(record).toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The generator is given a file-version sidecar and is found through the Path value of this
    // registry key.
    QVERIFY(tlm::machine::VersionInfo::writeSidecar(NativePath(generator), {{"FileVersion", "1.1.0.0"}}));
    tlm::machine::Registry hklm(tlm::machine::RootKey::LocalMachine);
    QVERIFY(hklm.openKey("\\Software\\Orvandie\\ORV_Mdp", true));
    hklm.writeString("Path", generator);

    // The challenge is derived from the time given here, so a fixed time gives a known challenge;
    // creating the window runs the generator with the challenge as its only argument, which is why
    // the record file reads the challenge followed by a single '|'.
    svg::TFormModeExpert w(QTime(10, 20, 30, 400));
    QCOMPARE(w.windowTitle(), QString("Activation du mode expert"));
    QCOMPARE(w.Challenge(), ExpertChallenge(QTime(10, 20, 30, 400)));
    QCOMPARE(w.lblCode->text(), w.Challenge());
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), w.Challenge() + "|");
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);

    w.show();
    QTest::keyClicks(w.edtMotDePasse, "faux");
    // What is typed is shown in upper case.
    QCOMPARE(w.edtMotDePasse->text(), QString("FAUX"));
    QTest::mouseClick(w.bbtOk, Qt::LeftButton);
    // A wrong password brings up an error box and leaves the window open for another try.
    QCOMPARE(texts(), QStringList{"Mot de passe incorrect"});
    QCOMPARE(MessageService::transcript().first().type, tlm::ui::MsgType::Error);
    QVERIFY(w.isVisible());
    w.edtMotDePasse->clear();
    // A leading blank and lower-case letters are still accepted, which shows the input is trimmed
    // and compared without regard to case.
    QTest::keyClicks(w.edtMotDePasse, " " + ExpertPassword(w.Challenge()).toLower());
    QTest::mouseClick(w.bbtOk, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void TestFenetres::restoreTaskCancelled()
{
    // An image exists, so any failure to open the restore window cannot come from having nothing
    // to restore.
    const QString zip = backup(*m, "TELMORA", QString(), "image", true);
    const QByteArray before = digest(InstalledMachine::mainDatabase());
    // The restore task asks for the expert mode first; cancelling it must end the program with
    // code 0, with no restore window, no message and the database unchanged.
    svg::TFormMain main(svg, svg::ParseCommande({"Mode=Local", "Appli=TELMORA", "Tache=Rst"}));
    bool restoreShown = false;
    onModal<svg::TFormModeExpert>([&](svg::TFormModeExpert *w) {
        onModal<svg::TFormRestaurer>([&](svg::TFormRestaurer *r) {
            restoreShown = true;
            r->reject();
        });
        QTest::mouseClick(w->bbtAnnuler, Qt::LeftButton);
    });
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 60000);
    QCOMPARE(main.ExitCode(), 0);
    // The short wait gives a restore window that opens late a chance to show, so that the
    // assertion after it means something.
    QTest::qWait(200);
    QVERIFY(!restoreShown);
    QCOMPARE(digest(InstalledMachine::mainDatabase()), before);
    QVERIFY(texts().isEmpty());
}

void TestFenetres::restoreFolderMessages()
{
    TListParamInstall sets;
    QVERIFY(LoadLocalParams(sets));
    svg::TFormRestaurer w(svg, sets, "TELMORA");
    QCOMPARE(w.windowTitle(), QString("Restauration d'une base de données"));
    // No message is given until a module is chosen; the other-folder option stays disabled until
    // then.
    QVERIFY(texts().isEmpty()); // nothing selected yet
    QVERIFY(!w.rbAutre->isEnabled());
    selectModule(w.tvApplis);
    // An empty default folder gives an information box and makes the other-folder option
    // available.
    QCOMPARE(texts(), QStringList{"Aucune image de sauvegarde n'est disponible pour\r\ncette application dans le "
                                  "répertoire par défaut."});
    QCOMPARE(MessageService::transcript().last().type, tlm::ui::MsgType::Information);
    QVERIFY(w.rbAutre->isEnabled());

    MessageService::clearTranscript();
    w.rbAutre->click();
    // Switching to another folder before choosing one lists nothing and says nothing, but the
    // folder button becomes usable.
    QVERIFY(texts().isEmpty()); // no folder chosen: nothing listed, nothing said
    QVERIFY(w.btnSelection->isEnabled());
    const QString folder = "C:\\Images\\Vide";
    ForceDirectories(folder);
    // A file named like an image but not a real zip counts as no valid image: choosing the folder
    // gives an error box naming the folder, and nothing is listed, so Execute stays disabled.
    QFile junk(NativePath(folder) + "/26010101.zip");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    w.ChoisirDossier(folder);
    QVERIFY(!texts().isEmpty());
    QCOMPARE(texts().last(), QString("Aucune image de sauvegarde valide n'a été trouvée sur 'C:\\Images\\Vide'"));
    QCOMPARE(MessageService::transcript().last().type, tlm::ui::MsgType::Error);
    QCOMPARE(w.lbxImages->count(), 0);
    QVERIFY(!w.bbtExecuter->isEnabled());
}

void TestFenetres::imageFromAnotherFolder()
{
    const QString zip = backup(*m, "TELMORA", QString(), "ailleurs", true);
    // The image now claims its databases came from another folder, so the restore has to ask
    // before going on.
    rewriteRepBase(zip, "D:\\Ancien\\Data\\");
    const QByteArray before = digest(InstalledMachine::mainDatabase());
    TListParamInstall sets;
    QVERIFY(LoadLocalParams(sets));
    svg::TFormRestaurer w(svg, sets, "TELMORA");
    selectModule(w.tvApplis);
    QCOMPARE(w.lbxImages->count(), 1);
    // Each list entry ends with " - " followed by the backup's comment; Execute stays disabled
    // until an image row is chosen, and choosing one shows how many databases it holds.
    QVERIFY(w.lbxImages->item(0)->text().endsWith(" - ailleurs"));
    QVERIFY(!w.bbtExecuter->isEnabled());
    w.lbxImages->setCurrentRow(0);
    QCOMPARE(w.lblNombre->text(), QString("Nombre de bases à restaurer : 1"));
    QVERIFY(w.bbtExecuter->isEnabled());
    MessageService::clearTranscript();
    // No is queued before the click, so the question gets that answer and the restore stops,
    // leaving the database unchanged.
    MessageService::pushAnswer(tlm::ui::mbNo);
    QTest::mouseClick(w.bbtExecuter, Qt::LeftButton);
    // The question shows both folders in upper case: the image's source folder, then the installed
    // data folder the restore would write to.
    QCOMPARE(texts(),
             QStringList{"Cette image de sauvegarde provient de bases de données installées dans le "
                         "répertoire :\r\nD:\\ANCIEN\\DATA\\\r\n\r\nVous aller effectuer une restauration "
                         "dans le répertoire :\r\nC:\\TELMORA\\DATA\\\r\n\r\nConfirmez-vous cette opération ?"});
    // No is the default button, so simply confirming the box does not restore anything.
    QCOMPARE(MessageService::transcript().first().defaultButton, tlm::ui::mbNo);
    QCOMPARE(digest(InstalledMachine::mainDatabase()), before);
}

void TestFenetres::restoreRoundTripAndHistory()
{
    const int etabs = etabCount(*m);
    // The main program holds its database open while it is backed up.
    m->main().attach();
    const QString zip = backup(*m, "TELMORA", QString(), "avant l'ajout", true);
    m->main().addEtab("0699999X", "Collège ajouté après");
    m->main().commit();
    m->main().detach();
    QCOMPARE(etabCount(*m), etabs + 1);

    TListParamInstall sets;
    QVERIFY(LoadLocalParams(sets));
    {
        // The restore window is scoped to this block so that it is destroyed before the history is
        // read.
        svg::TFormRestaurer w(svg, sets, "TELMORA");
        selectModule(w.tvApplis);
        w.lbxImages->setCurrentRow(0);
        // "Non" first: nothing happens.
        onModal<svg::TFormConfirmRestaure>([](svg::TFormConfirmRestaure *c) {
            QCOMPARE(c->windowTitle(), QString("Confirmation"));
            QVERIFY(c->bbtNon->isDefault());
            QTest::keyClick(c, Qt::Key_Escape);
        });
        QTest::mouseClick(w.bbtExecuter, Qt::LeftButton);
        QCOMPARE(etabCount(*m), etabs + 1);
        // Oui restores the image: the last message reports it, and the count falls back to what it
        // was before the row was added.
        onModal<svg::TFormConfirmRestaure>([](svg::TFormConfirmRestaure *c) { c->bbtOui->click(); });
        QTest::mouseClick(w.bbtExecuter, Qt::LeftButton);
    }
    QCOMPARE(texts().last(), QString("Restauration terminée."));
    QCOMPARE(etabCount(*m), etabs);

    // The restore's detail once its image is gone.
    QVERIFY(QFile::remove(NativePath(zip)));
    svg::TFormHistorique h(svg, sets);
    QCOMPARE(h.Lignes(svg::TFormHistorique::pgRestaurations).size(), std::size_t(1));
    const auto &line = h.Lignes(svg::TFormHistorique::pgRestaurations).front();
    svg::TFormDetailOperation d(line.Op, line.Serveur);
    QCOMPARE(d.edtType->text(), QString("Restauration"));
    QCOMPARE(d.edtTaille->text(), QString("information non disponible"));
    // This machine's default-place backup whose image is gone has left the history.
    QCOMPARE(h.Lignes(svg::TFormHistorique::pgSauvegardes).size(), std::size_t(0));
}

void TestFenetres::threeDatabasesNoneTicked()
{
    QStringList bases;
    for (const QString &name : QStringList{"Un", "Deux", "Trois"}) {
        // Three copies of the test database are made under one data folder, with the owner given
        // read and write permission, and are registered together as a single application whose
        // image holds all three.
        const QString path = "C:\\Trois\\Data\\" + name + ".gdb";
        ForceDirectories("C:\\Trois\\Data");
        QVERIFY(QFile::copy(tlm::test::TestDatabase::imagePath(), NativePath(path)));
        QFile::setPermissions(NativePath(path), QFile::ReadOwner | QFile::WriteOwner);
        bases << path;
    }
    QVERIFY(m->registerApplication("TROIS", bases));
    backup(*m, "TROIS", QString(), "trois bases", true);
    QList<QByteArray> before;
    for (const QString &b : bases)
        before << digest(b);

    bool confirmation = false;
    // An application-wide event filter notices if the confirmation box is ever shown and rejects
    // it from the event loop; it returns false so the show event still reaches the box.
    struct Watch : QObject
    {
        bool *seen;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show && qobject_cast<svg::TFormConfirmRestaure *>(o)) {
                *seen = true;
                QTimer::singleShot(0, static_cast<QDialog *>(o), &QDialog::reject);
            }
            return false;
        }
    } watch;
    watch.seen = &confirmation;
    qApp->installEventFilter(&watch);

    TListParamInstall sets;
    QVERIFY(LoadLocalParams(sets));
    svg::TFormRestaurer w(svg, sets, "TROIS");
    QCOMPARE(moduleNodes(w.tvApplis), QStringList{"TROIS"});
    selectModule(w.tvApplis);
    w.lbxImages->setCurrentRow(0);
    QCOMPARE(w.lblNombre->text(), QString("Nombre de bases à restaurer : 3"));
    QStringList offered;
    // All three databases are offered unticked; pressing OK with none ticked must set the count to
    // zero and go no further, with no confirmation box and all three digests unchanged.
    onModal<svg::TFormSelectBases>([&](svg::TFormSelectBases *s) {
        QCOMPARE(s->windowTitle(), QString("Bases à restaurer"));
        for (int i = 0; i < s->clbBases->count(); ++i) {
            offered << s->clbBases->item(i)->text();
            QCOMPARE(s->clbBases->item(i)->checkState(), Qt::Unchecked);
        }
        s->bbtOk->click();
    });
    QTest::mouseClick(w.bbtExecuter, Qt::LeftButton);
    qApp->removeEventFilter(&watch);
    QCOMPARE(offered.size(), 3);
    QCOMPARE(w.lblNombre->text(), QString("Nombre de bases à restaurer : 0"));
    QVERIFY(!confirmation);
    for (int i = 0; i < bases.size(); ++i)
        QCOMPARE(digest(bases[i]), before[i]);
}

void TestFenetres::history()
{
    // The clock is fixed one day apart for each backup, so the dates in the history are known: the
    // first image is made in the default place, the second in another folder, the third in the
    // default place again.
    tlm::base::Clock::setFixed(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    backup(*m, "TELMORA", QString(), "premier", true);
    tlm::base::Clock::setFixed(QDateTime(QDate(2026, 12, 2), QTime(9, 0)));
    ForceDirectories("C:\\Ailleurs");
    const QString elsewhere = backup(*m, "TELMORA", "C:\\Ailleurs", "ailleurs", false);
    tlm::base::Clock::setFixed(QDateTime(QDate(2026, 12, 3), QTime(9, 0)));
    const QString lost = backup(*m, "TELMORA", QString(), "perdu", true);
    tlm::base::Clock::reset();
    // The second and third images are deleted: the third, a default-place backup, leaves the
    // history, while the second stays because it was not made in the default place.
    QVERIFY(QFile::remove(NativePath(elsewhere)));
    QVERIFY(QFile::remove(NativePath(lost)));

    TListParamInstall sets;
    QVERIFY(LoadLocalParams(sets));
    svg::TFormHistorique h(svg, sets);
    QCOMPARE(h.windowTitle(), QString("Historique des opérations"));
    // The print button is neither shown nor enabled.
    QVERIFY(!h.bbtImprimer->isVisible() && !h.bbtImprimer->isEnabled());
    QTreeWidget *list = h.lvOperations[svg::TFormHistorique::pgSauvegardes];
    QCOMPARE(list->topLevelItemCount(), 2); // the lost default-place image is forgotten
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers << list->headerItem()->text(c);
    QCOMPARE(headers, (QStringList{"N°", "Date", "Groupe", "Application", "Installée sur", "Commentaires"}));
    QCOMPARE(list->topLevelItem(0)->text(4), QString("Poste local"));
    QCOMPARE(list->topLevelItem(0)->text(3), QString("Telmora"));

    auto column = [&](int c) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(c);
        return out;
    };
    // A first click on the Date header sorts oldest first, and a second click reverses the order.
    emit list->header()->sectionClicked(1);
    QCOMPARE(column(1), (QStringList{"01/12/2026 - 09:00", "02/12/2026 - 09:00"}));
    emit list->header()->sectionClicked(1);
    QCOMPARE(column(1), (QStringList{"02/12/2026 - 09:00", "01/12/2026 - 09:00"}));
    // Sorting on the comments column puts "ailleurs" before "premier", so the front line below is
    // the backup made in another folder.
    h.Trier(svg::TFormHistorique::pgSauvegardes, 5);
    QCOMPARE(column(5), (QStringList{"ailleurs", "premier"}));

    // The backup made elsewhere, its image gone.
    const auto &line = h.Lignes(svg::TFormHistorique::pgSauvegardes).front();
    svg::TFormDetailOperation d(line.Op, line.Serveur);
    QCOMPARE(d.windowTitle(), QString("Détail d'une opération"));
    QCOMPARE(d.edtType->text(), QString("Sauvegarde"));
    QCOMPARE(d.edtDate->text(), QString("02/12/2026 09:00"));
    QCOMPARE(d.edtServeur->text(), QString("Poste local"));
    // That image is gone, so its size cannot be read; the kept default-place image still exists,
    // and its size is given in Ko.
    QCOMPARE(d.edtTaille->text(), QString("information non disponible"));
    const auto &kept = h.Lignes(svg::TFormHistorique::pgSauvegardes).back();
    QVERIFY(svg::TFormDetailOperation::TailleOf(kept.Op.Zip).endsWith(" Ko"));
}

void TestFenetres::networkMode()
{
    // In network mode with no parameter set, neither window offers the default place and both
    // start on another folder; local mode is restored here as well as in init().
    svg::SetMode(svg::kModeReseau);
    TListParamInstall none;
    svg::TFormSauvegarder b(svg, none, QString());
    QVERIFY(!b.rbDefaut->isEnabled());
    QVERIFY(b.rbAutre->isChecked());
    QVERIFY(b.edtDossier->isEnabled());
    svg::TFormRestaurer r(svg, none, QString());
    QVERIFY(!r.rbDefaut->isEnabled());
    QVERIFY(r.rbAutre->isChecked());
    svg::SetMode(svg::kModeLocal);
}

// Pictures of the windows for a person to look at (build/screens/backup),
// and no window smaller than its layout needs.
void TestFenetres::looks()
{
    // The screenshots go under TELMORA_BINARY_DIR, or under the current directory if that variable
    // isn't set.
    const QString folder = qEnvironmentVariable("TELMORA_BINARY_DIR", ".") + "/screens/backup";
    QDir().mkpath(folder);
    backup(*m, "TELMORA", QString(), "Sauvegarde du lundi", true);
    TListParamInstall sets;
    QVERIFY(LoadLocalParams(sets));
    // Each window is shown and fitted to its contents, must be at least its minimum size hint in
    // both directions, and is saved as a PNG named after it before being hidden.
    auto shoot = [&](QWidget *w, const QString &name) {
        w->show();
        w->adjustSize();
        QVERIFY2(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height(),
                 qPrintable(name));
        QVERIFY(w->grab().save(folder + "/" + name + ".png"));
        w->hide();
    };
    // An empty command gives the interactive main window, which opens no task window by itself.
    svg::TFormMain main(svg, svg::ParseCommande({}));
    shoot(&main, "main");
    svg::TFormSauvegarder b(svg, sets, QString());
    selectModule(b.tvApplis);
    shoot(&b, "sauvegarder");
    svg::TFormRestaurer r(svg, sets, QString());
    selectModule(r.tvApplis);
    r.lbxImages->setCurrentRow(0);
    shoot(&r, "restaurer");
    svg::TFormModeExpert e(QTime(10, 20, 30, 400));
    shoot(&e, "expert");
    svg::TFormConfirmRestaure c;
    shoot(&c, "confirmation");
    svg::TFormHistorique h(svg, sets);
    shoot(&h, "historique");
    const auto &line = h.Lignes(svg::TFormHistorique::pgSauvegardes).front();
    svg::TFormDetailOperation d(line.Op, line.Serveur);
    shoot(&d, "detail");
    // The base-selection window is filled from a list built by hand with two entries, since no
    // three-database application is set up here.
    TListBaseRestore bases;
    bases.Add("Data\\telmora.gbk");
    bases.Add("Data\\histo.gbk");
    svg::TFormSelectBases s(bases);
    shoot(&s, "bases");
}

QTEST_MAIN(TestFenetres)
#include "test_fenetres.moc"
