// The installation run: installs every ticked tool and application of the
// catalogue for the current installation kind, through the components'
// action lists (database restores, server users, external setup programs),
// keeps an uninstall package per application, installs the backup
// catalogue, offers a backup of each fresh application and keeps the run's
// log ("LogFile.txt", and "Echecs\MMDDnnnn.txt" after a failure).
#pragma once

#include "tools/catalogue/UListAppliOrvand.h"

#include <QString>
#include <QStringList>

namespace installer {

// The installer's own folder (where driveless commands and images are
// looked up and ORV_Unst / ORV_Ctrl are copied from); tests set the medium's.
QString InstallerFolder();
void SetInstallerFolder(const QString &folder);

// The run's temporary folder: the system temporary folder + "Orv_Inst\".
QString RunTempFolder();

// The InterBase checks of a kind: the client ("ClientIB") and, for a single
// workstation, the local server ("LocalIB"). Empty when they pass, else the
// message to show.
QString CheckInterbase(const catalogue::TListAppliOrvand &list, int installKind);

// A command line as it may be shown or logged: the value after "-PA" and
// the password of "CREERUTIL user password" read "****".
QString MaskSecrets(const QString &command);

// Connects the catalogue's uninstall callback to the uninstall engine.
void UseUninstaller(catalogue::TListAppliOrvand &list);

class TInstallation
{
public:
    explicit TInstallation(catalogue::TListAppliOrvand &list) : m_list(list) {}

    // Installs everything ticked; true on success. Whatever happens, the
    // backups after installation are offered and the log is saved.
    bool RunInstallation();
    // One application (nothing when none of its components is ticked); false
    // with the failure logged.
    bool Install(catalogue::TAppliOrvand *app);
    // One ticked component; raises EOrvand.
    void Install(catalogue::TComposant *comp);

    // The file the log was saved to after a failure (empty when none).
    const QString &FailureLog() const { return m_failureLog; }

private:
    void Log(const QString &line) { m_list.AddLog(line); }
    void SetAdminPassword(const maint::TParamInstall &params, const QString &failure);
    void RegisterUninstaller();
    void RegisterKind();
    void MakeNovellFolders();
    void InstallCatalogue();
    void InstallTicked(bool tools);
    void CheckLauncher(const QString &unitLetter);
    void WriteTempVariables(catalogue::TAppliOrvand *app);
    void StorePackage(catalogue::TAppliOrvand *app, const QString &package, const QString &name);
    void RestaureDB(catalogue::TComposant *comp, const QString &arguments);
    void CreerUtil(catalogue::TComposant *comp, const QString &arguments);
    void RunExternal(catalogue::TComposant *comp, const QString &command);
    void BackupsAfter();
    void SaveLogs(bool failed);

    catalogue::TListAppliOrvand &m_list;
    QString m_temp; // the run's temporary folder of the application being installed
    QString m_failureLog;
};

} // namespace installer
