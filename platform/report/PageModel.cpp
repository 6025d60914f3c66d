/*
 * Turns the laid-out page model into JSON for the dump, and looks up items by tag on a page or
 * over the whole document. itemKindName gives each item's kind its JSON name. itemJson writes one
 * item, toJson writes the whole model with itemJson, and writeJson saves that to a file. Items are
 * written in page and item order, so two dumps of the same layout can be compared line by line.
 */
#include "platform/report/PageModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace tlm::report {

QString itemKindName(ItemKind k)
{
    // A value outside the five kinds falls through to the empty string after the switch.
    switch (k) {
    case ItemKind::Text:
        return QStringLiteral("text");
    case ItemKind::Line:
        return QStringLiteral("line");
    case ItemKind::Box:
        return QStringLiteral("box");
    case ItemKind::Image:
        return QStringLiteral("image");
    case ItemKind::Bar:
        return QStringLiteral("bar");
    }
    return QString();
}

// The pointers point into `items`, so they stay valid only while the page's item vector is not
// resized or destroyed.
std::vector<const PageItem *> Page::find(const QString &tag) const
{
    std::vector<const PageItem *> out;
    for (const PageItem &i : items)
        if (i.tag == tag)
            out.push_back(&i);
    return out;
}

const PageItem *Page::first(const QString &tag) const
{
    for (const PageItem &i : items)
        if (i.tag == tag)
            return &i;
    return nullptr;
}

std::vector<const PageItem *> PageModel::find(const QString &tag) const
{
    std::vector<const PageItem *> out;
    for (const Page &p : pages)
        for (const PageItem &i : p.items)
            if (i.tag == tag)
                out.push_back(&i);
    return out;
}

namespace {
double r2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Fields that keep their default value are left out, so a plain item needs only tag, kind and
// rect: black color, no fill, NoBorder, zero pen, empty style, angle 0 and no clip are not
// written.
QJsonObject itemJson(const PageItem &i)
{
    QJsonObject o;
    o[QStringLiteral("tag")] = i.tag;
    o[QStringLiteral("kind")] = itemKindName(i.kind);
    o[QStringLiteral("rect")] = QJsonArray{r2(i.rect.x()), r2(i.rect.y()), r2(i.rect.width()), r2(i.rect.height())};
    // Bars carry their label text but have no font entry, which only text items get.
    if (i.kind == ItemKind::Text || i.kind == ItemKind::Bar) {
        o[QStringLiteral("text")] = i.text;
    }
    if (i.kind == ItemKind::Text) {
        QJsonObject f;
        f[QStringLiteral("family")] = i.font.family;
        f[QStringLiteral("size")] = i.font.pointSize;
        f[QStringLiteral("bold")] = i.font.bold;
        f[QStringLiteral("italic")] = i.font.italic;
        f[QStringLiteral("underline")] = i.font.underline;
        o[QStringLiteral("font")] = f;
        o[QStringLiteral("alignment")] = int(i.alignment);
        // The rotation origin means something only for turned text, so it is written only together
        // with a non-zero angle.
        if (i.angle != 0) {
            o[QStringLiteral("angle")] = i.angle;
            o[QStringLiteral("origin")] = QJsonArray{r2(i.origin.x()), r2(i.origin.y())};
        }
        if (i.clip)
            o[QStringLiteral("clip")] = true;
    }
    if (i.color != QColor(Qt::black))
        o[QStringLiteral("color")] = i.color.name();
    if (i.fill.isValid())
        o[QStringLiteral("fill")] = i.fill.name();
    if (i.border != NoBorder)
        o[QStringLiteral("border")] = i.border;
    if (i.penWidth > 0)
        o[QStringLiteral("pen")] = r2(i.penWidth);
    if (!i.style.isEmpty())
        o[QStringLiteral("style")] = i.style;
    // Only the image's pixel size is written, not its pixels.
    if (i.kind == ItemKind::Image)
        o[QStringLiteral("image")] = QJsonArray{i.image.width(), i.image.height()};
    return o;
}
} // namespace

QJsonObject PageModel::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("name")] = name;
    o[QStringLiteral("dpi")] = dpi;
    o[QStringLiteral("pageSize")] = QJsonArray{r2(pageSize.width()), r2(pageSize.height())};
    o[QStringLiteral("orientation")] =
        setup.orientation == Orientation::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
    // Margins stay in millimetres as set up; they are not rounded like the device-unit values.
    o[QStringLiteral("margins")] = QJsonArray{setup.leftMm, setup.topMm, setup.rightMm, setup.bottomMm};
    o[QStringLiteral("printedAt")] = printedAt.toString(Qt::ISODate);
    QJsonArray ps;
    for (const Page &p : pages) {
        QJsonObject po;
        po[QStringLiteral("number")] = p.number;
        po[QStringLiteral("pageNumber")] = p.pageNumber;
        po[QStringLiteral("segmentPages")] = p.segmentPages;
        QJsonArray items;
        for (const PageItem &i : p.items)
            items.append(itemJson(i));
        po[QStringLiteral("items")] = items;
        ps.append(po);
    }
    o[QStringLiteral("pages")] = ps;
    return o;
}

bool PageModel::writeJson(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
    // leaves any earlier file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
    // Returns false when the file cannot be opened or the commit fails; a failed write also makes
    // the commit fail.
    return f.commit();
}

} // namespace tlm::report
