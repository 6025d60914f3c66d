// A private emulated machine per test: its own ORV_ROOT in a temporary folder.
#pragma once

#include "maintlib/UTools.h"
#include "platform/machine/Drives.h"
#include "platform/machine/Machine.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each test calls setUp from init and tearDown from cleanup, so every test starts on an empty
// machine root.
struct MachineFixture
{
    std::unique_ptr<QTemporaryDir> dir;

    void setUp()
    {
        // Assigning a new temporary directory deletes the previous one, if tearDown was skipped.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        tlm::machine::Machine::setRoot(dir->path());
        tlm::ui::MessageService::setRecording(true);
        tlm::ui::MessageService::clearTranscript();
    }
    void tearDown()
    {
        // The machine root is cleared before the folder it points to is deleted.
        tlm::machine::Machine::setRoot(QString());
        dir.reset();
    }
    QString root() const { return dir->path(); }
    // Writes a file given in Windows form (folders made on the way).
    static void write(const QString &windowsPath, const QByteArray &content = "x")
    {
        // An empty native path means the Windows path could not be mapped onto the machine, and
        // the test fails with that path as its message.
        const QString native = maint::NativePath(windowsPath);
        QVERIFY2(!native.isEmpty(), qPrintable(windowsPath));
        QDir().mkpath(QFileInfo(native).absolutePath());
        QFile f(native);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray read(const QString &windowsPath)
    {
        QFile f(maint::NativePath(windowsPath));
        // A missing file and an empty file both read as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A network share \\server\volume on its own folder, connected to a letter.
    void share(const QString &server, const QString &volume, const QString &letter)
    {
        const QString unc = "\\\\" + server + "\\" + volume;
        // The share's files live in the relative folder net/<server>/<volume>. The test expects
        // addConnection to return 0 when it connects the letter to the share.
        QVERIFY(tlm::machine::Drives::addShare(unc, "net/" + server + "/" + volume));
        QCOMPARE(tlm::machine::Drives::addConnection(letter, unc, false), 0);
    }
    void fixed(QChar letter)
    {
        // The fixed drive is backed by a folder named disk<letter>.
        QVERIFY(tlm::machine::Drives::setDrive(letter, QString("disk") + letter, tlm::machine::DriveType::Fixed));
    }
    static QStringList messages()
    {
        QStringList out;
        for (const auto &r : tlm::ui::MessageService::transcript())
            out << r.text;
        return out;
    }
};
