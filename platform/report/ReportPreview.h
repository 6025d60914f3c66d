#pragma once
// The preview window: opens maximised, zoomed to the page width, with page
// navigation (first, previous, next, last, page number), zoom and print.

#include <QDialog>

#include "platform/report/PageModel.h"
#include "platform/report/Render.h"
#include "platform/report/ReportPrinter.h"

class QComboBox;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QLabel;

namespace tlm::report {

class PreviewPage;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    enum class Zoom {
        PageWidth,
        WholePage,
        Actual
    };

    // `printer` may be null (no print button).
    ReportPreview(const PageModel &model, ReportPrinter *printer, QWidget *parent = nullptr,
                  const PrintOptions &printOptions = {});
    ~ReportPreview() override;

    const PageModel &model() const { return model_; }
    int currentPage() const { return page_; } // 1-based
    void setPage(int page);
    Zoom zoomMode() const { return zoom_; }
    void setZoomMode(Zoom z);
    double pixelsPerUnit() const; // screen pixels per page-model unit

    // Draws the current page as shown and reports where each item went.
    RenderTrace traceCurrentPage() const;

public slots:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void printReport();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    PageModel model_;
    ReportPrinter *printer_;
    PrintOptions printOptions_;
    int page_ = 1;
    Zoom zoom_ = Zoom::PageWidth;
    QScrollArea *scroll_ = nullptr;
    PreviewPage *view_ = nullptr;
    QSpinBox *pageBox_ = nullptr;
    QLabel *pageCount_ = nullptr;
    QComboBox *zoomBox_ = nullptr;
    QToolButton *first_ = nullptr, *prev_ = nullptr, *next_ = nullptr, *last_ = nullptr, *print_ = nullptr;
};

// Shows the preview modally, maximised.
void showPreview(const PageModel &model, ReportPrinter *printer, QWidget *parent = nullptr,
                 const PrintOptions &printOptions = {});

} // namespace tlm::report
