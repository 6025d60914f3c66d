// Script cleaning, the tokenizer and the text helpers of the launcher.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tlm::launcher {

// Cleans a script in place, from the last line to the first: each line is
// trimmed; lines shorter than two characters or starting with "//" are dropped;
// the others are upper-cased (a-z only) outside double-quoted texts.
void CleanScript(QStringList &lines);

// Reads one token from line, starting at the 1-based position pos, which is
// advanced past it. An empty token means the end of the line.
QString GetToken(const QString &line, int &pos);

// After a double-quote token: the characters up to the next double quote, pos
// advanced past it. Throws "Chaîne mal déclarée (<line>)" when the line ends first.
QString GetQuotedText(const QString &line, int &pos);

// Trim of the platform: removes leading and trailing characters up to the blank.
QString TrimBlanks(const QString &s);

// A whole text read as a 32-bit decimal integer (optional blanks and sign).
std::optional<int32_t> ParseInteger(const QString &s);

// Fields 1 to 4 compared from the first on: the first difference, a - b, else 0.
int32_t CompareVersion(const QString &a, const QString &b);

// The folder part of a path with its final separator ("\", "/" or the drive's ":").
QString ExtractFilePath(const QString &path);

// "C:" for "C:\x", "\\server\share" for "\\server\share\x", else "".
QString ExtractFileDrive(const QString &path);

// System helpers over the emulated machine.
// A script's path (Windows form, or native) as a native path.
QString NativePath(const QString &path);
// True when the native path lies inside the machine's root folder.
bool IsInsideRoot(const QString &nativePath);
enum class TSystemFolder {
    Windows,
    System,
    Temp
};
// The folder in Windows form, or "" when it cannot be found.
QString SystemFolder(TSystemFolder folder);

// Profile (INI) files as the system reads and writes them: sections and keys
// compared without case, blanks around names and values ignored, a value's
// enclosing quotes removed. A missing file, section or key gives the default.
QString ReadProfileString(const QString &nativeFile, const QString &section, const QString &key, const QString &def);
// Replaces the key's value in place, or adds the key at the end of its section,
// or the section at the end of the file; creates the file when missing. The
// file keeps its encoding (a UTF-8 file its byte order mark) and line ends.
// False when it cannot be written.
bool WriteProfileString(const QString &nativeFile, const QString &section, const QString &key, const QString &value);

} // namespace tlm::launcher
