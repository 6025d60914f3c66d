/*
 * Finds the machine's root folder and the files below it, and reports the computer and user names.
 * The root is a process-wide override set by setRoot, else ORV_ROOT, else a folder under the
 * generic data location; registryFolder and drivesFile call root() each time, so a later override
 * moves them too.
 */
#include "platform/machine/Machine.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>
#include <QSysInfo>

namespace tlm::machine {

namespace {
QMutex g_rootMutex;
QString g_rootOverride;
} // namespace

QString Machine::root()
{
    {
        // The mutex guards only the override and is released before the environment is read.
        QMutexLocker lock(&g_rootMutex);
        if (!g_rootOverride.isEmpty())
            return g_rootOverride;
    }
    const QString env = qEnvironmentVariable("ORV_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/telmora/machine"));
}

void Machine::setRoot(const QString &path)
{
    QMutexLocker lock(&g_rootMutex);
    g_rootOverride = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
}

QString Machine::registryFolder()
{
    return root() + QStringLiteral("/registry");
}
QString Machine::drivesFile()
{
    return root() + QStringLiteral("/drives.json");
}

QString Machine::computerName()
{
    // Only the host name's first label is kept: "host.domain" gives "HOST".
    QString name = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).toUpper();
    return name.left(15);
}

QString Machine::userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

} // namespace tlm::machine
