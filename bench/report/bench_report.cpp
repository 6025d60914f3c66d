// Benchmark: a 500-page, 20-column landscape listing laid out by the report
// engine and written to PDF, against QPdfWriter drawing the same texts directly,
// in the same run; prints the ratio last.
//   QT_QPA_PLATFORM=offscreen build/bench/report/bench_report [pages] [rounds]
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <vector>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/report/Layout.h"
#include "platform/report/Measure.h"
#include "platform/report/Render.h"

using namespace tlm::report;

namespace {
constexpr int kColumns = 20;
constexpr double kRowMm = 4.0;
constexpr double kColMm = (297.0 - 2 * 6.35) / kColumns;

QString cell(int row, int col)
{
    static const char *words[] = {"DUPONT", "Marie", "3A", "P", "O", "07:45", "Retour", "Famille", "*", "MARTIN"};
    return QString::fromLatin1(words[(row + col) % 10]) + QString::number(row % 97);
}

ReportDefinition definition()
{
    ReportDefinition d;
    d.name = QStringLiteral("bench");
    d.page.orientation = Orientation::Landscape;
    d.pageHeader.heightMm = 12;
    d.pageHeader.add(textElement(QStringLiteral("ph"), QRectF(0, 0, 200, 8), QStringLiteral("CAHIER DE L'INFIRMIER(E)"),
                                 FontSpec{QStringLiteral("Arial"), 12, true}));
    d.columnHeader.heightMm = 6;
    d.detail.heightMm = kRowMm;
    for (int c = 0; c < kColumns; ++c) {
        d.columnHeader.add(textElement(QStringLiteral("ch%1").arg(c), QRectF(c * kColMm, 0, kColMm, 5),
                                       QStringLiteral("Col %1").arg(c + 1),
                                       FontSpec{QStringLiteral("Arial"), 8, true}));
        d.detail.add(fieldElement(QStringLiteral("c%1").arg(c), QRectF(c * kColMm, 0, kColMm, kRowMm),
                                  QStringLiteral("F%1").arg(c), FontSpec{QStringLiteral("Arial"), 8}));
    }
    d.pageFooter.heightMm = 6;
    d.pageFooter.add(systemElement(QStringLiteral("pf"), QRectF(200, 0, 70, 5), QStringLiteral("{page}/{pages}")));
    return d;
}

int rowsPerPage()
{
    const double usable = 210.0 - 2 * 6.35 - 12 - 6 - 6;
    return int(usable / kRowMm + 1e-9);
}

// CPU time of this process, in milliseconds: fairer than the wall clock on a
// machine shared with other work.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The same texts at the same places, straight onto a QPdfWriter. The cells
// come ready made, as the engine's rows do.
void drawDirect(const QString &path, int pages, int perPage, const std::vector<QString> &cells)
{
    QPdfWriter w(path);
    w.setResolution(int(kDeviceDpi));
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter p(&w);
    QFont f = makeFont(FontSpec{QStringLiteral("Arial"), 8});
    QFont bold = makeFont(FontSpec{QStringLiteral("Arial"), 8, true});
    QFont title = makeFont(FontSpec{QStringLiteral("Arial"), 12, true});
    const double asc = QFontMetricsF(f, &w).ascent();
    QStringList titles;
    for (int c = 0; c < kColumns; ++c)
        titles << QStringLiteral("Col %1").arg(c + 1);
    for (int pg = 0; pg < pages; ++pg) {
        if (pg)
            w.newPage();
        p.setFont(title);
        p.drawText(QPointF(mmToUnits(6.35), mmToUnits(6.35) + asc), QStringLiteral("CAHIER DE L'INFIRMIER(E)"));
        p.setFont(bold);
        for (int c = 0; c < kColumns; ++c)
            p.drawText(QPointF(mmToUnits(6.35 + c * kColMm), mmToUnits(6.35 + 12) + asc), titles.at(c));
        p.setFont(f);
        for (int r = 0; r < perPage; ++r) {
            const int row = pg * perPage + r;
            const double y = mmToUnits(6.35 + 18 + r * kRowMm) + asc;
            for (int c = 0; c < kColumns; ++c)
                p.drawText(QPointF(mmToUnits(6.35 + c * kColMm), y), cells[size_t(row) * kColumns + size_t(c)]);
        }
        p.drawText(QPointF(mmToUnits(6.35 + 200), mmToUnits(210 - 6.35 - 6) + asc),
                   QStringLiteral("%1/%2").arg(pg + 1).arg(pages));
    }
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    // "direct" or "engine" alone, for a profiler or an instruction count.
    const QString only = argc > 3 ? QString::fromLatin1(argv[3]) : QString();
    const int perPage = rowsPerPage();
    const int rowCount = pages * perPage;
    QTemporaryDir dir;
    // BENCH_KEEP=1 keeps both PDF files, to compare what each one writes.
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("files in %s\n", qPrintable(dir.path()));
    }

