// Outputs of a page model: preview, printers, PDF, JSON dump, printer choice.
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "platform/report/Layout.h"
#include "platform/report/Measure.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/report/ReportMessages.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/RotatedLabel.h"
#include "platform/ui/MessageService.h"

using namespace tlm::report;

namespace {

// Builds a landscape report with 12.7 mm side margins, a 30 mm page header, a 6 mm detail band and
// an 8 mm footer, then lays out `rows` records. The tests depend on this exact layout: 60 rows
// must give three pages, and the title's left edge is checked against the 12.7 mm margin.
PageModel sampleDocument(int rows = 60)
{
    ReportDefinition d;
    d.name = QStringLiteral("Registre");
    d.page.orientation = Orientation::Landscape;
    d.page.leftMm = d.page.rightMm = 12.7;
    d.pageHeader.heightMm = 30;
    d.pageHeader.add(textElement(QStringLiteral("ph.titre"), QRectF(0, 0, 150, 8),
                                 QStringLiteral("REGISTRE DES ACCIDENTS"),
                                 FontSpec{QStringLiteral("Arial"), 12, true}));
    // The rotated label enters the header through its `element()`, like any other element, so
    // every output path must also handle a 90° item.
    TRotatedLabel col(QStringLiteral("ph.col"));
    col.setCaption(QStringLiteral("Elève présent la nuit"));
    col.setAngle(90);
    col.position = QPointF(160, 2);
    d.pageHeader.add(col.element());
    d.detail.heightMm = 6;
    d.detail.add(fieldElement(QStringLiteral("d.nom"), QRectF(0, 0, 60, 5), QStringLiteral("NOM")));
    d.detail.add(fieldElement(QStringLiteral("d.n"), QRectF(60, 0, 20, 5), QStringLiteral("N"), {}, Qt::AlignRight));
    // The box starts at the same origin as the two fields and spans their combined 80 mm width and
    // the full 6 mm band height, so it frames each detail row.
    d.detail.add(boxElement(QStringLiteral("d.cadre"), QRectF(0, 0, 80, 6)));
    d.pageFooter.heightMm = 8;
    // `{page}` and `{pages}` are filled in per page; printDialogCanCancel reads "Page 2/3" back
    // from the PDF to find out which pages were printed.
    d.pageFooter.add(systemElement(QStringLiteral("pf.page"), QRectF(200, 0, 60, 6),
                                   QStringLiteral("Page {page}/{pages}"), {}, Qt::AlignRight));
    Rows data;
    // Row i carries NOM "ÉLÈVE i" and N i. The accented text also checks that non-ASCII text comes
    // back out of the PDF.
    for (int i = 0; i < rows; ++i)
        data.push_back(Record{{QStringLiteral("NOM"), QStringLiteral("ÉLÈVE %1").arg(i)}, {QStringLiteral("N"), i}});
    return layoutReport(d, data);
}

// Runs the external pdftotext tool with `-layout`, and "-" sends the text to standard output. The
// exit status is not checked, so if the tool fails or exceeds 30 s this helper still returns what
// was read, and only the caller's `contains` checks fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Compares the entries of one page in two traces, matching them by position, so both renderers
// must emit items in the same order. Tags must match, and each rectangle edge must agree within
// 0.05 mm: for example, left 12.70 against 12.74 passes and 12.70 against 12.76 fails. A failing
// QCOMPARE only returns from this helper, but the failure is still recorded for the calling test.
void compareTraces(const RenderTrace &a, const RenderTrace &b, int page)
{
    std::vector<RenderTrace::Entry> ea, eb;
    for (const auto &e : a.entries)
        if (e.page == page)
            ea.push_back(e);
    for (const auto &e : b.entries)
        if (e.page == page)
            eb.push_back(e);
    QCOMPARE(ea.size(), eb.size());
    for (size_t i = 0; i < ea.size(); ++i) {
        QCOMPARE(ea[i].tag, eb[i].tag);
        const QRectF &r = ea[i].rectMm, &s = eb[i].rectMm;
        QVERIFY2(std::abs(r.left() - s.left()) < 0.05 && std::abs(r.top() - s.top()) < 0.05 &&
                     std::abs(r.width() - s.width()) < 0.05 && std::abs(r.height() - s.height()) < 0.05,
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5 / %6,%7 %8x%9")
                                .arg(ea[i].tag)
                                .arg(r.left())
                                .arg(r.top())
                                .arg(r.width())
                                .arg(r.height())
                                .arg(s.left())
                                .arg(s.top())
                                .arg(s.width())
                                .arg(s.height())));
    }
}

} // namespace

