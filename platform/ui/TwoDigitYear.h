#pragma once
// Two-digit years and the "dd/mm/yy" dates typed by the users.
//
// The rule of the suite (a window of 70 years): a two-digit year YY is read
// as the year ending in YY within the hundred years that start 70 years
// before the current year, i.e. within [current - 70, current + 29].
// Computed as: base = current - 70; year = (base / 100) * 100 + YY; if that
// is before base, add 100. In 2025 (base 1955): "50" -> 2050, "55" -> 1955,
// "12" -> 2012, "30" -> 2030, "54" -> 2054. In 2020 (base 1950): "50" -> 1950.
// The current year comes from tlm::ui::Clock unless given.

#include <QDate>
#include <QString>

namespace tlm::ui {

inline constexpr int kTwoDigitYearWindow = 70;

// Year of a two-digit year (0..99); years of three digits or more are kept.
int expandTwoDigitYear(int year, int currentYear);
int expandTwoDigitYear(int year); // current year of the clock

// Reads "d/m/yy" or "d/m/yyyy" (blanks around the parts ignored). Returns an
// invalid QDate for a text that is not a valid date ("31/02/24", "12/13/24",
// a missing part); never moves an impossible date to a possible one.
QDate parseShortDate(const QString &text, int currentYear);
QDate parseShortDate(const QString &text);

// The refusal of a typed text that is not a date: "'31/02/26' n'est pas une
// date correcte".
QString notADateMessage(const QString &typed);
// Whether a date field's text holds any digit (otherwise it is blank).
bool hasDateDigit(const QString &text);

} // namespace tlm::ui
