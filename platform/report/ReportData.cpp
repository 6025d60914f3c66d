/*
 * Gives access to a record's named child sets, converts field values to printed text, and decides
 * whether a value counts as set.
 */
#include "platform/report/ReportData.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace tlm::report {

const std::vector<Record> &Record::childRows(const QString &set) const
{
    // A missing set returns a reference to one shared static empty vector, so callers can loop
    // over it without checking.
    static const std::vector<Record> none;
    for (const ChildSet &c : children)
        if (c.name == set)
            return c.rows;
    return none;
}

// Returns the existing set when the name is already there. A new set is pushed onto `children`,
// which can reallocate the vector and invalidate references returned by earlier calls.
std::vector<Record> &Record::addChildSet(const QString &set)
{
    for (ChildSet &c : children)
        if (c.name == set)
            return c.rows;
    children.push_back(ChildSet{set, {}});
    return children.back().rows;
}

QString displayText(const QVariant &v, const QString &dateFormat)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(dateFormat);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(dateFormat);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("O") : QStringLiteral("N");
    case QMetaType::Double:
    case QMetaType::Float:
        // Numbers use up to 15 significant digits and the current locale's decimal separator, e.g.
        // 2.5 gives "2.5" in an English locale.
        return QLocale().toString(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

bool isSet(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Other types are compared as trimmed text, so " 0 ", "n" and "" all count as not set.
    const QString s = v.toString().trimmed();
    return !s.isEmpty() && s != QLatin1String("0") && s.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
}

} // namespace tlm::report
