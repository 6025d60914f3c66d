#include "platform/report/Render.h"

#include <QFileInfo>
#include <QHash>
#include <QLinearGradient>
#include <QPdfWriter>
#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/report/Measure.h"
#include "platform/report/RotatedLabel.h"

namespace tlm::report {

namespace {

// Fonts sized for the device: a font of P points must be P * dpi / 72 model
// units high in model space whatever the device's own resolution.
class DeviceFonts
{
public:
    DeviceFonts(QPaintDevice *device, double modelDpi) : device_(device), modelDpi_(modelDpi)
    {
        deviceDpi_ = device ? device->logicalDpiY() : modelDpi;
    }
    const QFont &font(const FontSpec &s)
    {
        // Consecutive items mostly share their font: skip building the key.
        if (last_ && s.pointSize == lastSpec_.pointSize && s.bold == lastSpec_.bold && s.italic == lastSpec_.italic &&
            s.underline == lastSpec_.underline && s.family == lastSpec_.family)
            return *last_;
        const QString key = s.family + QLatin1Char('|') + QString::number(s.pointSize) + QChar(s.bold ? 'b' : '-') +
                            QChar(s.italic ? 'i' : '-') + QChar(s.underline ? 'u' : '-');
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            FontSpec scaled = s;
            scaled.pointSize = s.pointSize * modelDpi_ / deviceDpi_;
            it = fonts_.insert(key, makeFont(scaled));
            applied_ = nullptr;
        }
        lastSpec_ = s;
        last_ = &*it; // QHash keeps its values in place until it rehashes on an insert
        return *it;
    }
    // Sets the font on the painter unless it is the one set last. Comparing
    // with the painter's own font does not do: the painter keeps a copy
    // resolved for its device, which never compares equal, and every setFont
    // costs a new font state.
    void apply(QPainter &p, const QFont &f)
    {
        if (&f == applied_)
            return;
        p.setFont(f);
        applied_ = &f;
    }
    double advance(const QFont &f, const QString &text) { return QFontMetricsF(f, device_).horizontalAdvance(text); }

private:
    QPaintDevice *device_;
    double modelDpi_;
    double deviceDpi_;
    QHash<QString, QFont> fonts_;
    FontSpec lastSpec_;
    const QFont *last_ = nullptr;
    const QFont *applied_ = nullptr; // fonts_ keeps it in place until an insert
};

void drawBorders(QPainter &p, const PageItem &it)
{
    if (it.border == NoBorder)
        return;
    QPen pen(it.color);
    pen.setWidthF(it.penWidth > 0 ? it.penWidth : 1);
    p.setPen(pen);
    const QRectF r = it.rect;
    if (it.border & BorderLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (it.border & BorderTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (it.border & BorderRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (it.border & BorderBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// The characters of a line that fit whole in `width` (model units).
QString fittingPrefix(const QString &line, const FontSpec &font, double width)
{
    Measurer &m = Measurer::instance();
    double w = 0;
    int n = 0;
    for (; n < line.size(); ++n) {
        w += m.charAdvance(font, line.at(n));
        if (w > width + 0.01)
            break;
    }
    return line.left(n);
}

void drawText(QPainter &p, const PageItem &it, DeviceFonts &fonts)
{
    if (it.fill.isValid() && it.angle == 0)
        p.fillRect(it.rect, it.fill);
    const QFont &font = fonts.font(it.font);
    if (it.angle != 0) {
        TDrawRotatedText::fromItem(it).draw(p, font);
        drawBorders(p, it);
        return;
    }
    if (!it.text.isEmpty()) {
        Measurer &m = Measurer::instance();
        const double lineH = m.lineHeight(it.font);
        const double ascent = m.ascent(it.font);
        // Most items hold one line: drawn without splitting the text.
        const bool single = !it.text.contains(QLatin1Char('\n'));
        QString firstLine = single ? it.text : QString();
        // A text wider or taller than its rectangle is cut at its edges. A single
        // left-aligned line that is only too wide is cut after its last whole
        // character instead: the same look without a clip, which a PDF pays for
        // with the whole graphic state written out again around each one.
        bool clip = it.clip;
        if (clip && single && !(it.alignment & (Qt::AlignRight | Qt::AlignHCenter)) &&
            lineH <= it.rect.height() + 0.01) {
            firstLine = fittingPrefix(firstLine, it.font, it.rect.width());
            clip = false;
        }
        if (clip) {
            p.save();
            p.setClipRect(it.rect, Qt::IntersectClip);
        }
        fonts.apply(p, font);
        if (p.pen().color() != it.color || p.pen().style() != Qt::SolidLine)
            p.setPen(QPen(it.color));
        const QStringList lines = single ? QStringList() : it.lines();
        const int count = single ? 1 : int(lines.size());
        const double blockH = count * lineH;
        double top = it.rect.top();
        if (it.alignment & Qt::AlignBottom)
            top = it.rect.bottom() - blockH;
        else if (it.alignment & Qt::AlignVCenter)
            top = it.rect.top() + (it.rect.height() - blockH) / 2;
        for (int i = 0; i < count; ++i) {
            const QString &line = single ? firstLine : lines[i];
            double x = it.rect.left();
            if (it.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
                const double w = fonts.advance(font, line);
                x = (it.alignment & Qt::AlignRight) ? it.rect.right() - w : it.rect.left() + (it.rect.width() - w) / 2;
            }
            p.drawText(QPointF(x, top + i * lineH + ascent), line);
        }
        if (clip)
            p.restore();
    }
    drawBorders(p, it);
}

void drawItem(QPainter &p, const PageItem &it, DeviceFonts &fonts)
{
    switch (it.kind) {
    case ItemKind::Text:
        drawText(p, it, fonts);
        break;
    case ItemKind::Line: {
        QPen pen(it.color);
        pen.setWidthF(it.penWidth > 0 ? it.penWidth : 1);
        p.setPen(pen);
        const QRectF r = it.rect;
        if (r.height() < 0.5)
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
        else if (r.width() < 0.5)
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
        else
            p.drawLine(r.topLeft(), r.bottomRight());
        break;
    }
    case ItemKind::Box:
        if (it.fill.isValid())
            p.fillRect(it.rect, it.fill);
        drawBorders(p, it);
        break;
    case ItemKind::Image:
        if (!it.image.isNull())
            p.drawImage(it.rect, it.image);
        drawBorders(p, it);
        break;
    case ItemKind::Bar: {
        const QColor base = it.fill.isValid() ? it.fill : QColor(Qt::gray);
        if (it.style == QLatin1String("cylinder")) {
            QLinearGradient g(it.rect.topLeft(), it.rect.bottomLeft());
            g.setColorAt(0, base.darker(140));
            g.setColorAt(0.35, base.lighter(150));
            g.setColorAt(1, base.darker(160));
            p.fillRect(it.rect, g);
        } else {
            p.fillRect(it.rect, base);
        }
        break;
    }
    }
}

// Qt's PDF engine (PDF files and CUPS printers alike) compresses each page
// through two work buffers of about 10 MB, of which it uses what the page
// holds. While a long document's page model fills the heap, those buffers
// land at its top, and the C library hands them back to the system after
// every page and takes them again for the next one: some 300 KB of fresh
// memory faulted in per page, a quarter of the time of a long listing. From
// the first page drawn on, blocks up to 32 MB come from the heap and up to
// 64 MB of free space stays at its top.
void keepPageBuffersInHeap()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

} // namespace

void paintPage(QPainter &p, const PageModel &model, int index, double scale, const QPointF &offset, RenderTrace *trace)
{
    if (index < 0 || index >= model.pageCount())
        return;
    keepPageBuffersInHeap();
    const Page &page = model.pages[size_t(index)];
    p.save();
    p.translate(offset);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    DeviceFonts fonts(p.device(), model.dpi);
    const double dpi = p.device() ? p.device()->logicalDpiX() : model.dpi;
    const QTransform toDevice = p.deviceTransform();
    for (const PageItem &it : page.items) {
        drawItem(p, it, fonts);
        if (trace) {
            const QRectF d = toDevice.mapRect(it.rect);
            const double k = 25.4 / dpi / trace->zoom;
            trace->entries.push_back({index, it.tag, QRectF(d.x() * k, d.y() * k, d.width() * k, d.height() * k)});
        }
    }
    p.restore();
}

void setupPdfWriter(QPdfWriter &writer, const PageModel &model)
{
    writer.setResolution(int(model.dpi));
    writer.setPageLayout(
        QPageLayout(QPageSize(model.setup.size),
                    model.setup.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0)));
    writer.setCreator(QStringLiteral("TELMORA"));
    writer.setTitle(model.name);
}

void paintPages(QPainter &p, const PageModel &model, int fromPage, int toPage, double scale,
                const std::function<bool()> &newPage, RenderTrace *trace)
{
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, model.pageCount()) - 1 : model.pageCount() - 1;
    for (int i = first; i <= last; ++i) {
        if (i > first && !newPage())
            break;
        paintPage(p, model, i, scale, QPointF(), trace);
    }
}

bool writePdf(QPdfWriter &writer, const PageModel &model, int fromPage, int toPage, RenderTrace *trace)
{
    QPainter p;
    if (!p.begin(&writer))
        return false;
    paintPages(p, model, fromPage, toPage, writer.logicalDpiX() / model.dpi, [&] { return writer.newPage(); },
               trace);
    return p.end();
}

bool exportPdf(const PageModel &model, const QString &path, QString *error, RenderTrace *trace, int fromPage,
               int toPage)
{
    QPdfWriter writer(path);
    setupPdfWriter(writer, model);
    if (!writePdf(writer, model, fromPage, toPage, trace)) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier %1").arg(QFileInfo(path).fileName());
        return false;
    }
    return QFileInfo(path).size() > 0;
}

} // namespace tlm::report
