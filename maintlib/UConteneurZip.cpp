/*
 * Wraps a zip archive in a container that owns a private temporary folder for extraction. Open()
 * has to come before the add and extract calls, which otherwise fail with a text in Message().
 * Added files go under the folder set by SetArchiveFolder, which AddFileTo and AddFiles set first.
 * Extracting a folder goes through a staging folder inside the work folder, from which the chosen
 * files are moved out; Close() and Save() drop an archive file that ends without entries, and the
 * destructor closes the archive and removes the work folder.
 */
#include "maintlib/UConteneurZip.h"

#include "platform/ui/MessageService.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maint {

using tlm::ui::MessageService;
using tlm::zip::ZipArchive;

// Turns a name into stored form: "\Data\a.txt" becomes "Data/a.txt", with every leading slash
// removed.
static QString EntryForm(const QString &name)
{
    QString n = name;
    n.replace('\\', '/');
    while (n.startsWith('/'))
        n.remove(0, 1);
    return n;
}

TConteneurZip::TConteneurZip() : m_workFolder(NewTempFolder("ZIP")) {}

TConteneurZip::~TConteneurZip()
{
    if (m_zip && m_zip->isOpen())
        Close();
    if (!m_workFolder.isEmpty())
        DeleteFolderTree(m_workFolder, true);
}

// Keeps the message and returns false, so callers can return its result directly.
bool TConteneurZip::Fail(const QString &message)
{
    m_message = message;
    return false;
}

QString TConteneurZip::FileName() const
{
    return m_fileName;
}
bool TConteneurZip::IsOpen() const
{
    return m_zip && m_zip->isOpen();
}

bool TConteneurZip::Open(const QString &fileName)
{
    // Any open archive is closed first, so a failed Open leaves no archive open.
    Close();
    m_message.clear();
    auto zip = std::make_unique<ZipArchive>();
    // The member is replaced only after the open succeeded.
    if (!zip->open(NativePath(fileName), tlm::zip::OpenMode::Create))
        return Fail("Fichier ZIP non valide");
    m_zip = std::move(zip);
    m_fileName = fileName;
    return true;
}

bool TConteneurZip::Close()
{
    if (!m_zip)
        return true;
    bool ok = true;
    if (m_zip->isOpen()) {
        const bool empty = m_zip->entries().isEmpty();
        ok = m_zip->close();
        if (!ok)
            m_message = m_zip->errorString();
        // An archive left without entries is not kept.
        if (empty)
            QFile::remove(NativePath(m_fileName));
    }
    m_zip.reset();
    m_fileName.clear();
    return ok;
}

void TConteneurZip::SetArchiveFolder(const QString &folder)
{
    // "Data" becomes "Data/"; a folder that reduces to "/" is cleared, so files go at the top of
    // the archive.
    m_archiveFolder = IncludeBackslash(folder);
    m_archiveFolder.replace('\\', '/');
    if (m_archiveFolder == "/")
        m_archiveFolder.clear();
}

int TConteneurZip::IndexOf(const QString &entryName) const
{
    if (!IsOpen())
        return -1;
    return m_zip->indexOf(EntryForm(entryName));
}

QString TConteneurZip::ExtractToStaging()
{
    // The staging folder is emptied first, so files left by an earlier run cannot be moved as if
    // just extracted.
    const QString staging = QDir(NativePath(m_workFolder)).filePath(QStringLiteral(".extract"));
    DeleteFolderTree(staging, true);
    if (!QDir().mkpath(staging) || !m_zip->extractAll(staging)) {
        // The error text is read before the folder is removed; it is both kept in Message() and
        // shown to the user.
        const QString kit = m_zip->errorString();
        DeleteFolderTree(staging, true);
        m_message = kit;
        MessageService::showError(kit);
        return {};
    }
    return staging;
}

// Moves a file of the staging folder to its place, replacing what is there.
static bool MoveInto(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (QFileInfo::exists(to))
        QFile::remove(to);
    // rename does not overwrite an existing file, hence the removal just before; a target that
    // cannot be removed makes the rename fail.
    return QFile::rename(from, to);
}

