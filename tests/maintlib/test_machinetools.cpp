// Helpers over the machine: registry macros, network paths, drive lists,
// file lists, temporary folders and tree removal.
#include "MachineFixture.h"

#include "platform/machine/Registry.h"
#include "platform/machine/VersionInfo.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

using namespace maint;
using tlm::machine::Registry;
using tlm::machine::RootKey;

// Test cases for machine helpers, run against a MachineFixture. QtTest calls init before and
// cleanup after every test function and every data row.
class TestMachineTools : public QObject
{
    Q_OBJECT
    MachineFixture m;
private slots:
    void init()
    {
        m.setUp();
        // Every test starts with share DATA of server SRV mapped as F:, which the network path,
        // drive and copy tests rely on.
        m.share("SRV", "DATA", "F:");
    }
    void cleanup() { m.tearDown(); }

    void registryMacros_data();
    void registryMacros();
    void networkPaths_data();
    void networkPaths();
    void listDrives();
    void fileListScanAndSorts();
    void tempFoldersArePrivateAndNew();
    void deleteTreeNeverFollowsLinks();
    void removeEmptyFolders();
    void copyFileReplacesOnlyWhenWhole();
    void versionsOfFiles();
    void programs();
};

// Each row holds a text given to ExpandRegMacros and the result expected. A macro has the form
// {reg:ROOT\key,value}, and the registry values it reads are written in registryMacros.
void TestMachineTools::registryMacros_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Local holds "C:\", so "{...Local}WinAppli" gives C:\WinAppli.
    QTest::newRow("known") << "{reg:HKLM\\Software\\Orvandie\\ORV_Inst,Local}WinAppli"
                           << "C:\\WinAppli";
    // Dossier holds "D:\Data\" and is followed by "\x". The result is D:\Data\x, with one
    // backslash rather than two.
    QTest::newRow("separator dropped after a value ending with it")
        << "{reg:HKLM\\Software\\Orvandie\\ORV_Inst,Dossier}\\x"
        << "D:\\Data\\x";
    // Unite holds "F:" with no final backslash, so the following "\x" is kept, giving F:\x.
    QTest::newRow("separator kept otherwise") << "{reg:HKLM\\Software\\Orvandie\\ORV_Inst,Unite}\\x"
                                              << "F:\\x";
    QTest::newRow("key and value names ignore case") << "{reg:hklm\\SOFTWARE\\orvandie\\orv_inst,UNITE}"
                                                     << "F:";
    // HKCU and HKCR are read from their own roots, giving "user" and "classes".
    QTest::newRow("other roots") << "{reg:HKCU\\Env,Var}-{reg:HKCR\\Cls,V}"
                                 << "user-classes";
    QTest::newRow("two macros") << "{reg:HKLM\\Software\\Orvandie\\ORV_Inst,Unite}{reg:HKCU\\Env,Var}"
                                << "F:user";
    // The first macro cannot be resolved, and the valid HKCU macro after it is left unexpanded
    // too. Expansion stops at the first macro that fails.
    QTest::newRow("unknown root stops") << "{reg:HKXX\\Software,Local}{reg:HKCU\\Env,Var}"
                                        << "{reg:HKXX\\Software,Local}{reg:HKCU\\Env,Var}";
    // Only the short root names are taken, so the long form stays as text.
    QTest::newRow("long root name is not a macro root") << "{reg:HKEY_CURRENT_USER\\Env,Var}"
                                                        << "{reg:HKEY_CURRENT_USER\\Env,Var}";
    // The first macro expands to "user" and the missing value stops there. The third macro stays
    // as text even though it would resolve.
    QTest::newRow("unknown value stops the rest") << "{reg:HKCU\\Env,Var}/{reg:HKCU\\Env,Absent}/{reg:HKCU\\Env,Var}"
                                                  << "user/{reg:HKCU\\Env,Absent}/{reg:HKCU\\Env,Var}";
    QTest::newRow("unknown key") << "a{reg:HKCU\\Nowhere,Var}"
                                 << "a{reg:HKCU\\Nowhere,Var}";
    QTest::newRow("no macro") << "C:\\plain"
                              << "C:\\plain";
}

