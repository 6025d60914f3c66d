// The installation parameter file: layout, loading, old location, registry,
// uninstall folder and server-side file names.
#include "MachineFixture.h"

#include "maintlib/UCryptage.h"
#include "maintlib/UParamInstall.h"
#include "platform/machine/Registry.h"

using namespace maint;
using tlm::machine::Registry;
using tlm::machine::RootKey;

// Qt Test suite for TParamInstall and its helpers: the exact byte layout of the parameter file,
// loading and its failures, drive-letter rules, moving the file out of the old WinData location,
// registry-driven loading, uninstall folders and server-side file names. Qt Test runs init before
// every slot and cleanup after it, so each test starts again from the single-workstation kind set
// there. setOrvInst writes a string value under the ORV_Inst key of the local-machine hive. The
// "Local" value it writes is what TRegParamDrive::Read(ukLocal) returns and what LoadKind,
// UninstallFolder and LoadLocalParams are seen to follow.
static void setOrvInst(const QString &name, const QString &value)
{
    Registry reg(RootKey::LocalMachine);
    QVERIFY(reg.openKey("\\Software\\Orvandie\\ORV_Inst", true));
    reg.writeString(name, value);
}

class TestParamInstall : public QObject
{
    Q_OBJECT
    MachineFixture m;
    // Establishment code of seven digits plus the letter CheckLetter gives for 750001;
    // adminPasswordAndIbPath relies on it passing the code check that "1234567Z" fails.
    const QString etab = "0750001" + QString(CheckLetter(750001));
private slots:
    void init()
    {
        m.setUp();
        m.fixed('F');
        // Every slot starts with the single-workstation kind; uninstallFolder overrides it per
        // row.
        SetInstallKind(ikMonoposte);
    }
    void cleanup() { m.tearDown(); }

    void saveWritesTheExactLayoutAndLoadReadsItBack();
    void missingPlatformReadsNovellAndUnknownUnitsAreAdded();
    void loadFailures();
    void unitLetters_data();
    void unitLetters();
    void utf8FileIsReadAndSavedInWindows1252();
    void oldLocationIsMigratedOnce();
    void loadKindFollowsTheRegistry();
    void uninstallFolder_data();
    void uninstallFolder();
    void serverFileNames_data();
    void serverFileNames();
    void adminPasswordAndIbPath();
    void paramPointerAndLocalLoad();
};

