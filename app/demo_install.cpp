// Creates a demonstration installation of TELMORA on this machine (the
// emulated machine of ORV_ROOT): registry values, folders and a data folder
// holding the secured container with a database made from the delivered
// empty image, with one establishment and one nurse login. An existing
// installation is left as it is.
//
//   tlm_demo_install <telmora.gdb image> [--ready]
//
// --ready: the database is already a demonstration database (from the demo
// generator): it is secured as it is.

#include "core/PasswordCodec.h"
#include "core/RegistryVariable.h"
#include "core/Secure.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbRuntime.h"
#include "platform/machine/Machine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    const QString data = root.filePath(QStringLiteral("data"));
    const QString tmp = root.filePath(QStringLiteral("tmp"));
    const QString appli = root.filePath(QStringLiteral("appli"));
    for (const QString &d : {data, tmp, appli, root.filePath(QStringLiteral("svg"))})
        QDir().mkpath(d);

    // Folders of the installation (values already set are kept).
    const QList<std::pair<QString, QString>> values = {
        {core::AppRegistry::RepAppli, appli},
        {core::AppRegistry::RepData, data},
        {core::AppRegistry::RepTmp, tmp},
        {core::AppRegistry::RepSVG, root.filePath(QStringLiteral("svg"))},
        {core::AppRegistry::JourChangAnn, QStringLiteral("01/09")},
        {core::AppRegistry::FreqSvg, QStringLiteral("3")}};
    for (const auto &[name, value] : values)
        if (core::AppRegistry::read(name) == core::AppRegistry::DefaultValue)
            core::AppRegistry::write(name, value);
    core::AppRegistry::read(core::AppRegistry::Imprimante);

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
            db::FbRuntime::configure(root.filePath(QStringLiteral("firebird")));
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
