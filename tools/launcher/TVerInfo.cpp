/*
 * Reads a file's version resource through machine::VersionInfo and keeps its values, plus the
 * fixed file version under InternalFileVersion, in a map that is read by name or listed in key
 * order as name=value. A resource whose estimated size reaches the limit is refused with an error
 * text.
 */
#include "tools/launcher/TVerInfo.h"

#include "platform/machine/VersionInfo.h"

namespace tlm::launcher {

namespace {
// The largest version resource the reader accepts.
constexpr qsizetype kMaxResourceSize = 65527;
} // namespace

TVerInfo::TVerInfo(const QString &fileName)
{
    const auto info = machine::VersionInfo::read(fileName);
    if (!info) {
        m_error = QStringLiteral("Pas d'informations de version");
        return;
    }
    QMap<QString, QString> values = info->values();
    qsizetype size = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        size += (it.key().size() + it.value().size() + 2) * 2;
    if (size >= kMaxResourceSize) {
        m_error = QStringLiteral("Informations de version trop volumineuses");
        return;
    }
    // The fixed file version, most significant part first.
    values.insert(QStringLiteral("InternalFileVersion"), info->fileVersionText());
    m_values = values;
    m_ok = true;
}

QStringList TVerInfo::Values() const
{
    QStringList r;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        r.append(it.key() + QLatin1Char('=') + it.value());
    return r;
}

} // namespace tlm::launcher
