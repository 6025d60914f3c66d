// The KDM windows from the main window's command, driven as a user does:
// one establishment goes straight to the run, several show the list and the
// VERLIS question, a missing year folder is refused, a run ends on its panel
// and "Oui" comes back to the first window.

#include "imports/ImportFixture.h"
#include "imports/Kdm_frm.h"
#include "imports/ModalDriver.h"
#include "support/FakeHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

using namespace tlm;
using namespace tlm::importtest;
using ui::MessageService;

namespace {

// Sets up one installation with a fake main window built on its data module. Drive A is mapped to
// a folder holding an archive written from etabs. The host's context gets the temporary directory,
// and the KDM command is registered, so runCommand("mniKdm") opens the first KDM window.
struct KdmSetup
{
    Installation inst;
    // Declared after inst, so it is built after inst and can use inst.dmd.
    testsupport::FakeHost host{&inst.dmd};
    QString floppy;

    explicit KdmSetup(const QList<KdmEtabFiles> &etabs)
    {
        floppy = QDir(inst.root()).filePath(QStringLiteral("floppy"));
        QDir().mkpath(floppy);
        machine::Drives::setDrive(QLatin1Char('A'), floppy, machine::DriveType::Removable);
        // A constructor cannot use QVERIFY, so a failed archive write stops the test process with
        // qFatal.
        if (writeKdmArchive(floppy, etabs) != QString())
            qFatal("archive");
        host.context().setTmpDir(inst.tdb.tmpDir());
        imports::registerKdm(host);
    }
};

// Selecting the existing text first means keyClicks replaces the default year instead of adding to
// it.
void typeYear(QWidget *w, const QString &year)
{
    auto *edt = w->findChild<QLineEdit *>(QStringLiteral("edtAnnee"));
    edt->selectAll();
    QTest::keyClicks(edt, year);
}

} // namespace

