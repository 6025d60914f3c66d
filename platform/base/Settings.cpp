/*
 * Resolves each suite setting from its environment variable, falling back to the built-in default
 * from the header when the variable is unset.
 */
#include "platform/base/Settings.h"

namespace tlm::settings {

namespace {
QString fromEnvironment(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    // An empty variable counts as unset, so it cannot blank a setting.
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

QString PasswordAlphabet()
{
    const QString env = qEnvironmentVariable("TELMORA_PASSWORD_ALPHABET");
    // A candidate is kept only with exactly 15 characters and no repeats; for each character, the
    // search for a later copy starts just after it, and the loop stops at the first repeat. Any
    // other value falls back silently to the default.
    if (env.size() == 15) {
        bool distinct = true;
        for (int i = 0; i < env.size() && distinct; ++i)
            distinct = env.indexOf(env.at(i), i + 1) < 0;
        if (distinct)
            return env;
    }
    return QString::fromLatin1(kDefaultPasswordAlphabet);
}

QString IbFactoryPassword()
{
    return fromEnvironment("TELMORA_IB_FACTORY_PASSWORD", kDefaultIbFactoryPassword);
}

} // namespace tlm::settings
