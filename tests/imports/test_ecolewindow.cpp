// The ECOLE window used as a nurse does: the file typed in quotes, the
// columns mapped with the buttons and checked in the preview line by line,
// the refusals of a missing or empty file, and "Exécuter" to the end; the
// command on the main window's stand-in.

#include "imports/Ecole_frm.h"
#include "imports/ImportFixture.h"
#include "imports/ModalDriver.h"
#include "support/FakeHost.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace tlm;
using namespace tlm::importtest;
using imports::TfrmECOLE;
using ui::MessageService;

namespace {

// Aborts with the widget's name when it is not found, so a renamed control stops the run with a
// readable cause instead of a null pointer.
template <typename T>
T *child(QWidget *w, const char *name)
{
    auto *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

void click(QWidget *w, const char *name)
{
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// Clears the edit and then types key by key, so the window reacts to the text as it would to a
// user.
void typeFile(QWidget *w, const QString &text)
{
    auto *edt = child<QLineEdit>(w, "edtFichier");
    edt->clear();
    QTest::keyClicks(edt, text);
}

QStringList texts(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// If the caption is not in the list, indexOf gives -1 and the list is left with no current row.
void selectSource(QWidget *w, const QString &caption)
{
    auto *src = child<QListWidget>(w, "lstSource");
    src->setCurrentRow(int(texts(src).indexOf(caption)));
}

QString writeLines(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

class TestEcoleWindow : public QObject
{
    Q_OBJECT
private slots:
    // Messages are recorded and both the transcript and the queued answers are emptied before each
    // test, so shown() only sees this test's messages.
    void init()
    {
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }

    void mapPreviewAndImport()
    {
        Installation inst;
        // Windows-1252, CRLF, the date as the last column.
        const QString path = writeLines(inst.root(), "eleves export.txt",
                                        QByteArray("0999101Z;DUPONT;L\xE9"
                                                   "a;F;CP;050312\r\n"
                                                   "0999101Z;MARTIN;Th\xE9o;G;CE1;060412\r\n"));
        imports::TdmdECOLE dmd(&inst.dmd);
        TfrmECOLE frm(&dmd);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        typeFile(&frm, QLatin1Char('"') + path + QLatin1Char('"'));
        // The surrounding quotes typed by the user are stripped from the edit.
        QCOMPARE(child<QLineEdit>(&frm, "edtFichier")->text(), path);
        // Typing the name is enough to load the file's two lines.
        QCOMPARE(frm.lines().size(), 2);
        child<QComboBox>(&frm, "cbxSeparateur")->setCurrentText(QStringLiteral(";"));
        child<QComboBox>(&frm, "cbxFormatDate")->setCurrentText(QStringLiteral("JJMMAA"));
        child<QComboBox>(&frm, "cbxSexeM")->setCurrentText(QStringLiteral("G"));

        // Map: code, nom, prénom, sexe, division, date.
        auto *dest = child<QListWidget>(&frm, "lstDest");
        dest->setCurrentRow(3); // the birth date goes last
        // Removing the fourth destination leaves three, so sex, division and date can be appended
        // in the file's column order.
        click(&frm, "bbtRetirer");
        QCOMPARE(texts(dest).size(), 3);
        selectSource(&frm, QStringLiteral("Sexe de l'élève"));
        click(&frm, "bbtAjouter");
        // The preview shows the current line's field for the column just added, here the fourth
        // field "F".
        QCOMPARE(child<QLineEdit>(&frm, "edtContenu")->text(), QStringLiteral("F"));
        selectSource(&frm, QStringLiteral("Division de l'élève"));
        click(&frm, "bbtAjouter");
        selectSource(&frm, QStringLiteral("Date de naissance de l'élève"));
        click(&frm, "bbtAjouter");
        QCOMPARE(child<QLineEdit>(&frm, "edtContenu")->text(), QStringLiteral("050312"));
        // A seventh column the lines do not have: warned, left in the source.
        selectSource(&frm, QStringLiteral("Nom du responsable"));
        click(&frm, "bbtAjouter");
        QCOMPARE(shown(),
                 QStringList{QStringLiteral("La rubrique \"Nom du responsable\" ne sera pas prise en compte.")});
        QVERIFY(texts(child<QListWidget>(&frm, "lstSource")).contains(QStringLiteral("Nom du responsable")));
        // Up and down keep the item selected; the preview follows the line.
        dest->setCurrentRow(1);
        click(&frm, "bbtDescendre");
        QCOMPARE(dest->currentRow(), 2);
        // Moving the item from row 1 to row 2 makes the preview show the third field of the first
        // line, decoded from Windows-1252.
        QCOMPARE(child<QLineEdit>(&frm, "edtContenu")->text(), QStringLiteral("Léa")); // third field
        click(&frm, "bbtMonter");
        // bbtMonter moved the item back to row 1, so with the last line shown the preview holds
        // its second field.
        click(&frm, "bbtDernier");
        QCOMPARE(child<QLabel>(&frm, "lblNumero")->text(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(&frm, "edtContenu")->text(), QStringLiteral("MARTIN"));
        click(&frm, "bbtSuivant"); // stays on the last line
        // currentLine counts from zero, while lblNumero shows 2.
        QCOMPARE(frm.currentLine(), 1);
        // Saves a screenshot of the window into TELMORA_BINARY_DIR.
        frm.grab().save(QDir(qEnvironmentVariable("TELMORA_BINARY_DIR")).filePath("ecole.png"));

        MessageService::clearTranscript();
        // Answering "No" to "run another?" makes the window close after the import.
        MessageService::pushAnswer(ui::mbNo);
        click(&frm, "bbtExecuter");
        QCOMPARE(shown(),
                 QStringList{QStringLiteral("La récupération est terminée. Voulez-vous en lancer une autre ?")});
        QVERIFY(!frm.isVisible());
        const auto rows = inst.rows("select ELENOM,ELEPRE,ELESEXE,DIVCOD,ELEDATNAIS from F_ELE order by ELENOM");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][1].toString(), QStringLiteral("Léa"));
        QCOMPARE(rows[1][2].toString(), QStringLiteral("M"));
        // "060412" in JJMMAA gives 6 April 2012, and "G" is coded "M" through cbxSexeM.
        QCOMPARE(rows[1][4].toDateTime().date(), QDate(2012, 4, 6));
    }

    void missingAndEmptyFiles()
    {
        Installation inst;
        imports::TdmdECOLE dmd(&inst.dmd);
        TfrmECOLE frm(&dmd);
        frm.show();
        typeFile(&frm, inst.root() + QStringLiteral("/absent.txt"));
        selectSource(&frm, QStringLiteral("Sexe de l'élève"));
        click(&frm, "bbtAjouter");
        click(&frm, "bbtExecuter");
        typeFile(&frm, writeLines(inst.root(), "vide.txt", QByteArray()));
        selectSource(&frm, QStringLiteral("Sexe de l'élève"));
        click(&frm, "bbtAjouterTout");
        click(&frm, "bbtExecuter");
        // The absent file is refused on both Add and Execute; the empty file gives the window's
        // own message on Add all and the data module's message on Execute.
        QCOMPARE(
            shown(),
            (QStringList{QStringLiteral("Fichier d'export inexistant"), QStringLiteral("Fichier d'export inexistant"),
                         QStringLiteral("Fichier d'export vide"), QStringLiteral("Le fichier d'export est vide.")}));
        // After these refusals the window stays open with Execute available.
        QVERIFY(child<QPushButton>(&frm, "bbtExecuter")->isVisible());
        // Same coding for both sexes.
        auto *male = child<QComboBox>(&frm, "cbxSexeM");
        MessageService::clearTranscript();
        child<QComboBox>(&frm, "cbxSexeF")->setCurrentText(QStringLiteral("0"));
        male->setCurrentText(QStringLiteral("0"));
        // Setting the text from code does not emit activated, so the signal is emitted by hand to
        // trigger the duplicate-coding check.
        emit male->activated(male->currentIndex());
        QCOMPARE(shown(), QStringList{QStringLiteral("Le codage des deux sexes ne peut pas être identique.")});
    }

    void commandOnTheFrame()
    {
        Installation inst;
        testsupport::FakeHost host(&inst.dmd);
        // The registered command is run through the host, while the driver clicks Help and then
        // Cancel in the modal window.
        imports::registerEcole(host);
        ModalDriver drv;
        drv.on(QStringLiteral("frmECOLE"), [](QWidget *w) {
            ModalDriver::clickIn(w, QStringLiteral("bbtAide"));
            ModalDriver::clickIn(w, QStringLiteral("bbtAnnuler"));
        });
        QVERIFY(host.runCommand(QStringLiteral("mniEcole")));
        // An empty script proves the window did open and the step ran.
        QVERIFY(drv.steps.empty());
        // Help opens topic 142, and closing the window rebuilds the establishment menu.
        QCOMPARE(host.calls, (QStringList{QStringLiteral("showHelp(142)"), QStringLiteral("BuildEtabMenu")}));
    }
};

QTEST_MAIN(TestEcoleWindow)
#include "test_ecolewindow.moc"
