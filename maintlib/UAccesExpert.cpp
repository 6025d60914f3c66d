/*
 * Builds the expert-access challenge from a time, checks a technician's entry against the password
 * derived from it, and finds and starts the external generator named in the registry.
 */
#include "maintlib/UAccesExpert.h"

#include "maintlib/UCryptage.h"
#include "maintlib/UTools.h"

namespace maint {

QString ExpertChallenge(const QTime &time)
{
    const QString text = time.toString("hhmmss") + QString::number(time.msec());
    const QString digits = text.left(7);
    // For 09:05:03.042 the text is "090503" + "42", cut to "0905034"; 905034 mod 23 is 7, so the
    // challenge is "0905034H". The milliseconds always add at least one digit, so seven characters
    // are there.
    return digits + CheckLetter(digits.toLongLong());
}

QString ExpertPassword(const QString &challenge)
{
    return DerivePassword(challenge);
}

bool ExpertPasswordMatches(const QString &challenge, const QString &entry)
{
    const QString expected = ExpertPassword(challenge);
    // An empty expected password, from a malformed challenge, never matches, not even an empty
    // entry.
    return !expected.isEmpty() && TrimText(entry).toUpper() == expected;
}

QString ExpertGeneratorPath()
{
    const QString macro = QString::fromLatin1(kExpertGeneratorMacro);
    const QString path = TrimText(ExpandRegMacros(macro));
    // A macro returned unchanged means the registry value could not be read.
    if (path.isEmpty() || path == macro || !FileExists(path))
        return {};
    const QString version = FileVersionValue("FileVersion", path);
    if (version.isEmpty())
        return {};
    if (CompareVersion(version, QString::fromLatin1(kExpertGeneratorMinVersion), false) < 0)
        return {};
    return path;
}

bool RunExpertGenerator(const QString &challenge)
{
    const QString path = ExpertGeneratorPath();
    if (path.isEmpty())
        return false;
    return RunProgram("\"" + path + "\" " + challenge, true, true);
}

} // namespace maint
