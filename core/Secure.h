#pragma once
// The secured container: while no program of the suite runs, the database
// files lie inside the password-protected zip "telmora.zip" of the data
// folder. Ouvrir takes them out, Fermer puts them back. The state on disk is
// the lock between the programs: "telmora.gdb" outside the container means
// that another program runs (or stopped without securing).

#include <QString>
#include <QStringList>

namespace tlm::core {

class TSecure
{
public:
    static inline const QString ContainerName = QStringLiteral("telmora.zip");
    static inline const QString DatabaseName = QStringLiteral("telmora.gdb");
    // The files Fermer puts into the container, when present.
    static QStringList securedNames();

    TSecure(); // password: settings::containerPassword() of platform/base/Settings.h

    void setBaseDirectory(const QString &dir) { m_baseDir = dir; }
    QString baseDirectory() const { return m_baseDir; }
    void setPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }
    // Deflate level used by Fermer (1..9; 0: zlib's default).
    void setCompressionLevel(int level) { m_level = level; }

    // Unsecures: extracts every entry of the container into the base folder
    // and removes the container. Errors are shown to the user; returns false
    // then, leaving the folder as it was.
    bool Ouvrir();
    // Secures: writes the database files into the container (replacing
    // entries of the same name), checks it, then deletes the files. Returns
    // false silently when there is nothing to secure.
    bool Fermer();

private:
    bool secure();
    QString m_baseDir;
    QString m_password;
    int m_level = 0;
};

} // namespace tlm::core
