#pragma once
// Drawing a page model on any paint device (preview, printer, PDF), and PDF
// export. Positions come from the page model only: the device scales them.

#include <QPainter>
#include <QString>
#include <functional>
#include <vector>

#include "platform/report/PageModel.h"

class QPdfWriter;

namespace tlm::report {

// What a device actually drew: each item's rectangle in millimetres from the
// paper's top-left corner, taken from the painter's device coordinates.
struct RenderTrace
{
    struct Entry
    {
        int page;
        QString tag;
        QRectF rectMm;
    };
    double zoom = 1.0; // screen previews draw the paper enlarged or reduced
    std::vector<Entry> entries;
};

// Paints page `index` with the page's top-left corner at `offset` (device
// pixels), `scale` device pixels per page-model unit.
void paintPage(QPainter &p, const PageModel &model, int index, double scale, const QPointF &offset = {},
               RenderTrace *trace = nullptr);

// Prepares a PDF writer for the model's paper (size, orientation, no margins,
// the model's resolution).
void setupPdfWriter(QPdfWriter &writer, const PageModel &model);

// Paints pages fromPage..toPage (1-based; 0: from the first, to the last) on a
// painter begun on a paged device, `scale` device pixels per page-model unit;
// before each page after the first, `newPage` starts a device page (false
// stops there).
void paintPages(QPainter &p, const PageModel &model, int fromPage, int toPage, double scale,
                const std::function<bool()> &newPage, RenderTrace *trace = nullptr);

// Writes pages fromPage..toPage to a PDF writer prepared by setupPdfWriter();
// false when the writer cannot start or finish.
bool writePdf(QPdfWriter &writer, const PageModel &model, int fromPage = 0, int toPage = 0,
              RenderTrace *trace = nullptr);

// Writes every page to a PDF file (pages fromPage..toPage, 1-based, 0 = all).
bool exportPdf(const PageModel &model, const QString &path, QString *error = nullptr, RenderTrace *trace = nullptr,
               int fromPage = 0, int toPage = 0);

} // namespace tlm::report
