#pragma once
// The built-in secrets and shared values of the suite, as settings: one home
// for every program (the main program, the maintenance programs and their
// libraries).
//
// Each has a default (the value every installation of the suite shares) that
// an administrator may override through the environment of the programs.
// These values are never written to a log or shown.

#include <QString>

namespace tlm::settings {

// Password of the secured container "telmora.zip"; TELMORA_CONTAINER_PASSWORD overrides it.
inline constexpr const char *kDefaultContainerPassword = "pumax#-6";
// Credentials of the main database; TELMORA_DB_USER / TELMORA_DB_PASSWORD override them.
inline constexpr const char *kDefaultDbUser = "telmora";
inline constexpr const char *kDefaultDbPassword = "vokel";

QString containerPassword();
QString databaseUser();
QString databasePassword();

// Output alphabet of the maintenance password derivation: 15 characters.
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

} // namespace tlm::settings
