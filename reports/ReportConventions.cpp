#include "reports/ReportConventions.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/ETelmora.h"
#include "platform/report/ReportMessages.h"

#ifdef TLM_REPORTS_HAVE_UI
#include "platform/ui/Clock.h"
#include "platform/ui/MessageService.h"
#else
#include <QApplication>
#include <QMessageBox>
#endif

namespace tlm::reports {

namespace {
BoxSink &sink() {
  static BoxSink s;
  return s;
}
}  // namespace

QDate today() {
#ifdef TLM_REPORTS_HAVE_UI
  return tlm::ui::Clock::today();
#else
  return QDate::currentDate();
#endif
}

bool isBlankDate(const QString &text) {
  for (QChar c : text)
    if (c.isDigit())
      return false;
  return true;
}

QDate readDateField(const QString &text, const QDate &todayDate) {
  if (isBlankDate(text))
    return QDate();
  const ETelmora invalid(QStringLiteral("'%1' n'est pas une date correcte").arg(text));
  const QStringList parts = text.split(QLatin1Char('/'));
  if (parts.size() != 3)
    throw invalid;
  int values[3];
  for (int i = 0; i < 3; ++i) {
    const QString p = parts[i].trimmed();
    bool ok = false;
    values[i] = p.toInt(&ok);
    if (!ok || p.isEmpty() || p.size() > (i == 2 ? 4 : 2))
      throw invalid;
  }
  int year = values[2];
  if (parts[2].trimmed().size() <= 2) {
    const int start = todayDate.year() - 70;
    year = (start / 100) * 100 + values[2];
    if (year < start)
      year += 100;
  }
  const QDate d(year, values[1], values[0]);
  if (!d.isValid())
    throw invalid;
  return d;
}

QString dateFieldText(const QDate &date) {
  return date.isValid() ? date.toString(QStringLiteral("dd/MM/yy")) : QStringLiteral("  /  /  ");
}

namespace {
void box(const QString &kind, const QString &text) {
  if (sink()) {
    sink()(kind, text);
    return;
  }
#ifdef TLM_REPORTS_HAVE_UI
  if (kind == QLatin1String("Warning"))
    tlm::ui::MessageService::showWarning(text);
  else if (kind == QLatin1String("Error"))
    tlm::ui::MessageService::showError(text);
  else
    tlm::ui::MessageService::messageDlg(text, tlm::ui::MsgType::Custom, tlm::ui::mbOK);
#else
  QString shown = text;
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QWidget *parent = QApplication::activeWindow();
  if (kind == QLatin1String("Warning"))
    QMessageBox::warning(parent, QApplication::applicationDisplayName(), shown);
  else if (kind == QLatin1String("Error"))
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), shown);
  else
    QMessageBox(QMessageBox::NoIcon, QApplication::applicationDisplayName(), shown, QMessageBox::Ok, parent).exec();
#endif
}
}  // namespace

void showWarningBox(const QString &text) { box(QStringLiteral("Warning"), text); }
void showErrorBox(const QString &text) { box(QStringLiteral("Error"), text); }
void showInformationBox(const QString &text) { box(QStringLiteral("Information"), text); }

void setBoxSink(BoxSink s) {
  sink() = s;
  // The engine's printing error goes the same way.
  if (s)
    tlm::report::setErrorSink([s](const QString &t) { s(QStringLiteral("Error"), t); });
  else
    tlm::report::setErrorSink({});
}

}  // namespace tlm::reports
