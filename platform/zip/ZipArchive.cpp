/*
 * Wraps libzip for the suite's archives, turning its errors and errno values into French messages
 * kept in m_error. Changes made through ZipArchive are only written by close(), where the progress
 * and cancel callbacks run; dropping the object or calling discard() loses them. Entry names are
 * compared case-insensitively with slashes normalized, and every name is checked by safeEntryPath
 * before it is added or extracted. Extraction writes each file to a fresh temporary beside its
 * target, renames all of them only once every entry has been written, and undoes files and folders
 * on failure. testArchive and verifyCopies check a finished archive by decompressing it and
 * comparing against the files it came from.
 */
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <memory>

namespace tlm::zip {

namespace {

// One MiB, shared by extraction, readEntry, test and fileCrc for their reads.
constexpr qint64 kBufferSize = 1 << 20;

// Turns backslashes into slashes only; case and "./" are kept.
QString normalizedName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

// The key under which two names are the same entry.
QString nameKey(const QString &name)
{
    // Example: ".\\Docs\\A.TXT" becomes "./docs/a.txt", then "docs/a.txt"; "Dir/" becomes "dir",
    // so a folder entry and a file of the same name share a key. Only one trailing slash is
    // removed.
    QString n = normalizedName(name).toLower();
    while (n.startsWith(QLatin1String("./")))
        n.remove(0, 2);
    if (n.endsWith(QLatin1Char('/')))
        n.chop(1);
    return n;
}

// What the system said, in the user's words.
QString systemErrorText(int code)
{
    // Unknown codes keep their number so the message still says something.
    switch (code) {
    case ENOSPC:
        return QStringLiteral("disque plein");
    case EDQUOT:
        return QStringLiteral("quota disque dépassé");
    case EFBIG:
        return QStringLiteral("fichier trop volumineux");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case ENOENT:
        return QStringLiteral("fichier introuvable");
    case EROFS:
        return QStringLiteral("disque en lecture seule");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case ENOMEM:
        return QStringLiteral("mémoire insuffisante");
    default:
        return QStringLiteral("erreur système %1").arg(code);
    }
}

// libzip's errors, which it only knows in English.
QString zipErrorText(zip_error_t *err)
{
    // Codes that return early never get a system detail; the ones that break may have the errno
    // reason appended below.
    QString text;
    switch (zip_error_code_zip(err)) {
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("mot de passe incorrect");
    case ZIP_ER_NOPASSWD:
        return QStringLiteral("mot de passe requis");
    case ZIP_ER_NOZIP:
        return QStringLiteral("ce n'est pas un fichier zip");
    case ZIP_ER_INCONS:
        return QStringLiteral("archive endommagée");
    case ZIP_ER_CRC:
        return QStringLiteral("contenu endommagé (CRC incorrect)");
    case ZIP_ER_ZLIB:
        return QStringLiteral("contenu endommagé (décompression impossible)");
    case ZIP_ER_EOF:
        return QStringLiteral("archive tronquée");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("méthode de compression non prise en charge");
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("méthode de chiffrement non prise en charge");
    case ZIP_ER_MEMORY:
        return QStringLiteral("mémoire insuffisante");
    case ZIP_ER_CANCELLED:
        return QStringLiteral("opération annulée");
    case ZIP_ER_RDONLY:
        return QStringLiteral("archive en lecture seule");
    case ZIP_ER_EXISTS:
        return QStringLiteral("le fichier existe déjà");
    case ZIP_ER_NOENT:
        return QStringLiteral("fichier introuvable");
    case ZIP_ER_OPEN:
        text = QStringLiteral("ouverture impossible");
        break;
    case ZIP_ER_READ:
        text = QStringLiteral("erreur de lecture");
        break;
    case ZIP_ER_WRITE:
        text = QStringLiteral("erreur d'écriture");
        break;
    case ZIP_ER_SEEK:
        text = QStringLiteral("erreur de positionnement");
        break;
    case ZIP_ER_CLOSE:
        text = QStringLiteral("erreur à la fermeture");
        break;
    case ZIP_ER_TMPOPEN:
        text = QStringLiteral("création du fichier temporaire impossible");
        break;
    case ZIP_ER_RENAME:
        text = QStringLiteral("remplacement de l'archive impossible");
        break;
    case ZIP_ER_REMOVE:
        text = QStringLiteral("suppression impossible");
        break;
    default:
        text = QStringLiteral("erreur de la bibliothèque zip %1").arg(zip_error_code_zip(err));
        break;
    }
    // Example: ZIP_ER_WRITE with ENOSPC gives "erreur d'écriture (disque plein)".
    if (zip_error_system_type(err) == ZIP_ET_SYS && zip_error_code_system(err) != 0)
        text += QStringLiteral(" (") + systemErrorText(zip_error_code_system(err)) + QLatin1Char(')');
    return text;
}

// For the bare int code that zip_open reports, wrapped in a zip_error_t so both overloads share
// one table.
QString zipErrorText(int code)
{
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    const QString text = zipErrorText(&err);
    zip_error_fini(&err);
    return text;
}

// What stopped a write of an extracted file, as an errno value (EIO when the
// file does not tell); a full disk is what users meet most.
int writeErrorCode(const QFileDevice &file)
{
    // QFileDevice does not expose errno, so ResourceError is read as a full disk and
    // PermissionsError as EACCES.
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return ENOSPC;
    case QFileDevice::PermissionsError:
        return EACCES;
    default:
        return EIO;
    }
}

QString writeErrorText(int code)
{
    // EIO is also the fallback for an unknown cause, so it is shown as a plain write error.
    return code == EIO ? QStringLiteral("erreur d'écriture") : systemErrorText(code);
}

// Bytes that extraction may still write before failing as a full disk would
// (tests only; negative: no limit).
qint64 g_writeBudget = -1;

// 0 when the bytes are written, else the errno value of the failure.
int writeChunk(QFile &out, const char *data, qint64 size)
{
    // Test budget: writes what still fits and then reports ENOSPC, leaving a partial file as a
    // real full disk would. With a budget of 100 and a chunk of 250, 100 bytes are written and the
    // budget drops to 0, so every later chunk fails at once.
    if (g_writeBudget >= 0) {
        if (g_writeBudget < size) {
            out.write(data, g_writeBudget);
            g_writeBudget = 0;
            return ENOSPC;
        }
        g_writeBudget -= size;
    }
    return out.write(data, size) == size ? 0 : writeErrorCode(out);
}

QString entryNameAt(struct ::zip *za, zip_uint64_t index)
{
    // Null for an index libzip no longer lists, which gives a null QString that indexOf skips.
    const char *raw = zip_get_name(za, index, ZIP_FL_ENC_GUESS);
    return raw ? normalizedName(QString::fromUtf8(raw)) : QString();
}

// Is `path` an existing entry of the file system without following a link?
bool lexists(const QByteArray &path, struct stat *st)
{
    // lstat does not follow links, so a link to a folder is seen as a link, not as a folder.
    return ::lstat(path.constData(), st) == 0;
}

// Lets every early return close the opened entry.
struct ZipFileCloser
{
    void operator()(zip_file_t *f) const
    {
        if (f)
            zip_fclose(f);
    }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

} // namespace

// Refuses absolute paths, drive letters, any ".." part and NUL characters, and drops empty and "."
// parts. It checks the slash-normalized form, so "..\\x" is caught. Examples: "./a//b/" gives
// "a/b"; "a/../b" is refused even though it would stay inside; "." leaves nothing and is refused.
bool safeEntryPath(const QString &entryName, QString *relativePath)
{
    const QString n = normalizedName(entryName);
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')))
        return false;
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':') && n.at(0).isLetter())
        return false;
    QStringList kept;
    for (const QString &part : n.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return false;
        if (part.contains(QChar(0)))
            return false;
        kept << part;
    }
    if (kept.isEmpty())
        return false;
    if (relativePath)
        *relativePath = kept.join(QLatin1Char('/'));
    return true;
}

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive()
{
    // Unsaved changes are dropped; only close() writes them.
    discard();
}

