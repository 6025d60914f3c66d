#pragma once
// Windows-1252 text, converted by our own exact table: the database text, the
// maintenance files and the launcher's scripts all use it. The five bytes
// Windows leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// control characters of the same value, both ways, so that every byte
// round-trips; characters with no WIN1252 form become '?'.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tlm::base::win1252 {

// The character of one byte.
char16_t toUnicode(unsigned char byte);
// The byte of one character, or -1 when it has no WIN1252 form.
int fromUnicode(char32_t ch);

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

} // namespace tlm::base::win1252
