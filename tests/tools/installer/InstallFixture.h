// An installed machine with an installation medium written by the test:
// catalog.inf, the InterBase descriptions, the backup catalogue tool, stub
// setup programs and backup images made from the machine's own catalogue.
#pragma once

#include "maintlib/UConteneurZip.h"
#include "maintlib/UIbManager.h"
#include "maintlib/UParamInstall.h"
#include "platform/machine/VersionInfo.h"
#include "platform/ui/MessageService.h"
#include "support/InstalledMachine.h"
#include "tools/catalogue/UListAppliOrvand.h"
#include "tools/installer/UInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace inst_test {

inline constexpr char kMedia[] = "C:\\Media\\";

struct InstallFixture
{
    std::unique_ptr<tlm::test::InstalledMachine> machine;
    std::unique_ptr<catalogue::TListAppliOrvand> list;

    void setUp()
    {
        machine = std::make_unique<tlm::test::InstalledMachine>();
        QVERIFY2(machine->isValid(), qPrintable(machine->error()));
        maint::SetInstallKind(maint::ikMonoposte);
        tlm::ui::MessageService::setRecording(true);
        tlm::ui::MessageService::clearTranscript();
        tlm::ui::MessageService::clearAnswers();
        installer::SetInstallerFolder(kMedia);
        // The InterBase client and server the kinds check.
        write("C:\\IB\\client.dll", "x");
        write("C:\\IB\\server.exe", "x");
        QVERIFY(tlm::machine::VersionInfo::writeSidecar(maint::NativePath("C:\\IB\\client.dll"),
                                                        {{"FileVersion", "V5.6.0.29"}}));
        QVERIFY(tlm::machine::VersionInfo::writeSidecar(maint::NativePath("C:\\IB\\server.exe"),
                                                        {{"FileVersion", "WI-V5.6.0.29"}}));
        writeInf("ClientIB", "[Application]\r\nNom=ClientIB\r\nSignature=C:\\IB\\client.dll\r\nVersion=5.6.0\r\n");
        writeInf("LocalIB", "[Application]\r\nNom=LocalIB\r\nSignature=C:\\IB\\server.exe\r\nVersion=5.6.0\r\n");
        writeInf("GDB_SVG",
                 "[Application]\r\nNom=GDB_SVG\r\n[Composants]\r\n"
                 "Nom: BASE; Action: RESTAUREDB Images\\ORV_Svg.gbk {Unite}:\\WinData\\ORV_Svg\\ORV_Svg.gdb\r\n"
                 "[Monoposte]\r\nComposants=BASE\r\n");
        // Backup images of the machine's catalogue stand for the medium's.
        maint::ForceDirectories(QString(kMedia) + "Images");
        maint::TIbManager ib;
        ib.Database = tlm::test::InstalledMachine::catalogue();
        ib.Image = QString(kMedia) + "Images\\ORV_Svg.gbk";
        QVERIFY2(ib.Backup(), qPrintable(ib.Message));
        QVERIFY(QFile::copy(maint::NativePath(ib.Image), maint::NativePath(QString(kMedia) + "Images\\app.gbk")));
        // The launcher and uninstaller the installer copies.
        write(QString(kMedia) + "ORV_Ctrl.exe", "launcher");
        write(QString(kMedia) + "ORV_Unst.exe", "uninstaller");
        setupStub("setup.exe");
    }
    void tearDown()
    {
        list.reset();
        tlm::ui::MessageService::clearAnswers();
        maint::SetInstallKind(maint::ikMonoposte);
        installer::SetInstallerFolder({});
        machine.reset();
    }
    maint::TParamInstall &params() { return machine->params(); }

