/*
 * Runs the uninstall engine. ScanPackages lists the zip packages of the parameter set's uninstall
 * folder as TFichierZip entries, and Uninstall removes one by index. A removal opens the package
 * and extracts its code folder into a work folder. It then either runs the application's own
 * uninstall program or performs the standard removal: confirmation, pre-removal commands,
 * databases, database users, bundled uninstallers, post-removal commands, then the package file.
 * Failures travel as EOrvand or registry errors up to Uninstall, which shows them, closes the
 * archive and drops any parameter set loaded for the removal. m_zip, m_workFolder and
 * m_removalParams carry state between these steps.
 */
#include "tools/uninstaller/UUnInstalleur.h"

#include "maintlib/UDMSvg.h"
#include "maintlib/UIbManager.h"
#include "maintlib/USelectParamDrive.h"
#include "platform/machine/FileInUse.h"
#include "platform/machine/Process.h"
#include "platform/machine/Registry.h"
#include "platform/ui/MessageService.h"
#include "platform/zip/ZipArchive.h"
#include "tools/catalogue/UListAppliOrvand.h"
#include "tools/uninstaller/FChoixDesinst.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace maint;
using tlm::ui::MessageService;

namespace uninst {

namespace {

// These are the registry value names of the installation kinds, indexed directly by the kind's
// value.
const char *const kKindValues[] = {"Serveur", "Client", "Monoposte", "Admin"};

// Opens the installation key through openKey, whose result is passed out in open; the registry
// object is returned in both cases, so callers must check open.
tlm::machine::Registry OrvInstKey(bool &open)
{
    tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
    open = reg.openKey(kOrvInstKey, false);
    return reg;
}

// An uninstall program or a setup uninstaller came out of a zip without the
// execute permission a Windows program needs no flag for.
void MarkProgramsRunnable(const QString &folder)
{
    // Walks every file, subfolders included and links skipped, and adds owner and user execute
    // bits to each .exe whatever the case of its extension.
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(".exe", Qt::CaseInsensitive))
            QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
    }
}

// How a path of the work folder is named to the user: its Windows form when
// it lies on a drive of the machine.
QString Shown(const QString &nativePath)
{
    // An empty Windows form falls back to the native path.
    const QString windows = WindowsPath(nativePath);
    return windows.isEmpty() ? nativePath : windows;
}

// Failures already shown by the service that met them.
class EAlreadyShown : public EOrvand
{
public:
    // The message is empty, so Uninstall shows nothing more; the user has already seen a message
    // or answered no.
    EAlreadyShown() : EOrvand(QString()) {}
};

} // namespace

QString KindValueName(int installKind)
{
    // A kind out of range gives an empty name.
    if (installKind < ikServeur || installKind > ikAdmin)
        return {};
    return QString::fromLatin1(kKindValues[installKind]);
}

TUnInstalleur::TUnInstalleur(TParamInstall *params) : m_params(params)
{
    // These are the defaults: the real choice dialog and recursive folder deletion. Both are
    // std::function members that callers can replace.
    ChooseRemoval = [this](const QString &description) { return TFormChoixDesinst::Choose(description, Parent); };
    RemoveTree = [](const QString &folder) { return DeleteFolderTree(folder, true); };
}

TUnInstalleur::~TUnInstalleur() = default;

QString TUnInstalleur::NameOf(int index) const
{
    const TFichierZip *p = Package(index);
    return p ? p->Nom : QString();
}

const TFichierZip *TUnInstalleur::Package(int index) const
{
    // Gives null for any index outside 0..Count()-1, so NameOf returns an empty text and Uninstall
    // raises "index hors limite".
    return index >= 0 && index < Count() ? m_packages.Items(index) : nullptr;
}

int TUnInstalleur::FindPackage(const QString &code) const
{
    // The wanted code is trimmed and compared without case, but the stored codes are not trimmed;
    // the first match wins, and -1 means none.
    const QString wanted = TrimText(code).toUpper();
    for (int i = 0; i < Count(); ++i)
        if (m_packages.Items(i)->Code.toUpper() == wanted)
            return i;
    return -1;
}

