/*
 * Builds band elements from a few arguments and leaves every other Element field at its declared
 * default. The field and system builders start from a text element with empty literal text, so
 * their kind stays Text and only the source of the printed value differs. The line and box
 * builders set their kind explicitly.
 */
#include "platform/report/ReportDefinition.h"

namespace tlm::report {

Element textElement(const QString &tag, const QRectF &rectMm, const QString &text, const FontSpec &font,
                    Qt::Alignment align)
{
    Element e;
    e.tag = tag;
    e.rectMm = rectMm;
    e.text = text;
    e.font = font;
    e.alignment = align;
    return e;
}

Element fieldElement(const QString &tag, const QRectF &rectMm, const QString &field, const FontSpec &font,
                     Qt::Alignment align)
{
    // The literal text stays empty, so the printed value comes only from the named field of the
    // current row.
    Element e = textElement(tag, rectMm, QString(), font, align);
    e.field = field;
    return e;
}

Element systemElement(const QString &tag, const QRectF &rectMm, const QString &systemText, const FontSpec &font,
                      Qt::Alignment align)
{
    Element e = textElement(tag, rectMm, QString(), font, align);
    e.systemText = systemText;
    return e;
}

Element lineElement(const QString &tag, const QRectF &rectMm, double penWidthMm)
{
    Element e;
    e.tag = tag;
    e.kind = ElementKind::Line;
    e.rectMm = rectMm;
    e.penWidthMm = penWidthMm;
    return e;
}

Element boxElement(const QString &tag, const QRectF &rectMm, int border, const QColor &fill)
{
    Element e;
    e.tag = tag;
    e.kind = ElementKind::Box;
    e.rectMm = rectMm;
    e.border = border;
    e.fill = fill;
    return e;
}

} // namespace tlm::report