void TestMachineTools::registryMacros()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The values are written again for each row because cleanup tears the fixture down between
    // rows.
    Registry hklm(RootKey::LocalMachine);
    QVERIFY(hklm.openKey("\\Software\\Orvandie\\ORV_Inst", true));
    hklm.writeString("Local", "C:\\");
    hklm.writeString("Dossier", "D:\\Data\\");
    hklm.writeString("Unite", "F:");
    Registry hkcu(RootKey::CurrentUser);
    QVERIFY(hkcu.openKey("\\Env", true));
    hkcu.writeString("Var", "user");
    Registry hkcr(RootKey::ClassesRoot);
    QVERIFY(hkcr.openKey("\\Cls", true));
    hkcr.writeString("V", "classes");
    QCOMPARE(ExpandRegMacros(text), expected);
}

// Each row holds a path, its UNC form and its server:volume form, with F: mapped to \\SRV\DATA in
// init.
void TestMachineTools::networkPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("unc");
    QTest::addColumn<QString>("volume");
    // The drive letter is replaced by the server and share: F:\WinData\... becomes
    // \\SRV\DATA\WinData\... and SRV:DATA:\WinData\....
    QTest::newRow("file on a mapped drive") << "F:\\WinData\\ORV_Svg\\ORV_Svg.gdb"
                                            << "\\\\SRV\\DATA\\WinData\\ORV_Svg\\ORV_Svg.gdb"
                                            << "SRV:DATA:\\WinData\\ORV_Svg\\ORV_Svg.gdb";
    QTest::newRow("drive alone") << "F:"
                                 << "\\\\SRV\\DATA"
                                 << "SRV:DATA:";
    QTest::newRow("drive root") << "F:\\"
                                << "\\\\SRV\\DATA\\"
                                << "SRV:DATA:\\";
    // A UNC path is kept as it is and still converts to the server:volume form.
    QTest::newRow("UNC given") << "\\\\SRV\\DATA\\x"
                               << "\\\\SRV\\DATA\\x"
                               << "SRV:DATA:\\x";
    // A path on a local drive comes back unchanged from both functions.
    QTest::newRow("local path unchanged") << "C:\\WinAppli"
                                          << "C:\\WinAppli"
                                          << "C:\\WinAppli";
}

void TestMachineTools::networkPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, unc);
    QFETCH(QString, volume);
    QCOMPARE(ExpandUNC(path), unc);
    QCOMPARE(ServerVolumePath(path), volume);
}

// C: is listed as fixed without being added here, so the fixture provides it. Drives come back in
// letter order.
void TestMachineTools::listDrives()
{
    m.fixed('D');
    m.share("OTHER", "APPS", "G:");
    QCOMPARE(ListDrives(), QStringList({"C:", "D:", "F:", "G:"}));
    QCOMPARE(ListDrives(DRIVE_FIXED), QStringList({"C:", "D:"}));
    QCOMPARE(ListDrives(DRIVE_REMOTE), QStringList({"F:", "G:"}));
    // The server filter "srv" matches the share's server SRV regardless of case. A server with no
    // mapped drive gives an empty list.
    QCOMPARE(ListDrives(DRIVE_REMOTE, "srv"), QStringList({"F:"}));
    QCOMPARE(ListDrives(DRIVE_REMOTE, "NOBODY"), QStringList());
    // DriveType takes any path and reads its drive letter, even in lower case.
    QCOMPARE(DriveType("f:\\x"), int(DRIVE_REMOTE));
}

