/*
 * Keeps each registry root as a text hive file and serves reads and writes on it for a Registry
 * object that holds a root, an access mode and a current key path. parseHive turns a file's bytes
 * into a Hive, a map from case-folded key path to HiveKey, and serializeHive writes it back in the
 * same text form. Reads go through loadHive, which reuses a cached parse while the file's bytes
 * are unchanged. Every change goes through changeHive, which parses the file's current bytes under
 * detail::updateSharedFile, applies one change and writes the whole hive back. Value calls act on
 * m_currentPath, so openKey must run first; after closeKey they act on the root key "". Typed
 * helpers map onto the five stored kinds, and floats, currency and dates are stored as eight
 * little-endian binary bytes.
 */
#include "platform/machine/Registry.h"

#include "platform/machine/AtomicFile.h"
#include "platform/machine/BackslashEscapes.h"
#include "platform/machine/Machine.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace tlm::machine {

// The QString message is kept as it is, while the std::runtime_error base holds its toStdString
// conversion.
RegistryError::RegistryError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

// ---------------------------------------------------------------------------
// Hive model and its text form
// ---------------------------------------------------------------------------

namespace {

// Longest single key component that validKeyPath accepts; a longer one is rejected, and its first
// 40 characters are quoted in the error.
constexpr int kMaxKeyNameLength = 255;
// Longest value name that validValueName accepts.
constexpr int kMaxValueNameLength = 16383;
// parseHive strips this prefix and serializeHive puts it back, so a line that could not be read
// survives any number of rewrites, attached to the same key.
constexpr char kUnreadableMark[] = "; illisible : ";

// Only the field that matches type is used: text for both string kinds, list for MultiString,
// dword for Integer, and bytes for Binary and Unknown. The others stay at their defaults.
struct HiveValue
{
    QString name;
    RegDataType type = RegDataType::String;
    QString text;
    QStringList list;
    quint32 dword = 0;
    QByteArray bytes;
};

// The index must always match values. append, removeAt and rename keep it in step. Callers that
// overwrite values[i] directly do so only with a value whose folded name is the same.
struct HiveKey
{
    QString path;              // case preserved, components joined by "\"
    QList<HiveValue> values;   // in the order written
    QHash<QString, int> index; // folded name -> position in values
    QStringList unreadable;    // lines of the file that could not be read, kept as they were

    // Lookup is case-insensitive through case folding; -1 means the name is absent.
    int indexOf(const QString &name) const { return index.value(name.toCaseFolded(), -1); }
    void append(const HiveValue &v)
    {
        index.insert(v.name.toCaseFolded(), int(values.size()));
        values.append(v);
    }
    // Removing an entry shifts every later position, so the whole index is rebuilt. For example,
    // removing position 1 of three moves the old position 2 to 1.
    void removeAt(int i)
    {
        values.removeAt(i);
        index.clear();
        for (int j = 0; j < values.size(); ++j)
            index.insert(values[j].name.toCaseFolded(), j);
    }
    // The caller must first make sure newName does not fold to another value's name, as
    // renameValue does. A case-only rename removes and re-inserts the same folded key.
    void rename(int i, const QString &name)
    {
        index.remove(values[i].name.toCaseFolded());
        values[i].name = name;
        index.insert(name.toCaseFolded(), i);
    }
};

struct Hive
{
    // QMap keeps the keys sorted, so all descendants of a path lie together just after the path
    // followed by "\".
    QMap<QString, HiveKey> keys; // folded path -> key; the root "" always present

