// The zip container with its private work folder.
#include "MachineFixture.h"

#include "maintlib/UConteneurZip.h"
#include "platform/zip/ZipArchive.h"

#include <QDirIterator>
#include <QProcess>

using namespace maint;

static QStringList tree(const QString &nativeDir)
{
    // Sorted '/'-separated paths relative to nativeDir, with subfolders and hidden or system
    // entries included. A missing folder gives an empty list.
    QStringList out;
    QDirIterator it(nativeDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(nativeDir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A zip whose entry names are stored as given (python3's zipfile).
static bool makeRawZip(const QString &nativeOut, const QStringList &namesAndContents)
{
    // The script takes the output path, then alternating entry names and contents. Success needs a
    // normal exit with code 0 within 60 s.
    QProcess p;
    p.start("python3",
            QStringList{qEnvironmentVariable("TELMORA_SOURCE_DIR") + "/tests/fixtures/make_raw_zip.py", nativeOut} +
                namesAndContents);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class TestConteneurZip : public QObject
{
    Q_OBJECT
    MachineFixture m;
private slots:
    void init() { m.setUp(); }
    void cleanup() { m.tearDown(); }

    void archiveWithoutEntryLeavesNoFile();
    void addExtractAndFolders();
    void failures_data();
    void failures();
    void craftedEntryWritesNothingOutside();
};

void TestConteneurZip::archiveWithoutEntryLeavesNoFile()
{
    QString work;
    {
        TConteneurZip zip;
        work = zip.WorkFolder();
        QVERIFY(DirectoryExists(work));
        // The work folder is made when the container is built, before any Open.
        QVERIFY(work.contains("ZIP"));
        ForceDirectories("C:\\Svg");
        QVERIFY2(zip.Open("C:\\Svg\\vide.zip"), qPrintable(zip.Message()));
        QVERIFY(zip.Close());
        // An archive with no entries is written neither by Close nor by Save.
        QVERIFY(!FileExists("C:\\Svg\\vide.zip"));
        QVERIFY(zip.Open("C:\\Svg\\vide.zip"));
        QVERIFY(zip.Save());
        QVERIFY(!FileExists("C:\\Svg\\vide.zip"));
    }
    // The work folder goes with the container.
    QVERIFY(!DirectoryExists(work));
}

void TestConteneurZip::addExtractAndFolders()
{
    MachineFixture::write("C:\\Src\\Param.txt", "F:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini\r\n");
    MachineFixture::write("C:\\Src\\Telmora.inf", "[Application]\r\n");
    MachineFixture::write("C:\\Src\\Sub\\base.gbk", "gbk");
    TConteneurZip zip;
    QVERIFY(zip.Open("C:\\pack.zip"));
    QVERIFY(zip.AddFile("C:\\Src\\Param.txt"));
    // The folder is stored with '/' separators and a trailing '/', and is prefixed to the files
    // added after it.
    zip.SetArchiveFolder("TELMORA\\Bin");
    QCOMPARE(zip.ArchiveFolder(), QString("TELMORA/Bin/"));
    QVERIFY(zip.AddFile("C:\\Src\\Telmora.inf"));
    // Only *.gbk files, directories excluded.
    TFileList files("C:\\Src\\Sub", faAnyFile & ~faDirectory, "*.gbk");
    files.Scan();
    QVERIFY(zip.AddFiles("TELMORA\\Data", files));
    QVERIFY(zip.Save());
    // Adding the same name again replaces the entry.
    MachineFixture::write("C:\\Src\\Param.txt", "G:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini\r\n");
    // An empty folder puts the next file back at the archive root.
    zip.SetArchiveFolder("");
    QVERIFY(zip.AddFile("C:\\Src\\Param.txt"));
    QVERIFY(zip.Close());

    QVERIFY(zip.Open("C:\\pack.zip"));
    // IndexOf is expected to ignore case and to accept '\' for '/'.
    QVERIFY(zip.IndexOf("param.TXT") >= 0);
    QVERIFY(zip.IndexOf("TELMORA\\Bin\\Telmora.inf") >= 0);
    QCOMPARE(zip.IndexOf("absent.txt"), -1);
    const QString param = zip.ExtractFile("Param.txt");
    QCOMPARE(param, IncludeBackslash(zip.WorkFolder()) + "Param.txt");
    QCOMPARE(MachineFixture::read(param), QByteArray("G:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini\r\n"));
    const QString inf = zip.ExtractFile("TELMORA/Bin/Telmora.inf");
    // The entry's folders are kept under the work folder, written with '\'.
    QCOMPARE(inf, IncludeBackslash(zip.WorkFolder()) + "TELMORA\\Bin\\Telmora.inf");
    // Only the asked entry lands in the work folder.
    QCOMPARE(tree(NativePath(zip.WorkFolder())),
             QStringList({"Param.txt", "TELMORA", "TELMORA/Bin", "TELMORA/Bin/Telmora.inf"}));
    // ExtractFolder drops the given prefix: TELMORA/Bin and TELMORA/Data land as Bin and Data
    // directly under C:\Out.
    QVERIFY(zip.ExtractFolder("TELMORA", "C:\\Out"));
    QCOMPARE(tree(NativePath("C:\\Out")), QStringList({"Bin", "Bin/Telmora.inf", "Data", "Data/base.gbk"}));
    QVERIFY(zip.Close());

    // Stored under a folder, a file leaves no same-named copy at the root.
    QVERIFY(zip.Open("C:\\pack.zip"));
    QVERIFY(zip.AddFileTo("TELMORA\\Param", "C:\\Src\\Param.txt"));
    QVERIFY(zip.Save());
    QCOMPARE(zip.IndexOf("Param.txt"), -1);
    QVERIFY(zip.IndexOf("TELMORA\\Param\\Param.txt") >= 0);
    QVERIFY(zip.Close());

    // A standard zip tool reads it.
    QProcess unzip;
    // unzip -t tests every entry; exit code 0 means the archive reads cleanly.
    unzip.start("unzip", {"-t", NativePath("C:\\pack.zip")});
    QVERIFY(unzip.waitForFinished(30000));
    QCOMPARE(unzip.exitCode(), 0);
}

// Each failure the user meets: the message the operation keeps and the box
// the kit's own message is shown in ("" for none), where "%1" is the native
// path of the file concerned.
enum Failure {
    NotAZip,
    EntryAbsent,
    UnsafeEntry,
    FolderEntry,
    // Simulated by making zip writes fail after a byte budget.
    FullDisk,
    SourceMissing
};

void TestConteneurZip::failures_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box");
    QTest::newRow("not a zip") << int(NotAZip) << "Fichier ZIP non valide"
                               << "";
    QTest::newRow("entry absent") << int(EntryAbsent) << "Fichier non trouvé dans l'archive"
                                  << "";
    QTest::newRow("unsafe entry") << int(UnsafeEntry) << "Echec de l'extraction du fichier"
                                  << "../evil.txt: nom d'entrée refusé";
    QTest::newRow("folder entry") << int(FolderEntry) << "Echec de l'extraction du fichier"
                                  << "";
    QTest::newRow("full disk") << int(FullDisk) << "Echec de l'extraction du fichier"
                               << "%1: disque plein";
    // Only this message carries the path, in its Windows form.
    QTest::newRow("unreadable file") << int(SourceMissing) << "Echec stockage du fichier C:\\Src\\absent.txt"
                                     << "%1: fichier introuvable";
}

void TestConteneurZip::failures()
{
    QFETCH(int, failure);
    QFETCH(QString, message);
    QFETCH(QString, box);
    ForceDirectories("C:\\In");
    // Every case except NotAZip opens this archive: a plain entry, an entry climbing out with
    // "..", a folder entry and a 100000-byte entry used for the full disk.
    QVERIFY(makeRawZip(NativePath("C:\\In") + "/pack.zip",
                       {"a.txt", "a", "../evil.txt", "evil", "Dossier/", "", "gros.txt", QString(100000, 'g')}));
    MachineFixture::write("C:\\notzip.zip", "this is not a zip archive at all");
    TConteneurZip zip;
    // %1 becomes the native path of gros.txt in the work folder for the full disk, and the missing
    // source file otherwise.
    if (box.contains("%1"))
        box = box.arg(failure == FullDisk ? NativePath(zip.WorkFolder()) + "/gros.txt"
                                          : NativePath("C:\\Src\\absent.txt"));
    if (failure == NotAZip) {
        QVERIFY(!zip.Open("C:\\notzip.zip"));
        // A failed Open leaves the file it refused untouched.
        QCOMPARE(MachineFixture::read("C:\\notzip.zip"), QByteArray("this is not a zip archive at all"));
    } else {
        QVERIFY(zip.Open("C:\\In\\pack.zip"));
        switch (Failure(failure)) {
        case EntryAbsent:
            QCOMPARE(zip.ExtractFile("b.txt"), QString());
            break;
        case UnsafeEntry:
            QCOMPARE(zip.ExtractFile("../evil.txt"), QString());
            break;
        case FolderEntry:
            QCOMPARE(zip.ExtractFile("Dossier"), QString());
            break;
        case FullDisk:
            // Writes fail after 1000 bytes, partway through the 100000-byte entry; -1 removes the
            // limit before the checks.
            tlm::zip::testing::failWritesAfter(1000);
            QCOMPARE(zip.ExtractFile("gros.txt"), QString());
            tlm::zip::testing::failWritesAfter(-1);
            // The partly written file does not stay in the work folder.
            QCOMPARE(tree(NativePath(zip.WorkFolder())), QStringList());
            break;
        case SourceMissing:
            QVERIFY(!zip.AddFile("C:\\Src\\absent.txt"));
            break;
        case NotAZip:
            break;
        }
    }
    // The operation keeps its own message, separate from the boxes recorded in the transcript.
    QCOMPARE(zip.Message(), message);
    QCOMPARE(MachineFixture::messages(), box.isEmpty() ? QStringList() : QStringList{box});
}

void TestConteneurZip::craftedEntryWritesNothingOutside()
{
    ForceDirectories("C:\\In");
    QVERIFY(makeRawZip(NativePath("C:\\In") + "/evil.zip",
                       {"ok.txt", "fine", "../escaped.txt", "bad", "../../C/escaped2.txt", "bad"}));
    // Creating the temporary folder now keeps it out of the before/after difference.
    TempFolder(); // the system temporary folder exists before the snapshot
    const QStringList before = tree(m.root());
    QString work;
    {
        TConteneurZip zip;
        work = NativePath(zip.WorkFolder());
        QVERIFY(zip.Open("C:\\In\\evil.zip"));
        // One entry is extracted alone, whatever the others are.
        const QString ok = zip.ExtractFile("ok.txt");
        QCOMPARE(ok, IncludeBackslash(zip.WorkFolder()) + "ok.txt");
        QCOMPARE(MachineFixture::read(ok), QByteArray("fine"));
        QCOMPARE(zip.ExtractFile("../escaped.txt"), QString());
        // Extracting the whole archive fails because of the entries that climb out.
        QVERIFY(!zip.ExtractFolder("", "C:\\Target"));
        QVERIFY(zip.Close());
        QCOMPARE(tree(work), QStringList{"ok.txt"});
    }
    QStringList after = tree(m.root());
    // The target folder of the failed ExtractFolder may be left behind, so it is removed from the
    // comparison; nothing else may differ.
    after.removeAll("C/Target");
    QCOMPARE(after, before);
    // The work folder is deleted with the container.
    QVERIFY(!QFileInfo::exists(work));
}

QTEST_MAIN(TestConteneurZip)
#include "test_conteneurzip.moc"
