// The uninstall engine: lists the uninstall packages the installer left for
// the current installation kind and removes one application, either through
// its own uninstall program or by the standard removal (databases, server
// users, setup uninstallers, before and after commands). The installer uses
// the same engine to remove an application that a new one replaces.
#pragma once

#include "maintlib/UConteneurZip.h"
#include "maintlib/UParamInstall.h"
#include "maintlib/UTools.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace uninst {

inline constexpr char kUninstallKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ORV_Inst";
inline constexpr char kOwnUninstaller[] = "orv_dins.exe";

// Registry value under HKLM "Software\Orvandie\ORV_Inst" telling that an
// installation kind holds applications ("O").
QString KindValueName(int installKind);

// One uninstall package found.
class TFichierZip
{
public:
    QString Code;          // application code
    QString Nom;           // display name
    QString Fichier;       // the zip file
    QStringList Dossiers;  // the package's folders, sorted, each once
    QStringList AvantUnst; // commands run before the removal
    QStringList ApresUnst; // and after it
};

// How the user wants an application with its own uninstall program removed.
enum class TChoixDesinst {
    Programme, // run the application's own program
    Complete,  // the standard removal
    Annuler
};

class TUnInstalleur
{
public:
    // params: the program's parameter set (not owned).
    explicit TUnInstalleur(maint::TParamInstall *params);
    ~TUnInstalleur();
    TUnInstalleur(const TUnInstalleur &) = delete;
    TUnInstalleur &operator=(const TUnInstalleur &) = delete;

    bool AccesComplet() const { return m_fullAccess; }
    // The current package's work folder (native path, trailing "/").
    const QString &WorkFolder() const { return m_workFolder; }

    // Called when the current installation kind has no package left.
    std::function<void(int installKind)> OnKindEmpty;
    // Asks how to remove an application that carries its own uninstall
    // program, given that program's description. Default: the choice window.
    std::function<TChoixDesinst(const QString &description)> ChooseRemoval;
    // Deletes a folder tree (tests put a failing one in).
    std::function<bool(const QString &folder)> RemoveTree;
    // Parent of the windows the engine opens.
    QWidget *Parent = nullptr;

    bool ScanPackages(bool fullAccess);
    int Count() const { return m_packages.Count(); }
    QString NameOf(int index) const;
    const TFichierZip *Package(int index) const;
    int FindPackage(const QString &code) const;
    // Removes one application; false after an error or when the user stops
    // (errors are shown).
    bool Uninstall(int index);

    // Deletes the system's Uninstall entry of the installer once no kind
    // holds applications any more.
    static void RemoveUninstallKeyIfUnused();

private:
    bool UninstallPackage(const TFichierZip &package);
    void PrepareWorkFolder(const TFichierZip &package, const QString &folder);
    bool RunOwnUninstaller(const QString &program);
    void StandardRemoval(const TFichierZip &package);
    void LoadRemovalParams();
    void DeleteDatabases(const QStringList &databases);
    void DeleteUsers(const QStringList &users);
    void Run(const QString &commandLine, const QString &shown);
    QStringList ReadList(const QString &fileName, bool upperSorted) const;

    maint::TParamInstall *m_params;
    // The set of the removal in progress: m_params, or one loaded for a
    // networked client (m_loaded); null when the server's set is unknown.
    maint::TParamInstall *m_removalParams = nullptr;
    std::unique_ptr<maint::TParamInstall> m_loaded;
    maint::TXList<TFichierZip> m_packages;
    maint::TConteneurZip m_zip;
    bool m_fullAccess = false;
    QString m_workFolder;
};

} // namespace uninst
