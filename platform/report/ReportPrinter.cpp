/*
 * Prints a page model either to an installed printer through QPrinter, or, for names with the
 * folder prefix, to numbered PDF and JSON files in a folder. print picks the route and, when
 * asked, runs the print dialog or a hook that replaces it. Every failure goes through fail, which
 * records the reason in lastError_ and shows the printing error box. Each print starts by clearing
 * lastJob_ and lastError_.
 */
#include "platform/report/ReportPrinter.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/report/Render.h"
#include "platform/report/ReportMessages.h"

namespace tlm::report {

namespace {
ReportPrinter::DialogHook &dialogHook()
{
    // A function-local static, so one hook is shared by every ReportPrinter; it starts empty.
    static ReportPrinter::DialogHook h;
    return h;
}

bool runDialog(QPrinter &printer, const QString &caption, QWidget *parent)
{
    // A set hook replaces Qt's dialog entirely, and its return value decides whether printing goes
    // on.
    if (dialogHook())
        return dialogHook()(printer, caption, parent);
    QPrintDialog dlg(&printer, parent);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    return dlg.exec() == QDialog::Accepted;
}

void setupPrinter(QPrinter &printer, const PageModel &model)
{
    // Full page with zero margins makes the coordinates start at the paper's corner, not at the
    // printable area.
    printer.setFullPage(true);
    printer.setDocName(model.name);
    printer.setPageLayout(
        QPageLayout(QPageSize(model.setup.size),
                    model.setup.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0)));
}
} // namespace

ReportPrinter::ReportPrinter(const QString &printerName)
{
    setPrinterName(printerName);
}

void ReportPrinter::setPrinterName(const QString &name)
{
    // Blank or whitespace-only names fall back to "Default"; others are stored trimmed, e.g. "
    // dir:out " becomes "dir:out".
    name_ = name.trimmed().isEmpty() ? defaultName() : name.trimmed();
}

bool ReportPrinter::isFolderPrinter() const
{
    // The prefix is matched in any case, so "DIR:out" is also a folder printer.
    return name_.startsWith(folderPrefix(), Qt::CaseInsensitive);
}

QString ReportPrinter::folder() const
{
    // A bare "dir:" yields an empty folder, which printToFolder reports as a failure.
    return isFolderPrinter() ? name_.mid(folderPrefix().size()) : QString();
}

QStringList ReportPrinter::installedPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

void ReportPrinter::setDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

PrintResult ReportPrinter::fail(const QString &why)
{
    lastError_ = why;
    showReportError(printErrorText());
    return PrintResult::Failed;
}

PrintResult ReportPrinter::print(const PageModel &model, const PrintOptions &options)
{
    lastJob_.clear();
    lastError_.clear();
    if (isFolderPrinter()) {
        // Without a dialog both stay 0, the values QPrinter reports when no page range is chosen.
        int from = 0, to = 0;
        if (options.showDialog) {
            // This PDF printer only carries the page range the dialog returns; nothing is printed
            // through it.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            setupPrinter(printer, model);
            printer.setFromTo(0, 0);
            if (!runDialog(printer, options.dialogCaption, options.parent))
                return PrintResult::Cancelled;
            from = printer.fromPage();
            to = printer.toPage();
        }
        return printToFolder(model, from, to, options.trace);
    }

    // "Default" in any case means the system default printer; any other name is looked up, and a
    // missing printer gives a null info.
    const QPrinterInfo info = name_.compare(defaultName(), Qt::CaseInsensitive) == 0 ? QPrinterInfo::defaultPrinter()
                                                                                     : QPrinterInfo::printerInfo(name_);
    if (info.isNull())
        return fail(QStringLiteral("no printer named %1").arg(name_));
    QPrinter printer(info, QPrinter::HighResolution);
    setupPrinter(printer, model);
    // The dialog may change the printer and its page range, which paintPages receives below.
    if (options.showDialog && !runDialog(printer, options.dialogCaption, options.parent))
        return PrintResult::Cancelled;
    QPainter p;
    if (!p.begin(&printer))
        return fail(QStringLiteral("the printer cannot start"));
    // The scale is the device dpi over the model dpi, and the callback starts a new sheet between
    // pages.
    paintPages(p, model, printer.fromPage(), printer.toPage(), printer.logicalDpiX() / model.dpi,
               [&] { return printer.newPage(); }, options.trace);
    const bool ended = p.end();
    // An error is checked before an abort, so a job that both failed and aborted counts as Failed.
    if (!ended || printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("the printer reported an error"));
    if (printer.printerState() == QPrinter::Aborted)
        return PrintResult::Cancelled;
    return PrintResult::Printed;
}

PrintResult ReportPrinter::printToFolder(const PageModel &model, int fromPage, int toPage, RenderTrace *trace)
{
    const QString dir = folder();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return fail(QStringLiteral("folder printer: cannot create %1").arg(dir));
    // Reserve the next free number: the PDF is created exclusively, so two
    // programs printing into the same folder never share a number.
    for (int n = 1; n < 100000; ++n) {
        // The number is padded to 4 digits, e.g. 7 becomes job-0007.
        const QString base = QDir(dir).filePath(QStringLiteral("job-%1").arg(n, 4, 10, QLatin1Char('0')));
        // A number whose JSON exists stays taken even if its PDF is gone.
        if (QFile::exists(base + QStringLiteral(".json")))
            continue;
        QFile pdf(base + QStringLiteral(".pdf"));
        // NewOnly fails on an existing PDF, so a number already taken moves on to the next one;
        // any other open failure stops the job.
        if (!pdf.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (pdf.exists())
                continue;
            return fail(QStringLiteral("folder printer: cannot write in %1").arg(dir));
        }
        {
            // The writer lives in its own block, so the PDF is finished before the file is closed
            // and checked.
            QPdfWriter writer(&pdf);
            setupPdfWriter(writer, model);
            if (!writePdf(writer, model, fromPage, toPage, trace)) {
                // Removing the partial PDF frees the number again.
                pdf.remove();
                return fail(QStringLiteral("folder printer: cannot write %1").arg(pdf.fileName()));
            }
        }
        pdf.close();
        // The JSON is written only after the PDF closed without error; if the JSON fails, the PDF
        // stays on disk.
        if (pdf.error() != QFileDevice::NoError || !model.writeJson(base + QStringLiteral(".json")))
            return fail(QStringLiteral("folder printer: cannot write %1").arg(pdf.fileName()));
        lastJob_ = pdf.fileName();
        return PrintResult::Printed;
    }
    // Reached only when numbers 1 to 99999 are all taken.
    return fail(QStringLiteral("folder printer: no free job number in %1").arg(dir));
}

} // namespace tlm::report