    // The root key has an empty path, so find("") always succeeds, and so do value calls made with
    // no key open.
    Hive() { keys.insert(QString(), HiveKey{}); }
    const HiveKey *find(const QString &path) const
    {
        auto it = keys.constFind(path.toCaseFolded());
        return it == keys.constEnd() ? nullptr : &it.value();
    }
    HiveKey *find(const QString &path)
    {
        auto it = keys.find(path.toCaseFolded());
        return it == keys.end() ? nullptr : &it.value();
    }
    // Gives the direct children of path, with their stored case, in folded sort order.
    QStringList childNames(const QString &path) const
    {
        // For the root the prefix is empty, so every key is scanned; the root itself is skipped
        // because its rest is empty.
        const QString prefix = path.isEmpty() ? QString() : path.toCaseFolded() + QLatin1Char('\\');
        QStringList names;
        // lowerBound jumps to the first candidate, and the first key that lacks the prefix ends
        // the run. With keys "a\b", "a\b\c" and "a\d", path "A" yields b and d, while "a\b\c" is
        // skipped as a grandchild.
        for (auto it = keys.lowerBound(prefix); it != keys.constEnd(); ++it) {
            if (!it.key().startsWith(prefix))
                break;
            const QString rest = it.key().mid(prefix.size());
            if (rest.isEmpty() || rest.contains(QLatin1Char('\\')))
                continue;
            names << it.value().path.section(QLatin1Char('\\'), -1);
        }
        return names;
    }
};

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (appendBackslashEscape(out, c))
            continue;
        if (c == QLatin1Char('"'))
            out += QLatin1String("\\\"");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + escapeText(text) + QLatin1Char('"');
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
bool readQuoted(const QString &line, int &pos, QString &out)
{
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == QLatin1Char('"'))
            return true;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        const QChar e = line[pos++];
        if (e != QLatin1Char('u')) {
            out += unescapedLetter(e);
            continue;
        }
        bool ok = false;
        const ushort code = line.mid(pos, 4).toUShort(&ok, 16);
        if (!ok)
            return false;
        out += QChar(code);
        pos += 4;
    }
    return false;
}

// Writes the data side of a value line. A dword is padded to eight hex digits, so 42 gives
// dword:0000002a. Bytes become two-digit hex pairs joined by commas. Unknown is written as hex:,
// so it reads back as Binary.
QString serializeValueData(const HiveValue &v)
{
    switch (v.type) {
    case RegDataType::String:
        return quoted(v.text);
    case RegDataType::ExpandString:
        return QStringLiteral("expand:") + quoted(v.text);
    case RegDataType::MultiString: {
        QStringList parts;
        for (const QString &s : v.list)
            parts << quoted(s);
        return QStringLiteral("multi:") + parts.join(QLatin1Char(','));
    }
    case RegDataType::Integer:
        return QStringLiteral("dword:%1").arg(v.dword, 8, 16, QLatin1Char('0'));
    case RegDataType::Binary:
    case RegDataType::Unknown: {
        QStringList parts;
        for (const char b : v.bytes)
            parts << QStringLiteral("%1").arg(uchar(b), 2, 16, QLatin1Char('0'));
        return QStringLiteral("hex:") + parts.join(QLatin1Char(','));
    }
    }
    return {};
}

// The prefix picks the type, which is set before the data is checked; on failure the caller
// discards v. The string forms must end exactly at the closing quote. An empty multi: gives an
// empty list and an empty hex: gives no bytes. Each hex part is trimmed and must fit in one byte.
bool parseValueData(const QString &data, HiveValue &v)
{
    int pos = 0;
    if (data.startsWith(QLatin1Char('"'))) {
        v.type = RegDataType::String;
        return readQuoted(data, pos, v.text) && pos == data.size();
    }
    if (data.startsWith(QLatin1String("expand:"))) {
        v.type = RegDataType::ExpandString;
        pos = 7;
        return readQuoted(data, pos, v.text) && pos == data.size();
    }
    if (data.startsWith(QLatin1String("multi:"))) {
        v.type = RegDataType::MultiString;
        pos = 6;
        while (pos < data.size()) {
            QString item;
            if (!readQuoted(data, pos, item))
                return false;
            v.list << item;
            if (pos < data.size()) {
                if (data[pos] != QLatin1Char(','))
                    return false;
                ++pos;
            }
        }
        return true;
    }
    if (data.startsWith(QLatin1String("dword:"))) {
        v.type = RegDataType::Integer;
        bool ok = false;
        // The whole rest must be hexadecimal, or ok is false and the line is kept as unreadable.
        v.dword = data.mid(6).toUInt(&ok, 16);
        return ok;
    }
    if (data.startsWith(QLatin1String("hex:"))) {
        v.type = RegDataType::Binary;
        const QString hex = data.mid(4);
        if (hex.isEmpty())
            return true;
        for (const QString &part : hex.split(QLatin1Char(','))) {
            bool ok = false;
            const uint b = part.trimmed().toUInt(&ok, 16);
            if (!ok || b > 0xff)
                return false;
            v.bytes.append(char(b));
        }
        return true;
    }
    return false;
}

