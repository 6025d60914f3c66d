#pragma once
// The notices sent to families: those of the current school year (by the
// division recorded with the visit) and those of the years kept in history
// for the pupils now in the establishment.

#include "reports/PrintLists.h"

namespace tlm::reports {

// The abbreviation printed for a notice code ("NC", "A", ... "H"; empty for
// an unknown code).
QString noticeCode(const QVariant &avisId);

class TdmdImpAvis : public TdmdImpList
{
    Q_OBJECT
public:
    using TdmdImpList::TdmdImpList;

    PreparedList prepareCurrent(const DivisionChoice &choice, const QDate &today);
    PreparedList preparePrevious(const QDate &today);
};

} // namespace tlm::reports
