#include "core/Secure.h"

#include "platform/base/Settings.h"
#include "platform/ui/MessageService.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

namespace tlm::core {

using tlm::ui::MessageService;
using tlm::zip::OpenMode;
using tlm::zip::ZipArchive;

namespace {

const QString kNotSecured =
    QStringLiteral("La base TELMORA n'est plus sécurisée. Un autre module est peut-être déjà lancé : "
                   "\r\r       - si oui, veuillez le quitter,\r\r       - si non, utilisez le CD d'installation  "
                   "pour resécuriser la base.");
const QString kNotFound = QStringLiteral("La base TELMORA est introuvable");
const QString kUnsecureFailed = QStringLiteral("La désécurisation a échouée");
const QString kSecureFailed = QStringLiteral("La sécurisation a échouée");

// Flushes a file (or a folder's entries) to the disk.
bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A name for the new container beside the old one, not yet taken.
QString freshTemporaryName(const QDir &dir)
{
    for (;;) {
        const QString name = dir.filePath(QStringLiteral(".telmora.zip.") +
                                          QString::number(QRandomGenerator::global()->generate64(), 36));
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

} // namespace

QStringList TSecure::securedNames()
{
    return {QStringLiteral("telmora.gdb"), QStringLiteral("telmora.bak"), QStringLiteral("tlmhisto.gdb"),
            QStringLiteral("tlmhisto.bak")};
}

TSecure::TSecure() : m_password(settings::containerPassword()) {}

bool TSecure::Ouvrir()
{
    if (m_baseDir.isEmpty())
        return false;
    const QDir base(m_baseDir);
    if (QFileInfo::exists(base.filePath(DatabaseName))) {
        MessageService::showError(kNotSecured);
        return false;
    }
    const QString container = base.filePath(ContainerName);
    if (!QFileInfo::exists(container)) {
        MessageService::showError(kNotFound);
        return false;
    }
    // Extraction writes every file under a temporary name and moves them into
    // place only when all have been read and checked, so a wrong password, a
    // damaged container, a full disk or an entry aimed outside the folder
    // leave the folder secured.
    ZipArchive zip;
    zip.setPassword(m_password);
    QStringList written;
    if (!zip.open(container, OpenMode::ReadOnly) || !zip.extractAll(base.absolutePath(), &written)) {
        MessageService::showError(kUnsecureFailed);
        return false;
    }
    zip.discard();
    // The container goes only once its copies are on the disk.
    bool synced = true;
    for (const QString &f : written)
        synced = syncPath(f, false) && synced;
    synced = syncPath(base.absolutePath(), true) && synced;
    if (!synced || !QFile::remove(container)) {
        // Keep one state only: the container stays, its copies go.
        for (const QString &f : written)
            QFile::remove(f);
        MessageService::showError(kUnsecureFailed);
        return false;
    }
    return true;
}

bool TSecure::Fermer()
{
    if (m_baseDir.isEmpty())
        return false;
    if (!QFileInfo::exists(QDir(m_baseDir).filePath(DatabaseName)))
        return false;
    if (!secure()) {
        MessageService::showError(kSecureFailed);
        return false;
    }
    return true;
}

// The old container is never touched until the new one is whole: the new
// one is built under a temporary name (starting from a hard link to the old
// one, so that its entries are kept without copying), read back and
// checked, flushed to the disk, and only then renamed over the old one.
// The database files are deleted last.
bool TSecure::secure()
{
    const QDir base(m_baseDir);
    const QString container = base.filePath(ContainerName);
    const QString temp = freshTemporaryName(base);
    struct TempGuard
    {
        QString path;
        ~TempGuard()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } guard{temp};

    OpenMode mode = OpenMode::Truncate;
    if (QFileInfo::exists(container)) {
        if (::link(QFile::encodeName(container).constData(), QFile::encodeName(temp).constData()) != 0 &&
            !QFile::copy(container, temp))
            return false;
        mode = OpenMode::Create;
    }

    QList<QPair<QString, qint64>> expected;
    ZipArchive zip;
    zip.setPassword(m_password);
    zip.setCompressionLevel(m_level);
    zip.setBaseDirectory(base.absolutePath());
    if (!zip.open(temp, mode))
        return false;
    for (const QString &name : securedNames()) {
        const QFileInfo fi(base.filePath(name));
        if (!fi.isFile())
            continue;
        if (!zip.addRelative(name))
            return false;
        expected.append({name, fi.size()});
    }
    if (!zip.close())
        return false;

    // Read back the directory of the new container.
    if (!zip.open(temp, OpenMode::ReadOnly))
        return false;
    const auto entries = zip.entries();
    zip.discard();
    for (const auto &[name, size] : expected) {
        bool found = false;
        for (const auto &e : entries)
            if (e.name == name && e.size == size && e.encrypted == !m_password.isEmpty())
                found = true;
        if (!found)
            return false;
    }
    if (!syncPath(temp, false))
        return false;
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(container).constData()) != 0)
        return false;
    guard.path.clear();
    syncPath(base.absolutePath(), true);

    bool ok = true;
    for (const auto &[name, size] : expected)
        ok = QFile::remove(base.filePath(name)) && ok;
    return ok;
}

} // namespace tlm::core
