/*
 * Each getter returns its environment variable when that is set and non-empty, and otherwise the
 * built-in default from the header.
 */
#include "core/Settings.h"

namespace tlm::core {

namespace {
QString fromEnvironment(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
} // namespace

QString containerPassword()
{
    return fromEnvironment("TELMORA_CONTAINER_PASSWORD", kDefaultContainerPassword);
}

QString databaseUser()
{
    return fromEnvironment("TELMORA_DB_USER", kDefaultDbUser);
}

QString databasePassword()
{
    return fromEnvironment("TELMORA_DB_PASSWORD", kDefaultDbPassword);
}

} // namespace tlm::core
