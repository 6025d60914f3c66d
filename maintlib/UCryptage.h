// Establishment codes (French establishment identifier: 7 digits and a
// check letter) and the passwords derived from them.
#pragma once

#include <QString>

namespace maint {

// The letter at (number mod 23) of "ABCDEFGHJKLMNPRSTUVWXYZ".
QChar CheckLetter(qint64 number);
// Exactly 8 characters, 7 digits then the check letter of their number.
bool IsEtabCode(const QString &code);
// The password derived from a valid establishment code (8 characters of
// the password alphabet); empty for an invalid code. Never log the result.
QString DerivePassword(const QString &code);

} // namespace maint
