// An installed machine with uninstall packages made at test time: the
// application's INF, its folder of files, stub programs that record their
// arguments and working folder and exit with a chosen code.
#pragma once

#include "maintlib/UParamInstall.h"
#include "maintlib/UTools.h"
#include "platform/machine/Registry.h"
#include "platform/ui/MessageService.h"
#include "support/InstalledMachine.h"
#include "support/MachineFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace uninst_test {

// Entries of a package, name -> content (a QMap keeps them sorted).
using Entries = QMap<QString, QByteArray>;

// Test fixture owned by each test object: setUp runs before every test and tearDown after it, and
// the static helpers reach the machine's registry and files without needing an instance.
struct UninstallFixture
{
    // Built anew in setUp and destroyed in tearDown, so each test starts on a fresh installed
    // machine; params() and uninstallFolder() dereference it and are valid only between those two
    // calls.
    std::unique_ptr<tlm::test::InstalledMachine> machine;

    void setUp(int installKind = maint::ikMonoposte)
    {
        machine = std::make_unique<tlm::test::InstalledMachine>();
        // On failure QVERIFY2 returns from setUp at once, so none of the later steps run.
        QVERIFY2(machine->isValid(), qPrintable(machine->error()));
        // The kind is set before anything that reads it: inf() and uninstallFolder() both depend
        // on InstallKind().
        maint::SetInstallKind(installKind);
        // Recording is switched on and the transcript and queued answers are cleared, so
        // messages() in a test sees only that test's messages.
        tlm::ui::MessageService::setRecording(true);
        tlm::ui::MessageService::clearTranscript();
        tlm::ui::MessageService::clearAnswers();
        // Monoposte is marked "O" so the default kind counts as holding applications; the
        // Uninstall entry is created so tests can check whether the engine removes it.
        setKindValue("Monoposte", "O");
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        QVERIFY(reg.createKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ORV_Inst"));
    }
    void tearDown()
    {
        // Answers a test queued but never used are dropped, and the process-wide kind goes back to
        // Monoposte for the next test.
        tlm::ui::MessageService::clearAnswers();
        maint::SetInstallKind(maint::ikMonoposte);
        machine.reset();
    }
    maint::TParamInstall &params() { return machine->params(); }

    static void setKindValue(const QString &name, const QString &value)
    {
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        // The test fails here if the kind key cannot be opened. Tests write "O" for a kind that
        // holds applications and "N" otherwise.
        QVERIFY(reg.openKey(maint::kOrvInstKey, true));
        reg.writeString(name, value);
    }
    static bool kindValueExists(const QString &name)
    {
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine, tlm::machine::Registry::Access::ReadOnly);
        // Opened read-only; a key that cannot be opened and a missing value both give false.
        return reg.openKeyReadOnly(maint::kOrvInstKey) && reg.valueExists(name);
    }
    static bool uninstallKeyExists()
    {
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine, tlm::machine::Registry::Access::ReadOnly);
        return reg.keyExists("\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ORV_Inst");
    }

    // The uninstall folder of the current kind.
    QString uninstallFolder() const { return machine->params().UninstallFolder(); }

    // An application INF; kindValues go to the section of the current kind.
    static QByteArray inf(const QString &code, const QString &nomLong, const QString &kindValues = {},
                          bool supprLibre = false)
    {
        // Indexed by InstallKind(), so this order must follow the numeric values of the install
        // kinds, and the kind must lie in 0..3.
        static const char *const kSections[] = {"Serveur", "Client", "Monoposte", "Administrateur"};
        QString text = "[Application]\r\nNom=" + code + "\r\nNomLong=" + nomLong + "\r\nVersion=1.0.0\r\n" +
                       "SupprLibre=" + (supprLibre ? "O" : "N") + "\r\n";
        // kindValues lands in the section named for the current kind, so the same INF text differs
        // with the kind set when it is built.
        text += QString("[") + kSections[maint::InstallKind()] + "]\r\n" + kindValues + "\r\n";
        return text.toUtf8();
    }

    // A stub program: appends "tag|working folder|arguments" to log and
    // exits with code.
    static QByteArray stub(const QString &tag, const QString &log, int code = 0)
    {
        // A shell script, whatever its file name. The tag and log sit inside single quotes, so
        // they must not contain one. $* joins the arguments with spaces, so a run without
        // arguments logs an empty third field, e.g. "dins|/work|".
        return ("#!/bin/sh\nprintf '%s|%s|%s\\n' '" + tag + "' \"$PWD\" \"$*\" >> '" + log + "'\nexit " +
                QString::number(code) + "\n")
            .toUtf8();
    }

    // Writes the package zip (entry names kept exactly as given).
    void package(const QString &zipName, const Entries &entries)
    {
        // The uninstall folder is created first, because the zip is written straight into it.
        QVERIFY(maint::ForceDirectories(uninstallFolder()));
        const QString out = maint::NativePath(uninstallFolder()) + "/" + zipName;
        // The zip is built by an external Python script, with each entry passed as a name argument
        // followed by its content. This keeps names containing ".." or a leading "/" unchanged in
        // the archive.
        QStringList args{qEnvironmentVariable("TELMORA_SOURCE_DIR") + "/tests/fixtures/make_raw_zip.py", out};
        QTemporaryDir contents;
        for (auto it = entries.begin(); it != entries.end(); ++it)
            args << it.key() << QString::fromUtf8(it.value());
        QProcess p;
        p.start("python3", args);
        // The test fails if the script does not finish within 30 seconds or exits with a nonzero
        // code.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
    }
    // Same path that package() writes, so tests can check whether a removal deleted the zip.
    QString packagePath(const QString &zipName) const { return maint::NativePath(uninstallFolder()) + "/" + zipName; }

    // A stub program on drive C: (Windows path returned).
    static QString stubOnC(const QString &windowsPath, const QString &tag, const QString &log, int code = 0)
    {
        write(windowsPath, stub(tag, log, code));
        const QString native = maint::NativePath(windowsPath);
        // Owner-execute is added so the engine can launch the script. The Windows path is returned
        // for use in INF command values.
        QFile::setPermissions(native, QFile::permissions(native) | QFile::ExeOwner);
        return windowsPath;
    }
    static void write(const QString &windowsPath, const QByteArray &content)
    {
        tlm::test::writeMachineFile(windowsPath, content);
    }
    static QByteArray read(const QString &windowsPath) { return tlm::test::readMachineFile(windowsPath); }
    static QStringList logLines(const QString &log)
    {
        QFile f(log);
        // A missing log means no stub ran, and gives an empty list.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline, so the size equals the
        // number of runs.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    static QStringList messages()
    {
        QStringList out;
        // Only the texts are kept, in the order the messages were shown.
        for (const auto &r : tlm::ui::MessageService::transcript())
            out << r.text;
        return out;
    }
};

} // namespace uninst_test