// Always false, so callers can write "return fail(...)" or "ok = fail(...)".
bool ZipArchive::fail(const QString &message)
{
    m_error = message;
    return false;
}

// Without an open archive there is no libzip error to add.
bool ZipArchive::failZip(const QString &what)
{
    if (!m_zip)
        return fail(what);
    return fail(what + QLatin1String(": ") + zipErrorText(zip_get_error(m_zip)));
}

bool ZipArchive::open(const QString &path, OpenMode mode)
{
    // An archive already open is dropped without saving.
    discard();
    m_error.clear();
    int flags = 0;
    switch (mode) {
    case OpenMode::ReadOnly:
        flags = ZIP_RDONLY;
        break;
    case OpenMode::Create:
        flags = ZIP_CREATE;
        break;
    case OpenMode::Truncate:
        flags = ZIP_CREATE | ZIP_TRUNCATE;
        break;
    }
    int code = 0;
    // encodeName gives the file-system encoding libzip expects for the path.
    m_zip = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!m_zip) {
        m_error = path + QLatin1String(": ") + zipErrorText(code);
        return false;
    }
    m_path = path;
    // The callbacks and the default password belong to the libzip handle, so they are set again on
    // each open, and the cancel state starts fresh.
    m_cancelled = false;
    registerCallbacks();
    if (!m_password.isEmpty())
        zip_set_default_password(m_zip, m_password.constData());
    return true;
}

