/*
 * A QLineEdit with the "00/00/00" mask whose text is written and read through the print windows'
 * date conventions, so blanks read as a null date; a click moves the caret to the start.
 */
#include "reports/PrintDateEdit.h"

#include <QMouseEvent>

#include "reports/ReportConventions.h"

namespace tlm::reports {

TPrintDateEdit::TPrintDateEdit(QWidget *parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("00/00/00; "));
  setText(QString());
}

void TPrintDateEdit::setDate(const QDate &date) {
  if (date.isValid())
    setText(dateFieldText(date));
  else
    clear();
}

QDate TPrintDateEdit::date() const { return readDateField(displayText()); }

bool TPrintDateEdit::isBlank() const { return isBlankDate(displayText()); }

void TPrintDateEdit::mousePressEvent(QMouseEvent *e) {
  QLineEdit::mousePressEvent(e);
  setCursorPosition(0);
}

void TPrintDateEdit::mouseReleaseEvent(QMouseEvent *e) {
  QLineEdit::mouseReleaseEvent(e);
  // A drag that selected text keeps its selection; a plain click leaves the caret at the field's
  // start.
  if (!hasSelectedText())
    setCursorPosition(0);
}

}  // namespace tlm::reports
