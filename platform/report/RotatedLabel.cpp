/*
 * Keeps a rotated label's printed size in millimetres up to date, turns the label into a band
 * element, and draws the matching text command built from a page item. Each setter calls
 * recompute, which breaks and measures the caption with the shared Measurer and, for a non-zero
 * angle, takes the rotated bounds. Direct writes to public fields such as Font, WordWrap or
 * wrapWidthMm are not measured until a setter runs.
 */
#include "platform/report/RotatedLabel.h"

#include <QFontMetricsF>

#include "platform/report/Measure.h"

namespace tlm::report {

TRotatedLabel::TRotatedLabel(const QString &name) : Caption(name), name_(name)
{
    Font.family = QStringLiteral("Arial");
    recompute();
}

void TRotatedLabel::setAngle(int degrees)
{
    angle_ = degrees;
    recompute();
}

void TRotatedLabel::setUserName(const QString &name)
{
    // E.g. an untouched caption "RotatedLabel1" renamed "Titre" becomes "Titre", while an edited
    // caption is kept.
    if (Caption == name_)
        Caption = name;
    name_ = name;
    recompute();
}

void TRotatedLabel::setCaption(const QString &caption)
{
    Caption = caption;
    recompute();
}

void TRotatedLabel::recompute()
{
    Measurer &m = Measurer::instance();
    // A wrap width of 0 means lines break only at the caption's own line ends.
    const QStringList lines = m.breakLines(Caption, Font, WordWrap ? mmToUnits(wrapWidthMm) : 0);
    const QSizeF block = m.blockSize(lines, Font);
    // Any angle is brought into 0..359, e.g. -90 becomes 270 and 450 becomes 90.
    const int a = ((angle_ % 360) + 360) % 360;
    if (a == 0) {
        sizeMm_ = QSizeF(unitsToMm(block.width()), unitsToMm(block.height()));
        return;
    }
    const RotatedGeometry g = rotatedBounds(block.width(), block.height(), a);
    sizeMm_ = QSizeF(unitsToMm(g.rect.width()), unitsToMm(g.rect.height()));
}

Element TRotatedLabel::element() const
{
    Element e;
    e.tag = name_;
    e.kind = ElementKind::Text;
    e.text = Caption;
    e.font = Font;
    e.color = FontColor;
    e.alignment = Alignment;
    e.autoSize = AutoSize;
    e.wordWrap = WordWrap;
    e.angle = angle_;
    // An invalid colour is what Element treats as no fill.
    e.fill = Transparent ? QColor() : Color;
    // A wrapped label keeps its wrap width; otherwise it takes the measured width.
    const double w = WordWrap && wrapWidthMm > 0 ? wrapWidthMm : sizeMm_.width();
    e.rectMm = QRectF(position, QSizeF(w, sizeMm_.height()));
    return e;
}

TDrawRotatedText TDrawRotatedText::fromItem(const PageItem &item)
{
    TDrawRotatedText d;
    d.Angle = item.angle;
    d.Alignment = item.alignment;
    d.Color = item.color;
    d.rect = item.rect;
    d.origin = item.origin;
    d.Text = item.text;
    d.Transparent = !item.fill.isValid();
    d.FillColor = item.fill;
    d.Font = item.font;
    d.ComponentId = item.tag;
    return d;
}

void TDrawRotatedText::draw(QPainter &p, const QFont &deviceFont) const
{
    // The fill covers the whole print rectangle, before rotation.
    if (!Transparent && FillColor.isValid())
        p.fillRect(rect, FillColor);
    Measurer &m = Measurer::instance();
    const QStringList lines = Text.split(QLatin1Char('\n'));
    const double lineH = m.lineHeight(Font);
    const double ascent = m.ascent(Font);
    const double blockW = m.blockSize(lines, Font).width();
    p.save();
    // The painter moves to where the text starts, then rotates by -Angle, since Qt's positive
    // rotation is clockwise and the angle counts counter-clockwise.
    p.translate(rect.topLeft() + origin + Offset);
    p.rotate(-Angle);
    p.setFont(deviceFont);
    p.setPen(Color);
    const QFontMetricsF fm(deviceFont, p.device());
    for (int i = 0; i < lines.size(); ++i) {
        double x = 0;
        // Right and centred lines are placed inside the block's width, measured by the Measurer,
        // using each line's width in the device font; left-aligned lines start at 0.
        if (Alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
            const double w = fm.horizontalAdvance(lines[i]);
            x = (Alignment & Qt::AlignRight) ? blockW - w : (blockW - w) / 2;
        }
        // The baseline of line i sits i line heights down, plus the ascent.
        p.drawText(QPointF(x, i * lineH + ascent), lines[i]);
    }
    p.restore();
}

} // namespace tlm::report