class TestKdmWindows : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test. Messages are recorded so that shown() lists them, and the transcript
    // and any queued answers from the previous test are cleared.
    void init()
    {
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }

    // With a single establishment in the archive, "Suivant" leads straight to the run window, with
    // no list in between. No VERLIS question is shown even though the marker is VERLIS, so shown()
    // stays empty.
    void oneEstablishmentGoesStraightToTheRun()
    {
        KdmSetup s({KdmEtabFiles{}});
        Installation::setMarker(kCode, QStringLiteral("VERLIS 01/01/2024 10:00:00"));
        ModalDriver drv;
        // Each registered handler serves one opening of the named window. drv.steps being empty at
        // the end proves that every expected window did appear.
        drv.on(QStringLiteral("frmKDM"), [](QWidget *w) {
            typeYear(w, QStringLiteral("24"));
            ModalDriver::clickIn(w, QStringLiteral("bbtAide"));
            // The help button is clicked before "Suivant". The host records it as showHelp(140),
            // ahead of the BuildEtabMenu call made on the way out.
            ModalDriver::clickIn(w, QStringLiteral("bbtSuivant"));
        });
        QString shownCode, shownName;
        drv.on(QStringLiteral("frmKDMExec"), [&](QWidget *w) {
            shownCode = w->findChild<QLabel *>(QStringLiteral("lblCode"))->text();
            shownName = w->findChild<QLabel *>(QStringLiteral("lblNom"))->text();
            ModalDriver::clickIn(w, QStringLiteral("bbtAnnuler"));
        });
        QVERIFY(s.host.runCommand(QStringLiteral("mniKdm")));
        QVERIFY(drv.steps.empty());
        // If "left open" appears among the seen entries, a window was not closed by the time its
        // handler finished.
        QVERIFY2(!drv.seen.join(' ').contains("left open"), qPrintable(drv.seen.join(' ')));
        QCOMPARE(shownCode, kCode);
        QCOMPARE(shownName, QStringLiteral("COLLEGE LES TILLEULS"));
        QCOMPARE(shown(), QStringList());
        QCOMPARE(s.host.calls, (QStringList{QStringLiteral("showHelp(140)"), QStringLiteral("BuildEtabMenu")}));
        // Once the windows have closed, the KDM folder extracted into the temporary directory is
        // gone.
        QVERIFY(!QFileInfo::exists(QDir(s.inst.tdb.tmpDir()).filePath(QStringLiteral("KDM"))));
    }

    // With two establishments, "Suivant" shows the list. "Précédent" goes back to the first
    // window, and the test then goes forward again. On the list, "Suivant" with nothing chosen
    // gives a message. Choosing kCode, whose last import came from VERLIS, asks for confirmation,
    // and "No" stops before any run.
    void severalEstablishmentsAndTheVerlisQuestion()
    {
        KdmEtabFiles b;
        b.code = kOther;
        b.name = QStringLiteral("LYCEE DU PARC");
        b.sigle = QStringLiteral("LYC");
        KdmSetup s({KdmEtabFiles{}, b});
        Installation::setMarker(kCode, QStringLiteral("VERLIS 01/01/2024 10:00:00"));
        ModalDriver drv;
        drv.click(QStringLiteral("frmKDM"), QStringLiteral("bbtSuivant"));
        drv.click(QStringLiteral("frmKDMEtab"), QStringLiteral("bbtPrecedent"));
        drv.click(QStringLiteral("frmKDM"), QStringLiteral("bbtSuivant"));
        QStringList items;
        drv.on(QStringLiteral("frmKDMEtab"), [&](QWidget *w) {
            auto *list = w->findChild<QListWidget *>(QStringLiteral("lstEtab"));
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            // No row is selected yet, so this click only shows the "Veuillez sélectionner"
            // message.
            ModalDriver::clickIn(w, QStringLiteral("bbtSuivant")); // nothing chosen
            list->setCurrentRow(0);
            // Queued before the click, so the VERLIS question receives "No" as its answer.
            MessageService::pushAnswer(ui::mbNo);
            ModalDriver::clickIn(w, QStringLiteral("bbtSuivant"));
        });
        QVERIFY(s.host.runCommand(QStringLiteral("mniKdm")));
        QVERIFY(drv.steps.empty());
        QVERIFY2(!drv.seen.join(' ').contains("left open"), qPrintable(drv.seen.join(' ')));
        QCOMPARE(items, (QStringList{QStringLiteral("0999001A - COLLEGE LES TILLEULS (CLG TIL)"),
                                     QStringLiteral("0999002B - LYCEE DU PARC (LYC)")}));
        QCOMPARE(shown(), (QStringList{QStringLiteral("Veuillez sélectionner un établissement"),
                                       QStringLiteral("La dernière récupération a été faite à partir de VERLIS pour "
                                                      "cet établissement.\rEtes-vous sûr de vouloir continuer ?")}));
        // The VERLIS question defaults to "No".
        QCOMPARE(MessageService::transcript().at(1).defaultButton, ui::mbNo);
        // Refused at the question, so no establishment row is written.
        QCOMPARE(s.inst.scalar("select count(*) from F_UAA where UAARNE=?", {kCode}).toInt(), 0);
    }

    // Year 25 has no AS25 folder. "Exécuter" is refused with a message and leaves the database
    // unchanged. "Précédent" goes back, year 24 runs to the end panel, "Oui" returns to the first
    // window, and that window is cancelled.
    void missingYearThenRunThenAnotherImport()
    {
        KdmSetup s({KdmEtabFiles{}});
        const QString before = s.inst.dump();
        ModalDriver drv;
        drv.on(QStringLiteral("frmKDM"), [](QWidget *w) {
            typeYear(w, QStringLiteral("25"));
            ModalDriver::clickIn(w, QStringLiteral("bbtSuivant"));
        });
        bool endPanel = false;
        QString afterRefusal;
        drv.on(QStringLiteral("frmKDMExec"), [&](QWidget *w) {
            ModalDriver::clickIn(w, QStringLiteral("bbtExecuter")); // AS25 missing
            // The dump is taken right after the refusal, to compare with the dump taken before the
            // command.
            afterRefusal = s.inst.dump();
            ModalDriver::clickIn(w, QStringLiteral("bbtPrecedent"));
        });
        drv.on(QStringLiteral("frmKDM"), [](QWidget *w) {
            typeYear(w, QStringLiteral("24"));
            ModalDriver::clickIn(w, QStringLiteral("bbtSuivant"));
        });
        drv.on(QStringLiteral("frmKDMExec"), [&](QWidget *w) {
            ModalDriver::clickIn(w, QStringLiteral("bbtExecuter"));
            // At the end of the run the end panel is visible and the execute button is hidden.
            endPanel = w->findChild<QWidget *>(QStringLiteral("pnlFin"))->isVisible() &&
                       !w->findChild<QPushButton *>(QStringLiteral("bbtExecuter"))->isVisible();
            auto *steps = w->findChild<QListWidget *>(QStringLiteral("lstEtapes"));
            for (int i = 0; i < steps->count(); ++i)
                QCOMPARE(steps->item(i)->checkState(), Qt::Checked);
            // Saves a picture of the finished window next to the test binaries. Nothing checks it.
            w->grab().save(QDir(qEnvironmentVariable("TELMORA_BINARY_DIR")).filePath("kdm_exec.png"));
            ModalDriver::clickIn(w, QStringLiteral("bbtOui"));
        });
        drv.click(QStringLiteral("frmKDM"), QStringLiteral("bbtAnnuler"));
        QVERIFY(s.host.runCommand(QStringLiteral("mniKdm")));
        QVERIFY2(drv.steps.empty(), qPrintable(drv.seen.join(' ') + " / " + shown().join(" / ")));
        QVERIFY2(!drv.seen.join(' ').contains("left open"), qPrintable(drv.seen.join(' ')));
        QCOMPARE(test::firstDifference(before, afterRefusal), QString());
        QVERIFY(endPanel);
        QCOMPARE(shown(), (QStringList{QStringLiteral("Répertoire 0999001A\\AS25 introuvable")}));
        // The year-24 run wrote the archive's two pupils.
        QCOMPARE(s.inst.scalar("select count(*) from F_ELE where UAARNE=?", {kCode}).toInt(), 2);
    }
};

QTEST_MAIN(TestKdmWindows)
#include "test_kdmwindows.moc"
