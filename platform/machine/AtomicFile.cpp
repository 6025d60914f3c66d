/*
 * Serializes read-modify-write of small files shared between processes. updateSharedFile creates
 * the folder, then takes an exclusive flock on a sibling "<path>.lock" file through FileLock.
 * Under that lock it re-reads the file with readSharedFile, lets the caller's callback compute new
 * content and writes it through QSaveFile only when it differs. The lock is released when FileLock
 * closes its descriptor on leaving the function, after the commit.
 */
#include "platform/machine/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tlm::machine::detail {

namespace {

// An exclusive advisory lock held on an open lock file (released on close).
class FileLock
{
public:
    explicit FileLock(const QString &lockPath)
    {
        const QByteArray native = QFile::encodeName(lockPath);
        // O_CREAT lets the first writer create the lock file, and O_CLOEXEC keeps the descriptor,
        // and so the lock, out of programs this process execs.
        m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        int rc;
        // Blocks until any other holder releases the lock, retrying when a signal interrupts the
        // wait.
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    bool locked() const { return m_fd >= 0; }
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

} // namespace

QByteArray readSharedFile(const QString &path, bool *ok, QString *error)
{
    QFile file(path);
    // A missing file counts as a successful read of empty content, which is how the first update
    // starts.
    if (!file.exists()) {
        if (ok)
            *ok = true;
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        if (error)
            *error = file.errorString();
        return {};
    }
    if (ok)
        *ok = true;
    return file.readAll();
}

bool updateSharedFile(const QString &path, const std::function<UpdateResult(const QByteArray &current)> &update,
                      QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Impossible de créer le répertoire %1").arg(folder);
        return false;
    }
    FileLock lock(path + QStringLiteral(".lock"));
    if (!lock.locked()) {
        if (error)
            *error = QStringLiteral("Impossible de verrouiller %1 : %2").arg(path, lock.error());
        return false;
    }
    bool ok = false;
    QString readError;
    const QByteArray current = readSharedFile(path, &ok, &readError);
    if (!ok) {
        if (error)
            *error = readError;
        return false;
    }
    const UpdateResult result = update(current);
    if (result.failed) {
        if (error)
            *error = result.error;
        return false;
    }
    // A nullopt result or unchanged bytes leave the file untouched and still count as success.
    if (!result.content || *result.content == current)
        return true;
    QSaveFile out(path);
    // A short write counts as a failure. Without commit, QSaveFile discards its temporary file and
    // the old content stays in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(*result.content) != result.content->size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire %1 : %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

} // namespace tlm::machine::detail
