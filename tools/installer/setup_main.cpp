// ORV_Setup: the setup program of the installation medium. The installer
// runs it for a component with the run's values in HKLM
// "\Software\Orvandie\ORV_Inst\Temp" (Unite, registered variables); it copies
// the programs from its own folder onto the unit, writes the application's
// registry values and leaves its log beside itself ("ORV_Setup.ORV").
//
//   ORV_Setup ORV_SVG        the backup tool in <unit>\WinAppli\ORV_Svg
//   ORV_Setup TELMORA PROG   TELMORA's program and folders, its registry values
//   ORV_Setup TELMORA BASE   the restored database put into its container
//
// Exit code 0 on success, 1 on failure (the reason is in the log).

#include "core/RegistryVariable.h"
#include "core/Secure.h"
#include "maintlib/UTools.h"
#include "platform/machine/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace maint;

namespace {

QStringList g_log;

bool Fail(const QString &message)
{
    g_log << "ERREUR : " + message;
    return false;
}

QString TempValue(const QString &name)
{
    tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine, tlm::machine::Registry::Access::ReadOnly);
    if (!reg.openKeyReadOnly("\\Software\\Orvandie\\ORV_Inst\\Temp") || !reg.valueExists(name))
        return {};
    return reg.readString(name);
}

// Copies a program of the medium's folder into folder (Windows form).
bool CopyProgram(const QString &name, const QString &folder)
{
    const QString from = QCoreApplication::applicationDirPath() + "/" + name;
    if (!QFile::exists(from))
        return Fail("programme " + name + " absent du support d'installation");
    if (!ForceDirectories(folder))
        return Fail("impossible de créer le répertoire " + folder);
    if (!CopyFile(from, IncludeBackslash(folder) + name, false))
        return Fail("impossible de copier " + name + " dans " + folder);
    g_log << "Copie de " + name + " dans " + folder;
    return true;
}

bool SetValue(const QString &name, const QString &value)
{
    if (!tlm::core::AppRegistry::write(name, value))
        return Fail("impossible d'écrire la valeur " + name);
    g_log << "Valeur " + name + " = " + value;
    return true;
}

bool BackupTool()
{
    const QString unit = TempValue("Unite");
    if (unit.isEmpty())
        return Fail("unité d'installation inconnue");
    const QString folder = unit + "\\WinAppli\\ORV_Svg";
    return CopyProgram("ORV_Svg", folder) && SetValue(tlm::core::AppRegistry::RepSVG, folder);
}

bool TelmoraProgram()
{
    const QString appli = TempValue("RepAppli"), data = TempValue("RepData"), tmp = TempValue("RepTmp");
    if (appli.isEmpty() || data.isEmpty() || tmp.isEmpty())
        return Fail("répertoires de l'application inconnus");
    if (!CopyProgram("Telmora", appli) || !ForceDirectories(data) || !ForceDirectories(tmp))
        return Fail("installation du programme incomplète");
    const QString svg = TempValue("RepSVG");
    return SetValue(tlm::core::AppRegistry::RepAppli, appli) && SetValue(tlm::core::AppRegistry::RepData, data) &&
           SetValue(tlm::core::AppRegistry::RepTmp, tmp) &&
           (svg.isEmpty() || SetValue(tlm::core::AppRegistry::RepSVG, svg)) &&
           SetValue(tlm::core::AppRegistry::JourChangAnn, "01/09") && SetValue(tlm::core::AppRegistry::FreqSvg, "3");
}

// TELMORA refuses a database found outside its container: the restored one
// goes in at once.
bool TelmoraDatabase()
{
    const QString data = TempValue("RepData");
    if (data.isEmpty())
        return Fail("répertoire des données inconnu");
    tlm::core::TSecure secure;
    secure.setBaseDirectory(NativePath(data));
    if (!QFile::exists(NativePath(IncludeBackslash(data) + tlm::core::TSecure::DatabaseName)))
        return Fail("base de données absente de " + data);
    if (!secure.Fermer())
        return Fail("impossible de sécuriser la base de données");
    g_log << "Base de données sécurisée dans " + IncludeBackslash(data) + tlm::core::TSecure::ContainerName;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString what = args.join(' ').toUpper();
    g_log << "ORV_Setup " + args.join(' ');
    bool ok = false;
    if (what == "ORV_SVG")
        ok = BackupTool();
    else if (what == "TELMORA PROG")
        ok = TelmoraProgram();
    else if (what == "TELMORA BASE")
        ok = TelmoraDatabase();
    else
        Fail("composant inconnu : " + args.join(' '));
    g_log << (ok ? "Terminé" : "Echec");
    WriteTextLines(QCoreApplication::applicationDirPath() + "/ORV_Setup.ORV", g_log);
    return ok ? 0 : 1;
}