// Opens the file read-write because setFileTime needs an open file. NativePath first turns the
// Windows-style path into a local one.
static void setTime(const QString &windowsPath, const QDateTime &when)
{
    QFile f(NativePath(windowsPath));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

void TestMachineTools::fileListScanAndSorts()
{
    const QDateTime base(QDate(2024, 5, 6), QTime(10, 0, 0));
    MachineFixture::write("C:\\Svg\\b.zip", "12345");
    MachineFixture::write("C:\\Svg\\A.ZIP", "1");
    MachineFixture::write("C:\\Svg\\notes.txt");
    MachineFixture::write("C:\\Svg\\Sub\\c.zip", "123");
    QDir().mkpath(NativePath("C:\\Svg\\Empty"));
    setTime("C:\\Svg\\b.zip", base);
    setTime("C:\\Svg\\A.ZIP", base.addDays(1));
    setTime("C:\\Svg\\Sub\\c.zip", base.addDays(-1));
    // A link to a folder outside is not entered.
    MachineFixture::write("C:\\Outside\\d.zip");
    // Svg\Link points to a folder outside the scanned tree, and the scan must not enter it.
    QVERIFY(QFile::link(NativePath("C:\\Outside"), NativePath("C:\\Svg") + "/Link"));

    // The attribute filter takes any file except folders, and the mask keeps *.zip, so notes.txt
    // is never counted.
    TFileList list("C:\\Svg", faAnyFile & ~faDirectory, "*.zip");
    // Root comes back with a trailing backslash added.
    QCOMPARE(list.Root(), QString("C:\\Svg\\"));
    // Without recursion only A.ZIP and b.zip match, so the mask also matches the upper-case
    // extension. Dirs lists Svg alone.
    list.Scan(false);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Dirs().Count(), 1);
    // The recursive scan adds Sub\c.zip. The count is 3, not 5, so a new scan replaces the
    // previous entries. Dirs holds three folders, and Link is not among them.
    list.Scan(true);
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.Dirs().Count(), 3); // Svg, Empty, Sub
    list.SortByName();
    QStringList names;
    for (const TFileEntry *e : list)
        names << e->FullName();
    QCOMPARE(names, QStringList({"C:\\Svg\\A.ZIP", "C:\\Svg\\b.zip", "C:\\Svg\\Sub\\c.zip"}));
    // After sorting by name, entry 1 is b.zip: 5 bytes, its folder with a trailing backslash, and
    // a pointer back to the list.
    QCOMPARE(list.Entry(1)->Size, qint64(5));
    QCOMPARE(list.Entry(1)->Folder, QString("C:\\Svg\\"));
    QCOMPARE(list.Entry(1)->Owner, &list);
    // Dates ascend: c.zip (one day before base), then b.zip (base), then A.ZIP (one day after).
    list.SortByDate();
    QCOMPARE(list.Entry(0)->FileName, QString("c.zip"));
    QCOMPARE(list.Entry(2)->FileName, QString("A.ZIP"));
    QCOMPARE(FileDateToDateTime(list.Entry(1)->FileDate), base);
    // Folder entries: counts, sizes and latest dates; an empty folder takes the scan time.
    for (const TDirEntry *d : list.Dirs()) {
        // Svg counts only its two zip files, 5 + 1 = 6 bytes, and takes the latest date among
        // them, which is A.ZIP's.
        if (d->Folder == "C:\\Svg\\") {
            QCOMPARE(d->FileCount, 2);
            QCOMPARE(d->Size, qint64(6));
            QCOMPARE(d->DateTime, base.addDays(1));
        } else if (d->Folder == "C:\\Svg\\Empty\\") {
            QCOMPARE(d->FileCount, 0);
            QVERIFY(d->DateTime.secsTo(QDateTime::currentDateTime()) < 60);
        }
    }
    // After the date sort, entry 0 is c.zip. Deleting it removes the file from disk and from the
    // list, while the file behind the link stays.
    QVERIFY(list.DeleteEntry(0));
    QCOMPARE(list.Count(), 2);
    QVERIFY(!FileExists("C:\\Svg\\Sub\\c.zip"));
    QVERIFY(FileExists("C:\\Outside\\d.zip"));
}