// Save sorts establishments, units and groups, drops a repeated code that differs only in case,
// and writes CRLF lines with a blank line between sections.
void TestParamInstall::saveWritesTheExactLayoutAndLoadReadsItBack()
{
    TParamInstall p;
    p.SourceMDP = etab;
    p.HostIBServer = "srvlinux";
    // HostIBPath stays empty here, yet Save writes the Linux default, so the file holds the value
    // IbPath would return.
    p.HostPlateforme = "LINUX"; // no HostIBPath: "/usr/interbase" is written
    p.Etablissements.Add("0750001B");
    p.Etablissements.Add("0130002A");
    p.Etablissements.Add("0130002a");
    // The bare lowercase letter is normalised, so this unit is found as "G:" two lines below and
    // saved as "Lettre: G:".
    p.Unites.Add("g")->CheminLocal.clear();
    p.Unites.Add("F:")->CheminLocal = QString::fromUtf8("/data/élèves");
    // Groups point at unit objects, not letters; Save writes the unit's letter, and an empty field
    // for a group with no unit.
    p.Groupes.Add("VIESCO")->Unite = p.Unites.Find("F:");
    p.Groupes.Add("ADMIN")->Unite = p.Unites.Find("G:");
    p.Groupes.Add("SANS");
    const QString file = TParamInstall::ParamFileOf("F:");
    QVERIFY(ForceDirectories(ExtractFilePath(file)));
    QVERIFY2(p.Save(file), qPrintable(p.Message));
    // Accented characters of the local path are written as single Windows-1252 bytes, not UTF-8
    // pairs.
    const QByteArray expected = "[General]\r\n"
                                "SourceMDP=" +
                                etab.toLatin1() +
                                "\r\n"
                                "HostIBServer=srvlinux\r\n"
                                "HostIBPath=/usr/interbase\r\n"
                                "HostPlateforme=LINUX\r\n"
                                "\r\n"
                                "[Etablissements]\r\n"
                                "Code: 0130002A\r\n"
                                "Code: 0750001B\r\n"
                                "\r\n"
                                "[Unites]\r\n"
                                "Lettre: F:; CheminLocal: /data/\xE9l\xE8ves\r\n"
                                "Lettre: G:; CheminLocal: \r\n"
                                "\r\n"
                                "[Groupes]\r\n"
                                "Groupe: ADMIN; Unite: G:\r\n"
                                "Groupe: SANS; Unite: \r\n"
                                "Groupe: VIESCO; Unite: F:\r\n";
    QCOMPARE(MachineFixture::read(file), expected);

    TParamInstall q;
    QVERIFY2(q.LoadFrom(file), qPrintable(q.Message));
    QCOMPARE(q.FileName, file);
    QCOMPARE(q.SourceMDP, etab);
    QCOMPARE(q.HostIBPath, QString("/usr/interbase"));
    QCOMPARE(q.Unites.Count(), 2);
    QCOMPARE(q.Unites.Find("F:")->CheminLocal, QString::fromUtf8("/data/élèves"));
    // Group lookup ignores case, and the loaded group is linked to the unit object of the same
    // load.
    QCOMPARE(q.Groupes.Find("viesco")->Unite, q.Unites.Find("F:"));
    QVERIFY(q.Groupes.Find("SANS")->Unite == nullptr);
    // FileUnit is the unit whose letter is the loaded file's drive, here F: from
    // ParamFileOf("F:").
    QCOMPARE(q.FileUnit(), q.Unites.Find("F:"));
    // Rewriting the same bytes proves load followed by save keeps the layout unchanged.
    QVERIFY(q.Save()); // without a path: the loaded file
    QCOMPARE(MachineFixture::read(file), expected);

    // A set with nothing but its defaults.
    TParamInstall empty;
    // Defaults alone: only HostPlateforme=NOVELL under [General], and all four sections are still
    // written even when empty.
    QVERIFY(empty.Save("F:\\empty.ini"));
    QCOMPARE(
        MachineFixture::read("F:\\empty.ini"),
        QByteArray("[General]\r\nHostPlateforme=NOVELL\r\n\r\n[Etablissements]\r\n\r\n[Unites]\r\n\r\n[Groupes]\r\n"));
}

void TestParamInstall::missingPlatformReadsNovellAndUnknownUnitsAreAdded()
{
    // LF-only line ends, no [Etablissements] section and a platform of spaces must all load; "h:"
    // is lowercase and "K:" is named only by a group.
    MachineFixture::write("F:\\p.ini", "[General]\nHostIBServer=SRV\nHostPlateforme=  \n"
                                       "[Unites]\nLettre: h:; CheminLocal: SYS:\\APPS\n"
                                       "[Groupes]\nGroupe: VIESCO; Unite: K:\nGroupe: ADMIN; Unite: h:\n");
    TParamInstall p;
    // A group created before loading keeps its long name, so LoadFrom merges file entries into
    // existing groups instead of replacing them.
    p.Groupes.Add("VIESCO")->NomLong = "Vie scolaire"; // kept from the catalogue
    QVERIFY2(p.LoadFrom("F:\\p.ini"), qPrintable(p.Message));
    // A blank platform is treated as missing and reads as the NOVELL default.
    QCOMPARE(p.HostPlateforme, QString("NOVELL"));
    // The file's own drive first, then the units of the file, then K: named by a group.
    QCOMPARE(p.Unites.Count(), 3);
    QCOMPARE(p.Unites.Items(0)->Lettre, QString("F:"));
    QCOMPARE(p.Unites.Find("H:")->CheminLocal, QString("SYS:\\APPS"));
    QVERIFY(p.Unites.Find("K:"));
    QCOMPARE(p.Unites.Find("K:")->CheminLocal, QString());
    QCOMPARE(p.Groupes.Find("VIESCO")->Unite, p.Unites.Find("K:"));
    QCOMPARE(p.Groupes.Find("VIESCO")->Caption(), QString("Vie scolaire"));
    // Without a long name, Caption falls back to the group code.
    QCOMPARE(p.Groupes.Find("ADMIN")->Caption(), QString("ADMIN"));
    // Add refuses a letter that normalises to nothing and returns nullptr instead of a unit.
    QVERIFY(p.Unites.Add("  ") == nullptr);
}

