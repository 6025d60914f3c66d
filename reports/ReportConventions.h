#pragma once
// Conventions shared by every print window: reading their date fields and the
// boxes they show (through the suite's message service).

#include <QDate>
#include <QString>
#include <functional>

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::reports {

// Reads a date typed "dd/mm/yy" with the suite's two-digit-year window
// (tlm::ui::TwoDigitYear.h; the current year from the suite's clock unless
// given). A field with no digit at all is blank: a null date. Anything else
// that is not a date throws ETelmora ("'31/02/25' n'est pas une date correcte").
QDate readDateField(const QString &text);
QDate readDateField(const QString &text, int currentYear);
// The date of a date field, by the same rule.
QDate dateFieldValue(const tlm::ui::MaskedDateEdit *field);

// Boxes of the print windows.
void showWarningBox(const QString &text);
void showErrorBox(const QString &text);
void showInformationBox(const QString &text); // box without icon

} // namespace tlm::reports
