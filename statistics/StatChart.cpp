/*
 * Implements the period checks and texts, the population codes and SQL conditions, and the chart
 * report. chartDefinition builds one landscape band: the establishment header, two centred title
 * lines, the period line and a bar chart that reads its bars from the child set "barres" (fields
 * LIB and NB). chartRows supplies one record per page with exactly those keys, so the two must
 * change together. The chart's font is chosen once for all pages by fittingPointSize, taking the
 * smallest size any page needs. layoutCharts feeds both to the report engine's layoutReport.
 */
#include "statistics/StatChart.h"

#include "platform/report/Layout.h"
#include "platform/report/Measure.h"

#include <algorithm>

namespace tlm::statistics {

using namespace tlm::report;

namespace {

// Landscape A4 with margins of 6.35 mm: 284.3 x 197.3 mm to print in. The
// page band is a little shorter so that each chart starts a page of its own.
constexpr double kPageWidth = 284.3;
constexpr double kBandHeight = 197.0;
// The header ends at 37 + 6 = 43 mm (the period line), so the chart starts just below it.
constexpr double kChartTop = 45;

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Largest font (8 points at most) with which every bar label and every legend
// line keeps a full line of its own, in the chart's height and in the widths
// the engine gives to labels (35 % of the plot) and legend (30 % of the chart).
double fittingPointSize(double widthMm, double heightMm, const QStringList &labels, bool legend)
{
    // No rows: the largest size, 8, is kept.
    const int rows = int(labels.size());
    if (rows <= 0)
        return 8;
    Measurer &m = Measurer::instance();
    const double pad = 1.5;
    const double legendW = legend ? widthMm * 0.3 : 0;
    // Example with legend on a 284.3 mm chart: legend 85.29 mm, labels (284.3 − 85.29 − 3) × 0.35
    // − 1.5 ≈ 67.1 mm.
    const double labelW = (widthMm - legendW - (legend ? 2 * pad : 0)) * 0.35 - pad;
    double pt = 8;
    // Tries 8, 7.5 … 4.5; if none fits, the loop ends with pt at 4, which is returned without
    // being tested.
    for (; pt > 4; pt -= 0.5) {
        const FontSpec f{QStringLiteral("Arial"), pt};
        const double line = unitsToMm(m.lineHeight(f));
        // Each row needs one line of the height; the legend needs rows + 1 lines at 1.3 spacing.
        // With 151 mm and 20 rows: line ≤ 7.55 mm, and with legend line ≤ 151 / (1.3 × 21) ≈ 5.53
        // mm.
        bool fits = line <= heightMm / rows && (!legend || line * 1.3 * (rows + 1) <= heightMm);
        for (const QString &label : labels) {
            if (!fits)
                break;
            fits =
                unitsToMm(m.advance(f, label)) <= labelW &&
                (!legend || unitsToMm(m.advance(f, label + QStringLiteral("  100,0 %"))) <= legendW - line * 0.8 - pad);
        }
        if (fits)
            break;
    }
    return pt;
}

} // namespace

// Invalid dates give only the first message; otherwise both later tests run, so a reversed range
// ending after today yields two messages. Equal dates, or an end equal to today, are accepted.
QStringList periodRefusals(PeriodWording wording, const QDate &from, const QDate &to, const QDate &today)
{
    if (!from.isValid() || !to.isValid())
        return {QStringLiteral("Veuillez indiquer un créneaux de dates !")};
    const bool accidents = wording == PeriodWording::Accidents;
    QStringList out;
    if (to < from)
        out << (accidents ? QStringLiteral("La date de fin doit être supérieure ou égale à la date de début !")
                          : QStringLiteral("La date de fin doit être postérieure à la date de début !"));
    if (to > today)
        out << (accidents ? QStringLiteral("La date de fin doit être inférieure ou égale à la date du jour !")
                          : QStringLiteral("La date de fin doit être antérieure à la date du jour !"));
    return out;
}

QDate periodStart(const StatCriteria &c)
{
    return c.period == StatPeriod::DateRange ? c.from : QDate(1970, 1, 1);
}

QDate periodEnd(const StatCriteria &c, const QDate &today)
{
    return c.period == StatPeriod::DateRange ? c.to : today;
}

QString periodLine(const StatCriteria &c)
{
    if (c.period != StatPeriod::DateRange)
        return QString();
    // Example: "Période du 01/09/2024 au 30/06/2025".
    return QStringLiteral("Période du ") + c.from.toString(kDateFormat) + QStringLiteral(" au ") +
           c.to.toString(kDateFormat);
}

QString populationSuffix(const StatCriteria &c)
{
    switch (c.population) {
    case StatPopulation::All:
        return QStringLiteral(" (élèves + personnels)");
    case StatPopulation::Pupils:
        return QStringLiteral(" (élèves)");
    case StatPopulation::Division:
        return QStringLiteral(" (division ") + c.division + QLatin1Char(')');
    case StatPopulation::Staff:
        return QStringLiteral(" (personnels)");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString populationCode(StatPopulation p)
{
    switch (p) {
    case StatPopulation::All:
        return QStringLiteral("T");
    case StatPopulation::Pupils:
        return QStringLiteral("E");
    case StatPopulation::Division:
        return QStringLiteral("D");
    case StatPopulation::Staff:
        return QStringLiteral("P");
    }
    // A value outside the enum falls back to "T".
    return QStringLiteral("T");
}

QString populationCondition(StatPopulation p)
{
    switch (p) {
    case StatPopulation::All:
        return QString();
    case StatPopulation::Pupils:
        return QStringLiteral(" and P.PERSCAT = 'E'");
    case StatPopulation::Division:
        // The caller must bind :CodeDiv when this condition is used.
        return QStringLiteral(" and P.PERSCAT = 'E' and P.PDIVCOD = :CodeDiv");
    case StatPopulation::Staff:
        return QStringLiteral(" and P.PERSCAT = 'P'");
    }
    return QString();
}

double chartRoomMm()
{
    // 197 − 45 − 1 = 151 mm.
    return kBandHeight - kChartTop - 1;
}

ReportDefinition chartDefinition(const QString &name, const ChartStyle &style, const std::vector<ChartPage> &pages)
{
    ReportDefinition d;
    d.name = name;
    d.page.orientation = Orientation::Landscape;
    d.page.leftMm = d.page.topMm = d.page.rightMm = d.page.bottomMm = 6.35;

    Band &b = d.detail;
    b.heightMm = kBandHeight;
    const FontSpec bold{QStringLiteral("Arial"), 10, true};
    const FontSpec plain{QStringLiteral("Arial"), 10};
    // Each field's key is filled per page by chartRows.
    b.add(fieldElement(QStringLiteral("sigle"), QRectF(0, 0, 140, 5), QStringLiteral("UAASIG"), bold));
    b.add(fieldElement(QStringLiteral("nom"), QRectF(0, 5, 140, 5), QStringLiteral("UAADNP"), bold));
    b.add(fieldElement(QStringLiteral("adresse"), QRectF(0, 10, 140, 5), QStringLiteral("UAAADR"), plain));
    b.add(fieldElement(QStringLiteral("localite"), QRectF(0, 15, 140, 5), QStringLiteral("UAALDS"), plain));
    // Right-aligned in the last 80 mm, from x = 204.3 mm.
    b.add(systemElement(QStringLiteral("edite"), QRectF(kPageWidth - 80, 0, 80, 5), QStringLiteral("Edité le : {date}"),
                        plain, Qt::AlignRight | Qt::AlignTop));
    b.add(fieldElement(QStringLiteral("titre"), QRectF(0, 22, kPageWidth, 8), QStringLiteral("TITRE"),
                       FontSpec{QStringLiteral("Arial"), 14, true}, Qt::AlignHCenter | Qt::AlignVCenter));
    b.add(fieldElement(QStringLiteral("titre2"), QRectF(0, 30, kPageWidth, 7), QStringLiteral("TITRE2"),
                       FontSpec{QStringLiteral("Arial"), 12, true}, Qt::AlignHCenter | Qt::AlignVCenter));
    b.add(fieldElement(QStringLiteral("periode"), QRectF(0, 37, kPageWidth, 6), QStringLiteral("PERIODE"), plain,
                       Qt::AlignHCenter | Qt::AlignVCenter));

    const double room = chartRoomMm();
    // Zero or negative means all the room; a larger request is cut back, so 200 mm becomes 151 mm.
    const double height = style.heightMm > 0 ? std::min(style.heightMm, room) : room;
    Element chart;
    chart.tag = QStringLiteral("chart");
    chart.kind = ElementKind::BarChart;
    chart.rectMm = QRectF(0, kChartTop, kPageWidth, height);
    chart.chart.seriesName = style.series;
    // These names must match the child set and keys written by chartRows.
    chart.chart.childSet = QStringLiteral("barres");
    chart.chart.labelField = QStringLiteral("LIB");
    chart.chart.valueField = QStringLiteral("NB");
    chart.chart.legend = style.legend;
    chart.chart.legendPercent = style.legend;
    // One font for every page: the one that fits the fullest of them.
    double pt = 8;
    // With no pages the font stays at 8.
    for (const ChartPage &p : pages) {
        QStringList labels;
        for (const StatRow &r : p.rows)
            labels << r.label;
        pt = std::min(pt, fittingPointSize(kPageWidth, height, labels, style.legend));
    }
    chart.chart.font = FontSpec{QStringLiteral("Arial"), pt};
    b.add(chart);
    return d;
}

Rows chartRows(const StatHeader &header, const std::vector<ChartPage> &pages)
{
    Rows rows;
    for (const ChartPage &p : pages) {
        // The establishment header is repeated in every page's record.
        Record r{{QStringLiteral("UAASIG"), header.sigle},   {QStringLiteral("UAADNP"), header.name},
                 {QStringLiteral("UAAADR"), header.address}, {QStringLiteral("UAALDS"), header.locality},
                 {QStringLiteral("TITRE"), p.title},         {QStringLiteral("TITRE2"), p.subtitle},
                 {QStringLiteral("PERIODE"), p.period}};
        std::vector<Record> &bars = r.addChildSet(QStringLiteral("barres"));
        // The engine draws its first bar at the top.
        for (auto it = p.rows.rbegin(); it != p.rows.rend(); ++it)
            bars.push_back(Record{{QStringLiteral("LIB"), it->label}, {QStringLiteral("NB"), it->value}});
        rows.push_back(std::move(r));
    }
    return rows;
}

PageModel layoutCharts(const QString &name, const StatHeader &header, const std::vector<ChartPage> &pages,
                       const ChartStyle &style)
{
    // Definition and rows come from the same pages, so the font fits the data laid out.
    return layoutReport(chartDefinition(name, style, pages), chartRows(header, pages));
}

} // namespace tlm::statistics
