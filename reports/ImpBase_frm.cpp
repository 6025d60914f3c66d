/*
 * Implements the print dialog shared by the report windows. Documents are kept as Doc records in
 * docs_, indexed by the number that addDocument returns, and that index is also the printing
 * order. "OK" runs print(), which walks the ticked documents through buildPrintJobs, then
 * buildDocument, then the printer. "Aperçu" runs preview(), which builds one document and hands it
 * to the hook or the preview window. Both go through runGuarded, which shows errors and keeps the
 * window open. The close-queries callback runs once, from done() or from the destructor, with
 * closed_ as the shared guard.
 */
#include "reports/ImpBase_frm.h"

#include "core/ProgramLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ETelmora.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/MaskedDateEdit.h"
#include "reports/ReportConventions.h"

namespace tlm::reports {

using tlm::report::PageModel;
using tlm::report::PrintOptions;
using tlm::report::PrintResult;

namespace {
TfrmImpBase::PreviewHook &previewHook()
{
    // The function-local static makes one hook for every window, and it can be set before any
    // window exists. It is empty by default.
    static TfrmImpBase::PreviewHook h;
    return h;
}
} // namespace

void TfrmImpBase::setPreviewHook(PreviewHook hook)
{
    previewHook() = std::move(hook);
}

TfrmImpBase::TfrmImpBase(tlm::report::ReportPrinter *printer, QWidget *parent) : QDialog(parent), printer_(printer)
{
    setModal(true);
    auto *main = new QVBoxLayout(this);
    // The grids stack from top to bottom: date fields, document lines, the derived window's
    // content, then the buttons.
    dates_ = new QGridLayout;
    main->addLayout(dates_);
    documents_ = new QGridLayout;
    main->addLayout(documents_);
    content_ = new QVBoxLayout;
    main->addLayout(content_);
    auto *buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("bbtOk"));
    // As the default button, "OK" answers the Enter key, which runs print().
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Annuler"), this);
    cancel_->setObjectName(QStringLiteral("bbtAnnuler"));
    help_ = new QPushButton(QStringLiteral("Aide"), this);
    help_->setObjectName(QStringLiteral("bbtAide"));
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    main->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &TfrmImpBase::print);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] { emit helpRequested(helpTopic_); });
}

TfrmImpBase::~TfrmImpBase()
{
    // This covers a window destroyed without passing through done(). closed_ keeps the queries
    // from being closed twice.
    if (!closed_ && closeQueries_) {
        closed_ = true;
        closeQueries_();
    }
}

int TfrmImpBase::addDocument(const QString &boxName, const QString &caption, const QString &previewName)
{
    const int doc = int(docs_.size());
    Doc d;
    d.box = new QCheckBox(caption, this);
    d.box->setObjectName(boxName);
    d.box->setChecked(false);
    d.preview = new QPushButton(QStringLiteral("Aperçu"), this);
    // The default name appends "Apercu" to the box name, so "cbxAnneeEnCours" gets
    // "cbxAnneeEnCoursApercu".
    d.preview->setObjectName(previewName.isEmpty() ? boxName + QStringLiteral("Apercu") : previewName);
    d.row = doc;
    documents_->addWidget(d.box, doc, 0);
    documents_->addWidget(d.preview, doc, 1);
    // The lambda captures the document number rather than a pointer into docs_, so it stays valid
    // when push_back reallocates the vector.
    connect(d.preview, &QPushButton::clicked, this, [this, doc] { preview(doc); });
    docs_.push_back(d);
    return doc;
}

void TfrmImpBase::setDocumentRow(int doc, int row)
{
    // at() throws std::out_of_range for a number that addDocument never returned.
    Doc &d = docs_.at(size_t(doc));
    d.row = row;
    documents_->removeWidget(d.box);
    documents_->removeWidget(d.preview);
    documents_->addWidget(d.box, row, 0);
    documents_->addWidget(d.preview, row, 1);
    for (size_t i = 0; i < d.extras.size(); ++i) {
        documents_->removeWidget(d.extras[i]);
        // Extras keep their order in columns 2, 3 and so on, the same columns addDocumentWidget
        // gives them.
        documents_->addWidget(d.extras[i], row, int(i) + 2);
    }
}

void TfrmImpBase::addDocumentWidget(int doc, QWidget *w)
{
    Doc &d = docs_.at(size_t(doc));
    w->setParent(this);
    d.extras.push_back(w);
    // The column is counted after the push, so the first extra goes to column 2 (right of
    // "Aperçu") and the second to column 3.
    documents_->addWidget(w, d.row, int(d.extras.size()) + 1);
}

