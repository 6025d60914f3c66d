/*
 * Shared plumbing of the statistics data modules: the establishment header, the visit parameters
 * and the running of one count statement on the shared list query. Counts fill StatRows from the
 * LIB and NB columns. A database error closes the query and becomes an ETelmora that carries
 * either the caller's message or the engine's.
 */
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
    : reports::TdmdImpList(main, etab, parent)
{}

StatHeader TdmdStatBase::header(const QString &failure)
{
    StatHeader h;
    // Without an establishment nothing is read and every header field stays empty.
    if (etab().isEmpty())
        return h;
    try {
        const reports::HeadingBlock b = heading();
        h.sigle = b.sigle;
        h.name = b.name;
        h.address = b.address;
        h.locality = b.town;
    } catch (const db::FbError &e) {
        throw ETelmora(failure.isEmpty() ? e.text() : failure);
    }
    return h;
}

QVariantMap TdmdStatBase::visitParams(const StatCriteria &c) const
{
    QVariantMap p;
    p.insert(QStringLiteral("NoEtab"), etab());
    p.insert(QStringLiteral("DateDeb"), periodStart(c));
    // The end of the period is worked out against today's date from the application clock.
    p.insert(QStringLiteral("DateFin"), periodEnd(c, ui::Clock::today()));
    // No division chosen: a null code, which no visit matches.
    p.insert(QStringLiteral("CodeDiv"), c.division.isEmpty() ? QVariant() : QVariant(c.division));
    return p;
}

StatRows TdmdStatBase::runCount(const QString &sql, const QVariantMap &params, const QString &failure)
{
    StatRows rows;
    try {
        // A query left open by an earlier statement is closed before its SQL is replaced.
        if (IBqryList.isOpen())
            IBqryList.close();
        IBqryList.setSql(sql);
        const QStringList names = IBqryList.paramNames();
        // Names are matched case-insensitively against the parameters the statement declares. Map
        // entries the statement lacks are skipped, and a declared parameter with no entry is not
        // set here.
        for (const QString &name : names) {
            for (auto it = params.begin(); it != params.end(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    IBqryList.setParam(name, it.value());
        }
        IBqryList.open();
        for (IBqryList.first(); !IBqryList.eof(); IBqryList.next())
            rows.push_back(StatRow{core::TrimRight(IBqryList.text(QStringLiteral("LIB"))),
                                   IBqryList.value(QStringLiteral("NB")).toDouble()});
        IBqryList.close();
    } catch (const db::FbError &e) {
        // The query is also closed on failure, so the next runCount starts from a closed query.
        if (IBqryList.isOpen())
            IBqryList.close();
        throw ETelmora(failure.isEmpty() ? e.text() : failure);
    }
    return rows;
}

} // namespace tlm::statistics
