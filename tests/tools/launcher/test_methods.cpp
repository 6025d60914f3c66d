// The built-in methods over files, folders, INI files, the registry, drives,
// network connections, programs, links and message boxes, each run through the
// interpreter over a machine rooted in the test's own folder.
#include "LauncherTestSupport.h"

#include "platform/machine/Drives.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/machine/ShellLink.h"
#include "platform/machine/VersionInfo.h"
#include "tools/launcher/UZVLAGeneral.h"

using namespace tlm::launcher;
using namespace launchertest;
namespace machine = tlm::machine;

class TestMethods : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Each slot ending in _data fills the table of rows that QtTest feeds, one row at a time, to
    // the slot with the same name minus the suffix.
    void compareVersion_data();
    void compareVersion();
    void copyFile();
    void delTree_data();
    void delTree();
    void fileMethods();
    void iniFiles();
    void registry();
    void drivesAndConnections();
    void execute();
    void linksVersionsAndFolders();
    void messageDlg();

private:
    // Runs the lines; answers the "Exécution méthode" lines of the trace, or the
    // error report when the run failed.
    QStringList run(const QStringList &lines, TInterpreterOptions options = {});
    // Maps a drive-C path to its place under the machine root. Slashes are not converted, so
    // callers pass forward slashes: c("SRC/data.bin") gives m_root + "/C/SRC/data.bin".
    QString c(const QString &windowsPath) const { return m_root + QStringLiteral("/C/") + windowsPath; }

    // Held by pointer so init can replace it before each test. Replacing it destroys the previous
    // QTemporaryDir, which removes that folder and everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    // Queued message answers go in, and shown boxes are recorded here. init resets it, so nothing
    // carries over from one test to the next.
    RecordingHost m_host;
};

void TestMethods::init()
{
    // A fresh folder for every test, so files, links and registry data written by one test are
    // never seen by another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + QStringLiteral("/root");
    QDir().mkpath(m_root + QStringLiteral("/C"));
    // From here until cleanup, machine paths resolve under m_root.
    machine::Machine::setRoot(m_root);
    // Starts each test with an empty answer queue and no recorded boxes.
    m_host = RecordingHost();
}

void TestMethods::cleanup()
{
    // Clears the root before m_dir is replaced at the next init or destroyed at exit.
    machine::Machine::setRoot(QString());
}

QStringList TestMethods::run(const QStringList &lines, TInterpreterOptions options)
{
    // The two parameters play the role of the program's command line. m_host is shared, so answers
    // queued by a test are the ones its MessageDlg calls receive.
    const QStringList trace = runLines(lines, m_host, {"ORV_Ctrl", "script.zvl"}, options);
    QStringList calls;
    // Only method results and error reports are kept, and the method prefix is cut off. For
    // example, "Exécution méthode Sub(0, 5) = -5" becomes "Sub(0, 5) = -5". Condition evaluations
    // and every other trace line are dropped.
    for (const QString &line : trace)
        if (line.startsWith(QStringLiteral("Exécution méthode ")))
            calls.append(line.mid(QStringLiteral("Exécution méthode ").size()));
        else if (line.startsWith(QLatin1String("AppError - ")))
            calls.append(line);
    // Setting LAUNCHER_TEST_DEBUG prints the kept lines, one per line, so they can be pasted into
    // an expected list.
    if (qEnvironmentVariableIsSet("LAUNCHER_TEST_DEBUG"))
        qDebug().noquote() << calls.join(QLatin1Char('\n'));
    return calls;
}

void TestMethods::compareVersion_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");
    QTest::newRow("third field") << "1.2.10"
                                 << "1.2.9" << 1;
    QTest::newRow("missing fields are 0") << "1.2"
                                          << "1.2.0.0" << 0;
    QTest::newRow("numeric, not textual") << "2"
                                          << "10" << -8;
    // The "x" field reads as 0, so 1.x.3 compares equal to 1.0.3.
    QTest::newRow("non-numeric field is 0") << "1.x.3"
                                            << "1.0.3" << 0;
    // Only four fields count, so 5 against 6 in the fifth field still gives 0.
    QTest::newRow("fifth field ignored") << "1.2.3.4.5"
                                         << "1.2.3.4.6" << 0;
    // The first field decides: 3 - 2 = 1, whatever the later fields hold.
    QTest::newRow("first difference wins") << "3.0.0.9"
                                           << "2.9.9.0" << 1;
    QTest::newRow("empty") << ""
                           << "0.0.0.7" << -7;
}

void TestMethods::compareVersion()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);
    // first() is the CompareVersion line, which is logged before the IntToStr call around it. Its
    // trace drops the space after the comma and shows the result as a bare number, e.g.
    // CompareVersion("1.2.10","1.2.9") = 1.
    QCOMPARE(run({"IntToStr(CompareVersion(\"" + a + "\", \"" + b + "\"))"}).first(),
             QStringLiteral("CompareVersion(\"%1\",\"%2\") = %3").arg(a, b).arg(result));
}

