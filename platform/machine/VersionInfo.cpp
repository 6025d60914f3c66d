#include "platform/machine/VersionInfo.h"

#include "platform/machine/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tlm::machine {

namespace {

// The markers are assembled at run time so that this reader's own code never
// holds a block of its own.
QByteArray beginMarker()
{
    return QByteArray("TLM-VERSION") + QByteArray("INFO-BEGIN\n");
}
QByteArray endMarker()
{
    return QByteArray("TLM-VERSION") + QByteArray("INFO-END");
}

// The upper bound on a block body, also used as the most bytes read from a sidecar.
constexpr qsizetype kMaxBlock = 65536;

std::optional<QByteArray> findBlock(const QString &nativePath)
{
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size <= 0)
        return std::nullopt;
    const QByteArray begin = beginMarker();
    const QByteArray end = endMarker();
    auto search = [&](QByteArrayView data) -> std::optional<QByteArray> {
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = data.indexOf(begin, from);
            if (at < 0)
                return std::nullopt;
            const qsizetype bodyStart = at + begin.size();
            // The end marker is searched for only within kMaxBlock bytes after the begin marker,
            // so a distant end marker cannot produce a huge block.
            const QByteArrayView window = data.sliced(bodyStart, qMin(kMaxBlock, data.size() - bodyStart));
            const qsizetype stop = window.indexOf(end);
            // A body holding a NUL byte is rejected, and the search resumes just after that begin
            // marker. The first block without a NUL is the one used.
            if (stop >= 0 && !window.first(stop).contains('\0'))
                return window.first(stop).toByteArray();
            from = bodyStart;
        }
    };
    // Mapping avoids copying the whole file into memory; when map fails, the bytes from readAll
    // are searched instead.
    if (uchar *mapped = file.map(0, size)) {
        const auto found = search(QByteArrayView(reinterpret_cast<const char *>(mapped), size));
        file.unmap(mapped);
        return found;
    }
    return search(file.readAll());
}

} // namespace

VersionInfo VersionInfo::fromText(const QByteArray &text)
{
    VersionInfo info;
    // Lines are trimmed, so indentation and CRLF endings are accepted. Blank lines, ';' and '#'
    // comments, and lines with no name before '=' are skipped. A repeated name keeps its last
    // value, since insert replaces it. For example, "FileVersion = 1.2" gives the name FileVersion
    // and the value 1.2.
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        const int eq = line.indexOf('=');
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') || eq <= 0)
            continue;
        info.m_values.insert(QString::fromUtf8(line.left(eq)).trimmed(), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    return info;
}

std::optional<VersionInfo> VersionInfo::read(const QString &path)
{
    const QString native = Paths::toNative(path);
    if (native.isEmpty() || !QFileInfo(native).isFile())
        return std::nullopt;
    if (const auto block = findBlock(native)) {
        VersionInfo info = fromText(*block);
        // A block with no usable line counts as absent, so the sidecar is still tried.
        if (!info.m_values.isEmpty())
            return info;
    }
    QFile sidecar(native + QStringLiteral(".version"));
    if (!sidecar.open(QIODevice::ReadOnly))
        return std::nullopt;
    VersionInfo info = fromText(sidecar.read(kMaxBlock));
    if (info.m_values.isEmpty())
        return std::nullopt;
    info.m_fromSidecar = true;
    return info;
}

bool VersionInfo::writeSidecar(const QString &path, const QMap<QString, QString> &values)
{
    const QString native = Paths::toNative(path);
    if (native.isEmpty())
        return false;
    QSaveFile out(native + QStringLiteral(".version"));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        QString v = it.value();
        // Newlines become spaces because each line holds one entry. Entries are written in the
        // QMap's key order.
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        out.write((it.key() + QLatin1Char('=') + v + QLatin1Char('\n')).toUtf8());
    }
    return out.commit();
}

QString VersionInfo::value(const QString &name, const QString &def) const
{
    // This is a linear case-insensitive scan. If two names differ only in case, the one that comes
    // first in QMap's case-sensitive order is returned.
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return def;
}

std::array<quint16, 4> VersionInfo::fileVersion() const
{
    std::array<quint16, 4> parts{0, 0, 0, 0};
    const QStringList fields = value(QStringLiteral("FileVersion")).split(QLatin1Char('.'));
    for (int i = 0; i < 4 && i < fields.size(); ++i) {
        bool ok = false;
        const uint n = fields[i].trimmed().toUInt(&ok);
        // Each part must fit in 16 bits. For example, "1.2.70000.x" gives {1, 2, 0, 0}: 70000 is
        // too large and x cannot be read. Parts missing from the text also stay 0.
        parts[i] = ok && n <= 0xffff ? quint16(n) : 0;
    }
    return parts;
}

QString VersionInfo::fileVersionText() const
{
    const auto v = fileVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

} // namespace tlm::machine
