/*
 * Measures text for layout through a single Measurer per process. It draws on a 1×1 image set to
 * kDeviceDpi, so metrics come out in device units whatever the screen. Each distinct font spec
 * gets an entry holding its QFont, its metrics, its line height and ascent, and caches of advances
 * per string and per character. The entry used last is reused without building a key. breakLines
 * turns text into wrapped lines, and rotatedBounds gives the integer box of turned text.
 */
#include "platform/report/Measure.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <cmath>
#include <unordered_map>

namespace tlm::report {

QRectF mmToUnits(const QRectF &mm)
{
    // Converts each component with the scalar overload.
    return QRectF(mmToUnits(mm.x()), mmToUnits(mm.y()), mmToUnits(mm.width()), mmToUnits(mm.height()));
}

// Cached per requested family name. The test uses the family Qt actually resolves, which may be a
// substitute.
bool isScalableFamily(const QString &family)
{
    static QHash<QString, bool> known;
    auto it = known.constFind(family);
    if (it != known.constEnd())
        return *it;
    const QString resolved = QFontInfo(QFont(family)).family();
    const bool scalable = QFontDatabase::isScalable(resolved) || QFontDatabase::isSmoothlyScalable(resolved);
    known.insert(family, scalable);
    return scalable;
}

// An empty family means Arial, and a non-scalable one is replaced by Liberation Sans. A size of 0
// or less means 10 points. No hinting and outline glyphs keep widths independent of hinting.
QFont makeFont(const FontSpec &spec)
{
    QString family = spec.family.isEmpty() ? QStringLiteral("Arial") : spec.family;
    if (!isScalableFamily(family))
        family = QStringLiteral("Liberation Sans");
    QFont f(family);
    f.setPointSizeF(spec.pointSize > 0 ? spec.pointSize : 10);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    f.setKerning(true);
    return f;
}

namespace {
// The key joins family, size and three style flags, e.g. "Arial|10|b--".
QString fontKey(const FontSpec &s)
{
    return s.family + QLatin1Char('|') + QString::number(s.pointSize) + QLatin1Char('|') + QChar(s.bold ? 'b' : '-') +
           QChar(s.italic ? 'i' : '-') + QChar(s.underline ? 'u' : '-');
}

// Tab stops fall every 8 columns: "ab\tc" becomes "ab", six spaces, then "c". The do-while makes a
// tab at column 8 add a full 8 spaces.
QString expandTabs(const QString &line)
{
    if (!line.contains(QLatin1Char('\t')))
        return line;
    QString out;
    for (QChar c : line) {
        if (c == QLatin1Char('\t')) {
            do
                out += QLatin1Char(' ');
            while (out.size() % 8 != 0);
        } else {
            out += c;
        }
    }
    return out;
}

// Trailing spaces left at a wrap point are dropped, so they do not count in later width checks.
QString trimRight(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}
} // namespace

struct Measurer::Impl
{
    QImage device{1, 1, QImage::Format_ARGB32};
    struct Entry
    {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        // Asked for every text item: QFontMetricsF works them out again at
        // each call.
        double lineHeight = 0, ascent = 0;
        QHash<QString, double> advances; // listings repeat the same short texts
        QHash<char16_t, double> chars;
    };
    std::unordered_map<QString, Entry> fonts;

    Impl()
    {
        // Converts the resolution from dots per inch to dots per metre: 300 dpi would give 11811.
        const int dpm = int(std::lround(kDeviceDpi / 0.0254));
        device.setDotsPerMeterX(dpm);
        device.setDotsPerMeterY(dpm);
    }
    FontSpec last;
    Entry *lastEntry = nullptr;

