#pragma once
// Base of the print windows of the main program: one check box and one
// "Aperçu" button per document, "OK" (print the ticked documents in the
// window's order), "Annuler" and "Aide"; date fields; errors shown as the
// application's error and the window stays open; closing closes every query
// of the window's data module.
//
// A print window derives from it, adds its documents and fields, and builds
// each document in buildDocument(): prepare the data (raising ETelmora with
// the step's message), fill the rows and lay the report out.

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "platform/report/PageModel.h"
#include "platform/report/ReportPrinter.h"

class QCheckBox;
class QPushButton;
class QVBoxLayout;
class QGridLayout;

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::reports {

class TfrmImpBase : public QDialog
{
    Q_OBJECT
public:
    // `printer`: the application's report printer (ReportPrinter of the main window).
    TfrmImpBase(tlm::report::ReportPrinter *printer, QWidget *parent = nullptr);
    ~TfrmImpBase() override;

    // A document line: check box (unticked) and its "Aperçu" button, in the
    // window's printing order. Returns the document's number (0, 1, ...).
    int addDocument(const QString &boxName, const QString &caption, const QString &previewName = QString());
    // A labelled date field (read it with dateFieldValue(), ReportConventions.h).
    // Shows a document's line at another row of the list (the printing order stays).
    void setDocumentRow(int doc, int row);
    // A control of the document's own (its date, a sort choice) on its line, after "Aperçu".
    void addDocumentWidget(int doc, QWidget *w);
    // Moves a document's line (box, "Aperçu", its own controls) into another
    // grid of the window, e.g. inside a frame, at that row.
    void placeDocument(int doc, QGridLayout *grid, int row);
    tlm::ui::MaskedDateEdit *addDateField(const QString &name, const QString &label);
    QCheckBox *documentBox(int doc) const;
    QPushButton *previewButton(int doc) const;
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *helpButton() const { return help_; }
    // Where derived windows put their own controls (above the buttons).
    QVBoxLayout *contentLayout() const { return content_; }

    // The warning shown when "OK" is pressed with no document ticked.
    void setNoDocumentWarning(const QString &text) { noDocumentWarning_ = text; }
    // Whether "OK" closes the window once the documents are printed (default yes).
    void setCloseAfterPrint(bool on) { closeAfterPrint_ = on; }
    // This document shows the print dialog, with this caption, before printing.
    void setPrintDialog(int doc, const QString &caption);
    void setHelpTopic(int topic) { helpTopic_ = topic; }
    int helpTopic() const { return helpTopic_; }
    // Closes every open query of the window's data module; run once when the
    // window closes, whatever the way.
    void setCloseQueries(std::function<void()> closeQueries) { closeQueries_ = std::move(closeQueries); }

    // Previews go through this function (tests record them); empty: the preview window.
    using PreviewHook = std::function<void(const tlm::report::PageModel &, int doc)>;
    static void setPreviewHook(PreviewHook hook);

    tlm::report::ReportPrinter *printer() const { return printer_; }

public slots:
    void print();          // "OK"
    void preview(int doc); // "Aperçu"

signals:
    void helpRequested(int topic);

protected:
    // Prepares and lays out a document; nothing when there is nothing to print
    // (the window has shown its message). Throws ETelmora on failure.
    virtual std::optional<tlm::report::PageModel> buildDocument(int doc) = 0;
    // What "OK" prints for a ticked document: by default the document itself,
    // with its print dialog when it has one. A document may print several jobs
    // (a copy, say); a cancelled or failed job ends the request.
    struct PrintJob
    {
        tlm::report::PageModel model;
        bool dialog = false;
        QString dialogCaption;
    };
    virtual std::vector<PrintJob> buildPrintJobs(int doc);
    // Checks made before a preview or a print (dates...); false abandons the
    // request (the check has shown its message).
    virtual bool checkRequest(int doc, bool forPreview) { return true; }
    // After a preview (e.g. the focus back on the start date).
    virtual void afterPreview(int doc) {}
    // After a print request; `printed`: every ticked document went out.
    virtual void afterPrint(bool printed) {}

    void done(int r) override;

private:
    bool runGuarded(const std::function<void()> &work);
    struct Doc
    {
        QCheckBox *box = nullptr;
        QPushButton *preview = nullptr;
        std::vector<QWidget *> extras;
        int row = 0;
        bool dialog = false;
        QString dialogCaption;
    };
    tlm::report::ReportPrinter *printer_;
    std::vector<Doc> docs_;
    QVBoxLayout *content_ = nullptr;
    QGridLayout *documents_ = nullptr;
    QGridLayout *dates_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr, *help_ = nullptr;
    QString noDocumentWarning_;
    bool closeAfterPrint_ = true;
    int helpTopic_ = 0;
    std::function<void()> closeQueries_;
    bool closed_ = false;
};

} // namespace tlm::reports
