#include "platform/db/FbRuntime.h"

#include "platform/db/FbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tlm::db {

namespace {

std::mutex g_mutex;
QString g_root;
bool g_libraryUsed = false;

QString confText(const QString &root)
{
    return QStringLiteral("# Firebird configuration of TELMORA (written by the programs; do not edit).\n"
                          "# Several processes (the programs and the gbak/gfix they start) share\n"
                          "# database files, so the engine runs SuperClassic with one lock folder.\n"
                          "ServerMode = SuperClassic\n"
                          "# Plain paths are opened by the embedded engine, \"host:path\" by the\n"
                          "# network client; a plain path never falls back to a network attach.\n"
                          "Providers = Remote, Engine12\n"
                          "TempDirectories = %1\n")
        .arg(QDir(root).filePath(QStringLiteral("tmp")));
}

void writeIfDifferent(const QString &path, const QByteArray &content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        throw FbError(QStringLiteral("Impossible d'écrire le fichier %1").arg(path));
}

void ensureLink(const QString &target, const QString &link)
{
    QFileInfo info(link);
    if (info.isSymLink()) {
        if (info.symLinkTarget() == QFileInfo(target).absoluteFilePath() || QFile::symLinkTarget(link) == target)
            return;
        QFile::remove(link);
    } else if (info.exists()) {
        return; // a real file put there on purpose is left alone
    }
    if (!QFile::link(target, link) && !QFileInfo(link).exists())
        throw FbError(QStringLiteral("Impossible de créer le lien %1").arg(link));
}

// The character-set library must be a real file of the root (a link makes
// the engine report WIN1252 as not installed). Copied under a unique name and
// renamed, so that processes preparing the same root at once never see half a file.
void ensureCopy(const QString &source, const QString &dest)
{
    QFileInfo src(source), dst(dest);
    if (dst.exists() && !dst.isSymLink() && dst.size() == src.size())
        return;
    const QString tmp = dest + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::copy(source, tmp))
        throw FbError(QStringLiteral("Impossible de copier %1").arg(source));
    // rename(2) replaces the target atomically: a process loading the library
    // meanwhile sees the old file or the new one, never none.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(dest).constData()) != 0) {
        QFile::remove(tmp);
        if (!QFileInfo(dest).exists())
            throw FbError(QStringLiteral("Impossible de copier %1").arg(source));
    }
}

void ensureDir(const QString &path)
{
    if (!QDir().mkpath(path))
        throw FbError(QStringLiteral("Impossible de créer le dossier %1").arg(path));
}

} // namespace

QString FbRuntime::installedHome()
{
    const QByteArray over = qgetenv("TELMORA_FIREBIRD_HOME");
    if (!over.isEmpty())
        return QString::fromLocal8Bit(over);
    const QStringList candidates = {
        QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"),
        QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0"),
        QStringLiteral("/usr/lib/i386-linux-gnu/firebird/3.0"),
        QStringLiteral("/usr/lib/firebird/3.0"),
    };
    for (const QString &c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/plugins/libEngine12.so")))
            return c;
    // Any other multiarch folder.
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &sub : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString c = lib.filePath(sub) + QStringLiteral("/firebird/3.0");
        if (QFileInfo::exists(c + QStringLiteral("/plugins/libEngine12.so")))
            return c;
    }
    return QString();
}

QString FbRuntime::lockDir(const QString &rootDir)
{
    return QDir(rootDir).filePath(QStringLiteral("lock"));
}

void FbRuntime::prepare(const QString &rootDir)
{
    const QString home = installedHome();
    if (home.isEmpty())
        throw FbError(QStringLiteral("Firebird n'est pas installé sur ce poste"));
    const QString root = QDir(rootDir).absolutePath();
    ensureDir(root);
    ensureDir(root + QStringLiteral("/intl"));
    ensureDir(lockDir(root));
    ensureDir(root + QStringLiteral("/tmp"));

    writeIfDifferent(root + QStringLiteral("/firebird.conf"), confText(root).toUtf8());

    const QDir h(home);
    for (const char *name : {"plugins", "lib", "UDF", "firebird.msg"}) {
        const QString target = h.filePath(QString::fromLatin1(name));
        if (QFileInfo::exists(target))
            ensureLink(target, root + QLatin1Char('/') + QString::fromLatin1(name));
    }
    for (const QString &conf : h.entryList({QStringLiteral("*.conf")}, QDir::Files)) {
        if (conf == QLatin1String("firebird.conf"))
            continue;
        ensureLink(QFileInfo(h.filePath(conf)).canonicalFilePath().isEmpty()
                       ? h.filePath(conf)
                       : QFileInfo(h.filePath(conf)).canonicalFilePath(),
                   root + QLatin1Char('/') + conf);
    }
    const QString intlLib = h.filePath(QStringLiteral("intl/libfbintl.so"));
    if (QFileInfo::exists(intlLib))
        ensureCopy(intlLib, root + QStringLiteral("/intl/libfbintl.so"));
    const QString intlConf = h.filePath(QStringLiteral("intl/fbintl.conf"));
    if (QFileInfo::exists(intlConf))
        ensureLink(intlConf, root + QStringLiteral("/intl/fbintl.conf"));
}

void FbRuntime::configure(const QString &rootDir)
{
    const QString root = QDir(rootDir).absolutePath();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_libraryUsed && !g_root.isEmpty() && g_root != root)
            throw FbError(QStringLiteral("La configuration Firebird de ce programme ne peut plus être changée"));
    }
    prepare(root);
    std::lock_guard<std::mutex> lock(g_mutex);
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir(root)));
    qputenv("FIREBIRD_TMP", QFile::encodeName(root + QStringLiteral("/tmp")));
    g_root = root;
}

bool FbRuntime::isConfigured()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return !g_root.isEmpty();
}

QString FbRuntime::rootDir()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_root;
}

void FbRuntime::markLibraryUsed()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_libraryUsed = true;
}

QProcessEnvironment FbRuntime::childEnvironment(const QString &user, const QString &password)
{
    return childEnvironment(rootDir(), user, password);
}

QProcessEnvironment FbRuntime::childEnvironment(const QString &rootDir, const QString &user, const QString &password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!rootDir.isEmpty()) {
        const QString root = QDir(rootDir).absolutePath();
        env.insert(QStringLiteral("FIREBIRD"), root);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lockDir(root));
        env.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
    }
    if (user.isEmpty())
        env.remove(QStringLiteral("ISC_USER"));
    else
        env.insert(QStringLiteral("ISC_USER"), user);
    if (password.isEmpty())
        env.remove(QStringLiteral("ISC_PASSWORD"));
    else
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
    return env;
}

QString FbRuntime::toolPath(const QString &tool)
{
    QString found = QStandardPaths::findExecutable(tool);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            tool, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin"), installedHome() + QStringLiteral("/bin")});
    return found;
}

} // namespace tlm::db
