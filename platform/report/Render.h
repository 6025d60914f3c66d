#pragma once
// Drawing a page model on any paint device (preview, printer, PDF), and PDF
// export. Positions come from the page model only: the device scales them.

#include <QPainter>
#include <QString>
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

// Writes every page to a PDF file (pages fromPage..toPage, 1-based, 0 = all).
bool exportPdf(const PageModel &model, const QString &path, QString *error = nullptr, RenderTrace *trace = nullptr,
               int fromPage = 0, int toPage = 0);

} // namespace tlm::report
