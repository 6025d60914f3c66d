#pragma once
// Base of the statistics data modules: one read-committed transaction on the
// main connection, the establishment's header and divisions, and the running
// of one count statement per chart.

#include "platform/db/FbQuery.h"
#include "statistics/StatChart.h"

#include <QObject>
#include <QVariantMap>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::statistics {

class TdmdStatBase : public QObject
{
    Q_OBJECT
public:
    // etab: UAARNE of the current establishment (empty: none).
    TdmdStatBase(core::TdmdMain *main, const QString &etab, QObject *parent = nullptr);
    ~TdmdStatBase() override;

    db::FbTransaction IBtrnStat;
    db::FbQuery IBqryDiv;  // divisions of the establishment, by DIVCOD
    db::FbQuery IBqryUaa;  // the establishment, for the page header
    db::FbQuery IBqryStat; // the count statement of the chart being made

    QString etab() const { return m_etab; }
    // Opens the divisions; ETelmora "Impossible d'établir la liste des
    // divisions" on failure.
    QStringList divisions();
    // The establishment's header lines (blank without an establishment);
    // ETelmora with `failure` when it cannot be read.
    StatHeader header(const QString &failure);
    void closeAll();

protected:
    // Runs a count statement: column LIB (label) and NB (count), in the
    // statement's order; parameters are bound by name when the statement has
    // them. ETelmora with `failure` when it fails, or with the engine's own
    // message when `failure` is empty.
    StatRows runCount(const QString &sql, const QVariantMap &params, const QString &failure);
    // The parameters of the visit condition: NoEtab, DateDeb, DateFin, CodeDiv.
    QVariantMap visitParams(const StatCriteria &c) const;

private:
    QString m_etab;
};

// The visit condition of the log-book and accident counts on the visit P:
// establishment, not erroneous, period, then the population's condition.
QString visitCondition(StatPopulation p);

} // namespace tlm::statistics
