// Settings shared by every program of the suite that carries the
// maintenance library. One place, one default each.
#pragma once

#include <QString>

namespace maint {

// Output alphabet of the password derivation (UCryptage): 15 characters.
// Every program of the suite must use the same value, or the passwords
// derived from an establishment code no longer match between them.
inline constexpr char kDefaultPasswordAlphabet[] = "K7QX2MRW9TZ4HNP";

// The alphabet in force: TELMORA_PASSWORD_ALPHABET when it holds exactly
// 15 distinct characters, else the default above.
QString PasswordAlphabet();

// The database server's factory-default administrator password, used for
// SYSDBA until an installation sets its own. TELMORA_IB_FACTORY_PASSWORD
// overrides it when not empty.
inline constexpr char kDefaultIbFactoryPassword[] = "wolfgrain";
QString IbFactoryPassword();

} // namespace maint
