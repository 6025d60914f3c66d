#pragma once
// Zip files over libzip: deflate, traditional PKWARE password encryption,
// entries named relative to a base folder, kept file times and safe
// extraction.
//
// Entry names use "/" between folders; names written by Windows programs with
// "\" are read the same way. Names are compared without regard to case or
// separator, as Windows programs do (adding "TELMORA.GDB" replaces
// "telmora.gdb").

#include "platform/zip/GrowingFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct zip;
struct zip_source;

namespace tlm::zip {

struct ZipEntry
{
    int index = -1;
    QString name; // as stored, "\" turned into "/"
    qint64 size = 0;
    qint64 compressedSize = 0;
    int method = 0; // 0 stored, 8 deflated (zip format codes)
    bool encrypted = false;
    bool isDirectory = false;
    QDateTime time; // local time of the entry (DOS time, two-second steps)
    quint32 crc = 0;
};

enum class OpenMode {
    ReadOnly, // the archive must exist
    Create,   // open an existing archive or start a new one
    Truncate  // start a new archive, replacing any existing one when written
};

// Checks an entry name for extraction: refuses absolute names, drive
// letters ("C:"), ".." components and empty names. On success returns true
// and sets *relativePath to the cleaned relative path ("/" separators, "."
// and empty components dropped).
bool safeEntryPath(const QString &entryName, QString *relativePath);

class ZipArchive
{
public:
    ZipArchive();
    ~ZipArchive(); // unsaved changes are discarded
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool open(const QString &path, OpenMode mode = OpenMode::ReadOnly);
    bool isOpen() const { return m_zip != nullptr; }
    QString path() const { return m_path; }

    // Password to read encrypted entries and to encrypt the entries added
    // afterwards (traditional PKWARE encryption); empty: none. The password
    // is taken as Latin-1 bytes, as Windows programs of the suite use it.
    void setPassword(const QString &password);
    // Deflate level 1..9 for the entries added afterwards (0: 6, as zlib and Info-ZIP).
    void setCompressionLevel(int level) { m_level = level; }
    // Folder that relative names of addRelative / addFolder start from.
    void setBaseDirectory(const QString &dir) { m_baseDir = dir; }
    QString baseDirectory() const { return m_baseDir; }

    // Called while close() writes and while extractAll() / test() read, with
    // the fraction done (0..1); returning false cancels the operation (it then
    // fails as a failure would, leaving nothing half done).
    using Progress = std::function<bool(double fraction)>;
    void setProgress(Progress progress);
    bool wasCancelled() const { return m_cancelled; }

    QList<ZipEntry> entries() const;
    // Index of the entry of that name (case and separators folded), or -1.
    int indexOf(const QString &name) const;

    // Removes the entry of that name (case and separators folded) when there is
    // one; the archive is rewritten without it when closed.
    bool removeEntry(const QString &name);

    // Adds the file under entryName, replacing an entry of the same name. The
    // entry's time is the file's modification time. The file is read when the
    // archive is closed.
    bool addFile(const QString &filePath, const QString &entryName);
    // Adds a file compressed beforehand (GrowingFileDeflater) under
    // entryName: its deflated bytes are stored as they are (then encrypted
    // when a password is set). The entry's time is the source's.
    bool addDeflated(const DeflatedFile &file, const QString &entryName);
    // Adds the file named relative to the base folder, under that name.
    bool addRelative(const QString &relativeName);
    // Adds a folder of the base folder and everything below it (empty
    // relativeFolder: the whole base folder). Folders become entries too.
    bool addFolder(const QString &relativeFolder = {});

    // Writes the archive (libzip writes a temporary file beside it and renames
    // it over the old one, so a failure leaves the old archive whole) and
    // closes it. An archive left without entries is removed.
    bool close();
    void discard();

    // Extracts every entry below targetDir. Names are checked first: one
    // unsafe name fails the whole extraction before anything is written. Each
    // file is written under a temporary name and renamed in place only once
    // every entry has been read and checked (CRC, password), so a failure
    // leaves no extracted file behind. Links are never followed out of the
    // target (a folder on the way that is a link fails the extraction).
    // On success *written receives the absolute paths of the files written.
    bool extractAll(const QString &targetDir, QStringList *written = nullptr);

    // Extracts the one entry of that name (case and separators folded) below
    // targetDir, with the rules of extractAll checked on that entry alone: the
    // other entries are neither read nor checked. *writtenPath receives the
    // file's absolute path (empty for a folder entry).
    bool extractEntry(const QString &name, const QString &targetDir, QString *writtenPath = nullptr);

    // Reads every entry fully, checking the password and the CRC.
    bool test();
    // Reads one entry (name compared as indexOf does) into memory, checking
    // its CRC; for small entries such as a description file.
    bool readEntry(const QString &name, QByteArray *data);

    // The last failure: what failed (a path or an entry name), ": " and why, in
    // French ("C:/x/a.txt: disque plein", "../a.txt: nom d'entrée refusé").
    QString errorString() const { return m_error; }

private:
    struct ExtractItem
    {
        ZipEntry entry;
        QString relative; // checked by safeEntryPath
        QString finalPath;
        QString tempPath;
    };
    bool addSource(struct zip_source *src, const QString &entryName, const QDateTime &time);
    bool extractItems(const QString &targetDir, QList<ExtractItem> items, QStringList *written);
    bool fail(const QString &message);
    bool failZip(const QString &what);
    bool report(double fraction);
    void registerCallbacks();
    static void onLibzipProgress(struct ::zip *, double fraction, void *self);
    static int onLibzipCancel(struct ::zip *, void *self);
    Progress m_progress;
    bool m_cancelled = false;
    struct ::zip *m_zip = nullptr;
    QString m_path;
    QByteArray m_password;
    QString m_baseDir;
    int m_level = 0;
    QString m_error;
};

namespace testing {
// Makes extraction fail as a full disk does once that many more bytes are
// written (negative: never). For tests of the failure paths only.
void failWritesAfter(qint64 bytes);
} // namespace testing

// Opens the archive with the password and reads every entry.
bool testArchive(const QString &path, const QString &password, QString *error = nullptr);

// Checks an archive just written from the files of baseDir before they go:
// every entry reads back whole (CRC checked) and holds the same bytes as the
// file of that name below baseDir (size and CRC-32 of the file read anew).
bool verifyCopies(const QString &path, const QString &baseDir, QString *error = nullptr);

} // namespace tlm::zip
