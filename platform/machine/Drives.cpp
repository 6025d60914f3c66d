/*
 * Keeps a map of drive letters and a table of network shares in a JSON file, backing drives and
 * network connections with local folders. Reads go through load, which parses the file into a
 * Model and caches it under a mutex while the path and bytes stay the same. Writes go through
 * change, which runs a callback on a freshly parsed Model under updateSharedFile's lock and
 * serializes it back. A remote drive finds its folder by looking up its UNC path in the share
 * table. Failures leave a per-thread message that lastError returns.
 */
#include "platform/machine/Drives.h"

#include "platform/machine/AtomicFile.h"
#include "platform/machine/Machine.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStorageInfo>

#include <algorithm>
#include <functional>

namespace tlm::machine {

namespace {

// thread_local so each thread sees its own message. Only failing paths assign it, so a success
// leaves the previous message in place.
thread_local QString t_lastError;

// A drive as stored in the file; a capacity or free space of -1 means unknown, and space measures
// it from the disk instead.
struct Entry
{
    QChar letter;
    DriveType type = DriveType::Fixed;
    QString folder; // as stored: relative to the root, or absolute
    QString remote;
    bool remember = false;
    bool ready = true;
    qint64 capacity = -1;
    qint64 freeSpace = -1;
    QString label;
};

// Every field not passed keeps its default, so assigning a makeEntry result wipes the remote,
// readiness, sizes and label.
Entry makeEntry(QChar letter, DriveType type, const QString &folder = QString())
{
    Entry e;
    e.letter = letter;
    e.type = type;
    e.folder = folder;
    return e;
}

struct Share
{
    QString unc;
    QString folder; // as stored
};

struct Model
{
    QList<Entry> drives;
    QList<Share> shares;

