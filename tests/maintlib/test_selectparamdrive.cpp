// Choosing the drive of the parameter file over simulated drives.
#include "MachineFixture.h"

#include "maintlib/FSelectServeur.h"
#include "maintlib/FSelectUnite.h"
#include "maintlib/UParamInstall.h"
#include "maintlib/USelectParamDrive.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

using namespace maint;
using tlm::ui::MessageService;

// Writes a parameter file for a drive as CRLF text in a [General] section; writeParam("F:", "SRV")
// gives "[General]\r\nHostIBServer=SRV\r\nHostPlateforme=NOVELL\r\n", and the bytes go out as
// Latin-1 to the path ParamFileOf gives for that drive.
static void writeParam(const QString &drive, const QString &server, const QString &platform = "NOVELL")
{
    QString text = "[General]\r\n";
    // An empty server leaves the HostIBServer key out, which is how the ukLocal cases make files
    // that belong to no server.
    if (!server.isEmpty())
        text += "HostIBServer=" + server + "\r\n";
    text += "HostPlateforme=" + platform + "\r\n";
    MachineFixture::write(TParamInstall::ParamFileOf(drive), text.toLatin1());
}

// Acts on the next modal dialog of type D as soon as it shows.
template <class D>
static void whenShown(std::function<void(D *)> act)
{
    // A zero-delay timer fires from whatever event loop runs next, which is the dialog's own modal
    // loop once the tested call opens it, so the action runs while that call is still blocked.
    QTimer::singleShot(0, qApp, [act] {
        D *d = qobject_cast<D *>(QApplication::activeModalWidget());
        // No modal widget yet, or one of another type: the check is queued again, and keeps being
        // queued until a D becomes the active modal widget.
        if (!d) {
            whenShown<D>(act);
            return;
        }
        // Clicking OK or Cancel inside act ends the modal loop and lets the tested call return
        // with its result.
        act(d);
    });
}

// Each private slot is one case; QtTest calls init before and cleanup after every case, so each
// starts on a freshly set up machine m.
class TestSelectParamDrive : public QObject
{
    Q_OBJECT
    MachineFixture m;
private slots:
    void init()
    {
        // The machine is reset before the install kind and program name are set on top of it;
        // installerAddsAServer overrides both afterwards.
        m.setUp();
        SetInstallKind(ikClient);
        SetProgramFileName("ORV_Unst.exe");
    }
    void cleanup() { m.tearDown(); }

    void networkWithoutAnyUnit();
    void networkWithoutValidFile();
    void twoFilesOnOneServerAreRefused();
    void singleServerIsTakenSilently();
    void severalServersAreOffered();
    void installerAddsAServer();
    void localSeveralValidFiles();
    void localSingleDiskGetsANewFile();
    void localChoiceAmongDisks();
    void localWithoutDisk();
};

void TestSelectParamDrive::networkWithoutAnyUnit()
{
    // With no share at all the ukReseau search gives an empty string and shows exactly one
    // message.
    QCOMPARE(SelectParamDrive(ukReseau), QString());
    QCOMPARE(MachineFixture::messages(), QStringList({"Votre poste n'a accès à aucune unité réseau !"}));
}

void TestSelectParamDrive::networkWithoutValidFile()
{
    m.share("SRV", "DATA", "F:");
    m.share("SRV2", "APPS", "G:");
    writeParam("G:", "ANOTHER"); // names another server: not G:'s own
    // F: has no file and G:'s file is not accepted, so nothing is; the message differs from the
    // case with no unit at all.
    QCOMPARE(SelectParamDrive(ukReseau), QString());
    QCOMPARE(MachineFixture::messages(),
             QStringList({"Aucun fichier de paramètres valide n'a été trouvé sur le réseau"}));
}

void TestSelectParamDrive::twoFilesOnOneServerAreRefused()
{
    m.share("SRV", "DATA", "F:");
    m.share("SRV", "APPS", "G:");
    // "srv" and "SRV" both match the share's server SRV, so the server name in the file is
    // compared without regard to case.
    writeParam("F:", "srv");
    writeParam("G:", "SRV");
    TListParamInstall sets;
    QStringList without;
    sets.LoadNetwork(&without);
    // A server with two files is refused outright: neither file is loaded, and the server is not
    // put in the without list either.
    QCOMPARE(sets.Count(), 0);
    QVERIFY(without.isEmpty());
    QCOMPARE(MachineFixture::messages(), QStringList({"2 fichiers ORV_Inst.ini ont été trouvés sur le serveur SRV :\r\n"
                                                      "\r\n- F:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini"
                                                      "\r\n- G:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini"
                                                      "\r\n\r\nLe serveur SRV ne peut donc pas être utilisé."}));
    // The refusal is shown as an information box, not as an error.
    QCOMPARE(MessageService::transcript().first().type, tlm::ui::MsgType::Information);
}