// After each failure Message holds the French reason and FileName stays empty.
void TestParamInstall::loadFailures()
{
    TParamInstall p;
    QVERIFY(!p.LoadFrom("F:\\absent.ini"));
    QCOMPARE(p.Message, QString("Fichier F:\\absent.ini introuvable"));
    QVERIFY(p.FileName.isEmpty());
    // A key placed before any section header makes the file count as corrupt even though a valid
    // section follows.
    MachineFixture::write("F:\\bad.ini", "HostIBServer=x\r\n[General]\r\n");
    QVERIFY(!p.LoadFrom("F:\\bad.ini"));
    QCOMPARE(p.Message, QString("Fichier F:\\bad.ini corrompu"));
    QVERIFY(p.FileName.isEmpty());
    // Neither ParamFileOf("F:") nor the old WinData file exists yet, so loading by unit fails.
    QVERIFY(!p.LoadUnit("F:"));
    QCOMPARE(p.Message, QString("Le fichier de paramètres n'existe pas"));
}

// NormalizeLetter trims, uppercases and adds the colon; only one ASCII letter, with or without a
// colon, is accepted, and an empty result means refused.
void TestParamInstall::unitLetters_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("unit"); // empty: refused
    QTest::newRow("bare letter") << "f"
                                 << "F:";
    QTest::newRow("letter and colon") << " g: "
                                      << "G:";
    QTest::newRow("blank") << "  "
                           << "";
    QTest::newRow("three letters") << "abc"
                                   << "";
    QTest::newRow("letter and other character") << "FX"
                                                << "";
    QTest::newRow("digit") << "1:"
                           << "";
    QTest::newRow("accented letter") << QString::fromUtf8("é") << "";
    QTest::newRow("path") << "F:\\WinAppli"
                          << "";
    QTest::newRow("share") << "\\\\SRV\\VOL"
                           << "";
}

void TestParamInstall::unitLetters()
{
    QFETCH(QString, letter);
    QFETCH(QString, unit);
    QCOMPARE(TListLecteurReseau::NormalizeLetter(letter), unit);
    // In a file: a refused letter makes no unit, and the group naming it gets none.
    MachineFixture::write("F:\\p.ini", ("[Unites]\r\nLettre: " + letter +
                                        "; CheminLocal: X\r\n"
                                        "[Groupes]\r\nGroupe: VIESCO; Unite: " +
                                        letter + "\r\n")
                                           .toUtf8());
    TParamInstall p;
    QVERIFY2(p.LoadFrom("F:\\p.ini"), qPrintable(p.Message));
    // When the letter normalises to F:, it is the file's own drive, already the first unit, so no
    // second unit appears.
    const bool own = unit == "F:";
    QCOMPARE(p.Unites.Count(), unit.isEmpty() || own ? 1 : 2); // the file's own drive first
    QCOMPARE(p.Groupes.Find("VIESCO")->Unite, unit.isEmpty() ? nullptr : p.Unites.Find(unit));
    // Whatever the input, every unit kept has the two-character letter-and-colon form.
    for (const TLecteurReseau *u : p.Unites)
        QVERIFY2(u->Lettre.size() == 2 && u->Lettre.at(1) == ':', qPrintable(u->Lettre));
}

