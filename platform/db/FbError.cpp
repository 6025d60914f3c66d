/*
 * Implements FbError's constructors, which keep the text both as the std::runtime_error message
 * (through toStdString) and as a QString, and the two classifiers, which inspect the layer's
 * conversion flag, the SQLCODE and the whole GDS code list of the status.
 */
#include "platform/db/FbError.h"

namespace tlm::db {

FbError::FbError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

FbError::FbError(const QString &text, int sqlCode, const QString &sqlState, QList<long> gdsCodes)
    : std::runtime_error(text.toStdString()), m_text(text), m_sqlCode(sqlCode), m_sqlState(sqlState),
      m_gdsCodes(std::move(gdsCodes))
{}

bool FbError::isConversionError() const
{
    constexpr long isc_convert_error = 335544334L;
    // The flag set by FbConvertError covers conversions raised by the layer itself; for errors
    // from the engine, a match anywhere in the code list counts, not only the first code.
    return m_conversion || m_sqlCode == -413 || m_gdsCodes.contains(isc_convert_error);
}

bool FbError::isLockConflict() const
{
    constexpr long isc_deadlock = 335544336L;
    constexpr long isc_lock_conflict = 335544345L;
    constexpr long isc_update_conflict = 335544451L;
    constexpr long isc_concurrent_transaction = 335544878L;
    // The whole status vector is scanned, so a conflict code that follows a more general first
    // code still counts.
    for (long c : m_gdsCodes)
        if (c == isc_deadlock || c == isc_lock_conflict || c == isc_update_conflict || c == isc_concurrent_transaction)
            return true;
    return false;
}

} // namespace tlm::db