void TestSelectParamDrive::singleServerIsTakenSilently()
{
    m.share("SRV", "DATA", "F:");
    m.share("EMPTY", "VOL", "H:");
    writeParam("F:", "SRV");
    // An old file on a drive of the same server is migrated, then found as well.
    MachineFixture::write("H:\\WinData\\ORV_Inst\\Param\\Orv_Inst.ini", "[General]\r\nHostIBServer=EMPTY\r\n");
    TListParamInstall sets;
    QStringList without;
    sets.LoadNetwork(&without);
    // Two sets: F:'s own file and H:'s migrated one.
    QCOMPARE(sets.Count(), 2);
    QVERIFY(sets.FindByServer("empty"));
    // The set is found by the UNC path of the share, not by its drive letter, and the lookup
    // ignores case.
    QVERIFY(sets.FindByFile("\\\\SRV\\DATA\\WINAPPLI\\ORV_INST\\PARAM\\ORV_INST.INI"));
    MachineFixture::write("H:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini", ""); // no server: dropped
    // With H: gone only SRV is left, so its drive comes back with no dialog and no message.
    QCOMPARE(SelectParamDrive(ukReseau), QString("F:"));
    QVERIFY(MachineFixture::messages().isEmpty());
}

void TestSelectParamDrive::severalServersAreOffered()
{
    m.share("SRVA", "DATA", "F:");
    m.share("SRVB", "DATA", "G:");
    writeParam("F:", "SRVA");
    writeParam("G:", "srvb", "LINUX");
    QStringList lines;
    bool okWasDisabled = false;
    whenShown<TFormSelectServeur>([&](TFormSelectServeur *f) {
        for (int i = 0; i < f->lbxServeurs->count(); ++i)
            lines << f->lbxServeurs->item(i)->text();
        // Read before a row is chosen: OK starts disabled, and the add button is hidden for the
        // client install kind set in init.
        okWasDisabled = !f->bbtOk->isEnabled() && !f->bbtAjouter->isVisible();
        QCOMPARE(f->windowTitle(), QString("Serveurs Interbase disponibles"));
        f->lbxServeurs->setCurrentRow(1);
        QTest::mouseClick(f->bbtOk, Qt::LeftButton);
    });
    QCOMPARE(SelectParamDrive(ukReseau), QString("G:"));
    // Each line is the server name upper-cased (the G: file says srvb) followed by its platform in
    // parentheses; row 1 is SRVB, hence G:.
    QCOMPARE(lines, QStringList({"SRVA (NOVELL)", "SRVB (LINUX)"}));
    QVERIFY(okWasDisabled);
    // Cancel gives no drive.
    whenShown<TFormSelectServeur>([](TFormSelectServeur *f) { QTest::mouseClick(f->bbtAnnuler, Qt::LeftButton); });
    // Cancel returns an empty string, where the ukLocal path throws instead.
    QCOMPARE(SelectParamDrive(ukReseau), QString());
}

void TestSelectParamDrive::installerAddsAServer()
{
    SetInstallKind(ikServeur);
    SetProgramFileName("ORV_Inst.exe");
    m.share("NEWSRV", "VOL1", "F:");
    // No set at all but a server without a file: the add step runs at once.
    whenShown<TFormAjoutServeur>([](TFormAjoutServeur *f) {
        QCOMPARE(f->cbxServeur->currentText(), QString("NEWSRV"));
        f->rbtLinux->setChecked(true);
        QTest::mouseClick(f->bbtOk, Qt::LeftButton);
    });
    // The answer is queued before the call, because the confirmation box shows inside
    // SelectParamDrive once the add dialog has closed.
    MessageService::pushAnswer(tlm::ui::mbYes);
    QCOMPARE(SelectParamDrive(ukReseau), QString("F:"));
    QCOMPARE(MachineFixture::messages(),
             QStringList({"Confirmez-vous que votre serveur Interbase\r\nest installé sur la "
                          "machine NEWSRV\r\net qu'il s'agit d'un serveur Linux ?"}));
    TParamInstall p;
    // LoadUnit reads back the file the add step wrote on F:; the Linux platform also gives the
    // IbPath checked below.
    QVERIFY(p.LoadUnit("F:"));
    QCOMPARE(p.HostIBServer, QString("NEWSRV"));
    QCOMPARE(p.HostPlateforme, QString("LINUX"));
    QCOMPARE(p.IbPath(), QString("/usr/interbase"));
}