void ZipArchive::setProgress(Progress progress)
{
    m_progress = std::move(progress);
    registerCallbacks();
}

// Cancellation is sticky: once the progress callback has returned false, every later report
// returns false until an operation resets m_cancelled.
bool ZipArchive::report(double fraction)
{
    if (m_cancelled)
        return false;
    if (m_progress && !m_progress(fraction))
        m_cancelled = true;
    return !m_cancelled;
}

void ZipArchive::onLibzipProgress(struct ::zip *, double fraction, void *self)
{
    // libzip ignores what a progress callback returns, so the cancellation it records reaches
    // libzip through onLibzipCancel, whose 1 stops zip_close.
    static_cast<ZipArchive *>(self)->report(fraction);
}

int ZipArchive::onLibzipCancel(struct ::zip *, void *self)
{
    return static_cast<ZipArchive *>(self)->m_cancelled ? 1 : 0;
}

void ZipArchive::registerCallbacks()
{
    if (!m_zip)
        return;
    if (m_progress) {
        // libzip calls these during zip_close; 0.01 asks for a report about every hundredth of the
        // work.
        zip_register_progress_callback_with_state(m_zip, 0.01, &ZipArchive::onLibzipProgress, nullptr, this);
        zip_register_cancel_callback_with_state(m_zip, &ZipArchive::onLibzipCancel, nullptr, this);
    } else {
        zip_register_progress_callback_with_state(m_zip, 0.01, nullptr, nullptr, nullptr);
        zip_register_cancel_callback_with_state(m_zip, nullptr, nullptr, nullptr);
    }
}

void ZipArchive::setPassword(const QString &password)
{
    // Non-Latin-1 characters cannot survive toLatin1. An empty password clears the default one.
    m_password = password.toLatin1();
    if (m_zip)
        zip_set_default_password(m_zip, m_password.isEmpty() ? nullptr : m_password.constData());
}

QList<ZipEntry> ZipArchive::entries() const
{
    QList<ZipEntry> list;
    if (!m_zip)
        return list;
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0)
            continue; // deleted in this session
        ZipEntry e;
        e.index = int(i);
        e.name = normalizedName(QString::fromUtf8(st.name));
        // Fields libzip did not fill read as 0 (or an invalid time).
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        e.method = (st.valid & ZIP_STAT_COMP_METHOD) ? int(st.comp_method) : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        // An entry is taken as a folder only by its trailing slash.
        e.isDirectory = e.name.endsWith(QLatin1Char('/'));
        if (st.valid & ZIP_STAT_MTIME)
            e.time = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        list << e;
    }
    return list;
}

// Each lookup scans every entry, and the first case-insensitive match wins.
int ZipArchive::indexOf(const QString &name) const
{
    if (!m_zip)
        return -1;
    const QString key = nameKey(name);
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString existing = entryNameAt(m_zip, zip_uint64_t(i));
        if (!existing.isNull() && nameKey(existing) == key)
            return int(i);
    }
    return -1;
}

bool ZipArchive::removeEntry(const QString &name)
{
    if (!m_zip)
        return fail(QStringLiteral("archive non ouverte"));
    const int index = indexOf(name);
    // An absent name counts as removed.
    if (index < 0)
        return true;
    // zip_delete only marks the entry; it leaves the archive at close().
    if (zip_delete(m_zip, zip_uint64_t(index)) != 0)
        return failZip(QStringLiteral("suppression de ") + name);
    return true;
}

