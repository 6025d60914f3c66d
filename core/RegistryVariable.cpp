/*
 * Reads and writes one typed registry value found under a root and a chain of keys, without
 * letting exceptions escape. ReadValue opens the keys in order and reads according to
 * VariableType. When that fails it returns the caller's default, and writes it back through
 * WriteValue when WriteOnDef is set. WriteValue opens the keys, creating them, converts the
 * QVariant with the local converters and reports failures through the OnError callback.
 * AppRegistry builds a throwaway string variable for each call, and nativeFolder turns a folder
 * value into a usable path.
 */
#include "core/RegistryVariable.h"

#include "platform/machine/Paths.h"
#include "platform/machine/Registry.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <optional>

namespace tlm::core {

using tlm::machine::Registry;
using tlm::machine::RegistryError;
using tlm::machine::RootKey;

// Appends a key with an empty path and CreateKey true. The returned reference stays valid only
// until the next Add, since the vector may reallocate.
TRegistryKey &TRegistryKeys::Add()
{
    m_items.emplace_back();
    return m_items.back();
}

TRegistryKey &TRegistryKeys::Add(const QString &registryKey, bool createKey)
{
    m_items.emplace_back(registryKey, createKey);
    return m_items.back();
}

// Indices out of range, negative ones included, are ignored rather than thrown.
void TRegistryKeys::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

namespace {

// A value outside the four cases falls back to CurrentUser, the same root a new variable starts
// with.
RootKey machineRoot(TRootRegistryKey root)
{
    switch (root) {
    case rgk_HKEY_CLASSES_ROOT:
        return RootKey::ClassesRoot;
    case rgk_HKEY_CURRENT_USER:
        return RootKey::CurrentUser;
    case rgk_HKEY_LOCAL_MACHINE:
        return RootKey::LocalMachine;
    case rgk_HKEY_CURRENT_CONFIG:
        return RootKey::CurrentConfig;
    }
    return RootKey::CurrentUser;
}

// Conversions of a value to the stored types; nullopt when it does not convert.
std::optional<double> toNumber(const QVariant &value)
{
    bool ok = false;
    double d = 0;
    // A comma decimal separator is accepted: " 3,5 " is trimmed and becomes "3.5", giving 3.5. NaN
    // and infinities are refused like unparsable text.
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        d = text.toDouble(&ok);
    } else if (value.typeId() == QMetaType::Bool) {
        d = value.toBool() ? -1 : 0; // the run-time's True converts to -1
        ok = true;
    } else {
        d = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<bool> toBool(const QVariant &value)
{
    // A bool passes through, and "TRUE" or " false " match without case. Anything else goes
    // through toNumber, so "0" gives false, "2" gives true and "yes" gives nullopt.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const auto n = toNumber(value);
    if (!n)
        return std::nullopt;
    return *n != 0;
}

std::optional<qint32> toInteger(const QVariant &value)
{
    // Text must be a whole integer: "2.5" fails toInt and is refused rather than rounded.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const int n = value.toString().trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        return n;
    }
    const auto n = toNumber(value);
    // The range is checked on the double before rounding, so 2147483647.4 is refused even though
    // it would round into range.
    if (!n || *n < -2147483648.0 || *n > 2147483647.0)
        return std::nullopt;
    return qint32(std::nearbyint(*n)); // rounds half to even, as the run-time does
}

std::optional<QDateTime> toDateTime(const QVariant &value)
{
    // A QTime, or text that parses only as a time, is pinned to the date 1899-12-30. Text is first
    // tried as day/month/year with seconds, then with minutes, then without a time. Other types
    // are taken as a number and handed to fromDelphiDateTime.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            return value.toDateTime();
        return std::nullopt;
    case QMetaType::QDate:
        if (value.toDate().isValid())
            return QDateTime(value.toDate(), QTime(0, 0));
        return std::nullopt;
    case QMetaType::QTime:
        if (value.toTime().isValid())
            return QDateTime(QDate(1899, 12, 30), value.toTime());
        return std::nullopt;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        for (const char *format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
            const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
            if (dt.isValid())
                return dt;
        }
        for (const char *format : {"HH:mm:ss", "HH:mm"}) {
            const QTime t = QTime::fromString(text, QString::fromLatin1(format));
            if (t.isValid())
                return QDateTime(QDate(1899, 12, 30), t);
        }
        return std::nullopt;
    }
    default: {
        const auto n = toNumber(value);
        if (!n)
            return std::nullopt;
        return tlm::machine::fromDelphiDateTime(*n);
    }
    }
}

} // namespace

void TRegistryVariable::reportError(TRegistryErrorType type, const QString &param)
{
    if (m_onError)
        m_onError(this, type, param);
}

