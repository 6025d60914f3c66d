/*
 * Turns passwords into "scheme$iterations$salt$key" strings and checks them against such strings.
 * hash draws a 16-byte salt from the system generator and derives a 32-byte key with pbkdf2Sha256.
 * The input is the UTF-8 bytes of the password without its trailing spaces. verify parses the
 * stored string, derives the key again with the stored salt and count, and compares the two in
 * constant time. isHash uses the same parser, so any string that verify would reject outright is
 * also not a hash.
 */
#include "core/PasswordCodec.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace PasswordCodec {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltLength = 16;
constexpr int kKeyLength = 32;
// parse rejects stored counts above this, which bounds the work a single verify can demand.
constexpr int kMaxIterations = 10000000;

// Only U+0020 spaces are removed: "pw  " becomes "pw", but "pw \t" is kept whole because it ends
// with a tab.
QString withoutTrailingBlanks(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Differences are ORed over every byte, so the time taken does not depend on where the first
// differing byte is; only a length mismatch returns early.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parse(const QString &stored, Parsed &out)
{
    // For example "pbkdf2-sha256$100000$<salt>$<key>" splits into exactly four parts, and the
    // first must equal the scheme.
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    // Invalid base64 makes a decode fail. The salt must also be non-empty and the key exactly 32
    // bytes.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kKeyLength)
        return false;
    out.iterations = iterations;
    out.salt = salt.decoded;
    out.key = key.decoded;
    return true;
}

} // namespace

// Each output block starts as the HMAC, keyed by the password, of the salt followed by the block
// number. It is then XORed with iterations-1 further chained HMACs. The 32-byte blocks are joined
// and cut to keyLength: keyLength 40 needs two blocks, 64 bytes cut to 40.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray result;
    for (quint32 block = 1; result.size() < keyLength; ++block) {
        // The block number as four big-endian bytes: block 1 becomes 00 00 00 01.
        QByteArray index(4, '\0');
        index[0] = char((block >> 24) & 0xff);
        index[1] = char((block >> 16) & 0xff);
        index[2] = char((block >> 8) & 0xff);
        index[3] = char(block & 0xff);
        // reset clears the fed data but keeps the password key set in the constructor.
        mac.reset();
        mac.addData(salt);
        mac.addData(index);
        QByteArray u = mac.result();
        QByteArray t = u;
        // With iterations 1 this loop is skipped and the block is the first HMAC alone.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        result += t;
    }
    return result.left(keyLength);
}

QString hash(const QString &password, int iterations)
{
    // Zero or a negative count falls back to DefaultIterations.
    if (iterations < 1)
        iterations = DefaultIterations;
    QByteArray salt(kSaltLength, '\0');
    QRandomGenerator *rng = QRandomGenerator::system();
    for (int i = 0; i < kSaltLength; ++i)
        salt[i] = char(rng->bounded(256));
    const QByteArray key = pbkdf2Sha256(withoutTrailingBlanks(password).toUtf8(), salt, iterations, kKeyLength);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool verify(const QString &password, const QString &stored)
{
    Parsed p;
    if (!parse(stored, p))
        return false;
    // The stored salt and count are reused, so the right password reproduces the stored key byte
    // for byte.
    const QByteArray key = pbkdf2Sha256(withoutTrailingBlanks(password).toUtf8(), p.salt, p.iterations, kKeyLength);
    return constantTimeEqual(key, p.key);
}

bool isHash(const QString &stored)
{
    Parsed p;
    return parse(stored, p);
}

} // namespace PasswordCodec