// Reads line by line, with a trailing \r chopped so CRLF files parse too. current is the key that
// values and unreadable lines attach to. It is null after a section header that has no closing
// bracket, so the lines under such a header are dropped until the next section.
Hive parseHive(const QByteArray &raw)
{
    Hive hive;
    HiveKey *current = hive.find(QString());
    const QStringList lines = QString::fromUtf8(raw).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // This check must come before the comment skip, because the mark itself starts with ';'.
        if (line.startsWith(QLatin1String(kUnreadableMark)) && current) {
            current->unreadable << line.mid(int(qstrlen(kUnreadableMark)));
            continue;
        }
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The last ']' ends the path, so a ']' inside a key name survives.
            const int end = line.lastIndexOf(QLatin1Char(']'));
            if (end < 0) {
                current = nullptr;
                continue;
            }
            const QString path = line.mid(1, end - 1);
            // Parents of a key exist even when the file lists only the key.
            QString prefix;
            // Empty parts are skipped, so "[\A\\B]" names "A\B". Missing parents take their case
            // from this header.
            for (const QString &part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
                prefix = prefix.isEmpty() ? part : prefix + QLatin1Char('\\') + part;
                if (!hive.find(prefix))
                    hive.keys.insert(prefix.toCaseFolded(), HiveKey{prefix, {}, {}, {}});
            }
            // A header "[]" leaves prefix empty and selects the root key.
            current = hive.find(prefix);
            continue;
        }
        if (!current)
            continue;
        HiveValue v;
        int pos = 0;
        // '@' stands for the default value, whose name is empty; the comma expression moves pos
        // past it.
        const bool named = line.startsWith(QLatin1Char('@')) ? (pos = 1, true) : readQuoted(line, pos, v.name);
        // Any malformed line, such as "x"=dword:zz or a name with no '=', goes to unreadable
        // instead of stopping the parse.
        if (!named || pos >= line.size() || line[pos] != QLatin1Char('=') || !parseValueData(line.mid(pos + 1), v)) {
            // A mistyped line is kept, commented out, for the technician to mend.
            current->unreadable << line;
            continue;
        }
        // When a name appears twice in one section, the later line replaces the earlier one and
        // keeps its position.
        const int existing = current->indexOf(v.name);
        if (existing >= 0)
            current->values[existing] = v;
        else
            current->append(v);
    }
    return hive;
}

