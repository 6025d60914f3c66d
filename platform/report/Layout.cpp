/*
 * Turns a report definition and its rows into a page model of positioned items. layoutBand lays
 * out one band for one record. It places elements in the order their "shift relative to" ties
 * allow, measures text through the shared Measurer, recurses into itself for sub-lists, expands
 * bar charts with layoutChart, and returns the band's grown height. Layouter::run walks the rows
 * and places group footers, group headers, detail bands and the summary through placeLaid, which
 * starts a new page when a band passes limit_. Once every page exists, resolveSystemTexts numbers
 * the pages per segment, using the segmentStart_ flag pushed for each page, and fills in the
 * system texts.
 */
#include "platform/report/Layout.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/report/Measure.h"

#include "platform/base/Clock.h"

namespace tlm::report {

namespace {

// Tolerance in device units for every overflow test: content that passes its space by less than
// 0.01 still counts as fitting.
constexpr double kEpsilon = 0.01;

// Twelve fills, picked by bar index modulo the array size, so bar 12 reuses the first colour, and
// legend swatch k matches bar k.
const QColor kPalette[] = {QColor(0x4f, 0x81, 0xbd), QColor(0xc0, 0x50, 0x4d), QColor(0x9b, 0xbb, 0x59),
                           QColor(0x80, 0x64, 0xa2), QColor(0x4b, 0xac, 0xc6), QColor(0xf7, 0x96, 0x46),
                           QColor(0x2c, 0x4d, 0x75), QColor(0x77, 0x2c, 0x2a), QColor(0x5f, 0x75, 0x30),
                           QColor(0x4d, 0x3b, 0x62), QColor(0x27, 0x6a, 0x7c), QColor(0xb6, 0x57, 0x08)};

// Whole values get no decimals and others get two, in the default locale: 3.0000000001 prints as
// 3, and 2.5 as 2.50 with the locale's separator.
QString numberText(double v)
{
    const bool whole = std::fabs(v - std::round(v)) < 1e-9;
    return QLocale().toString(v, 'f', whole ? 0 : 2);
}

// Draws a horizontal bar chart: an optional title strip, then one row per label/value pair. The
// label column takes 35% of the plot width, the value column takes the widest formatted value plus
// padding, and the bars share what is left. When the chart has a legend, it takes 30% of the width
// on the right.
void layoutChart(const Element &e, const QRectF &rect, std::vector<PageItem> &out)
{
    Measurer &m = Measurer::instance();
    const ChartSpec &c = e.chart;
    QRectF area = rect;
    // Text items here are single strings, never broken into lines, so clip is set as soon as the
    // advance or one line height passes the rectangle.
    auto text = [&](const QString &suffix, const QRectF &r, const QString &t, const FontSpec &f, Qt::Alignment a) {
        PageItem i;
        i.tag = e.tag + suffix;
        i.kind = ItemKind::Text;
        i.rect = r;
        i.text = t;
        i.font = f;
        i.alignment = a;
        i.clip = m.advance(f, t) > r.width() + kEpsilon || m.lineHeight(f) > r.height() + kEpsilon;
        out.push_back(i);
    };
    if (!c.title.isEmpty()) {
        FontSpec tf = c.font;
        // The title is four points larger and bold, and its strip is 1.5 line heights tall; the
        // area below loses that much from the top.
        tf.pointSize = c.font.pointSize + 4;
        tf.bold = true;
        const double h = m.lineHeight(tf) * 1.5;
        text(QStringLiteral(".title"), QRectF(area.left(), area.top(), area.width(), h), c.title, tf,
             Qt::AlignHCenter | Qt::AlignVCenter);
        area.setTop(area.top() + h);
    }
    // Only as many pairs as the shorter of labels and values; extra entries are ignored, and with
    // none only the title is emitted.
    const int n = int(std::min<size_t>(c.labels.size(), c.values.size()));
    if (n == 0)
        return;
    const double pad = mmToUnits(1.5);
    const double legendW = c.legend ? area.width() * 0.3 : 0;
    // The plot loses the legend width plus a gap of two pads.
    QRectF plot(area.left(), area.top(), area.width() - legendW - (c.legend ? pad * 2 : 0), area.height());
    double maxV = 0, total = 0;
    for (int k = 0; k < n; ++k) {
        maxV = std::max(maxV, c.values[size_t(k)]);
        total += c.values[size_t(k)];
    }
    // When every value is zero or negative, maxV becomes 1 so the bar widths divide by a non-zero
    // number; such bars come out zero wide.
    if (maxV <= 0)
        maxV = 1;
    // Measured even when value marks are off, so bars always leave room for the value column.
    double valueW = 0;
    for (int k = 0; k < n; ++k)
        valueW = std::max(valueW, m.advance(c.font, numberText(c.values[size_t(k)])));
    valueW += pad * 2;
    const double labelW = plot.width() * 0.35;
    // Clamped to 0 when the label and value columns together are wider than the plot.
    const double barMax = std::max(0.0, plot.width() - labelW - valueW);
    // Rows share the plot height evenly: 60 units with 4 pairs gives rowH 15, and a bar of 9 is
    // centred with 3 above and 3 below.
    const double rowH = plot.height() / n;
    for (int k = 0; k < n; ++k) {
        const double v = c.values[size_t(k)];
        const double y = plot.top() + k * rowH;
        text(QStringLiteral(".label"), QRectF(plot.left(), y, labelW - pad, rowH), c.labels[k], c.font,
             Qt::AlignRight | Qt::AlignVCenter);
        PageItem bar;
        bar.tag = e.tag + QStringLiteral(".bar");
        bar.kind = ItemKind::Bar;
        const double barH = rowH * 0.6;
        // Width is proportional to the value: 50 out of a maximum of 200, with barMax 120, gives
        // 30. Negative values draw zero wide but still get their label.
        bar.rect = QRectF(plot.left() + labelW, y + (rowH - barH) / 2, barMax * std::max(0.0, v) / maxV, barH);
        bar.text = numberText(v);
        bar.fill = kPalette[k % std::size(kPalette)];
        bar.style = QStringLiteral("cylinder");
        out.push_back(bar);
        if (c.valueMarks)
            text(QStringLiteral(".value"), QRectF(bar.rect.right() + pad, y, valueW, rowH), numberText(v), c.font,
                 Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (!c.legend)
        return;
    // The legend starts two pads right of the plot, at the top of the area below the title.
    const double lx = plot.right() + pad * 2;
    const double lh = m.lineHeight(c.font) * 1.3;
    double ly = area.top();
    if (!c.seriesName.isEmpty()) {
        FontSpec sf = c.font;
        sf.bold = true;
        text(QStringLiteral(".series"), QRectF(lx, ly, legendW, lh), c.seriesName, sf,
             Qt::AlignLeft | Qt::AlignVCenter);
        ly += lh;
    }
    const double sw = m.lineHeight(c.font) * 0.8;
    for (int k = 0; k < n; ++k) {
        PageItem swatch;
        swatch.tag = e.tag + QStringLiteral(".swatch");
        swatch.kind = ItemKind::Box;
        swatch.rect = QRectF(lx, ly + (lh - sw) / 2, sw, sw);
        swatch.fill = kPalette[k % std::size(kPalette)];
        swatch.border = BorderAll;
        swatch.penWidth = mmToUnits(0.1);
        out.push_back(swatch);
        QString t = c.labels[k];
        if (c.legendPercent) {
            // The share of the total, formatted with one decimal: 25 of 200 shows as "12.5 %". A
            // total of zero or less shows 0.0.
            const double pct = total > 0 ? c.values[size_t(k)] * 100.0 / total : 0.0;
            t += QStringLiteral("  ") + QLocale().toString(pct, 'f', 1) + QStringLiteral(" %");
        }
        text(QStringLiteral(".legend"), QRectF(lx + sw + pad, ly, legendW - sw - pad, lh), t, c.font,
             Qt::AlignLeft | Qt::AlignVCenter);
        ly += lh;
    }
}

// Per-element bookkeeping in layoutBand: done marks placement, and first/end bound the element's
// items inside the shared placed vector.
struct ElementState
{
    bool done = false;
    double delta = 0; // how far the element's bottom moved down
    QRectF rect;      // where it ended
    // Its items in the band's list, in the order elements are placed.
    size_t first = 0, end = 0;
};

} // namespace

// Plain substring replacement; unknown placeholders stay as written. Date and time come from
// printedAt in the fixed formats dd/MM/yyyy and hh:mm.
QString expandSystemText(const QString &templ, int page, int pages, int groupPage, int groupPages,
                         const QDateTime &printedAt)
{
    QString s = templ;
    s.replace(QLatin1String("{pages}"), QString::number(pages));
    s.replace(QLatin1String("{page}"), QString::number(page));
    s.replace(QLatin1String("{grouppages}"), QString::number(groupPages));
    s.replace(QLatin1String("{grouppage}"), QString::number(groupPage));
    s.replace(QLatin1String("{date}"), printedAt.date().toString(QStringLiteral("dd/MM/yyyy")));
    s.replace(QLatin1String("{time}"), printedAt.time().toString(QStringLiteral("hh:mm")));
    return s;
}

// Lays one band out for one record at (x0, y0); an invisible band returns height 0 and no items.
// Elements tied to another wait for it and move down by its growth. The band grows by as much as
// the lowest shaping element passes its designed bottom, and elements that stretch with the band
// are then lengthened by that growth.
LaidBand layoutBand(const Band &band, const Record &row, double x0, double y0)
{
    LaidBand out;
    if (!band.visible)
        return out;
    Measurer &m = Measurer::instance();
    const auto &els = band.elements;
    const size_t n = els.size();
    std::vector<ElementState> st(n);
    // The items of every element, one after the other in the order they are
    // placed (the element order unless ties make one wait for another).
    std::vector<PageItem> placed;
    // Usually one item per element; sub-lists and charts push more.
    placed.reserve(n);
    // Stays true while elements are placed in element order, which lets the final regrouping be
    // skipped.
    bool inOrder = true;
    size_t placedCount = 0;

    // Linear scan that returns the first element with this tag, or -1 when none has it.
    auto indexOfTag = [&](const QString &tag) -> int {
        for (size_t k = 0; k < n; ++k)
            if (els[k].tag == tag)
                return int(k);
        return -1;
    };

    // Lays element k out shifted down by shift, appends its items to placed, and records their
    // range, the final rectangle and the delta.
    auto place = [&](size_t k, double shift) {
        const Element &e = els[k];
        QRectF r = mmToUnits(e.rectMm).translated(x0, y0 + shift);
        const double origHeight = mmToUnits(e.rectMm.height());
        std::vector<PageItem> &items = placed;
        st[k].first = placed.size();
        // True only while k equals the number placed so far, i.e. elements went 0, 1, 2, and so
        // on.
        inOrder = inOrder && k == placedCount;
        ++placedCount;
        // A hidden element emits nothing and reports delta 0, so elements tied to it do not move;
        // its item range is empty.
        const bool shown = e.visible && (e.visibleField.isEmpty() || isSet(row.value(e.visibleField)));
        if (!shown) {
            st[k].rect = r;
            st[k].delta = 0;
            st[k].end = placed.size();
            return;
        }
        PageItem it;
        it.tag = e.tag;
        it.color = e.color;
        it.fill = e.fill;
        it.border = e.border;
        it.penWidth = mmToUnits(e.penWidthMm);
        switch (e.kind) {
        case ElementKind::Text: {
            it.kind = ItemKind::Text;
            it.font = e.font;
            it.alignment = e.alignment;
            QString text;
            // The order is system text, then field, then literal text. A system text is kept
            // unexpanded in systemText; resolveSystemTexts fills it after pagination and
            // recomputes its clipping.
            if (!e.systemText.isEmpty()) {
                it.systemText = e.systemText;
                text = e.systemText;
            } else if (!e.field.isEmpty()) {
                text = displayText(row.value(e.field), e.dateFormat);
            } else {
                text = e.text;
            }
            // Normalises the angle into 0..359, also for negatives: -90 becomes 270 and 450
            // becomes 90.
            const int angle = ((e.angle % 360) + 360) % 360;
            // A quarter-turned text runs along the height of its rectangle.
            const bool upright = angle == 90 || angle == 270;
            // A width of 0 means no wrapping, only splitting at line breaks. A fixed upright cell
            // wraps at its height because the text runs along it.
            const double wrapWidth = !e.wordWrap ? 0 : (upright && !e.autoSize ? r.height() : r.width());
            const QStringList lines = m.breakLines(text, e.font, wrapWidth);
            it.text = lines.join(QLatin1Char('\n'));
            const double lineH = m.lineHeight(e.font);
            const double blockH = lines.size() * lineH;
            if (angle != 0) {
                const QSizeF block = m.blockSize(lines, e.font);
                // rotatedBounds gives the integer bounding box of the turned block and the offset
                // from that box to the text's pivot.
                const RotatedGeometry g = rotatedBounds(block.width(), block.height(), angle);
                it.angle = angle;
                if (e.autoSize) {
                    // The label takes the size of its turned text.
                    r = QRectF(r.topLeft(), QSizeF(g.rect.size()));
                    it.origin = g.origin;
                } else {
                    // A cell: the rectangle stays, the turned text is placed in it by
                    // the alignment.
                    const QSizeF room = r.size() - QSizeF(g.rect.size());
                    const Qt::Alignment a = e.alignment;
                    // Right wins over centre: with 10 units of room, centred gives bx 5 and right
                    // gives 10; the vertical offset works the same way.
                    const double bx = (a & Qt::AlignRight)     ? room.width()
                                      : (a & Qt::AlignHCenter) ? room.width() / 2
                                                               : 0;
                    const double by = (a & Qt::AlignBottom)    ? room.height()
                                      : (a & Qt::AlignVCenter) ? room.height() / 2
                                                               : 0;
                    it.origin = g.origin + QPointF(bx, by);
                    it.clip = room.width() < -1.0 || room.height() < -1.0;
                }
            } else {
                // A value of -1 marks widest as unmeasured; once auto-size has measured it, the
                // single-line width test below reuses it.
                double widest = -1;
                if (e.autoSize) {
                    widest = 0;
                    for (const QString &l : lines)
                        widest = std::max(widest, m.advance(e.font, l));
                    // Wrapped text keeps its designed width. Height is set to exactly the block,
                    // so an auto-sized label can shrink as well as grow.
                    if (!e.wordWrap)
                        r.setWidth(std::ceil(widest));
                    r.setHeight(blockH);
                } else if (e.stretch) {
                    // Stretch only grows the rectangle, never below its designed height.
                    r.setHeight(std::max(r.height(), blockH));
                }
                // Vertical overflow always clips. Line widths are checked only without word wrap,
                // since wrapped lines were broken to the width.
                bool clip = blockH > r.height() + kEpsilon;
                if (!clip && !e.wordWrap) {
                    for (const QString &l : lines) {
                        const double w = widest >= 0 && lines.size() == 1 ? widest : m.advance(e.font, l);
                        if (w > r.width() + kEpsilon) {
                            clip = true;
                            break;
                        }
                    }
                }
                it.clip = clip;
            }
            it.rect = r;
            items.push_back(std::move(it));
            break;
        }
        // Lines, boxes and images keep their designed rectangle, shifted only by the band origin
        // and any tie.
        case ElementKind::Line:
            it.kind = ItemKind::Line;
            it.rect = r;
            items.push_back(std::move(it));
            break;
        case ElementKind::Box:
            it.kind = ItemKind::Box;
            it.rect = r;
            items.push_back(std::move(it));
            break;
        case ElementKind::Image:
            it.kind = ItemKind::Image;
            it.rect = r;
            it.image = e.image;
            items.push_back(std::move(it));
            break;
        // Stacks the sub-bands from the element's top: the header once with this row, the detail
        // once per child row, and the footer once with this row. Each is laid out by a recursive
        // layoutBand. The element's rectangle grows to hold the stack but never shrinks.
        case ElementKind::SubList: {
            double y = r.top();
            auto stack = [&](const Band &b, const Record &rec) {
                if (b.isEmpty())
                    return;
                LaidBand lb = layoutBand(b, rec, r.left(), y);
                for (PageItem &pi : lb.items)
                    items.push_back(std::move(pi));
                y += lb.height;
            };
            // Missing sub-bands fall back to one shared empty band, which stack skips.
            static const Band none;
            const Band &header = e.subBands.size() > 0 ? e.subBands[0] : none;
            const Band &detail = e.subBands.size() > 1 ? e.subBands[1] : none;
            const Band &footer = e.subBands.size() > 2 ? e.subBands[2] : none;
            stack(header, row);
            for (const Record &child : row.childRows(e.childSet))
                stack(detail, child);
            stack(footer, row);
            r.setHeight(std::max(r.height(), y - r.top()));
            break;
        }
        case ElementKind::BarChart:
            if (e.chart.childSet.isEmpty()) {
                layoutChart(e, r, items);
            } else {
                // With a child set, a copy of the element gets its labels and values from the
                // child rows, one pair per row, replacing any designed data.
                Element filled = e;
                filled.chart.labels.clear();
                filled.chart.values.clear();
                for (const Record &child : row.childRows(e.chart.childSet)) {
                    filled.chart.labels << displayText(child.value(e.chart.labelField), e.dateFormat);
                    filled.chart.values.push_back(child.value(e.chart.valueField).toDouble());
                }
                layoutChart(filled, r, items);
            }
            break;
        }
        st[k].rect = r;
        st[k].end = placed.size();
        // The delta includes the element's own shift, so ties cascade: A grows by 5, B tied to A
        // shifts 5, and C tied to B then shifts 5 too. Auto-size can make it negative, but shifts
        // are clamped at 0.
        st[k].delta = (r.bottom()) - (mmToUnits(e.rectMm.top()) + y0 + origHeight);
    };

    // Elements tied below another wait until that one is placed.
    size_t remaining = n;
    // Each pass places every element whose reference is placed, unknown, or the element itself.
    // Passes stop when all are placed or a pass places nothing, which means a cycle.
    bool progress = true;
    while (remaining > 0 && progress) {
        progress = false;
        for (size_t k = 0; k < n; ++k) {
            if (st[k].done)
                continue;
            double shift = 0;
            if (!els[k].shiftRelativeTo.isEmpty()) {
                const int ref = indexOfTag(els[k].shiftRelativeTo);
                if (ref >= 0 && size_t(ref) != k) {
                    if (!st[size_t(ref)].done)
                        continue;
                    shift = std::max(0.0, st[size_t(ref)].delta);
                }
            }
            place(k, shift);
            st[k].done = true;
            --remaining;
            progress = true;
        }
    }
    for (size_t k = 0; k < n; ++k) // a cycle of ties: placed where designed
        if (!st[k].done) {
            place(k, 0);
            st[k].done = true;
        }

    // Both bottoms are relative to the band top. The designed bottom counts hidden elements too;
    // the final bottom counts only elements that emitted items.
    double origMaxBottom = 0, finalMaxBottom = 0;
    for (size_t k = 0; k < n; ++k) {
        if (els[k].stretchWithBand && !els[k].stretch) // follows the band, does not shape it
            continue;
        origMaxBottom = std::max(origMaxBottom, mmToUnits(els[k].rectMm.bottom()));
        if (st[k].end > st[k].first)
            finalMaxBottom = std::max(finalMaxBottom, st[k].rect.bottom() - y0);
    }
    const double designHeight = mmToUnits(band.heightMm);
    // The band only grows. With a design height of 20, a lowest designed bottom of 18 and a text
    // that grew to 25, the height is 27.
    out.height = designHeight + std::max(0.0, finalMaxBottom - std::max(origMaxBottom, 0.0));
    const double growth = out.height - designHeight;

    for (size_t k = 0; k < n; ++k) {
        // Every item of the element is lengthened, including chart and sub-list items. Plain items
        // grow by growth, while stretching ones reach the designed bottom plus growth and never
        // shrink.
        if (els[k].stretchWithBand && growth > 0) {
            // Keeps its distance to the band's bottom; a cell that grew with its
            // own text reaches the same bottom as its neighbours.
            const double bottom = y0 + mmToUnits(els[k].rectMm.bottom()) + growth;
            for (size_t j = st[k].first; j < st[k].end; ++j) {
                PageItem &pi = placed[j];
                pi.rect.setHeight(els[k].stretch ? std::max(pi.rect.height(), bottom - pi.rect.top())
                                                 : pi.rect.height() + growth);
            }
        }
    }
    // Otherwise items are regrouped by element index, so the output follows element order however
    // long ties made elements wait.
    if (inOrder) {
        out.items = std::move(placed);
        return out;
    }
    out.items.reserve(placed.size());
    for (size_t k = 0; k < n; ++k)
        for (size_t j = st[k].first; j < st[k].end; ++j)
            out.items.push_back(std::move(placed[j]));
    return out;
}

namespace {

// Paginates one report: the constructor fixes page geometry and run flows every band. y_ is the
// next free position, limit_ is the bottom of the flow area above the page footer, and contentTop_
// is the first position after a page's fixed headers.
class Layouter
{
public:
    Layouter(const ReportDefinition &def, const Rows &rows, const LayoutOptions &opt) : def_(def), rows_(rows)
    {
        model_.name = def.name;
        model_.setup = def.page;
        model_.dpi = kDeviceDpi;
        model_.printedAt = opt.printedAt.isValid() ? opt.printedAt : tlm::ui::Clock::now();
        const QSizeF mm = QPageSize(def.page.size).size(QPageSize::Millimeter);
        // Landscape swaps the page's width and height.
        QSizeF sizeMm = def.page.orientation == Orientation::Landscape ? mm.transposed() : mm;
        model_.pageSize = QSizeF(mmToUnits(sizeMm.width()), mmToUnits(sizeMm.height()));
        left_ = mmToUnits(def.page.leftMm);
        top_ = mmToUnits(def.page.topMm);
        footerHeight_ = def.pageFooter.visible ? mmToUnits(def.pageFooter.heightMm) : 0;
        // The page footer is later laid out starting at limit_, so flowed bands must end above it.
        limit_ = model_.pageSize.height() - mmToUnits(def.page.bottomMm) - footerHeight_;
    }

    // With no rows, one pass runs with an empty record and no detail, so headings, group bands and
    // the summary still print once.
    PageModel run()
    {
        static const Record empty;
        std::vector<Record> pseudo;
        const bool noRows = rows_.empty();
        const size_t count = noRows ? 1 : rows_.size();
        auto rowAt = [&](size_t i) -> const Record & { return noRows ? empty : rows_[i]; };
        const bool detailOn = def_.detailVisible && !noRows;
        const int groups = int(def_.groups.size());

        // Level of the outermost group that breaks before each row.
        std::vector<int> breakLevel(count, groups);
        for (size_t i = 0; i < count; ++i) {
            if (i == 0) {
                breakLevel[i] = 0;
                continue;
            }
            for (int g = 0; g < groups; ++g)
                if (!(rowAt(i).value(def_.groups[size_t(g)].keyField) ==
                      rowAt(i - 1).value(def_.groups[size_t(g)].keyField))) {
                    breakLevel[i] = g;
                    break;
                }
        }

        // Each detail band is laid out at most once, whether it was first measured by groupExtent
        // or placed directly; its entry is released once placed.
        std::vector<std::optional<LaidBand>> detailCache(detailOn ? count : 0);
        auto detailBand = [&](size_t i) -> LaidBand & {
            if (!detailCache[i])
                detailCache[i] = layoutBand(def_.detail, rowAt(i), left_, 0);
            return *detailCache[i];
        };
        auto bandHeight = [&](const Band &b, const Record &r) {
            return b.isEmpty() ? 0.0 : layoutBand(b, r, left_, 0).height;
        };

        // The height group g would take from row i onward. That is its headers from level g
        // inwards, each row's detail, the footers and re-opened headers between rows, and finally
        // the footers down to g, ending at the first row where g or an outer group breaks, or at
        // the last row.
        auto groupExtent = [&](int g, size_t i) {
            double ext = 0;
            for (int h = g; h < groups; ++h)
                ext += bandHeight(def_.groups[size_t(h)].header, rowAt(i));
            size_t j = i;
            for (;;) {
                if (detailOn)
                    ext += detailBand(j).height;
                const size_t next = j + 1;
                // When the next row ends the data or breaks at level g or outside it, footers
                // close down to g and the walk stops; otherwise they close only down to the next
                // row's break level.
                const int stopAt = (next == count || breakLevel[next] <= g) ? g : breakLevel[next];
                for (int h = groups - 1; h >= stopAt; --h)
                    ext += bandHeight(def_.groups[size_t(h)].footer, rowAt(j));
                if (stopAt == g)
                    break;
                for (int h = breakLevel[next]; h < groups; ++h)
                    ext += bandHeight(def_.groups[size_t(h)].header, rowAt(next));
                j = next;
            }
            return ext;
        };

        // The record that page header and footer bands use; it is set before startPage places
        // them.
        current_ = &rowAt(0);
        startPage(true);
        for (size_t i = 0; i < count; ++i) {
            const Record &row = rowAt(i);
            const int bl = breakLevel[i];
            // Groups closing before row i print their footers innermost first, with the previous
            // row's values.
            if (i > 0 && bl < groups) {
                current_ = &rowAt(i - 1);
                for (int g = groups - 1; g >= bl; --g)
                    placeFlow(def_.groups[size_t(g)].footer, rowAt(i - 1));
            }
            current_ = &row;
            // Closed groups stop counting as open, so a page break from here reprints only the
            // headers of outer groups still running.
            active_ = std::min(active_, bl);
            for (int g = bl; g < groups; ++g) {
                const Group &grp = def_.groups[size_t(g)];
                // A break happens only when the page already holds rows; otherwise the current
                // page is marked as a restart, so no empty page appears.
                if ((grp.newPage || grp.restartPageNumbers) && pageHasRows_)
                    newPage(grp.restartPageNumbers);
                else if (grp.restartPageNumbers)
                    segmentStart_.back() = true;
                if (grp.keepTogether && pageHasRows_) {
                    const double ext = groupExtent(g, i);
                    // Breaks only when the group misses the remaining space but fits a fresh
                    // page's content area; a group larger than a page just flows.
                    if (y_ + ext > limit_ + kEpsilon && ext <= limit_ - contentTop_ + kEpsilon)
                        newPage(false);
                }
                placeFlow(grp.header, row);
                // Counted as open only after its header is placed, so a break while placing it
                // does not print it twice.
                active_ = g + 1;
            }
            if (detailOn) {
                LaidBand lb = std::move(detailBand(i));
                detailCache[i].reset();
                placeLaid(std::move(lb), true);
            }
        }
        // Closing footers and the summary use the last row. With active_ at 0, a break inside the
        // summary reprints no group header.
        current_ = &rowAt(count - 1);
        for (int g = groups - 1; g >= 0; --g)
            placeFlow(def_.groups[size_t(g)].footer, rowAt(count - 1));
        active_ = 0;
        placeFlow(def_.summary, rowAt(count - 1));
        finishPage();
        resolveSystemTexts();
        return std::move(model_);
    }

private:
    // Pages are numbered in sequence, and each gets one segmentStart_ flag. Fixed bands go in this
    // order: page header, title on the first page only, column header, then the reprinted headers
    // of open groups.
    void startPage(bool first)
    {
        Page p;
        p.number = int(model_.pages.size()) + 1;
        // Pages of a listing hold about as many items as the one before.
        if (!model_.pages.empty())
            p.items.reserve(model_.pages.back().items.size());
        model_.pages.push_back(std::move(p));
        segmentStart_.push_back(first);
        y_ = top_;
        pageHasRows_ = false;
        placeFixed(def_.pageHeader);
        if (first)
            placeFixed(def_.title);
        placeFixed(def_.columnHeader);
        for (int g = 0; g < active_; ++g)
            if (def_.groups[size_t(g)].reprintHeader)
                placeFixed(def_.groups[size_t(g)].header);
        contentTop_ = y_;
    }

    // The footer is laid out at limit_ with the current record.
    void finishPage()
    {
        if (def_.pageFooter.isEmpty() || !def_.pageFooter.visible)
            return;
        LaidBand lb = layoutBand(def_.pageFooter, *current_, left_, limit_);
        append(std::move(lb));
    }

    void newPage(bool restartNumbers)
    {
        finishPage();
        startPage(false);
        if (restartNumbers)
            segmentStart_.back() = true;
    }

    void append(LaidBand &&lb)
    {
        Page &page = model_.pages.back();
        for (PageItem &it : lb.items)
            page.items.push_back(std::move(it));
    }

    // Fixed bands are never moved to a new page; they always land at y_ on the current one.
    void placeFixed(const Band &b)
    {
        if (b.isEmpty() || !b.visible)
            return;
        LaidBand lb = layoutBand(b, *current_, left_, y_);
        y_ += lb.height;
        append(std::move(lb));
    }

    void placeFlow(const Band &b, const Record &row)
    {
        if (b.isEmpty() || !b.visible)
            return;
        placeLaid(layoutBand(b, row, left_, 0), true);
    }

    // Places a band laid out at y = 0, on a new page when it does not fit.
    void placeLaid(LaidBand &&lb, bool isRow)
    {
        if (y_ + lb.height > limit_ + kEpsilon && pageHasRows_)
            newPage(false);
        for (PageItem &it : lb.items)
            it.rect.translate(0, y_);
        y_ += lb.height;
        append(std::move(lb));
        // Every shown caller passes true, so any flowed band counts.
        if (isRow)
            pageHasRows_ = true;
    }

    // Pages split into segments at each restart flag. With 5 pages and a restart on the fourth,
    // the numbers are 1,2,3,1,2 and the segment lengths are 3,3,3,2,2. Both page and group page
    // receive the number within the segment, and the total page count is passed as pages.
    void resolveSystemTexts()
    {
        const int total = int(model_.pages.size());
        int segBegin = 0;
        for (int p = 0; p <= total; ++p) {
            if (p == total || (p > 0 && segmentStart_[size_t(p)])) {
                for (int q = segBegin; q < p; ++q) {
                    model_.pages[size_t(q)].pageNumber = q - segBegin + 1;
                    model_.pages[size_t(q)].segmentPages = p - segBegin;
                }
                segBegin = p;
            }
        }
        Measurer &m = Measurer::instance();
        for (Page &page : model_.pages)
            for (PageItem &it : page.items) {
                if (it.systemText.isEmpty())
                    continue;
                it.text = expandSystemText(it.systemText, page.pageNumber, total, page.pageNumber, page.segmentPages,
                                           model_.printedAt);
                it.systemText.clear();
                // Turned text keeps its clipping from layout; straight text is checked again, with
                // its filled-in lines, against the rectangle's height and width.
                if (it.angle == 0) {
                    const QStringList lines = it.lines();
                    bool clip = lines.size() * m.lineHeight(it.font) > it.rect.height() + kEpsilon;
                    for (const QString &l : lines)
                        clip = clip || m.advance(it.font, l) > it.rect.width() + kEpsilon;
                    it.clip = clip;
                }
            }
    }

    const ReportDefinition &def_;
    const Rows &rows_;
    PageModel model_;
    double left_ = 0, top_ = 0, limit_ = 0, footerHeight_ = 0, y_ = 0, contentTop_ = 0;
    bool pageHasRows_ = false;
    int active_ = 0; // groups open (their headers printed)
    const Record *current_ = nullptr;
    // One flag per page; true where page numbering restarts.
    std::vector<bool> segmentStart_;
};

} // namespace

// Each call uses its own Layouter, so no pagination state is carried between reports.
PageModel layoutReport(const ReportDefinition &def, const Rows &rows, const LayoutOptions &options)
{
    Layouter l(def, rows, options);
    return l.run();
}

} // namespace tlm::report
