/*
 * Writes and reads shell links as desktop-entry files. save quotes the target and each argument of
 * the command-line tail into one Exec line and escapes every string value. It writes the native
 * fields a desktop uses, plus a verbatim copy of every ShellLink field under prefixed extension
 * keys, then replaces the file atomically and marks it executable. load accepts a file only when
 * its first line is the group header, and rebuilds the struct from the extension keys alone, so
 * the native fields are never read back.
 */
#include "platform/machine/ShellLink.h"

#include "platform/machine/BackslashEscapes.h"
#include "platform/machine/Paths.h"
#include "platform/machine/Process.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tlm::machine {

namespace {

// load accepts a file only when this header is its first line, after trimming.
const char kGroup[] = "[Desktop Entry]";

// Escapes of a desktop-entry string value.
QString escapeValue(const QString &text)
{
    // A character that appendBackslashEscape handles gets its escape; any other character is
    // copied as is.
    QString out;
    for (const QChar c : text)
        if (!appendBackslashEscape(out, c))
            out += c;
    // Only a leading space becomes \s, so it is not lost as padding after '='. Inner spaces stay
    // as they are.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

QString unescapeValue(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // A backslash as the last character has nothing after it and is kept literally. Otherwise
        // the pair is decoded: \s becomes a space, and any other letter goes through
        // unescapedLetter.
        if (text[i] != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const QChar e = text[++i];
        out += e == QLatin1Char('s') ? QChar(QLatin1Char(' ')) : unescapedLetter(e);
    }
    return out;
}

// One argument of an Exec line, quoted when it holds a reserved character.
QString execArgument(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is always quoted, so it still counts as an argument.
    bool needsQuotes = arg.isEmpty();
    for (const QChar c : arg)
        if (reserved.contains(c))
            needsQuotes = true;
    QString out;
    for (const QChar c : arg) {
        if (needsQuotes &&
            (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        out += c;
    }
    // A '%' is doubled whether or not the argument is quoted, because Exec reserves '%' for field
    // codes. For example, 50% becomes 50%%.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return needsQuotes ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

// Keeps the given text when Paths::toNative returns empty, so a field that is set never comes out
// empty.
QString nativeOrGiven(const QString &path)
{
    const QString native = Paths::toNative(path);
    return native.isEmpty() ? path : native;
}

// These spellings are the ones load matches; load reads any other text as Normal.
QString showStateName(LinkShowState state)
{
    switch (state) {
    case LinkShowState::Normal:
        return QStringLiteral("Normal");
    case LinkShowState::Maximized:
        return QStringLiteral("Maximized");
    case LinkShowState::MinimizedNoActivate:
        return QStringLiteral("MinimizedNoActivate");
    }
    return {};
}

} // namespace

bool ShellLink::save(const QString &linkPath, QString *error) const
{
    const QString native = Paths::toNative(linkPath);
    // Fails before writing when the path has no native form or its parent folder is missing; no
    // folder is created.
    if (native.isEmpty() || !QFileInfo(QFileInfo(native).absolutePath()).isDir()) {
        if (error)
            *error = QStringLiteral("Répertoire du raccourci introuvable : %1").arg(linkPath);
        return false;
    }
    QStringList exec{execArgument(nativeOrGiven(target))};
    // A placeholder program name "x " is put in front so that the tail is parsed as arguments
    // only, and mid(1) drops it again.
    const QStringList args = splitCommandLine(QStringLiteral("x ") + arguments).mid(1);
    for (const QString &a : args)
        exec << execArgument(a);

    QStringList lines;
    lines << QString::fromLatin1(kGroup) << QStringLiteral("Type=Application") << QStringLiteral("Version=1.0");
    // The Name is the file name without its last suffix, so "Setup.lnk" is shown as "Setup".
    lines << QStringLiteral("Name=") + escapeValue(QFileInfo(native).completeBaseName());
    if (!description.isEmpty())
        lines << QStringLiteral("Comment=") + escapeValue(description);
    // The joined Exec line is escaped again as a string value, so a backslash that execArgument
    // added is doubled once more in the file.
    lines << QStringLiteral("Exec=") + escapeValue(exec.join(QLatin1Char(' ')));
    if (!workingFolder.isEmpty())
        lines << QStringLiteral("Path=") + escapeValue(nativeOrGiven(workingFolder));
    if (!iconFile.isEmpty())
        lines << QStringLiteral("Icon=") + escapeValue(nativeOrGiven(iconFile));
    lines << QStringLiteral("Terminal=false");
    // Every field is written, even an empty one, and escaped only by escapeValue. Numbers are
    // written in decimal. This keeps the Windows-form values through a save and load.
    lines << QStringLiteral("X-Telmora-Description=") + escapeValue(description)
          << QStringLiteral("X-Telmora-Target=") + escapeValue(target)
          << QStringLiteral("X-Telmora-Arguments=") + escapeValue(arguments)
          << QStringLiteral("X-Telmora-WorkingFolder=") + escapeValue(workingFolder)
          << QStringLiteral("X-Telmora-IconFile=") + escapeValue(iconFile)
          << QStringLiteral("X-Telmora-IconIndex=%1").arg(iconIndex)
          << QStringLiteral("X-Telmora-ShowState=") + showStateName(showState)
          << QStringLiteral("X-Telmora-HotKey=%1").arg(hotKey);

    // QSaveFile writes to a temporary file and replaces the link only on commit. A failed write
    // therefore leaves any earlier link untouched, and errorString reports the failing step.
    QSaveFile out(native);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // Desktops start only entries marked executable.
    QFile::setPermissions(native, QFile::permissions(native) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

std::optional<ShellLink> ShellLink::load(const QString &linkPath)
{
    QFile file(Paths::toNative(linkPath));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read; anything beyond that is ignored.
    const QStringList lines = QString::fromUtf8(file.read(1 << 20)).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String(kGroup))
        return std::nullopt;
    ShellLink link;
    bool found = false;
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        // A line is used only if it starts with the 10-character prefix and has a name before its
        // first '='. Because only the first '=' splits the line, a value may itself contain '='.
        if (eq <= 0 || !line.startsWith(QLatin1String("X-Telmora-")))
            continue;
        const QString key = line.left(eq).mid(10);
        const QString value = unescapeValue(line.mid(eq + 1));
        // Any prefixed line sets found, even one with an unknown key. A file holding only such
        // lines therefore loads as a link with default fields.
        found = true;
        if (key == QLatin1String("Description"))
            link.description = value;
        else if (key == QLatin1String("Target"))
            link.target = value;
        else if (key == QLatin1String("Arguments"))
            link.arguments = value;
        else if (key == QLatin1String("WorkingFolder"))
            link.workingFolder = value;
        else if (key == QLatin1String("IconFile"))
            link.iconFile = value;
        else if (key == QLatin1String("IconIndex"))
            link.iconIndex = value.toInt();
        else if (key == QLatin1String("HotKey"))
            link.hotKey = quint16(value.toUInt());
        else if (key == QLatin1String("ShowState"))
            link.showState = value == QLatin1String("Maximized")             ? LinkShowState::Maximized
                             : value == QLatin1String("MinimizedNoActivate") ? LinkShowState::MinimizedNoActivate
                                                                             : LinkShowState::Normal;
    }
    // A desktop entry with no extension keys, such as one not written by save, is not taken for a
    // link.
    if (!found)
        return std::nullopt;
    return link;
}

} // namespace tlm::machine