void TfrmImpBase::placeDocument(int doc, QGridLayout *grid, int row)
{
    Doc &d = docs_.at(size_t(doc));
    d.row = row;
    std::vector<QWidget *> line{d.box, d.preview};
    line.insert(line.end(), d.extras.begin(), d.extras.end());
    // The box, the preview button and the extras go to columns 0, 1, 2 and onwards of the target
    // grid.
    for (size_t i = 0; i < line.size(); ++i) {
        documents_->removeWidget(line[i]);
        grid->addWidget(line[i], row, int(i));
    }
}

tlm::ui::MaskedDateEdit *TfrmImpBase::addDateField(const QString &name, const QString &label)
{
    auto *edit = new tlm::ui::MaskedDateEdit(this);
    edit->setObjectName(name);
    auto *l = new QLabel(label, this);
    l->setBuddy(edit);
    // Each new date field goes on a row below the fields already placed.
    const int row = dates_->rowCount();
    dates_->addWidget(l, row, 0);
    dates_->addWidget(edit, row, 1);
    return edit;
}

QCheckBox *TfrmImpBase::documentBox(int doc) const
{
    return docs_.at(size_t(doc)).box;
}

QPushButton *TfrmImpBase::previewButton(int doc) const
{
    return docs_.at(size_t(doc)).preview;
}

void TfrmImpBase::setPrintDialog(int doc, const QString &caption)
{
    docs_.at(size_t(doc)).dialog = true;
    docs_.at(size_t(doc)).dialogCaption = caption;
}

bool TfrmImpBase::runGuarded(const std::function<void()> &work)
{
    // The application's handler for errors of a print window: the message in
    // an error box, its cause in the program's log, and the window goes on.
    try {
        // Returns true only when work finishes without throwing. An ETelmora is shown as it is,
        // and any other std::exception is shown with its what() text decoded from the local 8-bit
        // encoding. Other exception types are not caught here.
        work();
        return true;
    } catch (const ETelmora &e) {
        core::showFailure(e);
    } catch (const std::exception &e) {
        core::showFailure(ETelmora(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

void TfrmImpBase::preview(int doc)
{
    runGuarded([&] {
        // forPreview is true here. A refused check or an empty model shows nothing.
        if (!checkRequest(doc, true))
            return;
        std::optional<PageModel> model = buildDocument(doc);
        if (model) {
            if (previewHook()) {
                previewHook()(*model, doc);
            } else {
                PrintOptions o;
                o.dialogCaption = docs_[size_t(doc)].dialogCaption;
                tlm::report::showPreview(*model, printer_, this, o);
            }
        }
    });
    // This runs after a failed check or an error too, so the derived window can move the focus
    // back in every case.
    afterPreview(doc);
}

void TfrmImpBase::print()
{
    bool any = false;
    for (const Doc &d : docs_)
        any = any || d.box->isChecked();
    // The warning comes before checkRequest, so no check ever runs for a request with nothing
    // ticked.
    if (!any) {
        showWarningBox(noDocumentWarning_);
        return;
    }
    bool complete = false;
    runGuarded([&] {
        // -1 stands for the whole request rather than one document.
        if (!checkRequest(-1, false))
            return;
        for (size_t i = 0; i < docs_.size(); ++i) {
            if (!docs_[i].box->isChecked())
                continue;
            for (const PrintJob &job : buildPrintJobs(int(i))) {
                PrintOptions o;
                o.showDialog = job.dialog;
                o.dialogCaption = job.dialogCaption;
                o.parent = this;
                // A cancelled dialog or a failed printer (its error already shown)
                // stops the request; the window stays open.
                if (printer_->print(job.model, o) != PrintResult::Printed)
                    return;
            }
        }
        // This is reached only when every job of every ticked document returned Printed.
        complete = true;
    });
    // afterPrint gets false after an error, a refused check or a stopped job. The window closes
    // only on a complete print, and only when closeAfterPrint_ is set.
    afterPrint(complete);
    if (complete && closeAfterPrint_)
        accept();
}

std::vector<TfrmImpBase::PrintJob> TfrmImpBase::buildPrintJobs(int doc)
{
    std::vector<PrintJob> jobs;
    std::optional<PageModel> model = buildDocument(doc);
    // The default gives one job or none. A document whose build returns nothing is skipped, and
    // printing goes on with the next ticked document.
    if (model)
        jobs.push_back({std::move(*model), docs_[size_t(doc)].dialog, docs_[size_t(doc)].dialogCaption});
    return jobs;
}

void TfrmImpBase::done(int r)
{
    // accept, reject and the other close paths all pass through done(). closed_ makes the queries
    // close only once, whether here or in the destructor.
    if (!closed_) {
        closed_ = true;
        if (closeQueries_)
            closeQueries_();
    }
    QDialog::done(r);
}

} // namespace tlm::reports
