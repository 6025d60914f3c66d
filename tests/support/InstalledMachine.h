// Test fixture of an installed machine: the main program's folders and
// database (TestDatabase), the InterBase installation the maintenance tools
// look up, the installation parameter file on drive C:, and the backup
// catalogue ORV_Svg.gdb with the main program registered in it.
#pragma once

#include "maintlib/UParamInstall.h"
#include "support/TestDatabase.h"

#include <memory>

namespace tlm::test {

class InstalledMachine
{
public:
    // attach: whether the fixture keeps the main database attached.
    explicit InstalledMachine(bool attach = false);
    ~InstalledMachine();

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    TestDatabase &main() { return *m_main; }
    maint::TParamInstall &params() { return m_params; }

    static QString appCode() { return QStringLiteral("TELMORA"); }
    static QString ibRoot() { return QStringLiteral("C:\\Program Files\\InterBase"); }
    static QString paramFile() { return QStringLiteral("C:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini"); }
    static QString catalogue() { return QStringLiteral("C:\\WinData\\ORV_Svg\\ORV_Svg.gdb"); }
    static QString mainDatabase() { return QStringLiteral("C:\\Telmora\\Data\\telmora.gdb"); }
    // The built empty catalogue.
    static QString catalogueImage();

    // The maintenance side of an installation on the current machine: the
    // InterBase installation, the parameter file on C: (kept in params), the
    // catalogue with TELMORA registered on mainDatabase. Empty, or the failure.
    static QString installMaintenance(const QString &mainDatabase, maint::TParamInstall &params);
    // The uninstall package "ORV_SVG.ZIP" of a single-workstation installation,
    // its "Param.txt" naming the parameter file (another text when given).
    static QString uninstallPackage()
    {
        return QStringLiteral("C:\\WinData\\ORV_Inst\\UnInstal\\Monopost\\ORV_SVG.ZIP");
    }
    static bool writeUninstallPackage(const QString &pointer = paramFile());

    // Registers another application's databases (Windows-form paths) in the catalogue.
    bool registerApplication(const QString &code, const QStringList &databases,
                             const QString &group = QStringLiteral("ORVANDIE"));

private:
    std::unique_ptr<TestDatabase> m_main;
    maint::TParamInstall m_params;
    QString m_error;
};

} // namespace tlm::test
