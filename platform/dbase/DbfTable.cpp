/*
 * Reads a dBase table whole into memory and serves its fields as text or values. open checks the
 * header, walks the 32-byte field descriptors up to the carriage-return terminator, and checks
 * that the field lengths add up to the record length and that the file holds every announced
 * record. It then keeps the live records with their flag byte removed. text slices a field by its
 * offset and length and converts it by type; character fields pass through iconv from the code
 * page chosen from the header's language byte.
 */
#include "platform/dbase/DbfTable.h"

#include <QFile>

#include <iconv.h>

#include <cerrno>

namespace tlm::dbase {

namespace {

quint32 le32(const char *p)
{
    // Unsigned bytes keep values of 0x80 and above from sign-extending before the shifts.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    // Little-endian, so the bytes 10 00 00 00 give 16.
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | u[1] << 8);
}

// The language byte of the header (offset 29): the few pages the exports
// use. Anything else is taken as the OEM page of the French DOS machines.
QString codePageOf(unsigned char languageByte)
{
    switch (languageByte) {
    case 0x01:
        return QStringLiteral("CP437");
    case 0x03:
    case 0x57:
        return QStringLiteral("CP1252");
    default:
        return QStringLiteral("CP850");
    }
}

QString iconvDecode(const QByteArray &bytes, const QString &codePage)
{
    // Text with no byte at or above 0x80 skips iconv, because Latin-1 decoding gives the same
    // characters.
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    iconv_t cd = iconv_open("UTF-8", codePage.toLatin1().constData());
    // When iconv has no converter for the page, the raw bytes are decoded as Latin-1 instead.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    // Copied because iconv advances a non-const input pointer.
    QByteArray in = bytes;
    // Sized at four output bytes per input byte plus four. Each replacement writes three bytes, so
    // 10 input bytes get a 44-byte buffer.
    QByteArray out(in.size() * 4 + 4, '\0');
    char *inp = in.data();
    size_t inLeft = size_t(in.size());
    char *outp = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) {
            if (errno == EILSEQ || errno == EINVAL) {
                // A byte the page does not define: a replacement character.
                ++inp;
                --inLeft;
                if (outLeft >= 3) {
                    *outp++ = char(0xEF);
                    *outp++ = char(0xBF);
                    *outp++ = char(0xBD);
                    outLeft -= 3;
                }
                continue;
            }
            // Any other error, such as a full output buffer, stops the conversion and keeps what
            // was written.
            break;
        }
    }
    iconv_close(cd);
    // out.size() minus outLeft is the number of UTF-8 bytes actually produced.
    return QString::fromUtf8(out.constData(), int(out.size() - int(outLeft)));
}

} // namespace

