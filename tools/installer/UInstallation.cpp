/*
 * Runs one installation session. It checks the InterBase client, and the local server on a
 * single-post install, sets the SYSDBA password, registers the uninstaller and the install kind,
 * then installs ticked tools, the backup catalogue and the ticked applications, in that order.
 * Each application is installed through a temporary folder: its earlier uninstall files come out
 * of its zip in the uninstall folder, temporary registry variables are written, each ticked
 * component's commands run, and everything gathered goes back into the zip. Errors travel as
 * EOrvand up to RunInstallation, which ends the session, offers backups and saves the log.
 */
#include "tools/installer/UInstallation.h"

#include "maintlib/UConteneurZip.h"
#include "maintlib/UCryptage.h"
#include "maintlib/UDMSvg.h"
#include "maintlib/UIbManager.h"
#include "maintlib/UOrvandApp.h"
#include "platform/base/Settings.h"
#include "platform/machine/FileInUse.h"
#include "platform/machine/Process.h"
#include "platform/machine/Registry.h"
#include "platform/ui/MessageService.h"
#include "tools/uninstaller/UUnInstalleur.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

using namespace maint;
using namespace catalogue;
using tlm::machine::Registry;
using tlm::machine::RootKey;
using tlm::ui::MessageService;

namespace installer {

namespace {

// A function-local static holds the folder given to SetInstallerFolder. It stays empty until then,
// and InstallerFolder falls back to the application's folder while it is empty.
QString &folderSetting()
{
    static QString folder;
    return folder;
}

// Per-application variables for the commands being run. Install deletes this key after the
// components have run, and again on the failure path, so it never outlives one application.
const char kTempKey[] = "\\Software\\Orvandie\\ORV_Inst\\Temp";
// Thrown by InstallTicked when the cancel flag is seen before or after an application.
const char kCancelled[] = "Installation stoppée par l'utilisateur";
const char kRunFailed[] = "La session d'installation n'a pas abouti";

// A path named without drive is taken relative to the installer's folder
// (a native folder when the installer runs from outside the machine's drives).
QString FromInstallerFolder(const QString &path)
{
    // Empty paths, paths with a drive and paths rooted with either separator come back unchanged.
    // For example, "Data\X.gbk" becomes "/opt/inst/Data/X.gbk" when the folder is "/opt/inst/"
    // (backslashes turned to "/"), or "C:\Inst\Data\X.gbk" when the folder is "C:\Inst\".
    if (path.isEmpty() || !ExtractFileDrive(path).isEmpty() || path.startsWith('\\') || path.startsWith('/'))
        return path;
    const QString folder = InstallerFolder();
    return folder.startsWith('/') ? folder + QString(path).replace('\\', '/') : folder + path;
}

// A program of the installer's folder, found with or without ".exe".
QString OwnProgram(const QString &name)
{
    // The name as given is tried first, then the same name with its extension dropped. An empty
    // result tells callers there is nothing to copy, and they then leave the installed copy alone.
    const QString withExe = InstallerFolder() + name;
    if (FileExists(withExe))
        return withExe;
    const QString bare = ChangeFileExt(withExe, "");
    return FileExists(bare) ? bare : QString();
}

// Trims, then splits on runs of whitespace, so repeated spaces give no empty words and blank text
// gives an empty list.
QStringList Words(const QString &text)
{
    return TrimText(text).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

// Adds a line to a sorted list file without duplicates.
bool AddToListFile(const QString &path, const QString &line)
{
    // A missing file starts from an empty list, but an existing file that cannot be read makes the
    // call return false without writing. Blank lines are dropped and every kept line is trimmed
    // before being rewritten.
    QStringList lines;
    if (FileExists(path) && !ReadTextLines(path, lines))
        return false;
    TSortedStringList sorted;
    for (const QString &l : lines)
        if (!IsBlank(l))
            sorted.Add(TrimText(l));
    sorted.Add(TrimText(line));
    return WriteTextLines(path, sorted.List());
}

} // namespace

// An explicit folder wins. Otherwise the application's folder is used, replaced by its WindowsPath
// form when that is not empty. The result always ends with a separator that matches its style: "/"
// for a path starting with "/", a backslash for any other.
QString InstallerFolder()
{
    QString folder = folderSetting();
    if (folder.isEmpty()) {
        folder = QCoreApplication::applicationDirPath();
        const QString windows = WindowsPath(folder);
        if (!windows.isEmpty())
            folder = windows;
    }
    if (folder.startsWith('/'))
        return folder.endsWith('/') ? folder : folder + '/';
    return IncludeBackslash(folder);
}

void SetInstallerFolder(const QString &folder)
{
    folderSetting() = folder;
}

// Install deletes this folder before and after each application, so files left in it belong to one
// application only.
QString RunTempFolder()
{
    return IncludeBackslash(TempFolder()) + "Orv_Inst\\";
}

QString MaskSecrets(const QString &command)
{
    // Splits on single spaces, not on whitespace runs, so joining with ' ' gives back the original
    // spacing with only the secret words replaced.
    QStringList words = command.split(' ');
    bool creerUtil = false;
    int userSeen = 0;
    for (int i = 0; i < words.size(); ++i) {
        if (words[i].isEmpty())
            continue;
        // After CREERUTIL, the non-empty words not starting with "/" are counted again from zero.
        // The second one is the password, because CreerUtil reads the user and then the password.
        // Example: "CREERUTIL bob secret /UNST" becomes "CREERUTIL bob **** /UNST".
        if (words[i].compare("CREERUTIL", Qt::CaseInsensitive) == 0) {
            creerUtil = true;
            userSeen = 0;
            continue;
        }
        // The first non-empty word after "-PA" is masked, and the index jumps past it. This keeps
        // the password from being counted as a CREERUTIL word, and a trailing "-PA" masks nothing.
        if (words[i].compare("-PA", Qt::CaseInsensitive) == 0) {
            for (int j = i + 1; j < words.size(); ++j)
                if (!words[j].isEmpty()) {
                    words[j] = "****";
                    i = j;
                    break;
                }
            continue;
        }
        if (creerUtil && !words[i].startsWith('/')) {
            if (++userSeen == 2)
                words[i] = "****";
        }
    }
    return words.join(' ');
}

// Returns an empty string when InterBase is usable, else the message to show. A component passes
// when its expanded signature file exists and, if a version is required, FileVersion3 with the
// given prefixes reads a version ("?.?.?" means unreadable, which fails) at least equal to the
// required one.
QString CheckInterbase(const TListAppliOrvand &list, int installKind)
{
    const QString tail = " n'est pas installé.\r\nVeuillez contacter le service d'assistance pour obtenir des "
                         "instructions d'installation et relancer l'outil.";
    auto check = [&](const QString &code, const QStringList &prefixes) {
        const TAppliOrvand *entry = list.Find(code);
        const QString sig = entry->Expand(entry->Signature);
        if (IsBlank(sig) || !FileExists(sig))
            return false;
        if (IsBlank(entry->Version))
            return true;
        const QString found = FileVersion3(sig, prefixes);
        return found != "?.?.?" && CompareVersions(found, entry->Version) >= 0;
    };
    // A single-post install also needs the local server entry, and the ClientIB failure message
    // then names the server instead of the client.
    const bool mono = installKind == ikMonoposte;
    if (!list.Find("ClientIB"))
        return "Le fichier de configuration ClientIBx.inf est obligatoire pour la description de la signature du "
               "client Interbase 5.6.";
    if (!check("ClientIB", {"V"}))
        return QString(mono ? "Le serveur Interbase 5.6" : "Le client Interbase 5.6") + tail;
    if (mono) {
        if (!list.Find("LocalIB"))
            return "Le fichier de configuration LocalIBx.inf est obligatoire pour la description de la signature du "
                   "serveur Interbase 5.6.";
        if (!check("LocalIB", {"WI-V", "T", "V"}))
            return "Le serveur Interbase 5.6" + tail;
    }
    return {};
}

// The callback builds a fresh uninstall engine from the main parameters and rescans the packages
// on each call. It returns -1 when no package has that name, 1 when the uninstall succeeds and 0
// when it fails.
void UseUninstaller(TListAppliOrvand &list)
{
    list.Uninstall = [&list](const QString &name) {
        uninst::TUnInstalleur engine(list.MainParams);
        engine.ScanPackages(true);
        const int index = engine.FindPackage(name);
        if (index < 0)
            return -1;
        return engine.Uninstall(index) ? 1 : 0;
    };
}

// ---------------------------------------------------------------------------

bool TInstallation::RunInstallation()
{
    // State left by an earlier session is reset, so the cancel flag, pending backups and log lines
    // never carry over between runs.
    m_list.Cancel = false;
    m_list.Backups.clear();
    m_list.Log.clear();
    m_failureLog.clear();
    const QString etab = m_list.CurrentEtab();
    Log(etab.isEmpty() ? QString("Début de la session d'installation")
                       : "Début de la session d'installation pour l'établissement " + etab);
    QString failure;
    try {
        const int kind = InstallKind();
        // Any kind outside ikServeur..ikAdmin is refused before anything on the machine is
        // changed.
        if (kind < ikServeur || kind > ikAdmin)
            throw EOrvand("(Installer) Type d'installation inconnu");
        const QString ib = CheckInterbase(m_list, kind);
        if (!ib.isEmpty())
            throw EOrvand(ib);
        if (!m_list.EffectiveParams || !m_list.MainParams)
            throw EOrvand("Aucun code établissement renseigné pour changer le mot de passe de SYSDBA");
        // The password is set before anything is installed. A failure here aborts the whole
        // session with a request to start the server.
        SetAdminPassword(*m_list.EffectiveParams,
                         "Veuillez démarrer le Serveur Interbase avant de procéder à l'installation.");
        RegisterUninstaller();
        RegisterKind();
        if (kind == ikServeur)
            MakeNovellFolders();
        // Tools go first. The GDB_SVG catalogue follows for every kind but client, and ordinary
        // applications come last.
        InstallTicked(true);
        if (kind != ikClient)
            InstallCatalogue();
        InstallTicked(false);
    } catch (const EOrvand &e) {
        failure = e.Message();
    }
    // Backups are offered even after a failure, for the applications whose SAUVEGARDEDB command
    // ran before it. The failure message is logged before saving, so it reaches the numbered
    // failure copy too.
    BackupsAfter();
    if (!failure.isEmpty())
        Log(failure);
    SaveLogs(!failure.isEmpty());
    return failure.isEmpty();
}

void TInstallation::SetAdminPassword(const TParamInstall &params, const QString &failure)
{
    // First tries the target password as the current one, which covers a SYSDBA already changed,
    // then the factory password. EOrvand with the given message is thrown only when both attempts
    // fail. A single-post install talks to the local server through an empty host name.
    const QString password = params.AdminPassword();
    if (password.isEmpty())
        throw EOrvand("Aucun code établissement renseigné pour changer le mot de passe de SYSDBA");
    const bool local = InstallKind() == ikMonoposte;
    TIbManager ib(local ? QString() : params.HostIBServer, params.HostPlateforme, params.IbPath());
    ib.Password = password;
    if (ib.SetUserPassword("SYSDBA", password, true))
        return;
    ib.Password = tlm::settings::IbFactoryPassword();
    if (!ib.SetUserPassword("SYSDBA", password, true))
        throw EOrvand(failure);
}

void TInstallation::RegisterUninstaller()
{
    Log("Installation du programme ORV_Unst");
    // ORV_Unst is copied to the system folder only when it is absent there or older than the
    // installer's copy. Owner write permission is added first so that a read-only older copy can
    // be overwritten.
    const QString own = OwnProgram("ORV_Unst.exe");
    const QString installed = SystemFolder() + "ORV_Unst.exe";
    if (!own.isEmpty() && (!FileExists(installed) || CompareVersions(FileVersion3(installed), FileVersion3(own)) < 0)) {
        QFile::setPermissions(NativePath(installed), QFile::permissions(NativePath(installed)) | QFile::WriteOwner);
        CopyFile(own, installed, false);
    }
    // Registry errors here are swallowed, so a refused uninstall entry never stops the session.
    try {
        Registry reg(RootKey::LocalMachine);
        if (reg.openKey(uninst::kUninstallKey, true)) {
            reg.writeString("DisplayName", "Orvandie");
            reg.writeString("UninstallString", installed);
        }
    } catch (const tlm::machine::RegistryError &) {
        // The uninstaller stays reachable from its own folder.
    }
}

void TInstallation::RegisterKind()
{
    Log("Enregistrement du type d'installation dans la base de registre");
    // A refused key and a registry exception end in the same EOrvand, which aborts the session.
    // The value is named after the install kind and set to "O".
    try {
        Registry reg(RootKey::LocalMachine);
        if (!reg.openKey(kOrvInstKey, true))
            throw EOrvand("Echec ouverture de la clé dans la base de registre");
        reg.writeString(uninst::KindValueName(InstallKind()), "O");
    } catch (const tlm::machine::RegistryError &) {
        throw EOrvand("Echec ouverture de la clé dans la base de registre");
    }
}

void TInstallation::MakeNovellFolders()
{
    const TParamInstall &p = *m_list.EffectiveParams;
    // Runs only when a server name is given and the platform is NOVELL (any case). Each folder
    // that cannot be created raises a warning and a log line, and the loop goes on to the next
    // one.
    if (IsBlank(p.HostIBServer) || p.HostPlateforme.compare("NOVELL", Qt::CaseInsensitive) != 0)
        return;
    const QString server = TrimText(p.HostIBServer);
    for (const QString name : {"TMP", "TEMP"}) {
        const QString path = "\\\\" + server + "\\SYS\\" + name;
        Log("Création du répertoire " + name + " dans le volume SYS de la machine " + server);
        if (ForceDirectories(path))
            continue;
        MessageService::showWarning("Le répertoire " + path +
                                    " n'a pas pu être créé dans le volume SYS de la machine " + server + "\r\n" +
                                    "Il ne s'agit pas d'une erreur critique, l'installation va se poursuivre");
        Log("Echec de la création du répertoire " + path);
    }
}

void TInstallation::InstallTicked(bool tools)
{
    for (TAppliOrvand *app : m_list) {
        // Skips applications of the other group (tools or not), unticked ones, and GDB_SVG, which
        // InstallCatalogue installs separately.
        if (app->Outil != tools || app->State() == 0 || app->Code.compare("GDB_SVG", Qt::CaseInsensitive) == 0)
            continue;
        // The cancel flag is checked both before and after each application, so a cancel raised
        // during an install stops the loop at once.
        if (m_list.Cancel)
            throw EOrvand(kCancelled);
        if (!Install(app))
            throw EOrvand(kRunFailed);
        if (m_list.Cancel)
            throw EOrvand(kCancelled);
        // A tool is unticked once it is installed.
        if (tools)
            app->SetState(0);
    }
}

void TInstallation::InstallCatalogue()
{
    Log("Tentative de connexion au serveur Interbase");
    const TParamInstall &eff = *m_list.EffectiveParams;
    // The same preconditions as the session start are checked again: a password source, and a
    // server name unless the install is single-post.
    if (IsBlank(eff.SourceMDP))
        throw EOrvand("Aucun code établissement renseigné pour changer le mot de passe de SYSDBA");
    if (InstallKind() != ikMonoposte && IsBlank(eff.HostIBServer))
        throw EOrvand("Le nom de la machine sur laquelle est installé le serveur Interbase n'est pas renseigné");
    SetAdminPassword(eff, "Mot de passe de l'utilisateur SYSDBA indéterminé");

    Log("Installation de la base de données ORV_Svg.GDB");
    TAppliOrvand *tool = m_list.Find("GDB_SVG");
    if (!tool)
        throw EOrvand("L'outil GDB_SVG n'a pas été trouvé dans le catalogue");
    TLecteurReseau *unit = eff.FileUnit();
    if (!unit)
        throw EOrvand("Le lecteur réseau n'a pas pu être identifié");
    // The catalogue goes on the parameter file's unit, whatever the tools'
    // group says; the group is given back afterwards.
    TGroupeAppli single(nullptr, tool->Groupe ? tool->Groupe->Code : QString("OUTILS"));
    if (tool->Groupe)
        single.NomLong = tool->Groupe->NomLong;
    single.Unite = unit;
    TGroupeAppli *group = tool->Groupe;
    tool->Groupe = &single;
    // Every component of the current detail is ticked, so the whole catalogue is installed
    // whatever was chosen.
    for (TComposant *c : tool->CurrentDetail().Composants)
        c->Etat = 1;
    const bool ok = Install(tool);
    // Install reports failure through its return value, so the state is reset and the original
    // group is put back before the failure is thrown.
    tool->SetState(0);
    tool->Groupe = group;
    if (!ok) {
        Log("Echec de l'installation de la base ORV_SVG.GDB");
        throw EOrvand("Impossible d'installer la base ORV_Svg.GDB");
    }
}

// ---------------------------------------------------------------------------

bool TInstallation::Install(TAppliOrvand *app)
{
    // An unticked application counts as a success without touching disk or registry. The two flags
    // record what was created, so the cleanup after the catch undoes only that.
    if (app->State() == 0)
        return true;
    Log("Début de l'installation de \"" + app->Caption() + "\"");
    const int kind = InstallKind();
    bool tempMade = false;
    bool keyWritten = false;
    bool ok = true;
    try {
        // The ORV_Ctrl launcher is checked only for server and single-post installs whose group
        // has a unit letter.
        if ((kind == ikServeur || kind == ikMonoposte) && !app->UnitLetter().isEmpty())
            CheckLauncher(app->UnitLetter());

        Log("Création du répertoire de stockage des fichiers UnInstall");
        const QString folder = m_list.MainParams->UninstallFolder();
        if (folder.isEmpty())
            throw EOrvand("Impossible de déterminer le répertoire de stockage");
        if (!ForceDirectories(folder))
            throw EOrvand("Echec création du répertoire de stockage :\r\n" + folder);

        Log("Création du répertoire temporaire Temp\\ORV_Inst\\");
        m_temp = RunTempFolder();
        // Deleted before being recreated, so files left by an earlier application never reach this
        // application's package.
        DeleteFolderTree(m_temp);
        tempMade = true;
        if (!ForceDirectories(m_temp))
            throw EOrvand("Echec création du répertoire temporaire :\r\n" + m_temp);

        const TInstallDetail &detail = app->CurrentDetail();
        // Package name: the detail's ZipUnst, else the application's, else its code. For example,
        // code "COMPTA" with no ZipUnst gives "<uninstall folder>COMPTA.zip", whose files sit
        // under "COMPTA".
        const QString name =
            !IsBlank(detail.ZipUnst) ? detail.ZipUnst : (!IsBlank(app->ZipUnst) ? app->ZipUnst : app->Code);
        const QString package = folder + name + ".zip";
        {
            TConteneurZip zip;
            if (!zip.Open(package))
                throw EOrvand("Impossible d'ouvrir le fichier d'archives");
            Log("Extraction des précédents fichiers de désinstallation");
            // Only a package that already holds entries has earlier uninstall files to bring back.
            // They are extracted into the temporary folder, so new files add to them.
            if (zip.EntryNames().size() > 0)
                zip.ExtractFolder(name, m_temp);
            zip.Close();
        }

        Log("Ecriture des variables temporaires dans la base de registre");
        // Set before writing, so a write that fails halfway still gets its key deleted.
        keyWritten = true;
        WriteTempVariables(app);

        QStringList noted;
        // Collects the signatures of components not yet installed when they are reached, ticked or
        // not. On a failure, those files are deleted up to and including the failing component.
        // Components after it are never reached.
        for (TComposant *c : detail.Composants) {
            // A cancel stops the components but not what follows. The key is removed and the files
            // gathered so far are still stored, then InstallTicked throws on the flag.
            if (m_list.Cancel)
                break;
            const QString sig = app->Expand(c->Signature);
            if (!IsBlank(sig) && !c->IsInstalled())
                noted << sig;
            if (c->Etat != 1)
                continue;
            try {
                Install(c);
            } catch (const EOrvand &e) {
                Log("Echec : " + e.Message());
                // A half-installed component must not look installed.
                for (const QString &path : noted)
                    DeleteFile(path);
                throw EOrvand("L'installation de l'application " + app->Caption() + " n'a pas abouti");
            }
        }

        Log("Suppression des variables temporaires dans la base de registre");
        // Cleared before deleting, so the cleanup after the catch does not delete the key a second
        // time.
        keyWritten = false;
        Registry(RootKey::LocalMachine).deleteKey(kTempKey);
        StorePackage(app, package, name);
    } catch (const EOrvand &e) {
        Log("Echec : " + e.Message());
        ok = false;
    } catch (const tlm::machine::RegistryError &e) {
        Log("Echec : " + e.message());
        ok = false;
    }
    // Cleanup for the failure paths. A registry error at this point is ignored, so the first
    // failure stays the one logged.
    if (keyWritten) {
        Log("Suppression des variables temporaires dans la base de registre");
        try {
            Registry(RootKey::LocalMachine).deleteKey(kTempKey);
        } catch (const tlm::machine::RegistryError &) {
        }
    }
    if (tempMade) {
        Log("Suppression du répertoire temporaire " + m_temp);
        DeleteFolderTree(m_temp);
    }
    return ok;
}

void TInstallation::CheckLauncher(const QString &unitLetter)
{
    Log("Vérification présence du programme ORV_Ctrl");
    // Nothing is done when the installer has no ORV_Ctrl or the unit's copy is as new or newer.
    // With unit "F", the target is "F:\WinAppli\ORV_Ctrl\ORV_Ctrl.exe".
    const QString own = OwnProgram("ORV_Ctrl.exe");
    const QString folder = unitLetter + ":\\WinAppli\\ORV_Ctrl";
    const QString target = folder + "\\ORV_Ctrl.exe";
    if (own.isEmpty() || (FileExists(target) && CompareVersions(FileVersion3(target), FileVersion3(own)) >= 0))
        return;
    Log("Installation du programme ORV_Ctrl");
    if (!ForceDirectories(folder)) {
        Log("Impossible de créer le répertoire " + folder);
        throw EOrvand("Echec installation de ORV_Ctrl");
    }
    if (!CopyFile(own, target, false)) {
        Log("Impossible de créer le fichier " + target);
        throw EOrvand("Echec installation de ORV_Ctrl");
    }
}

void TInstallation::WriteTempVariables(TAppliOrvand *app)
{
    Registry reg(RootKey::LocalMachine);
    if (!reg.openKey(kTempKey, true))
        throw EOrvand("Echec ouverture de la clé dans la base de registre");
    // Plateforme comes from the unit's owner parameters, else from the group's. The unit values
    // are written empty when the group has no unit, and none of the four is written when there is
    // no group.
    TLecteurReseau *unit = app->Groupe ? app->Groupe->Unite : nullptr;
    if (app->Groupe) {
        const TParamInstall *set = unit && unit->Owner ? unit->Owner : app->Groupe->Owner;
        reg.writeString("Plateforme", set ? set->HostPlateforme : QString());
        reg.writeString("Unite", unit ? unit->Lettre : QString());
        reg.writeString("CheminUNC", unit ? unit->UnitPath(1) : QString());
        reg.writeString("CheminNW", unit ? unit->UnitPath(2) : QString());
    }
    for (TAppliRegVar *var : app->RegVars) {
        QString value = var->Valeur;
        // A leading "{UNITE}" (any case, 7 characters) is cut off, then "{Unite}" and "{Code}" are
        // replaced. For example, "{UNITE}\Data" is stored as "\Data", passed through
        // ServerFileName when the unit has an owner.
        if (value.startsWith("{UNITE}", Qt::CaseInsensitive))
            value = value.mid(7);
        value = ReplaceAllText(value, "{Unite}", app->UnitLetter());
        value = ReplaceAllText(value, "{Code}", app->EtabCode());
        if (unit && unit->Owner)
            value = unit->ServerFileName(value);
        reg.writeString(var->Nom, value);
    }
}

void TInstallation::StorePackage(TAppliOrvand *app, const QString &package, const QString &name)
{
    TConteneurZip zip;
    if (!zip.Open(package))
        throw EOrvand("Impossible d'ouvrir le fichier d'archives");
    Log("Test de la présence de fichiers de désinstallation");
    // Every file under the temporary tree, including any ListGDB.dat and ListUtil.dat written by
    // the commands, is added under the package name plus its folder relative to the temporary
    // root. A file at the root goes to "COMPTA", and one in "Sub" goes to "COMPTA\Sub".
    TFileList files(m_temp);
    files.Scan(true);
    if (files.Count() > 0) {
        Log("Stockage des fichiers de désinstallation");
        const QString root = IncludeBackslash(m_temp);
        for (int i = 0; i < files.Count(); ++i) {
            const TFileEntry *f = files.Entry(i);
            QString sub = f->Folder.mid(root.size());
            zip.AddFileTo(ExcludeBackslash(name + "\\" + sub), f->FullName());
        }
    }
    // What goes at the package's root is written in a folder of its own.
    const QString staging = NewTempFolder("PKG");
    // Files for the package's root are staged apart from the temporary tree, so they are not taken
    // as uninstall files.
    if (staging.isEmpty())
        throw EOrvand("Impossible d'ouvrir le fichier d'archives");
    const QString stage = IncludeBackslash(staging);
    bool ok = true;
    Log("Mémorisation du chemin du fichier de paramètres");
    // Param.txt records the main parameter file's path. A failure here leaves ok false, which
    // skips every later addition and the save.
    ok = WriteParamPointer(stage + "Param.txt", m_list.MainParams->FileName) && zip.AddFileTo("", stage + "Param.txt");
    Log("Stockage du fichier d'information de l'application");
    // The .inf is stored only when the package is named after the application's code.
    if (ok && FileExists(app->InfPath) && name.compare(app->Code, Qt::CaseInsensitive) == 0) {
        const QString inf = stage + app->Code + ".inf";
        if (!CopyFile(app->InfPath, inf, false)) {
            DeleteFolderTree(staging);
            throw EOrvand("Le fichier \"" + inf + "\" n'a pas pu être créé");
        }
        ok = zip.AddFileTo("", inf);
    }
    // ModeLocal is an empty marker file, added only for single-post installs of applications with
    // SupprLibre.
    if (ok && app->SupprLibre && InstallKind() == ikMonoposte) {
        ok = WriteTextLines(stage + "ModeLocal", {}) && zip.AddFileTo("", stage + "ModeLocal");
    }
    // Save and Close run only while ok holds. The archive's message is read before the staging
    // folder is removed, and the folder is removed whether the save succeeded or not.
    ok = ok && zip.Save() && zip.Close();
    const QString message = zip.Message();
    DeleteFolderTree(staging);
    if (!ok)
        throw EOrvand(message.isEmpty() ? QString("Impossible d'ouvrir le fichier d'archives") : message);
}

// ---------------------------------------------------------------------------

void TInstallation::Install(TComposant *comp)
{
    Log("Début de l'installation du composant \"" + comp->Caption() + "\"");
    // A cancel seen between commands returns without error, and Install(app) then stops the
    // remaining components. The verb is upper-cased, and the arguments are everything after the
    // first word. For example, "restauredb  a.gbk b.gdb" gives verb "RESTAUREDB" and arguments
    // "a.gbk b.gdb".
    for (const QString &command : TInstallDetail::SplitCommands(comp->ExpandedAction())) {
        if (m_list.Cancel)
            return;
        QStringList words = Words(command);
        const QString verb = words.isEmpty() ? QString() : words.first().toUpper();
        const QString arguments = TrimText(command.mid(command.indexOf(words.value(0)) + words.value(0).size()));
        // Only notes the owning application, once, for the backup question BackupsAfter asks at
        // the end of the session.
        if (verb == "SAUVEGARDEDB") {
            if (!m_list.Backups.contains(comp->Owner))
                m_list.Backups << comp->Owner;
            continue;
        }
        if (verb == "RESTAUREDB" || verb == "CREERUTIL") {
            try {
                if (verb == "RESTAUREDB")
                    RestaureDB(comp, arguments);
                else
                    CreerUtil(comp, arguments);
            } catch (const EOrvand &e) {
                // The detailed cause goes to the log with passwords masked, and a generic message
                // travels up instead.
                Log("Echec : (CmdLine=" + MaskSecrets(command) + ") " + e.Message());
                throw EOrvand(verb == "RESTAUREDB" ? "Echec restauration de la base de données"
                                                   : "Echec création de l'utilisateur");
            }
            continue;
        }
        try {
            RunExternal(comp, command);
        } catch (const EOrvand &e) {
            Log("Echec du traitement : (CmdLine=" + MaskSecrets(command) + ") " + "\r" + "\n" + e.Message());
            throw EOrvand("Echec lancement de la commande " + MaskSecrets(command));
        }
    }
}

void TInstallation::RestaureDB(TComposant *comp, const QString &arguments)
{
    Log("Restauration d'une base de donnée (" + MaskSecrets(arguments) + ")");
    TAppliOrvand *app = comp->Owner;
    const TParamInstall &eff = *m_list.EffectiveParams;
    // Defaults: SYSDBA with the administrator password. Words that match no option and do not
    // start with "-" are files: the backup image, the database, and an optional recorded name that
    // defaults to the database. An option needing a value is ignored when it comes last.
    QString user = "SYSDBA", password = eff.AdminPassword(), pageSize;
    bool replace = false, oneAtATime = false, winTmp = false, unst = false;
    QStringList files;
    const QStringList words = Words(arguments);
    try {
        for (int i = 0; i < words.size(); ++i) {
            const QString w = words[i].toUpper();
            if (w == "-U" && i + 1 < words.size())
                user = words[++i];
            else if (w == "-PA" && i + 1 < words.size())
                password = words[++i];
            else if (w == "-P" && i + 1 < words.size())
                pageSize = words[++i];
            else if (w == "-R")
                replace = true;
            else if (w == "-O")
                oneAtATime = true;
            else if (w == "/USEWINTMP")
                winTmp = true;
            else if (w == "/UNST")
                unst = true;
            else if (!w.startsWith('-'))
                files << words[i];
        }
        const QString image = FromInstallerFolder(files.value(0));
        const QString database = files.value(1);
        const QString recorded = files.size() > 2 ? files[2] : database;
        if (IsBlank(image))
            throw EOrvand("Fichier GBK à restaurer non renseigné");
        if (!FileExists(image))
            throw EOrvand("Fichier GBK à restaurer introuvable\r\n(" + image + ")");
        if (IsBlank(database))
            throw EOrvand("Fichier GDB à restaurer non renseigné");

        // An existing database without -R is kept untouched, but it is still registered with the
        // backup tool below.
        if (!replace && FileExists(database)) {
            Log("Base de données déjà existante");
        } else {
            const QString folder = ExtractFilePath(database);
            if (!ForceDirectories(folder))
                throw EOrvand("Echec création du répertoire du fichier \"" + database + "\"");
            // The previous database is replaced only once the new one is
            // restored, and never while a program holds it.
            if (FileExists(database) && tlm::machine::isFileInUse(NativePath(database)))
                throw EOrvand("impossible de supprimer le précédent fichier");
            TLecteurReseau *unit = app->Groupe ? app->Groupe->Unite : nullptr;
            if (!unit)
                throw EOrvand("Pas de lecteur réseau associé au groupe " +
                              (app->Groupe ? app->Groupe->Code : QString()));
            // The reserved temporary name's file is deleted so the restore can create it. If no
            // name is obtained or the file cannot be deleted, the restore is abandoned.
            const QString temp = TempFileName(folder, "GDB");
            if (temp.isEmpty() || !DeleteFile(temp))
                throw EOrvand("impossible de supprimer le fichier temporaire");
            // Unlike SetAdminPassword, a blank server name also selects the local server here.
            const bool local = InstallKind() == ikMonoposte || IsBlank(eff.HostIBServer);
            TIbManager ib(local ? QString() : eff.HostIBServer, eff.HostPlateforme, eff.IbPath());
            ib.Database = temp;
            ib.Image = image;
            ib.User = user;
            ib.Password = password;
            ib.PageSize = pageSize;
            ib.OneAtATime = oneAtATime;
            if (!ib.Restore(unit->UnitPath(0))) {
                DeleteFile(temp);
                throw EOrvand(ib.Message);
            }
            if (std::rename(QFile::encodeName(NativePath(temp)).constData(),
                            QFile::encodeName(NativePath(database)).constData()) != 0) {
                DeleteFile(temp);
                throw EOrvand("impossible de remplacer le fichier GDB");
            }
            // With /UNST, the recorded name is added to ListGDB.dat in the temporary folder, which
            // StorePackage puts into the application's package.
            if (unst)
                AddToListFile(m_temp + "ListGDB.dat", recorded);
            // Leftover GDB*.TMP files in the database folder are deleted. Walking backwards keeps
            // the indexes still to be visited valid.
            TFileList leftovers(folder, faAnyFile & ~faDirectory, "GDB*.TMP");
            leftovers.Scan(false);
            for (int i = leftovers.Count() - 1; i >= 0; --i)
                leftovers.DeleteEntry(i);
        }

        Log("Enregistrement de la base de données pour ORV_Svg");
        try {
            TDMSvg svg;
            svg.Silent = true;
            // Credentials are passed to the registration only for a user other than SYSDBA.
            const bool sysdba = user.compare("SYSDBA", Qt::CaseInsensitive) == 0;
            svg.RegisterApplication(eff,
                                    {app->Code, app->NomLong, app->Groupe ? app->Groupe->Code : QString(),
                                     app->Groupe ? app->Groupe->NomLong : QString()},
                                    winTmp ? "O" : "", sysdba ? QString() : password, sysdba ? QString() : user,
                                    recorded, m_list.CurrentEtab());
        } catch (const EOrvand &) {
            // A failed registration only warns, and the restore still counts as successful.
            MessageService::showWarning("La base de données \"" + recorded + "\"" + "\r\n" +
                                        "n'a pas pu être enregistrée pour l'outil de sauvegarde" + "\r\n\r\n" +
                                        "Ceci est un message d'alerte, l'installation va se poursuivre");
        }
    } catch (const EOrvand &e) {
        // Every failure above, including those from the image and unit checks, is rethrown with
        // this prefix.
        throw EOrvand("Echec de la restauration de la base de données : " + e.Message());
    }
}

void TInstallation::CreerUtil(TComposant *comp, const QString &arguments)
{
    Log("Création d'un utilisateur Interbase");
    try {
        const QStringList words = Words(arguments);
        QStringList values;
        bool unst = false;
        for (const QString &w : words) {
            if (w.compare("/UNST", Qt::CaseInsensitive) == 0)
                unst = true;
            else
                values << w;
        }
        // The first two words that are not /UNST are the user and the password, and any further
        // words are ignored.
        const QString user = values.value(0), password = values.value(1);
        if (IsBlank(user))
            throw EOrvand("Code utilisateur non renseigné");
        if (IsBlank(password))
            throw EOrvand("Mot de passe non renseigné");
        const TParamInstall *eff = m_list.EffectiveParams;
        if (!eff || eff->AdminPassword().isEmpty())
            throw EOrvand("Impossible de déterminer le mot de passe de l'utilisateur SYSDBA");
        const bool local = InstallKind() == ikMonoposte;
        if (!local && IsBlank(eff->HostIBServer))
            throw EOrvand("Le nom de la machine sur laquelle est installé le serveur Interbase n'est pas renseigné");
        TIbManager ib(local ? QString() : eff->HostIBServer, eff->HostPlateforme, eff->IbPath());
        ib.Password = eff->AdminPassword();
        if (!ib.AddUser(user, password))
            throw EOrvand("le processus a échoué");
        // The user is recorded upper-cased in ListUtil.dat, which StorePackage stores with the
        // uninstall files.
        if (unst)
            AddToListFile(m_temp + "ListUtil.dat", user.toUpper());
    } catch (const EOrvand &e) {
        Log("Echec de la création d'un utilisateur Interbase : " + e.Message());
        throw;
    }
    (void)comp;
}

void TInstallation::RunExternal(TComposant *comp, const QString &command)
{
    QStringList argv = tlm::machine::splitCommandLine(command);
    if (argv.isEmpty())
        throw EOrvand("Code erreur -1 lors de l'éxecution de : " + command);
    // The program is resolved against the installer's folder. ".exe" is dropped only when the
    // named file is missing and the bare name exists.
    argv[0] = FromInstallerFolder(argv[0]);
    const QString program = argv[0];
    // Our programs carry no ".exe" on this system.
    if (!FileExists(argv[0]) && ExtractFileExt(argv[0]).compare(".exe", Qt::CaseInsensitive) == 0 &&
        FileExists(ChangeFileExt(argv[0], "")))
        argv[0] = ChangeFileExt(argv[0], "");
    const QString full = tlm::machine::joinCommandLine(argv);
    // The log path comes from the program name before ".exe" is dropped. For example,
    // "Setup\Inst.exe" gives "<installer folder>Setup\Inst.ORV".
    const QString log = ChangeFileExt(program, ".ORV");
    bool readLog = true;
    // A stale log that cannot be deleted is not read afterwards, so old lines are never mistaken
    // for this run's output.
    if (FileExists(log) && !DeleteFile(log)) {
        Log("AVERTISSEMENT : un fichier de log \"" + log + "\" existe déjà et ne peut être supprimé");
        readLog = false;
    }
    Log("Lancement de la commande : " + MaskSecrets(command));
    const tlm::machine::RunResult r = tlm::machine::Process::run(full);
    if (readLog && FileExists(log)) {
        QStringList lines;
        if (ReadTextLines(log, lines)) {
            const QString name = ChangeFileExt(ExtractFileName(program), "");
            // Non-blank lines are copied into the session log, each prefixed with the program's
            // base name ("Inst> ").
            for (const QString &line : lines)
                if (!IsBlank(line))
                    Log(name + "> " + line);
            DeleteFile(log);
        } else {
            Log("Le log généré par la commande n'a pas pu être récupéré");
        }
    }
    // A process that never started counts as exit code -1. Any code other than 0 fails the
    // component.
    const int code = r.started ? r.exitCode : -1;
    if (!r.started && !r.error.isEmpty())
        Log(r.error);
    if (code != 0)
        throw EOrvand("Code erreur " + QString::number(code) + " lors de l'éxecution de : " + MaskSecrets(command));
    // Even with exit code 0, a component with a signature fails when the signature is still not
    // found afterwards.
    const QString sig = comp->Owner ? comp->Owner->Expand(comp->Signature) : comp->Signature;
    if (!IsBlank(sig) && !comp->IsInstalled())
        throw EOrvand("la commande n'a pas abouti : signature non trouvée (\"" + sig + "\")");
}

// ---------------------------------------------------------------------------

void TInstallation::BackupsAfter()
{
    // Each recorded application gets its own question. A "no" skips it, and a backup failure is
    // only logged, so the other applications are still offered.
    if (m_list.Backups.isEmpty()) {
        Log("Aucune application à sauvegarder");
        return;
    }
    for (TAppliOrvand *app : m_list.Backups) {
        const QString question =
            "Vous venez d'installer une nouvelle version \r\nde l'application \"" + app->Caption() + "\"." +
            "\r\n\r\n" + "Si vous aviez effectué des sauvegardes de la base de données" + "\r\n" +
            "pour cette application, elles ne peuvent plus être utilisées" + "\r\n" + "avec cette nouvelle version." +
            "\r\n\r\n" + "Il est fortement recommandé d'effectuer une nouvelle sauvegarde" + "\r\n" +
            "qui servira de base à cette nouvelle version" + "\r\n\r\n" +
            "Voulez-vous faire cette sauvegarde maintenant ?";
        if (!MessageService::askYesNo(question, true)) {
            Log("Sauvegarde de \"" + app->Code + "\" annulée par l'utilisateur");
            continue;
        }
        Log("Lancement de la sauvegarde de \"" + app->Code + "\"");
        try {
            OptimiseApp(1, *m_list.MainParams, app->Code, true);
            Log("Sauvegarde de \"" + app->Code + "\" effectuée.");
        } catch (const EOrvand &e) {
            Log("Echec de la sauvegarde de : " + e.Message());
        }
    }
}

void TInstallation::SaveLogs(bool failed)
{
    // Nothing is saved when there is no main parameter file. Otherwise LogFile.txt in its folder
    // is overwritten with this session's lines.
    if (!m_list.MainParams || IsBlank(m_list.MainParams->FileName))
        return;
    const QString folder = ExtractFilePath(m_list.MainParams->FileName);
    WriteTextLines(folder + "LogFile.txt", m_list.Log);
    if (!failed)
        return;
    const QString echecs = folder + "Echecs\\";
    if (!ForceDirectories(echecs))
        return;
    // Failure copies are named by month and day plus a 4-digit counter, such as "<MMdd>0001.txt",
    // using the first free name. If writing that name fails, no other name is tried and
    // m_failureLog stays empty.
    const QString day = QDate::currentDate().toString("MMdd");
    for (int n = 1; n <= 9999; ++n) {
        const QString path = echecs + day + QString::number(n).rightJustified(4, '0') + ".txt";
        if (FileExists(path))
            continue;
        if (WriteTextLines(path, m_list.Log))
            m_failureLog = path;
        return;
    }
}

} // namespace installer
