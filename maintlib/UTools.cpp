/*
 * Implements the maintenance utilities declared in the header: sorted and counted string lists,
 * version numbers, file scans, text and Windows-form path helpers, file I/O, temporary names,
 * registry and environment macros, and drive queries. Paths stay in Windows form through the text
 * helpers. NativePath turns them into native paths only when a file or folder is touched, and
 * WindowsPath turns chosen native paths back. A TFileList scan fills its entries and a per-folder
 * TDirList together, so Clear empties both. Drives, path translation, version information and
 * processes are handled by the machine layer included further down.
 */
#include "maintlib/UTools.h"

#include "platform/base/TextFile.h"
#include "platform/base/Win1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace maint {

// Declared here because NativePath, defined before it, needs the machine-layer translation defined
// in the last section.
static QString MachineNativePath(const QString &path);

// ---------------------------------------------------------------------------
// Lists

int TSortedStringList::Compare(const QString &a, const QString &b) const
{
    // Only the case rule differs between the two modes; no accent folding happens here, so
    // TListCpt folds its keys itself before they reach Find.
    return a.compare(b, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool TSortedStringList::Find(const QString &s, int &index) const
{
    // Binary search: it relies on m_items being kept in Compare order, which Add preserves by
    // inserting at the index Find reports.
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = Compare(m_items.at(mid), s);
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // On a miss lo is where s would go to keep the order; e.g. items A, C and s = B: mid 0 gives
    // lo = 1, mid 1 gives hi = 0, so index = 1.
    index = lo;
    return false;
}

int TSortedStringList::IndexOf(const QString &s) const
{
    int i = 0;
    return Find(s, i) ? i : -1;
}

int TSortedStringList::Add(const QString &s)
{
    int i = 0;
    // A duplicate is not inserted and the index of the string already present is returned, so the
    // caller can't tell a new entry from an old one.
    if (!Find(s, i))
        m_items.insert(i, s);
    return i;
}

QString TListCpt::Key(const QString &key) const
{
    // Case-sensitive lists keep keys as given; other lists fold accents and case, so "été" and
    // "ETE" share one counter.
    return m_caseSensitive ? key : UpperNoAccent(key);
}

int TListCpt::Add(const QString &key, qint64 amount)
{
    const QString k = Key(key);
    int i = 0;
    // m_counters is kept parallel to m_items: each insertion or removal in one is made at the same
    // index in the other, as Delete and Clear also do.
    if (Find(k, i)) {
        m_counters[i] += amount;
    } else {
        m_items.insert(i, k);
        m_counters.insert(i, amount);
    }
    return i;
}

qint64 TListCpt::CounterOf(const QString &key) const
{
    // The key is folded as in Add; without this, a lookup in a case-insensitive list would miss
    // keys that were stored folded.
    const int i = IndexOf(Key(key));
    return i < 0 ? 0 : m_counters.at(i);
}

static int FieldValue(const QStringList &parts, int i)
{
    // A missing part, or one that is not an integer, reads as 0, so "5.x.1" gives 5, 0, 1, 0.
    if (i >= parts.size())
        return 0;
    bool ok = false;
    const int v = parts.at(i).trimmed().toInt(&ok);
    return ok ? v : 0;
}

void TNumVersion::SetText(const QString &text)
{
    // Parts past the fourth are ignored; "5.2" gives 5, 2, 0, 0 and an empty text gives all zeros.
    const QStringList parts = text.trimmed().split('.');
    Major = FieldValue(parts, 0);
    Minor = FieldValue(parts, 1);
    Release = FieldValue(parts, 2);
    Build = FieldValue(parts, 3);
}

QString TNumVersion::Text() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
}

// ---------------------------------------------------------------------------
// File lists

quint32 DateTimeToFileDate(const QDateTime &dt)
{
    const QDateTime l = dt.toLocalTime();
    const QDate d = l.date();
    const QTime t = l.time();
    // Outside the 7-bit year range (1980 to 2107) the packed value is 0, which FileDateToDateTime
    // turns into an invalid moment because month and day then read as 0.
    if (d.year() < 1980 || d.year() > 2107)
        return 0;
    // Layout: year-1980 in bits 25-31, month in 21-24, day in 16-20, hour in 11-15, minute in 5-10
    // and seconds/2 in 0-4; e.g. 10:30:47 packs as 10<<11 | 30<<5 | 23 and reads back as 10:30:46.
    return (quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) | (quint32(d.day()) << 16) |
           (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) | quint32(t.second() / 2);
}

QDateTime FileDateToDateTime(quint32 v)
{
    // Unpacks the same bit fields; the result is a local time with even seconds only.
    const QDate d(int(v >> 25) + 1980, int((v >> 21) & 0x0F), int((v >> 16) & 0x1F));
    const QTime t(int((v >> 11) & 0x1F), int((v >> 5) & 0x3F), int(v & 0x1F) * 2);
    return QDateTime(d, t);
}

bool MatchesMask(const QString &name, const QString &mask)
{
    if (mask.isEmpty() || mask == "*" || mask == "*.*")
        return true;
    // "*.*" style masks also match names without a dot, as on Windows.
    QString m = mask;
    // e.g. "DATA.*" becomes "DATA*", which matches "DATA" and "DATA.INI" alike.
    if (m.endsWith(".*"))
        m.chop(2), m += QStringLiteral("*");
    const QString re = QRegularExpression::wildcardToRegularExpression(m);
    // wildcardToRegularExpression anchors the pattern, so the whole name must match, not just a
    // part of it.
    return QRegularExpression(re, QRegularExpression::CaseInsensitiveOption).match(name).hasMatch();
}

// The root always ends with a backslash so that folder + name builds full names; an empty mask
// falls back to "*.*".
TFileList::TFileList(const QString &root, int attrMask, const QString &fileMask)
    : m_root(IncludeBackslash(root)), m_attrMask(attrMask), m_fileMask(fileMask.isEmpty() ? "*.*" : fileMask)
{}

void TFileList::Scan(bool recursive)
{
    // Clear is overridden to empty m_dirs too, so a second Scan never keeps entries from the
    // first.
    Clear();
    m_recursive = recursive;
    ScanFolder(m_root);
}

void TFileList::ScanFolder(const QString &folder)
{
    // processEvents lets the label repaint during a long scan; any other queued events also run
    // here, in the middle of the scan.
    if (m_label) {
        m_label->setText(folder);
        QCoreApplication::processEvents();
    }
    // Entries keep the Windows form of the folder; the native form is used only to list the disk.
    const QString native = NativePath(folder);
    if (native.isEmpty())
        return; // unknown or not-ready drive: nothing to list
    QDir dir(native);
    // As a Windows file search: plain, read-only and archive files always;
    // hidden and system ones only when the mask asks for them.
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    if (m_attrMask & (faHidden | faSysFile))
        filters |= QDir::Hidden | QDir::System;
    const QFileInfoList files = dir.entryInfoList(filters, QDir::Name | QDir::IgnoreCase);
    // One TDirEntry per folder, added to m_dirs after its own files and before any sub-folder, so
    // parents come before their children.
    auto *dirEntry = new TDirEntry;
    dirEntry->Folder = folder;
    QDateTime latest;
    for (const QFileInfo &fi : files) {
        if (!MatchesMask(fi.fileName(), m_fileMask))
            continue;
        auto *e = new TFileEntry;
        e->Folder = folder;
        e->FileName = fi.fileName();
        e->DateTime = fi.lastModified();
        // The packed date is what SortByDate compares; a file dated outside 1980-2107 gets 0 and
        // sorts first.
        e->FileDate = DateTimeToFileDate(e->DateTime);
        e->Size = fi.size();
        e->Owner = this;
        Add(e);
        dirEntry->FileCount++;
        dirEntry->Size += e->Size;
        if (!latest.isValid() || e->DateTime > latest)
            latest = e->DateTime;
    }
    dirEntry->DateTime = latest.isValid() ? latest : QDateTime::currentDateTime();
    dirEntry->FileDate = DateTimeToFileDate(dirEntry->DateTime);
    m_dirs.Add(dirEntry);
    if (!m_recursive)
        return;
    // Sub-folders are listed with hidden ones whatever the attribute mask; folder links are left
    // out, so the recursion can't loop through a link.
    const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                                                 QDir::Name | QDir::IgnoreCase);
    // Sub-folder paths are built in Windows form with a trailing backslash, matching the form of
    // the root.
    for (const QFileInfo &fi : subs)
        ScanFolder(folder + fi.fileName() + "\\");
}