// Three header comment lines come first, then every key in folded-path order, so parents precede
// their children. Empty keys other than the root are still written, so a created key persists.
// Unreadable lines go right after the section header, marked.
QByteArray serializeHive(const Hive &hive, RootKey root)
{
    QString out;
    out += QStringLiteral("; TELMORA registry hive %1\n").arg(rootKeyName(root));
    out += QStringLiteral("; One [key] per section; values as \"name\"=data (@ is the default value).\n");
    out += QStringLiteral("; Data: \"text\", expand:\"text\", multi:\"a\",\"b\", dword:0000002a, hex:01,02\n");
    for (const HiveKey &key : hive.keys) {
        if (key.path.isEmpty() && key.values.isEmpty() && key.unreadable.isEmpty())
            continue;
        out += QStringLiteral("\n[") + key.path + QStringLiteral("]\n");
        for (const QString &line : key.unreadable)
            out += QLatin1String(kUnreadableMark) + line + QLatin1Char('\n');
        for (const HiveValue &v : key.values) {
            out += v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name);
            out += QLatin1Char('=') + serializeValueData(v) + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

// These two roots have no file. Reads of them see an empty hive and changes to them are refused.
bool hasHive(RootKey root)
{
    return root != RootKey::PerformanceData && root != RootKey::DynData;
}

// Parsed hives, reused as long as the file's bytes are unchanged.
struct CachedHive
{
    // The exact bytes the hive was parsed from; a parse is reused only when the file still holds
    // these bytes.
    QByteArray raw;
    // Shared and const, so a caller keeps a valid hive even if its cache entry is later replaced.
    std::shared_ptr<const Hive> hive;
};
// Serialises access to g_cache; the file itself is read before this lock is taken.
QMutex g_cacheMutex;
// Keyed by hive file path.
QHash<QString, CachedHive> g_cache;

// Reads the whole file on every call; the cache saves only the parse. The returned hive is const
// and must not be modified.
std::shared_ptr<const Hive> loadHive(RootKey root)
{
    if (!hasHive(root))
        return std::make_shared<const Hive>();
    const QString path = Registry::hiveFile(root);
    const QByteArray raw = detail::readSharedFile(path);
    QMutexLocker lock(&g_cacheMutex);
    auto it = g_cache.find(path);
    if (it != g_cache.end() && it->raw == raw)
        return it->hive;
    auto hive = std::make_shared<const Hive>(parseHive(raw));
    g_cache.insert(path, CachedHive{raw, hive});
    return hive;
}

// Applies change to the hive under its lock. change returns false with an error to abort.
bool changeHive(RootKey root, const std::function<bool(Hive &, QString &)> &change, QString *error)
{
    if (!hasHive(root)) {
        if (error)
            *error = QStringLiteral("Cette racine de la base de registre ne peut pas être modifiée");
        return false;
    }
    // The hive is parsed from the bytes updateSharedFile hands over, not taken from the cache, so
    // a change is applied to the file's current contents. The cache is not touched; the next
    // loadHive sees the new bytes and parses them again.
    return detail::updateSharedFile(
        Registry::hiveFile(root),
        [&](const QByteArray &current) {
            detail::UpdateResult result;
            Hive hive = parseHive(current);
            QString why;
            // The change can refuse, and its reason is passed on as result.error; no content is
            // set in that case.
            if (!change(hive, why)) {
                result.failed = true;
                result.error = why;
                return result;
            }
            result.content = serializeHive(hive, root);
            return result;
        },
        error);
}

// Empty components are dropped, so "\A\\B\" gives A and B.
QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Each component must be at most kMaxKeyNameLength long and contain no character below 0x20. An
// empty path passes. error is written without a null check, so it must point somewhere.
bool validKeyPath(const QString &path, QString *error)
{
    for (const QString &part : splitPath(path)) {
        if (part.size() > kMaxKeyNameLength) {
            *error = QStringLiteral("Nom de clé trop long : %1").arg(part.left(40));
            return false;
        }
        for (const QChar c : part)
            if (c.unicode() < 0x20) {
                *error = QStringLiteral("Nom de clé incorrect");
                return false;
            }
    }
    return true;
}

// Only the length is checked; as in validKeyPath, error must not be null.
bool validValueName(const QString &name, QString *error)
{
    if (name.size() > kMaxValueNameLength) {
        *error = QStringLiteral("Nom de valeur trop long");
        return false;
    }
    return true;
}

// Size of the data in bytes, counting UTF-16 with terminators. "abc" gives (3+1)*2 = 8. A list of
// "a" and "bc" gives 2 + 4 + 6 = 12. A dword gives 4, and binary data gives its byte count.
int windowsDataSize(const HiveValue &v)
{
    switch (v.type) {
    case RegDataType::String:
    case RegDataType::ExpandString:
        return (v.text.size() + 1) * 2;
    case RegDataType::MultiString: {
        int size = 2;
        for (const QString &s : v.list)
            size += (s.size() + 1) * 2;
        return size;
    }
    case RegDataType::Integer:
        return 4;
    case RegDataType::Binary:
    case RegDataType::Unknown:
        return v.bytes.size();
    }
    return 0;
}

// Day zero for the day-count doubles that toDelphiDateTime and fromDelphiDateTime use.
const QDate kDelphiEpoch(1899, 12, 30);

} // namespace

// ---------------------------------------------------------------------------
// Roots
// ---------------------------------------------------------------------------

std::optional<RootKey> rootKeyFromName(const QString &name)
{
    // Matching ignores surrounding blanks and case. PerformanceData and DynData are accepted only
    // by their long names, even though rootKeyShortName gives them short ones.
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("HKEY_CLASSES_ROOT") || n == QLatin1String("HKCR"))
        return RootKey::ClassesRoot;
    if (n == QLatin1String("HKEY_CURRENT_USER") || n == QLatin1String("HKCU"))
        return RootKey::CurrentUser;
    if (n == QLatin1String("HKEY_LOCAL_MACHINE") || n == QLatin1String("HKLM"))
        return RootKey::LocalMachine;
    if (n == QLatin1String("HKEY_USERS") || n == QLatin1String("HKU"))
        return RootKey::Users;
    if (n == QLatin1String("HKEY_CURRENT_CONFIG") || n == QLatin1String("HKCC"))
        return RootKey::CurrentConfig;
    if (n == QLatin1String("HKEY_PERFORMANCE_DATA"))
        return RootKey::PerformanceData;
    if (n == QLatin1String("HKEY_DYN_DATA"))
        return RootKey::DynData;
    return std::nullopt;
}