    // The same texts for both sides, made before timing: rows for the engine,
    // a plain list for the direct drawing.
    Rows rows;
    rows.reserve(size_t(rowCount));
    std::vector<QString> cells;
    cells.reserve(size_t(rowCount) * kColumns);
    for (int r = 0; r < rowCount; ++r) {
        Record rec;
        for (int c = 0; c < kColumns; ++c) {
            cells.push_back(cell(r, c));
            rec.set(QStringLiteral("F%1").arg(c), cells.back());
        }
        rows.push_back(std::move(rec));
    }
    Measurer::instance().lineHeight(FontSpec{}); // fonts loaded before timing
    const ReportDefinition def = definition();

    // Rounds alternate the baseline and the engine; the best of each counts.
    double bestDirect = 1e18, bestEngine = 1e18, bestLayout = 0, bestPdf = 0;
    int enginePages = 0;
    // The order alternates from one round to the next, so that neither side
    // always starts on the heap the other one left.
    for (int round = 1; round <= rounds; ++round) {
        double direct = 0, layout = 0, pdf = 0;
        auto runDirect = [&] {
            if (only == QLatin1String("engine"))
                return;
            const double t0 = cpuMs();
            drawDirect(dir.filePath(QStringLiteral("direct.pdf")), pages, perPage, cells);
            direct = cpuMs() - t0;
        };
        auto runEngine = [&] {
            if (only == QLatin1String("direct"))
                return true;
            const double t0 = cpuMs();
            {
                const PageModel model = layoutReport(def, rows);
                layout = cpuMs() - t0;
                QString error;
                if (!exportPdf(model, dir.filePath(QStringLiteral("engine.pdf")), &error)) {
                    std::fprintf(stderr, "PDF failed: %s\n", qPrintable(error));
                    return false;
                }
                enginePages = model.pageCount();
            }
            // The PDF step counts the freeing of the page model too.
            pdf = cpuMs() - t0 - layout;
            return true;
        };
        if (round % 2) {
            runDirect();
            if (!runEngine())
                return 1;
        } else {
            if (!runEngine())
                return 1;
            runDirect();
        }
        std::printf("round %d: direct QPdfWriter %.0f ms | engine layout %.0f ms + PDF %.0f ms = %.0f ms\n", round,
                    direct, layout, pdf, layout + pdf);
        if (only != QLatin1String("engine"))
            bestDirect = std::min(bestDirect, direct);
        if (only != QLatin1String("direct") && layout + pdf < bestEngine) {
            bestEngine = layout + pdf;
            bestLayout = layout;
            bestPdf = pdf;
        }
    }
    std::printf("pages: %d (engine %d), rows: %d, columns: %d, CPU time, best of %d rounds\n", pages, enginePages,
                rowCount, kColumns, rounds);
    std::printf("direct QPdfWriter: %.0f ms (%lld KB)\n", bestDirect,
                QFileInfo(dir.filePath(QStringLiteral("direct.pdf"))).size() / 1024);
    std::printf("engine layout: %.0f ms, PDF: %.0f ms, total %.0f ms (%lld KB)\n", bestLayout, bestPdf, bestEngine,
                QFileInfo(dir.filePath(QStringLiteral("engine.pdf"))).size() / 1024);
    std::printf("ratio engine/direct: %.2f (goal <= 1.3)\n", bestEngine / std::max(bestDirect, 1.0));
    return 0;
}
