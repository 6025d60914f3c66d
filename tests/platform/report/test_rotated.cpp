// The rotated label: measuring, enclosing rectangle, drawing.
#include <QProcess>
#include <QtTest>
#include <cmath>

#include "platform/report/Layout.h"
#include "platform/report/Measure.h"
#include "platform/report/Render.h"
#include "platform/report/RotatedLabel.h"

using namespace tlm::report;

namespace {

// Puts a single element in a 60 mm title band of an otherwise default report definition.
ReportDefinition oneBand(const Element &e)
{
    ReportDefinition d;
    d.title.heightMm = 60;
    d.title.add(e);
    return d;
}

// Lays the element out into `keep` and returns its item on the first page. The reference points
// into `keep`, so it stays valid only while `keep` lives and is not reassigned.
const PageItem &laidOut(const Element &e, PageModel &keep)
{
    keep = layoutReport(oneBand(e), {});
    const PageItem *i = keep.pages[0].first(e.tag);
    Q_ASSERT(i);
    return *i;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // No `-layout` here: only the presence of the words is checked. A timeout returns an empty
    // string, so the `contains` check fails.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestRotated : public QObject
{
    Q_OBJECT
private slots:
    void enclosingRectangle_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<int>("angle");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QPointF>("origin");
        // A coordinate beyond the maximum extends it to its integer part plus 1.
        QTest::newRow("0") << 100.4 << 20.2 << 0 << QRect(0, 0, 101, 21) << QPointF(0, 0);
        QTest::newRow("90: starts bottom-left") << 100.4 << 20.2 << 90 << QRect(0, 0, 21, 101) << QPointF(0, 101);
        QTest::newRow("180") << 100.4 << 20.2 << 180 << QRect(0, 0, 101, 21) << QPointF(101, 21);
        QTest::newRow("270") << 100.4 << 20.2 << 270 << QRect(0, 0, 21, 101) << QPointF(21, 0);
        QTest::newRow("exact integers") << 100.0 << 20.0 << 90 << QRect(0, 0, 21, 100) << QPointF(0, 100);
    }
    void enclosingRectangle()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(int, angle);
        QFETCH(QRect, rect);
        QFETCH(QPointF, origin);
        const RotatedGeometry g = rotatedBounds(w, h, angle);
        QCOMPARE(g.rect, rect);
        QCOMPARE(g.origin, origin);
    }

    void at45DegreesTheRectangleHoldsTheCorners()
    {
        const double w = 300.7, h = 45.3;
        const RotatedGeometry g = rotatedBounds(w, h, 45);
        const double a = M_PI / 4;
        // `hv` and `wv` are the rotated height and width vectors from the text's start point.
        // Their combinations give the four corners of the rotated box, and each corner, shifted by
        // the origin, must lie inside the rectangle.
        const QPointF hv(std::sin(a) * h, std::cos(a) * h), wv(std::cos(a) * w, -std::sin(a) * w);
        double maxX = 0, maxY = 0;
        for (QPointF c : {QPointF(), hv, hv + wv, wv}) {
            const QPointF p = c + g.origin;
            QVERIFY(p.x() >= 0 && p.x() <= g.rect.width());
            QVERIFY(p.y() >= 0 && p.y() <= g.rect.height());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
        // Rounded up, never by more than one unit.
        QVERIFY(g.rect.width() - maxX <= 1.0 && g.rect.height() - maxY <= 1.0);
    }

    void at90TwoLinesTakeTextHeightByTextWidth()
    {
        TRotatedLabel label(QStringLiteral("lblRetour"));
        label.setCaption(QStringLiteral("Renseignements,\nressources"));
        label.setAngle(90);
        const Element e = label.element();
        PageModel keep;
        const PageItem &it = laidOut(e, keep);
        Measurer &m = Measurer::instance();
        // At 90° the two lines swap axes: the item's width is the text block's height and its
        // height is the block's width, each within one unit of rounding.
        const QSizeF block = m.blockSize({QStringLiteral("Renseignements,"), QStringLiteral("ressources")}, e.font);
        QCOMPARE(it.lines().size(), 2);
        QVERIFY(std::abs(it.rect.width() - block.height()) <= 1.0);
        QVERIFY(std::abs(it.rect.height() - block.width()) <= 1.0);
        // The size the label reports is the size it prints.
        QVERIFY(std::abs(mmToUnits(label.sizeMm().width()) - it.rect.width()) <= 0.01);
        QCOMPARE(it.origin.x(), 0.0);
        // The origin sits at the bottom-left corner, the start of text that reads upward at 90°.
        QCOMPARE(it.origin.y(), it.rect.height());
    }

    void atZeroItIsAnOrdinaryLabel()
    {
        TRotatedLabel label(QStringLiteral("lblAvis"));
        label.setCaption(QStringLiteral("Avis"));
        label.position = QPointF(5, 5);
        label.setAngle(0);
        // The plain label starts with a 1×1 rectangle and `autoSize`, so it grows to its text just
        // as the rotated label does.
        Element plain = textElement(QStringLiteral("lblAvis"), QRectF(5, 5, 1, 1), QStringLiteral("Avis"));
        plain.autoSize = true;
        PageModel a, b;
        const PageItem &rotated = laidOut(label.element(), a);
        const PageItem &ordinary = laidOut(plain, b);
        QCOMPARE(rotated.rect, ordinary.rect);
        QCOMPARE(rotated.text, ordinary.text);
        QCOMPARE(rotated.angle, 0);
    }

    void creationAndRenaming()
    {
        TRotatedLabel label(QStringLiteral("RotatedLabel1"));
        // A new label's caption is its name, and its font family is Arial.
        QCOMPARE(label.Caption, QStringLiteral("RotatedLabel1"));
        QCOMPARE(label.Font.family, QStringLiteral("Arial"));
        QCOMPARE(label.angle(), 0);
        label.setUserName(QStringLiteral("lblNom"));
        // Renaming also renames the caption while it still equals the name. Once a caption is set
        // explicitly, later renames leave it alone.
        QCOMPARE(label.Caption, QStringLiteral("lblNom"));
        label.setCaption(QStringLiteral("NOMS"));
        label.setUserName(QStringLiteral("lblNoms"));
        QCOMPARE(label.Caption, QStringLiteral("NOMS"));
    }

    // The title must be in the PDF as text, whatever the font asked for: a
    // family with no scalable face falls back to a scalable one.
    void rotatedTitlesPrintAsText_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("Arial") << QStringLiteral("Arial");
        QTest::newRow("unknown family") << QStringLiteral("Police Inexistante Bitmap");
        QTest::newRow("fixed") << QStringLiteral("Fixed");
    }
    // Each row asks for a different family: a common one, one that does not exist, and "Fixed". In
    // every case the caption must be extractable as text from the PDF.
    void rotatedTitlesPrintAsText()
    {
        QFETCH(QString, family);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TRotatedLabel label(QStringLiteral("lblTitre"));
        label.Font.family = family;
        label.Font.pointSize = 14;
        label.setCaption(QStringLiteral("Hôpital"));
        label.setAngle(90);
        label.position = QPointF(20, 5);
        const QString pdf = dir.filePath(QStringLiteral("rot.pdf"));
        QVERIFY(exportPdf(layoutReport(oneBand(label.element()), {}), pdf));
        QVERIFY2(pdfText(pdf).contains(QStringLiteral("Hôpital")), qPrintable(pdfText(pdf)));
    }
};

QTEST_MAIN(TestRotated)
#include "test_rotated.moc"
