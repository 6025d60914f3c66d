/*
 * Loads, edits and writes the installation parameter file. The file is parsed through TFileINF
 * into a TParamInstall, whose units and groups are kept in sorted lists with one entry per letter
 * or code. LoadKind asks the registry for the drive. LoadUnit first moves a file from the old
 * folder to the new one, then calls LoadFrom, which clears the previous content before filling it,
 * so one set can be reloaded. Lines rebuilds the same sections LoadFrom reads, and Save writes
 * them back. The installation kind is a process-wide value that UninstallFolder consults.
 */
#include "maintlib/UParamInstall.h"

#include "maintlib/UCryptage.h"
#include "maintlib/UFileINF.h"

#include "platform/machine/Registry.h"

namespace maint {

// Starts as a single workstation, so a program that never calls SetInstallKind behaves as
// ikMonoposte.
static int g_installKind = ikMonoposte;

int InstallKind()
{
    return g_installKind;
}
void SetInstallKind(int kind)
{
    g_installKind = kind;
}

// ---------------------------------------------------------------------------
// Units

QString TLecteurReseau::UnitPath(int kind) const
{
    // Kind 0 prefers the configured server-side root. Without one, a unit with no owner or no
    // server host is its own letter, a Linux host gets the fixed data root, and any other platform
    // gives an empty path.
    switch (kind) {
    case 0:
        if (!IsBlank(CheminLocal))
            return CheminLocal;
        if (!Owner || IsBlank(Owner->HostIBServer))
            return Lettre;
        if (Owner->IsLinux())
            return "/data/orvand";
        return {};
    case 1:
        return ExpandUNC(Lettre);
    case 2:
        return ServerVolumePath(Lettre);
    default:
        return {};
    }
}

// A Linux host gets "host:" plus the kind 0 path and suffix, with forward slashes and lower-cased;
// e.g. host "srv", CheminLocal "/data/orvand", suffix "\Base\A.GDB" gives
// "srv:/data/orvand/base/a.gdb". A named Windows host keeps the path unchanged; every other case
// uses the kind 2 path.
QString TLecteurReseau::ServerFileName(const QString &suffix) const
{
    if (!Owner)
        throw EOrvand("L'unité réseau n'est rattachée à aucun fichier de paramètres");
    const QString server = TrimText(Owner->HostIBServer);
    if (Owner->IsLinux()) {
        QString name = (server.isEmpty() ? QString() : server + ":") + UnitPath(0) + suffix;
        name.replace('\\', '/');
        return name.toLower();
    }
    if (Owner->HostPlateforme.compare("WINDOWS", Qt::CaseInsensitive) == 0 && !server.isEmpty())
        return server + ":" + UnitPath(0) + suffix;
    return UnitPath(2) + suffix;
}

QString TListLecteurReseau::NormalizeLetter(const QString &letter)
{
    // A unit is a drive: one letter A-Z, with or without its ":".
    const QString l = TrimText(letter).toUpper();
    // The letter is trimmed and upper-cased first, so " x " gives "X:". A second character other
    // than ":" is refused, and so is a first character outside A-Z such as "1".
    if (l.isEmpty() || l.size() > 2 || (l.size() == 2 && l.at(1) != ':'))
        return {};
    if (l.at(0) < 'A' || l.at(0) > 'Z')
        return {};
    return l.left(1) + ":";
}

TLecteurReseau *TListLecteurReseau::Find(const QString &letter) const
{
    // Normalizing here lets callers pass "x" or "X:". A refused letter becomes empty and matches
    // no unit, because Add never creates a unit with an empty letter.
    const QString l = NormalizeLetter(letter);
    for (TLecteurReseau *u : *this)
        if (u->Lettre == l)
            return u;
    return nullptr;
}

TLecteurReseau *TListLecteurReseau::Add(const QString &letter)
{
    const QString l = NormalizeLetter(letter);
    if (l.isEmpty())
        return nullptr;
    if (TLecteurReseau *u = Find(l))
        return u;
    // A linear scan to the first greater letter keeps the list sorted; e.g. with C: and H:, adding
    // F: inserts at index 1.
    int i = 0;
    while (i < Count() && Items(i)->Lettre < l)
        ++i;
    // The unit gets the list's owner so UnitPath and ServerFileName can reach the set's host and
    // platform.
    auto *u = new TLecteurReseau(m_owner, l);
    Insert(i, u);
    return u;
}

// ---------------------------------------------------------------------------
// Groups

TGroupeAppli *TListGroupeAppli::Find(const QString &code) const
{
    // Codes are trimmed and compared without case, so " abc" finds group "ABC".
    const QString c = TrimText(code);
    for (TGroupeAppli *g : *this)
        if (g->Code.compare(c, Qt::CaseInsensitive) == 0)
            return g;
    return nullptr;
}

TGroupeAppli *TListGroupeAppli::Add(const QString &code)
{
    const QString c = TrimText(code);
    if (c.isEmpty())
        return nullptr;
    if (TGroupeAppli *g = Find(c))
        return g;
    int i = 0;
    // The same ordered insertion as units, but case-insensitive, so codes differing only in case
    // are never added twice.
    while (i < Count() && Items(i)->Code.compare(c, Qt::CaseInsensitive) < 0)
        ++i;
    auto *g = new TGroupeAppli(m_owner, c);
    Insert(i, g);
    return g;
}

// ---------------------------------------------------------------------------
// Parameter set

TParamInstall::TParamInstall() : Unites(this), Groupes(this) {}

void TParamInstall::ResetContent()
{
    HostIBPath.clear();
    SourceMDP.clear();
    HostIBServer.clear();
    HostPlateforme = "NOVELL";
    Etablissements.Clear();
    // Groups survive a reset, but their unit pointers are cleared before the units go, so no group
    // keeps a pointer to a deleted unit. LoadFrom re-links the groups it reads.
    for (TGroupeAppli *g : Groupes)
        g->Unite = nullptr;
    Unites.Clear();
}

QString TParamInstall::ParamFileOf(const QString &drive)
{
    return ExcludeBackslash(TrimText(drive)) + kParamFileRelative;
}

bool TParamInstall::MigrateOldFile(const QString &drive, QString &message)
{
    const QString d = ExcludeBackslash(TrimText(drive));
    const QString newFile = d + kParamFileRelative;
    const QString oldFile = d + kOldParamFileRelative;
    // Nothing to move when the new file already exists or there is no old one; both count as
    // success.
    if (FileExists(newFile) || !FileExists(oldFile))
        return true;
    const QString folder = d + kParamFileFolder;
    if (!ForceDirectories(folder)) {
        message = "Impossible de créer le répertoire \"" + folder + "\"";
        return false;
    }
    // The old folder goes only once its file is safe at the new place.
    if (!CopyFile(oldFile, newFile, true) || !FileExists(newFile)) {
        message =
            "Impossible de déplacer le fichier de paramètre ORV_INST.INI\r\ndans le répertoire \"" + folder + "\"";
        return false;
    }
    // Reached only after the copy is confirmed at the new place; the whole old parameter folder
    // tree goes, not just the file.
    DeleteFolderTree(d + kOldParamFolder, true);
    return true;
}

bool TParamInstall::LoadFrom(const QString &path)
{
    // FileName is set first, and fail clears it, so a failed load leaves no file for a later Save
    // without a path.
    FileName = path;
    Message.clear();
    auto fail = [this](const QString &message) {
        FileName.clear();
        Message = message;
        return false;
    };
    if (!FileExists(path))
        return fail("Fichier " + path + " introuvable");
    TFileINF inf;
    if (!inf.LoadFromFile(path))
        return fail(inf.Message());
    // Content is reset only after the file has been parsed, so an unreadable file leaves the
    // previous content in place.
    ResetContent();
    SourceMDP = inf.ReadValue("General", "SourceMDP");
    HostIBServer = inf.ReadValue("General", "HostIBServer");
    HostIBPath = inf.ReadValue("General", "HostIBPath");
    HostPlateforme = inf.ReadValue("General", "HostPlateforme", "NOVELL");
    for (const QString &l : inf.Lines("Etablissements")) {
        const QString code = TFileINF::ReadField(l, "Code");
        if (!code.isEmpty())
            Etablissements.Add(code);
    }
    // The drive of the file itself is added before the listed units, so it exists even when
    // [Unites] omits it, provided it is a letter.
    Unites.Add(ExtractFileDrive(path));
    for (const QString &l : inf.Lines("Unites")) {
        // A line repeating an existing letter overwrites that unit's local path; an invalid letter
        // is skipped.
        if (TLecteurReseau *u = Unites.Add(TFileINF::ReadField(l, "Lettre")))
            u->CheminLocal = TFileINF::ReadField(l, "CheminLocal");
    }
    for (const QString &l : inf.Lines("Groupes")) {
        if (TGroupeAppli *g = Groupes.Add(TFileINF::ReadField(l, "Groupe")))
            g->Unite = Unites.Add(TFileINF::ReadField(l, "Unite"));
    }
    return true;
}

bool TParamInstall::LoadUnit(const QString &drive)
{
    QString message;
    // Migration runs before the existence check, so a drive holding only the old file still loads.
    if (!MigrateOldFile(drive, message)) {
        FileName.clear();
        Message = message;
        return false;
    }
    const QString file = ParamFileOf(drive);
    if (!FileExists(file)) {
        FileName.clear();
        Message = "Le fichier de paramètres n'existe pas";
        return false;
    }
    return LoadFrom(file);
}

bool TParamInstall::LoadKind(int installKind)
{
    QString drive;
    try {
        // Server and client kinds read the "Reseau" value; single workstation and admin read
        // "Local".
        drive = TRegParamDrive::Read(installKind > ikClient ? ukLocal : ukReseau);
    } catch (const EOrvand &e) {
        FileName.clear();
        Message = e.Message();
        return false;
    }
    if (IsBlank(drive)) {
        FileName.clear();
        Message = "Aucun fichier de paramètres existant pour ce type d'installation";
        return false;
    }
    return LoadUnit(drive);
}

QStringList TParamInstall::Lines() const
{
    QStringList out;
    out << "[General]";
    if (!IsBlank(SourceMDP))
        out << "SourceMDP=" + SourceMDP;
    if (!IsBlank(HostIBServer))
        out << "HostIBServer=" + HostIBServer;
    // IbPath is written, so a Linux set with a blank path saves "/usr/interbase" explicitly.
    const QString ibPath = IbPath();
    if (!IsBlank(ibPath))
        out << "HostIBPath=" + ibPath;
    // Blank general values are omitted, but the platform line is always written, Novell by
    // default.
    out << "HostPlateforme=" + DefaultIfBlank(HostPlateforme, "NOVELL");
    out << "";
    out << "[Etablissements]";
    for (const QString &code : Etablissements.List())
        out << "Code: " + code;
    out << "";
    out << "[Unites]";
    // Units and groups come out in list order, that is sorted, with the field names LoadFrom reads
    // back.
    for (const TLecteurReseau *u : Unites)
        out << "Lettre: " + u->Lettre + "; " + "CheminLocal: " + u->CheminLocal;
    out << "";
    out << "[Groupes]";
    for (const TGroupeAppli *g : Groupes)
        out << "Groupe: " + g->Code + "; " + "Unite: " + (g->Unite ? g->Unite->Lettre : QString());
    return out;
}

bool TParamInstall::Save(const QString &path)
{
    // An explicit path becomes the set's FileName only after a successful write.
    const QString target = path.isEmpty() ? FileName : path;
    if (target.isEmpty()) {
        Message = "Aucun fichier de paramètres à enregistrer";
        return false;
    }
    if (!WriteTextLines(target, Lines())) {
        Message = "Impossible d'enregistrer le fichier " + target;
        return false;
    }
    FileName = target;
    Message.clear();
    return true;
}

QString TParamInstall::AdminPassword() const
{
    // No source code means no password; the code is trimmed before derivation.
    if (IsBlank(SourceMDP))
        return {};
    return DerivePassword(TrimText(SourceMDP));
}

QString TParamInstall::IbPath() const
{
    // Only a Linux host gets a default InterBase folder; other platforms keep a blank path.
    if (IsBlank(HostIBPath) && IsLinux())
        return "/usr/interbase";
    return HostIBPath;
}

QString TParamInstall::UninstallFolder() const
{
    static const char *const kFolders[] = {"Serveur\\", "Client\\", "Monopost\\", "Admin\\"};
    const int kind = InstallKind();
    // The range check guards the kFolders index; the four kinds map in order to its four entries.
    if (kind < ikServeur || kind > ikAdmin)
        return {};
    QString drive;
    // A server installation takes the drive of its loaded file; other kinds take the "Local"
    // registry value through ExpandRegMacros.
    if (kind == ikServeur)
        drive = ExtractFileDrive(FileName);
    else
        drive = ExpandRegMacros(QStringLiteral("{reg:HKLM\\Software\\Orvandie\\ORV_Inst,Local}"));
    drive = TrimText(drive);
    // More than three characters is refused; for a client, drive "C:" gives
    // "C:\WinData\ORV_Inst\UnInstal\Client\".
    if (drive.isEmpty() || drive.size() > 3)
        return {};
    return ExcludeBackslash(drive) + "\\WinData\\ORV_Inst" + "\\UnInstal\\" + kFolders[kind];
}

TLecteurReseau *TParamInstall::FileUnit() const
{
    return Unites.Find(ExtractFileDrive(FileName));
}

// ---------------------------------------------------------------------------
// Sets of several servers

TParamInstall *TListParamInstall::FindByFile(const QString &path) const
{
    // Both sides go through ExpandUNC and upper-casing before comparison.
    const QString wanted = ExpandUNC(path).toUpper();
    for (TParamInstall *p : *this)
        if (ExpandUNC(p->FileName).toUpper() == wanted)
            return p;
    return nullptr;
}

TParamInstall *TListParamInstall::FindByServer(const QString &server) const
{
    // Host names are trimmed and compared without case.
    const QString wanted = TrimText(server).toUpper();
    for (TParamInstall *p : *this)
        if (TrimText(p->HostIBServer).toUpper() == wanted)
            return p;
    return nullptr;
}

bool WriteParamPointer(const QString &paramTxt, const QString &paramFile)
{
    return WriteTextLines(paramTxt, {paramFile});
}

QString ParamDriveFromPointer(const QString &paramTxt)
{
    QStringList lines;
    // Only the first line counts; an unreadable pointer, a blank line or a missing file all give
    // empty.
    if (!ReadTextLines(paramTxt, lines) || lines.isEmpty())
        return {};
    const QString file = TrimText(lines.first());
    if (file.isEmpty() || !FileExists(file))
        return {};
    return ExtractFileDrive(file);
}

// ---------------------------------------------------------------------------
// Registry

static QString RegValueName(int unitKind)
{
    if (unitKind == ukLocal)
        return "Local";
    if (unitKind == ukReseau)
        return "Reseau";
    // Any other kind raises before the registry is touched.
    throw EOrvand("Type d'unité inconnu");
}

QString TRegParamDrive::Read(int unitKind)
{
    const QString name = RegValueName(unitKind);
    tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
    // A key that cannot be opened raises the same read failure as a failed value read.
    if (!reg.openKey(kOrvInstKey, true))
        throw EOrvand("Echec lecture dans la base de registre");
    try {
        return reg.readString(name);
    } catch (const tlm::machine::RegistryError &) {
        throw EOrvand("Echec lecture dans la base de registre");
    }
}

void TRegParamDrive::Write(int unitKind, const QString &drive)
{
    const QString name = RegValueName(unitKind);
    tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
    if (!reg.openKey(kOrvInstKey, true))
        throw EOrvand("Echec lecture dans la base de registre");
    try {
        // Registry errors are turned into EOrvand, so callers handle one exception type.
        reg.writeString(name, drive);
    } catch (const tlm::machine::RegistryError &e) {
        throw EOrvand("Echec écriture dans la base de registre");
    }
}

} // namespace maint
