// The print window base: documents, warnings, errors, closing, date fields.
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

#include "core/ETelmora.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "platform/report/Layout.h"
#include "reports/ImpBase_frm.h"
#include "platform/ui/MaskedDateEdit.h"
#include "reports/ReportConventions.h"

using namespace tlm;
using namespace tlm::report;
using namespace tlm::reports;

namespace {

// A window with two documents and a start date, like the registers' windows.
class TfrmImpEssai : public TfrmImpBase
{
public:
    // Documents are numbered in the order they are added: 0 is the minor accidents and 1 the
    // declared ones, as documentBox and previewButton expect.
    explicit TfrmImpEssai(ReportPrinter *printer) : TfrmImpBase(printer)
    {
        medDebut = addDateField(QStringLiteral("medDebut"), QStringLiteral("Date de début"));
        addDocument(QStringLiteral("cbxBenins"), QStringLiteral("Accident(s) bénin(s) "));
        addDocument(QStringLiteral("cbxDeclares"), QStringLiteral(" Accident(s) déclaré(s) "));
        // Replaces the default text shown when OK is clicked with no box ticked.
        setNoDocumentWarning(QStringLiteral("Veuillez cocher au moins un registre à imprimer"));
    }
    tlm::ui::MaskedDateEdit *medDebut;
    // stdFailure throws a std::runtime_error instead; built records, in order, the titles of the
    // documents actually built.
    QString failWith; // buildDocument raises this
    bool stdFailure = false;
    QStringList built;

protected:
    // Checks failWith before stdFailure, so an ETelmora wins when both are set. Otherwise it
    // builds a one-header report whose name is the title, which is the name that previews_ and
    // jobTitles read.
    std::optional<PageModel> buildDocument(int doc) override
    {
        if (!failWith.isEmpty())
            throw ETelmora(failWith);
        if (stdFailure)
            throw std::runtime_error("disk full");
        const QString title = doc == 0 ? QStringLiteral("Registre des accidents bénins")
                                       : QStringLiteral("Registre des accidents déclarés");
        built << title;
        ReportDefinition d;
        d.name = title;
        d.pageHeader.heightMm = 10;
        d.pageHeader.add(textElement(QStringLiteral("titre"), QRectF(0, 0, 150, 8), title));
        return layoutReport(d, {});
    }
};

// Returns the "name" of each JSON job in the folder, sorted by file name, so the printing order
// shows only through the order of the file names.
QStringList jobTitles(const QString &folder)
{
    QStringList titles;
    for (const QString &f : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(f));
        file.open(QIODevice::ReadOnly);
        titles << QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("name")).toString();
    }
    return titles;
}

} // namespace

class TestImpBase : public QObject
{
    Q_OBJECT
    QStringList previews_;

    // Boxes shown through the message service, as "Kind: text".
    static QStringList boxes()
    {
        QStringList out;
        for (const auto &r : tlm::ui::MessageService::transcript())
            out << tlm::ui::MessageService::typeName(r.type) + QStringLiteral(": ") + r.text;
        return out;
    }

private slots:
    void init()
    {
        previews_.clear();
        tlm::ui::MessageService::setRecording(true);
        tlm::ui::MessageService::clearTranscript();
        // Records only the name of each previewed model, so previews can be checked without
        // opening a window.
        TfrmImpBase::setPreviewHook([this](const PageModel &m, int) { previews_ << m.name; });
        ReportPrinter::setDialogHook({});
    }
    void cleanup()
    {
        // dateFieldTypingAndCaret fixes the clock; resetting it here keeps the other tests on the
        // real date.
        tlm::ui::Clock::reset();
        TfrmImpBase::setPreviewHook({});
        ReportPrinter::setDialogHook({});
    }

    void nothingTickedWarnsAndStaysOpen()
    {
        QTemporaryDir dir;
        ReportPrinter printer(ReportPrinter::folderPrefix() + dir.path());
        TfrmImpEssai w(&printer);
        w.show();
        // With nothing ticked, buildDocument is never called, no job is written and the window
        // stays open.
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QCOMPARE(boxes(), QStringList{QStringLiteral("Warning: Veuillez cocher au moins un registre à imprimer")});
        QVERIFY(w.isVisible());
        QVERIFY(w.built.isEmpty());
        QVERIFY(jobTitles(dir.path()).isEmpty());
    }