// Orv_Inst.ini edited and saved in UTF-8 by hand reads the same; saving
// writes it back in the suite's own format.
void TestParamInstall::utf8FileIsReadAndSavedInWindows1252()
{
    const QString text = QString::fromUtf8("[Général]\r\nHostIBServer=srv\r\n[Unites]\r\n"
                                           "Lettre: F:; CheminLocal: /data/élèves\r\n");
    // The section is read through accent folding: "Général" is "General".
    MachineFixture::write("F:\\p.ini", "\xEF\xBB\xBF" + text.toUtf8());
    TParamInstall p;
    QVERIFY2(p.LoadFrom("F:\\p.ini"), qPrintable(p.Message));
    QCOMPARE(p.HostIBServer, QString("srv"));
    QCOMPARE(p.Unites.Find("F:")->CheminLocal, QString::fromUtf8("/data/élèves"));
    QVERIFY(p.Save());
    const QByteArray saved = MachineFixture::read("F:\\p.ini");
    // Saving drops the byte order mark and writes Windows-1252 bytes instead of UTF-8.
    QVERIFY(!saved.startsWith("\xEF\xBB\xBF"));
    QVERIFY(saved.contains("Lettre: F:; CheminLocal: /data/\xE9l\xE8ves\r\n"));
    // Equal counts mean every newline written is part of a CRLF pair.
    QCOMPARE(saved.count("\r\n"), saved.count('\n'));
    TParamInstall q;
    QVERIFY2(q.LoadFrom("F:\\p.ini"), qPrintable(q.Message));
    QCOMPARE(q.Unites.Find("F:")->CheminLocal, QString::fromUtf8("/data/élèves"));
    // Reloading the saved file gives the same Lines as the UTF-8 original, so conversion loses
    // nothing.
    QCOMPARE(q.Lines(), p.Lines());
}

void TestParamInstall::oldLocationIsMigratedOnce()
{
    // Only the old WinData location holds a file; LoadUnit must find it, load it and move it to
    // WinAppli.
    MachineFixture::write("F:\\WinData\\ORV_Inst\\Param\\Orv_Inst.ini", "[General]\r\nHostIBServer=OLD\r\n");
    // An unrelated file in the old Param folder does not stop that folder being removed; only its
    // parent ORV_Inst folder remains.
    MachineFixture::write("F:\\WinData\\ORV_Inst\\Param\\autre.txt");
    TParamInstall p;
    QVERIFY2(p.LoadUnit("F:"), qPrintable(p.Message));
    QCOMPARE(p.HostIBServer, QString("OLD"));
    QCOMPARE(p.FileName, QString("F:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini"));
    QVERIFY(FileExists("F:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini"));
    QVERIFY(!DirectoryExists("F:\\WinData\\ORV_Inst\\Param"));
    QVERIFY(DirectoryExists("F:\\WinData\\ORV_Inst"));

    // Once the new file exists, an old one that reappears is left alone.
    MachineFixture::write("F:\\WinData\\ORV_Inst\\Param\\Orv_Inst.ini", "[General]\r\nHostIBServer=OLDER\r\n");
    // The second load reads the WinAppli file, so HostIBServer stays "OLD" and the old file is
    // left in place.
    QVERIFY(p.LoadUnit("F:"));
    QCOMPARE(p.HostIBServer, QString("OLD"));
    QVERIFY(FileExists("F:\\WinData\\ORV_Inst\\Param\\Orv_Inst.ini"));
}

void TestParamInstall::loadKindFollowsTheRegistry()
{
    TParamInstall p;
    // No registry drive yet, so loading by kind fails with the message below.
    QVERIFY(!p.LoadKind(ikMonoposte));
    QCOMPARE(p.Message, QString("Aucun fichier de paramètres existant pour ce type d'installation"));
    MachineFixture::write(TParamInstall::ParamFileOf("F:"), "[General]\r\nHostPlateforme=WINDOWS\r\n");
    setOrvInst("Local", "F:");
    // The administration kind follows the "Local" value to F:, where the file was just written.
    QVERIFY2(p.LoadKind(ikAdmin), qPrintable(p.Message));
    QCOMPARE(p.HostPlateforme, QString("WINDOWS"));
    QVERIFY(!p.LoadKind(ikClient)); // network kinds read "Reseau"
    QCOMPARE(TRegParamDrive::Read(ukLocal), QString("F:"));
    // Write followed by Read gives the same drive back for the network value.
    TRegParamDrive::Write(ukReseau, "G:");
    QCOMPARE(TRegParamDrive::Read(ukReseau), QString("G:"));
    try {
        // Any kind other than the known units throws EOrvand instead of returning an empty drive.
        TRegParamDrive::Read(5);
        QFAIL("no exception");
    } catch (const EOrvand &e) {
        QCOMPARE(e.Message(), QString("Type d'unité inconnu"));
    }
}

