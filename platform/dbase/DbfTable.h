#pragma once
// A dBase III/IV table read whole into memory: field descriptors and the
// records that are not deleted, decoded field by field.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tlm::dbase {

struct DbfField
{
    QString name; // as stored (upper case in practice)
    char type = 'C';
    int offset = 0; // within the record, after the deletion flag
    int length = 0;
    int decimals = 0;
};

class DbfTable
{
public:
    // Reads the file; false (errorString() tells why) when it cannot be read
    // or its layout does not hold together.
    bool open(const QString &path);
    QString errorString() const { return m_error; }

    // The code page the text is decoded from ("CP850", "CP1252", ...).
    QString codePage() const { return m_codePage; }
    const QList<DbfField> &fields() const { return m_fields; }
    QStringList fieldNames() const;
    // Index of the field of that name, compared without case; -1 when none.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Records that are not deleted, in file order.
    int recordCount() const { return int(m_records.size()); }

    // The field as text: C without trailing blanks, N/F trimmed, D as
    // "dd/mm/yyyy" (empty when blank), L "T"/"F" (empty when unknown), M empty.
    // An unknown field gives an empty text.
    QString text(int row, const QString &name) const;
    QString text(int row, int field) const;
    // The field as a value: QDate for D (null QVariant when blank), a null
    // QVariant for an empty text, else the text above.
    QVariant value(int row, int field) const;

private:
    QString decode(const QByteArray &bytes) const;

    QString m_error;
    QString m_codePage;
    QList<DbfField> m_fields;
    QList<QByteArray> m_records; // without the deletion flag
};

} // namespace tlm::dbase
