#pragma once
// An installation for the container utilities: the main program's folders
// in Windows form in the registry, the database with an "admin" login put
// into the container, and the backup tool "C:\WinAppli\ORV_Svg\ORV_Svg.exe"
// as a stub that records its working folder and arguments and, when asked,
// stays running until released.

#include "core/CoreFixture.h"
#include "core/PasswordCodec.h"
#include "platform/machine/Process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace tlm::containertest {

inline const QString kAdminPassword = QStringLiteral("Cle-admin 7");

inline const QString kNotSecured =
    QStringLiteral("La base TELMORA n'est plus sécurisée. Un autre module est peut-être déjà lancé : "
                   "\r\r       - si oui, veuillez le quitter,\r\r       - si non, utilisez le CD d'installation  "
                   "pour resécuriser la base.");
inline const QString kStillInUse =
    QStringLiteral("Le module de sauvegarde est encore en cours d'exécution.\r\n"
                   "Veuillez attendre la fin du traitement avant de resécuriser la base TELMORA.");

// Waits for a condition while events run; false on timeout.
template <typename F>
bool waitFor(F condition, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

struct ContainerInstall : coretest::Installation
{
    enum class Content {
        Database,
        Garbage
    };

    // holdStub: the backup tool stub keeps running until releaseStub().
    explicit ContainerInstall(Content content = Content::Database, bool holdStub = false)
    {
        QVERIFY(tdb.isValid());
        QVERIFY(tdb.installMachine());
        // The empty database comes with its "admin" login: give it a known password.
        tdb.db().execute(QStringLiteral("update F_INFIRM set PASSMOT=? where PASSLOG=?"),
                         {PasswordCodec::hash(kAdminPassword, 1000), QStringLiteral("admin")});
        tdb.commit();
        tdb.addLogin(QStringLiteral("infirm"), QStringLiteral("autre"), 0);
        if (content == Content::Garbage) {
            tdb.detach();
            QFile f(tdb.databasePath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(20000, '\x5a'));
        }
        seal();
        writeStub(holdStub);
        zipDigest = digest(QDir(dataDir()).filePath(QStringLiteral("telmora.zip")));
    }

    QString stubFolder() const { return tdb.orvRoot() + QStringLiteral("/C/WinAppli/ORV_Svg"); }
    QString recordFile() const { return tdb.rootDir() + QStringLiteral("/stub-record.txt"); }
    QString doneFile() const { return tdb.rootDir() + QStringLiteral("/stub-done"); }
    QString releaseFile() const { return tdb.rootDir() + QStringLiteral("/stub-release"); }
    // True once the stub has started and ended.
    bool stubEnded() const
    {
        QFile f(doneFile() + QStringLiteral(".pid"));
        return QFileInfo::exists(doneFile()) && f.open(QIODevice::ReadOnly) &&
               !machine::Process::isRunning(f.readAll().trimmed().toLongLong());
    }
    QString gdb() const { return QDir(dataDir()).filePath(QStringLiteral("telmora.gdb")); }

    void writeStub(bool hold)
    {
        QVERIFY(QDir().mkpath(stubFolder()));
        QFile f(stubFolder() + QStringLiteral("/ORV_Svg"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString script =
            QStringLiteral(
                "#!/bin/sh\n"
                "echo $$ > '%4.pid'\n"
                "pwd -P > '%1.tmp'\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1.tmp'; done\n"
                "mv '%1.tmp' '%1'\n"
                "if [ %2 = 1 ]; then i=0; while [ ! -e '%3' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; fi\n"
                "touch '%4'\n")
                .arg(recordFile(), hold ? QStringLiteral("1") : QStringLiteral("0"), releaseFile(), doneFile());
        f.write(script.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void releaseStub()
    {
        QFile f(releaseFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The stub's working folder and arguments; empty when it never started.
    QStringList record() const
    {
        QFile f(recordFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList expectedRecord(const QString &task) const
    {
        return {QFileInfo(stubFolder()).canonicalFilePath(), QStringLiteral("Mode=Local"),
                QStringLiteral("Appli=TELMORA"), QStringLiteral("Tache=") + task};
    }

    static QByteArray digest(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    bool containerUntouched() const
    {
        return secured() && digest(QDir(dataDir()).filePath(QStringLiteral("telmora.zip"))) == zipDigest;
    }

    QByteArray zipDigest;
};

} // namespace tlm::containertest
