#pragma once
// Built-in secrets of the suite, as settings.
//
// Each has a default (the value every installation of the suite shares) that
// an administrator may override through the environment of the programs.
// These values are never written to a log or shown.

#include <QString>

namespace tlm::core {

// Password of the secured container "telmora.zip"; TELMORA_CONTAINER_PASSWORD overrides it.
inline constexpr const char *kDefaultContainerPassword = "pumax#-6";
// Credentials of the main database; TELMORA_DB_USER / TELMORA_DB_PASSWORD override them.
inline constexpr const char *kDefaultDbUser = "telmora";
inline constexpr const char *kDefaultDbPassword = "vokel";

QString containerPassword();
QString databaseUser();
QString databasePassword();

} // namespace tlm::core
