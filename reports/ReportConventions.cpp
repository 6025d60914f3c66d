/*
 * Reads the print windows' date fields, a blank field as a null date and a bad one as an ETelmora
 * carrying the suite's message, and shows their warning, error and information boxes through the
 * message service.
 */
#include "reports/ReportConventions.h"

#include "core/ETelmora.h"
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/TwoDigitYear.h"

namespace tlm::reports {

QDate readDateField(const QString &text, int currentYear)
{
    // Text without any digit, such as the mask's blanks alone, is blank; a single digit makes it a
    // date to check.
    if (!tlm::ui::hasDateDigit(text))
        return QDate();
    const QDate d = tlm::ui::parseShortDate(text, currentYear);
    if (!d.isValid())
        throw ETelmora(tlm::ui::notADateMessage(text));
    return d;
}

QDate readDateField(const QString &text)
{
    return readDateField(text, tlm::ui::Clock::today().year());
}

QDate dateFieldValue(const tlm::ui::MaskedDateEdit *field)
{
    // Blank is tested first, so a cleared field never reaches the date check.
    if (field->isBlank())
        return QDate();
    const QDate d = field->date(); // keeps a date set by code as it was
    if (!d.isValid())
        throw ETelmora(tlm::ui::notADateMessage(field->displayText()));
    return d;
}

void showWarningBox(const QString &text)
{
    tlm::ui::MessageService::showWarning(text);
}

void showErrorBox(const QString &text)
{
    tlm::ui::MessageService::showError(text);
}

void showInformationBox(const QString &text)
{
    tlm::ui::MessageService::messageDlg(text, tlm::ui::MsgType::Custom, tlm::ui::mbOK);
}

} // namespace tlm::reports
