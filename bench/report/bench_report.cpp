// Benchmark: a 500-page, 20-column landscape listing laid out by the report
// engine and written to PDF, against QPdfWriter drawing the same texts directly.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/report/Layout.h"
#include "platform/report/Measure.h"
#include "platform/report/Render.h"

using namespace tlm::report;

namespace {
constexpr int kColumns = 20;
constexpr double kRowMm = 4.0;
constexpr double kColMm = (297.0 - 2 * 6.35) / kColumns;

QString cell(int row, int col) {
  static const char *words[] = {"DUPONT", "Marie", "3A", "P", "O", "07:45", "Retour", "Famille", "*", "MARTIN"};
  return QString::fromLatin1(words[(row + col) % 10]) + QString::number(row % 97);
}

ReportDefinition definition() {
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
                                   QStringLiteral("Col %1").arg(c + 1), FontSpec{QStringLiteral("Arial"), 8, true}));
    d.detail.add(fieldElement(QStringLiteral("c%1").arg(c), QRectF(c * kColMm, 0, kColMm, kRowMm),
                              QStringLiteral("F%1").arg(c), FontSpec{QStringLiteral("Arial"), 8}));
  }
  d.pageFooter.heightMm = 6;
  d.pageFooter.add(systemElement(QStringLiteral("pf"), QRectF(200, 0, 70, 5), QStringLiteral("{page}/{pages}")));
  return d;
}

int rowsPerPage() {
  const double usable = 210.0 - 2 * 6.35 - 12 - 6 - 6;
  return int(usable / kRowMm + 1e-9);
}
}  // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
  const int perPage = rowsPerPage();
  const int rowCount = pages * perPage;
  QTemporaryDir dir;

  Rows rows;
  rows.reserve(size_t(rowCount));
  for (int r = 0; r < rowCount; ++r) {
    Record rec;
    for (int c = 0; c < kColumns; ++c)
      rec.set(QStringLiteral("F%1").arg(c), cell(r, c));
    rows.push_back(std::move(rec));
  }
  Measurer::instance().lineHeight(FontSpec{});  // fonts loaded before timing

  // Direct drawing: the same texts at the same places, no engine.
  QElapsedTimer t;
  t.start();
  {
    QPdfWriter w(dir.filePath(QStringLiteral("direct.pdf")));
    w.setResolution(int(kDeviceDpi));
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter p(&w);
    QFont f = makeFont(FontSpec{QStringLiteral("Arial"), 8});
    QFont bold = makeFont(FontSpec{QStringLiteral("Arial"), 8, true});
    QFont title = makeFont(FontSpec{QStringLiteral("Arial"), 12, true});
    const double asc = QFontMetricsF(f, &w).ascent();
    for (int pg = 0; pg < pages; ++pg) {
      if (pg)
        w.newPage();
      p.setFont(title);
      p.drawText(QPointF(mmToUnits(6.35), mmToUnits(6.35) + asc), QStringLiteral("CAHIER DE L'INFIRMIER(E)"));
      p.setFont(bold);
      for (int c = 0; c < kColumns; ++c)
        p.drawText(QPointF(mmToUnits(6.35 + c * kColMm), mmToUnits(6.35 + 12) + asc), QStringLiteral("Col %1").arg(c + 1));
      p.setFont(f);
      for (int r = 0; r < perPage; ++r) {
        const int row = pg * perPage + r;
        const double y = mmToUnits(6.35 + 18 + r * kRowMm) + asc;
        for (int c = 0; c < kColumns; ++c)
          p.drawText(QPointF(mmToUnits(6.35 + c * kColMm), y), cell(row, c));
      }
      p.drawText(QPointF(mmToUnits(6.35 + 200), mmToUnits(210 - 6.35 - 6) + asc),
                 QStringLiteral("%1/%2").arg(pg + 1).arg(pages));
    }
  }
  const qint64 direct = t.restart();

  const PageModel model = layoutReport(definition(), rows);
  const qint64 layout = t.restart();
  QString error;
  if (!exportPdf(model, dir.filePath(QStringLiteral("engine.pdf")), &error)) {
    std::fprintf(stderr, "PDF failed: %s\n", qPrintable(error));
    return 1;
  }
  const qint64 pdf = t.elapsed();

  const double ratio = double(layout + pdf) / double(std::max<qint64>(direct, 1));
  std::printf("pages: %d (engine %d), rows: %d, columns: %d\n", pages, model.pageCount(), rowCount, kColumns);
  std::printf("direct QPdfWriter: %lld ms (%lld KB)\n", direct,
              QFileInfo(dir.filePath(QStringLiteral("direct.pdf"))).size() / 1024);
  std::printf("engine layout: %lld ms, PDF: %lld ms, total %lld ms (%lld KB)\n", layout, pdf, layout + pdf,
              QFileInfo(dir.filePath(QStringLiteral("engine.pdf"))).size() / 1024);
  std::printf("ratio engine/direct: %.2f (goal <= 1.5)\n", ratio);
  return 0;
}