void TestMachineTools::tempFoldersArePrivateAndNew()
{
    // Each call creates a new folder under TempFolder, named with the prefix followed by digits.
    const QString a = NewTempFolder("SvgBck");
    const QString b = NewTempFolder("SvgBck");
    QVERIFY(!a.isEmpty());
    QVERIFY(a != b);
    QVERIFY(a.startsWith(IncludeBackslash(TempFolder()) + "SvgBck"));
    // 6 is the length of "SvgBck", and the rest of the name must be digits.
    QVERIFY(IsDigits(a.mid(IncludeBackslash(TempFolder()).size() + 6)));
    for (const QString &f : {a, b}) {
        struct stat st;
        // lstat does not follow links, so this checks that each path is itself a directory with
        // mode 0700.
        QCOMPARE(::lstat(QFile::encodeName(NativePath(f)).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }
    // TempFileName creates the file in the given folder, and a second call yields a different
    // name.
    const QString t = TempFileName(a, "tlm");
    QVERIFY(FileExists(t));
    QVERIFY(t != TempFileName(a, "tlm"));
}

void TestMachineTools::deleteTreeNeverFollowsLinks()
{
    MachineFixture::write("C:\\Keep\\precious.txt");
    MachineFixture::write("C:\\Work\\a\\b\\file.txt");
    MachineFixture::write("C:\\Work\\ro.txt");
    // A read-only file must still be removed with the tree.
    QFile::setPermissions(NativePath("C:\\Work\\ro.txt"), QFileDevice::ReadOwner);
    QVERIFY(QFile::link(NativePath("C:\\Keep"), NativePath("C:\\Work\\a") + "/link"));
    QVERIFY(QFile::link(NativePath("C:\\Keep\\precious.txt"), NativePath("C:\\Work") + "/filelink"));
    // The whole tree goes, links included, yet Keep and its file stay: the links themselves are
    // removed, not what they point to.
    QVERIFY(DeleteFolderTree("C:\\Work\\", true));
    QVERIFY(!DirectoryExists("C:\\Work"));
    QVERIFY(FileExists("C:\\Keep\\precious.txt"));
    // An empty path is refused.
    QVERIFY(!DeleteFolderTree(""));
}

void TestMachineTools::copyFileReplacesOnlyWhenWhole()
{
    const QByteArray old = "ancienne version\r\n";
    // 1 << 20 = 1,048,576 bytes of repeating alphabet, far past the 64 KiB limit set below.
    QByteArray big(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    MachineFixture::write("F:\\dst\\prog.dll", old);
    MachineFixture::write("F:\\src\\prog.dll", big);
    const QString folder = NativePath("F:\\dst");
    auto leftovers = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };

    // Refusals leave the target as it was.
    QVERIFY(!CopyFile("F:\\src\\prog.dll", "F:\\dst\\prog.dll", true));
    // The copy above, with the third argument true, is refused because the target exists. Here the
    // source is missing. Both calls leave the target as it was.
    QVERIFY(!CopyFile("F:\\src\\absent.dll", "F:\\dst\\prog.dll", false));
    QCOMPARE(MachineFixture::read("F:\\dst\\prog.dll"), old);

    // The folder fills up half-way through the copy (a file size limit: the
    // writes past it fail as on a full disk).
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process, so the signal is ignored while the limit
    // holds. Writes past the limit then fail with an error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 64 × 1024 = 65,536 bytes, so the copy fails part-way through the 1 MiB file.
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = CopyFile("F:\\src\\prog.dll", "F:\\dst\\prog.dll", false);
    // The limit and the signal handler are restored before any check, so a failing check cannot
    // leave them in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!copied);
    QCOMPARE(MachineFixture::read("F:\\dst\\prog.dll"), old);
    // QDir::Hidden also lists dot-files, so this also shows that no partial copy is left beside
    // the target.
    QCOMPARE(leftovers(), QStringList{"prog.dll"});

    // A whole copy replaces it, with the source's time.
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 10));
    {
        QFile src(NativePath("F:\\src\\prog.dll"));
        QVERIFY(src.open(QIODevice::ReadWrite));
        QVERIFY(src.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QVERIFY(CopyFile("F:\\src\\prog.dll", "F:\\dst\\prog.dll", false));
    QCOMPARE(MachineFixture::read("F:\\dst\\prog.dll"), big);
    // The target takes the source's modification time as well as its content.
    QCOMPARE(QFileInfo(NativePath("F:\\dst\\prog.dll")).lastModified(), stamp);
    QCOMPARE(leftovers(), QStringList{"prog.dll"});
    // With the third argument true and no existing target, the copy goes ahead.
    QVERIFY(CopyFile("F:\\src\\prog.dll", "F:\\dst\\new.dll", true));
    QCOMPARE(MachineFixture::read("F:\\dst\\new.dll"), big);
}

void TestMachineTools::removeEmptyFolders()
{
    MachineFixture::write("C:\\A\\keep.txt");
    QDir().mkpath(NativePath("C:\\A") + "/B/C/D");
    QDir().mkpath(NativePath("C:\\A") + "/B/E");
    // E is empty too, so it goes along with B.
    QVERIFY(RemoveEmptyFolders("C:\\A\\B\\C\\D"));
    // B holds no file at any depth: D, C and B go; A holds a file and stays.
    QVERIFY(!DirectoryExists("C:\\A\\B"));
    QVERIFY(FileExists("C:\\A\\keep.txt"));
}

void TestMachineTools::versionsOfFiles()
{
    MachineFixture::write("C:\\Prog\\ORV_Svg.exe");
    MachineFixture::write("C:\\Prog\\Other.exe");
    // writeSidecar gives the file the version values that FileVersionValue and FileVersionText
    // read back.
    QVERIFY(tlm::machine::VersionInfo::writeSidecar(NativePath("C:\\Prog\\ORV_Svg.exe"),
                                                    {{"FileVersion", "7.0.12.345"}, {"CompanyName", "Orvandie"}}));
    QVERIFY(tlm::machine::VersionInfo::writeSidecar(NativePath("C:\\Prog\\Other.exe"), {{"FileVersion", "V 2.1.0.7"}}));
    QCOMPARE(FileVersionValue("CompanyName", "C:\\Prog\\ORV_Svg.exe"), QString("Orvandie"));
    QCOMPARE(FileVersionValue("Comments", "C:\\Prog\\ORV_Svg.exe", "none"), QString("none"));
    QCOMPARE(FileVersionText("C:\\Prog\\ORV_Svg.exe"), QString("7.0.12 (build 345)"));
    QCOMPARE(FileVersionText("C:\\Prog\\ORV_Svg.exe", false), QString("7.0.12"));
    QCOMPARE(FileVersionText("C:\\Prog\\Other.exe", false, "V"), QString("2.1.0"));
    // A file with no version data gives a question mark in place of each number.
    QCOMPARE(FileVersionText("C:\\Prog\\Absent.exe", false), QString("?.?.?"));
    QCOMPARE(FileVersionText("C:\\Prog\\Absent.exe"), QString("?.?.? (build ?)"));
}

void TestMachineTools::programs()
{
    // The command line is trimmed and its exit code returned: false exits with 1, and a program
    // that cannot start gives -1.
    QCOMPARE(RunAndWait("  false  "), 1);
    QCOMPARE(RunAndWait("no_such_program_of_the_suite"), -1);
    QVERIFY(RunProgram("true", true));
    QVERIFY(!RunProgram("no_such_program_of_the_suite"));
    QVERIFY(!ComputerName().isEmpty());
    // 15 characters is the length limit of a NetBIOS computer name.
    QVERIFY(ComputerName().size() <= 15);
}

QTEST_MAIN(TestMachineTools)
#include "test_machinetools.moc"
