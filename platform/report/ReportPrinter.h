#pragma once
// The application's report printer.
//
// Printer names:
//   "Default"      the system's default printer;
//   "dir:<folder>" a folder pseudo-printer: each job is written to the folder
//                  as job-NNNN.pdf with its page model job-NNNN.json
//                  (numbered from 0001, never overwriting), for machines
//                  without a printer and for tests;
//   anything else  the name of an installed printer.
// A missing or failing printer shows the printing error through the message
// service and the program goes on.

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/report/PageModel.h"
#include "platform/report/Render.h"

class QPrinter;
class QWidget;

namespace tlm::report {

struct PrintOptions
{
    bool showDialog = false; // the print dialog before printing
    QString dialogCaption;
    QWidget *parent = nullptr;
    RenderTrace *trace = nullptr; // where each item went on the paper
};

enum class PrintResult {
    Printed,
    Cancelled,
    Failed
};

class ReportPrinter
{
public:
    static QString defaultName() { return QStringLiteral("Default"); }
    static QString folderPrefix() { return QStringLiteral("dir:"); }

    explicit ReportPrinter(const QString &printerName = defaultName());

    QString printerName() const { return name_; }
    void setPrinterName(const QString &name);
    bool isFolderPrinter() const;
    QString folder() const; // folder pseudo-printer only

    // Prints every page of the model (or the pages chosen in the dialog).
    PrintResult print(const PageModel &model, const PrintOptions &options = {});

    QString lastJobFile() const { return lastJob_; } // folder pseudo-printer: the PDF written
    QString lastError() const { return lastError_; }

    // Names of the installed printers.
    static QStringList installedPrinters();

    // The print dialog; tests replace it (return false to cancel). An empty
    // function restores Qt's print dialog.
    using DialogHook = std::function<bool(QPrinter &printer, const QString &caption, QWidget *parent)>;
    static void setDialogHook(DialogHook hook);

private:
    PrintResult fail(const QString &why);
    PrintResult printToFolder(const PageModel &model, int fromPage, int toPage, RenderTrace *trace);
    QString name_;
    QString lastJob_;
    QString lastError_;
};

} // namespace tlm::report