    void okPrintsTickedDocumentsInOrderAndCloses()
    {
        QTemporaryDir dir;
        ReportPrinter printer(ReportPrinter::folderPrefix() + dir.path());
        int closings = 0;
        TfrmImpEssai w(&printer);
        w.setCloseQueries([&] { ++closings; });
        w.show();
        QVERIFY(!w.documentBox(0)->isChecked() && !w.documentBox(1)->isChecked());
        // Ticked in reverse order, yet the jobs come out as document 0 then document 1.
        w.documentBox(1)->setChecked(true);
        w.documentBox(0)->setChecked(true);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QVERIFY(boxes().isEmpty());
        QCOMPARE(jobTitles(dir.path()), QStringList({QStringLiteral("Registre des accidents bénins"),
                                                     QStringLiteral("Registre des accidents déclarés")}));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Accepting runs the close queries exactly once.
        QCOMPARE(closings, 1);
    }

    void previewShowsOneDocumentAndPrintsNothing()
    {
        QTemporaryDir dir;
        ReportPrinter printer(ReportPrinter::folderPrefix() + dir.path());
        TfrmImpEssai w(&printer);
        w.show();
        // A preview builds only its own document, needs no ticked box and writes no job.
        QTest::mouseClick(w.previewButton(1), Qt::LeftButton);
        QCOMPARE(previews_, QStringList{QStringLiteral("Registre des accidents déclarés")});
        QVERIFY(jobTitles(dir.path()).isEmpty());
        QVERIFY(w.isVisible());
    }

    void errorsShowTheirMessageAndTheWindowGoesOn_data()
    {
        QTest::addColumn<bool>("fromPreview");
        QTest::addColumn<bool>("stdFailure");
        QTest::addColumn<QString>("expected");
        // An ETelmora shows its own message as an Error box, from OK or from preview. Any other
        // exception shows its what() text.
        QTest::newRow("preparing, print")
            << false << false << QStringLiteral("Error: Erreur lors de la préparation du cahier");
        QTest::newRow("preparing, preview")
            << true << false << QStringLiteral("Error: Erreur lors de la préparation du cahier");
        QTest::newRow("other error, print") << false << true << QStringLiteral("Error: disk full");
    }
    void errorsShowTheirMessageAndTheWindowGoesOn()
    {
        QFETCH(bool, fromPreview);
        QFETCH(bool, stdFailure);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        ReportPrinter printer(ReportPrinter::folderPrefix() + dir.path());
        TfrmImpEssai w(&printer);
        w.show();
        if (stdFailure)
            w.stdFailure = true;
        else
            w.failWith = QStringLiteral("Erreur lors de la préparation du cahier");
        w.documentBox(0)->setChecked(true);
        // After the error the window stays open, nothing is previewed and no job is written.
        QTest::mouseClick(fromPreview ? w.previewButton(0) : w.okButton(), Qt::LeftButton);
        QCOMPARE(boxes(), QStringList{expected});
        QVERIFY(w.isVisible());
        QVERIFY(previews_.isEmpty());
        QVERIFY(jobTitles(dir.path()).isEmpty());
    }

    void failingPrinterShowsPrintErrorAndKeepsWindowOpen()
    {
        // The printer is given a name that cannot be found, so printing document 0 fails.
        ReportPrinter printer(QStringLiteral("Imprimante Absente Du Poste"));
        TfrmImpEssai w(&printer);
        w.show();
        w.documentBox(0)->setChecked(true);
        w.documentBox(1)->setChecked(true);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QCOMPARE(boxes(), QStringList{QStringLiteral("Error: Une erreur est survenue pendant l'impression : vérifier "
                                                     "que l'imprimante a été correctement installée")});
        // The failure stops the request before document 1 is built.
        QCOMPARE(w.built.size(), 1); // nothing more of the same request
        QVERIFY(w.isVisible());
    }

    void cancelledDialogStopsTheRequest()
    {
        QTemporaryDir dir;
        ReportPrinter printer(ReportPrinter::folderPrefix() + dir.path());
        QStringList captions;
        // Returning false acts as a cancelled dialog; each caption is recorded.
        ReportPrinter::setDialogHook([&](QPrinter &, const QString &caption, QWidget *) {
            captions << caption;
            return false;
        });
        TfrmImpEssai w(&printer);
        // Asks for a dialog before document 0 with this caption. The refusal ends the whole
        // request, so document 1 is never asked for and nothing is printed.
        w.setPrintDialog(0, QStringLiteral("Impression de la 1° partie"));
        w.show();
        w.documentBox(0)->setChecked(true);
        w.documentBox(1)->setChecked(true);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QCOMPARE(captions, QStringList{QStringLiteral("Impression de la 1° partie")});
        QVERIFY(jobTitles(dir.path()).isEmpty());
        QVERIFY(w.isVisible());
    }

