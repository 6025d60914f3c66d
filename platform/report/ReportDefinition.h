#pragma once
// A printed document, defined in code: page settings, bands, groups and the
// elements of each band. Positions and sizes are in millimetres from the
// top-left corner of the band (page margins excluded).
//
// The layout (Layout.h) turns a definition and its rows into a page model.

#include <QColor>
#include <QImage>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <Qt>
#include <vector>

namespace tlm::report {

enum class Orientation {
    Portrait,
    Landscape
};

struct PageSetup
{
    QPageSize::PageSizeId size = QPageSize::A4;
    Orientation orientation = Orientation::Portrait;
    // Margins in millimetres.
    double leftMm = 6.35, topMm = 6.35, rightMm = 6.35, bottomMm = 6.35;
};

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Which sides of an element's rectangle are drawn.
enum BorderSide : int {
    NoBorder = 0,
    BorderLeft = 1,
    BorderTop = 2,
    BorderRight = 4,
    BorderBottom = 8,
    BorderAll = 15
};

enum class ElementKind {
    Text,
    Line,
    Box,
    Image,
    SubList,
    BarChart
};

struct Band;

// A horizontal bar chart: one bar per label, its value written at its end,
// and a legend listing the labels with their share of the total.
struct ChartSpec
{
    QString title;
    QString seriesName;
    QStringList labels;
    std::vector<double> values;
    // Or, when childSet is set, one bar per child row of the current row.
    QString childSet;
    QString labelField;
    QString valueField;
    bool valueMarks = true;
    bool legend = true;
    bool legendPercent = true;
    QColor barColor = QColor(0x4f, 0x81, 0xbd);
    FontSpec font{QStringLiteral("Arial"), 8};
};

struct Element
{
    QString tag; // stable name, found again in the page model
    ElementKind kind = ElementKind::Text;
    QRectF rectMm;

    // Text: literal text, or the value of a field of the current row, or a
    // template of system values: {page} {pages} {grouppage} {grouppages}
    // {date} {time} (page numbers restart with a group that asks for it).
    QString text;
    QString field;
    QString systemText;
    QString dateFormat = QStringLiteral("dd/MM/yyyy"); // for date fields
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool autoSize = false; // the rectangle takes the size of the text
    bool stretch = false;  // the height grows with the wrapped text
    int angle = 0;         // degrees, counter-clockwise (rotated label)
    QColor color = Qt::black;
    QColor fill; // invalid: transparent
    int border = NoBorder;
    double penWidthMm = 0.2;

    // Moves down by as much as the element with this tag grew.
    QString shiftRelativeTo;
    // Takes the band's final height (keeping its distance to the band bottom).
    bool stretchWithBand = false;
    // Printed only when this field of the row is set (not null, not empty,
    // not "0", not "N", not false).
    QString visibleField;
    bool visible = true;

    QImage image; // Image

    // SubList: the rows of the child set `childSet` of the current row, each
    // printed with the sub-list's detail band, between its header and footer.
    QString childSet;
    std::vector<Band> subBands; // [0] header, [1] detail, [2] footer (any may be empty)

    ChartSpec chart; // BarChart
};

struct Band
{
    double heightMm = 0;
    bool visible = true;
    std::vector<Element> elements;

    bool isEmpty() const { return heightMm <= 0 && elements.empty(); }
    Element &add(Element e)
    {
        elements.push_back(std::move(e));
        return elements.back();
    }
};

struct Group
{
    QString keyField; // a new group starts when this field changes
    bool keepTogether = false;
    bool newPage = false;            // each group after the first starts a new page
    bool restartPageNumbers = false; // page numbers (and group pages) count again from 1
    bool reprintHeader = false;      // the header repeats at the top of each following page
    Band header;
    Band footer;
};

struct ReportDefinition
{
    QString name;
    PageSetup page;
    Band title;                // once, at the top of the first page (below the page header)
    Band pageHeader;           // every page
    Band columnHeader;         // every page, below the page header
    std::vector<Group> groups; // outermost first
    Band detail;
    bool detailVisible = true; // hidden: headings and totals only
    Band summary;              // once, after the last row
    Band pageFooter;           // every page, at the bottom
};

// Shorthands for building definitions.
Element textElement(const QString &tag, const QRectF &rectMm, const QString &text, const FontSpec &font = {},
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
Element fieldElement(const QString &tag, const QRectF &rectMm, const QString &field, const FontSpec &font = {},
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
Element systemElement(const QString &tag, const QRectF &rectMm, const QString &systemText, const FontSpec &font = {},
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
Element lineElement(const QString &tag, const QRectF &rectMm, double penWidthMm = 0.2);
Element boxElement(const QString &tag, const QRectF &rectMm, int border = BorderAll, const QColor &fill = {});

} // namespace tlm::report
