/*
 * A QLineEdit with an hh:mm input mask that hands its text back as typed; it does no checking of
 * the time itself. Mouse focus and left clicks put the caret at the first digit.
 */
#include "platform/ui/MaskedTimeEdit.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace tlm::ui {

MaskedTimeEdit::MaskedTimeEdit(QWidget *parent) : QLineEdit(parent)
{
    // Qt's "0" is an optional digit (the "9" of the Windows mask).
    setInputMask(QStringLiteral("00:00; "));
}

bool MaskedTimeEdit::isBlank() const
{
    // With the mask the empty field reads "  :  ", which counts as blank.
    for (QChar c : displayText())
        if (c != QLatin1Char(':') && c != QLatin1Char(' '))
            return false;
    return true;
}

void MaskedTimeEdit::setTimeText(const QString &hhmm)
{
    // A blank or whitespace-only text clears the field, so the mask's blanks come back rather than
    // a partly filled text.
    if (hhmm.trimmed().isEmpty())
        clear();
    else
        setText(hhmm);
}

void MaskedTimeEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason)
        setCursorPosition(0);
}

void MaskedTimeEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // Done after the base handler, so a click anywhere starts typing at the hours.
    if (event->button() == Qt::LeftButton) {
        deselect();
        setCursorPosition(0);
    }
}

} // namespace tlm::ui
