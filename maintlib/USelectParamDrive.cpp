/*
 * Finds or creates the drive holding the parameter file for a local or network installation and
 * returns it. For the network, sets are loaded from each remote drive whose server can be
 * identified, and servers named by more than one file are dropped. The user then picks a set, or,
 * when running as the server installer, adds a server whose new file is created on a chosen unit.
 * Locally, fixed drives are searched for a single file without a server host. If none is found, a
 * drive is chosen and a Windows file is created there. The registry is written when its stored
 * drive differs.
 */
#include "maintlib/USelectParamDrive.h"

#include "maintlib/FSelectServeur.h"
#include "maintlib/FSelectUnite.h"
#include "maintlib/UParamInstall.h"
#include "maintlib/UTools.h"

#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

#include <memory>

namespace maint {

using tlm::ui::MessageService;

static QString g_programFileName;

QString ProgramFileName()
{
    // A name set by SetProgramFileName takes precedence over the executable's file name.
    if (!g_programFileName.isEmpty())
        return g_programFileName;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void SetProgramFileName(const QString &name)
{
    g_programFileName = name;
}

static bool IsInstaller()
{
    const QString name = ProgramFileName().toUpper();
    // Compared upper-cased, with or without the extension.
    return name == "ORV_INST.EXE" || name == "ORV_INST";
}

// Server of a drive: the first part of its Novell volume form, upper-cased.
static QString DriveServer(const QString &drive)
{
    QString rest = ServerVolumePath(drive);
    // No ":" in the volume form, or a form still starting with the drive itself, means no server
    // can be identified for the drive.
    if (!rest.contains(':') || rest.startsWith(drive, Qt::CaseInsensitive))
        return {};
    return SplitFirst(rest, ':').toUpper();
}

void TListParamInstall::LoadNetwork(QStringList *serversWithout)
{
    // The list is rebuilt on each call.
    Clear();
    TSortedStringList servers;
    for (const QString &drive : ListDrives(DRIVE_REMOTE)) {
        const QString server = DriveServer(drive);
        if (server.isEmpty())
            continue;
        // Every identified server is recorded even when its drive has no usable file, so it can be
        // reported as lacking one.
        servers.Add(server);
        auto set = std::make_unique<TParamInstall>();
        // The unique_ptr frees a set that fails to load or is skipped; only accepted sets are
        // released into the list.
        if (!set->LoadUnit(drive))
            continue;
        // A file whose host differs from the drive's server is ignored, as is a second drive
        // reaching an already loaded file.
        if (TrimText(set->HostIBServer).toUpper() != server || FindByFile(set->FileName))
            continue;
        Add(set.release());
    }
    for (TParamInstall *p : *this) {
        const int i = servers.IndexOf(TrimText(p->HostIBServer));
        if (i >= 0)
            servers.Delete(i);
    }
    if (serversWithout)
        *serversWithout = servers.List();
    // A server named by several files cannot be used.
    TSortedStringList named;
    // The duplicate check runs after serversWithout is filled, so servers dropped here are not
    // reported as lacking a file.
    for (TParamInstall *p : *this)
        named.Add(TrimText(p->HostIBServer).toUpper());
    for (const QString &server : named.List()) {
        QList<TParamInstall *> sets;
        for (TParamInstall *p : *this)
            if (TrimText(p->HostIBServer).toUpper() == server)
                sets << p;
        if (sets.size() < 2)
            continue;
        QString text = QString::number(sets.size()) + " fichiers ORV_Inst.ini ont été trouvés sur le serveur " +
                       server + " :" + "\r\n";
        for (TParamInstall *p : sets)
            text += "\r\n" + QString("- ") + p->FileName;
        text += "\r\n\r\n" + QString("Le serveur ") + server + " ne peut donc pas être utilisé.";
        MessageService::showInformation(text);
        // Every set of that server is dropped, not just the extra ones.
        for (TParamInstall *p : sets)
            Remove(p);
    }
}

bool LoadLocalParams(TListParamInstall &sets)
{
    auto set = std::make_unique<TParamInstall>();
    // Loads the file whose drive the registry stores for a single workstation.
    if (!set->LoadKind(ikMonoposte)) {
        MessageService::showError(set->Message);
        return false;
    }
    sets.Add(set.release());
    return true;
}

static QString LineOf(const TParamInstall *p)
{
    return TrimText(p->HostIBServer).toUpper() + " (" + p->HostPlateforme + ")";
}

// The add step: host, platform, unit, new file. The new set (added to the
// list) or null when the user gave up or the file could not be made.
static TParamInstall *AddServer(TListParamInstall &sets, QStringList &without, QWidget *parent)
{
    QString host, platform;
    while (true) {
        // The host form is shown again until the user confirms host and platform; a cancel or an
        // empty host abandons the step.
        TFormAjoutServeur form(without, parent);
        if (form.exec() != QDialog::Accepted || form.Host().isEmpty())
            return nullptr;
        host = form.Host();
        platform = form.Platform();
        const QString question = "Confirmez-vous que votre serveur Interbase\r\nest installé sur la machine " + host +
                                 "\r\n" + "et qu'il s'agit d'un serveur " + form.PlatformCaption() + " ?";
        if (MessageService::askYesNo(question, true))
            break;
    }
    const QString message = QString("Veuillez indiquer l'unité réseau du serveur %s où le programme pourra enregistrer "
                                    "les paramètres pour ce type d'installation.")
                                .replace("%s", host);
    const QString drive = SelectUnite(ukReseau, message, host, "F:", parent);
    if (drive.isEmpty())
        return nullptr;
    const QString file = TParamInstall::ParamFileOf(drive);
    auto set = std::make_unique<TParamInstall>();
    QString failure;
    // Folder first, then an empty file if none exists, then load and set host and platform. The
    // first failing step sets the message, and the later steps are skipped.
    if (!ForceDirectories(ExtractFilePath(file)))
        failure = "Impossible de créer le répertoire \"" + ExcludeBackslash(ExtractFilePath(file)) + "\"";
    else if (!FileExists(file) && !WriteTextLines(file, {}))
        failure = "Impossible d'enregistrer le fichier " + file;
    else if (!set->LoadFrom(file))
        failure = set->Message;
    else {
        set->HostIBServer = host;
        set->HostPlateforme = platform;
        if (!set->Save())
            failure = set->Message;
    }
    if (!failure.isEmpty()) {
        MessageService::showError(failure + "\r\n" + "Vérifiez vos droits en écriture sur cette unité");
        return nullptr;
    }
    // Once the host has a file, later add steps no longer offer it.
    without.removeAll(host);
    TParamInstall *p = set.release();
    sets.Add(p);
    return p;
}

static QString SelectNetworkDrive(QWidget *parent)
{
    TListParamInstall sets;
    QStringList without;
    sets.LoadNetwork(&without);
    // Adding is offered only to the installer in a server installation, and only while some server
    // lacks a file.
    const bool canAdd = IsInstaller() && InstallKind() == ikServeur && !without.isEmpty();
    const TParamInstall *chosen = nullptr;
    if (sets.Count() == 0) {
        if (!canAdd) {
            MessageService::showError(ListDrives(DRIVE_REMOTE).isEmpty()
                                          ? "Votre poste n'a accès à aucune unité réseau !"
                                          : "Aucun fichier de paramètres valide n'a été trouvé sur le réseau");
            return {};
        }
        chosen = AddServer(sets, without, parent);
    } else if (sets.Count() == 1 && !canAdd) {
        chosen = sets.Items(0);
    } else {
        TFormSelectServeur form(parent);
        QStringList lines;
        for (const TParamInstall *p : sets)
            lines << LineOf(p);
        form.SetLines(lines);
        form.bbtAjouter->setVisible(canAdd);
        // Several servers may be added while the form is open; the button hides once no server
        // lacks a file.
        QObject::connect(form.bbtAjouter, &QPushButton::clicked, &form, [&] {
            if (TParamInstall *p = AddServer(sets, without, &form))
                form.AddLine(LineOf(p), true);
            form.bbtAjouter->setVisible(!without.isEmpty());
        });
        if (form.exec() != QDialog::Accepted || form.Selected() < 0)
            return {};
        chosen = sets.Items(form.Selected());
    }
    // chosen is null when the add step for an empty list was abandoned.
    return chosen ? ExtractFileDrive(chosen->FileName) : QString();
}

static QString SelectLocalDrive(QWidget *parent)
{
    const QStringList drives = ListDrives(DRIVE_FIXED);
    if (drives.isEmpty())
        throw EOrvand("Aucune unité locale n'est disponible sur ce poste");
    QStringList kept;
    // Every fixed drive is tried; only files with no server host count as local.
    for (int i = int(drives.size()) - 1; i >= 0; --i) {
        TParamInstall p;
        if (p.LoadUnit(drives.at(i)) && IsBlank(p.HostIBServer))
            kept << drives.at(i);
    }
    // Two local files make the choice ambiguous, so the run stops instead of picking one.
    if (kept.size() >= 2)
        throw EOrvand("Plusieurs fichiers de paramètres valides ont été trouvés sur ce poste");
    QString drive;
    if (kept.size() == 1) {
        drive = kept.first();
    } else {
        // With no file found, a lone fixed drive is used directly; otherwise the user picks one,
        // with C: proposed.
        drive = drives.size() == 1
                    ? drives.first()
                    : SelectUnite(ukLocal,
                                  "Veuillez indiquer le disque local où le programme pourra enregistrer les paramètres "
                                  "pour ce type d'installation.",
                                  {}, "C:", parent);
        if (drive.isEmpty())
            throw EOrvand("Aucun disque local n'a été sélectionné");
        const QString folder = ExcludeBackslash(drive) + kParamFileFolder;
        if (!ForceDirectories(folder))
            throw EOrvand("Impossible de créer le répertoire \r\n" + folder);
        const QString file = TParamInstall::ParamFileOf(drive);
        // An existing file is left untouched; a new one holds only the Windows platform.
        if (!FileExists(file)) {
            TParamInstall p;
            p.HostPlateforme = "WINDOWS";
            if (!p.Save(file))
                throw EOrvand(p.Message);
        }
    }
    // The registry is written only when its stored drive differs, ignoring case; a read failure
    // raises before any write.
    if (TRegParamDrive::Read(ukLocal).compare(drive, Qt::CaseInsensitive) != 0)
        TRegParamDrive::Write(ukLocal, drive);
    return drive;
}

QString SelectParamDrive(int unitKind, QWidget *parent)
{
    if (unitKind == ukLocal)
        return SelectLocalDrive(parent);
    if (unitKind == ukReseau)
        return SelectNetworkDrive(parent);
    throw EOrvand("Type d'unité inconnu");
}

} // namespace maint
