#pragma once
// Messages the report engine shows: the printing error, through the suite's
// message service.

#include <QString>
#include <functional>

namespace tlm::report {

// "Une erreur est survenue pendant l'impression : vérifier que l'imprimante
// a été correctement installée"
QString printErrorText();

// Shows an error box with this text (the message service).
void showReportError(const QString &text);

// Redirects the engine's error boxes (tests without the message service);
// an empty function restores the message service.
using ErrorSink = std::function<void(const QString &)>;
void setErrorSink(ErrorSink sink);

}  // namespace tlm::report