// QtTest fixture: each private slot is one test, `init` runs before each test, and `initTestCase`
// runs once before all of them.
class TestOutput : public QObject
{
    Q_OBJECT
    // Error boxes shown through the message service.
    static QStringList errors()
    {
        // Keeps only the Error-type messages from the service's transcript. This works only
        // because `init` turns recording on and clears the transcript, so each test sees only its
        // own errors.
        QStringList out;
        for (const auto &r : tlm::ui::MessageService::transcript())
            if (r.type == tlm::ui::MsgType::Error)
                out << r.text;
        return out;
    }

private slots:
    // The French locale makes percentages use a decimal comma: the chart legend expects "75,0 %".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    void init()
    {
        // Recording captures message boxes in the transcript. Resetting the dialog hook stops a
        // hook set in printDialogCanCancel from carrying over into later tests.
        tlm::ui::MessageService::setRecording(true);
        tlm::ui::MessageService::clearTranscript();
        ReportPrinter::setDialogHook({});
    }

    // Sends one model to three outputs (PDF, folder printer and preview) and requires every item
    // in the same place on each.
    void previewPrinterAndPdfPlaceItemsAlike()
    {
        QTemporaryDir dir;
        const PageModel model = sampleDocument();
        // At least two pages are needed, because pages 0 and 1 are both compared below.
        QVERIFY(model.pageCount() >= 2);

        RenderTrace pdf;
        QVERIFY(exportPdf(model, dir.filePath(QStringLiteral("doc.pdf")), nullptr, &pdf));
        RenderTrace printed;
        // The folder prefix plus a path makes a printer that writes job files into that folder
        // instead of sending to a device.
        ReportPrinter printer(ReportPrinter::folderPrefix() + dir.filePath(QStringLiteral("out")));
        PrintOptions o;
        o.trace = &printed;
        QCOMPARE(printer.print(model, o), PrintResult::Printed);

        ReportPreview preview(model, &printer);
        preview.resize(1200, 900);
        // The preview is shown and its window waited for before its current page is traced.
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // The preview counts pages from 1 while trace entries count from 0, so preview page 2 is
        // compared with trace page 1.
        preview.setPage(2);
        const RenderTrace shown = preview.traceCurrentPage();

        compareTraces(pdf, printed, 0);
        compareTraces(pdf, printed, 1);
        compareTraces(pdf, shown, 1);
        // And all of them where the page model put them, from the paper's corner.
        for (const auto &e : pdf.entries) {
            // Only the header title on the first page is checked: left 12.7 is the left margin
            // plus the element's x of 0. Both coordinates are measured from the paper's corner,
            // not from the printable area.
            if (e.page != 0 || e.tag != QLatin1String("ph.titre"))
                continue;
            QVERIFY(std::abs(e.rectMm.left() - 12.7) < 0.01 && std::abs(e.rectMm.top() - 6.35) < 0.01);
        }
    }