    // Cancel runs the close queries once, and destroying the window afterwards does not run them
    // again. A window that is never shown runs them when it is destroyed.
    void closingClosesTheQueriesOnce()
    {
        ReportPrinter printer;
        int closings = 0;
        {
            TfrmImpEssai w(&printer);
            w.setCloseQueries([&] { ++closings; });
            w.show();
            QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
            QVERIFY(!w.isVisible());
            QCOMPARE(closings, 1);
        }
        QCOMPARE(closings, 1);
        {
            TfrmImpEssai w(&printer); // freed without being shown
            w.setCloseQueries([&] { ++closings; });
        }
        QCOMPARE(closings, 2);
    }

    // Two-digit years: the 100 years that start 70 years before the current year.
    void twoDigitYearWindow_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("read");
        // In 2020 the window is 1950 to 2049, so 50 reads as 1950. In 2021 it is 1951 to 2050, so
        // 50 reads as 2050.
        QTest::newRow("50 in 2020") << QDate(2020, 5, 1) << QStringLiteral("01/01/50") << QDate(1950, 1, 1);
        QTest::newRow("50 in 2021") << QDate(2021, 1, 1) << QStringLiteral("01/01/50") << QDate(2050, 1, 1);
        QTest::newRow("55 in 2025") << QDate(2025, 5, 1) << QStringLiteral("01/01/55") << QDate(1955, 1, 1);
        QTest::newRow("55 in 2026") << QDate(2026, 1, 1) << QStringLiteral("01/01/55") << QDate(2055, 1, 1);
        QTest::newRow("12 in 2025") << QDate(2025, 5, 1) << QStringLiteral("01/01/12") << QDate(2012, 1, 1);
        QTest::newRow("90 in 2025") << QDate(2025, 5, 1) << QStringLiteral("01/01/90") << QDate(1990, 1, 1);
        // An empty mask reads as a null date, not an error.
        QTest::newRow("blank") << QDate(2025, 5, 1) << QStringLiteral("  /  /  ") << QDate();
    }
    void twoDigitYearWindow()
    {
        QFETCH(QDate, today);
        QFETCH(QString, typed);
        QFETCH(QDate, read);
        QCOMPARE(readDateField(typed, today.year()), read);
    }

    void dateFieldTypingAndCaret()
    {
        ReportPrinter printer;
        TfrmImpEssai w(&printer);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        tlm::ui::MaskedDateEdit *med = w.medDebut;
        QVERIFY(med->isBlank());
        QCOMPARE(dateFieldValue(med), QDate());
        // A blank field shows the bare mask.
        QCOMPARE(med->displayText(), QStringLiteral("  /  /  "));
        med->setFocus();
        // With the caret at 0 the typed digits fill the mask from the start and skip the
        // separators: "010150" becomes "01/01/50".
        med->setCursorPosition(0);
        QTest::keyClicks(med, QStringLiteral("010150"));
        QCOMPARE(med->displayText(), QStringLiteral("01/01/50"));
        // Read with the suite's clock: in 2025 the window is 1955..2054.
        tlm::ui::Clock::setFixed(QDateTime(QDate(2025, 5, 1), QTime(10, 0)));
        // dateFieldValue takes the year from Clock, so fixing the clock moves the two-digit
        // window.
        QCOMPARE(dateFieldValue(med), QDate(2050, 1, 1));
        med->setText(QStringLiteral("01/01/55"));
        QCOMPARE(dateFieldValue(med), QDate(1955, 1, 1));
        tlm::ui::Clock::setFixed(QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
        QCOMPARE(dateFieldValue(med), QDate(2055, 1, 1));
        // A click anywhere puts the caret at the start.
        QTest::mouseClick(med, Qt::LeftButton, {}, QPoint(med->width() - 5, med->height() / 2));
        QCOMPARE(med->cursorPosition(), 0);
        // 31 February does not exist, so reading it throws an ETelmora that quotes the text shown.
        med->setText(QStringLiteral("31/02/25"));
        try {
            dateFieldValue(med);
            QFAIL("not a date");
        } catch (const ETelmora &e) {
            QCOMPARE(e.message(), QStringLiteral("'31/02/25' n'est pas une date correcte"));
        }
        med->setDate(QDate(2024, 9, 2));
        // setDate displays the year with two digits.
        QCOMPARE(med->displayText(), QStringLiteral("02/09/24"));
    }
};

QTEST_MAIN(TestImpBase)
#include "test_impbase.moc"
