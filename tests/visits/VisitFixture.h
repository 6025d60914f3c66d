#pragma once
// A fresh installation with a main data module connected to its database, one
// establishment, a nurse with her login, a pupil DURAND Léa and a staff member.

#include "people/PeopleFixture.h"

namespace tlm::visitstest {

struct Visits : peopletest::People
{
    int nurse = 0;
    int pupilId = 0;
    int staffId = 0;

    Visits()
    {
        nurse = tdb().addHealthStaff(QStringLiteral("BLANC"), QStringLiteral("Anne"));
        pupilId = pupil(QStringLiteral("DURAND"), QStringLiteral("Léa"));
        staffId = staff(QStringLiteral("MARTIN"), QStringLiteral("PAUL"));
    }
    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        tdb().commit();
        return tdb().db().selectValue(sql, params);
    }
    int count(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toInt(); }
};

} // namespace tlm::visitstest
