#pragma once
// Messages the report engine shows, through the suite's message service.

#include <QString>

namespace tlm::report {

// "Une erreur est survenue pendant l'impression : vérifier que l'imprimante
// a été correctement installée"
QString printErrorText();

// Shows an error box with this text.
void showReportError(const QString &text);

} // namespace tlm::report
