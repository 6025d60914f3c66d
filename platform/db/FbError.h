#pragma once
// Errors of the database layer: every failure reported by the Firebird client
// library, and the misuses of the layer itself, are thrown as FbError.

#include <QList>
#include <QString>
#include <stdexcept>

namespace tlm::db {

class FbError : public std::runtime_error
{
public:
    // A failure of the layer itself (no server status).
    explicit FbError(const QString &text);
    // A failure reported by Firebird.
    FbError(const QString &text, int sqlCode, const QString &sqlState, QList<long> gdsCodes);

    // The server's (or the layer's) text, as one string.
    QString text() const { return m_text; }
    // SQLCODE of the status (0 when the layer raised it).
    int sqlCode() const { return m_sqlCode; }
    // SQLSTATE of the status ("" when unknown).
    QString sqlState() const { return m_sqlState; }
    // First GDS code of the status vector (isc_xxx), 0 when the layer raised it.
    long gdsCode() const { return m_gdsCodes.isEmpty() ? 0 : m_gdsCodes.first(); }
    // Every GDS code of the status vector, in order.
    QList<long> gdsCodes() const { return m_gdsCodes; }
    // True for an update conflict or a lock conflict (no-wait transactions).
    bool isLockConflict() const;
    // True for a value that could not be converted (a date or a number that
    // reaches a field, on either side of the layer).
    bool isConversionError() const;

protected:
    bool m_conversion = false;

private:
    QString m_text;
    int m_sqlCode = 0;
    QString m_sqlState;
    QList<long> m_gdsCodes;
};

// A value that cannot be converted to its field's type, raised by the layer.
class FbConvertError : public FbError
{
public:
    explicit FbConvertError(const QString &text) : FbError(text) { m_conversion = true; }
};

} // namespace tlm::db