void TestMethods::copyFile()
{
    // Larger than one block of 61,440 bytes, with a date and rights of its own.
    QByteArray content;
    // 150,000 bytes are two full blocks of 61,440 plus a part of 27,120. A copy that stopped after
    // one block, or skipped the last part, fails the byte compare.
    for (int k = 0; k < 150000; ++k)
        content.append(char('a' + k % 26));
    writeText(c("SRC/data.bin"), content);
    // A modification time and a set of rights unlike those of a freshly written file, so the
    // compares after the copy show that both were carried over.
    const QDateTime stamp(QDate(2019, 3, 14), QTime(9, 26, 53));
    {
        // The file has to be open for setFileTime. The inner scope closes it before its
        // permissions are changed.
        QFile f(c("SRC/data.bin"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // Owner read, write and execute plus group read. The ...User flags describe the account
    // running the test, so the compare masks them off.
    const auto rights =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(c("SRC/data.bin"), rights));
    QDir().mkpath(c("DST"));

    // 0 tries still makes one attempt.
    QCOMPARE(run({"CopyFile(\"C:\\src\\DATA.BIN\", \"C:\\DST\\copie.bin\", 0)"}),
             QStringList{"CopyFile(\"C:\\src\\DATA.BIN\",\"C:\\DST\\copie.bin\",0) = \"TRUE\""});
    QCOMPARE(readBytes(c("DST/copie.bin")), content);
    const QFileInfo copy(c("DST/copie.bin"));
    QCOMPARE(copy.lastModified(), stamp);
    QCOMPARE(copy.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), rights);

    // COPY off: "TRUE" and nothing copied.
    QCOMPARE(run({"$COPY OFF", "CopyFile(\"C:\\SRC\\data.bin\", \"C:\\DST\\autre.bin\", 3)"}),
             QStringList{"CopyFile(\"C:\\SRC\\data.bin\",\"C:\\DST\\autre.bin\",3) = \"TRUE\""});
    // With COPY off the answer is still TRUE, yet no file appears.
    QVERIFY(!QFile::exists(c("DST/autre.bin")));

    // A missing source, a missing folder and a folder in the copy's place give
    // "FALSE" and leave what was there.
    writeText(c("DST/lecture.bin/ancien.txt"), "ancien");
    // With no pause between attempts, the retries of the failing calls below (two tries for the
    // missing source) finish at once.
    TInterpreterOptions quick;
    quick.RetryPauseMs = 0;
    QCOMPARE(run({"CopyFile(\"C:\\SRC\\absent.bin\", \"C:\\DST\\x.bin\", 2)",
                  "CopyFile(\"C:\\SRC\\data.bin\", \"C:\\NULLEPART\\x.bin\", 1)",
                  "CopyFile(\"C:\\SRC\\data.bin\", \"C:\\DST\\lecture.bin\", 1)"},
                 quick),
             (QStringList{"CopyFile(\"C:\\SRC\\absent.bin\",\"C:\\DST\\x.bin\",2) = \"FALSE\"",
                          "CopyFile(\"C:\\SRC\\data.bin\",\"C:\\NULLEPART\\x.bin\",1) = \"FALSE\"",
                          "CopyFile(\"C:\\SRC\\data.bin\",\"C:\\DST\\lecture.bin\",1) = \"FALSE\""}));
    // The folder standing at the target's name keeps its file, so a failed copy neither replaces
    // nor empties it.
    QCOMPARE(readBytes(c("DST/lecture.bin/ancien.txt")), QByteArray("ancien"));
    // The missing source left no partial target behind.
    QVERIFY(!QFile::exists(c("DST/x.bin")));
}

void TestMethods::delTree_data()
{
    // args is the text of the arguments after the folder. It may be followed by a newline and
    // lines to run before the call. left lists every entry expected to remain, relative to WORK.
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    // Everything the fixture makes, including the link "lien" and the empty folder "sub/vide". The
    // COPY off row expects all of it to stay.
    const QStringList all = {"a.tmp", "b.TMP", "c.txt", "sub", "sub/d.tmp", "sub/e.txt", "sub/vide", "lien"};
    // The pattern "tmp" also matches b.TMP. Without recursion, sub/d.tmp stays.
    QTest::newRow("extension, case-insensitive")
        << "\"tmp\", \"FALSE\", \"FALSE\""
        << "TRUE" << QStringList{"c.txt", "sub", "sub/d.tmp", "sub/e.txt", "sub/vide", "lien"};
    // Recursion on, written "true" in lower case, also reaches sub/d.tmp. The empty sub/vide stays
    // because the third argument is off.
    QTest::newRow("recurse") << "\"TMP\", \"true\", \"FALSE\""
                             << "TRUE" << QStringList{"c.txt", "sub", "sub/e.txt", "sub/vide", "lien"};
    // Without recursion only c.txt goes. sub still holds files, and the empty sub/vide is not
    // reached, so no folder qualifies for removal.
    QTest::newRow("remove folders only when empty")
        << "\"txt\", \"FALSE\", \"TRUE\""
        << "TRUE" << QStringList{"a.tmp", "b.TMP", "sub", "sub/d.tmp", "sub/e.txt", "sub/vide", "lien"};
    // "*" with both flags on removes every entry inside WORK, the link included. WORK itself
    // stays, as the last check of the test shows.
    QTest::newRow("everything") << "\"*\", \"TRUE\", \"TRUE\""
                                << "TRUE" << QStringList{};
    // The line after the newline runs before the call, so COPY off makes DelTree answer TRUE and
    // leave every entry.
    QTest::newRow("COPY off") << "\"*\", \"TRUE\", \"TRUE\"\n$COPY OFF"
                              << "TRUE" << all;
}

// A fixture folder with a link to a folder outside it: the link goes, what it
// points to never does.
void TestMethods::delTree()
{
    QFETCH(QString, args);
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    for (const char *f : {"a.tmp", "b.TMP", "c.txt", "sub/d.tmp", "sub/e.txt"})
        writeText(c(QStringLiteral("WORK/") + f), "x");
    QDir().mkpath(c("WORK/sub/vide"));
    writeText(c("OUTSIDE/garde.tmp"), "x");
    // On Unix QFile::link makes a symbolic link. DelTree must remove the link itself rather than
    // descend into OUTSIDE, and garde.tmp is checked to survive.
    QVERIFY(QFile::link(c("OUTSIDE"), c("WORK/lien")));

    // The first line holds the arguments. Any remaining lines run ahead of the DelTree call they
    // build.
    QStringList lines = args.split('\n');
    const QString call = "DelTree(\"C:\\WORK\", " + lines.takeFirst() + ")";
    lines.append(call);
    const QStringList calls = run(lines);
    // DelTree is the only method in the lines, so exactly one result line is expected.
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls.first().endsWith("= \"" + answer + "\""), qPrintable(calls.first()));
    // Unlike most methods, DelTree's trace line keeps the space after each comma, so the prefix is
    // matched as written.
    QVERIFY(calls.first().startsWith("DelTree(\"C:\\WORK\", "));
    QStringList found;
    // Hidden and System include dot entries. QDirIterator does not follow symbolic links into
    // folders unless asked, so nothing from OUTSIDE shows up through lien.
    QDirIterator it(c("WORK"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(c("WORK")).relativeFilePath(it.next()));
    // Both lists are sorted because the iterator's order is not fixed.
    found.sort();
    left.sort();
    QCOMPARE(found, left);
    QVERIFY(QFile::exists(c("OUTSIDE/garde.tmp")));
    QVERIFY(QFileInfo(c("WORK")).isDir());
}

void TestMethods::fileMethods()
{
    writeText(c("DOCS/lettre.txt"), "x");
    {
        QFile f(c("DOCS/lettre.txt"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        // FileAge answers this date as eight digits, as the expected list shows.
        f.setFileTime(QDateTime(QDate(2021, 9, 2), QTime(8, 0)), QFileDevice::FileModificationTime);
    }
    // Under COPY off, the first three calls answer TRUE without touching the disk: lettre.txt is
    // still found and NEUF does not exist until it is created again. FileExists ignores case and
    // is FALSE for a folder. CreateDir fails if the folder is already there or its parent is
    // missing. RemoveDir fails while m.txt is inside. A second delete gives FALSE, and DelTree on
    // the folder just removed gives "!N/A!".
    QCOMPARE(run({"$COPY OFF",
                  "CreateDir(\"C:\\NEUF\")",
                  "DeleteFile(\"C:\\DOCS\\lettre.txt\")",
                  "RenameFile(\"C:\\DOCS\\lettre.txt\", \"C:\\DOCS\\autre.txt\")",
                  "$COPY ON",
                  "FileExists(\"c:\\docs\\LETTRE.TXT\")",
                  "FileExists(\"C:\\DOCS\")",
                  "FileAge(\"C:\\DOCS\\lettre.txt\")",
                  "FileAge(\"C:\\DOCS\\absent.txt\")",
                  "DirExists(\"C:\\DOCS\")",
                  "DirExists(\"C:\\NEUF\")",
                  "DirExists(\"Q:\\\")",
                  "CreateDir(\"C:\\NEUF\")",
                  "CreateDir(\"C:\\NEUF\")",
                  "CreateDir(\"C:\\A\\B\")",
                  "RenameFile(\"C:\\DOCS\\lettre.txt\", \"C:\\NEUF\\l.txt\")",
                  "MoveFile(\"C:\\NEUF\\l.txt\", \"C:\\DOCS\\m.txt\")",
                  "RemoveDir(\"C:\\DOCS\")",
                  "DeleteFile(\"C:\\DOCS\\m.txt\")",
                  "DeleteFile(\"C:\\DOCS\\m.txt\")",
                  "RemoveDir(\"C:\\DOCS\")",
                  "DelTree(\"C:\\DOCS\", \"*\", \"TRUE\", \"TRUE\")"}),
             (QStringList{"CreateDir(\"C:\\NEUF\") = \"TRUE\"",
                          "DeleteFile(\"C:\\DOCS\\lettre.txt\") = \"TRUE\"",
                          "RenameFile(\"C:\\DOCS\\lettre.txt\",\"C:\\DOCS\\autre.txt\") = \"TRUE\"",
                          "FileExists(\"c:\\docs\\LETTRE.TXT\") = \"TRUE\"",
                          "FileExists(\"C:\\DOCS\") = \"FALSE\"",
                          "FileAge(\"C:\\DOCS\\lettre.txt\") = \"20210902\"",
                          "FileAge(\"C:\\DOCS\\absent.txt\") = \"!ERROR!\"",
                          "DirExists(\"C:\\DOCS\") = \"TRUE\"",
                          "DirExists(\"C:\\NEUF\") = \"FALSE\"",
                          "DirExists(\"Q:\\\") = \"FALSE\"",
                          "CreateDir(\"C:\\NEUF\") = \"TRUE\"",
                          "CreateDir(\"C:\\NEUF\") = \"FALSE\"",
                          "CreateDir(\"C:\\A\\B\") = \"FALSE\"",
                          "RenameFile(\"C:\\DOCS\\lettre.txt\",\"C:\\NEUF\\l.txt\") = \"TRUE\"",
                          "MoveFile(\"C:\\NEUF\\l.txt\",\"C:\\DOCS\\m.txt\") = \"TRUE\"",
                          "RemoveDir(\"C:\\DOCS\") = \"FALSE\"",
                          "DeleteFile(\"C:\\DOCS\\m.txt\") = \"TRUE\"",
                          "DeleteFile(\"C:\\DOCS\\m.txt\") = \"FALSE\"",
                          "RemoveDir(\"C:\\DOCS\") = \"TRUE\"",
                          "DelTree(\"C:\\DOCS\", \"*\", \"TRUE\", \"TRUE\") = \"!N/A!\""}));
    // The folder made by the real CreateDir is still on disk after DOCS and its contents are gone.
    QVERIFY(QFileInfo(c("NEUF")).isDir());
}

void TestMethods::iniFiles()
{
    // A single-byte code page with CRLF line ends, a comment line, spaces around a key, and a
    // quoted value with a trailing space. This tests both reading and rewriting without
    // re-encoding.
    writeText(c("APP/orv.ini"),
              "; r\xe9glages\r\n[General]\r\n Chemin = \"C:\\WinAppli\" \r\nNiveau=3\r\n\r\n[Autre]\r\nNiveau=9\r\n");
    // A bare file name such as win.ini resolves to this folder, which is why the file is checked
    // there at the end.
    QDir().mkpath(c("WINDOWS"));
    // Expected behaviour: section and key names match regardless of case. Spaces and the
    // surrounding quotes are stripped, giving C:\WinAppli. The same key in two sections is read
    // from the named one (9). A missing section or file returns the default, trimmed ("défaut  "
    // becomes "défaut"). Writing into a missing folder gives "!ERROR!".
    QCOMPARE(run({"GetINIString(\"C:\\APP\\orv.ini\", \"general\", \"CHEMIN\", \"x\")",
                  "GetINIString(\"C:\\APP\\orv.ini\", \"Autre\", \"niveau\", \"x\")",
                  "GetINIString(\"C:\\APP\\orv.ini\", \"Absente\", \"Niveau\", \"défaut  \")",
                  "GetINIString(\"C:\\APP\\absent.ini\", \"General\", \"Niveau\", \"défaut\")",
                  "SetINIString(\"C:\\APP\\orv.ini\", \"GENERAL\", \"niveau\", \"4\")",
                  "SetINIString(\"C:\\APP\\orv.ini\", \"General\", \"Nouveau\", \"oui\")",
                  "SetINIString(\"C:\\APP\\orv.ini\", \"Fin\", \"Cle\", \"é\")",
                  "SetINIString(\"win.ini\", \"Telmora\", \"Poste\", \"1\")",
                  "GetINIString(\"WIN.INI\", \"telmora\", \"poste\", \"\")",
                  "SetINIString(\"C:\\ABSENT\\x.ini\", \"S\", \"K\", \"V\")"}),
             (QStringList{"GetINIString(\"C:\\APP\\orv.ini\",\"general\",\"CHEMIN\",\"x\") = \"C:\\WinAppli\"",
                          "GetINIString(\"C:\\APP\\orv.ini\",\"Autre\",\"niveau\",\"x\") = \"9\"",
                          "GetINIString(\"C:\\APP\\orv.ini\",\"Absente\",\"Niveau\",\"défaut  \") = \"défaut\"",
                          "GetINIString(\"C:\\APP\\absent.ini\",\"General\",\"Niveau\",\"défaut\") = \"défaut\"",
                          "SetINIString(\"C:\\APP\\orv.ini\",\"GENERAL\",\"niveau\",\"4\") = \"TRUE\"",
                          "SetINIString(\"C:\\APP\\orv.ini\",\"General\",\"Nouveau\",\"oui\") = \"TRUE\"",
                          "SetINIString(\"C:\\APP\\orv.ini\",\"Fin\",\"Cle\",\"é\") = \"TRUE\"",
                          "SetINIString(\"win.ini\",\"Telmora\",\"Poste\",\"1\") = \"TRUE\"",
                          "GetINIString(\"WIN.INI\",\"telmora\",\"poste\",\"\") = \"1\"",
                          "SetINIString(\"C:\\ABSENT\\x.ini\",\"S\",\"K\",\"V\") = \"!ERROR!\""}));
    // Values replaced in place, keys added at the end of their section, the file
    // kept in its code page and line ends.
    QCOMPARE(readBytes(c("APP/orv.ini")),
             QByteArray("; r\xe9glages\r\n[General]\r\n Chemin = \"C:\\WinAppli\" \r\nNiveau=4\r\nNouveau=oui\r\n\r\n"
                        "[Autre]\r\nNiveau=9\r\n[Fin]\r\nCle=\xe9\r\n"));
    // The write through the bare name "win.ini" created the file inside WINDOWS.
    QVERIFY(QFile::exists(c("WINDOWS/win.ini")));
}

void TestMethods::registry()
{
    {
        // Values are set up directly through Registry: a string, an integer and a binary value
        // under one key, plus an existing Software key for the current user. The block closes
        // these objects before the script runs.
        machine::Registry reg(machine::RootKey::LocalMachine);
        // The second argument lets openKey create the key. The checks at the end pass false so as
        // not to create anything.
        QVERIFY(reg.openKey("Software\\Orvandie\\ORV_Inst", true));
        reg.writeString("Unite", "F:");
        reg.writeInteger("Version", 7);
        reg.writeBinary("Brut", QByteArray("\x01\x02", 2));
        machine::Registry user(machine::RootKey::CurrentUser);
        QVERIFY(user.createKey("Software"));
    }
    // Root names and paths match regardless of case, and a leading backslash is accepted. A
    // missing value reads as "" as a string but as "!ERROR!" as an integer. Reading a value as the
    // wrong type, or a missing key, gives "!ERROR!", and so does writing into a missing key. Sub
    // is traced before SetRegInteger because the argument is evaluated first and passed as -5.
    // Deleting a key twice gives FALSE; an unknown root name gives "!ERROR!".
    QCOMPARE(run({"VAR V", "V = GetRegInteger(\"hkey_local_machine\", \"SOFTWARE\\ORVANDIE\\ORV_INST\", \"version\")",
                  "IF V = \"7\"", "ENDIF",
                  "GetRegString(\"HKEY_LOCAL_MACHINE\", \"\\Software\\Orvandie\\ORV_Inst\", \"Unite\")",
                  "GetRegString(\"HKEY_LOCAL_MACHINE\", \"Software\\Orvandie\\ORV_Inst\", \"Absente\")",
                  "GetRegString(\"HKEY_LOCAL_MACHINE\", \"Software\\Orvandie\\ORV_Inst\", \"Version\")",
                  "GetRegInteger(\"HKEY_LOCAL_MACHINE\", \"Software\\Orvandie\\ORV_Inst\", \"Absente\")",
                  "GetRegInteger(\"HKEY_LOCAL_MACHINE\", \"Software\\Orvandie\\ORV_Inst\", \"Brut\")",
                  "GetRegString(\"HKEY_LOCAL_MACHINE\", \"Software\\Absente\", \"Unite\")",
                  "SetRegString(\"HKEY_LOCAL_MACHINE\", \"Software\\Absente\", \"Unite\", \"G:\")",
                  "SetRegString(\"HKEY_LOCAL_MACHINE\", \"Software\\Orvandie\\ORV_Inst\", \"Unite\", \"G:\")",
                  "SetRegInteger(\"HKEY_CURRENT_USER\", \"Software\", \"Compteur\", Sub(0, 5))",
                  "CreateRegKey(\"HKEY_LOCAL_MACHINE\", \"Software\\Orvandie\", \"Telmora\\Postes\")",
                  "DeleteRegKey(\"HKEY_LOCAL_MACHINE\", \"Software\\Orvandie\", \"Telmora\")",
                  "DeleteRegKey(\"HKEY_LOCAL_MACHINE\", \"Software\\Orvandie\", \"Telmora\")",
                  "CreateRegKey(\"HKEY_DYN_DATA\", \"Software\", \"X\")"}),
             (QStringList{
                 "GetRegInteger(\"hkey_local_machine\",\"SOFTWARE\\ORVANDIE\\ORV_INST\",\"version\") = \"7\"",
                 "GetRegString(\"HKEY_LOCAL_MACHINE\",\"\\Software\\Orvandie\\ORV_Inst\",\"Unite\") = \"F:\"",
                 "GetRegString(\"HKEY_LOCAL_MACHINE\",\"Software\\Orvandie\\ORV_Inst\",\"Absente\") = \"\"",
                 "GetRegString(\"HKEY_LOCAL_MACHINE\",\"Software\\Orvandie\\ORV_Inst\",\"Version\") = \"!ERROR!\"",
                 "GetRegInteger(\"HKEY_LOCAL_MACHINE\",\"Software\\Orvandie\\ORV_Inst\",\"Absente\") = \"!ERROR!\"",
                 "GetRegInteger(\"HKEY_LOCAL_MACHINE\",\"Software\\Orvandie\\ORV_Inst\",\"Brut\") = \"!ERROR!\"",
                 "GetRegString(\"HKEY_LOCAL_MACHINE\",\"Software\\Absente\",\"Unite\") = \"!ERROR!\"",
                 "SetRegString(\"HKEY_LOCAL_MACHINE\",\"Software\\Absente\",\"Unite\",\"G:\") = \"!ERROR!\"",
                 "SetRegString(\"HKEY_LOCAL_MACHINE\",\"Software\\Orvandie\\ORV_Inst\",\"Unite\",\"G:\") = \"TRUE\"",
                 "Sub(0, 5) = -5", "SetRegInteger(\"HKEY_CURRENT_USER\",\"Software\",\"Compteur\",-5) = \"TRUE\"",
                 "CreateRegKey(\"HKEY_LOCAL_MACHINE\",\"Software\\Orvandie\",\"Telmora\\Postes\") = \"TRUE\"",
                 "DeleteRegKey(\"HKEY_LOCAL_MACHINE\",\"Software\\Orvandie\",\"Telmora\") = \"TRUE\"",
                 "DeleteRegKey(\"HKEY_LOCAL_MACHINE\",\"Software\\Orvandie\",\"Telmora\") = \"FALSE\"",
                 "CreateRegKey(\"HKEY_DYN_DATA\",\"Software\",\"X\") = \"!ERROR!\""}));
    // The IF condition line is dropped by run's filter, so the full trace is searched. It shows
    // that the integer read back compares equal to the string "7".
    QVERIFY(
        runLines({"VAR V", "V = GetRegInteger(\"HKEY_LOCAL_MACHINE\", \"Software\\Orvandie\\ORV_Inst\", \"Version\")",
                  "IF V = \"7\"", "ENDIF"},
                 m_host)
            .contains("Evaluation Condition \"7\" = \"7\" = TRUE"));
    machine::Registry reg(machine::RootKey::LocalMachine);
    // The failed SetRegString must not have created the missing key.
    QVERIFY(!reg.keyExists("Software\\Absente")); // never created by an open
    QVERIFY(reg.openKey("Software\\Orvandie\\ORV_Inst", false));
    // The script's write replaced the value F: set up at the start.
    QCOMPARE(reg.readString("Unite"), QStringLiteral("G:"));
    machine::Registry user(machine::RootKey::CurrentUser);
    QVERIFY(user.openKey("Software", false));
    // The negative value built by Sub reads back as the integer -5.
    QCOMPARE(user.readInteger("Compteur"), -5);
}

void TestMethods::drivesAndConnections()
{
    // Registers the share that NetAddConnection can connect to, and gives A and D drive types of
    // their own. C answers FIXED without any setup.
    QVERIFY(machine::Drives::addShare("\\\\SERVEUR\\Appli", "shares/appli"));
    QVERIFY(machine::Drives::setDrive('A', "floppy", machine::DriveType::Removable));
    QVERIFY(machine::Drives::setDrive('D', "cd", machine::DriveType::CDRom));
    // F: has no connection before the add and after the cancel. Connecting an unregistered share
    // gives "!ERROR!", and so does cancelling twice. GetDriveType trims its argument and keeps
    // only the letter plus ":\": "  f:\WinAppli" shows as f:\, "C" as C:\, and "" as ":\" with
    // UNKNOWN. Once cancelled, F: is UNKNOWN again.
    QCOMPARE(
        run({"NetGetConnection(\"F:\")", "NetAddConnection(\"F:\", \"\\\\SERVEUR\\Appli\", \"true\")",
             "NetAddConnection(\"G:\", \"\\\\SERVEUR\\Absent\", \"FALSE\")", "NetGetConnection(\"F:\")",
             "GetDriveType(\"  f:\\WinAppli\")", "GetDriveType(\"C\")", "GetDriveType(\"A:\")", "GetDriveType(\"D:\")",
             "GetDriveType(\"Q:\")", "GetDriveType(\"\")", "NetCancelConnection(\"F:\", \"TRUE\", \"FALSE\")",
             "NetCancelConnection(\"F:\", \"TRUE\", \"FALSE\")", "NetGetConnection(\"F:\")", "GetDriveType(\"F:\")"}),
        (QStringList{"NetGetConnection(\"F:\") = \"!ERROR!\"",
                     "NetAddConnection(\"F:\", \"\\\\SERVEUR\\Appli\", \"true\") = \"TRUE\"",
                     "NetAddConnection(\"G:\", \"\\\\SERVEUR\\Absent\", \"FALSE\") = \"!ERROR!\"",
                     "NetGetConnection(\"F:\") = \"\\\\SERVEUR\\Appli\"", "GetDriveType(\"f:\\\") = \"REMOTE\"",
                     "GetDriveType(\"C:\\\") = \"FIXED\"", "GetDriveType(\"A:\\\") = \"REMOVABLE\"",
                     "GetDriveType(\"D:\\\") = \"CDROM\"", "GetDriveType(\"Q:\\\") = \"UNKNOWN\"",
                     "GetDriveType(\":\\\") = \"UNKNOWN\"",
                     "NetCancelConnection(\"F:\", \"TRUE\", \"FALSE\") = \"TRUE\"",
                     "NetCancelConnection(\"F:\", \"TRUE\", \"FALSE\") = \"!ERROR!\"",
                     "NetGetConnection(\"F:\") = \"!ERROR!\"", "GetDriveType(\"F:\\\") = \"UNKNOWN\""}));
}

void TestMethods::execute()
{
    // A program of the machine, found as "sortie" when named "sortie.exe",
    // ending with the code given as its argument.
    writeText(c("WinAppli/sortie"), "#!/bin/sh\nexit \"$1\"\n");
    // Owner read and execute only, enough for the script to run.
    QVERIFY(QFile::setPermissions(c("WinAppli/sortie"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // With EXEC off nothing runs, and the waiting call answers "0" rather than the 7 the program
    // would return.
    QCOMPARE(run({"$EXEC OFF", "Execute(\"C:\\WinAppli\\sortie.exe 7\", \"TRUE\")"}),
             QStringList{"Execute(\"C:\\WinAppli\\sortie.exe 7\", \"TRUE\") = \"0\""});
    // Waiting returns the exit code. A program path in quotes followed by an argument also runs. A
    // missing program gives "!ERROR!" whether waiting or not. The quotes come from Chr(34), and
    // both Chr calls are traced before Execute's own line.
    const QStringList calls =
        run({"Execute(\"C:\\WinAppli\\sortie.exe 7\", \"true\")",
             "Execute(Chr(34) + \"C:\\WinAppli\\sortie.exe\" + Chr(34) + \" 0\", \"TRUE\")",
             "Execute(\"C:\\WinAppli\\absent.exe /x\", \"TRUE\")", "Execute(\"C:\\WinAppli\\absent.exe\", \"FALSE\")",
             "Execute(\"C:\\WinAppli\\sortie.exe 3\", \"FALSE\")"});
    // The first six lines are fixed. The seventh, for the start that does not wait, carries a
    // number that varies from run to run.
    QCOMPARE(calls.mid(0, 6),
             (QStringList{"Execute(\"C:\\WinAppli\\sortie.exe 7\", \"true\") = \"7\"", "Chr(34) = \"\"\"",
                          "Chr(34) = \"\"\"", "Execute(\"\"C:\\WinAppli\\sortie.exe\" 0\", \"TRUE\") = \"0\"",
                          "Execute(\"C:\\WinAppli\\absent.exe /x\", \"TRUE\") = \"!ERROR!\"",
                          "Execute(\"C:\\WinAppli\\absent.exe\", \"FALSE\") = \"!ERROR!\""}));
    // Started without waiting: the start call's number, 32 or more.
    const QString detached = calls.value(6);
    QVERIFY2(detached.startsWith("Execute(\"C:\\WinAppli\\sortie.exe 3\", \"FALSE\") = \""), qPrintable(detached));
    bool number = false;
    // Splitting on '"' and taking field -2 picks the text between the last two quotes. A line
    // ending in = "42" yields "42".
    const int started = detached.section('"', -2, -2).toInt(&number);
    QVERIFY2(number && started >= 32, qPrintable(detached));
}

void TestMethods::linksVersionsAndFolders()
{
    // The desktop folder exists so the first link can be written. The second link's folder is
    // missing, so that call must answer FALSE.
    QDir().mkpath(c("Users/Public/Desktop"));
    writeText(c("WinAppli/telmora.exe"), "x");
    // Gives the first program a FileVersion entry through VersionInfo. sans.exe gets none, so it
    // answers "!N/A!", as does a missing file.
    QVERIFY(tlm::machine::VersionInfo::writeSidecar("C:\\WinAppli\\telmora.exe", {{"FileVersion", "7.0.12.3"}}));
    writeText(c("WinAppli/sans.exe"), "x");
    // GetWinDir, GetSysDir and GetTempPath each answer with a trailing backslash.
    QCOMPARE(
        run({"CreateLink(\"C:\\Users\\Public\\Desktop\\Telmora.lnk\", \"Infirmerie\", \"C:\\WinAppli\\telmora.exe\", "
             "\"C:\\WinAppli\", \"/local\", \"C:\\WinAppli\\telmora.exe\", 1, 2, 0)",
             "CreateLink(\"C:\\Absent\\Telmora.lnk\", \"\", \"C:\\x.exe\", \"\", \"\", \"\", 0, 1, 0)",
             "GetVersion(\"C:\\WinAppli\\telmora.exe\")", "GetVersion(\"C:\\WinAppli\\sans.exe\")",
             "GetVersion(\"C:\\WinAppli\\absent.exe\")", "GetWinDir()", "GetSysDir()", "GetTempPath()"}),
        (QStringList{
            "CreateLink(\"C:\\Users\\Public\\Desktop\\Telmora.lnk\",\"Infirmerie\",\"C:\\WinAppli\\telmora.exe\","
            "\"C:\\WinAppli\",\"/local\",\"C:\\WinAppli\\telmora.exe\",1,2,0) = \"TRUE\"",
            "CreateLink(\"C:\\Absent\\Telmora.lnk\",\"\",\"C:\\x.exe\",\"\",\"\",\"\",0,1,0) = \"FALSE\"",
            "GetVersion(\"C:\\WinAppli\\telmora.exe\") = \"7.0.12.3\"",
            "GetVersion(\"C:\\WinAppli\\sans.exe\") = \"!N/A!\"",
            "GetVersion(\"C:\\WinAppli\\absent.exe\") = \"!N/A!\"", "GetWinDir() = \"C:\\Windows\\\"",
            "GetSysDir() = \"C:\\Windows\\System32\\\"", "GetTempPath() = \"C:\\Windows\\Temp\\\""}));
    // Loads the written link back to check that each field passed to CreateLink was stored. Show
    // state 2 reads back as Maximized, with icon index 1.
    const auto link = tlm::machine::ShellLink::load(c("Users/Public/Desktop/Telmora.lnk"));
    QVERIFY(link.has_value());
    QCOMPARE(link->description, QStringLiteral("Infirmerie"));
    QCOMPARE(link->target, QStringLiteral("C:\\WinAppli\\telmora.exe"));
    QCOMPARE(link->workingFolder, QStringLiteral("C:\\WinAppli"));
    QCOMPARE(link->arguments, QStringLiteral("/local"));
    QCOMPARE(link->iconIndex, 1);
    QCOMPARE(link->showState, tlm::machine::LinkShowState::Maximized);
    // The system folder exists on disk after the run.
    QVERIFY(QFileInfo(c("Windows/System32")).isDir());
}

void TestMethods::messageDlg()
{
    // Queued answers are handed out in order, one per MessageDlg.
    m_host.answers = {"MRYES", "MRNONE"};
    // Type and button names are accepted in any case and with or without spaces around the commas.
    // MTCUSTOM is a valid type.
    QCOMPARE(run({"VAR R", "R = MessageDlg(\"Installer ?\", \"mtConfirmation\", \"mbYes, MBNO,mbHelp\")",
                  "MessageDlg(\"Fin\", \"MTCUSTOM\", \"mbOK\")"}),
             (QStringList{"MessageDlg(\"Installer ?\",\"mtConfirmation\",\"mbYes, MBNO,mbHelp\") = \"MRYES\"",
                          "MessageDlg(\"Fin\",\"MTCUSTOM\",\"mbOK\") = \"MRNONE\""}));
    // The host records each box as text|type|buttons, with names upper-cased and spaces removed.
    QCOMPARE(m_host.boxes, (QStringList{"Installer ?|MTCONFIRMATION|MBYES,MBNO,MBHELP", "Fin|MTCUSTOM|MBOK"}));
}

// These tests build no widgets, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestMethods)
#include "test_methods.moc"
