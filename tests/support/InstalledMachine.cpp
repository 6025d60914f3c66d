/*
 * Builds the fixture step by step: a TestDatabase, the machine installation, then the maintenance
 * side. The first failing step stores its message in m_error and stops. installMaintenance goes in
 * this order: InterBase installation, a parameter file with unit C: and group ORVANDIE, the
 * registry drive, the catalogue copied from the built image, and finally registration of the main
 * application. It returns the first failure text, or empty on success. The destructor brings
 * databases online, drops the main database and clears the machine root.
 */
#include "support/InstalledMachine.h"

#include "maintlib/UConteneurZip.h"
#include "maintlib/UDMSvg.h"
#include "maintlib/UIbManager.h"
#include "platform/machine/Machine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tlm::test {

QString InstalledMachine::catalogueImage()
{
    // TELMORA_IMAGE_DIR is a compile-time macro; the file name is joined to it with a forward
    // slash.
    return QStringLiteral(TELMORA_IMAGE_DIR) + QStringLiteral("/ORV_Svg.gdb");
}

InstalledMachine::InstalledMachine(bool attach) : m_main(std::make_unique<TestDatabase>(attach))
{
    if (!m_main->isValid()) {
        m_error = m_main->error();
        return;
    }
    if (!m_main->installMachine()) {
        m_error = QStringLiteral("machine not installed");
        return;
    }
    // An empty result leaves m_error empty, which is what isValid() tests.
    m_error = installMaintenance(mainDatabase(), m_params);
}

QString InstalledMachine::installMaintenance(const QString &mainDatabase, maint::TParamInstall &params)
{
    QString error;
    if (!maint::MakeIbInstallation(ibRoot(), &error))
        return error.isEmpty() ? QStringLiteral("no InterBase installation") : error;
    params.SourceMDP = QStringLiteral("0691234S");
    params.Unites.Add(QStringLiteral("C:"));
    // Find runs after Add, so the group's unit points to the C: entry just stored.
    params.Groupes.Add(QStringLiteral("ORVANDIE"))->Unite = params.Unites.Find(QStringLiteral("C:"));
    maint::ForceDirectories(QStringLiteral("C:\\WinAppli\\ORV_Inst\\Param"));
    if (!params.Save(paramFile()))
        return params.Message.isEmpty() ? QStringLiteral("parameter file not saved") : params.Message;
    maint::TRegParamDrive::Write(maint::ukLocal, QStringLiteral("C:"));
    maint::ForceDirectories(QStringLiteral("C:\\WinData\\ORV_Svg"));
    const QString native = maint::NativePath(catalogue());
    // QFile::copy does not overwrite, so a catalogue already present at that path makes this step
    // fail.
    if (!QFile::copy(catalogueImage(), native))
        return QStringLiteral("cannot copy the catalogue image");
    // Sets owner read and write on the copy, so an image copied read-only can still be written
    // when the application is registered.
    QFile::setPermissions(native, QFile::ReadOwner | QFile::WriteOwner);
    try {
        maint::TDMSvg svg;
        svg.RegisterApplication(
            params, {appCode(), QStringLiteral("Telmora"), QStringLiteral("ORVANDIE"), QStringLiteral("Orvandie")},
            QString(), QString(), QString(), mainDatabase, QString());
    } catch (const maint::EOrvand &e) {
        // A registration failure is returned as the exception's message.
        return e.Message();
    }
    return {};
}

bool InstalledMachine::writeUninstallPackage(const QString &pointer)
{
    const QString folder = maint::ExtractFilePath(uninstallPackage());
    if (!maint::ForceDirectories(folder))
        return false;
    const QString paramTxt = folder + QStringLiteral("Param.txt");
    if (!maint::WriteParamPointer(paramTxt, pointer))
        return false;
    maint::TConteneurZip zip;
    // The && chain stops at the first false step. Param.txt is deleted in every case.
    const bool ok = zip.Open(uninstallPackage()) && zip.AddFile(paramTxt) && zip.Save() && zip.Close();
    maint::DeleteFile(paramTxt);
    return ok;
}

InstalledMachine::~InstalledMachine()
{
    // Databases are brought online before the main database is released, and the root is cleared
    // last.
    maint::TIbManager::BringAllOnline();
    m_main.reset();
    tlm::machine::Machine::setRoot(QString());
}

bool InstalledMachine::registerApplication(const QString &code, const QStringList &databases, const QString &group)
{
    try {
        maint::TDMSvg svg;
        // One exception stops the loop, and databases registered before it stay in the catalogue.
        for (const QString &db : databases)
            svg.RegisterApplication(
                m_params,
                {code, code == appCode() ? QStringLiteral("Telmora") : code, group, QStringLiteral("Orvandie")},
                QString(), QString(), QString(), db, QString());
        return true;
    } catch (const maint::EOrvand &e) {
        m_error = e.Message();
        return false;
    }
}

} // namespace tlm::test
