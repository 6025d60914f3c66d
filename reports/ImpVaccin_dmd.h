#pragma once
// The vaccination lists by division: for each pupil the latest act of a
// vaccine in a period and the next dose it calls for (D.T.P., hepatitis B),
// or the latest tuberculin test (B.C.G.).

#include "reports/PrintLists.h"

namespace tlm::reports {

enum class Vaccine {
    DTP,        // VACCID 10
    HepatitisB, // VACCID 19
    BCG         // VACCID 1, with the tuberculin test (VACCID 2)
};

// The next dose after an act of this nature dated `date`: its date and label
// (null and empty for a nature that calls for none).
struct NextDose
{
    QDate date;
    QString label;
};
NextDose nextDose(const QString &nature, const QDate &date);

// Whether a period is read as "after the start or before the end" rather than
// "between": a start after the threshold with an end not after it.
bool widenedPeriod(const QDate &start, const QDate &end, const QDate &threshold);
// The threshold: "01/01/50" read by the two-digit-year rule.
QDate periodThreshold();

class TdmdImpVaccin : public TdmdImpList
{
    Q_OBJECT
public:
    using TdmdImpList::TdmdImpList;

    // The list of a vaccine for the pupils of a division choice, acts dated
    // strictly between start and end; the period printed as typed.
    // ETelmora "Impossible d'établir la liste demandée".
    PreparedList prepare(Vaccine vaccine, const DivisionChoice &choice, const QDate &start, const QDate &end,
                         const QString &typedStart, const QString &typedEnd);
};

} // namespace tlm::reports
