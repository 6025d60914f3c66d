#include "support/InstalledMachine.h"

#include "maintlib/UDMSvg.h"
#include "maintlib/UIbManager.h"
#include "platform/machine/Machine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tlm::test {

QString InstalledMachine::catalogueImage()
{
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
    QString error;
    if (!maint::MakeIbInstallation(ibRoot(), &error)) {
        m_error = error;
        return;
    }
    m_params.SourceMDP = QStringLiteral("0691234S");
    m_params.Unites.Add(QStringLiteral("C:"));
    m_params.Groupes.Add(QStringLiteral("ORVANDIE"))->Unite = m_params.Unites.Find(QStringLiteral("C:"));
    maint::ForceDirectories(QStringLiteral("C:\\WinAppli\\ORV_Inst\\Param"));
    if (!m_params.Save(paramFile())) {
        m_error = m_params.Message;
        return;
    }
    maint::TRegParamDrive::Write(maint::ukLocal, QStringLiteral("C:"));
    maint::ForceDirectories(QStringLiteral("C:\\WinData\\ORV_Svg"));
    const QString native = maint::NativePath(catalogue());
    if (!QFile::copy(catalogueImage(), native)) {
        m_error = QStringLiteral("cannot copy the catalogue image");
        return;
    }
    QFile::setPermissions(native, QFile::ReadOwner | QFile::WriteOwner);
    if (!registerApplication(appCode(), {mainDatabase()}))
        return;
}

InstalledMachine::~InstalledMachine()
{
    maint::TIbManager::BringAllOnline();
    m_main.reset();
    tlm::machine::Machine::setRoot(QString());
}

bool InstalledMachine::registerApplication(const QString &code, const QStringList &databases, const QString &group)
{
    try {
        maint::TDMSvg svg;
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