bool ZipArchive::addFile(const QString &filePath, const QString &entryName)
{
    if (!m_zip)
        return fail(QStringLiteral("archive non ouverte"));
    const QFileInfo info(filePath);
    if (!info.isFile())
        return fail(filePath + QLatin1String(": fichier introuvable"));
    QString dummy;
    // Uses the same rule as extraction, but the entry keeps the name as given with only its
    // slashes normalized, not the cleaned form.
    if (!safeEntryPath(normalizedName(entryName), &dummy))
        return fail(entryName + QStringLiteral(": nom d'entrée invalide"));

    zip_error_t err;
    zip_error_init(&err);
    // Offset 0 and length -1 take the whole file. libzip reads it only in zip_close, so the file
    // must still exist then.
    zip_source_t *src = zip_source_file_create(QFile::encodeName(filePath).constData(), 0, -1, &err);
    if (!src) {
        m_error = filePath + QLatin1String(": ") + zipErrorText(&err);
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    return addSource(src, entryName, info.lastModified());
}

namespace {

// The source of an entry whose bytes are already deflated: libzip copies
// them as they are when the entry is deflated too.
struct DeflatedSource
{
    // Size, CRC and compressed size of the original file, reported to libzip so that it can write
    // the headers without decompressing.
    DeflatedFile file;
    time_t mtime = 0;
    // -1 while no read is open, so FREE closes only a descriptor that is open.
    int fd = -1;
    zip_error_t error;

    static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto *self = static_cast<DeflatedSource *>(state);
        switch (command) {
        // Opened only when libzip reads the source during zip_close, so the deflated file must
        // still exist at close().
        case ZIP_SOURCE_OPEN:
            self->fd = ::open(QFile::encodeName(self->file.deflatedPath).constData(), O_RDONLY | O_CLOEXEC);
            if (self->fd < 0) {
                zip_error_set(&self->error, ZIP_ER_OPEN, errno);
                return -1;
            }
            return 0;
        case ZIP_SOURCE_READ: {
            ssize_t n;
            // Retries reads cut short by a signal; a short read is returned as it is and 0 marks
            // the end.
            do
                n = ::read(self->fd, data, size_t(length));
            while (n < 0 && errno == EINTR);
            if (n < 0) {
                zip_error_set(&self->error, ZIP_ER_READ, errno);
                return -1;
            }
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE:
            ::close(self->fd);
            self->fd = -1;
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
            if (!st)
                return -1;
            zip_stat_init(st);
            // Reporting a compressed size and the deflate method is what makes libzip take the
            // bytes as already compressed; size and CRC describe the original file.
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME |
                        ZIP_STAT_ENCRYPTION_METHOD;
            st->size = zip_uint64_t(self->file.size);
            st->comp_size = zip_uint64_t(self->file.compressedSize);
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_NONE;
            st->crc = self->file.crc;
            st->mtime = self->mtime;
            // The stat command returns the size of the structure it filled.
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        // FREE is the last command: the state belongs to the source from zip_source_function's
        // success on, so it deletes itself here.
        case ZIP_SOURCE_FREE:
            if (self->fd >= 0)
                ::close(self->fd);
            zip_error_fini(&self->error);
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Without seek commands, libzip treats the source as a stream read from the start; -1
            // ends the list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            // Seek, tell and any other commands are refused with ZIP_ER_OPNOTSUPP.
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

} // namespace

bool ZipArchive::addDeflated(const DeflatedFile &file, const QString &entryName)
{
    if (!m_zip)
        return fail(QStringLiteral("archive non ouverte"));
    const QFileInfo info(file.source);
    if (!info.isFile() || !QFileInfo(file.deflatedPath).isFile())
        return fail(file.source + QLatin1String(": fichier introuvable"));
    QString dummy;
    if (!safeEntryPath(normalizedName(entryName), &dummy))
        return fail(entryName + QStringLiteral(": nom d'entrée invalide"));
    // Heap-allocated because the source owns it until FREE. The entry's time is the source file's
    // modification time.
    auto *state = new DeflatedSource{file, time_t(info.lastModified().toSecsSinceEpoch()), -1, {}};
    zip_error_init(&state->error);
    zip_source_t *src = zip_source_function(m_zip, &DeflatedSource::callback, state);
    // The callback never received FREE, so the state is freed here.
    if (!src) {
        zip_error_fini(&state->error);
        delete state;
        return failZip(entryName);
    }
    return addSource(src, entryName, info.lastModified());
}

bool ZipArchive::addSource(zip_source_t *src, const QString &entryName, const QDateTime &time)
{
    const QString name = normalizedName(entryName);
    const QByteArray utf8 = name.toUtf8();
    // The name comparison ignores case, so adding "DATA.TXT" replaces "data.txt" in place at the
    // same index.
    zip_int64_t index = indexOf(name);
    if (index >= 0) {
        if (zip_file_replace(m_zip, zip_uint64_t(index), src, ZIP_FL_ENC_GUESS) != 0) {
            // libzip takes a source only when the call succeeds, so a failed one is freed here;
            // after success libzip owns it.
            zip_source_free(src);
            return failZip(entryName);
        }
        // The new name wins (a Windows program may have stored it in capitals).
        if (entryNameAt(m_zip, zip_uint64_t(index)) != name)
            zip_file_rename(m_zip, zip_uint64_t(index), utf8.constData(), ZIP_FL_ENC_GUESS);
    } else {
        index = zip_file_add(m_zip, utf8.constData(), src, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(src);
            return failZip(entryName);
        }
    }
    const auto i = zip_uint64_t(index);
    // libzip's own default is the slowest level (9); zlib's and Info-ZIP's is 6.
    const int level = (m_level >= 1 && m_level <= 9) ? m_level : 6;
    if (zip_set_file_compression(m_zip, i, ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0)
        return failZip(entryName);
    if (zip_file_set_mtime(m_zip, i, time_t(time.toSecsSinceEpoch()), 0) != 0)
        return failZip(entryName);
    // With a password, each added or replaced entry gets traditional PKWARE encryption; without
    // one, encryption is set to none, which also clears it on a replaced entry.
    const int em = m_password.isEmpty() ? ZIP_EM_NONE : ZIP_EM_TRAD_PKWARE;
    if (zip_file_set_encryption(m_zip, i, zip_uint16_t(em), m_password.isEmpty() ? nullptr : m_password.constData()) !=
        0)
        return failZip(entryName);
    return true;
}

bool ZipArchive::addRelative(const QString &relativeName)
{
    if (m_baseDir.isEmpty())
        return fail(QStringLiteral("dossier de base non défini"));
    // relativeName serves both as the path below the base folder and as the entry name.
    return addFile(QDir(m_baseDir).filePath(relativeName), relativeName);
}

bool ZipArchive::addFolder(const QString &relativeFolder)
{
    if (!m_zip)
        return fail(QStringLiteral("archive non ouverte"));
    if (m_baseDir.isEmpty())
        return fail(QStringLiteral("dossier de base non défini"));
    const QDir base(m_baseDir);
    // An empty folder means the base folder's contents, with no folder entry for the base itself.
    const QString root = relativeFolder.isEmpty() ? base.absolutePath() : base.absoluteFilePath(relativeFolder);
    if (!QFileInfo(root).isDir())
        return fail(root + QLatin1String(": dossier introuvable"));
    // Stored as "rel/"; since nameKey drops the trailing slash, an existing entry of the same
    // name, folder or file, is kept and nothing is added.
    auto addDirEntry = [this](const QString &rel) {
        const QByteArray name = (normalizedName(rel) + QLatin1Char('/')).toUtf8();
        if (indexOf(rel) >= 0)
            return true;
        return zip_dir_add(m_zip, name.constData(), ZIP_FL_ENC_GUESS) >= 0 || failZip(rel);
    };
    if (!relativeFolder.isEmpty() && !addDirEntry(base.relativeFilePath(root)))
        return false;
    // Hidden and System also take dot-files and special files; Subdirectories recurses.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    QStringList files, dirs;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        // Tested before isDir and isFile, which would follow the link.
        if (fi.isSymLink())
            continue; // links are not archived (nor followed)
        if (fi.isDir())
            dirs << base.relativeFilePath(path);
        else if (fi.isFile())
            files << base.relativeFilePath(path);
    }
    // Sorting gives the same entry order whatever the iterator's order, with all folders before
    // the files.
    dirs.sort();
    files.sort();
    for (const QString &d : dirs)
        if (!addDirEntry(d))
            return false;
    for (const QString &f : files)
        if (!addFile(base.filePath(f), f))
            return false;
    return true;
}

// zip_close does the real work: it reads every source, compresses and writes the archive.
// m_cancelled is reset so that only a cancellation made during this close counts.
bool ZipArchive::close()
{
    if (!m_zip)
        return fail(QStringLiteral("archive non ouverte"));
    m_cancelled = false;
    if (zip_close(m_zip) != 0) {
        if (m_cancelled)
            fail(QStringLiteral("opération annulée"));
        else
            failZip(m_path);
        // A failed zip_close leaves the handle open, so it is discarded; the changes are lost and
        // m_zip is null either way.
        zip_discard(m_zip);
        m_zip = nullptr;
        return false;
    }
    m_zip = nullptr;
    return true;
}

void ZipArchive::discard()
{
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
}

namespace {

// Creates the folders of `relativeDir` below `target`, refusing any that
// exists as something other than a real folder (a link in particular).
bool makeFoldersBelow(const QString &target, const QString &relativeDir, QStringList *created, QString *error)
{
    // Builds the path one part at a time. created records only folders made here, in order, so a
    // rollback can remove them deepest first.
    QString current = target;
    if (relativeDir.isEmpty())
        return true;
    for (const QString &part : relativeDir.split(QLatin1Char('/'))) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat st;
        if (lexists(native, &st)) {
            if (!S_ISDIR(st.st_mode)) {
                *error = current + QLatin1String(": n'est pas un dossier");
                return false;
            }
            continue;
        }
        // The 0777 mode is reduced by the process umask.
        if (::mkdir(native.constData(), 0777) != 0) {
            *error = current + QStringLiteral(": création du dossier impossible");
            return false;
        }
        created->append(current);
    }
    return true;
}

} // namespace

// Every name is checked before anything is written, so one refused name refuses the whole
// extraction.
bool ZipArchive::extractAll(const QString &targetDir, QStringList *written)
{
    if (!m_zip)
        return fail(QStringLiteral("archive non ouverte"));
    QList<ExtractItem> items;
    for (const ZipEntry &e : entries()) {
        ExtractItem it;
        it.entry = e;
        if (!safeEntryPath(e.name, &it.relative))
            return fail(e.name + QStringLiteral(": nom d'entrée refusé"));
        items << it;
    }
    return extractItems(targetDir, items, written);
}

bool ZipArchive::extractEntry(const QString &name, const QString &targetDir, QString *writtenPath)
{
    if (!m_zip)
        return fail(QStringLiteral("archive non ouverte"));
    // indexOf ignores case; the loop then copies the listed entry with that index, since deleted
    // entries are not listed.
    const int index = indexOf(name);
    ExtractItem it;
    for (const ZipEntry &e : entries())
        if (e.index == index)
            it.entry = e;
    if (index < 0 || it.entry.index < 0)
        return fail(name + QStringLiteral(": entrée introuvable"));
    if (!safeEntryPath(it.entry.name, &it.relative))
        return fail(it.entry.name + QStringLiteral(": nom d'entrée refusé"));
    QStringList written;
    if (!extractItems(targetDir, {it}, &written))
        return false;
    if (writtenPath)
        *writtenPath = written.value(0);
    return true;
}

// Works in two phases: every file is first written to a temporary beside its target, and only when
// all are written are they renamed into place. On any failure, the temporaries, the files already
// renamed and the folders created here are removed.
bool ZipArchive::extractItems(const QString &targetDir, QList<ExtractItem> items, QStringList *written)
{
    const QString target = QDir(targetDir).absolutePath();
    if (!QFileInfo(target).isDir())
        return fail(target + QLatin1String(": dossier introuvable"));
    for (ExtractItem &it : items)
        it.finalPath = target + QLatin1Char('/') + it.relative;

    QStringList createdDirs;
    QStringList temps;
    bool ok = true;
    QByteArray buffer(kBufferSize, Qt::Uninitialized);
    qint64 totalBytes = 0, doneBytes = 0;
    // The sum of uncompressed sizes; folders add 0.
    for (const ExtractItem &it : items)
        totalBytes += it.entry.size;
    m_cancelled = false;
    // report(0) lets the callback cancel before anything is written.
    ok = report(0);
    if (!ok)
        m_error = QStringLiteral("opération annulée");
    for (ExtractItem &it : items) {
        if (!ok)
            break;
        // section(..., 0, -2) drops the last part: "a/b/c.txt" gives "a/b", and "c.txt" gives "",
        // so no folder is made.
        const QString relDir = it.entry.isDirectory ? it.relative : it.relative.section(QLatin1Char('/'), 0, -2);
        if (!makeFoldersBelow(target, relDir, &createdDirs, &m_error)) {
            ok = false;
            break;
        }
        if (it.entry.isDirectory)
            continue;
        struct stat st;
        // A folder at the final path would make the later rename fail, so it is refused before any
        // writing.
        if (lexists(QFile::encodeName(it.finalPath), &st) && S_ISDIR(st.st_mode)) {
            ok = fail(it.finalPath + QLatin1String(": un dossier porte ce nom"));
            break;
        }
        // A fresh temporary name beside the final file (same file system, so the
        // final rename is atomic and replaces a link rather than following it).
        QFile out;
        const QString dir = it.finalPath.section(QLatin1Char('/'), 0, -2);
        // Up to 100 random base-36 names; NewOnly fails on any existing name, so an existing file
        // or link is never opened for writing.
        for (int attempt = 0; attempt < 100; ++attempt) {
            out.setFileName(dir + QLatin1String("/.tlmzip-") +
                            QString::number(QRandomGenerator::global()->generate64(), 36));
            if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                break;
        }
        if (!out.isOpen()) {
            ok = fail(it.finalPath + QStringLiteral(": écriture impossible"));
            break;
        }
        it.tempPath = out.fileName();
        temps << it.tempPath;
        // Decryption with the default password and decompression happen inside zip_fread.
        ZipFilePtr in(zip_fopen_index(m_zip, zip_uint64_t(it.entry.index), 0));
        if (!in) {
            ok = failZip(it.entry.name);
            break;
        }
        qint64 total = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                ok = fail(it.entry.name + QLatin1String(": ") + zipErrorText(zip_file_get_error(in.get())));
                break;
            }
            if (n == 0)
                break;
            if (const int code = writeChunk(out, buffer.constData(), n)) {
                ok = fail(it.finalPath + QLatin1String(": ") + writeErrorText(code));
                break;
            }
            total += n;
            doneBytes += n;
            // The fraction spans all items: 3 MiB done out of 12 MiB gives 0.25, and an empty
            // total reports 1.0.
            if (!report(totalBytes > 0 ? double(doneBytes) / double(totalBytes) : 1.0)) {
                ok = fail(QStringLiteral("opération annulée"));
                break;
            }
        }
        if (!ok)
            break;
        // Compared with the size the archive records, so data that ends early is caught.
        if (total != it.entry.size) {
            ok = fail(it.entry.name + QLatin1String(": taille incorrecte"));
            break;
        }
        if (!out.flush()) {
            ok = fail(it.finalPath + QLatin1String(": ") + writeErrorText(writeErrorCode(out)));
            break;
        }
        if (it.entry.time.isValid())
            out.setFileTime(it.entry.time, QFileDevice::FileModificationTime);
        out.close();
        // close() performs the last flush, so its errors are checked here.
        if (out.error() != QFileDevice::NoError) {
            ok = fail(it.finalPath + QLatin1String(": ") + writeErrorText(writeErrorCode(out)));
            break;
        }
    }

    QStringList done;
    if (ok) {
        for (const ExtractItem &it : items) {
            if (it.entry.isDirectory)
                continue;
            // On the same file system the rename replaces an existing file in one step, and a link
            // at the final path is replaced rather than followed.
            if (::rename(QFile::encodeName(it.tempPath).constData(), QFile::encodeName(it.finalPath).constData()) !=
                0) {
                ok = fail(it.finalPath + QLatin1String(": renommage impossible"));
                break;
            }
            // Taken out of temps so cleanup skips it; kept in done so a later failure removes it.
            temps.removeOne(it.tempPath);
            done << it.finalPath;
        }
    }
    if (!ok) {
        for (const QString &t : temps)
            QFile::remove(t);
        for (const QString &d : done)
            QFile::remove(d);
        // Reverse order removes inner folders before outer ones; rmdir removes only empty folders,
        // so a folder that also holds other files stays.
        for (auto d = createdDirs.crbegin(); d != createdDirs.crend(); ++d)
            QDir().rmdir(*d);
        return false;
    }
    if (written)
        *written = done;
    return true;
}

// Reads the whole entry into memory. Its read error text is libzip's own string, not the French
// table.
bool ZipArchive::readEntry(const QString &name, QByteArray *data)
{
    if (!m_zip)
        return fail(QStringLiteral("archive non ouverte"));
    const int index = indexOf(name);
    if (index < 0)
        return fail(name + QStringLiteral(" : fichier absent de l'archive"));
    ZipFilePtr in(zip_fopen_index(m_zip, zip_uint64_t(index), 0));
    if (!in)
        return failZip(name);
    QByteArray out;
    QByteArray buffer(kBufferSize, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            return fail(name + QLatin1String(": ") + QString::fromLocal8Bit(zip_file_strerror(in.get())));
        if (n == 0)
            break;
        out.append(buffer.constData(), int(n));
    }
    // With a null data the entry is read only to check it.
    if (data)
        *data = out;
    return true;
}

// Decompresses every file entry without writing it and checks its size. A CRC mismatch surfaces as
// a zip_fread error, which is why ZIP_ER_CRC has a message.
bool ZipArchive::test()
{
    if (!m_zip)
        return fail(QStringLiteral("archive non ouverte"));
    QByteArray buffer(kBufferSize, Qt::Uninitialized);
    const auto list = entries();
    qint64 totalBytes = 0, doneBytes = 0;
    for (const ZipEntry &e : list)
        totalBytes += e.size;
    m_cancelled = false;
    for (const ZipEntry &e : list) {
        if (e.isDirectory)
            continue;
        ZipFilePtr in(zip_fopen_index(m_zip, zip_uint64_t(e.index), 0));
        if (!in)
            return failZip(e.name);
        qint64 total = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0)
                return fail(e.name + QLatin1String(": ") + zipErrorText(zip_file_get_error(in.get())));
            if (n == 0)
                break;
            total += n;
            doneBytes += n;
            if (!report(totalBytes > 0 ? double(doneBytes) / double(totalBytes) : 1.0))
                return fail(QStringLiteral("opération annulée"));
        }
        if (total != e.size)
            return fail(e.name + QLatin1String(": taille incorrecte"));
    }
    return true;
}

