#pragma once
// The accident registers: the minor accidents ("01") and the declared
// accidents ("02") of a period, numbered by the place of each accident in the
// order of every accident of the establishment.

#include "reports/PrintLists.h"

#include <QList>

namespace tlm::reports {

class TdmdImpRegAcc : public TdmdImpList
{
    Q_OBJECT
public:
    using TdmdImpList::TdmdImpList;

    // Reads the order of the accidents (every nature, no date limit);
    // ETelmora "Impossible d'établir l'ordre des accidents".
    void loadOrder();
    const QList<int> &order() const { return m_order; }
    // 1-based place of an accident in the order (0 when absent).
    int orderNumber(int pnum) const;

    // The register of nature "01" or "02" from jour1 to jour2 (dates of the
    // accidents, both included); the period printed as typed.
    // ETelmora "Impossible de générer le registre accident".
    PreparedList prepare(const QString &nature, const QDate &jour1, const QDate &jour2, const QString &typed1,
                         const QString &typed2);

private:
    QList<int> m_order;
};

} // namespace tlm::reports