QString TConteneurZip::ExtractFile(const QString &entryName)
{
    m_message.clear();
    // IndexOf also gives -1 when no archive is open, so that case ends here too.
    if (IndexOf(entryName) < 0) {
        Fail("Fichier non trouvé dans l'archive");
        return {};
    }
    // Only that entry is read: the size of the package and its other entries
    // do not matter.
    QString written;
    if (!m_zip->extractEntry(EntryForm(entryName), NativePath(m_workFolder), &written)) {
        MessageService::showError(m_zip->errorString());
        Fail("Echec de l'extraction du fichier");
        return {};
    }
    // The written path must name a regular file; an entry that is a folder ends here.
    if (written.isEmpty() || !QFileInfo(written).isFile()) {
        Fail("Echec de l'extraction du fichier");
        return {};
    }
    const QString relative = QDir(NativePath(m_workFolder)).relativeFilePath(written);
    // Returned in Windows form below the work folder: a written "Data/a.txt" gives the work folder
    // followed by "Data\a.txt".
    return IncludeBackslash(m_workFolder) + QString(relative).replace('/', '\\');
}

QStringList TConteneurZip::EntryNames() const
{
    QStringList out;
    if (IsOpen())
        for (const tlm::zip::ZipEntry &e : m_zip->entries())
            out << e.name;
    return out;
}

bool TConteneurZip::ExtractFolder(const QString &archiveFolder, const QString &target)
{
    m_message.clear();
    if (!IsOpen())
        return Fail("Fichier ZIP non valide");
    // "Data" gives "Data/", and the root gives an empty prefix, which every name starts with.
    QString prefix = EntryForm(IncludeBackslash(archiveFolder));
    if (prefix == "/")
        prefix.clear();
    const QString staging = ExtractToStaging();
    if (staging.isEmpty())
        return false;
    const QString nativeTarget = NativePath(target);
    bool ok = QDir().mkpath(nativeTarget);
    // Entries are walked from the archive's list, not from the staging folder, so only stored
    // files move; a failed move is recorded but the other files still go.
    for (const tlm::zip::ZipEntry &e : m_zip->entries()) {
        if (e.isDirectory)
            continue;
        QString relative;
        // Entries that safeEntryPath rejects are skipped; relative is the name it hands back.
        if (!tlm::zip::safeEntryPath(e.name, &relative))
            continue;
        if (!relative.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString from = QDir(staging).filePath(relative);
        // The prefix is cut off: with "Data/", "Data/sub/a.txt" lands at target/sub/a.txt.
        const QString to = QDir(nativeTarget).filePath(relative.mid(prefix.size()));
        if (!MoveInto(from, to))
            ok = Fail("Echec de l'extraction du fichier");
    }
    // Files not moved out are removed with the staging folder.
    DeleteFolderTree(staging, true);
    return ok;
}

bool TConteneurZip::AddFile(const QString &path)
{
    m_message.clear();
    if (!IsOpen())
        return Fail("Fichier ZIP non valide");
    const QString name = ExtractFileName(path);
    const QString entry = m_archiveFolder + name;
    // With a folder prefix, a same-named entry at the root goes too: the file
    // then stands once, under its folder.
    if (!m_archiveFolder.isEmpty() && !m_zip->removeEntry(name)) {
        m_message = m_zip->errorString();
        MessageService::showError(m_message);
        return false;
    }
    if (!m_zip->addFile(NativePath(path), entry)) {
        // The kit tells the user why; the caller learns the file is not stored.
        MessageService::showError(m_zip->errorString());
        return Fail("Echec stockage du fichier " + path);
    }
    // Looked up again by name, so a call that reports success but leaves no entry still counts as
    // a failure.
    if (m_zip->indexOf(entry) < 0)
        return Fail("Echec stockage du fichier " + path);
    return true;
}

bool TConteneurZip::AddFileTo(const QString &archiveFolder, const QString &path)
{
    SetArchiveFolder(archiveFolder);
    return AddFile(path);
}

bool TConteneurZip::AddFiles(const QString &archiveFolder, const TFileList &files)
{
    SetArchiveFolder(archiveFolder);
    bool ok = true;
    for (int i = 0; i < files.Count(); ++i)
        ok = AddFile(files.Entry(i)->FullName()) && ok;
    return ok;
}

bool TConteneurZip::Save()
{
    if (!IsOpen())
        return Fail("Fichier ZIP non valide");
    const QString file = m_fileName;
    // Emptiness is read before closing, as in Close().
    const bool empty = m_zip->entries().isEmpty();
    if (!m_zip->close())
        return Fail(m_zip->errorString());
    // An empty archive's file is removed, and the Create open below makes the archive again.
    if (empty)
        QFile::remove(NativePath(file));
    // If reopening fails the archive stays closed, so later calls fail with the invalid-file
    // message.
    if (!m_zip->open(NativePath(file), tlm::zip::OpenMode::Create))
        return Fail("Fichier ZIP non valide");
    return true;
}

} // namespace maint
