/*
 * Shows a page model in a modal dialog: a toolbar drives the current page and zoom mode, and one
 * PreviewPage widget inside a scroll area draws the chosen page. Every change of page or zoom goes
 * through refresh. refresh syncs the spin box and combo box without re-emitting their signals,
 * enables the navigation buttons and resizes the page widget to the scale from pixelsPerUnit. The
 * page widget refers to the dialog's own PageModel member. A resize filter on the viewport
 * recomputes the fitted zooms, and printing hands the model to the ReportPrinter with its dialog
 * shown.
 */
#include "platform/report/ReportPreview.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tlm::report {

class PreviewPage : public QWidget
{
public:
    PreviewPage(const PageModel &model, QWidget *parent) : QWidget(parent), model_(model)
    {
        setObjectName(QStringLiteral("pagePreview"));
        setAutoFillBackground(false);
    }
    void setPage(int index, double pixelsPerUnit)
    {
        index_ = index;
        ppu_ = pixelsPerUnit;
        // The widget is the paper plus a kMargin frame on every side; e.g. a page 2100 units wide
        // at 0.4 pixels per unit gives 840 + 12 = 852 pixels, and the fixed size lets the scroll
        // area scroll it.
        const QSize s(int(model_.pageSize.width() * ppu_) + 2 * kMargin,
                      int(model_.pageSize.height() * ppu_) + 2 * kMargin);
        setFixedSize(s);
        update();
    }
    // Paints a grey shadow offset by 3 pixels, then white paper over it, then the page at the
    // paper's corner; paintEvent passes no trace, while traceCurrentPage passes one to collect
    // item positions.
    void render(QPainter &p, RenderTrace *trace) const
    {
        const QRectF paper(kMargin, kMargin, model_.pageSize.width() * ppu_, model_.pageSize.height() * ppu_);
        p.fillRect(paper.translated(3, 3), QColor(0x60, 0x60, 0x60));
        p.fillRect(paper, Qt::white);
        paintPage(p, model_, index_, ppu_, paper.topLeft(), trace);
    }
    static constexpr int kMargin = 6;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().dark());
        render(p, nullptr);
    }

private:
    const PageModel &model_;
    int index_ = 0;
    double ppu_ = 0.1;
};

namespace {
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}
} // namespace

ReportPreview::ReportPreview(const PageModel &model, ReportPrinter *printer, QWidget *parent,
                             const PrintOptions &printOptions)
    : QDialog(parent), model_(model), printer_(printer), printOptions_(printOptions)
{
    setObjectName(QStringLiteral("frmApercu"));
    setWindowTitle(QStringLiteral("Aperçu avant impression") +
                   (model_.name.isEmpty() ? QString() : QStringLiteral(" - ") + model_.name));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto *bar = new QHBoxLayout;
    print_ = toolButton(this, QStringLiteral("btnImprimer"), QStringLiteral("Imprimer"), QStringLiteral("Imprimer"));
    // Without a printer the button stays disabled; printReport also returns early on a null
    // printer.
    print_->setEnabled(printer_ != nullptr);
    first_ = toolButton(this, QStringLiteral("btnPremiere"), QStringLiteral("|<"), QStringLiteral("Première page"));
    prev_ = toolButton(this, QStringLiteral("btnPrecedente"), QStringLiteral("<"), QStringLiteral("Page précédente"));
    next_ = toolButton(this, QStringLiteral("btnSuivante"), QStringLiteral(">"), QStringLiteral("Page suivante"));
    last_ = toolButton(this, QStringLiteral("btnDerniere"), QStringLiteral(">|"), QStringLiteral("Dernière page"));
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("spnPage"));
    // A model with no pages still gets the range 1..1, so the spin box always holds a valid value,
    // while the label below shows the real count.
    pageBox_->setRange(1, std::max(1, model_.pageCount()));
    pageCount_ = new QLabel(QStringLiteral("/ %1").arg(model_.pageCount()), this);
    pageCount_->setObjectName(QStringLiteral("lblPages"));
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("cbxZoom"));
    zoomBox_->addItems({QStringLiteral("Largeur de page"), QStringLiteral("Page entière"), QStringLiteral("100 %")});
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("btnFermer"));
    close->setText(QStringLiteral("Fermer"));
    close->setAutoRaise(true);
    bar->addWidget(print_);
    bar->addSpacing(12);
    bar->addWidget(first_);
    bar->addWidget(prev_);
    bar->addWidget(pageBox_);
    bar->addWidget(pageCount_);
    bar->addWidget(next_);
    bar->addWidget(last_);
    bar->addSpacing(12);
    bar->addWidget(zoomBox_);
    bar->addStretch();
    bar->addWidget(close);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrApercu"));
    // The page width is measured inside the vertical scroll bar, which stays
    // so that the width does not change under the fit.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The page widget keeps a reference to model_, so it must not outlive this dialog; as a child
    // of the scroll area it is deleted with it.
    view_ = new PreviewPage(model_, scroll_);
    scroll_->setWidget(view_);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(bar);
    lay->addWidget(scroll_, 1);

    connect(print_, &QToolButton::clicked, this, &ReportPreview::printReport);
    connect(first_, &QToolButton::clicked, this, &ReportPreview::firstPage);
    connect(prev_, &QToolButton::clicked, this, &ReportPreview::previousPage);
    connect(next_, &QToolButton::clicked, this, &ReportPreview::nextPage);
    connect(last_, &QToolButton::clicked, this, &ReportPreview::lastPage);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    // refresh sets the spin box under a signal blocker, so this connection fires only for user
    // edits and cannot loop.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { setPage(v); });
    // Zoom(i) relies on the items being added in the enum's order: page width, whole page, then
    // 100 %.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int i) { setZoomMode(Zoom(i)); });
    // The fit is computed on the viewport's real size, whenever it changes
    // (the dialog's own resize comes before its layout has placed the viewport).
    scroll_->viewport()->installEventFilter(this);
    resize(900, 700);
    // This first refresh uses the viewport's provisional size; the resize filter refreshes again
    // once the layout has placed it.
    refresh();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setPage(int page)
{
    // Out-of-range requests are clamped; e.g. nextPage on page 5 of 5 asks for 6, gets 5, and
    // returns here because nothing changed.
    page = std::clamp(page, 1, std::max(1, model_.pageCount()));
    // The spin box check lets a call with the same page still correct a box showing another value.
    if (page == page_ && pageBox_->value() == page)
        return;
    page_ = page;
    refresh();
}

