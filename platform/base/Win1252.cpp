/*
 * Converts between bytes and text using a fixed table for 0x80..0x9F; every other byte maps to the
 * code point of the same value. Decoding gives one character per byte. Encoding first joins
 * surrogate pairs, so a character outside the BMP becomes one '?', not two.
 */
#include "platform/base/Win1252.h"

#include <array>

namespace tlm::base::win1252 {

namespace {

// 0x80..0x9F; the unassigned bytes keep their own value (C1 controls).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    // Bytes 0x00..0x7F and 0xA0..0xFF equal their Latin-1 code points.
    return byte;
}

int fromUnicode(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return int(ch);
    // A linear search of the 32 entries; it also finds the C1 values kept in the table, so those
    // encode back to their own byte.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == ch)
            return 0x80 + i;
    return -1;
}

QString decode(QByteArrayView bytes)
{
    // Sized up front because each byte yields exactly one UTF-16 unit.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(toUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        // A lone surrogate is not joined, gets -1 from fromUnicode, and is written as '?'.
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const int b = fromUnicode(ch);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

} // namespace tlm::base::win1252
