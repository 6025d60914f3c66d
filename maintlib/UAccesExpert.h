// Expert access of the maintenance programs (restore, forced removal): a
// challenge made from the clock, the password a technician derives from it,
// and the technician's password generator when it is installed here.
// Neither the challenge nor the password is ever written to a log.
#pragma once

#include <QString>
#include <QTime>

namespace maint {

// The first 7 characters of the time written "hhnnssz" (hours, minutes,
// seconds, then milliseconds without leading zeros), followed by the check
// letter of that 7-digit number.
QString ExpertChallenge(const QTime &time);
// The password that opens a challenge (empty for a malformed challenge).
QString ExpertPassword(const QString &challenge);
// True when the entry, trimmed and upper-cased, is the challenge's password.
bool ExpertPasswordMatches(const QString &challenge, const QString &entry);

// The registry value naming the technician's generator, and the lowest
// version of it that takes a challenge on its command line.
inline constexpr const char *kExpertGeneratorMacro = "{reg:HKLM\\Software\\Orvandie\\ORV_Mdp,Path}";
inline constexpr const char *kExpertGeneratorMinVersion = "1.1.0";

// The generator's path (Windows form) when the registry names an existing
// file whose file version is at least 1.1.0; empty otherwise.
QString ExpertGeneratorPath();
// Starts the generator, if there is one, with its quoted path and the
// challenge as command line, and waits for its end while the windows stay
// painted. True when it was started.
bool RunExpertGenerator(const QString &challenge);

} // namespace maint