void TestSelectParamDrive::localSeveralValidFiles()
{
    m.fixed('D');
    m.fixed('E');
    writeParam("C:", "", "WINDOWS");
    writeParam("D:", "");
    writeParam("E:", "SRV"); // a server's file does not count
    // Two files without a server (C: and D:) are ambiguous, so the call throws EOrvand rather than
    // returning.
    try {
        SelectParamDrive(ukLocal);
        QFAIL("no exception");
    } catch (const EOrvand &e) {
        QCOMPARE(e.Message(), QString("Plusieurs fichiers de paramètres valides ont été trouvés sur ce poste"));
    }
    QFile::remove(NativePath(TParamInstall::ParamFileOf("C:")));
    // Lower case on purpose: the stored drive is compared with the found one without regard to
    // case.
    TRegParamDrive::Write(ukLocal, "d:");
    QCOMPARE(SelectParamDrive(ukLocal), QString("D:"));
    QCOMPARE(TRegParamDrive::Read(ukLocal), QString("d:")); // same drive: left as it was
}

void TestSelectParamDrive::localSingleDiskGetsANewFile()
{
    // No parameter file anywhere and C: the only disk: C: is taken without a dialog, stored, and
    // given a new file.
    QCOMPARE(SelectParamDrive(ukLocal), QString("C:"));
    QCOMPARE(TRegParamDrive::Read(ukLocal), QString("C:"));
    TParamInstall p;
    QVERIFY(p.LoadUnit("C:"));
    QCOMPARE(p.HostPlateforme, QString("WINDOWS"));
    QVERIFY(p.HostIBServer.isEmpty());
}

void TestSelectParamDrive::localChoiceAmongDisks()
{
    m.fixed('D');
    QString title, preselected;
    whenShown<TFormSelectUnite>([&](TFormSelectUnite *f) {
        title = f->windowTitle();
        preselected = f->cbxUnite->currentText();
        // The dialog opens on C:; the case moves the selection to D: before OK.
        f->cbxUnite->setCurrentIndex(f->cbxUnite->findText("D:"));
        QTest::mouseClick(f->bbtOk, Qt::LeftButton);
    });
    QCOMPARE(SelectParamDrive(ukLocal), QString("D:"));
    QCOMPARE(title, QString("Sélection d'un disque local"));
    QCOMPARE(preselected, QString("C:"));
    // The chosen disk receives a new parameter file and becomes the stored drive.
    QVERIFY(FileExists(TParamInstall::ParamFileOf("D:")));
    QCOMPARE(TRegParamDrive::Read(ukLocal), QString("D:"));

    // With D:'s file gone, the stored D: alone does not skip the dialog: it shows again, and
    // Cancel makes the call throw.
    QFile::remove(NativePath(TParamInstall::ParamFileOf("D:")));
    whenShown<TFormSelectUnite>([](TFormSelectUnite *f) { QTest::mouseClick(f->bbtAnnuler, Qt::LeftButton); });
    try {
        SelectParamDrive(ukLocal);
        QFAIL("no exception");
    } catch (const EOrvand &e) {
        QCOMPARE(e.Message(), QString("Aucun disque local n'a été sélectionné"));
    }
}

void TestSelectParamDrive::localWithoutDisk()
{
    // Removing C: leaves this simulated machine with no local disk, so the search throws.
    QVERIFY(tlm::machine::Drives::removeDrive('C'));
    try {
        SelectParamDrive(ukLocal);
        QFAIL("no exception");
    } catch (const EOrvand &e) {
        QCOMPARE(e.Message(), QString("Aucune unité locale n'est disponible sur ce poste"));
    }
}

QTEST_MAIN(TestSelectParamDrive)
#include "test_selectparamdrive.moc"
