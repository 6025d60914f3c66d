#pragma once

#include <QChar>
#include <QString>

namespace tlm::machine {

// The backslash escapes the machine's text files share (the registry hives and
// the desktop entries of shell links): backslash, line feed, carriage return and
// tab. Each file adds its own escapes around these.

// Appends the escape of c to out and returns true when c is one of the shared
// escaped characters; leaves out alone and returns false otherwise.
inline bool appendBackslashEscape(QString &out, QChar c)
{
    switch (c.unicode()) {
    case '\\':
        out += QLatin1String("\\\\");
        return true;
    case '\n':
        out += QLatin1String("\\n");
        return true;
    case '\r':
        out += QLatin1String("\\r");
        return true;
    case '\t':
        out += QLatin1String("\\t");
        return true;
    default:
        return false;
    }
}

// The character the letter after a backslash stands for: n, r and t their
// control characters, any other letter itself.
inline QChar unescapedLetter(QChar letter)
{
    switch (letter.unicode()) {
    case 'n':
        return QLatin1Char('\n');
    case 'r':
        return QLatin1Char('\r');
    case 't':
        return QLatin1Char('\t');
    default:
        return letter;
    }
}

} // namespace tlm::machine
