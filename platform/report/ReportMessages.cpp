#include "platform/report/ReportMessages.h"

#ifdef TLM_REPORT_HAVE_UI
#include "platform/ui/MessageService.h"
#else
#include <QApplication>
#include <QMessageBox>
#endif

namespace tlm::report {

namespace {
ErrorSink &sink() {
  static ErrorSink s;
  return s;
}
}  // namespace

QString printErrorText() {
  return QStringLiteral(
      "Une erreur est survenue pendant l'impression : vérifier que l'imprimante a été correctement installée");
}

void showReportError(const QString &text) {
  if (sink()) {
    sink()(text);
    return;
  }
#ifdef TLM_REPORT_HAVE_UI
  tlm::ui::MessageService::showError(text);
#else
  QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
#endif
}

void setErrorSink(ErrorSink s) { sink() = std::move(s); }

}  // namespace tlm::report
