// Installation parameters shared by the maker's applications installed in
// one place: the file "\WinAppli\ORV_Inst\Param\Orv_Inst.ini" of an
// installation unit, its units, application groups and establishments, and
// where the registry remembers the file's drive.
#pragma once

#include "maintlib/UTools.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace maint {

// Installation kinds.
enum : int {
    ikServeur = 0,
    ikClient = 1,
    ikMonoposte = 2,
    ikAdmin = 3
};
// The process-wide installation kind, shared by the installer's engine and
// the parameter functions. A program that never sets it works as a single
// workstation (ikMonoposte).
int InstallKind();
void SetInstallKind(int kind);

// Unit kinds of SelectParamDrive and TRegParamDrive.
enum : int {
    ukLocal = 3,
    ukReseau = 4
};

inline constexpr char kParamFileFolder[] = "\\WinAppli\\ORV_Inst\\Param";
inline constexpr char kParamFileRelative[] = "\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini";
inline constexpr char kOldParamFolder[] = "\\WinData\\ORV_Inst\\Param";
inline constexpr char kOldParamFileRelative[] = "\\WinData\\ORV_Inst\\Param\\Orv_Inst.ini";
inline constexpr char kOrvInstKey[] = "\\Software\\Orvandie\\ORV_Inst";

class TParamInstall;

// One installation unit: a drive letter and how the server sees its root.
class TLecteurReseau
{
public:
    TLecteurReseau(TParamInstall *owner, const QString &lettre) : Owner(owner), Lettre(lettre) {}
    TParamInstall *Owner;
    QString Lettre;      // "X:"
    QString CheminLocal; // root of the drive as seen on the server (may be empty)
    // 0: local path on the server; 1: the drive as a UNC path; 2: the drive in
    // the Novell volume form.
    QString UnitPath(int kind) const;
    // How the server names a file of this unit; raises EOrvand when the unit
    // belongs to no parameter set.
    QString ServerFileName(const QString &suffix) const;
};

// Units sorted by letter, each letter once.
class TListLecteurReseau : public TXList<TLecteurReseau>
{
public:
    explicit TListLecteurReseau(TParamInstall *owner) : m_owner(owner) {}
    // "x" and "X:" give "X:"; anything but one letter A-Z, with or without
    // its ":", gives "" (a blank letter, "abc", "1:", "X:\dir").
    static QString NormalizeLetter(const QString &letter);
    // The existing unit of that letter, or a new one; null for a letter that
    // NormalizeLetter refuses.
    TLecteurReseau *Add(const QString &letter);
    TLecteurReseau *Find(const QString &letter) const;

private:
    TParamInstall *m_owner;
};

// One group of applications and the unit it is installed on.
class TGroupeAppli
{
public:
    TGroupeAppli(TParamInstall *owner, const QString &code) : Owner(owner), Code(code) {}
    TParamInstall *Owner;
    TLecteurReseau *Unite = nullptr; // not owned: a unit of the same set
    QString Code;
    QString NomLong;
    int Ordre = 0;  // order given by the installation catalogue
    int Etat = 0;   // state value supplied by the installer
    QColor Couleur; // invalid: the window colour
    QString Caption() const { return IsBlank(NomLong) ? Code : NomLong; }
};

// Groups sorted by code (case ignored), owned.
class TListGroupeAppli : public TXList<TGroupeAppli>
{
public:
    explicit TListGroupeAppli(TParamInstall *owner) : m_owner(owner) {}
    TGroupeAppli *Find(const QString &code) const;
    TGroupeAppli *Add(const QString &code);

private:
    TParamInstall *m_owner;
};

class TParamInstall
{
public:
    TParamInstall();
    TParamInstall(const TParamInstall &) = delete;
    TParamInstall &operator=(const TParamInstall &) = delete;

    QString FileName;     // path of the loaded or saved file
    QString Message;      // text of the last failure
    QString HostIBPath;   // InterBase folder on the server
    QString SourceMDP;    // establishment code of the administrator password
    QString HostIBServer; // server host; blank: local server
    QString HostPlateforme = "NOVELL";
    TSortedStringList Etablissements;
    TListLecteurReseau Unites;
    TListGroupeAppli Groupes;

    // Reads a parameter file; false with Message on failure (never raises).
    bool LoadFrom(const QString &path);
    // Loads "\WinAppli\ORV_Inst\Param\Orv_Inst.ini" of a drive, moving an old
    // file of "\WinData\ORV_Inst\Param" there first.
    bool LoadUnit(const QString &drive);
    // Loads the file whose drive the registry remembers for that kind.
    bool LoadKind(int installKind);
    // Writes the file (cp1252, CRLF); without a path, the loaded one.
    bool Save(const QString &path = {});

    QString AdminPassword() const;
    QString IbPath() const;
    // Uninstall folder of the current installation kind ("" when the drive
    // cannot be determined), with trailing backslash.
    QString UninstallFolder() const;
    TLecteurReseau *FileUnit() const;
    bool IsLinux() const { return HostPlateforme.compare("LINUX", Qt::CaseInsensitive) == 0; }

    // The file of a drive, its old place, and moving the old one to the new
    // place when only the old exists. false with the message on failure.
    static QString ParamFileOf(const QString &drive);
    static bool MigrateOldFile(const QString &drive, QString &message);
    // The lines Save writes.
    QStringList Lines() const;

private:
    void ResetContent();
};

class TListParamInstall : public TXList<TParamInstall>
{
public:
    // Set whose file equals path (UNC form, upper-cased); null if none.
    TParamInstall *FindByFile(const QString &path) const;
    TParamInstall *FindByServer(const QString &server) const;
    // Loads the parameter files of the network drives; servers without a
    // usable file go to serversWithout when given.
    void LoadNetwork(QStringList *serversWithout = nullptr);
};

// "Param.txt" of an uninstall package: its first line is the full path of
// the parameter file in force when the package was written.
bool WriteParamPointer(const QString &paramTxt, const QString &paramFile);
// The drive of the file named on the first line, when that file exists;
// empty otherwise (the caller then falls back on its own default).
QString ParamDriveFromPointer(const QString &paramTxt);

// The backup tool's local mode: the single-workstation set added to sets;
// a failure is shown in an error box and no set is loaded.
bool LoadLocalParams(TListParamInstall &sets);

// Where the registry remembers the parameter file's drive: HKLM
// "\Software\Orvandie\ORV_Inst", values "Local" and "Reseau".
class TRegParamDrive
{
public:
    // Raise EOrvand "Type d'unité inconnu" or "Echec lecture dans la base de registre".
    static QString Read(int unitKind);
    static void Write(int unitKind, const QString &drive);
};

} // namespace maint
