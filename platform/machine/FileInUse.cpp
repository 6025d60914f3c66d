#include "platform/machine/FileInUse.h"

#include "platform/machine/Paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tlm::machine {

FileUse fileUse(const QString &path)
{
    if (path.trimmed().isEmpty())
        return FileUse::Free;
    const QString native = Paths::isNative(path) ? path : Paths::toNative(path);
    if (native.isEmpty())
        return FileUse::Free; // no such drive: no such file
    // O_NOFOLLOW is not used: the database may be reached through a link, and
    // the lock is taken on the file itself either way.
    const int fd = ::open(QFile::encodeName(native).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? FileUse::Free : FileUse::Unknown;
    FileUse use = FileUse::Free;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        use = errno == EWOULDBLOCK ? FileUse::InUse : FileUse::Unknown;
    // Closing the descriptor drops the probe's own lock.
    ::close(fd);
    return use;
}

} // namespace tlm::machine