void TUnInstalleur::RemoveUninstallKeyIfUnused()
{
    bool open = false;
    tlm::machine::Registry reg = OrvInstKey(open);
    // The uninstall key is kept while any kind value remains; it is deleted once none is left or
    // the installation key cannot be opened.
    if (open)
        for (const char *name : kKindValues)
            if (reg.valueExists(name))
                return;
    tlm::machine::Registry machine(tlm::machine::RootKey::LocalMachine);
    if (machine.keyExists(kUninstallKey))
        machine.deleteKey(kUninstallKey);
}

// ---------------------------------------------------------------------------
// Listing

bool TUnInstalleur::ScanPackages(bool fullAccess)
{
    // The list is cleared and the access mode recorded, and UninstallPackage later reads
    // m_fullAccess to decide whether to offer the choice dialog.
    m_packages.Clear();
    m_fullAccess = fullAccess;
    const int kind = InstallKind();
    const QString folder = m_params ? m_params->UninstallFolder() : QString();
    // With no uninstall folder the list is empty, yet the scan still counts as successful.
    if (folder.isEmpty())
        return true;
    TFileList zips(folder, faAnyFile & ~faDirectory, "*.zip");
    zips.Scan();
    zips.SortByName();
    // An empty folder means nothing of this kind remains. Except on a server, the kind's registry
    // value goes, the uninstall key goes too once no kind is left, and the window is told to
    // disable the kind. Example: a standalone post whose last package was removed loses its
    // Monoposte value at the next listing.
    if (zips.Count() == 0) {
        if (kind != ikServeur) {
            bool open = false;
            tlm::machine::Registry reg = OrvInstKey(open);
            if (open && reg.valueExists(KindValueName(kind)))
                reg.deleteValue(KindValueName(kind));
            RemoveUninstallKeyIfUnused();
            if (OnKindEmpty)
                OnKindEmpty(kind);
        }
        return true;
    }
    try {
        for (const TFileEntry *entry : zips) {
            const QString path = entry->FullName();
            // An empty file is no package (and closing it as an archive
            // would delete it).
            if (entry->Size == 0 || !m_zip.Open(path))
                continue;
            // Without full access, only packages that hold a ModeLocal entry are listed.
            if (!fullAccess && m_zip.IndexOf("ModeLocal") < 0) {
                m_zip.Close();
                continue;
            }
            // The description file is named after the zip, so APP.zip must hold APP.inf. An empty
            // extract aborts the whole scan with the archive's message.
            const QString inf = m_zip.ExtractFile(ChangeFileExt(entry->FileName, ".inf"));
            if (inf.isEmpty())
                throw EOrvand(m_zip.Message());
            catalogue::TAppliOrvand app;
            if (!app.LoadInf(inf))
                throw EOrvand(app.Message);
            auto package = std::make_unique<TFichierZip>();
            package->Code = app.Code;
            // The shown name is the current install detail's ZipUnst, otherwise the application's
            // ZipUnst, otherwise its caption, each used only when it is not blank.
            const catalogue::TInstallDetail &detail = app.CurrentDetail();
            package->Nom = !IsBlank(detail.ZipUnst) ? detail.ZipUnst
                           : !IsBlank(app.ZipUnst)  ? app.ZipUnst
                                                    : app.Caption();
            package->Fichier = path;
            package->AvantUnst = detail.AvantUnst;
            package->ApresUnst = detail.ApresUnst;
            // Collects the parent folder path of each entry; an entry without a slash, or with a
            // slash only at position 0, adds nothing.
            TSortedStringList folders;
            for (const QString &name : m_zip.EntryNames()) {
                const int slash = int(name.lastIndexOf('/'));
                if (slash > 0)
                    folders.Add(name.left(slash));
            }
            // A folder counts only when its whole path equals the code, ignoring case. Example:
            // entries APP/a.exe and APP/sub/b.dat give folders APP and APP/sub, of which only APP
            // matches.
            for (const QString &f : folders.List())
                if (f.toUpper() == app.Code.toUpper())
                    package->Dossiers << f;
            m_zip.Close();
            // Zero or several matching folders abort the scan, so packages that come later are not
            // listed.
            if (package->Dossiers.size() != 1)
                throw EOrvand("Aucun fichier de désinstallation n'a été trouvé");
            m_packages.Add(package.release());
        }
    } catch (const EOrvand &e) {
        // The archive is closed before the message is shown, and false tells the window that the
        // listing failed.
        m_zip.Close();
        MessageService::showError(e.Message());
        return false;
    } catch (const tlm::machine::RegistryError &e) {
        m_zip.Close();
        MessageService::showError(e.message());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Removal

bool TUnInstalleur::Uninstall(int index)
{
    bool done = false;
    try {
        const TFichierZip *package = Package(index);
        if (!package)
            throw EOrvand("index hors limite");
        // UninstallPackage returns false when the user cancels or answers no, and true when a
        // removal ran to its end.
        done = UninstallPackage(*package);
    } catch (const EOrvand &e) {
        // An empty message comes from EAlreadyShown, so nothing more is shown.
        if (!e.Message().isEmpty())
            MessageService::showError(e.Message());
        done = false;
    } catch (const tlm::machine::RegistryError &e) {
        MessageService::showError(e.message());
        done = false;
    }
    // After either handled outcome the archive is closed, and the parameter set loaded for a
    // networked client is released along with the pointer to it.
    m_zip.Close();
    m_loaded.reset();
    m_removalParams = nullptr;
    return done;
}

bool TUnInstalleur::UninstallPackage(const TFichierZip &package)
{
    // The archive's own message is preferred; the generic text covers a missing file.
    if (!FileExists(package.Fichier) || !m_zip.Open(package.Fichier))
        throw EOrvand(m_zip.Message().isEmpty() ? "Fichier ZIP non valide" : m_zip.Message());
    // ScanPackages kept only packages with exactly one matching folder; value(0) gives an empty
    // text if the list were empty.
    const QString folder = package.Dossiers.value(0);
    PrepareWorkFolder(package, folder);

    // With limited access, the own program is run without asking whenever it is present.
    const QString own = m_workFolder + kOwnUninstaller;
    if (QFileInfo(own).isFile()) {
        TChoixDesinst choice = TChoixDesinst::Programme;
        if (m_fullAccess)
            choice = ChooseRemoval(FileVersionValue("FileDescription", own));
        if (choice == TChoixDesinst::Annuler)
            return false;
        if (choice == TChoixDesinst::Programme) {
            // The application's own program does the whole removal; its
            // package stays.
            const bool ok = RunOwnUninstaller(own);
            m_zip.Close();
            return ok;
        }
    }
    // Both complete removal and a package without an own program need this confirmation.
    if (!MessageService::askYesNo("Souhaitez-vous réellement supprimer l'application \"" + package.Nom +
                                  "\" de votre ordinateur ?"))
        return false;
    StandardRemoval(package);
    return true;
}

void TUnInstalleur::PrepareWorkFolder(const TFichierZip &package, const QString &folder)
{
    // The path is built in Windows form from the archive's work folder and the code folder, then
    // made native, cleaned, and ended with '/'.
    m_workFolder = IncludeBackslash(m_zip.WorkFolder()) + folder + "\\";
    m_workFolder = QDir::cleanPath(NativePath(m_workFolder)) + "/";
    // Leftovers of an earlier run are removed; isSymLink catches a dangling link, which exists()
    // reports as absent. A folder that survives the removal stops the uninstall and asks for a
    // restart.
    if (QFileInfo::exists(ExcludeBackslash(m_workFolder)) || QFileInfo(ExcludeBackslash(m_workFolder)).isSymLink()) {
        RemoveTree(ExcludeBackslash(m_workFolder));
        if (QFileInfo::exists(ExcludeBackslash(m_workFolder)))
            throw EOrvand("Une précédente désinstallation n'a pas abouti.\r\nRelancez le poste et essayez à nouveau.");
    }
    // mkpath also creates any missing parent folders.
    if (!QDir().mkpath(m_workFolder))
        throw EOrvand("Impossible de créer le répertoire " + Shown(ExcludeBackslash(m_workFolder)));
    // Packages lie on shared units: an entry that would land outside the
    // work folder refuses the whole package before anything is written.
    for (const QString &name : m_zip.EntryNames()) {
        QString relative;
        // Every entry of the archive is checked, not only those of the extracted folder, and one
        // unsafe path refuses the package before extraction writes anything.
        if (!tlm::zip::safeEntryPath(name, &relative))
            throw EOrvand("Impossible d'extraire de l'archive les fichiers de désinstallation");
    }
    if (!m_zip.ExtractFolder(folder, m_workFolder))
        throw EOrvand("Impossible d'extraire de l'archive les fichiers de désinstallation");
    // This runs after extraction, so the extracted .exe files can be started.
    MarkProgramsRunnable(m_workFolder);
    Q_UNUSED(package);
}

bool TUnInstalleur::RunOwnUninstaller(const QString &program)
{
    tlm::machine::RunOptions options;
    options.workingFolder = m_workFolder;
    // The program runs with no arguments in the work folder; a start failure or any non-zero exit
    // code throws, with the path in its Windows form when it has one.
    const tlm::machine::RunResult r = tlm::machine::Process::run(program, {}, options);
    if (!r.started)
        throw EOrvand("Echec de l'execution de " + Shown(program));
    if (r.exitCode != 0)
        throw EOrvand("Code erreur " + QString::number(r.exitCode) + " lors de l'éxecution de :" + "\r\n" + "\"" +
                      Shown(program) + "\"");
    return true;
}

QStringList TUnInstalleur::ReadList(const QString &fileName, bool upperSorted) const
{
    QStringList lines;
    const QString path = m_workFolder + fileName;
    // A missing or unreadable file gives an empty list, which makes the matching step do nothing.
    if (!QFileInfo(path).isFile() || !ReadTextLines(path, lines))
        return {};
    // Only trimmed, non-empty lines are kept; with upperSorted they are upper-cased and sorted,
    // otherwise they stay in file order.
    TSortedStringList sorted;
    QStringList out;
    for (const QString &l : lines) {
        const QString t = TrimText(l);
        if (t.isEmpty())
            continue;
        if (upperSorted)
            sorted.Add(t.toUpper());
        else
            out << t;
    }
    return upperSorted ? sorted.List() : out;
}

void TUnInstalleur::StandardRemoval(const TFichierZip &package)
{
    const QStringList databases = ReadList("ListGDB.dat", true);
    if (!databases.isEmpty()) {
        // The wording is singular or plural by count. A No answer ends the removal through
        // EAlreadyShown, before anything is run or deleted.
        QString text = databases.size() == 1 ? "La base de données suivante va être supprimée :\r\n\r\n"
                                             : "Les bases de données suivantes vont être supprimées :\r\n\r\n";
        for (const QString &db : databases)
            text += "   - " + db + "\r\n";
        text += QString("\r\n") + "Il est encore temps d'annuler la désinstallation pour vous permettre" + "\r\n" +
                "d'effectuer des sauvegardes..." + "\r\n\r\n" + "Continuer ?";
        if (!MessageService::askYesNo(text))
            throw EAlreadyShown();
    }
    // The parameters are loaded before any command runs, and the database and user steps read them
    // through m_removalParams.
    LoadRemovalParams();
    // Pre-removal commands run as written; only a start failure stops the removal, and exit codes
    // are not checked.
    for (const QString &command : package.AvantUnst)
        Run(command, command);
    DeleteDatabases(databases);
    DeleteUsers(ReadList("ListUtil.dat", false));
    QDir work(m_workFolder);
    for (const QString &name : work.entryList(QDir::Files, QDir::Name))
        if (MatchesMask(name, "UNINS???.exe")) {
            const QString path = m_workFolder + name;
            Run("\"" + path + "\" /SILENT", Shown(path));
        }
    // Each post-removal command is quoted as a whole, so it must be a single program path without
    // arguments.
    for (const QString &command : package.ApresUnst)
        Run("\"" + command + "\"", command);
    // The archive is closed before its file is deleted; a failure here comes after everything else
    // has been removed.
    m_zip.Close();
    if (!DeleteFile(package.Fichier))
        throw EOrvand("Impossible de supprimer le fichier " + package.Fichier);
}

void TUnInstalleur::LoadRemovalParams()
{
    m_loaded.reset();
    // By default the window's own parameter set serves; only a networked client replaces it.
    m_removalParams = m_params;
    if (InstallKind() != ikClient)
        return;
    // A networked client removes the server's part with the parameter set
    // the package was installed with.
    m_removalParams = nullptr;
    QString drive;
    // The package's Param.txt, when present and non-empty, points to the parameter drive;
    // otherwise the user is asked through SelectParamDrive.
    if (m_zip.IndexOf("Param.txt") >= 0) {
        const QString pointer = m_zip.ExtractFile("Param.txt");
        if (!pointer.isEmpty())
            drive = ParamDriveFromPointer(pointer);
    }
    if (drive.isEmpty())
        drive = SelectParamDrive(ukReseau, Parent);
    // Missing or unloadable parameters only warn. m_removalParams stays null, so database
    // deactivation and user deletion are skipped while the rest of the removal goes on.
    if (drive.isEmpty()) {
        MessageService::showWarning("Le fichier de paramètre réseau n'a pas été trouvé\r\ncertains éléments ne peuvent "
                                    "être supprimés sur le serveur");
        return;
    }
    auto set = std::make_unique<TParamInstall>();
    if (!set->LoadUnit(drive)) {
        MessageService::showWarning("Le fichier de paramètre réseau n'a pas pu être chargé\r\ncertains éléments ne "
                                    "peuvent être supprimés sur le serveur");
        return;
    }
    // m_loaded owns the set, and Uninstall resets both members once the removal ends.
    m_loaded = std::move(set);
    m_removalParams = m_loaded.get();
}

void TUnInstalleur::DeleteDatabases(const QStringList &databases)
{
    // Walks the list from last to first. A database that is in use, or that still exists after
    // deletion, stops the removal with advice to disconnect the users; a database already gone is
    // passed over.
    for (int i = int(databases.size()) - 1; i >= 0; --i) {
        const QString &path = databases.at(i);
        // Linux deletes a file that is open without a word: a database still
        // attached anywhere counts as one that could not be deleted.
        if (FileExists(path) && (tlm::machine::isFileInUse(path) || !DeleteFile(path) || FileExists(path)))
            throw EOrvand("La base de données suivante n'a pas pu être supprimée :\r\n" + path + "\r\n" +
                          "vérifiez que tous les utilisateurs sont bien déconnectés de l'application" + "\r\n" +
                          "avant de refaire une nouvelle tentative");
        // The backup beside it is deleted too, so D.GDB gives D.bak; a failure to delete it is
        // ignored.
        DeleteFile(ChangeFileExt(path, ".bak"));
        if (m_removalParams) {
            try {
                TDMSvg svg;
                // Silent mode keeps deactivation from raising dialogs inside the loop.
                svg.Silent = true;
                svg.DeactivateBase(*m_removalParams, path);
            } catch (const EOrvand &) {
                // The catalogue may be gone already: the database is.
            }
        }
        // The database's folder is passed to RemoveEmptyFolders even when the database was already
        // missing.
        RemoveEmptyFolders(ExtractFilePath(path));
    }
}

void TUnInstalleur::DeleteUsers(const QStringList &users)
{
    // Nothing is done when there are no users or no removal parameters.
    if (users.isEmpty() || !m_removalParams)
        return;
    const TParamInstall &set = *m_removalParams;
    // Connects as SYSDBA to the server, platform and path of the removal parameters, using the
    // set's admin password.
    TIbManager ib(set.HostIBServer, set.HostPlateforme, set.IbPath());
    ib.TryBorlandKey = true;
    ib.User = "SYSDBA";
    ib.Password = set.AdminPassword();
    // Users are deleted from last to first. A message starting with "L'action " counts as already
    // shown and ends the removal silently; any other message is shown by Uninstall.
    for (int i = int(users.size()) - 1; i >= 0; --i)
        if (!ib.DeleteUser(users.at(i))) {
            if (ib.Message.startsWith("L'action "))
                throw EAlreadyShown();
            throw EOrvand(ib.Message);
        }
}

void TUnInstalleur::Run(const QString &commandLine, const QString &shown)
{
    tlm::machine::RunOptions options;
    options.workingFolder = m_workFolder;
    // Unlike RunOwnUninstaller, only a start failure is an error here and the exit code is
    // ignored; shown is the text named in that error.
    const tlm::machine::RunResult r = tlm::machine::Process::run(commandLine, options);
    if (!r.started)
        throw EOrvand("Echec de l'execution de " + shown);
}

} // namespace uninst
