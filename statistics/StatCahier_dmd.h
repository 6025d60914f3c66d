#pragma once
// Statistics of the nurse's log book: needs, liaisons, destinations, notices
// to families and accident types of the visits of the current establishment.

#include "statistics/StatBase_dmd.h"

namespace tlm::statistics {

class TdmdStatCahier : public TdmdStatBase
{
    Q_OBJECT
public:
    enum Stat {
        Besoins,
        Liaisons,
        Destinations,
        Avis,
        Accidents
    };

    TdmdStatCahier(core::TdmdMain *main, const QString &etab, QObject *parent = nullptr);

    // The count of one statistic (rows in the statement's order); ETelmora
    // with the statistic's message when the statement fails.
    StatRows count(Stat stat, const StatCriteria &c);
    // The statistic's chart page.
    report::PageModel layout(Stat stat, const StatCriteria &c);

    static QString title(Stat stat);
    static QString series(Stat stat);
};

} // namespace tlm::statistics
