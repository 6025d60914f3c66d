// An installed machine with an installation medium written by the test:
// catalog.inf, the InterBase descriptions, the backup catalogue tool, stub
// setup programs and backup images made from the machine's own catalogue.
#pragma once

#include "maintlib/UConteneurZip.h"
#include "maintlib/UCryptage.h"
#include "maintlib/UIbManager.h"
#include "maintlib/UParamInstall.h"
#include "platform/machine/Drives.h"
#include "platform/machine/Registry.h"
#include "platform/machine/VersionInfo.h"
#include "platform/ui/MessageService.h"
#include "support/InstalledMachine.h"
#include "support/MachineFiles.h"
#include "tools/catalogue/UListAppliOrvand.h"
#include "tools/installer/UInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace inst_test {

inline constexpr char kMedia[] = "C:\\Media\\";

// A window's picture in the build folder, to be looked at.
inline void shot(QWidget *w, const QString &name)
{
    w->grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + "/installer_" + name + ".png");
}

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
                 "[Serveur]\r\nComposants=BASE\r\n[Monoposte]\r\nComposants=BASE\r\n"
                 "[Administrateur]\r\nComposants=BASE\r\n");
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
    // folder (an uninstall program: a copy of the medium's file of that name
    // when there is one, else an empty file). It writes a ".ORV" log beside itself and
    // keeps a copy of HKLM as the run left it ("<name>.reg") and its arguments
    // ("<name>.args").
    static void setupStub(const QString &name)
    {
        const QString path = QString(kMedia) + name;
        write(path,
              "#!/bin/sh\n"
              "d=$(dirname \"$0\"); n=$(basename \"$0\" .exe)\n"
              "printf 'copie des fichiers\\r\\n\\r\\n  \\r\\nfin de %s\\r\\n' \"$n\" > \"$d/$n.ORV\"\n"
              "cp \"$ORV_ROOT/registry/HKEY_LOCAL_MACHINE.reg\" \"$d/$n.reg\" 2>/dev/null\n"
              "printf '%s\\n' \"$@\" > \"$d/$n.args\"\n"
              "if [ \"$1\" != \"-\" ]; then mkdir -p \"$(dirname \"$ORV_ROOT/$1\")\"; touch \"$ORV_ROOT/$1\"; fi\n"
              "t=\"$ORV_ROOT/C/Windows/Temp/Orv_Inst\"\n"
              "if [ -f \"$d/$3\" ]; then cp -p \"$d/$3\" \"$t/$3\"; elif [ -n \"$3\" ]; then touch \"$t/$3\"; fi\n"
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
        tlm::test::writeMachineFile(windowsPath, content);
    }
    static QByteArray read(const QString &windowsPath) { return tlm::test::readMachineFile(windowsPath); }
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

// The InterBase tools of a network server, faked: the registry's InterBase
// installation points at a folder whose gbak, gfix and gsec record every
// call (tool, arguments, login, standard input) in "calls.txt" and keep the
// server's users and passwords in "server.json". A restore writes its
// target file and a shutdown refuses a database that does not exist, both
// through the shares the server exports ("SRV1:SYS:" -> native folder).
struct FakeServer
{
    static QString bin() { return "C:\\FakeIB\\Bin"; }

    static void install(const QString &sysdbaPassword, const QMap<QString, QString> &shares)
    {
        static const char script[] = R"PY(#!/usr/bin/env python3
import json, os, sys
here = os.path.dirname(os.path.abspath(sys.argv[0]))
tool = os.path.basename(sys.argv[0]).lower()
state_file = os.path.join(here, 'server.json')
with open(state_file) as f:
    state = json.load(f)
args = sys.argv[1:]
data = sys.stdin.read() if tool == 'gsec' else ''
user = os.environ.get('ISC_USER', '').upper()
password = os.environ.get('ISC_PASSWORD', '')
with open(os.path.join(here, 'calls.txt'), 'a') as f:
    f.write(json.dumps({'tool': tool, 'args': args, 'user': user, 'password': password, 'input': data}) + '\n')

def native(path):
    for prefix, folder in state['shares'].items():
        if path.lower().startswith(prefix.lower()):
            current = folder
            for part in path[len(prefix):].replace('\\', '/').split('/'):
                if not part:
                    continue
                same = [e for e in os.listdir(current) if e.lower() == part.lower()] if os.path.isdir(current) else []
                current = os.path.join(current, same[0] if same else part)
            return current
    return path if path.startswith('/') else None

if state['users'].get(user) != password:
    print('Your user name and password are not defined. Ask your database administrator to set up a login.')
    sys.exit(1)
if tool == 'gsec':
    for line in data.splitlines():
        words = line.split()
        if not words or words[0] == 'quit':
            continue
        if words[0] == 'display':
            print('     user name                    uid   gid admin     full name')
            print('------------------------------------------------------------------------------------------')
            for name in sorted(state['users']):
                print(name + '                        0     0')
            continue
        name = words[1].upper()
        pw = words[words.index('-pw') + 1] if '-pw' in words else ''
        if words[0] == 'add' and name not in state['users']:
            state['users'][name] = pw
        elif words[0] == 'mo' and name in state['users']:
            state['users'][name] = pw
        elif words[0] == 'de':
            state['users'].pop(name, None)
    with open(state_file, 'w') as f:
        json.dump(state, f)
elif tool == 'gfix':
    target = native(args[-1])
    if '-shut' in args and (target is None or not os.path.exists(target)):
        print('I/O error during "open" operation for file "' + args[-1] + '"')
        sys.exit(1)
elif tool == 'gbak':
    target = native(args[-1])
    if target is None:
        print('gbak: ERROR:Unable to complete network request to host')
        sys.exit(1)
    with open(target, 'wb') as f:
        f.write(b'fake')
    print('gbak:finishing, closing, and going home')
)PY";
        QJsonObject state;
        state["users"] = QJsonObject{{"SYSDBA", sysdbaPassword}};
        QJsonObject exported;
        for (auto it = shares.begin(); it != shares.end(); ++it)
            exported[it.key()] = tlm::machine::Drives::shareFolder(it.value());
        state["shares"] = exported;
        InstallFixture::write(bin() + "\\server.json", QJsonDocument(state).toJson());
        for (const char *tool : {"gbak", "gfix", "gsec"}) {
            const QString native = maint::NativePath(bin() + "\\" + tool);
            InstallFixture::write(bin() + "\\" + tool, script);
            QFile::setPermissions(native, QFile::permissions(native) | QFile::ExeOwner);
        }
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        QVERIFY(reg.openKey(maint::kIbRegistryKey, true));
        reg.writeString("RootDirectory", "C:\\FakeIB");
    }
    // Connects a letter to a new share of the network.
    static void share(const QString &letter, const QString &unc)
    {
        QVERIFY(tlm::machine::Drives::addShare(unc, "net/" + QString(unc).remove('\\').toLower()));
        QCOMPARE(tlm::machine::Drives::addConnection(letter, unc, false), 0);
    }
    static QList<QJsonObject> calls()
    {
        QList<QJsonObject> out;
        for (const QByteArray &line : InstallFixture::read(bin() + "\\calls.txt").split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object();
        return out;
    }
    // "tool arg arg ..." of every call.
    static QStringList commandLines()
    {
        QStringList out;
        for (const QJsonObject &c : calls()) {
            QStringList words{c["tool"].toString()};
            for (const QJsonValue &a : c["args"].toArray())
                words << a.toString();
            out << words.join(' ');
        }
        return out;
    }
    static QString password(const QString &user)
    {
        return QJsonDocument::fromJson(InstallFixture::read(bin() + "\\server.json"))
            .object()["users"]
            .toObject()[user]
            .toString();
    }
};

} // namespace inst_test
