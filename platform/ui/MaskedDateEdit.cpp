/*
 * A QLineEdit with a dd/mm/yy input mask that turns its text into a QDate. setDate remembers the
 * date and the exact text it displayed, and date() returns that date while the text is unchanged;
 * any user edit drops it, and the text is then parsed with the two-digit-year rule. Mouse focus
 * and left clicks put the caret at the first digit.
 */
#include "platform/ui/MaskedDateEdit.h"

#include "platform/ui/TwoDigitYear.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace tlm::ui {

MaskedDateEdit::MaskedDateEdit(QWidget *parent) : QLineEdit(parent)
{
    // Qt's "0" is an optional digit (the "9" of the Windows mask), the blank
    // character is a space.
    setInputMask(QStringLiteral("00/00/00; "));
    // Whatever the user types is read with the two-digit window.
    connect(this, &QLineEdit::textEdited, this, [this] { m_shownDate = QDate(); });
}

// With the mask the empty field reads "  /  /  ", which counts as blank.
bool MaskedDateEdit::isBlank() const
{
    for (QChar c : displayText())
        if (c != QLatin1Char('/') && c != QLatin1Char(' '))
            return false;
    return true;
}

QDate MaskedDateEdit::date() const
{
    if (isBlank())
        return {};
    // Both checks are needed: the date is cleared on user edits, and the text comparison also
    // catches setText calls made from code.
    if (m_shownDate.isValid() && displayText() == m_shownText)
        return m_shownDate;
    return parseShortDate(displayText());
}

bool MaskedDateEdit::isValidDate() const
{
    return date().isValid();
}

void MaskedDateEdit::setDate(const QDate &date)
{
    if (!date.isValid()) {
        clear();
        return;
    }
    // For 7 March 1950 this shows "07/03/50", a year the two-digit window alone would read
    // differently.
    setText(date.toString(QStringLiteral("dd/MM/yy")));
    m_shownDate = date;
    // Taken after setText so it is the text as the mask formats it, the same form date() compares
    // with.
    m_shownText = displayText();
}

void MaskedDateEdit::clear()
{
    QLineEdit::clear();
    m_shownDate = QDate();
    m_shownText.clear();
}

void MaskedDateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Only mouse focus moves the caret; focus by keyboard keeps Qt's default placement.
    if (event->reason() == Qt::MouseFocusReason)
        setCursorPosition(0);
}

void MaskedDateEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        // Done after the base handler, which would otherwise leave the caret where the click fell.
        deselect();
        setCursorPosition(0);
    }
}

} // namespace tlm::ui
