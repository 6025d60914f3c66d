#pragma once
// Layout: a definition and its rows become a page model.
//
// Bands flow down the page between the page header (with the title on the
// first page and the column header on every page) and the page footer. A band
// that does not fit in the space left goes to the next page; a group kept
// together that does not fit in the space left but fits on a fresh page starts
// one; a group may start a new page and restart the page numbering. Texts that
// wrap and stretch grow their band, and elements tied below them ("shift
// relative to") move down by as much. System values (page numbers, page counts,
// group page counts, print date and time) are filled once every page is known.
//
// With no rows, the document prints its headings, group headers and footers
// and summary once, without detail lines.

#include <QDateTime>

#include "platform/report/PageModel.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDefinition.h"

namespace tlm::report {

struct LayoutOptions
{
    QDateTime printedAt; // invalid: now, from the suite's clock
};

PageModel layoutReport(const ReportDefinition &def, const Rows &rows, const LayoutOptions &options = {});

// The items of one band for one row, placed at (x, y) in device units
// (exposed for the sub-list and for tests of band growth).
struct LaidBand
{
    double height = 0;
    std::vector<PageItem> items;
};
LaidBand layoutBand(const Band &band, const Record &row, double x, double y);

// Fills a template of system values.
QString expandSystemText(const QString &templ, int page, int pages, int groupPage, int groupPages,
                         const QDateTime &printedAt);

} // namespace tlm::report
