/*
 * Splits a finished zip archive into spanned volumes and joins such volumes back into one archive,
 * holding whole files in memory and reading and patching the zip records by hand. writeSpanned
 * reads the source's end record and central directory, writes a split signature, then copies each
 * local header and its data in offset order through VolumeWriter, which asks the VolumeTarget
 * callback for each new volume's path and capacity. Headers and records are written whole on one
 * volume, while entry data may run across volumes. Each entry's new disk and offset are noted and
 * patched into its central directory copy, and a final end record gives the volume count.
 * joinSpanned concatenates the volumes, drops the split signature and rebases every offset onto a
 * single disk.
 */
#include "platform/zip/ZipSpan.h"

#include <QFile>
#include <QMap>

#include <algorithm>

namespace tlm::zip {

namespace {

// Written at the start of the first volume; joinSpanned strips it, or kSplitSigOnce, and shifts
// offsets by its 4 bytes.
constexpr quint32 kSplitSig = 0x08074b50;
constexpr quint32 kSplitSigOnce = 0x30304b50; // "PK00": a set that needed one volume
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kEndSig = 0x06054b50;
// Fixed part sizes of the end record, a central directory entry and a local header, before their
// variable-length name, extra and comment fields.
constexpr int kEndSize = 22;
constexpr int kCentralSize = 46;
constexpr int kLocalSize = 30;

// Little-endian reads and writes; callers must keep every byte read inside the buffer.
quint32 le16(const QByteArray &b, qint64 at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
}
quint32 le32(const QByteArray &b, qint64 at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}
void put16(QByteArray &b, qint64 at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
void put32(QByteArray &b, qint64 at, quint32 v)
{
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

// Position of the end record, or -1.
qint64 findEnd(const QByteArray &b)
{
    // Scans backward over at most 65535 more positions, the largest comment length, and accepts a
    // signature only if its comment length ends the buffer exactly: a 100-byte archive without
    // comment gives 78. Buffers under 22 bytes give -1.
    const qint64 last = b.size() - kEndSize;
    for (qint64 at = last; at >= 0 && at >= last - 65535; --at)
        if (le32(b, at) == kEndSig && at + kEndSize + le16(b, at + 20) == b.size())
            return at;
    return -1;
}

struct Central
{
    qint64 pos = 0; // in the buffer it was read from
    qint64 length = 0;
    quint32 disk = 0;
    quint32 localOffset = 0;
};

bool readCentral(const QByteArray &b, qint64 at, quint32 count, QList<Central> &out, QString *error)
{
    for (quint32 i = 0; i < count; ++i) {
        if (at + kCentralSize > b.size() || le32(b, at) != kCentralSig) {
            *error = QStringLiteral("répertoire central illisible");
            return false;
        }
        Central c;
        c.pos = at;
        // Entry length is 46 plus the name, extra and comment lengths; the disk number sits at 34
        // and the local header offset at 42.
        c.length = kCentralSize + le16(b, at + 28) + le16(b, at + 30) + le16(b, at + 32);
        c.disk = le16(b, at + 34);
        c.localOffset = le32(b, at + 42);
        // All-ones values mean the real numbers live in Zip64 extra fields, which are not read
        // here.
        if (c.localOffset == 0xffffffffu || c.disk == 0xffffu) {
            *error = QStringLiteral("archive Zip64 non prise en charge");
            return false;
        }
        out << c;
        at += c.length;
    }
    return true;
}

bool readAll(const QString &path, QByteArray *data)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.readAll();
    return true;
}

// m_volume counts the volumes opened so far, starting at 1, so zip disk numbers are volume() - 1.
class VolumeWriter
{
public:
    VolumeWriter(const VolumeTarget &target) : m_target(target) {}
    int volume() const { return m_volume; }
    qint64 written() const { return m_written; }
    bool cancelled = false;
    QString error;

    // Closes the current volume before opening the next. A target that returns false marks a
    // cancellation and leaves error empty.
    bool next()
    {
        if (m_file.isOpen() && !finish())
            return false;
        ++m_volume;
        QString path;
        m_capacity = 0;
        if (!m_target(m_volume, &path, &m_capacity)) {
            cancelled = true;
            return false;
        }
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = QStringLiteral("Impossible d'écrire le volume %1 (%2)").arg(m_volume).arg(path);
            return false;
        }
        m_written = 0;
        return true;
    }
    // Makes room for a whole header on the current volume.
    bool fit(qint64 size)
    {
        // Opens a new volume when the size does not fit; on an empty volume that is too small it
        // fails rather than asking for more volumes. Example: capacity 1000, 990 written, 30-byte
        // header: the header goes to the next volume.
        if (m_written + size <= m_capacity)
            return true;
        if (m_written == 0) {
            error = QStringLiteral("Disque trop petit pour le volume %1").arg(m_volume);
            return false;
        }
        return next();
    }
    bool atomic(const QByteArray &bytes) { return fit(bytes.size()) && put(bytes.constData(), bytes.size()); }
    // Cuts the bytes at each volume's capacity and continues on the next volume.
    bool data(const char *bytes, qint64 size)
    {
        while (size > 0) {
            qint64 room = m_capacity - m_written;
            if (room <= 0) {
                if (!next())
                    return false;
                room = m_capacity;
            }
            const qint64 n = std::min(room, size);
            if (!put(bytes, n))
                return false;
            bytes += n;
            size -= n;
        }
        return true;
    }
    bool finish()
    {
        if (!m_file.isOpen())
            return true;
        const bool ok = m_file.flush();
        m_file.close();
        if (!ok)
            error = QStringLiteral("Impossible d'écrire le volume %1").arg(m_volume);
        return ok;
    }

private:
    bool put(const char *bytes, qint64 size)
    {
        if (m_file.write(bytes, size) != size) {
            error = QStringLiteral("Impossible d'écrire le volume %1").arg(m_volume);
            return false;
        }
        m_written += size;
        return true;
    }
    VolumeTarget m_target;
    QFile m_file;
    int m_volume = 0;
    qint64 m_written = 0;
    qint64 m_capacity = 0;
};

} // namespace

bool writeSpanned(const QString &sourcePath, const VolumeTarget &target, int *volumes, QString *error)
{
    // A null error is redirected to a local string so later assignments need no check.
    QString dummy;
    if (!error)
        error = &dummy;
    error->clear();
    QByteArray src;
    if (!readAll(sourcePath, &src)) {
        *error = QStringLiteral("Impossible de lire %1").arg(sourcePath);
        return false;
    }
    const qint64 end = findEnd(src);
    if (end < 0) {
        *error = QStringLiteral("fin d'archive introuvable");
        return false;
    }
    // Total entry count sits at offset 10 of the end record and the central directory offset at
    // 16.
    const quint32 count = le16(src, end + 10);
    const quint32 cdOffset = le32(src, end + 16);
    QList<Central> central;
    if (!readCentral(src, cdOffset, count, central, error))
        return false;
    // Sorted offsets let each entry's bytes run up to the next local header or the central
    // directory, so anything following the compressed data travels with its entry.
    QList<quint32> locals;
    for (const Central &c : central)
        locals << c.localOffset;
    std::sort(locals.begin(), locals.end());

    VolumeWriter w(target);
    // On cancellation w.error is empty, so the caller gets false with an empty message.
    auto failed = [&] {
        w.finish();
        *error = w.error;
        return false;
    };
    if (!w.next())
        return failed();
    QByteArray sig(4, 0);
    put32(sig, 0, kSplitSig);
    if (!w.atomic(sig))
        return failed();
    QMap<quint32, QPair<quint32, quint32>> placed; // local offset -> (disk, offset on it)
    for (int i = 0; i < locals.size(); ++i) {
        const quint32 lo = locals[i];
        const qint64 stop = i + 1 < locals.size() ? locals[i + 1] : cdOffset;
        const qint64 header = kLocalSize + le16(src, lo + 26) + le16(src, lo + 28);
        // Fitting before recording placement makes the noted disk and offset match where the
        // header really lands: 40 bytes into volume 2 gives (1, 40).
        if (!w.fit(header))
            return failed();
        placed.insert(lo, {quint32(w.volume() - 1), quint32(w.written())});
        if (!w.atomic(src.mid(lo, header)) || !w.data(src.constData() + lo + header, stop - lo - header))
            return failed();
    }
    quint32 cdDisk = 0, cdStart = 0, cdSize = 0;
    QList<int> cdVolumes;
    for (int i = 0; i < central.size(); ++i) {
        QByteArray entry = src.mid(central[i].pos, central[i].length);
        // Each central entry copy gets its header's new disk number and offset on that disk.
        const auto where = placed.value(central[i].localOffset);
        put16(entry, 34, where.first);
        put32(entry, 42, where.second);
        if (!w.fit(entry.size()))
            return failed();
        // Taken after fit, so the start points where the first entry actually landed.
        if (i == 0) {
            cdDisk = quint32(w.volume() - 1);
            cdStart = quint32(w.written());
        }
        cdVolumes << w.volume();
        if (!w.atomic(entry))
            return failed();
        cdSize += quint32(entry.size());
    }
    QByteArray endRecord(kEndSize, 0);
    // fit may open a new volume, so the count of entries on the last volume is taken only
    // afterwards.
    if (!w.fit(kEndSize))
        return failed();
    // entries of the central directory on the volume that ends the set
    const quint32 onLastDisk = quint32(cdVolumes.count(w.volume()));
    put32(endRecord, 0, kEndSig);
    // Fields: this disk, disk where the directory starts, entries on this disk, total entries,
    // directory size, directory start on its disk; the comment length stays zero.
    put16(endRecord, 4, quint32(w.volume() - 1));
    put16(endRecord, 6, cdDisk);
    put16(endRecord, 8, onLastDisk);
    put16(endRecord, 10, quint32(central.size()));
    put32(endRecord, 12, cdSize);
    put32(endRecord, 16, cdStart);
    if (!w.atomic(endRecord) || !w.finish())
        return failed();
    if (volumes)
        *volumes = w.volume();
    return true;
}

// Returns the last volume's disk number plus one, reading at most the last 65557 bytes; 0 when the
// file cannot be opened or holds no end record.
int spannedVolumeCount(const QString &lastVolumePath)
{
    QFile f(lastVolumePath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = f.size();
    const qint64 tail = std::min<qint64>(size, 65535 + kEndSize);
    f.seek(size - tail);
    const QByteArray b = f.read(tail);
    const qint64 end = findEnd(b);
    return end < 0 ? 0 : int(le16(b, end + 4)) + 1;
}

// volumePaths must be in disk order: starts[i] is where volume i begins in the concatenation.
bool joinSpanned(const QStringList &volumePaths, const QString &outPath, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    QByteArray all;
    QList<qint64> starts;
    for (const QString &p : volumePaths) {
        QByteArray part;
        if (!readAll(p, &part)) {
            *error = QStringLiteral("Impossible de lire %1").arg(p);
            return false;
        }
        starts << all.size();
        all += part;
    }
    const qint64 end = findEnd(all);
    if (end < 0) {
        *error = QStringLiteral("fin d'archive introuvable");
        return false;
    }
    const quint32 cdDisk = le16(all, end + 6);
    const quint32 count = le16(all, end + 10);
    // Fails unless the directory's disk exists and the end record's disk number accounts for
    // exactly the volumes given.
    if (int(cdDisk) >= starts.size() || int(le16(all, end + 4)) + 1 != starts.size()) {
        *error = QStringLiteral("volumes manquants");
        return false;
    }
    const qint64 cdAbs = starts[int(cdDisk)] + le32(all, end + 16);
    QList<Central> central;
    if (!readCentral(all, cdAbs, count, central, error))
        return false;
    // Only a leading split signature is dropped; every offset then moves back 4 bytes.
    const qint64 shift = all.size() >= 4 && (le32(all, 0) == kSplitSig || le32(all, 0) == kSplitSigOnce) ? 4 : 0;
    QByteArray out = all.mid(shift, cdAbs - shift);
    const qint64 newCd = out.size();
    for (const Central &c : central) {
        if (int(c.disk) >= starts.size()) {
            *error = QStringLiteral("volumes manquants");
            return false;
        }
        QByteArray entry = all.mid(c.pos, c.length);
        put16(entry, 34, 0);
        // New offset is volume start plus offset on that disk minus shift: a volume starting at
        // 1000, offset 40, shift 4 gives 1036.
        put32(entry, 42, quint32(starts[int(c.disk)] + c.localOffset - shift));
        out += entry;
    }
    // One-disk end record: disk fields stay zero and both entry counts equal the total.
    QByteArray endRecord(kEndSize, 0);
    put32(endRecord, 0, kEndSig);
    put16(endRecord, 8, count);
    put16(endRecord, 10, count);
    put32(endRecord, 12, quint32(out.size() - newCd));
    put32(endRecord, 16, quint32(newCd));
    out += endRecord;
    QFile f(outPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size()) {
        *error = QStringLiteral("Impossible d'écrire %1").arg(outPath);
        return false;
    }
    return true;
}

} // namespace tlm::zip