// The server kind takes the loaded file's drive and ignores the registry; other kinds use the
// "Local" value, so "C:\" counts as C:, while a missing or longer value gives an empty folder.
void TestParamInstall::uninstallFolder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("local"); // registry value "Local"; "-" none
    QTest::addColumn<QString>("expected");
    // Each kind has its own subfolder under UnInstal: Serveur, Client, Monopost or Admin.
    QTest::newRow("server: the file's drive") << int(ikServeur) << "C:"
                                              << "F:\\WinData\\ORV_Inst\\UnInstal\\Serveur\\";
    QTest::newRow("client") << int(ikClient) << "C:"
                            << "C:\\WinData\\ORV_Inst\\UnInstal\\Client\\";
    QTest::newRow("single workstation") << int(ikMonoposte) << "C:\\"
                                        << "C:\\WinData\\ORV_Inst\\UnInstal\\Monopost\\";
    QTest::newRow("administration") << int(ikAdmin) << "D:"
                                    << "D:\\WinData\\ORV_Inst\\UnInstal\\Admin\\";
    QTest::newRow("no registry value") << int(ikMonoposte) << "-"
                                       << "";
    QTest::newRow("drive text too long") << int(ikMonoposte) << "C:\\Data"
                                         << "";
}

void TestParamInstall::uninstallFolder()
{
    QFETCH(int, kind);
    QFETCH(QString, local);
    QFETCH(QString, expected);
    if (local != "-")
        setOrvInst("Local", local);
    // UninstallFolder uses the kind set here, not the single-workstation kind from init.
    SetInstallKind(kind);
    TParamInstall p;
    // The file always lives on F:, so the server row differs from the registry drive only through
    // this location.
    MachineFixture::write(TParamInstall::ParamFileOf("F:"), "[General]\r\n");
    QVERIFY(p.LoadUnit("F:"));
    QCOMPARE(p.UninstallFolder(), expected);
}

// Expected names per platform: Linux lowercases everything, turns backslashes into slashes and
// uses /data/orvand when the local path is empty; Windows joins server and path unchanged; Novell,
// or an empty server, falls back to the share volume form.
void TestParamInstall::serverFileNames_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("cheminLocal");
    QTest::addColumn<QString>("expected");
    const QString suffix = "\\WinData\\ORV_Svg\\ORV_Svg.gdb";
    QTest::newRow("linux, default path") << "SrvLin"
                                         << "LINUX"
                                         << ""
                                         << "srvlin:/data/orvand/windata/orv_svg/orv_svg.gdb";
    QTest::newRow("linux, own path") << "SrvLin"
                                     << "LINUX"
                                     << "/Export\\Home"
                                     << "srvlin:/export/home/windata/orv_svg/orv_svg.gdb";
    QTest::newRow("windows server") << "SRVW"
                                    << "WINDOWS"
                                    << "D:\\Partage"
                                    << "SRVW:D:\\Partage" + suffix;
    // The "SYS:" local path is ignored: the result comes from the share behind G:, not from
    // CheminLocal.
    QTest::newRow("novell: volume form") << "SRV"
                                         << "NOVELL"
                                         << "SYS:"
                                         << "SRV:DATA:" + suffix;
    QTest::newRow("local server") << ""
                                  << "WINDOWS"
                                  << ""
                                  << "SRV:DATA:" + suffix;
}

