/*
 * Supplies the fixed printing error text, and shows error texts through the suite's message
 * service.
 */
#include "platform/report/ReportMessages.h"

#include "platform/ui/MessageService.h"

namespace tlm::report {

QString printErrorText()
{
    return QStringLiteral(
        "Une erreur est survenue pendant l'impression : vérifier que l'imprimante a été correctement installée");
}

void showReportError(const QString &text)
{
    tlm::ui::MessageService::showError(text);
}

} // namespace tlm::report
