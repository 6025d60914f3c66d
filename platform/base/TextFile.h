#pragma once
// Text files written by people and by Windows programs: catalogues, INF and
// INI files, launcher scripts. They come in UTF-8 (with or without a byte
// order mark) as often as in the Windows code page; this is the one place
// that tells them apart.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tlm::base {

enum class TextEncoding {
    Windows1252, // also every file of ASCII bytes only
    Utf8,        // valid UTF-8 holding at least one non-ASCII character
    Utf8WithBom, // starts with the UTF-8 byte order mark
};

// The text of a file's bytes: UTF-8 when the bytes are valid UTF-8 (a leading
// byte order mark dropped), else Windows-1252. *found tells which, so that a
// file rewritten keeps its encoding.
QString decodeText(QByteArrayView bytes, TextEncoding *found = nullptr);

// The bytes of a text in that encoding (the mark written for Utf8WithBom).
QByteArray encodeText(QStringView text, TextEncoding encoding);

} // namespace tlm::base