void TestParamInstall::serverFileNames()
{
    QFETCH(QString, server);
    QFETCH(QString, platform);
    QFETCH(QString, cheminLocal);
    QFETCH(QString, expected);
    m.share("SRV", "DATA", "G:");
    TParamInstall p;
    p.HostIBServer = server;
    p.HostPlateforme = platform;
    // The unit belongs to p, so ServerFileName can read the platform and server set just above.
    TLecteurReseau *u = p.Unites.Add("G:");
    u->CheminLocal = cheminLocal;
    QCOMPARE(u->ServerFileName("\\WinData\\ORV_Svg\\ORV_Svg.gdb"), expected);
    // For G: the share is given in UNC form by kind 1 and in volume form by kind 2.
    QCOMPARE(u->UnitPath(1), QString("\\\\SRV\\DATA"));
    QCOMPARE(u->UnitPath(2), QString("SRV:DATA:"));
}

void TestParamInstall::adminPasswordAndIbPath()
{
    TParamInstall p;
    // With an empty SourceMDP there is no code, so the password is empty.
    QCOMPARE(p.AdminPassword(), QString());
    p.SourceMDP = etab;
    QCOMPARE(p.AdminPassword(), DerivePassword(etab));
    QVERIFY(!p.AdminPassword().isEmpty());
    p.SourceMDP = "1234567Z";
    // A code that fails the check letter gives an empty password, not a derived one.
    QCOMPARE(p.AdminPassword(), QString()); // not an establishment code
    // IbPath is empty for the NOVELL default, the Linux default once the platform is LINUX, and
    // any explicit HostIBPath takes precedence.
    QCOMPARE(p.IbPath(), QString());
    p.HostPlateforme = "LINUX";
    QCOMPARE(p.IbPath(), QString("/usr/interbase"));
    p.HostIBPath = "/opt/firebird";
    QCOMPARE(p.IbPath(), QString("/opt/firebird"));
    // Blank local path: the drive letter without server, nothing on a Novell server.
    TLecteurReseau *u = p.Unites.Add("F:");
    p.HostIBServer.clear();
    QCOMPARE(u->UnitPath(0), QString("F:"));
    p.HostIBServer = "SRV";
    p.HostPlateforme = "NOVELL";
    QCOMPARE(u->UnitPath(0), QString());
    // A unit with no owning parameter set cannot build server names and throws instead.
    TLecteurReseau orphan(nullptr, "F:");
    try {
        orphan.ServerFileName("\\x");
        QFAIL("no exception");
    } catch (const EOrvand &e) {
        QCOMPARE(e.Message(), QString("L'unité réseau n'est rattachée à aucun fichier de paramètres"));
    }
}

void TestParamInstall::paramPointerAndLocalLoad()
{
    // The pointer file holds the parameter path followed by CRLF in Latin-1.
    const QString file = TParamInstall::ParamFileOf("F:");
    QVERIFY(ForceDirectories("C:\\Pack"));
    QVERIFY(WriteParamPointer("C:\\Pack\\Param.txt", file));
    QCOMPARE(MachineFixture::read("C:\\Pack\\Param.txt"), (file + "\r\n").toLatin1());
    // The drive is returned only when the named file exists, so it is empty until the file is
    // written and for a missing pointer file.
    QCOMPARE(ParamDriveFromPointer("C:\\Pack\\Param.txt"), QString()); // names no existing file
    MachineFixture::write(file, "[General]\r\n");
    QCOMPARE(ParamDriveFromPointer("C:\\Pack\\Param.txt"), QString("F:"));
    QCOMPARE(ParamDriveFromPointer("C:\\Pack\\Absent.txt"), QString());

    TListParamInstall sets;
    // No "Local" value yet: loading fails, the list stays empty and the failure message is
    // reported once.
    QVERIFY(!LoadLocalParams(sets));
    QCOMPARE(sets.Count(), 0);
    QCOMPARE(MachineFixture::messages(),
             QStringList({"Aucun fichier de paramètres existant pour ce type d'installation"}));
    setOrvInst("Local", "F:");
    // With "Local" set to F:, exactly one set is loaded, from F:'s parameter file.
    QVERIFY(LoadLocalParams(sets));
    QCOMPARE(sets.Count(), 1);
    QCOMPARE(sets.Items(0)->FileName, file);
}

QTEST_MAIN(TestParamInstall)
#include "test_paraminstall.moc"