bool DbfTable::open(const QString &path)
{
    // Reset first, so a failed open never leaves an earlier table's fields or records behind.
    m_error.clear();
    m_fields.clear();
    m_records.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QByteArray data = f.readAll();
    // fail also empties the fields and records, so a file rejected halfway leaves an empty table.
    auto fail = [&](const QString &why) {
        m_error = path + QStringLiteral(": ") + why;
        m_fields.clear();
        m_records.clear();
        return false;
    };
    if (data.size() < 33)
        return fail(QStringLiteral("en-tête incomplet"));
    const unsigned char version = static_cast<unsigned char>(data[0]);
    // Only the low three bits of the version byte are checked; they must be 3 or 4.
    if ((version & 0x07) != 0x03 && (version & 0x07) != 0x04)
        return fail(QStringLiteral("ce n'est pas une table dBase"));
    const quint32 count = le32(data.constData() + 4);
    const int headerLength = le16(data.constData() + 8);
    const int recordLength = le16(data.constData() + 10);
    // The code page is recorded even when a later check rejects the file.
    m_codePage = codePageOf(static_cast<unsigned char>(data[29]));
    if (headerLength < 33 || headerLength > data.size())
        return fail(QStringLiteral("en-tête incomplet"));

    int offset = 0;
    int pos = 32;
    // Each descriptor takes 32 bytes from offset 32. A descriptor that runs past headerLength, or
    // reaching headerLength with no '\r', rejects the file.
    for (;;) {
        if (pos >= headerLength)
            return fail(QStringLiteral("descripteurs de champs incomplets"));
        if (data[pos] == '\r')
            break;
        if (pos + 32 > headerLength)
            return fail(QStringLiteral("descripteurs de champs incomplets"));
        DbfField field;
        const QByteArray rawName = data.mid(pos, 11);
        const int nul = rawName.indexOf('\0');
        field.name = QString::fromLatin1(nul >= 0 ? rawName.left(nul) : rawName).trimmed();
        // Upper-cased so that lower-case type letters match the switch in text.
        field.type = char(QChar::fromLatin1(data[pos + 11]).toUpper().toLatin1());
        field.length = static_cast<unsigned char>(data[pos + 16]);
        field.decimals = static_cast<unsigned char>(data[pos + 17]);
        // Character fields longer than 255 keep the high byte of their length
        // in the decimals byte.
        if (field.type == 'C')
            field.length |= field.decimals << 8, field.decimals = 0;
        // Offsets accumulate, so fields of lengths 10 and 8 get offsets 0 and 10. The record
        // length must then be 19, counting the deletion flag byte.
        field.offset = offset;
        offset += field.length;
        if (field.name.isEmpty())
            return fail(QStringLiteral("champ sans nom"));
        m_fields << field;
        pos += 32;
    }
    if (m_fields.isEmpty())
        return fail(QStringLiteral("aucun champ"));
    if (recordLength != offset + 1)
        return fail(QStringLiteral("longueur d'enregistrement incohérente"));
    // The product is computed in 64 bits so that a huge announced count cannot wrap around and
    // pass the check.
    if (qint64(headerLength) + qint64(count) * recordLength > data.size())
        return fail(QStringLiteral("fichier tronqué (%1 enregistrements annoncés)").arg(count));

    for (quint32 i = 0; i < count; ++i) {
        const int start = headerLength + int(i) * recordLength;
        // '*' marks a deleted record, which is skipped, and ' ' marks a live one; any other byte
        // rejects the file. Row numbers therefore count only live records.
        const char flag = data[start];
        if (flag == '*')
            continue;
        if (flag != ' ')
            return fail(QStringLiteral("enregistrement %1 illisible").arg(i + 1));
        // The flag byte is dropped here so that field offsets index the stored record directly.
        m_records << data.mid(start + 1, recordLength - 1);
    }
    return true;
}

QStringList DbfTable::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f.name;
    return names;
}

int DbfTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DbfTable::decode(const QByteArray &bytes) const
{
    return iconvDecode(bytes, m_codePage);
}

QString DbfTable::text(int row, const QString &name) const
{
    return text(row, fieldIndex(name));
}

QString DbfTable::text(int row, int field) const
{
    // An out-of-range row or field, including -1 from fieldIndex for an unknown name, gives an
    // empty text.
    if (row < 0 || row >= m_records.size() || field < 0 || field >= m_fields.size())
        return {};
    const DbfField &f = m_fields[field];
    const QByteArray raw = m_records[row].mid(f.offset, f.length);
    switch (f.type) {
    case 'C': {
        QByteArray b = raw;
        // A NUL byte ends the text before trailing blanks are trimmed.
        const int nul = b.indexOf('\0');
        if (nul >= 0)
            b.truncate(nul);
        while (!b.isEmpty() && b.back() == ' ')
            b.chop(1);
        return decode(b);
    }
    case 'N':
    case 'F':
        return QString::fromLatin1(raw).trimmed();
    case 'D': {
        // A blank or malformed date fails to parse and gives an empty text.
        const QDate d = QDate::fromString(QString::fromLatin1(raw), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case 'L': {
        // An empty field maps to '?', which matches no case and gives an empty text.
        const char c = raw.isEmpty() ? '?' : char(QChar::fromLatin1(raw[0]).toUpper().toLatin1());
        if (c == 'T' || c == 'Y')
            return QStringLiteral("T");
        if (c == 'F' || c == 'N')
            return QStringLiteral("F");
        return {};
    }
    default:
        return {};
    }
}

QVariant DbfTable::value(int row, int field) const
{
    if (field >= 0 && field < m_fields.size() && m_fields[field].type == 'D') {
        const QString t = text(row, field);
        // A date goes through text's dd/MM/yyyy form and is parsed back with the same format.
        return t.isEmpty() ? QVariant() : QVariant(QDate::fromString(t, QStringLiteral("dd/MM/yyyy")));
    }
    const QString t = text(row, field);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace tlm::dbase