    // lastEntry stays valid because unordered_map nodes do not move when the map rehashes.
    Entry &entry(const FontSpec &spec)
    {
        // Consecutive cells mostly share their font: skip building the key.
        if (lastEntry && spec.pointSize == last.pointSize && spec.bold == last.bold && spec.italic == last.italic &&
            spec.underline == last.underline && spec.family == last.family)
            return *lastEntry;
        Entry &e = lookup(spec);
        last = spec;
        lastEntry = &e;
        return e;
    }
    Entry &lookup(const FontSpec &spec)
    {
        const QString key = fontKey(spec);
        auto it = fonts.find(key);
        if (it == fonts.end()) {
            Entry e;
            e.font = makeFont(spec);
            // Metrics are bound to the image, so they report at kDeviceDpi.
            e.metrics = std::make_unique<QFontMetricsF>(e.font, &device);
            e.lineHeight = e.metrics->lineSpacing();
            e.ascent = e.metrics->ascent();
            it = fonts.emplace(key, std::move(e)).first;
        }
        return it->second;
    }
};

Measurer::Measurer() : d(std::make_unique<Impl>()) {}

Measurer &Measurer::instance()
{
    static Measurer m;
    return m;
}

QPaintDevice *Measurer::device()
{
    return &d->device;
}

const QFontMetricsF &Measurer::metrics(const FontSpec &spec)
{
    return *d->entry(spec).metrics;
}

double Measurer::lineHeight(const FontSpec &spec)
{
    return d->entry(spec).lineHeight;
}

double Measurer::ascent(const FontSpec &spec)
{
    return d->entry(spec).ascent;
}

double Measurer::advance(const FontSpec &spec, const QString &line)
{
    Impl::Entry &e = d->entry(spec);
    auto it = e.advances.constFind(line);
    if (it != e.advances.constEnd())
        return *it;
    const double w = e.metrics->horizontalAdvance(line);
    // The whole cache is dropped once it holds more than 200000 strings, which bounds its memory.
    if (e.advances.size() > 200000)
        e.advances.clear();
    e.advances.insert(line, w);
    return w;
}

double Measurer::charAdvance(const FontSpec &spec, QChar c)
{
    Impl::Entry &e = d->entry(spec);
    auto it = e.chars.constFind(c.unicode());
    if (it != e.chars.constEnd())
        return *it;
    const double w = e.metrics->horizontalAdvance(c);
    e.chars.insert(c.unicode(), w);
    return w;
}

// With a width of 0 or less there is no wrapping: text without line breaks or tabs comes back
// unchanged as one line, otherwise it is split into paragraphs. CRLF and CR count as line breaks.
// Empty text yields one empty line.
QStringList Measurer::breakLines(const QString &text, const FontSpec &spec, double width)
{
    if (width <= 0) {
        bool plain = true;
        for (QChar c : text)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
                plain = false;
                break;
            }
        if (plain)
            return QStringList{text};
    }
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    QStringList lines;
    if (width <= 0) {
        for (const QString &p : paragraphs)
            lines << expandTabs(p);
        return lines;
    }
    Impl::Entry &e = d->entry(spec);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &raw : paragraphs) {
        const QString p = expandTabs(raw);
        // Paragraphs that already fit skip the costlier QTextLayout.
        if (p.isEmpty() || e.metrics->horizontalAdvance(p) <= width) {
            lines << trimRight(p);
            continue;
        }
        QTextLayout layout(p, e.font, &d->device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine l = layout.createLine();
            if (!l.isValid())
                break;
            // Each line takes as much text as fits the width, breaking at words or anywhere; the
            // loop ends once createLine has no text left.
            l.setLineWidth(width);
            lines << trimRight(p.mid(l.textStart(), l.textLength()));
        }
        layout.endLayout();
    }
    return lines;
}

QSizeF Measurer::blockSize(const QStringList &lines, const FontSpec &spec)
{
    double w = 0;
    for (const QString &l : lines)
        w = std::max(w, advance(spec, l));
    return QSizeF(w, lines.size() * lineHeight(spec));
}

// Walks the four corners of a w×h block turned by angle and rounds its bounding box outward. Each
// bound that is passed becomes the next integer beyond it, even when the corner value is already
// whole. origin is where the unturned top-left lies inside that box. For 90° with w 50 and h 10,
// the box is 11×50 and origin is (0, 50).
RotatedGeometry rotatedBounds(double w, double h, int angle)
{
    const double a = angle * M_PI / 180.0;
    // Snap away the rounding noise of sin/cos (cos 90° is not exactly 0).
    auto snap = [](double v) { return std::round(v * 1e6) / 1e6; };
    const QPointF hv(snap(std::sin(a) * h), snap(std::cos(a) * h));
    const QPointF wv(snap(std::cos(a) * w), snap(-std::sin(a) * w));
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    QPointF p(0, 0);
    for (const QPointF &step : {hv, wv, -hv, -wv}) {
        p += step;
        const double x = snap(p.x()), y = snap(p.y());
        if (x > maxX)
            maxX = std::floor(x) + 1;
        if (x < minX)
            minX = std::floor(x);
        if (y > maxY)
            maxY = std::floor(y) + 1;
        if (y < minY)
            minY = std::floor(y);
    }
    RotatedGeometry g;
    g.rect = QRect(0, 0, int(maxX - minX), int(maxY - minY));
    g.origin = QPointF(-minX, -minY);
    return g;
}

} // namespace tlm::report