    // The pointer points into drives and is valid only until the list changes.
    Entry *find(QChar letter)
    {
        for (Entry &e : drives)
            if (e.letter == letter)
                return &e;
        return nullptr;
    }
};

// The names listed here are the ones written to the file for each type, and parse maps them back.
const struct
{
    DriveType type;
    const char *name;
} kTypeNames[] = {
    {DriveType::Fixed, "fixed"},     {DriveType::Removable, "removable"}, {DriveType::Remote, "network"},
    {DriveType::CDRom, "cdrom"},     {DriveType::NoRootDir, "none"},      {DriveType::RamDisk, "ramdisk"},
    {DriveType::Unknown, "unknown"},
};

QString typeName(DriveType type)
{
    for (const auto &t : kTypeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return QStringLiteral("unknown");
}

DriveType typeFromName(const QString &name)
{
    for (const auto &t : kTypeNames)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t.type;
    // An unrecognised type name becomes Unknown rather than rejecting the entry.
    return DriveType::Unknown;
}

QString absoluteFolder(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    if (QDir::isAbsolutePath(stored))
        return QDir::cleanPath(stored);
    // A relative folder is taken under Machine::root, so "C" becomes the root followed by "/C".
    return QDir::cleanPath(Machine::root() + QLatin1Char('/') + stored);
}

// "\\server\share\rest" -> ("SERVER\SHARE" folded key parts); empty when not UNC.
bool splitUnc(const QString &unc, QString *server, QString *share, QStringList *rest)
{
    QString s = unc;
    // Forward slashes count as separators, so "//srv/data/sub" yields server "srv", share "data"
    // and rest ["sub"]; fewer than two parts is not UNC.
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!s.startsWith(QLatin1String("\\\\")))
        return false;
    QStringList parts = s.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    if (server)
        *server = parts[0];
    if (share)
        *share = parts[1];
    if (rest)
        *rest = parts.mid(2);
    return true;
}

bool sameShare(const QString &a, const QString &b)
{
    QString sa, sha, sb, shb;
    // Only server and share are compared, without case, so "\\SRV\DATA\x" names the same share as
    // "\\srv\data".
    return splitUnc(a, &sa, &sha, nullptr) && splitUnc(b, &sb, &shb, nullptr) &&
           sa.compare(sb, Qt::CaseInsensitive) == 0 && sha.compare(shb, Qt::CaseInsensitive) == 0;
}

Model parse(const QByteArray &raw, bool *readable = nullptr)
{
    Model model;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(raw, &error);
    if (readable)
        *readable = raw.trimmed().isEmpty() || (error.error == QJsonParseError::NoError && document.isObject());
    const QJsonObject root = document.object();
    for (const QJsonValue &v : root.value(QStringLiteral("drives")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString letter = o.value(QStringLiteral("letter")).toString().trimmed().toUpper();
        // Only the first character is used, so "d:" gives 'D'; entries whose letter is outside A–Z
        // are skipped.
        if (letter.size() < 1 || letter[0] < QLatin1Char('A') || letter[0] > QLatin1Char('Z'))
            continue;
        Entry e;
        e.letter = letter[0];
        e.type = typeFromName(o.value(QStringLiteral("type")).toString());
        e.folder = o.value(QStringLiteral("folder")).toString();
        e.remote = o.value(QStringLiteral("remote")).toString();
        e.remember = o.value(QStringLiteral("remember")).toBool(false);
        e.ready = o.value(QStringLiteral("ready")).toBool(true);
        e.capacity = qint64(o.value(QStringLiteral("capacity")).toDouble(-1));
        e.freeSpace = qint64(o.value(QStringLiteral("free")).toDouble(-1));
        e.label = o.value(QStringLiteral("label")).toString();
        // The first entry for a letter wins, and later duplicates are dropped.
        if (!model.find(e.letter))
            model.drives << e;
    }
    for (const QJsonValue &v : root.value(QStringLiteral("shares")).toArray()) {
        const QJsonObject o = v.toObject();
        Share s{o.value(QStringLiteral("unc")).toString(), o.value(QStringLiteral("folder")).toString()};
        // Shares whose name is not a UNC path with server and share are dropped.
        if (splitUnc(s.unc, nullptr, nullptr, nullptr))
            model.shares << s;
    }
    // A missing C is added as a fixed drive on the folder "C", so an empty file still yields one
    // drive.
    if (!model.find(QLatin1Char('C')))
        model.drives << makeEntry(QLatin1Char('C'), DriveType::Fixed, QStringLiteral("C"));
    // Sorted so that lists come out by letter, whatever order the file holds.
    std::sort(model.drives.begin(), model.drives.end(),
              [](const Entry &a, const Entry &b) { return a.letter < b.letter; });
    return model;
}

QByteArray serialize(const Model &model)
{
    QJsonArray drives;
    for (const Entry &e : model.drives) {
        QJsonObject o;
        o.insert(QStringLiteral("letter"), QString(e.letter));
        o.insert(QStringLiteral("type"), typeName(e.type));
        // Optional keys are written only when they differ from parse's defaults, so a round trip
        // keeps every value.
        if (!e.folder.isEmpty())
            o.insert(QStringLiteral("folder"), e.folder);
        if (!e.remote.isEmpty()) {
            o.insert(QStringLiteral("remote"), e.remote);
            // remember is stored only together with a remote name.
            o.insert(QStringLiteral("remember"), e.remember);
        }
        if (!e.ready)
            o.insert(QStringLiteral("ready"), false);
        if (e.capacity >= 0)
            o.insert(QStringLiteral("capacity"), double(e.capacity));
        if (e.freeSpace >= 0)
            o.insert(QStringLiteral("free"), double(e.freeSpace));
        if (!e.label.isEmpty())
            o.insert(QStringLiteral("label"), e.label);
        drives.append(o);
    }
    QJsonArray shares;
    for (const Share &s : model.shares)
        shares.append(QJsonObject{{QStringLiteral("unc"), s.unc}, {QStringLiteral("folder"), s.folder}});
    QJsonObject root{{QStringLiteral("drives"), drives}, {QStringLiteral("shares"), shares}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The parsed map, reused while the file's bytes and the root stay the same.
QMutex g_cacheMutex;
QString g_cachedPath;
QByteArray g_cachedRaw;
Model g_cachedModel;
bool g_cached = false;

Model load()
{
    const QString path = Machine::drivesFile();
    const QByteArray raw = detail::readSharedFile(path);
    QMutexLocker lock(&g_cacheMutex);
    // The file is still read on every call; only parsing is skipped when the path and the exact
    // bytes match the last load.
    if (!g_cached || g_cachedPath != path || g_cachedRaw != raw) {
        g_cachedModel = parse(raw);
        g_cachedPath = path;
        g_cachedRaw = raw;
        g_cached = true;
    }
    // Returned by value, so callers work on their own Model outside the mutex.
    return g_cachedModel;
}

// Applies change under the file's lock; change answers a NetError-like number (0: ok).
int change(const std::function<int(Model &)> &fn)
{
    // Written by the callback, because updateSharedFile returns only a bool and the callback's
    // specific code must reach the caller.
    int code = NetError::Ok;
    QString error;
    const bool ok = detail::updateSharedFile(
        Machine::drivesFile(),
        [&](const QByteArray &current) {
            detail::UpdateResult result;
            bool readable = true;
            Model model = parse(current, &readable);
            if (!readable) {
                // Never replace a map a technician mistyped: it stays for him to mend.
                t_lastError = QStringLiteral("Fichier des lecteurs illisible : %1").arg(Machine::drivesFile());
                code = NetError::CannotWrite;
                result.failed = true;
                result.error = t_lastError;
                return result;
            }
            // A non-zero code makes the update fail with the callback's message, so nothing is
            // written.
            code = fn(model);
            if (code != NetError::Ok) {
                result.failed = true;
                result.error = t_lastError;
                return result;
            }
            // Serialized even when nothing changed; updateSharedFile skips the write when the
            // bytes are equal.
            result.content = serialize(model);
            return result;
        },
        &error);
    // A failure while code is still Ok means the lock, read or write itself failed, so the
    // helper's message becomes the last error.
    if (!ok && code == NetError::Ok) {
        t_lastError = error;
        return NetError::CannotWrite;
    }
    return code;
}

QString shareFolderIn(const Model &model, const QString &unc)
{
    QStringList rest;
    if (!splitUnc(unc, nullptr, nullptr, &rest))
        return {};
    for (const Share &s : model.shares)
        if (sameShare(s.unc, unc)) {
            // With share "\\srv\data" on folder "shares/data", the connection "\\srv\data\sub"
            // resolves to the root followed by "/shares/data/sub".
            QString folder = absoluteFolder(s.folder);
            // A connection may name a folder below the share.
            for (const QString &part : rest)
                folder += QLatin1Char('/') + part;
            return folder;
        }
    return {};
}

DriveInfo info(const Model &model, const Entry &e)
{
    DriveInfo d;
    d.letter = e.letter;
    d.type = e.type;
    d.remote = e.remote;
    d.remember = e.remember;
    d.ready = e.ready;
    d.capacity = e.capacity;
    d.freeSpace = e.freeSpace;
    d.label = e.label;
    // The folder of a remote drive is looked up in the share table on each read, so removing a
    // share makes its drives not ready without touching them.
    if (e.type == DriveType::Remote && !e.remote.isEmpty()) {
        d.folder = shareFolderIn(model, e.remote);
        if (d.folder.isEmpty())
            d.ready = false; // the share went away
    } else {
        d.folder = absoluteFolder(e.folder);
    }
    // A NoRootDir placeholder never reports a folder.
    if (e.type == DriveType::NoRootDir)
        d.folder.clear();
    return d;
}

std::optional<QChar> localLetter(const QString &localName)
{
    const QString n = localName.trimmed().toUpper();
    // Accepts only a bare letter or a letter with a colon, such as "d" or "D:".
    if ((n.size() == 1 || (n.size() == 2 && n[1] == QLatin1Char(':'))) && n[0] >= QLatin1Char('A') &&
        n[0] <= QLatin1Char('Z'))
        return n[0];
    return std::nullopt;
}

} // namespace

std::optional<QChar> Drives::letterOf(const QString &path)
{
    const QString p = path.trimmed();
    // A single character goes through localLetter and so must be A–Z. Longer text needs a colon
    // after an ASCII letter, so "c:\dos" gives 'C'.
    if (p.size() == 1)
        return localLetter(p);
    if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128)
        return p[0].toUpper();
    return std::nullopt;
}

QList<DriveInfo> Drives::list()
{
    const Model model = load();
    QList<DriveInfo> out;
    for (const Entry &e : model.drives)
        if (e.type != DriveType::NoRootDir)
            out << info(model, e);
    return out;
}

std::optional<DriveInfo> Drives::drive(QChar letter)
{
    const Model model = load();
    for (const Entry &e : model.drives)
        if (e.letter == letter.toUpper() && e.type != DriveType::NoRootDir)
            return info(model, e);
    return std::nullopt;
}

DriveType Drives::type(QChar letter)
{
    const auto d = drive(letter);
    // An absent or removed letter reports NoRootDir.
    return d ? d->type : DriveType::NoRootDir;
}

bool Drives::setDrive(QChar letter, const QString &folder, DriveType type, const QString &label)
{
    const auto l = localLetter(QString(letter));
    // Remote drives are made only through addConnection, which ties them to a share.
    if (!l || type == DriveType::Remote) {
        t_lastError = QStringLiteral("Lecteur incorrect");
        return false;
    }
    if (type == DriveType::Fixed && !folder.isEmpty())
        QDir().mkpath(absoluteFolder(folder));
    return change([&](Model &m) {
               Entry *e = m.find(*l);
               if (!e) {
                   // A new letter is appended at the end; it is serialized there, and the next
                   // parse sorts it into place.
                   m.drives << makeEntry(*l, type);
                   e = &m.drives.last();
               }
               *e = makeEntry(*l, type, folder);
               e->label = label;
               return NetError::Ok;
           }) == NetError::Ok;
}

bool Drives::removeDrive(QChar letter)
{
    // Drive C: is there by default: removing it leaves a "none" entry in its place.
    return change([&](Model &m) {
               Entry *e = m.find(letter.toUpper());
               if (!e)
                   return NetError::Ok;
               *e = makeEntry(e->letter, DriveType::NoRootDir);
               return NetError::Ok;
           }) == NetError::Ok;
}

bool Drives::setReady(QChar letter, bool ready)
{
    return change([&](Model &m) {
               Entry *e = m.find(letter.toUpper());
               if (!e) {
                   t_lastError = QStringLiteral("Lecteur inconnu");
                   return NetError::BadDevice;
               }
               e->ready = ready;
               return NetError::Ok;
           }) == NetError::Ok;
}

bool Drives::setSpace(QChar letter, qint64 capacity, qint64 freeSpace)
{
    return change([&](Model &m) {
               Entry *e = m.find(letter.toUpper());
               if (!e) {
                   t_lastError = QStringLiteral("Lecteur inconnu");
                   return NetError::BadDevice;
               }
               e->capacity = capacity;
               e->freeSpace = freeSpace;
               return NetError::Ok;
           }) == NetError::Ok;
}

bool Drives::isReady(QChar letter)
{
    const auto d = drive(letter);
    // Ready needs the stored flag, a resolved folder and that folder existing on disk.
    return d && d->ready && !d->folder.isEmpty() && QDir(d->folder).exists();
}

std::optional<std::pair<qint64, qint64>> Drives::space(QChar letter)
{
    const auto d = drive(letter);
    if (!d || !isReady(letter))
        return std::nullopt;
    qint64 capacity = d->capacity;
    qint64 freeSpace = d->freeSpace;
    // Stored sizes take precedence; QStorageInfo is queried only when one of them is unknown.
    if (capacity < 0 || freeSpace < 0) {
        const QStorageInfo storage(d->folder);
        if (capacity < 0)
            capacity = storage.bytesTotal();
        if (freeSpace < 0)
            freeSpace = storage.bytesAvailable();
    }
    // Free space is capped at capacity, so a stored capacity of 100 with 500 measured free gives
    // (100, 100).
    return std::make_pair(capacity, std::min(freeSpace, capacity));
}

bool Drives::addShare(const QString &unc, const QString &folder)
{
    QString server, share;
    if (!splitUnc(unc, &server, &share, nullptr)) {
        t_lastError = QStringLiteral("Nom de partage incorrect : %1").arg(unc);
        return false;
    }
    QDir().mkpath(absoluteFolder(folder));
    // Only server and share are kept, so "//srv/data/sub" is stored as "\\srv\data".
    const QString name = QStringLiteral("\\\\%1\\%2").arg(server, share);
    return change([&](Model &m) {
               for (Share &s : m.shares)
                   if (sameShare(s.unc, name)) {
                       s = Share{name, folder};
                       return NetError::Ok;
                   }
               m.shares << Share{name, folder};
               return NetError::Ok;
           }) == NetError::Ok;
}

bool Drives::removeShare(const QString &unc)
{
    return change([&](Model &m) {
               // Matches by server and share without case. Drives connected to the share stay in
               // the map, and info reports them not ready.
               m.shares.removeIf([&](const Share &s) { return sameShare(s.unc, unc); });
               return NetError::Ok;
           }) == NetError::Ok;
}

QList<ShareInfo> Drives::shares()
{
    const Model model = load();
    QList<ShareInfo> out;
    for (const Share &s : model.shares)
        out << ShareInfo{s.unc, absoluteFolder(s.folder)};
    return out;
}

QString Drives::shareFolder(const QString &unc)
{
    return shareFolderIn(load(), unc);
}

int Drives::addConnection(const QString &localName, const QString &remoteName, bool remember)
{
    const auto letter = localLetter(localName);
    if (!letter) {
        t_lastError = QStringLiteral("Nom local incorrect : %1").arg(localName);
        return NetError::BadDevice;
    }
    QString remote = remoteName.trimmed();
    remote.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Trailing backslashes are dropped, but never below two characters, so a bare "\\" is kept.
    while (remote.endsWith(QLatin1Char('\\')) && remote.size() > 2)
        remote.chop(1);
    return change([&](Model &m) {
        // The share must already exist when the connection is made, or the map is left unchanged.
        if (shareFolderIn(m, remote).isEmpty()) {
            t_lastError = QStringLiteral("Ressource réseau introuvable : %1").arg(remote);
            return NetError::BadNetName;
        }
        Entry *e = m.find(*letter);
        // A letter held by a NoRootDir placeholder may be reused; any other drive blocks the
        // connection.
        if (e && e->type != DriveType::NoRootDir) {
            t_lastError = QStringLiteral("Le lecteur %1: est déjà utilisé").arg(*letter);
            return NetError::AlreadyAssigned;
        }
        Entry entry = makeEntry(*letter, DriveType::Remote);
        entry.remote = remote;
        entry.remember = remember;
        if (e)
            *e = entry;
        else
            m.drives << entry;
        // Sorted here, so an appended connection takes its place by letter.
        std::sort(m.drives.begin(), m.drives.end(), [](const Entry &a, const Entry &b) { return a.letter < b.letter; });
        return NetError::Ok;
    });
}

int Drives::cancelConnection(const QString &name, bool updateProfile, bool force)
{
    const auto letter = localLetter(name);
    return change([&](Model &m) {
        bool found = false;
        for (auto it = m.drives.begin(); it != m.drives.end();) {
            // A local name matches by letter; anything else matches the remote name without case.
            // Every matching remote drive is erased.
            const bool match =
                it->type == DriveType::Remote && !it->remote.isEmpty() &&
                (letter ? it->letter == *letter : it->remote.compare(name.trimmed(), Qt::CaseInsensitive) == 0);
            if (match) {
                it = m.drives.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
        if (!found) {
            t_lastError = QStringLiteral("Aucune connexion réseau pour %1").arg(name);
            return NetError::NotConnected;
        }
        return NetError::Ok;
    });
}

std::optional<QString> Drives::connection(const QString &localName)
{
    const auto letter = localLetter(localName);
    if (!letter)
        return std::nullopt;
    const auto d = drive(*letter);
    // Only a remote drive with a remote name counts as a connection.
    if (!d || d->type != DriveType::Remote || d->remote.isEmpty())
        return std::nullopt;
    return d->remote;
}

QString Drives::lastError()
{
    return t_lastError;
}

} // namespace tlm::machine
