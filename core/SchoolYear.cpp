/*
 * Validates day/month text for the yearly change day and derives school years from it.
 * YearChangeDate turns the text into a date of a given year, falling back to 1 September.
 * SchoolYearOf compares a date with that year's change day.
 */
#include "core/SchoolYear.h"

#include <QRegularExpression>
#include <QStringList>

namespace tlm::core {

bool ValidDayMonth(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int d = m.captured(1).toInt(), mo = m.captured(2).toInt();
    // The month length is taken in the leap year 2000, so "29/02" counts as valid.
    return mo >= 1 && mo <= 12 && d >= 1 && d <= QDate(2000, mo, 1).daysInMonth();
}

QDate YearChangeDate(const QString &dayMonth, int year)
{
    const QStringList parts = dayMonth.split(QLatin1Char('/'));
    int day = 1, month = 9;
    if (parts.size() == 2) {
        bool okd = false, okm = false;
        const int d = parts[0].trimmed().toInt(&okd), m = parts[1].trimmed().toInt(&okm);
        if (okd && okm && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
            day = d;
            month = m;
        }
    }
    // The day is clamped to the month's length: "31/04" passes the check above and becomes 30
    // April, and "29/02" in 2007 becomes 28 February.
    const int last = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, qMin(day, last));
}

int SchoolYearOf(const QDate &today, const QString &dayMonth)
{
    const int y = today.year();
    // 2007-03-10 with "01/09" falls before 2007-09-01, giving 2006.
    return today >= YearChangeDate(dayMonth, y) ? y : y - 1;
}

} // namespace tlm::core
