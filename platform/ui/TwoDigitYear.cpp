/*
 * Expands two-digit years by the 70-year window and reads typed day/month/year dates strictly. The
 * overloads without a current year take it from Clock::today(), and parseShortDate relies on
 * expandTwoDigitYear for short years.
 */
#include "platform/ui/TwoDigitYear.h"

#include "platform/base/Clock.h"

#include <QStringList>

namespace tlm::ui {

int expandTwoDigitYear(int year, int currentYear)
{
    if (year < 0 || year > 99)
        return year;
    const int base = currentYear - kTwoDigitYearWindow;
    // Near a century's end the window crosses it: in 2099 the base is 2029, "28" first gives 2028,
    // which is below the base, so it becomes 2128.
    int full = (base / 100) * 100 + year;
    if (full < base)
        full += 100;
    return full;
}

int expandTwoDigitYear(int year)
{
    return expandTwoDigitYear(year, Clock::today().year());
}

QDate parseShortDate(const QString &text, int currentYear)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    int values[3];
    for (int i = 0; i < 3; ++i) {
        const QString p = parts[i].trimmed();
        // Day and month take one or two digits and the year up to four. The digit loop also
        // refuses signs such as "+5", which toInt would accept.
        if (p.isEmpty() || p.size() > (i == 2 ? 4 : 2))
            return {};
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        values[i] = p.toInt();
    }
    const QString yearText = parts[2].trimmed();
    int year = values[2];
    // Only a one- or two-digit year goes through the window; a year of three or four digits is
    // taken as written.
    if (yearText.size() <= 2)
        year = expandTwoDigitYear(year, currentYear);
    const QDate d(year, values[1], values[0]);
    return d.isValid() ? d : QDate();
}

QDate parseShortDate(const QString &text)
{
    return parseShortDate(text, Clock::today().year());
}

QString notADateMessage(const QString &typed)
{
    return QStringLiteral("'%1' n'est pas une date correcte").arg(typed);
}

bool hasDateDigit(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace tlm::ui