QString rootKeyName(RootKey root)
{
    switch (root) {
    case RootKey::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case RootKey::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RootKey::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RootKey::Users:
        return QStringLiteral("HKEY_USERS");
    case RootKey::CurrentConfig:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    case RootKey::PerformanceData:
        return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case RootKey::DynData:
        return QStringLiteral("HKEY_DYN_DATA");
    }
    return {};
}

QString rootKeyShortName(RootKey root)
{
    switch (root) {
    case RootKey::ClassesRoot:
        return QStringLiteral("HKCR");
    case RootKey::CurrentUser:
        return QStringLiteral("HKCU");
    case RootKey::LocalMachine:
        return QStringLiteral("HKLM");
    case RootKey::Users:
        return QStringLiteral("HKU");
    case RootKey::CurrentConfig:
        return QStringLiteral("HKCC");
    case RootKey::PerformanceData:
        return QStringLiteral("HKPD");
    case RootKey::DynData:
        return QStringLiteral("HKDD");
    }
    return {};
}

QString Registry::hiveFile(RootKey root)
{
    // One file per root, named after its long root name, in Machine::registryFolder().
    return Machine::registryFolder() + QLatin1Char('/') + rootKeyName(root) + QStringLiteral(".reg");
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

Registry::Registry(RootKey root, Access access) : m_root(root), m_access(access) {}

// The open key's path belongs to the old root's hive, so the key is closed first.
void Registry::setRootKey(RootKey root)
{
    closeKey();
    m_root = root;
}

// A leading backslash makes key absolute from the root; otherwise it is relative to the open key.
// With "Software\X" open, "Y\Z" gives Software\X\Y\Z and "\Y" gives Y.
QString Registry::resolve(const QString &key) const
{
    QStringList parts;
    if (!key.startsWith(QLatin1Char('\\')))
        parts = splitPath(m_currentPath);
    parts += splitPath(key);
    return parts.join(QLatin1Char('\\'));
}

// Walks the path under the hive's lock. Where a component exists, its stored case is kept as the
// prefix, so new children are named under their parents' existing case. With "Software" stored,
// "SOFTWARE\New" creates Software\New. Failures land in m_lastError.
bool Registry::ensureKey(const QString &path, QString *storedPath)
{
    QString stored;
    const bool ok = changeHive(
        m_root,
        [&](Hive &hive, QString &) {
            QString prefix;
            for (const QString &part : splitPath(path)) {
                const QString candidate = prefix.isEmpty() ? part : prefix + QLatin1Char('\\') + part;
                if (const HiveKey *existing = hive.find(candidate)) {
                    prefix = existing->path;
                } else {
                    hive.keys.insert(candidate.toCaseFolded(), HiveKey{candidate, {}, {}, {}});
                    prefix = candidate;
                }
            }
            stored = prefix;
            return true;
        },
        &m_lastError);
    if (ok && storedPath)
        *storedPath = stored;
    return ok;
}

// The root must have a hive and the path must be valid. An existing key is looked up in the cached
// hive. A missing key is created only when canCreate is set and the object is ReadWrite. The open
// path takes the stored case, and an empty path opens the root key.
bool Registry::openKey(const QString &key, bool canCreate)
{
    m_lastError.clear();
    const QString path = resolve(key);
    if (!hasHive(m_root)) {
        m_lastError = QStringLiteral("Clé introuvable");
        return false;
    }
    if (!validKeyPath(path, &m_lastError))
        return false;
    const auto hive = loadHive(m_root);
    QString stored;
    if (const HiveKey *existing = hive->find(path)) {
        stored = existing->path;
    } else if (canCreate && m_access == Access::ReadWrite) {
        if (!ensureKey(path, &stored))
            return false;
    } else {
        m_lastError = QStringLiteral("Clé introuvable : %1").arg(path);
        return false;
    }
    m_currentPath = stored;
    m_open = true;
    m_currentReadOnly = m_access == Access::ReadOnly;
    return true;
}

bool Registry::openKeyReadOnly(const QString &key)
{
    // m_access is switched only for this call, so a missing key is never created, and it is then
    // restored.
    const Access saved = m_access;
    m_access = Access::ReadOnly;
    const bool ok = openKey(key, false);
    m_access = saved;
    // Marking the key read-only makes deleteValue, renameValue and writeValue refuse, even on a
    // ReadWrite object.
    if (ok)
        m_currentReadOnly = true;
    return ok;
}

void Registry::closeKey()
{
    m_currentPath.clear();
    m_open = false;
    m_currentReadOnly = false;
}

// The open key is not changed. An empty path is rejected because the root always exists.
bool Registry::createKey(const QString &key)
{
    m_lastError.clear();
    if (m_access == Access::ReadOnly) {
        m_lastError = QStringLiteral("Base de registre ouverte en lecture seule");
        return false;
    }
    const QString path = resolve(key);
    if (path.isEmpty() || !validKeyPath(path, &m_lastError))
        return false;
    return ensureKey(path, nullptr);
}

// The path is not validated; it is only looked up in the cached hive.
bool Registry::keyExists(const QString &key) const
{
    return hasHive(m_root) && loadHive(m_root)->find(resolve(key)) != nullptr;
}

// The key and all its descendants are removed. Read-only access and an empty path return false
// with no message.
bool Registry::deleteKey(const QString &key)
{
    m_lastError.clear();
    const QString path = resolve(key);
    if (path.isEmpty() || m_access == Access::ReadOnly)
        return false;
    const bool ok = changeHive(
        m_root,
        [&](Hive &hive, QString &why) {
            const QString folded = path.toCaseFolded();
            if (!hive.keys.contains(folded)) {
                why = QStringLiteral("Clé introuvable : %1").arg(path);
                return false;
            }
            // Matching on the folded path plus "\" removes "a\b\c" when "a\b" is deleted, but
            // keeps a sibling such as "a\bc".
            const QString prefix = folded + QLatin1Char('\\');
            for (auto it = hive.keys.begin(); it != hive.keys.end();) {
                if (it.key() == folded || it.key().startsWith(prefix))
                    it = hive.keys.erase(it);
                else
                    ++it;
            }
            return true;
        },
        &m_lastError);
    return ok;
}

bool Registry::hasSubKeys() const
{
    return !keyNames().isEmpty();
}

// Returns nothing when the open key no longer exists, for example after another call deleted it.
QStringList Registry::keyNames() const
{
    const auto hive = loadHive(m_root);
    if (!hive->find(m_currentPath))
        return {};
    return hive->childNames(m_currentPath);
}

// Names come in the order written, with their stored case.
QStringList Registry::valueNames() const
{
    const auto hive = loadHive(m_root);
    QStringList names;
    if (const HiveKey *key = hive->find(m_currentPath))
        for (const HiveValue &v : key->values)
            names << v.name;
    return names;
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

namespace {

// Returns a copy of the value from the cached hive, or nullopt when either the key or the value is
// missing.
std::optional<HiveValue> findValue(RootKey root, const QString &keyPath, const QString &name)
{
    const auto hive = loadHive(root);
    const HiveKey *key = hive->find(keyPath);
    if (!key)
        return std::nullopt;
    const int i = key->indexOf(name);
    if (i < 0)
        return std::nullopt;
    return key->values[i];
}

[[noreturn]] void throwMissing(const QString &name)
{
    throw RegistryError(QStringLiteral("Valeur \"%1\" introuvable dans la base de registre").arg(name));
}

[[noreturn]] void throwBadType(const QString &name)
{
    throw RegistryError(QStringLiteral("Type de donnée incorrect pour \"%1\"").arg(name));
}

} // namespace

bool Registry::valueExists(const QString &name) const
{
    return findValue(m_root, m_currentPath, name).has_value();
}

// A missing value and a stored Unknown value both give Unknown.
RegDataType Registry::dataType(const QString &name) const
{
    const auto v = findValue(m_root, m_currentPath, name);
    return v ? v->type : RegDataType::Unknown;
}

std::optional<RegValueInfo> Registry::dataInfo(const QString &name) const
{
    const auto v = findValue(m_root, m_currentPath, name);
    if (!v)
        return std::nullopt;
    return RegValueInfo{v->type, windowsDataSize(*v)};
}

// -1 means the value is missing.
int Registry::dataSize(const QString &name) const
{
    const auto info = dataInfo(name);
    return info ? info->dataSize : -1;
}

// Refuses silently when read-only. A missing value makes changeHive fail, with its reason in
// m_lastError.
bool Registry::deleteValue(const QString &name)
{
    m_lastError.clear();
    if (m_access == Access::ReadOnly || m_currentReadOnly)
        return false;
    return changeHive(
        m_root,
        [&](Hive &hive, QString &why) {
            HiveKey *key = hive.find(m_currentPath);
            const int i = key ? key->indexOf(name) : -1;
            if (i < 0) {
                why = QStringLiteral("Valeur \"%1\" introuvable dans la base de registre").arg(name);
                return false;
            }
            key->removeAt(i);
            return true;
        },
        &m_lastError);
}

// newName is checked before the hive is locked. It may differ from oldName only in case, because
// other == i is allowed.
bool Registry::renameValue(const QString &oldName, const QString &newName)
{
    m_lastError.clear();
    if (m_access == Access::ReadOnly || m_currentReadOnly || !validValueName(newName, &m_lastError))
        return false;
    return changeHive(
        m_root,
        [&](Hive &hive, QString &why) {
            HiveKey *key = hive.find(m_currentPath);
            const int i = key ? key->indexOf(oldName) : -1;
            if (i < 0) {
                why = QStringLiteral("Valeur \"%1\" introuvable dans la base de registre").arg(oldName);
                return false;
            }
            const int other = key->indexOf(newName);
            if (other >= 0 && other != i) {
                why = QStringLiteral("La valeur \"%1\" existe déjà").arg(newName);
                return false;
            }
            key->rename(i, newName);
            return true;
        },
        &m_lastError);
}

// Every failure both sets m_lastError and throws RegistryError. type is cast directly to
// RegDataType.
void Registry::writeValue(const QString &name, int type, const QString &text, const QStringList &list, quint32 dword,
                          const QByteArray &bytes)
{
    m_lastError.clear();
    // fail always throws, so nothing after a call to it runs.
    auto fail = [&](const QString &why) {
        m_lastError = why;
        throw RegistryError(
            QStringLiteral("Impossible d'écrire la valeur \"%1\" dans la base de registre : %2").arg(name, why));
    };
    if (m_access == Access::ReadOnly || m_currentReadOnly)
        fail(QStringLiteral("clé ouverte en lecture seule"));
    QString why;
    if (!validValueName(name, &why))
        fail(why);
    HiveValue v;
    v.name = name;
    v.type = RegDataType(type);
    v.text = text;
    v.list = list;
    v.dword = dword;
    v.bytes = bytes;
    const bool ok = changeHive(
        m_root,
        [&](Hive &hive, QString &reason) {
            HiveKey *key = hive.find(m_currentPath);
            if (!key) {
                reason = QStringLiteral("clé introuvable");
                return false;
            }
            const int i = key->indexOf(name);
            if (i >= 0) {
                // Replacing keeps the value's position and the case of its stored name.
                v.name = key->values[i].name; // the stored name keeps its case
                key->values[i] = v;
            } else {
                key->append(v);
            }
            return true;
        },
        &why);
    if (!ok)
        fail(why);
}

// A missing value gives an empty string with no throw, while a wrong type throws. ExpandString
// data is returned as stored, with nothing expanded.
QString Registry::readString(const QString &name) const
{
    const auto v = findValue(m_root, m_currentPath, name);
    if (!v)
        return QString();
    if (v->type != RegDataType::String && v->type != RegDataType::ExpandString)
        throwBadType(name);
    return v->text;
}

void Registry::writeString(const QString &name, const QString &value)
{
    writeValue(name, int(RegDataType::String), value, {}, 0, {});
}

QString Registry::readExpandString(const QString &name) const
{
    return readString(name);
}

void Registry::writeExpandString(const QString &name, const QString &value)
{
    writeValue(name, int(RegDataType::ExpandString), value, {}, 0, {});
}

// A missing value gives an empty list; any type other than MultiString throws.
QStringList Registry::readMultiString(const QString &name) const
{
    const auto v = findValue(m_root, m_currentPath, name);
    if (!v)
        return {};
    if (v->type != RegDataType::MultiString)
        throwBadType(name);
    return v->list;
}

void Registry::writeMultiString(const QString &name, const QStringList &value)
{
    writeValue(name, int(RegDataType::MultiString), {}, value, 0, {});
}

// Unlike the string reads, a missing value throws here. The stored dword is read as signed, so
// 0xffffffff gives -1.
qint32 Registry::readInteger(const QString &name) const
{
    const auto v = findValue(m_root, m_currentPath, name);
    if (!v)
        throwMissing(name);
    if (v->type != RegDataType::Integer)
        throwBadType(name);
    return qint32(v->dword);
}

void Registry::writeInteger(const QString &name, qint32 value)
{
    writeValue(name, int(RegDataType::Integer), {}, {}, quint32(value), {});
}

// Any nonzero integer reads as true; a missing or non-integer value throws, as in readInteger.
bool Registry::readBool(const QString &name) const
{
    return readInteger(name) != 0;
}
void Registry::writeBool(const QString &name, bool value)
{
    writeInteger(name, value ? 1 : 0);
}

// Unknown data is accepted as binary, since both kinds keep their data in bytes.
QByteArray Registry::readBinary(const QString &name) const
{
    const auto v = findValue(m_root, m_currentPath, name);
    if (!v)
        throwMissing(name);
    if (v->type != RegDataType::Binary && v->type != RegDataType::Unknown)
        throwBadType(name);
    return v->bytes;
}

void Registry::writeBinary(const QString &name, const QByteArray &value)
{
    writeValue(name, int(RegDataType::Binary), {}, {}, 0, value);
}

// Floats, currency and dates all require exactly eight bytes; any other size is reported as a type
// error.
QByteArray Registry::readEightBytes(const QString &name) const
{
    const QByteArray bytes = readBinary(name);
    if (bytes.size() != 8)
        throwBadType(name);
    return bytes;
}

namespace {

// The double's bit pattern is copied with memcpy and stored little-endian whatever the host's byte
// order; bytesDouble reverses this.
QByteArray doubleBytes(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    QByteArray out(8, '\0');
    qToLittleEndian(bits, out.data());
    return out;
}

double bytesDouble(const QByteArray &bytes)
{
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

} // namespace

double Registry::readFloat(const QString &name) const
{
    return bytesDouble(readEightBytes(name));
}
void Registry::writeFloat(const QString &name, double value)
{
    writeBinary(name, doubleBytes(value));
}

// Currency is a signed 64-bit count of ten-thousandths, so 123450 reads as 12.345.
double Registry::readCurrency(const QString &name) const
{
    const QByteArray bytes = readEightBytes(name);
    return double(qFromLittleEndian<qint64>(bytes.constData())) / 10000.0;
}

void Registry::writeCurrency(const QString &name, double value)
{
    QByteArray out(8, '\0');
    // llround rounds to the nearest ten-thousandth, so 1.23456 is stored as 12346 and reads back
    // as 1.2346.
    qToLittleEndian(qint64(std::llround(value * 10000.0)), out.data());
    writeBinary(name, out);
}

QDateTime Registry::readDateTime(const QString &name) const
{
    return fromDelphiDateTime(readFloat(name));
}
void Registry::writeDateTime(const QString &name, const QDateTime &value)
{
    writeFloat(name, toDelphiDateTime(value));
}
QDate Registry::readDate(const QString &name) const
{
    return readDateTime(name).date();
}
void Registry::writeDate(const QString &name, const QDate &value)
{
    // A date is stored at midnight, so its double is a whole number of days.
    writeDateTime(name, QDateTime(value, QTime(0, 0)));
}
QTime Registry::readTime(const QString &name) const
{
    return readDateTime(name).time();
}
void Registry::writeTime(const QString &name, const QTime &value)
{
    // A time is stored on day zero, so its double holds only the day fraction; 06:00 gives 0.25.
    writeDateTime(name, QDateTime(kDelphiEpoch, value));
}

// Gives whole days since kDelphiEpoch plus the fraction of the day. Before the epoch the fraction
// is subtracted, so the sign covers both parts. Day -1 at 06:00 gives -1 - 0.25 = -1.25.
double toDelphiDateTime(const QDateTime &value)
{
    const qint64 days = kDelphiEpoch.daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

// The inverse of toDelphiDateTime: trunc toward zero gives the day and the absolute remainder
// gives the time. -1.25 gives day -1 at 06:00.
QDateTime fromDelphiDateTime(double value)
{
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    qint64 msecs = std::llround(fraction * 86400000.0);
    qint64 days = qint64(whole);
    // Rounding to milliseconds can reach a full day. 2.9999999999 gives 86400000 ms, which carries
    // to day 3 at 00:00, away from zero for negative values.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(kDelphiEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

} // namespace tlm::machine
