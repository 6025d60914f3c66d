#pragma once
// Statistics of the accidents of one nature ("01" minor, "02" declared) of
// the visits of the current establishment: places, lesion seats (by group,
// then one by one) and lesion natures.

#include "statistics/StatBase_dmd.h"

namespace tlm::statistics {

class TdmdStatAcc : public TdmdStatBase
{
    Q_OBJECT
public:
    enum Stat {
        Lieux,
        Sieges,
        Natures
    };
    // The seat statistic's two counts.
    enum SeatCount {
        SeatGroups,
        Seats
    };

    TdmdStatAcc(core::TdmdMain *main, const QString &etab, const QString &nature, QObject *parent = nullptr);

    QString nature() const { return m_nature; }
    bool declared() const { return m_nature == QLatin1String("02"); }

    // The count of places or natures (rows in the statement's order);
    // ETelmora with the statistic's message when the statement fails.
    StatRows count(Stat stat, const StatCriteria &c);
    StatRows countSeats(SeatCount which, const StatCriteria &c);
    // The statistic's chart pages (two for the seats).
    report::PageModel layout(Stat stat, const StatCriteria &c);

    QString title(Stat stat) const;

private:
    QString m_nature;
};

} // namespace tlm::statistics