QVariant TRegistryVariable::ReadValue(const QVariant &defaultValue)
{
    // Without keys nothing is opened or written back, and an invalid QVariant comes back instead
    // of the default.
    if (m_keys.Count() == 0)
        return QVariant();
    try {
        Registry reg(machineRoot(m_rootKey));
        bool opened = true;
        // Each key is opened in turn with its own CreateKey flag, and the loop stops at the first
        // failure, leaving opened false so that the default path below is taken.
        for (int i = 0; i < m_keys.Count() && opened; ++i)
            opened = reg.openKey(m_keys.Items(i).RegistryKey, m_keys.Items(i).CreateKey);
        if (opened && reg.valueExists(m_variableName)) {
            switch (m_variableType) {
            case rvt_Bool:
                return reg.readBool(m_variableName);
            case rvt_Currency:
                return reg.readCurrency(m_variableName);
            case rvt_Date:
                return reg.readDate(m_variableName);
            case rvt_DateTime:
                return reg.readDateTime(m_variableName);
            case rvt_Time:
                return reg.readTime(m_variableName);
            case rvt_Float:
                return reg.readFloat(m_variableName);
            case rvt_Integer:
                return reg.readInteger(m_variableName);
            case rvt_String:
                if (reg.dataType(m_variableName) == tlm::machine::RegDataType::String ||
                    reg.dataType(m_variableName) == tlm::machine::RegDataType::ExpandString)
                    return reg.readString(m_variableName);
                break; // another type: as a missing value
            }
        }
    } catch (const std::exception &) {
        // An unreadable value counts as a missing one.
    }
    // Reached for a missing key, a missing value, a string value of another data type or a thrown
    // error. With WriteOnDef the default is written, which opens the keys with creation on and can
    // report through OnError.
    if (m_writeOnDef)
        WriteValue(defaultValue);
    return defaultValue;
}

void TRegistryVariable::WriteValue(const QVariant &value)
{
    // Without keys it returns without reporting anything.
    if (m_keys.Count() == 0)
        return;
    try {
        Registry reg(machineRoot(m_rootKey));
        for (int i = 0; i < m_keys.Count(); ++i) {
            // Keys are always created on write, whatever their CreateKey flag. A failure reports
            // the key path that failed, and nothing is written.
            if (!reg.openKey(m_keys.Items(i).RegistryKey, true)) {
                reportError(ERR_Write_KeyNotFound, m_keys.Items(i).RegistryKey);
                return;
            }
        }
        // On a conversion failure nothing is written, and one ERR_Write_Value is reported with the
        // value name. Strings always convert through toString.
        bool converted = true;
        switch (m_variableType) {
        case rvt_Bool:
            if (const auto b = toBool(value))
                reg.writeBool(m_variableName, *b);
            else
                converted = false;
            break;
        case rvt_Currency:
        // Currency and Float share toNumber and differ only in the writer they call.
        case rvt_Float:
            if (const auto n = toNumber(value))
                m_variableType == rvt_Float ? reg.writeFloat(m_variableName, *n)
                                            : reg.writeCurrency(m_variableName, *n);
            else
                converted = false;
            break;
        case rvt_Date:
        case rvt_DateTime:
        case rvt_Time:
            // One conversion serves all three types. Date keeps only the date part and Time only
            // the time, so "05/09/2006 14:30:00" stored as Time writes 14:30.
            if (const auto dt = toDateTime(value)) {
                if (m_variableType == rvt_Date)
                    reg.writeDate(m_variableName, dt->date());
                else if (m_variableType == rvt_Time)
                    reg.writeTime(m_variableName, dt->time());
                else
                    reg.writeDateTime(m_variableName, *dt);
            } else {
                converted = false;
            }
            break;
        case rvt_Integer:
            if (const auto n = toInteger(value))
                reg.writeInteger(m_variableName, *n);
            else
                converted = false;
            break;
        case rvt_String:
            reg.writeString(m_variableName, value.toString());
            break;
        }
        if (!converted)
            reportError(ERR_Write_Value, m_variableName);
    } catch (const std::exception &) {
        reportError(ERR_Write_Value, m_variableName);
    }
}

namespace AppRegistry {

namespace {
void configure(TRegistryVariable &variable, const QString &valueName, bool writeOnDef,
               const TRegistryErrorNotify &onError)
{
    // Every AppRegistry value is a string below the fixed KeyPath of the local-machine root, and
    // the key is created when missing.
    variable.setRootKey(rgk_HKEY_LOCAL_MACHINE);
    variable.Keys().Add(KeyPath, true);
    variable.setVariableName(valueName);
    variable.setVariableType(rvt_String);
    variable.setWriteOnDef(writeOnDef);
    variable.setOnError(onError);
}
} // namespace

QString read(const QString &valueName, bool writeOnDef, const TRegistryErrorNotify &onError)
{
    // A fresh variable is built for each call, so nothing is cached. Because a key is always set,
    // ReadValue never returns an invalid QVariant here, and a failed read gives DefaultValue.
    TRegistryVariable variable;
    configure(variable, valueName, writeOnDef, onError);
    return variable.ReadValue(DefaultValue).toString();
}

bool write(const QString &valueName, const QString &value, const TRegistryErrorNotify &onError)
{
    TRegistryVariable variable;
    bool failed = false;
    // The wrapper records any report before passing it on. The return value therefore reflects
    // both key and conversion errors, even when the caller gave no callback.
    configure(variable, valueName, true, [&](TRegistryVariable *sender, TRegistryErrorType type, const QString &param) {
        failed = true;
        if (onError)
            onError(sender, type, param);
    });
    variable.WriteValue(value);
    return !failed;
}

QString folder(const QString &valueName, bool lowerCase)
{
    return nativeFolder(read(valueName), lowerCase);
}

QString nativeFolder(const QString &text, bool lowerCase)
{
    // A native path is returned untouched, and lowerCase is ignored for it. Otherwise the text is
    // lower-cased first when asked. If toNative gives an empty string, the text, possibly
    // lower-cased, is returned instead.
    QString value = text;
    if (tlm::machine::Paths::isNative(value))
        return value;
    if (lowerCase)
        value = value.toLower();
    const QString native = tlm::machine::Paths::toNative(value);
    return native.isEmpty() ? value : native;
}

} // namespace AppRegistry

} // namespace tlm::core
