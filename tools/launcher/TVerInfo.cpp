#include "tools/launcher/TVerInfo.h"

namespace tlm::launcher {

TVerInfo::TVerInfo(const QString &fileName) {
  m_error = QStringLiteral("Pas d'informations de version");
}

QStringList TVerInfo::Values() const {
  QStringList r;
  for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
    r.append(it.key() + QLatin1Char('=') + it.value());
  return r;
}

} // namespace tlm::launcher