    void previewNavigatesAndFitsPageWidth()
    {
        const PageModel model = sampleDocument(100);
        ReportPreview preview(model, nullptr);
        preview.resize(1000, 800);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // Page-width zoom is the mode a new preview starts in.
        QCOMPARE(preview.zoomMode(), ReportPreview::Zoom::PageWidth);
        auto *next = preview.findChild<QToolButton *>(QStringLiteral("btnSuivante"));
        auto *last = preview.findChild<QToolButton *>(QStringLiteral("btnDerniere"));
        auto *first = preview.findChild<QToolButton *>(QStringLiteral("btnPremiere"));
        auto *prev = preview.findChild<QToolButton *>(QStringLiteral("btnPrecedente"));
        auto *number = preview.findChild<QSpinBox *>(QStringLiteral("spnPage"));
        QVERIFY(next && last && first && prev && number);
        // A new preview opens on page 1, so the first and previous buttons start out disabled.
        QVERIFY(!first->isEnabled() && !prev->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(preview.currentPage(), 2);
        QTest::mouseClick(last, Qt::LeftButton);
        QCOMPARE(preview.currentPage(), model.pageCount());
        // On the last page the next button is disabled.
        QVERIFY(!next->isEnabled());
        QTest::mouseClick(prev, Qt::LeftButton);
        QCOMPARE(preview.currentPage(), model.pageCount() - 1);
        // Setting the spin box navigates directly, with no button click.
        number->setValue(1);
        QCOMPARE(preview.currentPage(), 1);
        // Zoomed to the page width: the paper fills the visible width.
        const double shownWidth = model.pageSize.width() * preview.pixelsPerUnit();
        // In a 1000-pixel-wide window, the paper's pixel width must fall between 900 and 1000,
        // less than the window because of the window's own chrome.
        QVERIFY(shownWidth > 900 && shownWidth < 1000);
    }

    // The preview opens maximised and fitted to the width it really has, and
    // fits again whenever it is resized.
    void previewFitsTheWidthItOpensWith()
    {
        const PageModel model = sampleDocument(10);
        // Ratio of the paper's pixel width to the scroll area's viewport width; 1.0 means the page
        // exactly fills the visible width.
        auto fitted = [&](ReportPreview *pv) {
            const QWidget *viewport = pv->findChild<QScrollArea *>(QStringLiteral("scrApercu"))->viewport();
            return model.pageSize.width() * pv->pixelsPerUnit() / viewport->width();
        };
        double atOpening = 0;
        bool maximised = false;
        // `showPreview` blocks in a modal loop, so this zero-delay timer runs inside that loop. It
        // inspects the active modal preview, then accepts it so `showPreview` returns. If no
        // preview is modal, the flags keep their defaults and the checks after `showPreview` fail.
        QTimer::singleShot(0, [&] {
            auto *pv = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            if (!pv)
                return;
            QVERIFY(QTest::qWaitForWindowExposed(pv));
            maximised = pv->isMaximized();
            atOpening = fitted(pv);
            pv->accept();
        });
        showPreview(model, nullptr);
        QVERIFY(maximised);
        // The page must never be wider than the viewport (ratio at most 1.0) and may leave at most
        // 2% unused.
        QVERIFY2(atOpening > 0.98 && atOpening <= 1.0, qPrintable(QString::number(atOpening)));

        ReportPreview preview(model, nullptr);
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QVERIFY2(fitted(&preview) > 0.98 && fitted(&preview) <= 1.0, qPrintable(QString::number(fitted(&preview))));
        preview.resize(640, 500);
        // QTRY_VERIFY2 keeps retrying, because the refit after a resize may only happen once the
        // event loop processes the resize.
        QTRY_VERIFY2(fitted(&preview) > 0.98 && fitted(&preview) <= 1.0, qPrintable(QString::number(fitted(&preview))));
    }

    // Folder jobs get four-digit numbers. A job writes a PDF and a JSON dump under the same
    // number.
    void folderPrinterWritesNumberedJobs()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("imprimante"));
        QDir().mkpath(out);
        // A number already used by an earlier job is never overwritten.
        QFile old(out + QStringLiteral("/job-0001.json"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("{}");
        old.close();
        ReportPrinter printer(ReportPrinter::folderPrefix() + out);
        QVERIFY(printer.isFolderPrinter());
        const PageModel model = sampleDocument(10);
        QCOMPARE(printer.print(model), PrintResult::Printed);
        QCOMPARE(printer.lastJobFile(), out + QStringLiteral("/job-0002.pdf"));
        QCOMPARE(printer.print(model), PrintResult::Printed);
        QCOMPARE(printer.lastJobFile(), out + QStringLiteral("/job-0003.pdf"));
        QFile json(out + QStringLiteral("/job-0003.json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        // The JSON dump records the orientation and one entry per page, each with items that carry
        // a tag and their text. Row 3's name must be among the items of page 0.
        const QJsonObject dump = QJsonDocument::fromJson(json.readAll()).object();
        QCOMPARE(dump.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
        const QJsonArray pages = dump.value(QStringLiteral("pages")).toArray();
        QCOMPARE(pages.size(), model.pageCount());
        bool found = false;
        for (const QJsonValue v : pages[0].toObject().value(QStringLiteral("items")).toArray())
            found = found || (v.toObject().value(QStringLiteral("tag")).toString() == QLatin1String("d.nom") &&
                              v.toObject().value(QStringLiteral("text")).toString() == QStringLiteral("ÉLÈVE 3"));
        QVERIFY(found);
        const QString text = pdfText(out + QStringLiteral("/job-0003.pdf"));
        QVERIFY(text.contains(QStringLiteral("REGISTRE DES ACCIDENTS")));
        // With 10 rows, "ÉLÈVE 9" is the last record, so finding it shows the whole report was
        // written out.
        QVERIFY(text.contains(QStringLiteral("ÉLÈVE 9")));
        QVERIFY(errors().isEmpty());
    }

    void missingPrinterShowsPrintErrorAndGoesOn_data()
    {
        QTest::addColumn<QString>("name");
        // Three ways for printing to fail: no system default printer, an unknown printer name, and
        // a folder under /proc that cannot be created, written in the same `dir:` form the setup
        // dialog produces.
        QTest::newRow("system default") << QStringLiteral("Default");
        QTest::newRow("printer not installed") << QStringLiteral("Imprimante Infirmerie Absente");
        QTest::newRow("folder that cannot be made") << QStringLiteral("dir:/proc/telmora-impossible");
    }
    void missingPrinterShowsPrintErrorAndGoesOn()
    {
        QFETCH(QString, name);
        // On a machine with a default printer, the "Default" row would really print, so that row
        // is skipped.
        if (name == QLatin1String("Default") && !QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        ReportPrinter printer(name);
        QCOMPARE(printer.print(sampleDocument(5)), PrintResult::Failed);
        // Exactly one error box, with this French text, whichever of the three causes applies.
        QCOMPARE(errors(), QStringList{QStringLiteral("Une erreur est survenue pendant l'impression : vérifier que "
                                                      "l'imprimante a été correctement installée")});
        // The program goes on: the same printer object prints once set right.
        QTemporaryDir dir;
        // Renaming the printer is enough to recover. The error count stays at 1, so the successful
        // print adds no message.
        printer.setPrinterName(ReportPrinter::folderPrefix() + dir.path());
        QCOMPARE(printer.print(sampleDocument(5)), PrintResult::Printed);
        QCOMPARE(errors().size(), 1);
    }

    void printDialogCanCancel()
    {
        QTemporaryDir dir;
        ReportPrinter printer(ReportPrinter::folderPrefix() + dir.path());
        QStringList captions;
        bool accept = false;
        // The hook stands in for the print dialog: it receives the QPrinter, the caption and the
        // parent, and returning false cancels the print.
        ReportPrinter::setDialogHook([&](QPrinter &, const QString &caption, QWidget *) {
            captions << caption;
            return accept;
        });
        PrintOptions o;
        o.showDialog = true;
        o.dialogCaption = QStringLiteral("Impression de la 1° partie");
        QCOMPARE(printer.print(sampleDocument(5), o), PrintResult::Cancelled);
        // A cancelled print leaves the output folder empty.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        accept = true;
        QCOMPARE(printer.print(sampleDocument(5), o), PrintResult::Printed);
        // Each request for the dialog passes the caption from the options to the hook.
        QCOMPARE(captions, QStringList({o.dialogCaption, o.dialogCaption}));
        // Without the dialog asked for, none is shown.
        QCOMPARE(printer.print(sampleDocument(5)), PrintResult::Printed);
        // The caption count is still 2, so printing without `showDialog` never called the hook.
        QCOMPARE(captions.size(), 2);
        // The pages chosen in the dialog are the pages printed.
        ReportPrinter::setDialogHook([](QPrinter &p, const QString &, QWidget *) {
            p.setFromTo(2, 2);
            return true;
        });
        const PageModel three = sampleDocument(60);
        // 60 rows in this layout fill exactly three pages.
        QCOMPARE(three.pageCount(), 3);
        QCOMPARE(printer.print(three, o), PrintResult::Printed);
        const QString text = pdfText(printer.lastJobFile());
        QVERIFY(text.contains(QStringLiteral("Page 2/3")));
        // Only page 2 is printed, yet its footer still shows "/3", so `{pages}` counts the whole
        // report, not just the pages printed.
        QVERIFY(!text.contains(QStringLiteral("Page 1/3")) && !text.contains(QStringLiteral("Page 3/3")));
    }

    void printerChoice()
    {
        {
            // The given name is selected as it stands.
            PrinterSetupDialog dlg(QStringLiteral("dir:/srv/impressions"));
            QCOMPARE(dlg.selectedPrinter(), QStringLiteral("dir:/srv/impressions"));
            // List index 0 is the default-printer entry, reported as "Default".
            dlg.printerList()->setCurrentIndex(0);
            QCOMPARE(dlg.selectedPrinter(), QStringLiteral("Default"));
            // Adding a folder selects it under the `dir:` prefix.
            dlg.addFolder(QStringLiteral("/tmp/x"));
            QCOMPARE(dlg.selectedPrinter(), QStringLiteral("dir:/tmp/x"));
        }
        // An empty name falls back to the default entry, whose displayed text is in French.
        PrinterSetupDialog blank{QString()};
        QCOMPARE(blank.selectedPrinter(), QStringLiteral("Default"));
        QCOMPARE(blank.printerList()->currentText(), QStringLiteral("Imprimante par défaut"));
    }

    // Values 6, 2 and 0 give one bar each, with widths in proportion to the values (6/2 = 3) and
    // zero width for 0. Legend percentages are shares of the total of 8: 6/8 = 75,0 % and 0/8 =
    // 0,0 %.
    void barChartHasBarsValueMarksAndLegend()
    {
        ReportDefinition d;
        d.page.orientation = Orientation::Landscape;
        Element chart;
        chart.tag = QStringLiteral("chart");
        chart.kind = ElementKind::BarChart;
        chart.rectMm = QRectF(0, 0, 270, 150);
        chart.chart.title = QStringLiteral("Statistiques LIAISONS (élèves)");
        chart.chart.seriesName = QStringLiteral("Liaison(s) après passage");
        chart.chart.labels = {QStringLiteral("Famille avisée"), QStringLiteral("Médecin"),
                              QStringLiteral("Appel 15 ou 18")};
        chart.chart.values = {6, 2, 0};
        d.title.heightMm = 150;
        d.title.add(chart);
        const PageModel m = layoutReport(d, {});
        const auto bars = m.find(QStringLiteral("chart.bar"));
        const auto values = m.find(QStringLiteral("chart.value"));
        const auto legend = m.find(QStringLiteral("chart.legend"));
        QCOMPARE(int(bars.size()), 3);
        QCOMPARE(values[0]->text, QStringLiteral("6"));
        QCOMPARE(values[2]->text, QStringLiteral("0"));
        QCOMPARE(bars[2]->rect.width(), 0.0);
        QVERIFY(std::abs(bars[0]->rect.width() / bars[1]->rect.width() - 3.0) < 1e-6);
        // Horizontal bars, one under the other, each marked at its end.
        QVERIFY(bars[1]->rect.top() > bars[0]->rect.bottom());
        QVERIFY(values[0]->rect.left() >= bars[0]->rect.right());
        QCOMPARE(legend[0]->text, QStringLiteral("Famille avisée  75,0 %"));
        QCOMPARE(legend[2]->text, QStringLiteral("Appel 15 ou 18  0,0 %"));
        QCOMPARE(m.find(QStringLiteral("chart.series"))[0]->text, QStringLiteral("Liaison(s) après passage"));

        // The same chart fed by the child rows of each row, one page per row.
        Element fed = chart;
        fed.chart.labels.clear();
        fed.chart.values.clear();
        fed.chart.childSet = QStringLiteral("BARRES");
        fed.chart.labelField = QStringLiteral("LIB");
        fed.chart.valueField = QStringLiteral("SOMME");
        ReportDefinition pages;
        pages.page.orientation = Orientation::Landscape;
        Group perChart;
        perChart.keyField = QStringLiteral("PAGE");
        // Grouping on PAGE with `newPage` set puts each record, and so each chart, on its own
        // page.
        perChart.newPage = true;
        pages.groups.push_back(perChart);
        pages.detail.heightMm = 150;
        pages.detail.add(fed);
        // Row p gets p+1 children with SOMME = 2k+1: page 0 gets one bar with value 1, and page 1
        // gets two bars with values 1 and 3, which is why its second value mark reads "3".
        Rows rows(2);
        for (int p = 0; p < 2; ++p) {
            rows[size_t(p)].set(QStringLiteral("PAGE"), p);
            auto &bars = rows[size_t(p)].addChildSet(QStringLiteral("BARRES"));
            for (int k = 0; k <= p; ++k)
                bars.push_back(Record{{QStringLiteral("LIB"), QStringLiteral("Siège %1").arg(k)},
                                      {QStringLiteral("SOMME"), 2 * k + 1}});
        }
        const PageModel two = layoutReport(pages, rows);
        QCOMPARE(two.pageCount(), 2);
        QCOMPARE(int(two.pages[0].find(QStringLiteral("chart.bar")).size()), 1);
        QCOMPARE(int(two.pages[1].find(QStringLiteral("chart.bar")).size()), 2);
        QCOMPARE(two.pages[1].find(QStringLiteral("chart.value"))[1]->text, QStringLiteral("3"));
    }
};

QTEST_MAIN(TestOutput)
#include "test_output.moc"
