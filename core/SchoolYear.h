#pragma once
// The school year and its change day, as every program of the suite reckons
// them. The change day is the registry value JourChangAnn, "dd/mm" (one or
// two digits each); anything else stands for the default, 1 September.

#include <QDate>
#include <QString>

namespace tlm::core {

// The default change day.
inline const QString kDefaultYearChangeDay = QStringLiteral("01/09");

// True for a day and month that exist ("29/02" included).
bool ValidDayMonth(const QString &text);
// The change day of a calendar year; 29/02 (and the like) in a year without
// it falls on the last day of the month; an invalid text gives 1 September.
QDate YearChangeDate(const QString &dayMonth, int year);
// The school year of a date: the calendar year from its change day on, the
// year before until then (2006 for 2006-2007).
int SchoolYearOf(const QDate &today, const QString &dayMonth);

} // namespace tlm::core
