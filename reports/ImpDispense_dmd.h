#pragma once
// The exemption lists of the establishment: every exemption recorded, the
// exemptions over three months, those running on a date, the physical
// education ("E.P.S.") exemptions running on a date.

#include "reports/PrintLists.h"

namespace tlm::reports {

// Days of an exemption, both ends included.
int exemptionDays(const QDate &first, const QDate &last);

class TdmdImpDispense : public TdmdImpList
{
    Q_OBJECT
public:
    using TdmdImpList::TdmdImpList;

    // "LISTE DE TOUTES LES DISPENSES ENREGISTRÉES" on `today`, for a division choice.
    PreparedList prepareEnreg(const DivisionChoice &choice, const QDate &today);
    // "LISTE DES DISPENSES SUPERIEURES A 3 MOIS": one line per pupil and type.
    PreparedList prepareLong(const QDate &today);
    // "LISTE DES DISPENSES ENREGISTRÉES" running on `date`, every division.
    PreparedList prepareEnCours(const QDate &date);
    // "LISTE DES DISPENSES E.P.S." running on `date` (types 3 and 4).
    PreparedList prepareSport(const QDate &date);

private:
    PreparedList recorded(const QString &condition, const QVariantMap &params, const DivisionChoice *choice,
                          const QString &title, const QString &dateLine, bool sport, const QString &empty);
};

} // namespace tlm::reports
