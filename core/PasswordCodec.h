#pragma once

#include <QString>

// Passwords of the program's users (F_INFIRM.PASSMOT) are kept as salted,
// slow, one-way hashes:
//
//     pbkdf2-sha256$<iterations>$<salt, base64>$<derived key, base64>
//
// PBKDF2-HMAC-SHA256 over the UTF-8 bytes of the password, a random 16-byte
// salt and a 32-byte derived key. Trailing blanks of the password are removed
// before hashing, as the login has always compared passwords without them.
// This is the only place that turns a password into its stored form: the login,
// the users window, the health staff window, the container utilities, the
// database image build and the test fixtures all go through it.
namespace PasswordCodec {

inline constexpr int DefaultIterations = 100000;

// The stored form of `password`, with a fresh random salt.
QString hash(const QString &password, int iterations = DefaultIterations);

// True when `password` matches `stored`. Anything that is not a well-formed
// hash of this codec (empty, damaged, an old scrambled value) never matches.
bool verify(const QString &password, const QString &stored);

// True when `stored` has the form written by hash().
bool isHash(const QString &stored);

// The raw PBKDF2-HMAC-SHA256 function (exposed for tests against known vectors).
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength);

} // namespace PasswordCodec
