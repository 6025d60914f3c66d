// Version information of a file: its values as name=value pairs.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace tlm::launcher {

class TVerInfo
{
public:
    // Reads the version information of the file; Ok() false when it has none.
    explicit TVerInfo(const QString &fileName);

    bool Ok() const { return m_ok; }
    // "name=value" pairs, for instance "InternalFileVersion=7.0.1.12".
    QStringList Values() const;
    QString Value(const QString &name) const { return m_values.value(name); }
    QString ErrorText() const { return m_error; }

private:
    bool m_ok = false;
    QMap<QString, QString> m_values;
    QString m_error;
};

} // namespace tlm::launcher
