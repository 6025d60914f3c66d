// The fixtures store passwords through the program's one password codec.
#include "core/PasswordCodec.h"

QString tlmTestHashPassword(const QString &password)
{
    // Fewer rounds than a real login keeps the fixtures fast; verify() reads
    // the count from the stored value.
    return PasswordCodec::hash(password, 1000);
}
