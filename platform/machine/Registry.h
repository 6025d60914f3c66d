#pragma once
// The registry of the emulated machine: one file per hive below
// Machine::registryFolder(), in a readable text format. Keys and value names are
// case-insensitive and case-preserving; values are typed. Every change locks the
// hive's file, re-reads it, applies itself and replaces the file atomically, so
// that several processes writing at once lose no value.
//
// Registry is modelled on the Windows run-time's registry class: a root key, a
// current key opened with openKey (relative to the current key, or from the root
// when the path begins with "\"), and typed readers and writers on the current
// key. Readers and writers throw RegistryError on failure (a missing value read
// as an integer, a value of another type, a write that cannot be made); the
// other operations answer false.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <stdexcept>

namespace tlm::machine {

enum class RootKey {
    ClassesRoot,     // HKEY_CLASSES_ROOT (HKCR)
    CurrentUser,     // HKEY_CURRENT_USER (HKCU)
    LocalMachine,    // HKEY_LOCAL_MACHINE (HKLM)
    Users,           // HKEY_USERS (HKU)
    CurrentConfig,   // HKEY_CURRENT_CONFIG (HKCC)
    PerformanceData, // HKEY_PERFORMANCE_DATA: no keys here, nothing can be opened
    DynData,         // HKEY_DYN_DATA: idem
};

// "HKEY_LOCAL_MACHINE" or "HKLM" (any case) and so on; nullopt when unknown.
std::optional<RootKey> rootKeyFromName(const QString &name);
QString rootKeyName(RootKey root);      // "HKEY_LOCAL_MACHINE"
QString rootKeyShortName(RootKey root); // "HKLM"

enum class RegDataType {
    Unknown,      // absent value, or a type this emulation does not know
    String,       // REG_SZ
    ExpandString, // REG_EXPAND_SZ
    MultiString,  // REG_MULTI_SZ
    Integer,      // REG_DWORD
    Binary,       // REG_BINARY
};

class RegistryError : public std::runtime_error
{
public:
    explicit RegistryError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct RegValueInfo
{
    RegDataType type = RegDataType::Unknown;
    int dataSize = 0; // bytes as Windows counts them (strings in UTF-16 with their terminators)
};

class Registry
{
public:
    enum class Access {
        ReadWrite,
        ReadOnly
    };

    explicit Registry(RootKey root = RootKey::CurrentUser, Access access = Access::ReadWrite);

    RootKey rootKey() const { return m_root; }
    void setRootKey(RootKey root); // closes the current key
    Access access() const { return m_access; }
    void setAccess(Access access) { m_access = access; }

    // Path of the current key below the root, as stored (case preserved), without
    // a leading "\"; empty when no key is open (operations then act on the root).
    QString currentPath() const { return m_currentPath; }
    bool isKeyOpen() const { return m_open; }

    // Opens a key relative to the current key ("\" first: from the root). With
    // canCreate, missing keys are created (and written at once). False when the
    // key does not exist (and may not be created), its name is invalid or the
    // hive cannot be written; lastError() then says why.
    bool openKey(const QString &key, bool canCreate);
    bool openKeyReadOnly(const QString &key);
    void closeKey();

    bool createKey(const QString &key);
    bool keyExists(const QString &key) const;
    // Deletes the key with all its sub-keys and values.
    bool deleteKey(const QString &key);
    bool hasSubKeys() const;
    QStringList keyNames() const;   // sub-keys of the current key, case preserved
    QStringList valueNames() const; // values of the current key, in the order written

    bool valueExists(const QString &name) const;
    RegDataType dataType(const QString &name) const;
    std::optional<RegValueInfo> dataInfo(const QString &name) const;
    int dataSize(const QString &name) const; // -1 when absent
    bool deleteValue(const QString &name);
    bool renameValue(const QString &oldName, const QString &newName);

    // Strings: readString gives "" for a missing value (like the Windows
    // run-time) and accepts plain and expandable strings; expandable strings are
    // returned as stored.
    QString readString(const QString &name) const;
    void writeString(const QString &name, const QString &value);
    QString readExpandString(const QString &name) const;
    void writeExpandString(const QString &name, const QString &value);
    QStringList readMultiString(const QString &name) const;
    void writeMultiString(const QString &name, const QStringList &value);

    // DWORD values (a missing value throws).
    qint32 readInteger(const QString &name) const;
    void writeInteger(const QString &name, qint32 value);
    bool readBool(const QString &name) const;
    void writeBool(const QString &name, bool value);

    QByteArray readBinary(const QString &name) const;
    void writeBinary(const QString &name, const QByteArray &value);

    // Numbers and dates as the Windows run-time stores them: binary values of
    // 8 bytes (a little-endian double; dates as days since 30/12/1899 with the
    // time as the fraction of a day; currency as a 64-bit integer of 1/10000).
    double readFloat(const QString &name) const;
    void writeFloat(const QString &name, double value);
    double readCurrency(const QString &name) const;
    void writeCurrency(const QString &name, double value);
    QDateTime readDateTime(const QString &name) const;
    void writeDateTime(const QString &name, const QDateTime &value);
    QDate readDate(const QString &name) const;
    void writeDate(const QString &name, const QDate &value);
    QTime readTime(const QString &name) const;
    void writeTime(const QString &name, const QTime &value);

    QString lastError() const { return m_lastError; }

    // The hive file of a root (root/registry/HKEY_LOCAL_MACHINE.reg), for
    // technicians and tests.
    static QString hiveFile(RootKey root);

private:
    QString resolve(const QString &key) const;
    bool ensureKey(const QString &normalizedPath, QString *storedPath);
    void writeValue(const QString &name, int type, const QString &text, const QStringList &list, quint32 dword,
                    const QByteArray &bytes);
    QByteArray readEightBytes(const QString &name) const;

    RootKey m_root;
    Access m_access;
    QString m_currentPath;
    bool m_open = false;
    bool m_currentReadOnly = false;
    mutable QString m_lastError;
};

// Conversions of the Windows run-time's date-time numbers.
double toDelphiDateTime(const QDateTime &value);
QDateTime fromDelphiDateTime(double value);

} // namespace tlm::machine
