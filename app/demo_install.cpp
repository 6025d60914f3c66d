// Creates a demonstration installation of TELMORA on this machine (the
// emulated machine of ORV_ROOT) as the installer leaves a stand-alone
// workstation: the program's folders on C: ("C:\Telmora", its "Data" folder
// holding the secured container), the maintenance side (InterBase
// installation, parameter file, backup catalogue with TELMORA registered,
// uninstall package "ORV_SVG.ZIP" with its "Param.txt") and the backup tool
// in "C:\WinAppli\ORV_Svg", so that "&Sauvegarde" works. An existing
// installation is left as it is; one of the older form (folders outside C:)
// is replaced.
//
//   tlm_demo_install <telmora.gdb image> [--ready]
//
// --ready: the database is already a demonstration database (from the demo
// generator): it is secured as it is. The catalogue image and ORV_Svg are
// taken from the build beside this program.

#include "core/PasswordCodec.h"
#include "core/RegistryVariable.h"
#include "core/Secure.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbRuntime.h"
#include "maintlib/UConteneurZip.h"
#include "maintlib/UDMSvg.h"
#include "maintlib/UIbManager.h"
#include "maintlib/UParamInstall.h"
#include "platform/machine/Machine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

using namespace tlm;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const bool ready = argc == 3 && QByteArray(argv[2]) == "--ready";
    if (argc != 2 && !ready) {
        err << "usage: tlm_demo_install <telmora.gdb image> [--ready]\n";
        return 2;
    }
    const QString image = QString::fromLocal8Bit(argv[1]);
    const QDir root(machine::Machine::root());
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    // One Firebird runtime for the catalogue and the database of this process.
    if (!db::FbRuntime::isConfigured())
        db::FbRuntime::configure(root.filePath(QStringLiteral("firebird")));

    // Folders of the installation, in the installer's form. Values of an
    // older demonstration (folders outside C:) are replaced.
    const QList<std::pair<QString, QString>> values = {
        {core::AppRegistry::RepAppli, QStringLiteral("C:\\Telmora")},
        {core::AppRegistry::RepData, QStringLiteral("C:\\Telmora\\Data")},
        {core::AppRegistry::RepTmp, QStringLiteral("C:\\Telmora\\Tmp")},
        {core::AppRegistry::RepSVG, QStringLiteral("C:\\WinAppli\\ORV_Svg")},
        {core::AppRegistry::JourChangAnn, QStringLiteral("01/09")},
        {core::AppRegistry::FreqSvg, QStringLiteral("3")}};
    for (const auto &[name, value] : values) {
        const QString old = core::AppRegistry::read(name);
        const bool folder = value.startsWith(QStringLiteral("C:"));
        if (old == core::AppRegistry::DefaultValue || (folder && !old.startsWith(QStringLiteral("C:"))))
            core::AppRegistry::write(name, value);
    }
    core::AppRegistry::read(core::AppRegistry::Imprimante);
    const QString data = maint::NativePath(QStringLiteral("C:\\Telmora\\Data"));
    const QString tmp = maint::NativePath(QStringLiteral("C:\\Telmora\\Tmp"));
    for (const char *folder : {"C:\\Telmora\\Data", "C:\\Telmora\\Tmp", "C:\\WinAppli\\ORV_Svg"})
        maint::ForceDirectories(QLatin1String(folder));

    // The backup tool where the main program starts it.
    const QString tool = maint::NativePath(QStringLiteral("C:\\WinAppli\\ORV_Svg")) + QStringLiteral("/ORV_Svg");
    const QString built = build.filePath(QStringLiteral("tools/backup/ORV_Svg"));
    if (!QFileInfo::exists(tool) && QFileInfo::exists(built) && !QFile::link(built, tool))
        err << "cannot place ORV_Svg in C:\\WinAppli\\ORV_Svg\n";

    // The maintenance side: InterBase installation, parameter file, catalogue.
    if (!maint::FileExists(QStringLiteral("C:\\WinData\\ORV_Svg\\ORV_Svg.gdb"))) {
        QString error;
        if (!maint::MakeIbInstallation(QStringLiteral("C:\\Program Files\\InterBase"), &error)) {
            err << "no InterBase installation: " << error << "\n";
            return 1;
        }
        maint::TParamInstall params;
        params.SourceMDP = QStringLiteral("0690999Z");
        params.Unites.Add(QStringLiteral("C:"));
        params.Groupes.Add(QStringLiteral("ORVANDIE"))->Unite = params.Unites.Find(QStringLiteral("C:"));
        const QString paramFile = QString::fromLatin1(maint::kParamFileRelative).prepend(QStringLiteral("C:"));
        maint::ForceDirectories(maint::ExtractFilePath(paramFile));
        if (!params.Save(paramFile)) {
            err << "parameter file not written: " << params.Message << "\n";
            return 1;
        }
        maint::TRegParamDrive::Write(maint::ukLocal, QStringLiteral("C:"));
        maint::ForceDirectories(QStringLiteral("C:\\WinData\\ORV_Svg"));
        const QString catalogue = maint::NativePath(QStringLiteral("C:\\WinData\\ORV_Svg\\ORV_Svg.gdb"));
        if (!QFile::copy(build.filePath(QStringLiteral("database/ORV_Svg.gdb")), catalogue)) {
            err << "cannot copy the backup catalogue\n";
            return 1;
        }
        QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner);
        try {
            maint::TDMSvg svg;
            svg.Silent = true;
            svg.RegisterApplication(params,
                                    {QStringLiteral("TELMORA"), QStringLiteral("Telmora"), QStringLiteral("ORVANDIE"),
                                     QStringLiteral("Orvandie")},
                                    QString(), QString(), QString(), QStringLiteral("C:\\Telmora\\Data\\telmora.gdb"),
                                    QString());
        } catch (const maint::EOrvand &e) {
            err << "TELMORA not registered: " << e.Message() << "\n";
            return 1;
        }
        // The uninstall package the main program reads the parameter file's place from.
        const QString uninstall = params.UninstallFolder();
        maint::ForceDirectories(uninstall);
        const QString pointer = uninstall + QStringLiteral("Param.txt");
        maint::TConteneurZip zip;
        if (!maint::WriteParamPointer(pointer, paramFile) || !zip.Open(uninstall + QStringLiteral("ORV_SVG.ZIP")) ||
            !zip.AddFile(pointer) || !zip.Save() || !zip.Close())
            err << "uninstall package not written\n";
        maint::DeleteFile(pointer);
    }

    // Help topic 1.
    const QString help = QDir(tmp).filePath(QStringLiteral("Telmora.hlp"));
    QDir().mkpath(help);
    QFile topic(QDir(help).filePath(QStringLiteral("1.html")));
    if (!topic.exists() && topic.open(QIODevice::WriteOnly)) {
        topic.write(QStringLiteral("<h2>TELMORA</h2><p>Bienvenue dans TELMORA, le logiciel de l'infirmerie "
                                   "scolaire.</p><p>Choisissez l'établissement, puis ouvrez la liste des élèves "
                                   "ou des personnels depuis le menu Fichier.</p>")
                        .toUtf8());
        topic.close();
    }

    const QDir dataDir(data);
    if (dataDir.exists(core::TSecure::ContainerName) || dataDir.exists(core::TSecure::DatabaseName)) {
        err << "installation already present in " << root.path() << "\n";
        return 0;
    }
    const QString db = dataDir.filePath(core::TSecure::DatabaseName);
    if (!QFile::copy(image, db)) {
        err << "cannot copy " << image << "\n";
        return 1;
    }
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    if (!ready)
        try {
            db::FbDatabase fb;
            fb.setDatabaseName(db);
            fb.setUserName(QStringLiteral("TELMORA"));
            fb.setPassword(QStringLiteral("telmora"));
            fb.open();
            const int uaaid = fb.selectValue(QStringLiteral("select NEW_ID from INC_GENERAL_ID")).toInt();
            fb.execute(QStringLiteral("insert into F_UAA (UAAID,UAARNE,UAADNP,UAALDS,UAACPL) values (?,?,?,?,?)"),
                       {uaaid, QStringLiteral("0690999Z"), QStringLiteral("COLLEGE DE DEMONSTRATION"),
                        QStringLiteral("LYON"), QStringLiteral("69000")});
            const int mif = fb.selectValue(QStringLiteral("select NEW_ID from INC_PERSON_ID")).toInt();
            fb.execute(QStringLiteral("insert into F_MIF (MIFID,MIFNOM,MIFPRE,PROID) values (?,?,?,?)"),
                       {mif, QStringLiteral("MARTIN"), QStringLiteral("Claire"), 5});
            fb.execute(QStringLiteral("insert into F_INFIRM (MIFID,PASSLOG,PASSMOT) values (?,?,?)"),
                       {mif, QStringLiteral("infirm"), PasswordCodec::hash(QStringLiteral("infirm"))});
            fb.defaultTransaction()->commit();
            fb.close();
        } catch (const db::FbError &e) {
            err << "demo rows not added: " << e.text() << "\n";
        }
    core::TSecure secure;
    secure.setBaseDirectory(data);
    if (!secure.Fermer()) {
        err << "cannot secure the database\n";
        return 1;
    }
    err << "demo installation created in " << root.path() << "\n";
    return 0;
}
