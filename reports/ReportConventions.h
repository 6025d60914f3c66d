#pragma once
// Conventions shared by every print window: today's date, the two-digit-year
// window of date fields, and the boxes they show.

#include <QDate>
#include <QString>
#include <functional>

namespace tlm::reports {

// Today, from the suite's clock (pinned by tests).
QDate today();

// Reads a date typed "dd/mm/yy" (blanks allowed around the digits): a
// two-digit year is the year within the 100 years that start 70 years before
// the current year. A field with no digit at all is blank: a null date.
// Anything else that is not a date throws ETelmora
// ("'31/02/25' n'est pas une date correcte").
QDate readDateField(const QString &text, const QDate &todayDate = today());
// Whether a text has no digit (a blank date field).
bool isBlankDate(const QString &text);
// The text a date field shows for a date: "dd/mm/yy".
QString dateFieldText(const QDate &date);

// Boxes of the print windows (the suite's message service).
void showWarningBox(const QString &text);
void showErrorBox(const QString &text);
void showInformationBox(const QString &text);  // box without icon

// Tests without the message service: every box goes to the sink instead
// (kind "Warning", "Error" or "Information"). An empty function restores it.
using BoxSink = std::function<void(const QString &kind, const QString &text)>;
void setBoxSink(BoxSink sink);

}  // namespace tlm::reports
