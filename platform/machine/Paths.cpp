/*
 * Converts between Windows-form and native paths through the drives and shares kept by Drives.
 * toNative picks a base folder by the path's form (UNC share, drive letter, rooted on the current
 * drive, or relative to the current folder) and hands the components to resolveBelow, which looks
 * each one up case-insensitively through findEntry and stops looking once one is missing.
 * toWindows goes the other way, matching the cleaned native path against every drive and share
 * folder and keeping the longest. resolveIn and currentFolder only wrap these two.
 */
#include "platform/machine/Paths.h"

#include "platform/machine/Drives.h"

#include <QDir>
#include <QFileInfo>

namespace tlm::machine::Paths {

namespace {

// The entry of folder whose name matches name: itself when it exists, else the
// first one equal ignoring case; empty when none.
QString findEntry(const QString &folder, const QString &name)
{
    // The exact name is tried first, which avoids listing the folder and prefers the exact
    // spelling when several case variants exist.
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // Hidden and system entries are listed so dot-files can match; sorting by name makes the
    // chosen case variant the same on every call.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const QString folded = name.toCaseFolded();
    for (const QString &entry : entries)
        if (entry.toCaseFolded() == folded)
            return entry;
    return {};
}

// Appends the components to base (an existing native folder, the floor for "..").
QString resolveBelow(const QString &base, const QStringList &components)
{
    QStringList resolved;
    bool looking = true;
    for (int i = 0; i < components.size(); ++i) {
        const QString &part = components[i];
        // Because ".." only pops from resolved, it can never climb above base: "..\..\x" below a
        // drive root gives root/x.
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!resolved.isEmpty())
                resolved.removeLast();
            // Looking resumes after "..", since the shorter prefix may exist again; findEntry on a
            // missing folder just answers empty.
            looking = true;
            continue;
        }
        const QString folder = resolved.isEmpty() ? base : base + QLatin1Char('/') + resolved.join(QLatin1Char('/'));
        QString found = looking ? findEntry(folder, part) : QString();
        // Only the last component gets the ".exe" fallback, and only when the stem is a regular
        // file: "Tool.exe" finds the file "tool", never a folder of that name.
        if (found.isEmpty() && looking && i == components.size() - 1 &&
            part.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
            const QString stem = findEntry(folder, part.chopped(4));
            if (!stem.isEmpty() && QFileInfo(folder + QLatin1Char('/') + stem).isFile())
                found = stem;
        }
        if (found.isEmpty()) {
            found = part;
            // The given spelling is kept for a missing component and everything after it, so a
            // file can still be created there.
            looking = false; // nothing below a missing component exists
        }
        resolved << found;
    }
    if (resolved.isEmpty())
        return base;
    // Base "/" is dropped before the join so the result does not start with "//".
    return (base == QLatin1String("/") ? QString() : base) + QLatin1Char('/') + resolved.join(QLatin1Char('/'));
}

QStringList splitComponents(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // SkipEmptyParts collapses doubled and leading separators: "\a\\b/c" gives a, b, c.
    return p.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString driveFolder(QChar letter)
{
    const auto drive = Drives::drive(letter);
    // An absent drive, a removable drive that is not ready, or a drive without folder all give
    // empty, which callers read as "no such file".
    if (!drive || !drive->ready || drive->folder.isEmpty())
        return {};
    if (drive->type == DriveType::Fixed)
        QDir().mkpath(drive->folder); // a fixed drive's root always exists
    if (!QDir(drive->folder).exists())
        return {};
    return drive->folder;
}

} // namespace

bool isNative(const QString &path)
{
    // A "//" start is excluded because toNative reads it, after turning "/" into "\", as a UNC
    // name.
    return path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"));
}

