/*
 * Computes check letters, validates establishment codes with them, and turns a valid code into a
 * password over the alphabet read from the settings.
 */
#include "maintlib/UCryptage.h"

#include "platform/base/Settings.h"
#include "maintlib/UTools.h"

namespace maint {

QChar CheckLetter(qint64 number)
{
    static const char kLetters[] = "ABCDEFGHJKLMNPRSTUVWXYZ";
    // A negative number is brought back into 0..22, so the index stays inside the table.
    qint64 r = number % 23;
    if (r < 0)
        r += 23;
    return QChar(kLetters[r]);
}

bool IsEtabCode(const QString &code)
{
    if (code.size() != 8)
        return false;
    const QString digits = code.left(7);
    if (!IsDigits(digits))
        return false;
    return code.at(7) == CheckLetter(digits.toLongLong());
}

QString DerivePassword(const QString &code)
{
    if (!IsEtabCode(code))
        return {};
    const QString key = QString(CheckLetter(code.left(6).toLongLong())) + CheckLetter(code.left(5).toLongLong()) +
                        CheckLetter(code.left(4).toLongLong());
    const QString alphabet = tlm::settings::PasswordAlphabet();
    QString out = code;
    for (int i = 0; i < code.size(); ++i) {
        // Each character is XORed with the key letter at i mod 3, then taken mod 15. For
        // "0905034H" the key is the check letters of 90503, 9050 and 905, "YMJ"; '0' (48) XOR 'Y'
        // (89) is 105, and 105 mod 15 is 0, the alphabet's first character.
        const int x = (code.at(i).unicode() ^ key.at(i % 3).unicode()) % 15;
        out[i] = alphabet.at(x);
    }
    return out;
}

} // namespace maint