    // A setup program: its arguments are a file to create below the machine
    // ("-": none), its exit code and a file to leave in the run's temporary
    // folder (an uninstall program). It writes a ".ORV" log beside itself and
    // keeps a copy of HKLM as the run left it ("<name>.reg").
    static void setupStub(const QString &name)
    {
        const QString path = QString(kMedia) + name;
        write(path,
              "#!/bin/sh\n"
              "d=$(dirname \"$0\"); n=$(basename \"$0\" .exe)\n"
              "printf 'copie des fichiers\\r\\n\\r\\n  \\r\\nfin de %s\\r\\n' \"$n\" > \"$d/$n.ORV\"\n"
              "cp \"$ORV_ROOT/registry/HKEY_LOCAL_MACHINE.reg\" \"$d/$n.reg\" 2>/dev/null\n"
              "if [ \"$1\" != \"-\" ]; then mkdir -p \"$(dirname \"$ORV_ROOT/$1\")\"; touch \"$ORV_ROOT/$1\"; fi\n"
              "if [ -n \"$3\" ]; then touch \"$ORV_ROOT/C/Windows/Temp/Orv_Inst/$3\"; fi\n"
              "exit ${2:-0}\n");
        const QString native = maint::NativePath(path);
        QFile::setPermissions(native, QFile::permissions(native) | QFile::ExeOwner);
    }

    static void writeInf(const QString &code, const QByteArray &text)
    {
        write(QString(kMedia) + "Catalogue\\" + code + ".inf", text);
    }
    // catalog.inf naming the tools and the applications given (group SANTE).
    void loadCatalog(const QStringList &apps, const QStringList &extraTools = {})
    {
        QString text = "[Groupes]\r\nNom: OUTILS; NomLong: Outils; Ordre: 1\r\nNom: SANTE; NomLong: Santé; Ordre: 2\r\n"
                       "[Outils]\r\n";
        for (const QString &t : QStringList{"ClientIB", "LocalIB", "GDB_SVG"} + extraTools)
            text += "Nom: " + t + "; Groupe: OUTILS; Info: " + t + ".inf\r\n";
        text += "[Applications]\r\n";
        for (const QString &a : apps)
            text += "Nom: " + a + "; Groupe: SANTE; Info: " + a + ".inf\r\n";
        write(QString(kMedia) + "Catalogue\\catalog.inf", text.toUtf8());
        list = std::make_unique<catalogue::TListAppliOrvand>();
        list->MainParams = &params();
        list->EffectiveParams = &params();
        QVERIFY2(list->LoadCatalog(QString(kMedia) + "Catalogue\\catalog.inf"), qPrintable(list->Message));
        params().Groupes.Find("SANTE")->Unite = params().Unites.Find("C:");
        params().Groupes.Find("OUTILS")->Unite = params().Unites.Find("C:");
    }
    // An application INF of the single-workstation kind with these components
    // ("Nom: ...; Action: ..." lines).
    static QByteArray appInf(const QString &code, const QStringList &components, const QString &extra = {})
    {
        QString text = "[Application]\r\nNom=" + code + "\r\nNomLong=Appli " + code + "\r\n" + extra +
                       "[Composants]\r\n" + components.join("\r\n") + "\r\n[Monoposte]\r\nComposants=";
        for (const QString &c : components)
            text += catalogue::TInstallDetail::SplitCommands(c.section(';', 0, 0).section(':', 1)).value(0) + " ";
        return (text + "\r\n").toUtf8();
    }

    static void write(const QString &windowsPath, const QByteArray &content)
    {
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
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList messages()
    {
        QStringList out;
        for (const auto &r : tlm::ui::MessageService::transcript())
            out << r.text;
        return out;
    }
    // The entries of a package and the text of one of them.
    static QStringList entries(const QString &zipFile)
    {
        maint::TConteneurZip zip;
        return zip.Open(zipFile) ? zip.EntryNames() : QStringList();
    }
    static QByteArray entry(const QString &zipFile, const QString &name)
    {
        maint::TConteneurZip zip;
        if (!zip.Open(zipFile))
            return {};
        QFile f(maint::NativePath(zip.ExtractFile(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace inst_test
