#pragma once
// The laid-out document: pages of positioned items in device units of the one
// reference device (Measure.h). Preview, printer, PDF and the JSON dump all
// draw or write this same model, so they break lines and pages identically.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <Qt>
#include <vector>

#include "platform/report/ReportDefinition.h"

namespace tlm::report {

enum class ItemKind {
    Text,
    Line,
    Box,
    Image,
    Bar
};

struct PageItem
{
    QString tag;
    ItemKind kind = ItemKind::Text;
    QRectF rect; // device units, from the top-left corner of the page
    // Text: the lines as broken by the layout, joined by "\n".
    QString text;
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    int angle = 0;
    QPointF origin; // rotated text: start of the first line's top, relative to rect
    QColor color = Qt::black;
    QColor fill;
    int border = NoBorder;
    double penWidth = 0; // device units
    bool clip = false;   // the text is wider or taller than its rectangle
    QImage image;
    QString style;      // "cylinder" for chart bars
    QString systemText; // layout only: template of system values still to fill

    QStringList lines() const { return text.split(QLatin1Char('\n')); }
};

struct Page
{
    int number = 0;       // 1-based, over the whole document
    int pageNumber = 0;   // as printed: restarts with a group that restarts numbering
    int segmentPages = 0; // pages of the current numbering segment
    std::vector<PageItem> items;

    // Items whose tag is `tag` (in page order).
    std::vector<const PageItem *> find(const QString &tag) const;
    const PageItem *first(const QString &tag) const;
};

struct PageModel
{
    QString name;
    PageSetup setup;
    QSizeF pageSize; // device units (orientation applied)
    double dpi = 0;  // device units per inch
    QDateTime printedAt;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // All items with this tag, over every page.
    std::vector<const PageItem *> find(const QString &tag) const;
    QJsonObject toJson() const;
    bool writeJson(const QString &path) const;
};

QString itemKindName(ItemKind k);

} // namespace tlm::report
