/*
 * Supplies the text helpers of the script interpreter and the file and system helpers its methods
 * call. CleanScript prepares the raw lines. GetToken and GetQuotedText then walk a cleaned line
 * with a 1-based position that each call moves past what it returned. ParseInteger, CompareVersion
 * and the path extractors back built-in methods. ReadProfileString and WriteProfileString read and
 * update INI-style files, keeping each file's encoding and line endings, and the last helpers map
 * script paths and system folders onto the emulated machine.
 */
#include "tools/launcher/UZVLAGeneral.h"

#include "tools/launcher/UZVLAClasses.h"

#include "platform/base/TextFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Paths.h"
#include "platform/machine/SystemFolders.h"

#include <QDir>
#include <QFileInfo>

#include <QFile>
#include <QSaveFile>

#include <limits>

namespace tlm::launcher {

namespace {
// Characters that always form a token on their own, even when glued to others: "X+1" gives "X",
// "+" and "1".
bool isSingleCharToken(QChar c)
{
    switch (c.unicode()) {
    case '"':
    case '(':
    case ')':
    case ',':
    case '$':
    case ':':
    case '+':
    case '-':
        return true;
    default:
        return false;
    }
}

// Comparison characters; a run of them forms one token, such as ">=" or "<>".
bool isOperatorChar(QChar c)
{
    return c == QLatin1Char('=') || c == QLatin1Char('>') || c == QLatin1Char('<');
}

bool isBlank(QChar c)
{
    // Any character up to and including space counts as blank, so control characters are blank
    // too.
    return c.unicode() <= ' ';
}

} // namespace

void CleanScript(QStringList &lines)
{
    // Walks backwards so that removing a line does not shift the lines still to visit.
    for (qsizetype k = lines.size() - 1; k >= 0; --k) {
        const QString line = TrimBlanks(lines.at(k));
        // Blank lines, one-character lines and // comment lines are dropped; the lines kept are
        // stored trimmed.
        if (line.size() < 2 || line.startsWith(QLatin1String("//"))) {
            lines.removeAt(k);
            continue;
        }
        QString cleaned = line;
        bool inText = false;
        // Each double quote toggles text mode, so only text outside quotes is upper-cased: set x =
        // "abc" becomes SET X = "abc".
        for (QChar &c : cleaned) {
            if (c == QLatin1Char('"'))
                inText = !inText;
            else if (!inText && c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 32);
        }
        lines[k] = cleaned;
    }
}

// pos is 1-based and is left just after the token; an empty result means the line is used up. On
// "A>=B", starting at 1 returns "A" with pos 2, then ">=" with pos 4, then "B".
QString GetToken(const QString &line, int &pos)
{
    const int len = int(line.size());
    // A position below 1 is treated as the start of the line.
    if (pos < 1)
        pos = 1;
    // Only spaces are skipped here, because CleanScript has already trimmed other blanks from the
    // ends of the line.
    while (pos <= len && line.at(pos - 1) == QLatin1Char(' '))
        ++pos;
    if (pos > len)
        return QString();
    const QChar first = line.at(pos - 1);
    if (isSingleCharToken(first)) {
        ++pos;
        return QString(first);
    }
    const bool op = isOperatorChar(first);
    const int start = pos;
    while (pos <= len) {
        const QChar c = line.at(pos - 1);
        // A token ends at a space, at a single-character token, or where it switches between
        // comparison characters and other characters.
        if (c == QLatin1Char(' ') || isSingleCharToken(c) || isOperatorChar(c) != op)
            break;
        ++pos;
    }
    return line.mid(start - 1, pos - start);
}

// Expects pos just past the opening quote and leaves it just past the closing one. On "AB" X with
// pos 2, the closing quote is at 0-based index 3, the text is AB and pos becomes 5. A line with no
// closing quote throws EZVLAError.
QString GetQuotedText(const QString &line, int &pos)
{
    const int end = int(line.indexOf(QLatin1Char('"'), pos - 1));
    if (end < 0)
        throw EZVLAError(QStringLiteral("Chaîne mal déclarée (%1)").arg(line));
    const QString text = line.mid(pos - 1, end - (pos - 1));
    // end is 0-based, so end + 1 is the closing quote's 1-based position and end + 2 is the
    // character after it.
    pos = end + 2;
    return text;
}

// Trims every character up to and including space from both ends, so control characters are
// trimmed as well.
QString TrimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// Accepts leading spaces and one sign, then digits only. Trailing spaces, an empty string or a
// lone sign give no value.
std::optional<int32_t> ParseInteger(const QString &s)
{
    qsizetype k = 0;
    const qsizetype n = s.size();
    while (k < n && s.at(k) == QLatin1Char(' '))
        ++k;
    bool negative = false;
    if (k < n && (s.at(k) == QLatin1Char('-') || s.at(k) == QLatin1Char('+'))) {
        negative = s.at(k) == QLatin1Char('-');
        ++k;
    }
    if (k >= n)
        return std::nullopt;
    int64_t value = 0;
    for (; k < n; ++k) {
        const QChar c = s.at(k);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Stops as soon as the magnitude passes 2^31, which also keeps the 64-bit value from
        // overflowing on long digit strings. 2^31 itself is let through so that -2147483648 can be
        // formed.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Once the sign is applied, 2147483648 without a minus is rejected here.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return int32_t(value);
}

int32_t CompareVersion(const QString &a, const QString &b)
{
    const QStringList fa = a.split(QLatin1Char('.'));
    const QStringList fb = b.split(QLatin1Char('.'));
    for (int k = 0; k < 4; ++k) {
        const int64_t va = k < fa.size() ? ParseInteger(fa.at(k)).value_or(0) : 0;
        const int64_t vb = k < fb.size() ? ParseInteger(fb.at(k)).value_or(0) : 0;
        if (va != vb) {
            const int64_t d = va - vb;
            // The difference of two 32-bit fields may not fit: keep its sign.
            if (d > std::numeric_limits<int32_t>::max())
                return std::numeric_limits<int32_t>::max();
            if (d < std::numeric_limits<int32_t>::min())
                return std::numeric_limits<int32_t>::min();
            return int32_t(d);
        }
    }
    return 0;
}

// Keeps everything up to and including the last \, / or :. "C:\A\B.TXT" gives "C:\A\", "C:X" gives
// "C:", and a bare name gives an empty text.
QString ExtractFilePath(const QString &path)
{
    for (qsizetype k = path.size() - 1; k >= 0; --k) {
        const QChar c = path.at(k);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return path.left(k + 1);
    }
    return QString();
}

QString ExtractFileDrive(const QString &path)
{
    // A path with a drive letter returns its first two characters, so "C:\X" gives "C:".
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return path.left(2);
    if (path.size() >= 2 && path.at(0) == QLatin1Char('\\') && path.at(1) == QLatin1Char('\\')) {
        // \\server\share: up to the separator after the share name.
        const qsizetype server = path.indexOf(QLatin1Char('\\'), 2);
        if (server < 0)
            return QString();
        const qsizetype share = path.indexOf(QLatin1Char('\\'), server + 1);
        // "\\SRV\SHARE\DIR" gives "\\SRV\SHARE". Without a separator after the share name the
        // whole path is the drive, and "\\SRV" alone gives an empty text.
        return share < 0 ? path : path.left(share);
    }
    return QString();
}

} // namespace tlm::launcher

namespace tlm::launcher {

namespace {
// A profile file held as lines, with the encoding and line ending found on reading so that a
// rewrite keeps them. A file that does not exist keeps the Windows-1252 and CRLF defaults.
struct TProfile
{
    QStringList lines;
    base::TextEncoding encoding = base::TextEncoding::Windows1252;
    bool crlf = true;
};

bool loadProfile(const QString &nativeFile, TProfile &profile, bool &exists)
{
    QFile file(nativeFile);
    // A missing file is not a failure: the caller gets true, exists set to false and an empty
    // profile. Only a file that exists but cannot be opened fails.
    exists = file.exists();
    if (!exists)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString text = base::decodeText(bytes, &profile.encoding);
    // An empty file, or one holding any CRLF, is kept as CRLF; only a non-empty file without any
    // CRLF is rewritten with bare LF.
    profile.crlf = bytes.isEmpty() || bytes.contains("\r\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    profile.lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last piece after the split; it is dropped so that a rewrite
    // does not add a blank line.
    if (!profile.lines.isEmpty() && profile.lines.last().isEmpty())
        profile.lines.removeLast();
    return true;
}

// The section's name when the line opens one.
std::optional<QString> sectionName(const QString &line)
{
    // For example, " [Main] ; x" gives "Main", and a header missing its ] takes the rest of the
    // line as the name.
    const QString t = TrimBlanks(line);
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return TrimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
}

// The key of a "key=value" line; no value for other lines.
std::optional<QString> keyName(const QString &line, QString *value = nullptr)
{
    // Splits at the first =, so a value may itself hold =. The key is trimmed, while the value is
    // kept as written.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    if (value)
        *value = line.mid(eq + 1);
    return TrimBlanks(line.left(eq));
}

// First line of the section's body and the line after it; start -1 when absent.
void findSection(const QStringList &lines, const QString &section, int &start, int &end)
{
    start = -1;
    end = -1;
    // Only the first header matching the section (trimmed, case-insensitive) counts. The next
    // header of any name closes the section, and a section left unclosed runs to the end of the
    // file.
    for (int k = 0; k < lines.size(); ++k) {
        const auto name = sectionName(lines.at(k));
        if (!name)
            continue;
        if (start >= 0) {
            end = k;
            return;
        }
        if (name->compare(TrimBlanks(section), Qt::CaseInsensitive) == 0)
            start = k + 1;
    }
    if (start >= 0)
        end = int(lines.size());
}
} // namespace

QString ReadProfileString(const QString &nativeFile, const QString &section, const QString &key, const QString &def)
{
    // Trailing spaces of the default are dropped. The default is returned for a missing or
    // unreadable file, a missing section or a missing key.
    QString fallback = def;
    while (!fallback.isEmpty() && fallback.back() == QLatin1Char(' '))
        fallback.chop(1);
    TProfile profile;
    bool exists = false;
    if (!loadProfile(nativeFile, profile, exists) || !exists)
        return fallback;
    int start, end;
    findSection(profile.lines, section, start, end);
    if (start < 0)
        return fallback;
    // The first matching key wins; a key present with an empty value answers the empty text, not
    // the default.
    for (int k = start; k < end; ++k) {
        QString value;
        const auto name = keyName(profile.lines.at(k), &value);
        if (!name || name->compare(TrimBlanks(key), Qt::CaseInsensitive) != 0)
            continue;
        value = TrimBlanks(value);
        // One pair of matching quotes is stripped: 'abc' and "abc" both give abc, while "abc'
        // stays as it is.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return fallback;
}

bool WriteProfileString(const QString &nativeFile, const QString &section, const QString &key, const QString &value)
{
    TProfile profile;
    bool exists = false;
    // A missing file loads as empty, so the section and entry are appended and the file is
    // created.
    if (!loadProfile(nativeFile, profile, exists))
        return false;
    const QString keyTrimmed = TrimBlanks(key);
    const QString entry = keyTrimmed + QLatin1Char('=') + value;
    int start, end;
    findSection(profile.lines, section, start, end);
    if (start < 0) {
        profile.lines.append(QLatin1Char('[') + TrimBlanks(section) + QLatin1Char(']'));
        profile.lines.append(entry);
    } else {
        // lastEntry starts at the header, so an empty section gets its entry right after the
        // header. Otherwise a new key goes after the section's last non-blank line, leaving any
        // blank lines before the next header in place.
        int found = -1, lastEntry = start - 1;
        for (int k = start; k < end; ++k) {
            const QString &line = profile.lines.at(k);
            if (!TrimBlanks(line).isEmpty())
                lastEntry = k;
            QString old;
            const auto name = keyName(line, &old);
            if (name && name->compare(keyTrimmed, Qt::CaseInsensitive) == 0) {
                found = k;
                break;
            }
        }
        if (found >= 0)
            profile.lines[found] = *keyName(profile.lines.at(found)) + QLatin1Char('=') + value;
        else
            profile.lines.insert(lastEntry + 1, entry);
    }
    const QString eol = profile.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // The lines are rejoined with the file's own line ending, with one more ending after the last
    // line.
    const QString text = profile.lines.join(eol) + eol;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves the old file as it was.
    QSaveFile out(nativeFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = base::encodeText(text, profile.encoding);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace tlm::launcher

// ---------------------------------------------------------------------------
// System helpers over the emulated machine

namespace tlm::launcher {

QString NativePath(const QString &path)
{
    // The conversion is left entirely to machine::Paths::toNative.
    return machine::Paths::toNative(path);
}

bool IsInsideRoot(const QString &nativePath)
{
    if (nativePath.isEmpty())
        return false;
    // Both paths are normalised before the comparison, and a relative path is first resolved
    // against the current folder.
    const QString root = QDir::cleanPath(machine::Machine::root());
    const QString path = QDir::cleanPath(QFileInfo(nativePath).absoluteFilePath());
    // Requiring the separator after the root keeps a sibling folder such as root2 from matching
    // root.
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

QString SystemFolder(TSystemFolder folder)
{
    // Any value other than Windows or System selects the temporary folder.
    const machine::SystemFolder which = folder == TSystemFolder::Windows  ? machine::SystemFolder::Windows
                                        : folder == TSystemFolder::System ? machine::SystemFolder::System
                                                                          : machine::SystemFolder::Temp;
    QString path = machine::SystemFolders::path(which);
    // A folder with no known path stays empty, without the trailing backslash.
    if (path.isEmpty())
        return QString();
    // The result ends in \, ready for a file name to be appended.
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    return path;
}

} // namespace tlm::launcher
