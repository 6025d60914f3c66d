/*
 * Backs up and restores the databases of one application module: TOrvandApp holds the module's
 * bases and the shared steps, and TOrvandAppBackup and TOrvandAppRestore each drive one direction.
 * A backup runs the database tool on each base into a temporary work folder and writes an iNFO.TXT
 * description beside the images. It then packs everything into a dated zip and, on a removable
 * drive, splits it across blank disks. A restore fetches such a zip, joining its volumes when it
 * spans disks, extracts it and runs the tool once per selected image onto the registered database
 * it maps to. Both record the operation in the catalogue held by m_svg, trim old logs and bring
 * back online databases left shut down; OptimiseApp chains shutdown, backup and restore of one
 * image.
 */
#include "maintlib/UOrvandApp.h"

#include "maintlib/UIbManager.h"
#include "platform/base/Win1252.h"
#include "platform/machine/Drives.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipSpan.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <future>

namespace maint {

using tlm::ui::MessageService;

namespace {

// Shown when the user refuses a disk prompt, and thrown by FetchImage when a prompt is refused.
const char kInterrupted[] = "Traitement interrompu par l'utilisateur";
// Code of the catalogue module itself: its optimisation backup neither attaches to nor records in
// the catalogue, and its restore writes the backup record in its place.
const char kSvgCode[] = "GDB_SVG";

// The work folder's .gbk files, relative to it with "/" separators.
QStringList gbkFiles(const QString &nativeFolder)
{
    QStringList out;
    // Both spellings of the extension are listed so images are found whatever case the file system
    // keeps.
    QDirIterator it(nativeFolder, {"*.gbk", "*.GBK"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(nativeFolder).relativeFilePath(it.next());
    // Sorted without regard to case, so the archive receives its entries in a fixed order.
    out.sort(Qt::CaseInsensitive);
    return out;
}

// Reads the key=value lines of the [PARAMS_INSTALL] section written by WriteInfo. Keys are trimmed
// and upper-cased; values are kept as written after the first '='. For example, "nomapp=ABC"
// yields NOMAPP -> "ABC". A later duplicate key replaces the earlier value, and a line starting
// with '=' is skipped because eq must be positive.
QMap<QString, QString> readInfo(const QByteArray &bytes)
{
    QMap<QString, QString> values;
    bool inSection = false;
    // Split on line feeds only; the carriage return left at each line end is removed by trimmed()
    // below.
    for (QString line : tlm::base::win1252::decode(bytes).split(QLatin1Char(10))) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            // Any other section header ends the section, so only keys between this header and the
            // next one count.
            inSection = line.compare("[PARAMS_INSTALL]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = int(line.indexOf('='));
        if (inSection && eq > 0)
            values.insert(line.left(eq).trimmed().toUpper(), line.mid(eq + 1));
    }
    return values;
}

} // namespace

// ---------------------------------------------------------------------------

TOrvandApp::TOrvandApp(TParamInstall *params, const TDMSvgModule *module) : Params(params)
{
    // Without a module the object starts with no bases and an empty Code.
    if (module) {
        Code = module->Appli;
        // Each base is copied into a new item owned by this list rather than shared with the
        // module.
        for (const TDMSvgBase *b : *module)
            Add(new TDMSvgBase(b->Chemin, b->RootPath, b->IbUser, b->IbPassword, b->UseWinTmp));
    }
    m_svg.Silent = true;
    const QString drive = ExtractFileDrive(params ? params->FileName : QString());
    // The log folder sits on the drive of the parameter file, or on C: when it has none; a
    // parameter file on D: puts logs in D:\WinTmp\ORV_Inst\.
    LogFolder = (drive.isEmpty() ? QStringLiteral("C:") : drive) + "\\WinTmp\\ORV_Inst\\";
    ForceDirectories(LogFolder);
}

TOrvandApp::~TOrvandApp()
{
    // The work folder and everything in it goes with the object.
    DeleteWorkFolder();
}

std::function<void(DiskRequest, int)> &TOrvandApp::DiskHook()
{
    // One hook for the whole process; AskDisk calls it, when set, before each prompt with the
    // request and the volume number.
    static std::function<void(DiskRequest, int)> hook;
    return hook;
}

QString TOrvandApp::WorkFolder()
{
    // Created on first use and kept until DeleteWorkFolder clears it, so every step of a run
    // shares one folder.
    if (m_work.isEmpty()) {
        m_work = NewTempFolder("SvgBck");
        if (m_work.isEmpty())
            throw EOrvand("Impossible de créer le répertoire\r\n\"" + TempFolder() + "\"");
    }
    return m_work;
}

void TOrvandApp::DeleteWorkFolder()
{
    if (!m_work.isEmpty())
        DeleteFolderTree(m_work, true);
    m_work.clear();
}

QString TOrvandApp::CommonFolder()
{
    // Computed once; the runs call ClearCommonFolder before using it so that a changed list of
    // bases is seen.
    if (m_commonDone)
        return m_common;
    m_commonDone = true;
    m_common.clear();
    if (Count() == 0)
        return m_common;
    // The deepest folder that is a path prefix of every database, ending at a
    // backslash.
    QString folder = ExtractFilePath(Items(0)->Chemin);
    // Example: with C:\A\B\x.gdb and C:\A\C\y.gdb the folder starts as C:\A\B\; the second path
    // fails the test, the cut finds the backslash at index 4 and leaves C:\A\, which both paths
    // start with.
    for (const TDMSvgBase *b : *this) {
        while (!folder.isEmpty() && !b->Chemin.toUpper().startsWith(IncludeBackslash(folder).toUpper())) {
            const int cut = int(ExcludeBackslash(folder).lastIndexOf('\\'));
            folder = cut < 0 ? QString() : folder.left(cut + 1);
        }
        // No shared folder at all, as for bases on two drives: the cut reaches a drive with no
        // backslash and the result stays empty.
        if (folder.isEmpty())
            return m_common;
    }
    m_common = IncludeBackslash(folder);
    return m_common;
}

TDMSvgBase *TOrvandApp::FindBase(const QString &path) const
{
    // Paths match ignoring case and accents; the first match wins.
    for (TDMSvgBase *b : *this)
        if (UpperNoAccent(b->Chemin) == UpperNoAccent(path))
            return b;
    return nullptr;
}

void TOrvandApp::SetupServices(TIbManager &ib, const TDMSvgBase *base, QString &prefix) const
{
    const QString server = TrimText(Params->HostIBServer);
    // A blank server name means the local server.
    ib.Local = server.isEmpty();
    ib.ServerName = server;
    ib.Platform = IsBlank(Params->HostPlateforme) ? QStringLiteral("NOVELL") : Params->HostPlateforme.toUpper();
    ib.ServerIbPath = Params->IbPath();
    // A base without its own user connects as SYSDBA with the administrator password from the
    // parameters.
    if (IsBlank(base->IbUser)) {
        ib.User = "SYSDBA";
        ib.Password = Params->AdminPassword();
    } else {
        ib.User = base->IbUser;
        ib.Password = base->IbPassword;
    }
    // prefix stays empty for a local server and for any platform other than Windows or Linux;
    // callers pass it with the database to the tool calls.
    prefix.clear();
    if (!server.isEmpty()) {
        if (ib.Platform == "WINDOWS")
            prefix = "D:\\Public";
        else if (ib.Platform == "LINUX")
            prefix = base->RootPath;
    }
}

QString TOrvandApp::NewLogFile(const QString &prefix) const
{
    // Milliseconds keep two logs in the same second apart, and the year-first stamp makes name
    // order match time order, which KeepLogs relies on.
    return LogFolder + prefix + " " + tlm::base::Clock::now().toString("yyyy-MM-dd hh-mm-ss-zzz") + ".txt";
}

void TOrvandApp::KeepLogs(const QString &prefix) const
{
    TFileList logs(LogFolder, faAnyFile & ~faDirectory, prefix + "*.txt");
    logs.Scan(false);
    logs.SortByName();
    // Names sort oldest first, so index 0 is the oldest; with 13 logs three are deleted and the
    // newest ten stay. A failed deletion stops the loop instead of retrying the same entry
    // forever.
    while (logs.Count() > 10)
        if (!logs.DeleteEntry(0))
            break;
}

bool TOrvandApp::CheckShutdown()
{
    // Each base is shut down in turn, waiting for its users. The first refusal brings back online
    // every shutdown this process made and returns false, so the optimisation does not start.
    for (const TDMSvgBase *b : *this) {
        TIbManager ib;
        QString prefix;
        SetupServices(ib, b, prefix);
        ib.Database = b->Chemin;
        if (!ib.Shutdown(ibkOptimise, true, prefix)) {
            TIbManager::BringAllOnline();
            return false;
        }
    }
    return true;
}

bool TOrvandApp::AskDisk(DiskRequest request, const QString &text, int volume)
{
    if (auto &hook = DiskHook())
        hook(request, volume);
    // Only OK counts as acceptance; LastDisk is set only for the last-volume request.
    if (MessageService::messageDlg(text, tlm::ui::MsgType::Information, tlm::ui::mbOK | tlm::ui::mbCancel) ==
        tlm::ui::mbOK) {
        if (request == DiskRequest::Last)
            LastDisk = true;
        return true;
    }
    // A refusal marks the run both aborted and cancelled; callers check Cancelled to end quietly,
    // since the user is told here.
    Aborted = true;
    Cancelled = true;
    MessageService::showInformation(kInterrupted);
    return false;
}

void TOrvandApp::Record(const QString &kind, const QString &comment, const QString &zip)
{
    // kind is "B" for a backup or "R" for a restore; DefaultPlace and the zip path go in with the
    // module code.
    m_svg.RecordOperation(*Params, Code, kind, DefaultPlace, comment, zip);
}

QString TOrvandApp::FetchImage(const QString &zip, const QString &tempFolder, int *volumes)
{
    if (volumes)
        *volumes = 1;
    // On a drive that is not removable the zip is opened where it is and counts as one volume.
    if (DriveType(ExtractFileDrive(zip)) != DRIVE_REMOVABLE)
        return NativePath(zip);
    // The last volume is asked for first because the spanned volume count is read from it.
    if (!AskDisk(DiskRequest::Last,
                 "Veuillez insérer le dernier volume de cette\r\nimage de sauvegarde, puis cliquez sur OK", 0))
        throw EOrvand(kInterrupted);
    const QString local = NativePath(tempFolder);
    const QString last = local + "/volume_last.zip";
    QFile::remove(last);
    if (!QFile::copy(NativePath(zip), last))
        throw EOrvand("Image de sauvegarde introuvable\r\n(" + zip + ")");
    const int count = tlm::zip::spannedVolumeCount(last);
    if (volumes)
        *volumes = count;
    if (count <= 1)
        return last;
    QStringList parts;
    // Example: a count of 3 asks for volumes 1 and 2, copies each from the same path after the
    // disk swap into volume_1.zip and volume_2.zip, then joins them with volume_last.zip into
    // image.zip.
    for (int n = 1; n < count; ++n) {
        if (!AskDisk(DiskRequest::Volume,
                     "Veuillez insérer le volume n°" + QString::number(n) + " de cette" + "\r\n" +
                         "image de sauvegarde, puis cliquez sur OK",
                     n))
            throw EOrvand(kInterrupted);
        const QString part = local + QString("/volume_%1.zip").arg(n);
        QFile::remove(part);
        // The same path is copied each time: the user swaps the disk, and every volume carries the
        // image's name.
        if (!QFile::copy(NativePath(zip), part))
            throw EOrvand("Image de sauvegarde introuvable\r\n(" + zip + ")");
        parts << part;
    }
    parts << last;
    const QString joined = local + "/image.zip";
    QString error;
    if (!tlm::zip::joinSpanned(parts, joined, &error))
        throw EOrvand("Image de sauvegarde non valide, \r\n" + error);
    // Only the parts are deleted; the joined file stays in tempFolder, which the caller removes.
    for (const QString &p : parts)
        QFile::remove(p);
    return joined;
}

void TOrvandApp::Optimise()
{
    // Kind 3 runs the full optimisation: shutdown check, backup, then restore of that image.
    OptimiseApp(3, *Params, Code, Silent);
}

// ---------------------------------------------------------------------------
// Backup

TOrvandAppBackup::TOrvandAppBackup(TParamInstall *params, const TDMSvgModule *module) : TOrvandApp(params, module)
{
    // Kind 0 is an ordinary backup; OptimiseApp sets 2 for an optimisation backup.
    Kind = 0;
}

QString TOrvandAppBackup::ImageName(const QString &folder, const QDate &day)
{
    QString name;
    // The name is two digits each for year since 2000, month, day and a counter from 01 to 99; the
    // first free counter is taken, and if all 99 exist the loop ends on the 99th name.
    for (int n = 1; n <= 99; ++n) {
        name = IncludeBackslash(folder) +
               QString::asprintf("%.2d%.2d%.2d%.2d.zip", day.year() - 2000, day.month(), day.day(), n);
        if (!FileExists(name))
            break;
    }
    return name;
}

bool TOrvandAppBackup::AskBlankDisk(const QString &drive)
{
    // Loops until the disk in the drive is empty or the user cancels; a false return means AskDisk
    // has already marked the run cancelled.
    for (;;) {
        const QString text = QString("veuillez insérer le disque correspondant à\n\r\"%1 - %2\"\n\rVolume %3")
                                 .arg(Code, tlm::base::Clock::today().toString("dd/MM/yyyy"))
                                 .arg(Volume);
        if (!AskDisk(DiskRequest::Blank, text, Volume))
            return false;
        const QString root = IncludeBackslash(drive);
        TFileList files(root);
        files.Scan(true);
        // Folders are checked separately from the file scan, hidden entries included, so a disk
        // holding only folders is not taken as blank.
        const bool hasFolders =
            !QDir(NativePath(root)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
        if (files.Count() == 0 && !hasFolders)
            break;
        if (MessageService::askYesNo("Cette disquette n'est pas vierge.\r\nVoulez-vous effacer son contenu ?")) {
            // Only ever the root of a drive that is still a removable disk.
            const auto letter = tlm::machine::Drives::letterOf(drive);
            // Contents are erased only when the drive letter is still reported removable, checked
            // again after the user's answer.
            if (letter && tlm::machine::Drives::type(*letter) == tlm::machine::DriveType::Removable) {
                const QString native = NativePath(root);
                for (const QFileInfo &fi : QDir(native).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                      QDir::Hidden | QDir::System)) {
                    // Folders are deleted as trees, while a linked folder is removed as a single
                    // entry so its target is left alone.
                    if (fi.isDir() && !fi.isSymLink())
                        DeleteFolderTree(fi.absoluteFilePath(), true);
                    else {
                        // Write permission is added first so read-only files can be removed.
                        QFile::setPermissions(fi.absoluteFilePath(), fi.permissions() | QFile::WriteOwner);
                        QFile::remove(fi.absoluteFilePath());
                    }
                }
            }
            // Erasure is judged by listing the root again; anything left means another prompt.
            if (!QDir(NativePath(root)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
                MessageService::showInformation("Impossible d'effacer la disquette");
            else
                break;
        } else {
            MessageService::showInformation("Veuillez insérer un disque vierge !");
        }
    }
    // Volume is the number of the disk asked for next, raised only when a blank disk was obtained.
    ++Volume;
    return true;
}

bool TOrvandAppBackup::WriteVolumes(const QString &localZip)
{
    const auto letter = tlm::machine::Drives::letterOf(Drive);
    // Free space is read again at each call, and is 0 when the letter or its space cannot be read.
    auto freeSpace = [&]() -> qint64 {
        const auto space = letter ? tlm::machine::Drives::space(*letter) : std::nullopt;
        return space ? space->second : 0;
    };
    const QString name = ExtractFileName(ZipName);
    QString error;
    bool ok;
    if (QFileInfo(localZip).size() <= freeSpace()) {
        // The image fits on the disk: written once, whole.
        QFile::remove(NativePath(ZipName));
        ok = QFile::copy(localZip, NativePath(ZipName));
        if (!ok)
            error = "Impossible d'écrire l'image de sauvegarde\r\n\"" + ZipName + "\"";
    } else {
        // Cut at each disk's free space; every volume is named like the image.
        ok = tlm::zip::writeSpanned(
            localZip,
            [&](int volume, QString *path, qint64 *capacity) {
                if (volume > 1) {
                    Volume = volume;
                    if (!AskBlankDisk(Drive))
                        return false;
                }
                *path = NativePath(IncludeBackslash(Drive) + name);
                *capacity = freeSpace();
                return !path->isEmpty();
            },
            nullptr, &error);
    }
    // The local copy is removed whatever the outcome.
    QFile::remove(localZip);
    if (ok)
        return true;
    QFile::remove(NativePath(IncludeBackslash(Drive) + name)); // the volume being written
    // A cancelled prompt ends quietly; RunBackup sees false and returns.
    if (Cancelled)
        return false;
    // Any other failure marks the run aborted, so RunBackup's handler removes the partial image
    // before passing the error on.
    Aborted = true;
    throw EOrvand(error.isEmpty() ? "Impossible d'écrire l'image de sauvegarde\r\n\"" + ZipName + "\"" : error);
}

void TOrvandAppBackup::WriteInfo()
{
    // readInfo reads this back when images are listed for restore; REPBASE records the common
    // folder, and DATESVG uses the pattern ScanImages parses.
    const QStringList lines{
        QString::asprintf("[%s]", "PARAMS_INSTALL"),
        "NOMAPP=" + Code,
        "REPBASE=" + CommonFolder(),
        "DATESVG=" + tlm::base::Clock::now().toString("dd/MM/yyyy hh:mm:ss"),
        "COMMENT=" + Comment,
        "VERSION_ORV_SVG=" + FileVersionText(),
    };
    if (!WriteLogLines(IncludeBackslash(WorkFolder()) + "iNFO.TXT", lines))
        throw EOrvand("Impossible de créer le fichier\r\n\"" + IncludeBackslash(WorkFolder()) + "iNFO.TXT\"");
}

void TOrvandAppBackup::RunBackup(const QString &folder)
{
    // Deletes the work folder at every exit from RunBackup: normal end, early return or exception.
    struct Cleanup
    {
        TOrvandAppBackup *self;
        ~Cleanup() { self->DeleteWorkFolder(); }
    } cleanup{this};
    ClearCommonFolder();
    Volume = 1;
    Aborted = Cancelled = false;
    ZipName.clear();
    // The catalogue is attached while the database tool and the compression
    // work, on the other processor; the history is written once the image is
    // complete. A failure to attach is met again, and reported, then. A
    // backup that ends without its history leaves the catalogue detached.
    struct CatalogueAttach
    {
        TOrvandAppBackup *self;
        std::future<void> attached;
        bool recorded = false;
        void start()
        {
            // Connection errors are swallowed and the catalogue left detached, so the failure
            // shows up again when Record is called.
            attached = std::async(std::launch::async, [s = self] {
                try {
                    s->m_svg.Connect(*s->Params);
                } catch (...) {
                    s->m_svg.Disconnect();
                }
            });
        }
        void wait()
        {
            if (attached.valid())
                attached.get();
        }
        ~CatalogueAttach()
        {
            // Declared after cleanup, so it is destroyed first: it waits for the attach to finish
            // before the work folder goes, then detaches unless the history was written.
            wait();
            if (!recorded)
                self->m_svg.Disconnect();
        }
    } catalogue{this, {}};
    // An optimisation of the catalogue module itself: the catalogue is the database being backed
    // up, so it is not attached.
    const bool catalogueBackup = Kind == 2 && Code.compare(kSvgCode, Qt::CaseInsensitive) == 0;
    Drive = ExtractFileDrive(folder);
    if (!IsBlank(folder) && DriveType(Drive) == DRIVE_REMOVABLE) {
        const auto letter = tlm::machine::Drives::letterOf(Drive);
        const auto space = letter ? tlm::machine::Drives::space(*letter) : std::nullopt;
        // The first value of the drive's space reading, in KB; at 1500 or less a blank disk is
        // asked for before any work, and a refusal ends the backup with nothing done.
        const qint64 kb = space ? qRound64(double(space->first) / 1024.0) : 0;
        if (kb <= 1500 && !AskBlankDisk(Drive))
            return;
    }
    if (!catalogueBackup)
        catalogue.start();
    try {
        // Each image is compressed on the other processor while the database
        // tool writes it; the archive then stores the compressed bytes.
        QMap<QString, tlm::zip::DeflatedFile> deflated; // by image, native path
        for (const TDMSvgBase *b : *this) {
            const QString image =
                IncludeBackslash(WorkFolder()) + ChangeFileExt(b->Chemin, ".gbk").mid(CommonFolder().size());
            if (!ForceDirectories(ExtractFilePath(image)))
                throw EOrvand("Impossible de créer le répertoire\r\n\"" + ExtractFilePath(image) + "\"");
            TIbManager ib;
            QString prefix;
            SetupServices(ib, b, prefix);
            ib.Database = b->Chemin;
            ib.Image = image;
            ib.LogFile = NewLogFile("SVG");
            const QString nativeImage = NativePath(image);
            // The deflater follows the image while the tool writes it, putting the compressed
            // bytes beside it under a ".deflate" name.
            tlm::zip::GrowingFileDeflater deflater(nativeImage, nativeImage + ".deflate");
            const bool done = ib.Backup(prefix);
            // finish is called on failure too, to stop the deflater; a result is kept only when it
            // returns true.
            if (deflater.finish(done))
                deflated.insert(nativeImage, deflater.result());
            if (!done) {
                // Aborted makes the handler below remove the image file if one was named.
                Aborted = true;
                throw EOrvand(QString("Erreur lors du backup de la base %1\r\n").arg(b->Chemin) + ib.Message);
            }
        }
        WriteInfo();

        BackupDate = tlm::base::Clock::now();
        // A blank folder means the module's own folder under C:\WinData\Svg.
        const QString target = IsBlank(folder) ? "C:\\WinData\\Svg\\" + Code : folder;
        if (!ForceDirectories(target)) {
            const QString message = "Impossible de créer le répertoire \"" + target + "\"";
            // Silent runs report by exception; otherwise the error is shown and the backup ends
            // with nothing recorded.
            if (Silent)
                throw EOrvand(message);
            MessageService::showError(message);
            return;
        }
        ZipName = ImageName(target, BackupDate.date());
        const QString work = NativePath(WorkFolder());
        const bool removable = DriveType(ExtractFileDrive(target)) == DRIVE_REMOVABLE;
        // On a removable target the zip is built in the work folder and copied or split onto disks
        // afterwards by WriteVolumes; otherwise it is written straight to its final name.
        const QString zipFile = removable ? work + "/image.zip.tmp" : NativePath(ZipName);
        tlm::zip::ZipArchive zip;
        // The 99th image of a day is written anew, never merged with the old one.
        if (!zip.open(zipFile, tlm::zip::OpenMode::Truncate))
            throw EOrvand("Impossible de créer le fichier\r\n\"" + ZipName + "\"\r\n" + zip.errorString());
        // Entry names are taken relative to the work folder, so the archive mirrors its layout.
        zip.setBaseDirectory(work);
        auto discardImage = [&] {
            zip.discard();
            QFile::remove(zipFile);
        };
        auto cannotWrite = [&](const QString &error) {
            discardImage();
            return EOrvand("Impossible d'écrire l'image de sauvegarde\r\n\"" + ZipName + "\"\r\n" + error);
        };
        for (const QString &gbk : gbkFiles(work)) {
            const QString path = QDir(work).filePath(gbk);
            const auto compressed = deflated.constFind(path);
            // An image the tool rewrote elsewhere than where it was followed
            // is compressed again, whole.
            const bool ready = compressed != deflated.cend() && compressed->size == QFileInfo(path).size();
            // The compressed result is used only when its recorded size matches the file on disk
            // now; otherwise addRelative compresses the file from scratch.
            if (!(ready ? zip.addDeflated(*compressed, gbk) : zip.addRelative(gbk)))
                throw cannotWrite(zip.errorString());
        }
        // The description goes in after the images; ScanImages cannot list an image without it.
        if (!zip.addRelative("iNFO.TXT"))
            throw cannotWrite(zip.errorString());
        if (!zip.close()) {
            const QString error = zip.errorString();
            // A close that failed after a cancel ends quietly, with the partial archive removed.
            if (Cancelled) {
                discardImage();
                return;
            }
            throw cannotWrite(error);
        }
        // The image is read back and compared with the files it holds before
        // they are deleted and the backup is said done.
        QString unreadable;
        if (!tlm::zip::verifyCopies(zipFile, work, &unreadable))
            throw cannotWrite(unreadable);
        // WriteVolumes returns false only after a cancel; its other failures throw.
        if (removable && !WriteVolumes(zipFile))
            return;

        // The catalogue attach must have finished before the history is written or the catalogue
        // dropped.
        catalogue.wait();
        if (catalogueBackup) {
            m_svg.Disconnect(); // the catalogue itself is about to be rebuilt
        } else {
            Record("B", Kind == 2 ? Comment + " - Sauvegarde" : Comment, ZipName);
            // Tells the attach guard the history is written, so it leaves the catalogue attached.
            catalogue.recorded = true;
        }
        KeepLogs("SVG");
        if (!Silent)
            MessageService::showInformation("Sauvegarde effectuée.");
    } catch (const EOrvand &) {
        // Only an aborted run removes the file at its final name; a failure before a name was
        // chosen has nothing to remove.
        if (!ZipName.isEmpty() && Aborted)
            QFile::remove(NativePath(ZipName));
        throw;
    }
}

// ---------------------------------------------------------------------------
// Restore

TOrvandAppRestore::TOrvandAppRestore(TParamInstall *params, const TDMSvgModule *module) : TOrvandApp(params, module)
{
    Kind = 1;
}

void TOrvandAppRestore::ScanImages(const QString &folder)
{
    Images.Clear();
    TFileList zips(IncludeBackslash(folder), faAnyFile & ~faDirectory, "*.zip");
    zips.Scan(false);
    zips.SortByName();
    QString report;
    // Walked from the last name down, so with the date-based names the newest image comes first.
    for (int i = zips.Count() - 1; i >= 0; --i) {
        const QString path = zips.Entry(i)->FullName();
        // Each zip gets its own temporary folder, removed at the end of the iteration however it
        // ends: normally, by continue, by break or by exception.
        const QString temp = NewTempFolder("RST");
        struct Remove
        {
            QString folder;
            ~Remove()
            {
                if (!folder.isEmpty())
                    DeleteFolderTree(folder, true);
            }
        } remove{temp};
        try {
            int volumes = 1;
            const QString local = FetchImage(path, temp, &volumes);
            tlm::zip::ZipArchive zip;
            if (!zip.open(local, tlm::zip::OpenMode::ReadOnly))
                throw EOrvand(zip.errorString());
            // Once the volume count is known, a spanned image asks for its first volume back;
            // refusing stops the whole scan.
            if (volumes > 1 &&
                !AskDisk(DiskRequest::First,
                         "Veuillez insérer le premier volume de cette\r\nimage de sauvegarde, puis cliquez sur OK", 1))
                break;
            QByteArray info;
            if (!zip.readEntry("iNFO.TXT", &info))
                throw EOrvand(zip.errorString());
            const QMap<QString, QString> values = readInfo(info);
            QString app = values.value("NOMAPP").trimmed();
            // An image recorded under FOND02 is taken as belonging to KPR2002.
            if (app.compare("FOND02", Qt::CaseInsensitive) == 0)
                app = "KPR2002";
            // Images of other modules are skipped without a report.
            if (app.compare(Code, Qt::CaseInsensitive) != 0)
                continue;
            auto *image = new TOrvandAppInfo;
            image->NomApp = app;
            image->RepBase = values.value("REPBASE").trimmed();
            image->Comment = values.value("COMMENT");
            QString date = values.value("DATESVG").trimmed();
            // Dates written with '-' or '.' separators are brought to the dd/MM/yyyy hh:mm:ss form
            // WriteInfo uses; an unreadable date leaves DateSvg invalid.
            date.replace('-', '/').replace('.', '/');
            image->DateSvg = QDateTime::fromString(date, "dd/MM/yyyy hh:mm:ss");
            image->ZipPath = path;
            for (const tlm::zip::ZipEntry &e : zip.entries())
                if (e.name.right(4).toUpper() == ".GBK")
                    image->Bases.Add(e.name);
            Images.Add(image);
        } catch (const EOrvand &e) {
            // A cancelled prompt ends the scan; other errors are collected and shown together, so
            // one bad zip does not hide the others.
            if (Cancelled)
                break;
            report += "\r\n" + path + " :" + e.Message();
        }
    }
    if (!report.isEmpty())
        MessageService::showInformation("Les fichiers suivant n'ont pas pu être pris en compte :" + report);
}

void TOrvandAppRestore::RestoreImage(int mode, const TOrvandAppInfo *info)
{
    Comment = info->Comment;
    RunRestore(mode, info->ZipPath, &info->Bases);
}

void TOrvandAppRestore::RunRestore(int mode, const QString &zipPath, const TListBaseRestore *list)
{
    struct Cleanup
    {
        TOrvandAppRestore *self;
        ~Cleanup() { self->DeleteWorkFolder(); }
    } cleanup{this};
    // A work folder left from earlier is removed first, so extraction starts empty.
    DeleteWorkFolder();
    Aborted = Cancelled = false;
    ClearCommonFolder();
    try {
        const QString volumes = NewTempFolder("RST");
        struct Remove
        {
            QString folder;
            ~Remove()
            {
                if (!folder.isEmpty())
                    DeleteFolderTree(folder, true);
            }
        } remove{volumes};
        tlm::zip::ZipArchive zip;
        // FetchImage joins a spanned image into the temporary folder; an image on a fixed drive is
        // opened in place.
        if (!zip.open(FetchImage(zipPath, volumes), tlm::zip::OpenMode::ReadOnly))
            throw EOrvand("Image de sauvegarde non valide, \r\n" + zip.errorString());
        TListBaseRestore all;
        // Without a list, every .gbk entry of the image is restored.
        if (!list) {
            for (const tlm::zip::ZipEntry &e : zip.entries())
                if (e.name.right(4).toUpper() == ".GBK")
                    all.Add(e.name, true);
            list = &all;
        }
        // Every name must stay inside the work folder before anything is written.
        for (const tlm::zip::ZipEntry &e : zip.entries()) {
            QString rel;
            if (!tlm::zip::safeEntryPath(e.name, &rel))
                throw EOrvand("Image de sauvegarde non valide, \r\nEchec de l'extraction du fichier " + e.name);
        }
        const QString work = WorkFolder();
        if (!zip.extractAll(NativePath(work)))
            throw EOrvand("Image de sauvegarde non valide, \r\n" + zip.errorString());

        for (int i = 0; i < list->Count(); ++i) {
            if (!list->Ticked(i))
                continue;
            QString entry = list->Strings(i);
            entry.replace('/', '\\');
            QString target = CommonFolder() + ChangeFileExt(entry, ".gdb");
            if (Code.compare("KPR2002", Qt::CaseInsensitive) == 0 && entry.toUpper() == "BDD\\KPR.GBK" &&
                CommonFolder().toUpper().endsWith("BDD\\"))
                target = CommonFolder() + "KPR.gdb";
            const QString extracted = IncludeBackslash(work) + entry;
            if (!FileExists(extracted))
                throw EOrvand("Image de sauvegarde non valide, \r\nEchec de l'extraction du fichier " + entry);
            // Only databases registered in the catalogue are restored; an entry with no match
            // stops the restore.
            TDMSvgBase *base = FindBase(target);
            if (!base)
                throw EOrvand("La base de données\r\n\"" + target + "\"" + "\r\n" +
                              "n'est pas enregistrée dans ORV_SVG.GDB");
            TIbManager ib;
            QString prefix;
            SetupServices(ib, base, prefix);
            ib.Database = base->Chemin;
            ib.Image = extracted;
            ib.LogFile = NewLogFile("RST");
            if (!ib.Restore(prefix)) {
                Aborted = true;
                throw EOrvand(ib.Message);
            }
            // Temporary files the application kept beside its data are older
            // than the restored data: those newer than the backup go.
            if (mode != 3 && base->UseWinTmp == "O" && base->Chemin.contains("WinData", Qt::CaseInsensitive)) {
                static const QRegularExpression windata("WinData", QRegularExpression::CaseInsensitiveOption);
                QString mirror = ExtractFilePath(base->Chemin);
                mirror.replace(windata, "WinTmp");
                // The extracted image's modification time stands for the backup time.
                const QDateTime backupTime = QFileInfo(NativePath(extracted)).lastModified();
                TFileList files(mirror);
                files.Scan(true);
                // Walked backwards so deleting an entry does not shift the ones still to be
                // checked.
                for (int f = files.Count() - 1; f >= 0; --f)
                    if (QFileInfo(NativePath(files.Entry(f)->FullName())).lastModified() > backupTime)
                        files.DeleteEntry(f);
            }
        }

        // For the catalogue module in optimisation, RunBackup wrote no record, so the backup
        // record is written here too, after the catalogue was restored.
        if (Kind == 2) {
            if (Code.compare(kSvgCode, Qt::CaseInsensitive) == 0)
                Record("B", Comment + " - Sauvegarde", zipPath);
            Record("R", Comment + " - Restauration", zipPath);
        } else {
            Record("R", Comment, zipPath);
        }
        KeepLogs("RST");
        if (!Silent) {
            if (mode == 2)
                MessageService::showInformation("Restauration terminée.");
            else if (mode == 3)
                MessageService::showInformation("Optimisation terminée.");
        }
    } catch (const EOrvand &) {
        // Databases shut down for an optimisation are brought back online whatever failed.
        TIbManager::BringAllOnline();
        if (Cancelled)
            return; // the user was told already
        throw;
    }
}

// ---------------------------------------------------------------------------

void OptimiseApp(int kind, TParamInstall &params, const QString &code, bool silent)
{
    TDMSvg svg;
    svg.Silent = true;
    svg.LoadCatalogue(params);
    const TDMSvgModule *module = svg.FindModule(code);
    if (!module)
        throw EOrvand("Module \"" + code + "\" inconnu");
    // Our own attachment would keep the catalogue from being shut down.
    svg.Disconnect();
    try {
        TOrvandAppBackup backup(&params, module);
        backup.DefaultPlace = true;
        backup.Silent = true;
        // Kind 1 is the backup after installation; any other kind is an optimisation backup.
        if (kind == 1) {
            backup.Comment = "Sauvegarde après installation";
            backup.Kind = 0;
        } else {
            backup.Comment = "Mode optimisation";
            backup.Kind = 2;
        }
        const QString server = TrimText(params.HostIBServer);
        // Optimisation images go to a folder per server, or "local", and per module, apart from
        // ordinary backups.
        const QString folder =
            "C:\\WinData\\Svg\\opt\\" + (server.isEmpty() ? QStringLiteral("local") : server) + "\\" + module->Appli;
        // Only kind 3 shuts the bases down first, except for the catalogue module; if one refuses,
        // nothing further is done.
        if (kind == 3 && code.compare(kSvgCode, Qt::CaseInsensitive) != 0 && !backup.CheckShutdown())
            return;
        backup.RunBackup(folder);
        if (kind == 3) {
            TOrvandAppRestore restore(&params, module);
            restore.DefaultPlace = true;
            restore.Comment = "Mode optimisation";
            restore.Kind = 2;
            restore.Silent = silent;
            // The image just written is restored onto the same databases in mode 3, which leaves
            // the WinTmp files alone and ends with the optimisation message.
            restore.RunRestore(3, backup.ZipName);
            TFileList zips(IncludeBackslash(folder), faAnyFile & ~faDirectory, "*.zip");
            zips.Scan(false);
            zips.SortByName();
            // Sorted by date last, so index 0 is the oldest; only the five newest optimisation
            // images stay.
            zips.SortByDate();
            while (zips.Count() > 5)
                if (!zips.DeleteEntry(0))
                    break;
        }
    } catch (...) {
        // On failure as on success, every database this process left shut down is brought back
        // online.
        TIbManager::BringAllOnline();
        throw;
    }
    TIbManager::BringAllOnline();
}

} // namespace maint
