#pragma once
// What the three statistics windows share: the chosen period and population,
// the rules and texts that follow from them, and the chart page (header of the
// establishment, centred title and period, the bar chart) laid out by the
// report engine.

#include "platform/report/PageModel.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDefinition.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tlm::statistics {

enum class StatPeriod {
    CurrentYear,
    DateRange
};
enum class StatPopulation {
    All,
    Pupils,
    Division,
    Staff
};

struct StatCriteria
{
    StatPeriod period = StatPeriod::CurrentYear;
    QDate from, to; // DateRange only
    StatPopulation population = StatPopulation::All;
    QString division; // Division only; empty: none chosen
};

// The wording of the period messages differs between the windows.
enum class PeriodWording {
    LogBook,
    Accidents,
    Activities
};

// The messages of the period tests that fail for "Date à date", in the order
// they are made (empty: the period is accepted). Both dates are required
// first; then the end may not precede the start nor be later than today.
QStringList periodRefusals(PeriodWording wording, const QDate &from, const QDate &to, const QDate &today);

// First and last day counted: the dates chosen, or from 1 January 1970 to
// today for "Année en cours".
QDate periodStart(const StatCriteria &c);
QDate periodEnd(const StatCriteria &c, const QDate &today);
// "Période du dd/mm/yyyy au dd/mm/yyyy", empty for "Année en cours".
QString periodLine(const StatCriteria &c);

// " (élèves + personnels)", " (élèves)", " (division 3A)", " (personnels)".
QString populationSuffix(const StatCriteria &c);
// The population as the seat-group procedure takes it: T, E, D or P.
QString populationCode(StatPopulation p);
// The condition on the visit P of a count statement for the population (a
// constant text; the division is the parameter :CodeDiv).
QString populationCondition(StatPopulation p);

struct StatRow
{
    QString label;
    double value = 0;
};
using StatRows = std::vector<StatRow>;

struct StatHeader
{
    QString sigle, name, address, locality; // UAASIG, UAADNP, UAAADR, UAALDS
};

struct ChartPage
{
    QString title;
    QString subtitle; // second title line, may be empty
    QString period;   // may be empty
    StatRows rows;    // in the order of the statement
};

struct ChartStyle
{
    QString series;
    bool legend = true;
    double heightMm = 0; // 0: all the room under the header
};

// Height left for the chart under the header of a landscape A4 page.
double chartRoomMm();

// One page per chart page. The statement's first row is drawn at the bottom
// of the chart (as a horizontal bar chart draws its first point), so rows in
// descending label order read in ascending order from the top. The chart never
// runs off its page: a taller height asked is brought back to the room left,
// and the font of labels, marks and legend gets smaller when the rows need it.
report::ReportDefinition chartDefinition(const QString &name, const ChartStyle &style,
                                         const std::vector<ChartPage> &pages);
report::Rows chartRows(const StatHeader &header, const std::vector<ChartPage> &pages);
report::PageModel layoutCharts(const QString &name, const StatHeader &header, const std::vector<ChartPage> &pages,
                               const ChartStyle &style);

} // namespace tlm::statistics