QString toNative(const QString &path)
{
    if (path.isEmpty())
        return {};
    if (isNative(path))
        return path;

    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));

    // "\\SERVER\share\rest"
    if (p.startsWith(QLatin1String("\\\\"))) {
        const QStringList parts = p.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        // "\\SERVER" alone, without a share, cannot be reached.
        if (parts.size() < 2)
            return {};
        const QString folder = Drives::shareFolder(QStringLiteral("\\\\%1\\%2").arg(parts[0], parts[1]));
        if (folder.isEmpty() || !QDir(folder).exists())
            return {};
        return resolveBelow(folder, parts.mid(2));
    }

    // "X:\rest" and "X:rest" (taken from the drive's root)
    if (p.size() >= 2 && p[1] == QLatin1Char(':')) {
        const auto letter = Drives::letterOf(p);
        if (!letter)
            return {};
        const QString folder = driveFolder(*letter);
        if (folder.isEmpty())
            return {};
        // "C:rest" is taken from the drive's root; mid(2) leaves "rest" or "\rest", and either
        // splits to the same components.
        return resolveBelow(folder, splitComponents(p.mid(2)));
    }

    // "\rest": from the root of the current folder's drive.
    const QString current = QDir::currentPath();
    if (p.startsWith(QLatin1Char('\\'))) {
        const QString currentWin = toWindows(current);
        const auto letter = Drives::letterOf(currentWin);
        // When the current folder lies on no drive, drive C's root is used.
        const QString folder = driveFolder(letter ? *letter : QChar(QLatin1Char('C')));
        if (folder.isEmpty())
            return {};
        return resolveBelow(folder, splitComponents(p));
    }

    // Relative: from the current folder; ".." climbs up to the drive's root
    // when the current folder lies on a drive, else up to "/".
    const QString currentWin = toWindows(current);
    // A current folder under a drive or share is rewritten in Windows form and resolved again, so
    // ".." stops at that drive's or share's root rather than at "/".
    if (!isNative(currentWin))
        return toNative(currentWin + QLatin1Char('\\') + p);
    // Otherwise the current folder's own components are walked from "/" too, so they also get the
    // case-insensitive lookup.
    return resolveBelow(QStringLiteral("/"), splitComponents(current) + splitComponents(p));
}

QString toWindows(const QString &nativePath)
{
    if (!isNative(nativePath))
        return nativePath;
    // cleanPath removes ".", ".." and doubled slashes so the prefix comparisons below line up with
    // the cleaned folders.
    const QString clean = QDir::cleanPath(nativePath);
    auto under = [&](const QString &folder, QString *rest) {
        const QString f = QDir::cleanPath(folder);
        if (clean == f) {
            rest->clear();
            return true;
        }
        // The trailing slash keeps folder "/m/C" from matching "/m/Co/x".
        const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
        if (clean.startsWith(prefix)) {
            *rest = clean.mid(prefix.size());
            return true;
        }
        return false;
    };
    // The deepest drive wins (a removable drive may live below C:'s folder).
    QString best, bestRest;
    int bestLength = -1;
    for (const DriveInfo &d : Drives::list()) {
        QString rest;
        // Strict ">" keeps the first of equal lengths, and drives are scanned before shares, so a
        // drive wins over a share on the same folder.
        if (!d.folder.isEmpty() && under(d.folder, &rest) && d.folder.size() > bestLength) {
            best = d.root();
            bestRest = rest;
            bestLength = d.folder.size();
        }
    }
    for (const ShareInfo &s : Drives::shares()) {
        QString rest;
        if (under(s.folder, &rest) && s.folder.size() > bestLength) {
            best = s.unc + QLatin1Char('\\');
            bestRest = rest;
            bestLength = s.folder.size();
        }
    }
    if (bestLength < 0)
        return nativePath;
    QString out = best + QString(bestRest).replace(QLatin1Char('/'), QLatin1Char('\\'));
    // A share's root gives "\\SERVER\share" without trailing backslash, while a drive's root keeps
    // "X:\".
    if (out.endsWith(QLatin1Char('\\')) && out.startsWith(QLatin1String("\\\\")))
        out.chop(1);
    return out;
}

QString resolveIn(const QString &nativeFolder, const QString &relativePath)
{
    return resolveBelow(QDir::cleanPath(nativeFolder), splitComponents(relativePath));
}

QString currentFolder()
{
    return toWindows(QDir::currentPath());
}

} // namespace tlm::machine::Paths