void ReportPreview::setZoomMode(Zoom z)
{
    zoom_ = z;
    refresh();
}

double ReportPreview::pixelsPerUnit() const
{
    // Pixels per unit at real size; e.g. a 96 dpi screen and a 600 dpi model give 0.16.
    const double screen = logicalDpiX() / model_.dpi; // real size
    const QSize vp = scroll_->viewport()->size();
    switch (zoom_) {
    case Zoom::PageWidth:
        // The fit leaves room for both frame margins; e.g. an 880 pixel viewport and a 4960 unit
        // page give 868 / 4960 = 0.175. The 0.01 floor keeps the page widget from collapsing in a
        // tiny viewport.
        return std::max(0.01, (vp.width() - 2 * PreviewPage::kMargin) / model_.pageSize.width());
    case Zoom::WholePage:
        // The whole page must fit both ways, so the smaller of the width and height scales wins.
        return std::max(0.01, std::min((vp.width() - 2 * PreviewPage::kMargin) / model_.pageSize.width(),
                                       (vp.height() - 2 * PreviewPage::kMargin) / model_.pageSize.height()));
    case Zoom::Actual:
        return screen;
    }
    // Reached only for a value outside the enum.
    return screen;
}

void ReportPreview::refresh()
{
    const int n = model_.pageCount();
    {
        // The blockers stop these updates from calling setPage or setZoomMode again.
        QSignalBlocker b(pageBox_);
        pageBox_->setValue(page_);
    }
    {
        QSignalBlocker b(zoomBox_);
        zoomBox_->setCurrentIndex(int(zoom_));
    }
    first_->setEnabled(page_ > 1);
    prev_->setEnabled(page_ > 1);
    // On the last page, next and last are disabled; with zero pages page_ is 1 > 0, so all four
    // buttons are off.
    next_->setEnabled(page_ < n);
    last_->setEnabled(page_ < n);
    // The page widget counts pages from 0, the dialog from 1.
    view_->setPage(page_ - 1, pixelsPerUnit());
}

RenderTrace ReportPreview::traceCurrentPage() const
{
    // The image covers the whole widget, frame included, so the trace has to be shifted back to
    // the paper.
    QImage image(view_->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    RenderTrace trace;
    // The image's own resolution (96 dpi) against the zoom shown on screen.
    trace.zoom = pixelsPerUnit() / (image.logicalDpiX() / model_.dpi);
    QPainter p(&image);
    view_->render(p, &trace);
    // Positions relative to the paper's corner.
    const double k = 25.4 / image.logicalDpiX() / trace.zoom;
    for (auto &e : trace.entries)
        e.rectMm.translate(-PreviewPage::kMargin * k, -PreviewPage::kMargin * k);
    return trace;
}

void ReportPreview::firstPage()
{
    setPage(1);
}
void ReportPreview::previousPage()
{
    // On page 1 this asks for page 0, which setPage clamps back to 1.
    setPage(page_ - 1);
}
void ReportPreview::nextPage()
{
    setPage(page_ + 1);
}
void ReportPreview::lastPage()
{
    // With zero pages this asks for 0, clamped to 1.
    setPage(model_.pageCount());
}

void ReportPreview::printReport()
{
    if (!printer_)
        return;
    // A copy, so the stored options stay unchanged; the preview always shows the print dialog,
    // parented to itself.
    PrintOptions o = printOptions_;
    o.showDialog = true;
    o.parent = this;
    printer_->print(model_, o);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The Actual zoom does not depend on the viewport size, so its resizes need no refresh.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ != Zoom::Actual)
        refresh();
    return QDialog::eventFilter(watched, event);
}

void showPreview(const PageModel &model, ReportPrinter *printer, QWidget *parent, const PrintOptions &printOptions)
{
    // The dialog's model member is initialised from the argument; exec blocks until the dialog
    // closes.
    ReportPreview preview(model, printer, parent, printOptions);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

} // namespace tlm::report
