#pragma once
// Version information of a file. Our executables carry it in a marked block
// compiled into the file itself (cmake: telmora_version_info(), in
// cmake/VersionInfo.cmake); any other file may carry a sidecar "<file>.version"
// of the same "Name=value" lines. The names are those of a Windows version
// resource: FileVersion, ProductVersion, FileDescription, CompanyName,
// ProductName, InternalName, OriginalFilename, LegalCopyright, Comments.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

namespace tlm::machine {

class VersionInfo
{
public:
    // Reads the block in the file (a Windows-form or native path), else its
    // sidecar; nullopt when the file is missing or has neither.
    static std::optional<VersionInfo> read(const QString &path);
    // Reads "Name=value" lines.
    static VersionInfo fromText(const QByteArray &text);
    // Writes the sidecar of a file (installers give versions to data files).
    static bool writeSidecar(const QString &path, const QMap<QString, QString> &values);

    // A value by name (any case); def when absent.
    QString value(const QString &name, const QString &def = QString()) const;
    QMap<QString, QString> values() const { return m_values; }

    // The fixed file version: the four numbers of FileVersion (missing or
    // unreadable parts read 0), and as "a.b.c.d".
    std::array<quint16, 4> fileVersion() const;
    QString fileVersionText() const;

    bool fromSidecar() const { return m_fromSidecar; }

private:
    QMap<QString, QString> m_values;
    bool m_fromSidecar = false;
};

} // namespace tlm::machine
