#pragma once
// The one reference device on which every document is measured. Device units
// are 1/600 inch; fonts are measured with QFontMetricsF at that resolution,
// without hinting, so that a text breaks the same way whatever prints it.

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/report/ReportDefinition.h"

namespace tlm::report {

constexpr double kDeviceDpi = 600.0;

inline double mmToUnits(double mm)
{
    return mm * kDeviceDpi / 25.4;
}
inline double unitsToMm(double u)
{
    return u * 25.4 / kDeviceDpi;
}
QRectF mmToUnits(const QRectF &mm);

// The font of a spec, sized in points. Every installed font is scalable here;
// a family that would resolve to a bitmap font is replaced by Liberation Sans
// (metric-compatible with Arial), so that rotated text always prints.
QFont makeFont(const FontSpec &spec);
bool isScalableFamily(const QString &family);

class Measurer
{
public:
    static Measurer &instance();
    QPaintDevice *device();
    const QFontMetricsF &metrics(const FontSpec &spec);
    double lineHeight(const FontSpec &spec);
    double ascent(const FontSpec &spec);
    double advance(const FontSpec &spec, const QString &line);
    // Advance of one character alone (no kerning with its neighbours).
    double charAdvance(const FontSpec &spec, QChar c);
    // Breaks a text into lines: at line breaks ("\r\n", "\n", "\r"), and, when
    // width > 0, at word boundaries (inside a word only when it is longer than
    // the width). Tabs are expanded to the next multiple of eight blanks.
    QStringList breakLines(const QString &text, const FontSpec &spec, double width);
    // Size of the widest line and of the whole block.
    QSizeF blockSize(const QStringList &lines, const FontSpec &spec);

private:
    Measurer();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Geometry of a text block of size (w, h) turned by `angle` degrees
// counter-clockwise: the smallest integer rectangle holding its four corners,
// its top-left corner at (0, 0), and the point where the text starts
// (the block's unrotated top-left corner) inside it.
struct RotatedGeometry
{
    QRect rect;
    QPointF origin;
};
RotatedGeometry rotatedBounds(double w, double h, int angle);

} // namespace tlm::report
