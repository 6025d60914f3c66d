#pragma once
// TRegistryVariable: one value of the registry, read with a default (written
// back when missing) and written back, never raising: write failures reach
// OnError. Also the table of the main program's registry values, under
// HKEY_LOCAL_MACHINE "Software\ORVANDIE\TELMORA".

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace tlm::core {

enum TRootRegistryKey {
    rgk_HKEY_CLASSES_ROOT,
    rgk_HKEY_CURRENT_USER,
    rgk_HKEY_LOCAL_MACHINE,
    rgk_HKEY_CURRENT_CONFIG,
};

// How the value is stored: booleans and integers as numbers (DWORD); dates,
// times, floats and currency as 8-byte binary values; strings as strings.
enum TVariableType {
    rvt_Bool,
    rvt_Currency,
    rvt_Date,
    rvt_DateTime,
    rvt_Time,
    rvt_Float,
    rvt_Integer,
    rvt_String,
};

enum TRegistryErrorType {
    ERR_None,
    ERR_Read_KeyNotFound,
    ERR_Read_ValueNotFound,
    ERR_Write_KeyNotFound,
    ERR_Write_Value,
    ERR_Delete_KeyNotFound,
    ERR_Delete_ValueNotFound,
};

class TRegistryVariable;
using TRegistryErrorNotify =
    std::function<void(TRegistryVariable *Sender, TRegistryErrorType ErrorType, const QString &Param)>;

// One item of the path below the root: one key or a backslash-separated path.
class TRegistryKey
{
public:
    TRegistryKey() = default;
    explicit TRegistryKey(const QString &registryKey, bool createKey = true)
        : RegistryKey(registryKey), CreateKey(createKey)
    {}
    QString DisplayName() const { return RegistryKey; }

    QString RegistryKey;
    bool CreateKey = true;
};

class TRegistryKeys
{
public:
    TRegistryKey &Add();
    TRegistryKey &Add(const QString &registryKey, bool createKey = true);
    int Count() const { return int(m_items.size()); }
    TRegistryKey &Items(int index) { return m_items.at(size_t(index)); }
    const TRegistryKey &Items(int index) const { return m_items.at(size_t(index)); }
    void Delete(int index);
    void Clear() { m_items.clear(); }

private:
    std::vector<TRegistryKey> m_items;
};

class TRegistryVariable
{
public:
    TRegistryVariable() = default;

    TRootRegistryKey RootKey() const { return m_rootKey; }
    void setRootKey(TRootRegistryKey rootKey) { m_rootKey = rootKey; }
    TRegistryKeys &Keys() { return m_keys; }
    const TRegistryKeys &Keys() const { return m_keys; }
    int KeyCount() const { return m_keys.Count(); }
    QString VariableName() const { return m_variableName; }
    void setVariableName(const QString &name) { m_variableName = name; }
    TVariableType VariableType() const { return m_variableType; }
    void setVariableType(TVariableType type) { m_variableType = type; }
    bool WriteOnDef() const { return m_writeOnDef; }
    void setWriteOnDef(bool writeOnDef) { m_writeOnDef = writeOnDef; }
    TRegistryErrorNotify OnError() const { return m_onError; }
    void setOnError(TRegistryErrorNotify onError) { m_onError = std::move(onError); }

    // The value, or the default when a key or the value is missing or cannot be
    // read (written back first when WriteOnDef). An invalid QVariant when Keys
    // is empty. Values come as bool, double (currency, float), QDate, QDateTime,
    // QTime, int or QString after VariableType.
    QVariant ReadValue(const QVariant &defaultValue);
    // Writes the value converted to VariableType; errors go to OnError.
    void WriteValue(const QVariant &value);

private:
    void reportError(TRegistryErrorType type, const QString &param);

    TRootRegistryKey m_rootKey = rgk_HKEY_CURRENT_USER;
    TRegistryKeys m_keys;
    QString m_variableName;
    TVariableType m_variableType = rvt_String;
    bool m_writeOnDef = true;
    TRegistryErrorNotify m_onError;
};

// The main program's registry values: strings under HKEY_LOCAL_MACHINE
// "Software\ORVANDIE\TELMORA", read with the default "Default".
namespace AppRegistry {
inline const QString KeyPath = QStringLiteral("Software\\ORVANDIE\\TELMORA");
inline const QString DefaultValue = QStringLiteral("Default");
inline const QString Imprimante = QStringLiteral("Imprimante");
inline const QString RepAppli = QStringLiteral("RepAppli");
inline const QString RepData = QStringLiteral("RepData");
inline const QString RepTmp = QStringLiteral("RepTmp");
inline const QString RepSVG = QStringLiteral("RepSVG");
inline const QString JourChangAnn = QStringLiteral("JourChangAnn");
inline const QString FreqSvg = QStringLiteral("FreqSvg");
inline const QString DateSvg = QStringLiteral("DateSvg");

// Reads one of the values above, or a per-establishment value named after its
// code (UAARNE). A missing value is created holding "Default" unless writeOnDef
// is false (the KDM import reads its establishment value that way).
QString read(const QString &valueName, bool writeOnDef = true, const TRegistryErrorNotify &onError = {});
// Writes one value; false when the write failed (the error also reaches onError).
bool write(const QString &valueName, const QString &value, const TRegistryErrorNotify &onError = {});
// A folder value as the programs use it: a Windows-form folder is translated
// to its native path (left as read when its drive is unknown), lower-cased
// first when lowerCase is set (the data folder, whose names are compared
// without case); a native folder is taken as it is, its case mattering here.
QString folder(const QString &valueName, bool lowerCase = false);
// The same translation for a value already read.
QString nativeFolder(const QString &value, bool lowerCase = false);
} // namespace AppRegistry

} // namespace tlm::core
