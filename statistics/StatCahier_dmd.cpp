/*
 * Counts and charts the five log-book statistics from one table, indexed directly by
 * TdmdStatCahier::Stat, so its entries must stay in that enum's order (Besoins, Liaisons,
 * Destinations, Avis, Accidents). Each entry pairs a chart title, a series name and a failure
 * message with a count statement whose %1 receives the visit condition for the chosen population.
 * count fills that slot and runs the statement through the base module's runCount. layout then
 * wraps the rows in a single chart page, adding the population suffix and period line, for
 * layoutCharts.
 */
#include "statistics/StatCahier_dmd.h"

namespace tlm::statistics {

namespace {

// One row per statistic; the position in kStats is the Stat value.
struct CahierStat
{
    // Chart title, also used as the report's name in layout.
    const char *title;
    // Name of the chart's bar series.
    const char *series;
    // Message given to runCount for a failing statement, and to header().
    const char *failure;
    // %1: the visit condition on P, inside the join.
    const char *sql;
};

// Needs and follow-ups: every motif but the accident types (0 to 8, 32) and
// the medical certificate (33).
const CahierStat kStats[] = {
    {"Statistiques BESOINS", "Besoins exprimés", "Impossible d'obtenir les statistiques pour les besoins et les suivis",
     "select M.MOTLIB as LIB, count(P.PNUM) as NB from F_MOTIF M "
     "left join F_PASMOT PM on PM.MOTID = M.MOTID and PM.MOTTY = '*' "
     "left join F_PASSAG P on P.PNUM = PM.PNUM and %1 "
     "where (M.FSELEC is null or M.FSELEC = '') and M.MOTID not in (0, 1, 2, 3, 4, 5, 6, 7, 8, 32, 33) "
     "group by M.MOTID, M.MOTLIB order by M.MOTLIB desc"},
    {"Statistiques LIAISONS", "Liaison(s) après passage", "Impossible d'obtenir les statistiques pour les liaisons",
     "select L.LIAILIB as LIB, count(P.PNUM) as NB from F_LIAI L "
     "left join F_LIAIEL LE on LE.LIAIID = L.LIAIID "
     "left join F_PASSAG P on P.PNUM = LE.PNUM and %1 "
     "where (L.FSELEC is null or L.FSELEC = '') "
     "group by L.LIAIID, L.LIAILIB order by L.LIAILIB desc"},
    {"Statistiques DESTINATIONS", "Destination(s) après passage",
     "Impossible d'obtenir les statistiques pour les destinations",
     "select D.DESTL as LIB, count(P.PNUM) as NB from F_DEST D "
     "left join F_PASSAG P on P.DESTID = D.DESTID and %1 "
     "where (D.FSELEC is null or D.FSELEC = '') "
     "group by D.DESTID, D.DESTL order by D.DESTL desc"},
    {"Statistiques AVIS AUX FAMILLES", "Avis demandé(s)", "Impossible d'obtenir les statistiques pour les dépistages",
     "select A.AVISLIB as LIB, count(P.PNUM) as NB from F_AVIS A "
     "left join F_PASAVI PA on PA.AVISID = A.AVISID "
     "left join F_PASSAG P on P.PNUM = PA.PNUM and %1 "
     "where (A.FSELEC is null or A.FSELEC = '') "
     "group by A.AVISID, A.AVISLIB order by A.AVISLIB desc"},
    {"Statistiques ACCIDENTS", "Besoins exprimés", "Impossible d'obtenir les statistiques pour les besoins",
     "select M.MOTLIB as LIB, count(P.PNUM) as NB from F_MOTIF M "
     "left join F_PASMOT PM on PM.MOTID = M.MOTID and PM.MOTTY = '*' "
     "left join F_PASSAG P on P.PNUM = PM.PNUM and %1 "
     "where (M.FSELEC is null or M.FSELEC = '') and M.MOTID in (0, 1, 2, 3, 4, 5, 6, 7, 8, 32) "
     "group by M.MOTID, M.MOTLIB order by M.MOTLIB desc"},
};

} // namespace

TdmdStatCahier::TdmdStatCahier(core::TdmdMain *main, const QString &etab, QObject *parent)
    : TdmdStatBase(main, etab, parent)
{}

// stat indexes kStats directly, so it must be one of the five Stat values.
QString TdmdStatCahier::title(Stat stat)
{
    return QString::fromUtf8(kStats[stat].title);
}

QString TdmdStatCahier::series(Stat stat)
{
    return QString::fromUtf8(kStats[stat].series);
}

StatRows TdmdStatCahier::count(Stat stat, const StatCriteria &c)
{
    const CahierStat &s = kStats[stat];
    // The condition sits in the join's ON clause, so labels without a matching visit still come
    // out, with count(P.PNUM) = 0 since count ignores nulls.
    return runCount(QString::fromUtf8(s.sql).arg(visitCondition(c.population)), visitParams(c),
                    QString::fromUtf8(s.failure));
}

report::PageModel TdmdStatCahier::layout(Stat stat, const StatCriteria &c)
{
    const QString failure = QString::fromUtf8(kStats[stat].failure);
    ChartPage page;
    // For example "Statistiques BESOINS" with Pupils chosen becomes "Statistiques BESOINS
    // (élèves)".
    page.title = title(stat) + populationSuffix(c);
    page.period = periodLine(c);
    page.rows = count(stat, c);
    ChartStyle style;
    style.series = series(stat);
    // A single page: the document holds one chart.
    return layoutCharts(title(stat), header(failure), {page}, style);
}

} // namespace tlm::statistics
