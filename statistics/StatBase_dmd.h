#pragma once
// Base of the statistics data modules: the establishment document's data
// module (one read-committed transaction, the establishment's heading and
// divisions) and the running of one count statement per chart.

#include "reports/PrintLists.h"
#include "statistics/StatChart.h"

#include <QVariantMap>

namespace tlm::statistics {

class TdmdStatBase : public reports::TdmdImpList
{
    Q_OBJECT
public:
    // etab: UAARNE of the current establishment (empty: none).
    TdmdStatBase(core::TdmdMain *main, const QString &etab, QObject *parent = nullptr);

    // The establishment's header lines (blank without an establishment);
    // ETelmora with `failure` when it cannot be read.
    StatHeader header(const QString &failure);

protected:
    // Runs a count statement: column LIB (label) and NB (count), in the
    // statement's order; parameters are bound by name when the statement has
    // them. ETelmora with `failure` when it fails, or with the engine's own
    // message when `failure` is empty.
    StatRows runCount(const QString &sql, const QVariantMap &params, const QString &failure);
    // The parameters of the visit condition: NoEtab, DateDeb, DateFin, CodeDiv.
    QVariantMap visitParams(const StatCriteria &c) const;
};

// The visit condition of the log-book and accident counts on the visit P:
// establishment, not erroneous, period, then the population's condition.
QString visitCondition(StatPopulation p);

} // namespace tlm::statistics
