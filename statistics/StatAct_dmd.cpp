/*
 * Sums the pupils reached by the educational actions of one MIFID, per project or per theme, and
 * lays each sum out as a one-page chart. The constructor counts the project and theme rows once,
 * and layout() sizes the chart from those counts. count() splices the date condition into the join
 * only for a date range, and binds the dates only then, so the statement and its parameters agree.
 */
#include "statistics/StatAct_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/db/FbError.h"

namespace tlm::statistics {

namespace {

constexpr int kEducationalAction = 1; // TYPACTID

// %1: the period condition on the action A, inside the join.
const char *const kParProjetSql =
    "select PR.PROJLIB as LIB, coalesce(sum(A.ACTEDUNB), 0) as NB from F_PROJ PR "
    "left join F_ACT A on A.PROJID = PR.PROJID and A.TYPACTID = :TypAct and A.MIFID = :MifId%1 "
    "group by PR.PROJID, PR.PROJLIB order by PR.PROJLIB desc";
// Themes with a non-blank FSELEC are left out. The left join with coalesce keeps each project or
// theme in the result with 0 when no action matches.
const char *const kParThemeSql =
    "select T.THEMELIB as LIB, coalesce(sum(A.ACTEDUNB), 0) as NB from F_THEME T "
    "left join F_ACT A on A.ACTTHEID = T.THEMEID and A.TYPACTID = :TypAct and A.MIFID = :MifId%1 "
    "where (T.FSELEC is null or T.FSELEC = '') "
    "group by T.THEMEID, T.THEMELIB order by T.THEMELIB desc";
const char *const kPeriodCondition = " and A.ACTRDAT between :DateDeb and :DateFin";

} // namespace

TdmdStatAct::TdmdStatAct(core::TdmdMain *main, int mifId, const QString &etab, QObject *parent)
    : TdmdStatBase(main, etab, parent), m_mifId(mifId)
{
    try {
        // Reads the single count(*) value and closes the query before the next statement reuses
        // it.
        auto rowCount = [this](const QString &sql) {
            IBqryList.setSql(sql);
            IBqryList.open();
            const int n = IBqryList.value(0).toInt();
            IBqryList.close();
            return n;
        };
        m_projects = rowCount(QStringLiteral("select count(*) from F_PROJ"));
        m_themes = rowCount(QStringLiteral("select count(*) from F_THEME"));
    } catch (const db::FbError &) {
        closeAll();
        throw ETelmora(QStringLiteral("Impossible d'initialiser les statistiques pour les activités"));
    }
}

double TdmdStatAct::chartHeightMm(int rows)
{
    // Example: 15 rows gives 8 inches, 8 × 25.4 = 203.2 mm; exactly 10 rows still gives 5 inches,
    // 127 mm.
    const double inches = rows <= 10 ? 5 : rows <= 20 ? 8 : 12;
    return inches * 25.4;
}

QString TdmdStatAct::title(Stat stat)
{
    return stat == ParProjet ? QStringLiteral("Statistiques des actions éducatives - Nombre d'élèves par projet")
                             : QStringLiteral("Statistiques des actions éducatives - Nombre d'élèves par thème");
}

StatRows TdmdStatAct::count(Stat stat, const StatCriteria &c)
{
    const bool range = c.period == StatPeriod::DateRange;
    const QString sql = QString::fromUtf8(stat == ParProjet ? kParProjetSql : kParThemeSql)
                            .arg(range ? QString::fromUtf8(kPeriodCondition) : QString());
    QVariantMap params;
    params.insert(QStringLiteral("TypAct"), kEducationalAction);
    params.insert(QStringLiteral("MifId"), m_mifId);
    if (range) {
        params.insert(QStringLiteral("DateDeb"), c.from);
        params.insert(QStringLiteral("DateFin"), c.to);
    }
    // An empty failure message makes runCount pass on the engine's own message.
    return runCount(sql, params, QString());
}

report::PageModel TdmdStatAct::layout(Stat stat, const StatCriteria &c)
{
    ChartPage page;
    page.title = title(stat);
    if (c.period == StatPeriod::DateRange)
        page.period = QStringLiteral("Période du : ") + c.from.toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral(" au ") + c.to.toString(QStringLiteral("dd/MM/yyyy"));
    page.rows = count(stat, c);
    ChartStyle style;
    style.series = QStringLiteral("Nombre d'élèves");
    style.legend = false;
    // The height comes from the table counts read at construction, not from the rows the statement
    // returned.
    style.heightMm = chartHeightMm(stat == ParProjet ? m_projects : m_themes);
    // header(QString()) also reports the engine's message on failure, and returns a blank header
    // when etab is empty.
    return layoutCharts(title(stat), header(QString()), {page}, style);
}

} // namespace tlm::statistics
