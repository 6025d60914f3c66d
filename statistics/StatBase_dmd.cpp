#include "statistics/StatBase_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/db/FbError.h"
#include "platform/base/Clock.h"

namespace tlm::statistics {

QString visitCondition(StatPopulation p)
{
    return QStringLiteral("P.UAARNE = :NoEtab and P.PNAT <> 'E' and P.PDA between :DateDeb and :DateFin") +
           populationCondition(p);
}

TdmdStatBase::TdmdStatBase(core::TdmdMain *main, const QString &etab, QObject *parent)
    : QObject(parent), IBtrnStat(&main->IBTelmora), m_etab(etab)
{
    for (db::FbQuery *q : {&IBqryDiv, &IBqryUaa, &IBqryStat}) {
        q->setDatabase(&main->IBTelmora);
        q->setTransaction(&IBtrnStat);
    }
    IBqryDiv.setSql(QStringLiteral("select DIVCOD from F_DIV where UAARNE = :NoEtab order by DIVCOD"));
    IBqryUaa.setSql(QStringLiteral("select UAASIG, UAADNP, UAAADR, UAALDS from F_UAA where UAARNE = :NoEtab"));
}

TdmdStatBase::~TdmdStatBase()
{
    try {
        closeAll();
        if (IBtrnStat.inTransaction())
            IBtrnStat.commit();
    } catch (const db::FbError &) {
        // Only reads were made: nothing is lost when the end of the
        // transaction fails.
    }
}

void TdmdStatBase::closeAll()
{
    for (db::FbQuery *q : {&IBqryDiv, &IBqryUaa, &IBqryStat})
        if (q->isOpen())
            q->close();
}

QStringList TdmdStatBase::divisions()
{
    QStringList out;
    try {
        if (IBqryDiv.isOpen())
            IBqryDiv.close();
        IBqryDiv.setParam(QStringLiteral("NoEtab"), m_etab);
        IBqryDiv.open();
        for (IBqryDiv.first(); !IBqryDiv.eof(); IBqryDiv.next())
            out << IBqryDiv.text(QStringLiteral("DIVCOD"));
    } catch (const db::FbError &) {
        throw ETelmora(QStringLiteral("Impossible d'établir la liste des divisions"));
    }
    return out;
}

StatHeader TdmdStatBase::header(const QString &failure)
{
    StatHeader h;
    if (m_etab.isEmpty())
        return h;
    try {
        if (IBqryUaa.isOpen())
            IBqryUaa.close();
        IBqryUaa.setParam(QStringLiteral("NoEtab"), m_etab);
        IBqryUaa.open();
        if (!IBqryUaa.isEmpty()) {
            h.sigle = IBqryUaa.text(QStringLiteral("UAASIG"));
            h.name = IBqryUaa.text(QStringLiteral("UAADNP"));
            h.address = IBqryUaa.text(QStringLiteral("UAAADR"));
            h.locality = IBqryUaa.text(QStringLiteral("UAALDS"));
        }
        IBqryUaa.close();
    } catch (const db::FbError &e) {
        throw ETelmora(failure.isEmpty() ? e.text() : failure);
    }
    return h;
}

QVariantMap TdmdStatBase::visitParams(const StatCriteria &c) const
{
    QVariantMap p;
    p.insert(QStringLiteral("NoEtab"), m_etab);
    p.insert(QStringLiteral("DateDeb"), periodStart(c));
    p.insert(QStringLiteral("DateFin"), periodEnd(c, ui::Clock::today()));
    // No division chosen: a null code, which no visit matches.
    p.insert(QStringLiteral("CodeDiv"), c.division.isEmpty() ? QVariant() : QVariant(c.division));
    return p;
}

StatRows TdmdStatBase::runCount(const QString &sql, const QVariantMap &params, const QString &failure)
{
    StatRows rows;
    try {
        if (IBqryStat.isOpen())
            IBqryStat.close();
        IBqryStat.setSql(sql);
        const QStringList names = IBqryStat.paramNames();
        for (const QString &name : names) {
            for (auto it = params.begin(); it != params.end(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    IBqryStat.setParam(name, it.value());
        }
        IBqryStat.open();
        for (IBqryStat.first(); !IBqryStat.eof(); IBqryStat.next())
            rows.push_back(StatRow{core::TrimRight(IBqryStat.text(QStringLiteral("LIB"))),
                                   IBqryStat.value(QStringLiteral("NB")).toDouble()});
        IBqryStat.close();
    } catch (const db::FbError &e) {
        if (IBqryStat.isOpen())
            IBqryStat.close();
        throw ETelmora(failure.isEmpty() ? e.text() : failure);
    }
    return rows;
}

} // namespace tlm::statistics