void TFileList::SortByName()
{
    Sort([](const TFileEntry *a, const TFileEntry *b) {
        // Compares upper-cased full names by the locale's rules; Sort is stable, so names that
        // compare equal keep their scan order.
        const int c = QString::localeAwareCompare(a->FullName().toUpper(), b->FullName().toUpper());
        return c < 0;
    });
}

void TFileList::SortByDate()
{
    // The packed value grows with time, so an integer comparison orders entries by date, to a
    // resolution of two seconds.
    Sort([](const TFileEntry *a, const TFileEntry *b) { return a->FileDate < b->FileDate; });
}

bool TFileList::DeleteEntry(int index)
{
    // The path is copied before Delete frees the entry.
    const QString path = Entry(index)->FullName();
    DeleteFile(path);
    // Success means the file is gone, whatever DeleteFile returned; a file that was already
    // missing still lets its entry be removed.
    if (FileExists(path))
        return false;
    Delete(index);
    return true;
}

// ---------------------------------------------------------------------------
// Text helpers

QString UpperNoAccent(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        // Only the lower-case accented letters listed below are folded; every other character,
        // upper-case accented ones included, goes through QChar::toUpper. Each input character
        // yields exactly one output character, which ReplaceAllText relies on.
        switch (c.unicode()) {
        case 0xE0:
        case 0xE2:
        case 0xE4:
            out += QChar('A');
            break; // à â ä
        case 0xE7:
            out += QChar('C');
            break; // ç
        case 0xE8:
        case 0xE9:
        case 0xEA:
        case 0xEB:
            out += QChar('E');
            break; // è é ê ë
        case 0xEE:
        case 0xEF:
            out += QChar('I');
            break; // î ï
        case 0xF4:
        case 0xF6:
            out += QChar('O');
            break; // ô ö
        case 0xF9:
        case 0xFB:
        case 0xFC:
            out += QChar('U');
            break; // ù û ü
        default:
            out += c.toUpper();
        }
    }
    return out;
}

