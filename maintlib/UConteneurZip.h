// A zip archive with a private work folder: entries are extracted into the
// work folder (or a given one) and files added under an optional folder of
// the archive. The work folder is removed with the container.
#pragma once

#include "maintlib/UTools.h"

#include <QString>

#include <memory>

namespace tlm::zip {
class ZipArchive;
}

namespace maint {

class TConteneurZip
{
public:
    TConteneurZip();
    ~TConteneurZip();
    TConteneurZip(const TConteneurZip &) = delete;
    TConteneurZip &operator=(const TConteneurZip &) = delete;

    // New private temporary folder (prefix "ZIP"), made at construction.
    const QString &WorkFolder() const { return m_workFolder; }
    // Prefix inside the archive, "/" separated with a trailing "/" (or empty).
    const QString &ArchiveFolder() const { return m_archiveFolder; }
    const QString &Message() const { return m_message; }
    QString FileName() const;
    bool IsOpen() const;

    // Closes the current archive, then opens (or creates) fileName.
    bool Open(const QString &fileName);
    // Closes the archive; an archive left without entries is removed from disk.
    bool Close();
    void SetArchiveFolder(const QString &folder);
    // Index of an entry (names compared without case; "\" and "/" alike), -1 if none.
    int IndexOf(const QString &entryName) const;
    // Names of the archive's entries as stored ("/" between folders).
    QStringList EntryNames() const;
    // Extracts one entry below the work folder and returns the file's path
    // (empty on failure, message kept). Only that entry is read and checked.
    QString ExtractFile(const QString &entryName);
    // Extracts every entry below an archive folder into target, keeping the
    // sub-folders below it.
    bool ExtractFolder(const QString &archiveFolder, const QString &target);
    // Adds a file under the archive folder, replacing an entry of that name.
    bool AddFile(const QString &path);
    bool AddFileTo(const QString &archiveFolder, const QString &path);
    bool AddFiles(const QString &archiveFolder, const TFileList &files);
    // Writes the archive and keeps it open.
    bool Save();

private:
    bool Fail(const QString &message);
    // Extracts everything to a fresh folder below the work folder.
    QString ExtractToStaging();
    std::unique_ptr<tlm::zip::ZipArchive> m_zip;
    QString m_fileName;
    QString m_workFolder;
    QString m_archiveFolder;
    QString m_message;
};

} // namespace maint
