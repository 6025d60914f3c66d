#pragma once
// The rotated report label and its drawing command. Column titles of the
// registers are printed vertically (90 degrees) with it.
//
// Measuring: the caption is measured with the label's font as multi-line text
// (tabs expanded), giving an unrotated block w x h; its four corners are
// visited from the top-left corner by adding the height vector
// (sin a * h, cos a * h), the width vector (cos a * w, -sin a * w) and their
// opposites; the label takes the smallest integer rectangle holding them, and
// the text starts at the block's top-left corner inside it (for 90 degrees,
// at the bottom-left corner, reading upwards). At 0 degrees the label is an
// ordinary text.

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "platform/report/PageModel.h"
#include "platform/report/ReportDefinition.h"

namespace tlm::report {

class TRotatedLabel
{
public:
    explicit TRotatedLabel(const QString &name = QStringLiteral("RotatedLabel1"));

    QString Caption;
    FontSpec Font; // "Arial" at creation
    QColor FontColor = Qt::black;
    QColor Color = Qt::white; // background, filled when not Transparent
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool AutoSize = true;
    bool Transparent = true;
    bool WordWrap = false;
    QPointF Offset;         // origin offset passed to the drawing, (0, 0) at creation
    QPointF position;       // top-left corner in the band, millimetres
    double wrapWidthMm = 0; // with WordWrap: width of the unrotated text

    int angle() const { return angle_; }
    void setAngle(int degrees); // recomputes the size
    QString userName() const { return name_; }
    // Renaming: a caption that still equals the former name follows the new one.
    void setUserName(const QString &name);
    void setCaption(const QString &caption);
    // Size in millimetres of the label as it prints.
    QSizeF sizeMm() const { return sizeMm_; }

    // The label as an element of a band.
    Element element() const;

private:
    void recompute();
    QString name_;
    int angle_ = 0;
    QSizeF sizeMm_;
};

// What the engine draws for a rotated label when the page is generated.
struct TDrawRotatedText
{
    int Angle = 0;
    QPointF Offset;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool AutoSize = true;
    QColor Color = Qt::black;
    QRectF rect;    // print rectangle, device units of the page model
    QPointF origin; // where the text starts, relative to rect
    QString Text;
    bool Transparent = true;
    QColor FillColor; // with Transparent false
    bool WordWrap = false;
    FontSpec Font;
    QString ComponentId; // the label's tag

    static TDrawRotatedText fromItem(const PageItem &item);
    // Draws on a painter in page-model units (see Render.h for the font scale).
    void draw(QPainter &p, const QFont &deviceFont) const;
};

} // namespace tlm::report