namespace testing {
// Sets the budget that writeChunk consumes; it is global, shared by every ZipArchive, and -1 lifts
// the limit.
void failWritesAfter(qint64 bytes)
{
    g_writeBudget = bytes;
}
} // namespace testing

bool testArchive(const QString &path, const QString &password, QString *error)
{
    ZipArchive za;
    // Set before open so that open() applies it to the new handle.
    za.setPassword(password);
    const bool ok = za.open(path, OpenMode::ReadOnly) && za.test();
    if (!ok && error)
        *error = za.errorString();
    return ok;
}

namespace {

// Size and CRC-32 of a file's bytes.
bool fileCrc(const QString &path, qint64 *size, quint32 *crc)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray buffer(kBufferSize, Qt::Uninitialized);
    // zlib's crc32 seeded with crc32(0, nullptr, 0) is the same CRC-32 the archive records, so the
    // two values can be compared directly.
    uLong c = crc32(0, nullptr, 0);
    qint64 total = 0;
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        c = crc32(c, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(n));
        total += n;
    }
    *size = total;
    *crc = quint32(c);
    return true;
}

} // namespace

// The archive must first test clean; then each file entry's size and CRC are compared with the
// file of the same name under baseDir. Files in baseDir with no entry are not looked at.
bool verifyCopies(const QString &path, const QString &baseDir, QString *error)
{
    ZipArchive za;
    auto failed = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!za.open(path, OpenMode::ReadOnly) || !za.test())
        return failed(za.errorString());
    for (const ZipEntry &e : za.entries()) {
        if (e.isDirectory)
            continue;
        qint64 size = 0;
        quint32 crc = 0;
        if (!fileCrc(QDir(baseDir).filePath(e.name), &size, &crc))
            return failed(e.name + QStringLiteral(": fichier d'origine illisible"));
        if (size != e.size || crc != e.crc)
            return failed(e.name + QStringLiteral(": copie différente du fichier d'origine"));
    }
    return true;
}

} // namespace tlm::zip
