/*
 * Counts the accidents of one nature linked to the current establishment's visits, per place, per
 * lesion nature and per lesion seat, and lays the counts out as chart pages. Each count adds the
 * nature as NatAcc to the base's visit parameters, then runs one grouped statement through
 * runCount. Places, natures and single seats splice the visit condition into their statement. Seat
 * groups instead call a database procedure that takes a population code. layout() picks the
 * failure message, builds one chart page (two for the seats) and hands the pages, with the
 * establishment header, to layoutCharts.
 */
#include "statistics/StatAcc_dmd.h"

namespace tlm::statistics {

namespace {

// layout() picks one of these messages per statistic and passes it to header(), so a failure to
// read the heading also names the statistic.
const QString kLieuxFailed = QStringLiteral("Echec du calcul des statistiques pour les lieux");
const QString kSiegesFailed = QStringLiteral("Echec du calcul des statistiques pour les sièges des lésions");
const QString kNaturesFailed = QStringLiteral("Echec du calcul des statistiques pour les natures des lésions");

// %1: the visit condition on P, inside the join.
const char *const kLieuxSql = "select L.LIEULIB as LIB, count(P.PNUM) as NB from F_LIEU L "
                              "left join F_ACC A on A.LIEUID = L.LIEUID and A.ACCNAT = :NatAcc "
                              "left join F_PASSAG P on P.PNUM = A.PNUM and %1 "
                              "group by L.LIEUID, L.LIEULIB order by L.LIEUID";
// Same shape as the places statement: the accident nature is filtered in the first left join and
// the visit condition in the second. Every lesion nature therefore stays in the result, and
// count(P.PNUM) gives it 0 when no visit matches.
const char *const kNaturesSql = "select N.LESNAT as LIB, count(P.PNUM) as NB from F_NATL N "
                                "left join F_ACC A on A.LESID = N.LESID and A.ACCNAT = :NatAcc "
                                "left join F_PASSAG P on P.PNUM = A.PNUM and %1 "
                                "group by N.LESID, N.LESNAT order by N.LESID";
// Seats are grouped by their SIEGLI key as well as their label, so two seats that share a label
// stay separate rows.
const char *const kSiegesSql = "select S.SIEGLL as LIB, count(P.PNUM) as NB from F_SIEGEL S "
                               "left join F_ACC A on A.SIEGLI = S.SIEGLI and A.ACCNAT = :NatAcc "
                               "left join F_PASSAG P on P.PNUM = A.PNUM and %1 "
                               "group by S.SIEGLI, S.SIEGLL order by S.SIEGLI";
// The groups of seats come from the database's own procedure.
const char *const kGroupesSql = "select SIEGLIB as LIB, SOMME as NB "
                                "from STAT_ACC_SL2(:NoEtab, :NatAcc, :DateDeb, :DateFin, :Qui, :CodeDiv)";

} // namespace

// The nature is kept as given, bound as NatAcc in every count and compared with "02" by
// declared().
TdmdStatAcc::TdmdStatAcc(core::TdmdMain *main, const QString &etab, const QString &nature, QObject *parent)
    : TdmdStatBase(main, etab, parent), m_nature(nature)
{}

QString TdmdStatAcc::title(Stat stat) const
{
    // Each statistic has a minor and a declared wording, chosen by declared(). A value outside
    // Stat falls through to an empty title.
    switch (stat) {
    case Lieux:
        return declared() ? QStringLiteral("Statistiques LIEUX - Accidents déclarés")
                          : QStringLiteral("Statistiques LIEUX - Accidents bénins");
    case Sieges:
        return declared() ? QStringLiteral("Statistiques SIEGES LESIONS - Accident déclarés")
                          : QStringLiteral("Statistiques SIEGES LESIONS - Accident bénins");
    case Natures:
        return declared() ? QStringLiteral("Statistiques NATURES LESIONS - Accidents déclarés")
                          : QStringLiteral("Statistiques NATURES LESIONS - Accidents bénins");
    }
    return QString();
}

// Sieges is not counted here but handed to the single-seat count, so count(Sieges) never gives the
// seat groups.
StatRows TdmdStatAcc::count(Stat stat, const StatCriteria &c)
{
    QVariantMap params = visitParams(c);
    params.insert(QStringLiteral("NatAcc"), m_nature);
    // runCount binds only the parameters the statement really declares, so map entries the
    // condition does not use are harmless.
    const QString cond = visitCondition(c.population);
    switch (stat) {
    case Lieux:
        return runCount(QString::fromUtf8(kLieuxSql).arg(cond), params, kLieuxFailed);
    case Natures:
        return runCount(QString::fromUtf8(kNaturesSql).arg(cond), params, kNaturesFailed);
    case Sieges:
        return countSeats(Seats, c);
    }
    return {};
}

StatRows TdmdStatAcc::countSeats(SeatCount which, const StatCriteria &c)
{
    QVariantMap params = visitParams(c);
    params.insert(QStringLiteral("NatAcc"), m_nature);
    // The procedure gets the population as a code in Qui rather than as an SQL condition; the
    // other parameters reach it by name.
    if (which == SeatGroups) {
        params.insert(QStringLiteral("Qui"), populationCode(c.population));
        return runCount(QString::fromUtf8(kGroupesSql), params, kSiegesFailed);
    }
    return runCount(QString::fromUtf8(kSiegesSql).arg(visitCondition(c.population)), params, kSiegesFailed);
}

report::PageModel TdmdStatAcc::layout(Stat stat, const StatCriteria &c)
{
    // Any statistic other than Lieux or Sieges gets the natures message.
    const QString failure = stat == Lieux ? kLieuxFailed : stat == Sieges ? kSiegesFailed : kNaturesFailed;
    ChartStyle style;
    std::vector<ChartPage> pages;
    if (stat == Sieges) {
        style.series = QStringLiteral("Siège");
        // The population goes on a second title line, without its leading blank.
        const QString population = populationSuffix(c).mid(1);
        // Groups are counted first, so the group chart is page one and the single seats are page
        // two.
        for (SeatCount which : {SeatGroups, Seats}) {
            ChartPage p;
            p.title = title(stat);
            p.subtitle = population;
            p.period = periodLine(c);
            p.rows = countSeats(which, c);
            pages.push_back(p);
        }
    } else {
        style.series = stat == Lieux ? QStringLiteral("Lieu ") : QStringLiteral("Nature");
        ChartPage p;
        // With a single page, the population suffix is appended to the title instead of going on a
        // subtitle line.
        p.title = title(stat) + populationSuffix(c);
        p.period = periodLine(c);
        p.rows = count(stat, c);
        pages.push_back(p);
    }
    // The document title is the bare statistic title; only the page titles carry the population.
    return layoutCharts(title(stat), header(failure), pages, style);
}

} // namespace tlm::statistics
