/*
 * Tells the encoding of a file's bytes and converts in both directions. Pure ASCII is read as
 * Latin-1 and reported as Windows-1252. Other bytes are tried as strict UTF-8 and, on any error,
 * read through the Windows-1252 table. encodeText writes back in the reported encoding, so a
 * decode followed by an encode keeps a file's form.
 */
#include "platform/base/TextFile.h"

#include "platform/base/Win1252.h"

#include <QStringDecoder>

namespace tlm::base {

namespace {
constexpr char kBom[] = "\xEF\xBB\xBF";

bool isAscii(QByteArrayView bytes)
{
    for (const char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80)
            return false;
    return true;
}
} // namespace

QString decodeText(QByteArrayView bytes, TextEncoding *found)
{
    TextEncoding encoding = TextEncoding::Windows1252;
    QString text;
    // ASCII bytes decode the same way in every supported encoding, so Latin-1 is used and the
    // encoding stays Windows1252.
    if (isAscii(bytes)) {
        text = QString::fromLatin1(bytes);
    } else {
        // A stateless decoder: hasError covers this buffer alone, and a single invalid sequence
        // sends the whole file to Windows-1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            encoding = bytes.startsWith(QByteArrayView(kBom, 3)) ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
            // Any leading U+FEFF is dropped, so the mark is never returned as part of the text.
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
        } else {
            text = win1252::decode(bytes);
        }
    }
    if (found)
        *found = encoding;
    return text;
}

QByteArray encodeText(QStringView text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8WithBom:
        return QByteArray(kBom, 3) + text.toUtf8();
    case TextEncoding::Windows1252:
        break;
    }
    // Windows1252, and any value the switch does not name, go through the table encoder.
    return win1252::encode(text);
}

} // namespace tlm::base