QString UpperCase(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = c.toUpper();
    return out;
}

static bool IsBlankChar(QChar c)
{
    // Every control character, including tab, CR, LF and NUL, counts as blank along with the
    // space.
    return c.unicode() <= 0x20;
}

QString TrimText(const QString &s)
{
    int b = 0, e = int(s.size());
    while (b < e && IsBlankChar(s.at(b)))
        ++b;
    while (e > b && IsBlankChar(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

bool IsBlank(const QString &s)
{
    // An empty text counts as blank.
    for (const QChar c : s)
        if (!IsBlankChar(c))
            return false;
    return true;
}

bool IsDigits(const QString &s)
{
    // An empty text passes; only the ASCII digits 0-9 are accepted.
    for (const QChar c : s)
        if (c < QChar('0') || c > QChar('9'))
            return false;
    return true;
}

QString DefaultIfBlank(const QString &s, const QString &def)
{
    return IsBlank(s) ? def : s;
}

int LastPos(const QString &sub, const QString &s, bool ignoreCase)
{
    // An empty sub gives 0, the same result as not found.
    if (sub.isEmpty())
        return 0;
    const int i = int(s.lastIndexOf(sub, -1, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive));
    // lastIndexOf returns -1 when sub is absent, so +1 yields 0; e.g. LastPos("b", "abcb") = 4.
    return i + 1;
}

QString RightStr(const QString &s, int n)
{
    // A zero or negative n gives empty text; an n past the length gives the whole text.
    return n <= 0 ? QString() : s.right(n);
}

QString ReplaceAllText(const QString &s, const QString &from, const QString &to, bool caseSensitive)
{
    // An empty from would match at every position, so the text is returned unchanged.
    if (from.isEmpty())
        return s;
    if (caseSensitive) {
        QString out = s;
        return out.replace(from, to, Qt::CaseSensitive);
    }
    // The folded copy has the same length as the text, so positions match.
    const QString us = UpperNoAccent(s);
    const QString uf = UpperNoAccent(from);
    QString out;
    int pos = 0;
    while (true) {
        // Searches the folded copies but copies from the original s, so untouched text keeps its
        // case and accents; e.g. replacing "café" with "thé" in "Un café, CAFE" gives "Un thé,
        // thé".
        const int i = int(us.indexOf(uf, pos));
        if (i < 0)
            break;
        out += s.mid(pos, i - pos);
        out += to;
        // Resumes after the match, so matches never overlap and the inserted text is never
        // searched again.
        pos = i + int(from.size());
    }
    out += s.mid(pos);
    return out;
}

QString SplitFirst(QString &text, QChar sep)
{
    // e.g. text " a : b:c" with ':' returns "a" and leaves "b:c" in text.
    const int i = int(text.indexOf(sep));
    if (i < 0) {
        const QString all = TrimText(text);
        text.clear();
        return all;
    }
    const QString first = TrimText(text.left(i));
    text = TrimText(text.mid(i + 1));
    return first;
}

QString IncludeBackslash(const QString &s)
{
    // A bare drive such as "C:" and an empty text are returned unchanged.
    if (s.isEmpty() || s.endsWith(':') || s.endsWith('\\'))
        return s;
    return s + QChar('\\');
}

QString ExcludeBackslash(const QString &s)
{
    if (s.endsWith('\\') || s.endsWith('/'))
        return s.left(s.size() - 1);
    return s;
}

static QString Decimal(double v, int decimals)
{
    // Uses a decimal comma: 1.5 with one decimal prints as "1,5".
    return QString::number(v, 'f', decimals).replace(QChar('.'), QChar(','));
}

QString SizeText(qint64 bytes)
{
    // Each unit is 1024 times the previous one, and the switch happens at 900 rather than 1024.
    // E.g. 5000 bytes gives "4,9 Ko", 500000 gives "488 Ko" and 1000000 (976.6 Ko) gives "1,0 Mo".
    double v = double(bytes) / 1024.0;
    if (v < 10.0)
        return Decimal(v, 1) + " Ko";
    if (v < 900.0)
        return Decimal(v, 0) + " Ko";
    v /= 1024.0;
    if (v < 900.0)
        return Decimal(v, 1) + " Mo";
    v /= 1024.0;
    if (v < 900.0)
        return Decimal(v, 2) + " Go";
    v /= 1024.0;
    return Decimal(v, 3) + " To";
}

QString ExpandEnvMacros(const QString &s)
{
    QString out;
    int pos = 0;
    while (true) {
        // Each {%NAME%} is replaced by that environment variable, and an unset variable by empty
        // text; e.g. "{%TEMP%}\log" with TEMP set to X gives "X\log".
        const int b = int(s.indexOf("{%", pos));
        if (b < 0)
            break;
        const int e = int(s.indexOf("%}", b + 2));
        // An unclosed "{%" ends the expansion; it and everything after it are copied as they
        // stand.
        if (e < 0)
            break;
        out += s.mid(pos, b - pos);
        out += qEnvironmentVariable(s.mid(b + 2, e - b - 2).toLocal8Bit().constData());
        pos = e + 2;
    }
    return out + s.mid(pos);
}

QString QuoteSql(const QString &s)
{
    QString out = s;
    // Only doubles single quotes ("l'eau" becomes "l''eau"); the caller adds the enclosing quotes.
    return out.replace(QChar('\''), QStringLiteral("''"));
}

QString CountText(qint64 n, const QString &noun)
{
    QString w = noun;
    // Each '@' in noun becomes "s" from 2 up: (3, "fichier@") gives "3 fichiers", while 0 and 1
    // keep the singular.
    w.replace(QChar('@'), n >= 2 ? QStringLiteral("s") : QString());
    return QString::number(n) + QChar(' ') + w;
}

double TextToFloat(const QString &s, double def)
{
    QString t = TrimText(s);
    // A decimal comma is accepted, so "1,5" reads as 1.5; a text with both a dot and a comma, such
    // as "1.234,5", does not parse and gives def.
    t.replace(QChar(','), QChar('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : def;
}

// Windows-form paths: "\" and "/" both separate.
static int LastSeparator(const QString &path)
{
    for (int i = int(path.size()) - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        // A colon counts only at index 1, so "C:x.txt" splits into "C:" and "x.txt".
        if (c == '\\' || c == '/' || (c == ':' && i == 1))
            return i;
    }
    return -1;
}

QString ExtractFilePath(const QString &path)
{
    return path.left(LastSeparator(path) + 1);
}
QString ExtractFileName(const QString &path)
{
    return path.mid(LastSeparator(path) + 1);
}

QString ExtractFileExt(const QString &path)
{
    const QString name = ExtractFileName(path);
    // The dot is looked for in the name only, so a.d\file has no extension and "x.tar.gz" gives
    // ".gz".
    const int i = int(name.lastIndexOf('.'));
    return i < 0 ? QString() : name.mid(i);
}

QString ChangeFileExt(const QString &path, const QString &ext)
{
    const QString name = ExtractFileName(path);
    const int i = int(name.lastIndexOf('.'));
    // ext is appended as given, dot included: (a\b.txt, ".bak") gives a\b.bak, and a name without
    // a dot simply gains ext.
    const QString base = ExtractFilePath(path) + (i < 0 ? name : name.left(i));
    return base + ext;
}

QString ExtractFileDrive(const QString &path)
{
    // A letter drive gives its first two characters; a UNC path gives \\SERVER\VOL, or the whole
    // path when it has no separator after the volume.
    if (path.size() >= 2 && path.at(1) == ':' && path.at(0).isLetter())
        return path.left(2);
    if (path.startsWith("\\\\")) {
        // \\SERVER\VOL
        const int s1 = int(path.indexOf('\\', 2));
        if (s1 < 0)
            return path;
        const int s2 = int(path.indexOf('\\', s1 + 1));
        return s2 < 0 ? path : path.left(s2);
    }
    return {};
}

bool ReadTextLines(const QString &path, QStringList &lines)
{
    lines.clear();
    // lines is cleared first, so it is also empty after a failed open.
    QFile f(NativePath(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = tlm::base::decodeText(f.readAll());
    if (text.isEmpty())
        return true;
    lines = text.split('\n');
    // A final line ending produces one empty trailing piece, which is dropped here; an empty line
    // before it stays in the list.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return true;
}

namespace {
QByteArray crlfLines(const QStringList &lines)
{
    QByteArray data;
    for (const QString &l : lines)
        data += tlm::base::win1252::encode(l) + "\r\n";
    return data;
}
} // namespace

bool WriteLogLines(const QString &path, const QStringList &lines)
{
    const QByteArray data = crlfLines(lines);
    QFile f(NativePath(path));
    // The target is truncated and written in place, with no temporary copy.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

bool WriteTextLines(const QString &path, const QStringList &lines)
{
    const QByteArray data = crlfLines(lines);
    // QSaveFile writes to a temporary file; an early return discards it, and only commit replaces
    // the target.
    QSaveFile f(NativePath(path));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(data) != data.size())
        return false;
    return f.commit();
}

// ---------------------------------------------------------------------------
// Versions

QString FileVersionText(const QString &file, bool withBuild, const QString &prefix)
{
    QString v = TrimText(FileVersionValue("FileVersion", file, "?.?.?.?"));
    if (!prefix.isEmpty() && v.startsWith(prefix, Qt::CaseInsensitive))
        v = TrimText(v.mid(prefix.size()));
    if (withBuild) {
        QStringList parts = v.split('.');
        // Missing parts are padded with "0": "5.2" gives "5.2.0 (build 0)".
        while (parts.size() < 4)
            parts << "0";
        return parts.at(0) + "." + parts.at(1) + "." + parts.at(2) + " (build " + parts.at(3) + ")";
    }
    const int i = int(v.lastIndexOf('.'));
    return i < 0 ? v : v.left(i);
}

int CompareVersion(const QString &a, const QString &b, bool withBuild)
{
    if (a == b)
        return 0;
    const TNumVersion va(a), vb(b);
    if (va.Major != vb.Major)
        return va.Major - vb.Major;
    if (va.Minor != vb.Minor)
        return va.Minor - vb.Minor;
    if (va.Release != vb.Release)
        return va.Release - vb.Release;
    // The result is the difference of the fields, e.g. 3 for 5.9 against 5.6, so its sign gives
    // the order.
    return withBuild ? va.Build - vb.Build : 0;
}

} // namespace maint

// ---------------------------------------------------------------------------
// Machine

#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace maint {

QString NativePath(const QString &path)
{
    // In a native absolute path, backslashes are only turned into slashes and the path is
    // normalised; any other path goes through the machine layer.
    if (path.startsWith('/')) {
        QString p = path;
        p.replace('\\', '/');
        return QDir::cleanPath(p);
    }
    return MachineNativePath(path);
}

bool FileExists(const QString &path)
{
    const QFileInfo fi(NativePath(path));
    // A folder of that name does not count as a file.
    return fi.exists() && !fi.isDir();
}

bool DirectoryExists(const QString &path)
{
    return QFileInfo(NativePath(path)).isDir();
}

bool ForceDirectories(const QString &path)
{
    if (IsBlank(path))
        return false;
    // mkpath also succeeds when the folder already exists; a blank path has already been refused
    // above.
    return QDir().mkpath(NativePath(ExcludeBackslash(path)));
}

bool DeleteFile(const QString &path)
{
    return QFile::remove(NativePath(path));
}

bool CopyFile(const QString &from, const QString &to, bool failIfExists)
{
    const QString src = NativePath(from);
    const QString dst = NativePath(to);
    const QFileInfo target(dst);
    // An existing folder at the target always fails, even when overwriting is allowed.
    if (target.exists() && (failIfExists || target.isDir()))
        return false;
    QFile in(src);
    if (!QFileInfo(src).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target under a temporary name and renamed over it
    // only once whole: a copy failing half-way leaves the old file as it was.
    QSaveFile out(dst);
    // Without the fallback, a folder where no temporary file can be made makes the copy fail
    // instead of writing over the target directly.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Copies in 1 MiB chunks; a read error or a short write cancels and leaves the target as it
    // was.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(chunk.constData(), n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    // Flushed before the file time is set, so no later buffered write changes the modification
    // time.
    if (!out.flush()) {
        out.cancelWriting();
        return false;
    }
    // As the system's copy: the source's permissions and modification time.
    out.setPermissions(in.permissions());
    out.setFileTime(in.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    return out.commit();
}

// 64-bit tick count in milliseconds (never wraps).
static quint64 TickCount64()
{
    using namespace std::chrono;
    // The steady clock never goes back, so successive calls give rising numbers.
    return quint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QString NewTempFolder(const QString &prefix)
{
    const QString temp = IncludeBackslash(TempFolder());
    quint64 tick = TickCount64();
    // Up to 1000 successive tick values are tried; only a name collision moves on to the next one,
    // and any other error gives up at once.
    for (int attempt = 0; attempt < 1000; ++attempt, ++tick) {
        const QString folder = temp + prefix + QString::number(tick);
        const QByteArray native = QFile::encodeName(NativePath(folder));
        // mkdir fails on any existing path, links included: the folder is ours.
        if (::mkdir(native.constData(), 0700) == 0)
            return folder;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

QString TempFileName(const QString &folder, const QString &prefix)
{
    const QString base = IncludeBackslash(folder) + prefix;
    // Starts from the low 16 bits of the tick and walks all 65536 four-hex-digit names, wrapping
    // after FFFF; e.g. n = 0x3A gives prefix + "003A.tmp".
    quint64 n = TickCount64() & 0xFFFF;
    for (int attempt = 0; attempt < 65536; ++attempt, n = (n + 1) & 0xFFFF) {
        const QString name = base + QString::number(n, 16).toUpper().rightJustified(4, '0') + ".tmp";
        const QByteArray native = QFile::encodeName(NativePath(name));
        // O_EXCL makes the existence check and the creation one step, and with O_NOFOLLOW an
        // existing link also fails with EEXIST; the file is left created and empty.
        const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

QString ComputerName()
{
    return tlm::machine::Machine::computerName().left(15);
}
QString WindowsUserName()
{
    return tlm::machine::Machine::userName();
}

// Removes a native path without following links.
static bool RemoveTree(const QByteArray &path, bool clearReadOnly)
{
    struct stat st;
    // lstat examines a link itself rather than its target; a path that is already missing counts
    // as removed.
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.constData()) == 0;
    if (clearReadOnly)
        ::chmod(path.constData(), st.st_mode | S_IRWXU);
    bool ok = true;
    if (DIR *d = ::opendir(path.constData())) {
        while (dirent *e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name == "." || name == "..")
                continue;
            // RemoveTree runs before ok is tested, so every entry is attempted even after a
            // failure.
            ok = RemoveTree(path + "/" + name, clearReadOnly) && ok;
        }
        ::closedir(d);
    }
    // rmdir fails when anything remains, including when the folder could not be opened for
    // listing.
    return ::rmdir(path.constData()) == 0 && ok;
}

bool DeleteFolderTree(const QString &folder, bool clearReadOnly)
{
    if (IsBlank(folder))
        return false;
    const QByteArray native = QFile::encodeName(NativePath(ExcludeBackslash(folder)));
    // An empty native path and the filesystem root are refused.
    if (native.isEmpty() || native == "/")
        return false;
    return RemoveTree(native, clearReadOnly);
}

static bool HoldsFile(const QString &nativeFolder)
{
    QDir dir(nativeFolder);
    // Hidden and system files count, and so do links to files; folder links are not walked.
    if (!dir.entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty())
        return true;
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        if (HoldsFile(dir.filePath(sub)))
            return true;
    return false;
}

bool RemoveEmptyFolders(const QString &folder)
{
    QString native = NativePath(ExcludeBackslash(folder));
    const QString machineRoot = QDir::cleanPath(tlm::machine::Machine::root());
    // Never climbs to a drive's root or out of the machine.
    while (!native.isEmpty() && native != "/" && QDir::cleanPath(native) != machineRoot &&
           !WindowsPath(native).endsWith(":\\")) {
        const QFileInfo fi(native);
        // A folder that is missing, a link, or holds a file ends the climb with true; only a
        // failed removal returns false.
        if (!fi.isDir() || fi.isSymLink() || HoldsFile(native))
            return true;
        if (!DeleteFolderTree(native))
            return false;
        // Moves to the parent; e.g. for C:\A\B\C where C is empty, B holds only C and A holds a
        // file, C and B are removed and A is kept.
        native = fi.absolutePath();
    }
    return true;
}

QString ExpandRegMacros(const QString &s)
{
    QString out;
    int pos = 0;
    while (true) {
        // Macro form {reg:ROOT\key\path,name}: the root ends at the first backslash, and the value
        // name follows the last comma.
        const int b = int(s.indexOf("{reg:", pos, Qt::CaseInsensitive));
        if (b < 0)
            break;
        const int e = int(s.indexOf('}', b));
        if (e < 0)
            break;
        QString body = s.mid(b + 5, e - b - 5);
        const int comma = int(body.lastIndexOf(','));
        const int slash = int(body.indexOf('\\'));
        // A malformed macro, an unknown root, an absent value or a read error stops the expansion;
        // that macro and all text after it are kept literally.
        if (comma < 0 || slash < 0 || slash > comma)
            break;
        const auto root = tlm::machine::rootKeyFromName(body.left(slash));
        const QString rootName = body.left(slash).toUpper();
        // The root must be known to the machine layer and also be one of these five short names.
        if (!root || !(rootName == "HKCR" || rootName == "HKCU" || rootName == "HKLM" || rootName == "HKU" ||
                       rootName == "HKCC"))
            break;
        const QString key = body.mid(slash + 1, comma - slash - 1);
        const QString name = body.mid(comma + 1);
        tlm::machine::Registry reg(*root, tlm::machine::Registry::Access::ReadOnly);
        if (!reg.openKeyReadOnly("\\" + key) || !reg.valueExists(name))
            break;
        QString value;
        try {
            value = reg.readString(name);
        } catch (const tlm::machine::RegistryError &) {
            break;
        }
        out += s.mid(pos, b - pos) + value;
        pos = e + 1;
        // A separator right after the macro is dropped when the value ends with it.
        if (pos < s.size() && (s.at(pos) == '\\' || s.at(pos) == '/') && value.endsWith(s.at(pos)))
            ++pos;
    }
    return out + s.mid(pos);
}

bool BrowseFolder(const QString &title, QString &folder)
{
    // The dialog starts in the folder only when it exists; on cancel, folder is left unchanged.
    const QString start = DirectoryExists(folder) ? NativePath(folder) : QString();
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    // The chosen native folder is returned in Windows form.
    folder = WindowsPath(chosen);
    return true;
}

} // namespace maint

// ---------------------------------------------------------------------------
// Drives, programs and versions of the machine layer

#include "platform/machine/Drives.h"
#include "platform/machine/Paths.h"
#include "platform/machine/Process.h"
#include "platform/machine/SystemFolders.h"
#include "platform/machine/VersionInfo.h"

namespace maint {

using tlm::machine::Drives;

static QString MachineNativePath(const QString &path)
{
    return tlm::machine::Paths::toNative(path);
}

QString WindowsPath(const QString &nativePath)
{
    return tlm::machine::Paths::toWindows(nativePath);
}

QString TempFolder()
{
    return tlm::machine::SystemFolders::path(tlm::machine::SystemFolder::Temp);
}

QString SystemFolder()
{
    // Unlike TempFolder, this path is returned with a trailing backslash.
    return IncludeBackslash(tlm::machine::SystemFolders::path(tlm::machine::SystemFolder::System));
}

int DriveType(const QString &drive)
{
    const auto letter = Drives::letterOf(drive);
    // A drive whose letter can't be read gives 0.
    return letter ? int(Drives::type(*letter)) : 0;
}

QStringList ListDrives(int driveType, const QString &server)
{
    QStringList out;
    const QString wanted = TrimText(server).toUpper();
    for (const tlm::machine::DriveInfo &d : Drives::list()) {
        // Drives without a root folder or of unknown type are never listed.
        if (d.type == tlm::machine::DriveType::NoRootDir || d.type == tlm::machine::DriveType::Unknown)
            continue;
        if (driveType != 0 && int(d.type) != driveType)
            continue;
        if (!wanted.isEmpty()) {
            QString rest = ServerVolumePath(d.name());
            // ServerVolumePath changes only mapped drives, so a result that still starts with the
            // drive name means not remote and is skipped. E.g. F: mapped to \\SRV1\DATA yields
            // SRV1:DATA:, and its first part is compared upper-cased with server.
            if (rest.startsWith(d.name(), Qt::CaseInsensitive) || SplitFirst(rest, ':').toUpper() != wanted)
                continue;
        }
        out << d.name();
    }
    return out;
}

QString ExpandUNC(const QString &path)
{
    const auto letter = Drives::letterOf(path);
    // Only paths that start with a known drive letter and a colon are expanded; UNC and relative
    // paths come back unchanged.
    if (!letter || path.size() < 2 || path.at(1) != ':')
        return path;
    const auto info = Drives::drive(*letter);
    if (!info || info->type != tlm::machine::DriveType::Remote || info->remote.isEmpty())
        return path;
    const bool bare = path.size() == 2;
    // e.g. with F: mapped to \\SRV\VOL, F:\dir\x gives \\SRV\VOL\dir\x, F:x gives \\SRV\VOL\x, and
    // a bare F: gives \\SRV\VOL with no trailing separator.
    QString rest = bare ? QStringLiteral("\\") : path.mid(2);
    if (!rest.startsWith('\\') && !rest.startsWith('/'))
        rest.prepend('\\');
    const QString unc = ExcludeBackslash(info->remote) + rest;
    return bare ? ExcludeBackslash(unc) : unc;
}

QString ServerVolumePath(const QString &path)
{
    const QString unc = ExpandUNC(path);
    if (!unc.startsWith("\\\\"))
        return path;
    const QString body = unc.mid(2);
    const int s1 = int(body.indexOf('\\'));
    if (s1 < 0)
        return path;
    const int s2 = int(body.indexOf('\\', s1 + 1));
    const QString server = body.left(s1);
    const QString volume = s2 < 0 ? body.mid(s1 + 1) : body.mid(s1 + 1, s2 - s1 - 1);
    const QString rest = s2 < 0 ? QString() : body.mid(s2);
    // \\SRV\VOL\dir becomes SRV:VOL:\dir and \\SRV\VOL becomes SRV:VOL:; a path that does not
    // expand to at least \\SERVER\VOL comes back as given.
    return server + ":" + volume + ":" + rest;
}

QString FileVersionValue(const QString &name, const QString &file, const QString &def)
{
    const QString path = file.isEmpty() ? QCoreApplication::applicationFilePath() : file;
    const auto info = tlm::machine::VersionInfo::read(path);
    return info ? info->value(name, def) : def;
}

bool RunProgram(const QString &commandLine, bool wait, bool processMessages, TWindowState state)
{
    Q_UNUSED(state); // windows of our programs open in their own state
    tlm::machine::RunOptions options;
    options.processEvents = processMessages;
    const QString line = TrimText(commandLine);
    // Without wait the program is started detached; only whether it started is returned, never its
    // exit code.
    const auto r =
        wait ? tlm::machine::Process::run(line, options) : tlm::machine::Process::startDetached(line, options);
    return r.started;
}

int RunAndWait(const QString &commandLine)
{
    const auto r = tlm::machine::Process::run(TrimText(commandLine));
    return r.started ? r.exitCode : -1;
}

} // namespace maint
