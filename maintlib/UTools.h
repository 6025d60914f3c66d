// Shared utilities of the maintenance programs: owning lists, file lists,
// text, path, version and registry helpers, temporary folders.
//
// Paths handled here are in the Windows form the maintenance programs speak
// ("C:\WinAppli\x.ini", "\\SERVER\VOL\dir"); they are translated to native
// paths only when a file is touched (NativePath). Native absolute paths
// ("/...") are accepted as well.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLabel;

namespace maint {

// Failure of a maintenance operation, carrying one French message.
class EOrvand : public std::exception
{
public:
    explicit EOrvand(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Base of objects attached to string lists.
class TObject
{
public:
    virtual ~TObject() = default;
};

// ---------------------------------------------------------------------------
// Lists

// A list of objects that owns its items: clearing or destroying frees them.
template <class T>
class TXList
{
public:
    TXList() = default;
    TXList(const TXList &) = delete;
    TXList &operator=(const TXList &) = delete;
    virtual ~TXList() = default;

    int Count() const { return int(m_items.size()); }
    T *Items(int index) const { return m_items.at(std::size_t(index)).get(); }
    T *operator[](int index) const { return Items(index); }
    // Takes ownership; returns the index of the new item.
    int Add(T *item)
    {
        m_items.emplace_back(item);
        return Count() - 1;
    }
    void Insert(int index, T *item) { m_items.emplace(m_items.begin() + index, item); }
    int IndexOf(const T *item) const
    {
        for (int i = 0; i < Count(); ++i)
            if (m_items[std::size_t(i)].get() == item)
                return i;
        return -1;
    }
    // Frees the item.
    virtual void Delete(int index) { m_items.erase(m_items.begin() + index); }
    int Remove(const T *item)
    {
        const int i = IndexOf(item);
        if (i >= 0)
            Delete(i);
        return i;
    }
    // Gives the item back to the caller, who then owns it.
    T *Extract(int index)
    {
        T *item = m_items[std::size_t(index)].release();
        m_items.erase(m_items.begin() + index);
        return item;
    }
    virtual void Clear() { m_items.clear(); }
    // Stable sort; less(a, b) true when a goes before b.
    void Sort(const std::function<bool(const T *, const T *)> &less)
    {
        std::stable_sort(m_items.begin(), m_items.end(), [&](const std::unique_ptr<T> &a, const std::unique_ptr<T> &b) {
            return less(a.get(), b.get());
        });
    }
    // Iteration yields the items' pointers.
    class const_iterator
    {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit const_iterator(Base it) : m_it(it) {}
        T *operator*() const { return m_it->get(); }
        const_iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator!=(const const_iterator &o) const { return m_it != o.m_it; }
        bool operator==(const const_iterator &o) const { return m_it == o.m_it; }

    private:
        Base m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// A string list that owns the objects attached to its strings: Clear and
// Delete free them.
template <class T = TObject>
class TXStringList
{
public:
    TXStringList() = default;
    TXStringList(const TXStringList &) = delete;
    TXStringList &operator=(const TXStringList &) = delete;
    virtual ~TXStringList() = default;

    int Count() const { return int(m_items.size()); }
    const QString &Strings(int index) const { return m_items.at(std::size_t(index)).first; }
    void SetString(int index, const QString &s) { m_items.at(std::size_t(index)).first = s; }
    T *Objects(int index) const { return m_items.at(std::size_t(index)).second.get(); }
    // Takes ownership of the object (may be null).
    int AddObject(const QString &s, T *object = nullptr)
    {
        m_items.emplace_back(s, std::unique_ptr<T>(object));
        return Count() - 1;
    }
    int Add(const QString &s) { return AddObject(s, nullptr); }
    int IndexOf(const QString &s, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const
    {
        for (int i = 0; i < Count(); ++i)
            if (m_items[std::size_t(i)].first.compare(s, cs) == 0)
                return i;
        return -1;
    }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    void Clear() { m_items.clear(); }
    QStringList Texts() const
    {
        QStringList out;
        for (const auto &it : m_items)
            out << it.first;
        return out;
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<T>>> m_items;
};

// A sorted string list: each string once (adding a duplicate returns the
// index of the one present). Comparison ignores case unless told otherwise.
class TSortedStringList
{
public:
    explicit TSortedStringList(bool caseSensitive = false) : m_caseSensitive(caseSensitive) {}
    virtual ~TSortedStringList() = default;

    int Count() const { return int(m_items.size()); }
    const QString &Strings(int index) const { return m_items.at(index); }
    QString operator[](int index) const { return m_items.at(index); }
    // Index of the string (new or already present).
    virtual int Add(const QString &s);
    // true and the index when present; else false and the insertion index.
    bool Find(const QString &s, int &index) const;
    int IndexOf(const QString &s) const;
    virtual void Delete(int index) { m_items.removeAt(index); }
    virtual void Clear() { m_items.clear(); }
    const QStringList &List() const { return m_items; }
    bool CaseSensitive() const { return m_caseSensitive; }

protected:
    int Compare(const QString &a, const QString &b) const;
    QStringList m_items;
    bool m_caseSensitive;
};

// A counter per key. Keys are upper-cased with accent folding unless the
// list was created case-sensitive.
class TListCpt : public TSortedStringList
{
public:
    explicit TListCpt(bool caseSensitive = false) : TSortedStringList(caseSensitive) {}
    // Adds amount to the key's counter (created at that amount); returns its index.
    int Add(const QString &key) override { return Add(key, 1); }
    int Add(const QString &key, qint64 amount);
    qint64 Counter(int index) const { return m_counters.at(index); }
    // 0 for an unknown key.
    qint64 CounterOf(const QString &key) const;
    void Clear() override
    {
        TSortedStringList::Clear();
        m_counters.clear();
    }
    void Delete(int index) override
    {
        TSortedStringList::Delete(index);
        m_counters.removeAt(index);
    }

private:
    QString Key(const QString &key) const;
    QList<qint64> m_counters;
};

// A version number: four integers parsed from a dotted text (missing or
// non-numeric parts read as 0).
class TNumVersion
{
public:
    TNumVersion() = default;
    explicit TNumVersion(const QString &text) { SetText(text); }
    void SetText(const QString &text);
    QString Text() const;
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

// ---------------------------------------------------------------------------
// File lists

// Attribute bits of a file search.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

class TFileList;

// DOS packed date-time of a moment (local time), and back.
quint32 DateTimeToFileDate(const QDateTime &dt);
QDateTime FileDateToDateTime(quint32 fileDate);

class TFileEntry
{
public:
    QString Folder;   // with trailing backslash
    QString FileName; // name only
    quint32 FileDate = 0;
    QDateTime DateTime;
    qint64 Size = 0;
    TFileList *Owner = nullptr;
    QString FullName() const { return Folder + FileName; }
};

class TDirEntry
{
public:
    QString Folder;
    int FileCount = 0;
    quint32 FileDate = 0; // latest file date; the time of the scan when empty
    QDateTime DateTime;
    qint64 Size = 0;
};

class TDirList : public TXList<TDirEntry>
{};

class TFileList : public TXList<TFileEntry>
{
public:
    TFileList(const QString &root, int attrMask = faAnyFile & ~faDirectory, const QString &fileMask = "*.*");

    const QString &Root() const { return m_root; }
    const QString &FileMask() const { return m_fileMask; }
    int AttrMask() const { return m_attrMask; }
    bool Recursive() const { return m_recursive; }
    TDirList &Dirs() { return m_dirs; }
    // A label that shows the folder being scanned (not owned; may be null).
    void SetLabel(QLabel *label) { m_label = label; }

    // Lists the matching files of the root (never folders), one TDirEntry per
    // folder scanned, then each sub-folder when recursive. Clears the list
    // first. Links to folders are not followed.
    void Scan(bool recursive = false);
    void SortByName();
    void SortByDate();
    TFileEntry *Entry(int index) const { return Items(index); }
    // Deletes the file and removes its entry; false when the file stays.
    bool DeleteEntry(int index);
    void Clear() override
    {
        TXList<TFileEntry>::Clear();
        m_dirs.Clear();
    }

private:
    void ScanFolder(const QString &folder);
    QString m_root;
    int m_attrMask;
    QString m_fileMask;
    bool m_recursive = false;
    TDirList m_dirs;
    QLabel *m_label = nullptr;
};

// true when name matches a DOS wildcard mask ("*.*", "*.zip", "A?.txt"),
// ignoring case; "*.*" and "*" match every name.
bool MatchesMask(const QString &name, const QString &mask);

// ---------------------------------------------------------------------------
// Text helpers

QString UpperNoAccent(const QString &s);
// Upper-cases character by character (the length never changes).
QString UpperCase(const QString &s);
// Characters up to U+0020 count as blanks.
QString TrimText(const QString &s);
bool IsBlank(const QString &s);
bool IsDigits(const QString &s);
QString DefaultIfBlank(const QString &s, const QString &def);
// 1-based position of the last occurrence of sub in s; 0 if none.
int LastPos(const QString &sub, const QString &s, bool ignoreCase = false);
QString RightStr(const QString &s, int n);
QString ReplaceAllText(const QString &s, const QString &from, const QString &to, bool caseSensitive = false);
// Cuts text at the first sep: returns the trimmed part before it and leaves
// the trimmed rest in text; without sep returns the whole trimmed text and
// leaves text empty.
QString SplitFirst(QString &text, QChar sep);
QString IncludeBackslash(const QString &s);
QString ExcludeBackslash(const QString &s);
QString SizeText(qint64 bytes);
// Installer helpers.
QString ExpandEnvMacros(const QString &s);
QString QuoteSql(const QString &s);
QString CountText(qint64 n, const QString &noun);
// def when the text does not read as a number.
double TextToFloat(const QString &s, double def = 0.0);

// Windows-form path parts.
QString ExtractFilePath(const QString &path); // with trailing separator
QString ExtractFileName(const QString &path);
QString ExtractFileExt(const QString &path);   // with the dot
QString ExtractFileDrive(const QString &path); // "X:" or "\\SERVER\VOL", else empty
QString ChangeFileExt(const QString &path, const QString &ext);

// Lines of a text file (CRLF or LF), UTF-8 with or without a byte order
// mark when its bytes are valid UTF-8, else WIN1252; false when it cannot be
// read.
bool ReadTextLines(const QString &path, QStringList &lines);
// Writes lines each ended by CRLF in WIN1252, as the maintenance files are
// written, through a temporary file renamed over the target and forced to
// disk.
bool WriteTextLines(const QString &path, const QStringList &lines);
// The same text for a log or a work file that nothing reads after a crash:
// written straight, without waiting for the disk.
bool WriteLogLines(const QString &path, const QStringList &lines);

// ---------------------------------------------------------------------------
// Versions

// A value of the version information of a file (the running program when
// file is empty); def when absent.
QString FileVersionValue(const QString &name, const QString &file = {}, const QString &def = {});
// "FileVersion" (default "?.?.?.?") as major.minor.release + " (build " + build + ")"
// or, without build, cut before its last "."; a prefix before the version is removed.
QString FileVersionText(const QString &file = {}, bool withBuild = true, const QString &prefix = {});
// 0 for equal texts, else the difference of the first differing field,
// compared as numbers: major, minor, release, then build when asked.
int CompareVersion(const QString &a, const QString &b, bool withBuild = true);

// ---------------------------------------------------------------------------
// Machine

// Native path of a Windows-form path (or a native one).
QString NativePath(const QString &path);
// Windows form of a native path when it lies on a drive of the machine.
QString WindowsPath(const QString &nativePath);
// The system temporary folder.
QString TempFolder();
// Type of a drive ("X:"): DRIVE_FIXED, DRIVE_REMOTE, ...; 0 when unknown.
int DriveType(const QString &drive);
bool FileExists(const QString &path);
bool DirectoryExists(const QString &path);
bool ForceDirectories(const QString &path);
bool DeleteFile(const QString &path);
// Copies beside the target under a temporary name, then renames over it: on
// failure an existing target is left untouched. Keeps the source's
// permissions and modification time.
bool CopyFile(const QString &from, const QString &to, bool failIfExists);

enum TWindowState {
    wsNormal = 1,
    wsMinimized = 2,
    wsMaximized = 3,
    wsHidden = 0
};
// Starts a command line (trimmed, never through a shell); waits when asked,
// keeping windows painted unless told not to; true when started.
bool RunProgram(const QString &commandLine, bool wait = false, bool processMessages = true,
                TWindowState state = wsNormal);
// Runs a command line and waits; its exit code, -1 when it did not start.
int RunAndWait(const QString &commandLine);

// A new private folder (0700) in the system temporary folder named prefix +
// a 64-bit tick count; created atomically and never an existing path or
// link. Empty on failure.
QString NewTempFolder(const QString &prefix);
// A new, created, empty file in folder named prefix + a number; empty on failure.
QString TempFileName(const QString &folder, const QString &prefix);
QString ComputerName();
QString WindowsUserName();
// Deletes a folder's files and sub-folders, then the folder; links are
// removed, never followed. True when the folder is gone.
bool DeleteFolderTree(const QString &folder, bool clearReadOnly = false);
// Removes folder when it holds no file at any depth, then its parents while
// they are empty; false when a removal fails.
bool RemoveEmptyFolders(const QString &folder);
QString SystemFolder();

enum : int {
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5
};
// Drive letters "X:" present, optionally of one type (0 any) and of one server.
QStringList ListDrives(int driveType = 0, const QString &server = {});
QString ExpandUNC(const QString &path);
QString ServerVolumePath(const QString &path);
QString ExpandRegMacros(const QString &s);
bool BrowseFolder(const QString &title, QString &folder);

} // namespace maint
