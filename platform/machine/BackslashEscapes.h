#pragma once

#include <QChar>
#include <QString>

namespace tlm::machine {

// The backslash escapes the machine's text files share (the registry hives and
// the desktop entries of shell links): backslash, line feed, carriage return and
// tab. Each file adds its own escapes around these.

// A shared escaped character and the letter that follows the backslash.
struct BackslashEscape
{
    char16_t character;
    char letter;
};
inline constexpr BackslashEscape kBackslashEscapes[] = {{u'\\', '\\'}, {u'\n', 'n'}, {u'\r', 'r'}, {u'\t', 't'}};

// Appends the escape of c to out and returns true when c is one of the shared
// escaped characters; leaves out alone and returns false otherwise.
inline bool appendBackslashEscape(QString &out, QChar c)
{
    for (const auto &e : kBackslashEscapes)
        if (c.unicode() == e.character) {
            out += QLatin1Char('\\');
            out += QLatin1Char(e.letter);
            return true;
        }
    return false;
}

// The character the letter after a backslash stands for: n, r and t their
// control characters, any other letter itself.
inline QChar unescapedLetter(QChar letter)
{
    for (const auto &e : kBackslashEscapes)
        if (letter.unicode() == char16_t(e.letter))
            return QChar(e.character);
    return letter;
}

} // namespace tlm::machine
