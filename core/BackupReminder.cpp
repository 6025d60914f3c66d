/*
 * Finds the date of the last backup and starts the backup tool. LastBackupDate follows a chain:
 * the uninstall folder from the install parameters, its ORV_SVG.ZIP, the Param.txt pointer inside
 * it, the drive that pointer names, then the backup catalogue read through TDMSvg. A broken link
 * anywhere in that chain gives an empty string. StartBackupTool checks the folder and then the
 * program file before a detached start.
 */
#include "core/BackupReminder.h"

#include "maintlib/UConteneurZip.h"
#include "maintlib/UDMSvg.h"
#include "maintlib/UParamInstall.h"
#include "platform/machine/Process.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace tlm::core {

namespace {
const QString kApplication = QStringLiteral("TELMORA");

// An absolute Windows-form path ("X:\..." or "\\server\...") or native path.
bool isAbsolute(const QString &path)
{
    // "C:\Svg", "\\srv\share" and "/opt" pass; "Svg" fails, and so does "C:" because it is shorter
    // than three characters.
    return (path.size() >= 3 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':') &&
            (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'))) ||
           path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1Char('/'));
}
} // namespace

QString LastBackupDate()
{
    try {
        maint::TConteneurZip zip;
        maint::TParamInstall params;
        const QString folder = params.UninstallFolder();
        if (folder.isEmpty())
            return {};
        const QString package = maint::IncludeBackslash(folder) + QStringLiteral("ORV_SVG.ZIP");
        // Opening a missing archive would create it.
        if (!maint::FileExists(package) || !zip.Open(package))
            return {};
        QString drive;
        if (zip.IndexOf(QStringLiteral("Param.txt")) >= 0) {
            const QString pointer = zip.ExtractFile(QStringLiteral("Param.txt"));
            if (!pointer.isEmpty())
                drive = maint::ParamDriveFromPointer(pointer);
        }
        zip.Close();
        // Without a drive, or when that drive's parameters cannot be loaded, there is no catalogue
        // to read.
        if (drive.isEmpty() || !params.LoadUnit(drive))
            return {};
        maint::TDMSvg svg;
        svg.Silent = true;
        svg.Log.Prefix = QStringLiteral("Telmora");
        return svg.LastBackupDate(params, kApplication);
    } catch (const std::exception &) {
        // The reminder is silent: no date.
        return {};
    }
}

bool StartBackupTool(const QString &repSvg, QString *error)
{
    const QString folder = maint::TrimText(repSvg);
    const QString program = maint::IncludeBackslash(folder) + QStringLiteral("ORV_Svg.exe");
    auto fail = [&] {
        if (error)
            *error = QStringLiteral("Impossible de lancer le programme de sauvegarde\r\n") + program;
        return false;
    };
    // A blank or relative folder fails before any file is looked at.
    if (folder.isEmpty() || !isAbsolute(folder))
        return fail();
    const QString native = maint::NativePath(program);
    QString file = native;
    if (!QFileInfo(file).isFile()) // our programs carry no ".exe"
        file = maint::NativePath(maint::IncludeBackslash(folder) + QStringLiteral("ORV_Svg"));
    // Either name must be an executable file; the error message still names the ".exe" form.
    if (file.isEmpty() || !QFileInfo(file).isFile() || !QFileInfo(file).isExecutable())
        return fail();
    machine::RunOptions options;
    options.workingFolder = folder;
    const machine::RunResult r =
        machine::Process::startDetached(file,
                                        {QStringLiteral("Mode="), QStringLiteral("local"),
                                         QStringLiteral("Appli=telmora"), QStringLiteral("Tache=svg")},
                                        options);
    return r.started ? true : fail();
}

} // namespace tlm::core
