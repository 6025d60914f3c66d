/*
 * Tests ZipArchive, GrowingFileDeflater, verifyCopies, testArchive and safeEntryPath, and checks
 * their archives against the unzip, zipinfo and zip tools run as child processes. A python3
 * fixture under TELMORA_SOURCE_DIR builds archives whose entry names are stored as given. The
 * helpers write and read files, make repeatable compressible data, run a process with its output
 * merged, and list a tree so each test can prove nothing was written. The Failure values select
 * the rows of the messages test.
 */
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace tlm::zip;

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    // Creates any missing parent folders first, so nested paths like docs/sub/b.txt can be written
    // directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failing QVERIFY returns from this helper only; the failure is recorded and the calling
    // test carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text-like data that compresses, with some noise.
QByteArray sampleData(int size)
{
    QByteArray out;
    // The fixed seed gives the same bytes on every run.
    QRandomGenerator rng(42);
    // Whole lines are appended until the size is reached, then the excess is cut, so the result is
    // exactly size bytes.
    while (out.size() < size)
        out += "ELENOM=" + QByteArray::number(rng.bounded(100000)) + ";PNUM=" + QByteArray::number(rng.bounded(1000)) +
               "\n";
    out.truncate(size);
    return out;
}

struct Run
{
    int code;
    QString out;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A timeout gives code -1, and so does a crash, through the exit status check below.
    if (!p.waitForFinished(60000))
        return {-1, {}};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// Builds a zip with entry names stored verbatim (python3's zipfile).
void makeRawZip(const QString &out, const QStringList &namesAndContents)
{
    // The list alternates entry name and content, and is passed after the output path.
    const QString script =
        qEnvironmentVariable("TELMORA_SOURCE_DIR") + QLatin1String("/tests/fixtures/make_raw_zip.py");
    const Run r = run(QStringLiteral("python3"), QStringList{script, out} + namesAndContents);
    QVERIFY2(r.code == 0, qPrintable(r.out));
}

QStringList listTree(const QString &dir)
{
    QStringList list;
    // Hidden and System make dot files and links show up too, so a stray file of any kind makes
    // the comparison fail.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        list << QDir(dir).relativeFilePath(it.next());
    // Sorted so comparisons do not depend on iteration order.
    list.sort();
    return list;
}

const QString kPassword = QStringLiteral("pw#-6x");

enum Failure {
    WrongPassword,
    NoPassword,
    UnsafeEntry,
    MissingFile,
    NotAZip,
    FullDisk,
    MissingEntry
};

} // namespace

class TestZipArchive : public QObject
{
    Q_OBJECT

private slots:
    // A file compressed while another thread still writes it, in pieces with
    // pauses between them, is stored as it ends up; Info-ZIP reads it, and
    // the copy checks against the file. With a password too.
    void fileCompressedWhileWritten_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << kPassword;
    }
    void fileCompressedWhileWritten()
    {
        QFETCH(QString, password);
        QTemporaryDir tmp;
        const QString base = tmp.filePath("work");
        QDir().mkpath(base);
        const QString gbk = base + "/telmora.gbk";
        const QByteArray data = sampleData(3 * 1024 * 1024 + 17);
        // The deflater is created before the file exists and follows the file as it grows.
        GrowingFileDeflater deflater(gbk, tmp.filePath("telmora.gbk.z"));
        std::thread writer([&] {
            QThread::msleep(30); // the file does not exist yet when the compression starts
            QFile f(gbk);
            if (!f.open(QIODevice::WriteOnly))
                return;
            // 3 MiB + 17 is 3145745 bytes, written as ten 300000-byte pieces and a final one of
            // 145745, each flushed before a pause.
            for (qsizetype at = 0; at < data.size(); at += 300000) {
                f.write(data.mid(at, 300000));
                f.flush();
                QThread::msleep(3);
            }
        });
        // The writer is joined before finish(true). The argument tells finish whether the writer
        // succeeded; with false it returns false and sets no error text.
        writer.join();
        QVERIFY2(deflater.finish(true), qPrintable(deflater.errorString()));
        const DeflatedFile &done = deflater.result();
        QCOMPARE(done.size, data.size());
        // The sample lines compress to less than half their size.
        QVERIFY(done.compressedSize < data.size() / 2);

        writeFile(base + "/iNFO.TXT", "[PARAMS_INSTALL]\r\nNOMAPP=TELMORA\r\n");
        const QString zipPath = tmp.filePath("image.zip");
        ZipArchive za;
        za.setPassword(password);
        za.setBaseDirectory(base);
        QVERIFY(za.open(zipPath, OpenMode::Truncate));
        // The stream already compressed by the deflater is stored under the given name without
        // being compressed again.
        QVERIFY2(za.addDeflated(done, "telmora.gbk"), qPrintable(za.errorString()));
        QVERIFY(za.addRelative("iNFO.TXT"));
        QVERIFY2(za.close(), qPrintable(za.errorString()));

        // unzip needs a value after -P; when the archive has no password, any value does.
        const Run t = run("unzip", {"-P", password.isEmpty() ? QString("x") : password, "-t", zipPath});
        QVERIFY2(t.code == 0, qPrintable(t.out));
        QVERIFY(za.open(zipPath));
        const ZipEntry e = za.entries().value(za.indexOf("telmora.gbk"));
        // Traditional zip encryption adds a 12-byte header to each entry, so the encrypted size is
        // the deflater's size plus 12.
        QCOMPARE(e.compressedSize - (password.isEmpty() ? 0 : 12), done.compressedSize); // stored as it was
        za.discard();
        QString error;
        // Without a password the entries are compared with their files; with one, only the
        // archive's integrity is tested.
        if (password.isEmpty())
            QVERIFY2(verifyCopies(zipPath, base, &error), qPrintable(error));
        else
            QVERIFY2(testArchive(zipPath, password, &error), qPrintable(error));
        const QString out = tmp.filePath("out");
        QDir().mkpath(out);
        za.setPassword(password);
        QVERIFY(za.open(zipPath));
        QVERIFY2(za.extractAll(out), qPrintable(za.errorString()));
        QCOMPARE(readFile(out + "/telmora.gbk"), data);
    }

    // A writer that fails, or never makes its file, leaves no stream to store.
    void fileWhoseWriterFailed()
    {
        QTemporaryDir tmp;
        const QString gbk = tmp.filePath("telmora.gbk");
        {
            GrowingFileDeflater never(gbk, tmp.filePath("a.z"));
            // The file never appears, so finish fails with a "fichier introuvable" message.
            QVERIFY(!never.finish(true));
            QVERIFY(never.errorString().contains("fichier introuvable"));
        }
        writeFile(gbk, sampleData(100000));
        GrowingFileDeflater failed(gbk, tmp.filePath("b.z"));
        QVERIFY(!failed.finish(false));
        QVERIFY(failed.errorString().isEmpty());
        // Dropped while it follows the file: it stops without a word.
        GrowingFileDeflater dropped(gbk, tmp.filePath("c.z"));
    }

    // The copy check finds an entry that differs from its file, a file gone,
    // and a damaged archive.
    void copiesChecked()
    {
        QTemporaryDir tmp;
        const QString base = tmp.filePath("work");
        writeFile(base + "/telmora.gbk", sampleData(200000));
        writeFile(base + "/iNFO.TXT", "NOMAPP=TELMORA");
        const QString zipPath = tmp.filePath("image.zip");
        ZipArchive za;
        za.setBaseDirectory(base);
        QVERIFY(za.open(zipPath, OpenMode::Truncate));
        QVERIFY(za.addRelative("telmora.gbk") && za.addRelative("iNFO.TXT"));
        QVERIFY(za.close());
        QString error;
        QVERIFY2(verifyCopies(zipPath, base, &error), qPrintable(error));

        // The new text has the same 14 characters of length, so the change is caught by content,
        // not by size.
        writeFile(base + "/iNFO.TXT", "NOMAPP=AUTRE!!");
        QVERIFY(!verifyCopies(zipPath, base, &error));
        QCOMPARE(error, QString("iNFO.TXT: copie différente du fichier d'origine"));
        QVERIFY(QFile::remove(base + "/iNFO.TXT"));
        QVERIFY(!verifyCopies(zipPath, base, &error));
        // Once the file is deleted, the error says the original cannot be read.
        QCOMPARE(error, QString("iNFO.TXT: fichier d'origine illisible"));

        writeFile(base + "/iNFO.TXT", "NOMAPP=TELMORA");
        QByteArray bytes = readFile(zipPath);
        // telmora.gbk is the first and largest entry, so the byte flipped in the middle of the
        // archive falls inside its compressed data.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55); // inside the compressed image
        writeFile(zipPath, bytes);
        QVERIFY(!verifyCopies(zipPath, base, &error));
        QVERIFY2(error.startsWith("telmora.gbk"), qPrintable(error));
    }

    void encryptedDeflatedArchiveReadByInfoZip()
    {
        QTemporaryDir tmp;
        const QString base = tmp.filePath("base");
        writeFile(base + "/telmora.gdb", sampleData(300000));
        writeFile(base + "/docs/a.txt", "alpha");
        writeFile(base + "/docs/sub/b.txt", sampleData(5000));
        const QString zipPath = tmp.filePath("c.zip");

        ZipArchive za;
        za.setPassword(kPassword);
        za.setBaseDirectory(base);
        QVERIFY(za.open(zipPath, OpenMode::Create));
        QVERIFY2(za.addRelative("telmora.gdb"), qPrintable(za.errorString()));
        QVERIFY2(za.addFolder("docs"), qPrintable(za.errorString()));
        // A missing file makes addRelative fail, but the archive can still be closed.
        QVERIFY(!za.addRelative("absent.gdb"));
        QVERIFY2(za.close(), qPrintable(za.errorString()));

        const Run t = run("unzip", {"-P", kPassword, "-t", zipPath});
        QVERIFY2(t.code == 0, qPrintable(t.out));
        QVERIFY(t.out.contains("No errors detected"));
        QVERIFY(run("unzip", {"-P", "wrong", "-t", zipPath}).code != 0);
        const Run info = run("zipinfo", {"-v", zipPath});
        QCOMPARE(info.code, 0);
        // Three file entries (telmora.gdb, a.txt and b.txt) are each deflated and encrypted;
        // folder entries are not counted.
        QCOMPARE(info.out.count("compression method:                             deflated"), 3);
        QCOMPARE(info.out.count("file security status:                           encrypted"), 3);

        // Our own listing agrees.
        QVERIFY(za.open(zipPath));
        const auto entries = za.entries();
        QStringList names;
        for (const ZipEntry &e : entries) {
            names << e.name;
            if (!e.isDirectory) {
                QVERIFY(e.encrypted);
                // Method 8 is deflate.
                QCOMPARE(e.method, 8);
            }
        }
        // Folder entries are listed before the files they contain.
        QCOMPARE(names, (QStringList{"telmora.gdb", "docs/", "docs/sub/", "docs/a.txt", "docs/sub/b.txt"}));
        QCOMPARE(entries[0].size, 300000);
        QVERIFY(entries[0].compressedSize < 300000);
        QVERIFY(!testArchive(zipPath, "wrong"));
        QVERIFY(testArchive(zipPath, kPassword));
    }

    void extractionKeepsTimesAndReadsInfoZipArchives()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("src");
        writeFile(src + "/f.bin", sampleData(70000));
        writeFile(src + "/d/g.txt", "gamma");
        const QDateTime when(QDate(2020, 5, 17), QTime(10, 31, 42));
        for (const char *f : {"/f.bin", "/d/g.txt"}) {
            QFile file(src + f);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        }
        // One archive of ours, one of Info-ZIP's, same password.
        const QString ours = tmp.filePath("ours.zip");
        ZipArchive za;
        za.setPassword(kPassword);
        za.setBaseDirectory(src);
        QVERIFY(za.open(ours, OpenMode::Create));
        // With no argument, the whole base directory is added.
        QVERIFY(za.addFolder());
        QVERIFY(za.close());
        const QString theirs = tmp.filePath("theirs.zip");
        QProcess zip;
        zip.setWorkingDirectory(src);
        // zip runs inside src with ".", so its entry names are relative to src like ours.
        zip.start("zip", {"-q", "-r", "-P", kPassword, theirs, "."});
        QVERIFY(zip.waitForFinished() && zip.exitCode() == 0);

        for (const QString &archive : {ours, theirs}) {
            const QString out = tmp.filePath("out-" + QFileInfo(archive).baseName());
            QDir().mkpath(out);
            ZipArchive reader;
            reader.setPassword(kPassword);
            QVERIFY(reader.open(archive));
            QStringList written;
            QVERIFY2(reader.extractAll(out, &written), qPrintable(reader.errorString()));
            // Only the two files count as written; the folder d does not.
            QCOMPARE(written.size(), 2);
            QCOMPARE(readFile(out + "/f.bin"), readFile(src + "/f.bin"));
            QCOMPARE(readFile(out + "/d/g.txt"), QByteArray("gamma"));
            // Zip time stamps have two-second resolution; 42 seconds is even, so the time comes
            // back exactly.
            QCOMPARE(QFileInfo(out + "/f.bin").lastModified(), when);
            QCOMPARE(QFileInfo(out + "/d/g.txt").lastModified(), when);
        }
        // Info-ZIP sees the time we stored.
        const Run l = run("unzip", {"-l", ours});
        // Either of two date layouts in unzip's listing is accepted.
        QVERIFY2(l.out.contains("2020-05-17 10:31") || l.out.contains("05-17-2020 10:31"), qPrintable(l.out));
    }

    void wrongPasswordLeavesNothing()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("src");
        writeFile(src + "/a.gdb", sampleData(100000));
        writeFile(src + "/sub/b.bak", sampleData(200000));
        const QString archive = tmp.filePath("a.zip");
        ZipArchive za;
        za.setPassword(kPassword);
        za.setBaseDirectory(src);
        QVERIFY(za.open(archive, OpenMode::Create) && za.addFolder() && za.close());

        // Every wrong password of a batch must fail, even one passing the
        // one-byte header check of the traditional encryption.
        const QString out = tmp.filePath("out");
        QDir().mkpath(out);
        // Forty wrong passwords make it likely that at least one passes the one-byte header check;
        // each must still fail and leave the output folder empty.
        for (int i = 0; i < 40; ++i) {
            ZipArchive reader;
            reader.setPassword("wrong" + QString::number(i));
            QVERIFY(reader.open(archive));
            QVERIFY(!reader.extractAll(out));
            QVERIFY(!reader.errorString().isEmpty());
            QCOMPARE(listTree(out), QStringList());
        }
    }

    // What the user reads when the zip layer fails, accents included. "%1"
    // stands for the test's folder.
    void messages_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << int(WrongPassword) << "secret.txt: mot de passe incorrect";
        QTest::newRow("no password") << int(NoPassword) << "secret.txt: mot de passe requis";
        QTest::newRow("unsafe entry") << int(UnsafeEntry) << "../evil.txt: nom d'entrée refusé";
        QTest::newRow("unreadable file") << int(MissingFile) << "%1/absent.txt: fichier introuvable";
        QTest::newRow("not a zip") << int(NotAZip) << "%1/faux.zip: ce n'est pas un fichier zip";
        QTest::newRow("full disk") << int(FullDisk) << "%1/out/gros.txt: disque plein";
        QTest::newRow("entry absent") << int(MissingEntry) << "autre.txt: entrée introuvable";
    }
    void messages()
    {
        QFETCH(int, failure);
        QFETCH(QString, text);
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        // %1 becomes this run's temporary folder.
        if (text.contains("%1"))
            text = text.arg(dir);
        const QString out = dir + "/out";
        QDir().mkpath(out);
        const QString archive = dir + "/a.zip";
        writeFile(dir + "/secret.txt", sampleData(5000));
        writeFile(dir + "/gros.txt", sampleData(300000));
        {
            ZipArchive za;
            // Only the password rows build an encrypted archive.
            if (failure == WrongPassword || failure == NoPassword)
                za.setPassword(kPassword);
            QVERIFY(za.open(archive, OpenMode::Create));
            QVERIFY(za.addFile(dir + "/secret.txt", "secret.txt"));
            QVERIFY(za.addFile(dir + "/gros.txt", "gros.txt"));
            QVERIFY(za.close());
        }
        ZipArchive za;
        QStringList texts;
        switch (Failure(failure)) {
        case WrongPassword:
            // The traditional encryption checks one byte of its header: one wrong
            // password in 256 passes it and fails later, on the content. Of two
            // wrong passwords, one is told as such.
            for (const char *wrong : {"faux", "autre"}) {
                za.setPassword(wrong);
                QVERIFY(za.open(archive));
                QVERIFY(!za.extractEntry("secret.txt", out));
                texts << za.errorString();
            }
            QVERIFY2(texts.contains(text), qPrintable(texts.join(" / ")));
            QCOMPARE(listTree(out), QStringList());
            // This case checks its own message and leaves here, skipping the common checks at the
            // end.
            return;
        case NoPassword:
            QVERIFY(za.open(archive));
            QVERIFY(!za.extractAll(out));
            break;
        case UnsafeEntry:
            // The fixture replaces the archive. ok.txt comes before ../evil.txt, and a failure
            // must still leave ok.txt unwritten.
            makeRawZip(archive, {"ok.txt", "ok", "../evil.txt", "evil"});
            QVERIFY(za.open(archive));
            QVERIFY(!za.extractAll(out));
            break;
        case MissingFile:
            QVERIFY(za.open(archive));
            // Adding a file that does not exist fails with a message naming its full path.
            QVERIFY(!za.addFile(dir + "/absent.txt", "absent.txt"));
            break;
        case NotAZip:
            writeFile(dir + "/faux.zip", "ceci n'est pas une archive zip, loin de là");
            QVERIFY(!za.open(dir + "/faux.zip"));
            break;
        case FullDisk:
            QVERIFY(za.open(archive));
            // Writes are made to fail after a set amount so extracting the 300000-byte gros.txt
            // reports a full disk; -1 turns the limit off again.
            testing::failWritesAfter(100000);
            QVERIFY(!za.extractAll(out));
            testing::failWritesAfter(-1);
            break;
        case MissingEntry:
            QVERIFY(za.open(archive));
            QVERIFY(!za.extractEntry("autre.txt", out));
            break;
        }
        // Every other case must give exactly the expected text, accents included.
        QCOMPARE(za.errorString(), text);
        QCOMPARE(listTree(out), QStringList()); // a failure leaves nothing behind
    }

    // One entry is read and checked alone: another entry, unsafe or damaged,
    // does not stop it.
    void extractOneEntry()
    {
        QTemporaryDir tmp;
        const QString archive = tmp.filePath("pack.zip");
        // The pairs give an unsafe ../x, a file Bin/Telmora.inf, and a folder entry Bin/ with
        // empty content.
        makeRawZip(archive, {"../x", "evil", "Bin/Telmora.inf", "[Application]", "Bin/", ""});
        const QString out = tmp.filePath("out");
        QDir().mkpath(out);
        ZipArchive za;
        QVERIFY(za.open(archive));
        QString written;
        // The lookup ignores case and reads a backslash as a folder separator, while the written
        // path keeps the stored name.
        QVERIFY2(za.extractEntry("bin\\TELMORA.INF", out, &written), qPrintable(za.errorString()));
        QCOMPARE(written, out + "/Bin/Telmora.inf");
        QCOMPARE(readFile(written), QByteArray("[Application]"));
        QCOMPARE(listTree(out), (QStringList{"Bin", "Bin/Telmora.inf"}));
        QVERIFY(!za.extractEntry("../x", out, &written));
        QCOMPARE(za.errorString(), QStringLiteral("../x: nom d'entrée refusé"));
        // Extracting a folder entry succeeds and sets the written path to empty.
        QVERIFY(za.extractEntry("Bin/", out, &written)); // a folder entry writes no file
        QCOMPARE(written, QString());
        // Nothing from ../x was written beside out.
        QCOMPARE(listTree(tmp.path()), (QStringList{"out", "out/Bin", "out/Bin/Telmora.inf", "pack.zip"}));
    }

    void replacingAnEntry()
    {
        QTemporaryDir tmp;
        const QString archive = tmp.filePath("c.zip");
        writeFile(tmp.filePath("one"), "first version");
        writeFile(tmp.filePath("two"), "second, longer version");
        writeFile(tmp.filePath("other"), "kept");
        ZipArchive za;
        za.setPassword(kPassword);
        QVERIFY(za.open(archive, OpenMode::Create));
        QVERIFY(za.addFile(tmp.filePath("one"), "TELMORA.GDB"));
        QVERIFY(za.addFile(tmp.filePath("other"), "tlmhisto.gdb"));
        QVERIFY(za.close());

        // Opening with Create keeps the existing entries, and adding telmora.gdb replaces
        // TELMORA.GDB because names are matched without case.
        QVERIFY(za.open(archive, OpenMode::Create));
        QVERIFY(za.addFile(tmp.filePath("two"), "telmora.gdb"));
        QVERIFY(za.close());

        QVERIFY(za.open(archive));
        const auto entries = za.entries();
        QCOMPARE(entries.size(), 2);
        // The replaced entry keeps first place and takes the new spelling of the name.
        QCOMPARE(za.indexOf("TELMORA.gdb"), entries[0].index);
        QCOMPARE(entries[0].name, QStringLiteral("telmora.gdb"));
        QCOMPARE(entries[0].size, qint64(strlen("second, longer version")));
        const QString out = tmp.filePath("out");
        QDir().mkpath(out);
        QVERIFY(za.extractAll(out));
        QCOMPARE(readFile(out + "/telmora.gdb"), QByteArray("second, longer version"));
        QCOMPARE(readFile(out + "/tlmhisto.gdb"), QByteArray("kept"));
    }

    void progressAndCancel()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("src");
        writeFile(src + "/a.gdb", sampleData(3000000));
        writeFile(src + "/b.gdb", sampleData(1000000));
        const QString archive = tmp.filePath("c.zip");
        writeFile(archive, "previous container");

        // Cancelled while writing: the previous file is untouched.
        ZipArchive za;
        za.setBaseDirectory(src);
        // The callback returns false once the fraction reaches 0.3, which cancels the work.
        za.setProgress([](double f) { return f < 0.3; });
        QVERIFY(za.open(archive, OpenMode::Truncate));
        QVERIFY(za.addFolder());
        // A cancelled close fails and the earlier file keeps its bytes.
        QVERIFY(!za.close());
        QVERIFY(za.wasCancelled());
        QCOMPARE(readFile(archive), QByteArray("previous container"));

        QList<double> seen;
        za.setProgress([&seen](double f) {
            seen << f;
            return true;
        });
        QVERIFY(za.open(archive, OpenMode::Truncate));
        QVERIFY(za.addFolder());
        QVERIFY2(za.close(), qPrintable(za.errorString()));
        QVERIFY(!seen.isEmpty());

        // Reading: fractions grow to 1; a cancel part-way leaves nothing.
        const QString out = tmp.filePath("out");
        QDir().mkpath(out);
        seen.clear();
        QVERIFY(za.open(archive));
        QVERIFY(za.extractAll(out));
        // The fractions never go down and end exactly at 1.0.
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        QCOMPARE(seen.last(), 1.0);
        const QString out2 = tmp.filePath("out2");
        QDir().mkpath(out2);
        // Cancelling at half leaves the second output folder empty.
        za.setProgress([](double f) { return f < 0.5; });
        QVERIFY(!za.extractAll(out2));
        QVERIFY(za.wasCancelled());
        QCOMPARE(listTree(out2), QStringList());
    }

    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<QString>("relative");
        QTest::newRow("plain") << "telmora.gdb" << true << "telmora.gdb";
        // Backslashes are read as separators, and "." parts and doubled slashes are dropped.
        QTest::newRow("windows folders") << "a\\b\\c.txt" << true << "a/b/c.txt";
        QTest::newRow("dot and doubled") << "./a//b" << true << "a/b";
        QTest::newRow("parent") << "../x" << false << "";
        // A ".." that climbs above the top is refused even after a folder part.
        QTest::newRow("parent inside") << "a/../../x" << false << "";
        QTest::newRow("windows parent") << "a\\..\\..\\x" << false << "";
        QTest::newRow("absolute") << "/etc/x" << false << "";
        QTest::newRow("windows absolute") << "\\x" << false << "";
        // A drive prefix is refused with or without a separator after it.
        QTest::newRow("drive") << "C:x" << false << "";
        QTest::newRow("drive root") << "c:\\x" << false << "";
        // Names with nothing left after cleaning are refused.
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("only dots") << "./" << false << "";
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QFETCH(QString, relative);
        QString rel;
        // The relative path is only compared when the name is accepted.
        QCOMPARE(safeEntryPath(name, &rel), safe);
        if (safe)
            QCOMPARE(rel, relative);
    }

    void craftedEntriesWriteNothingOutside_data()
    {
        QTest::addColumn<QStringList>("entries");
        // Entries alternate name and content.
        QTest::newRow("parent") << QStringList{"ok.txt", "ok", "../x", "evil"};
        QTest::newRow("deep parent") << QStringList{"a/b", "ok", "a/../../x", "evil"};
        QTest::newRow("windows parent") << QStringList{"..\\x", "evil"};
        QTest::newRow("absolute") << QStringList{"ok.txt", "ok", "/x", "evil"};
        QTest::newRow("drive") << QStringList{"C:\\x", "evil"};
    }
    void craftedEntriesWriteNothingOutside()
    {
        QFETCH(QStringList, entries);
        QTemporaryDir tmp;
        const QString target = tmp.filePath("data");
        QDir().mkpath(target);
        const QString archive = tmp.filePath("crafted.zip");
        makeRawZip(archive, entries);
        ZipArchive za;
        QVERIFY(za.open(archive));
        QVERIFY(!za.extractAll(target));
        // Only the archive and the target folder exist at the top of the temporary folder.
        QCOMPARE(listTree(tmp.path()), (QStringList{"crafted.zip", "data"}));
    }

    void windowsSeparatorsReadAsFolders()
    {
        QTemporaryDir tmp;
        const QString archive = tmp.filePath("w.zip");
        makeRawZip(archive, {"dir\\sub\\f.txt", "content", "top.txt", "t"});
        ZipArchive za;
        QVERIFY(za.open(archive));
        // Backslashes in stored names are shown as slashes.
        QCOMPARE(za.entries().first().name, QStringLiteral("dir/sub/f.txt"));
        const QString out = tmp.filePath("out");
        QDir().mkpath(out);
        QVERIFY2(za.extractAll(out), qPrintable(za.errorString()));
        QCOMPARE(readFile(out + "/dir/sub/f.txt"), QByteArray("content"));
    }

    void linksAreNeverFollowedOut()
    {
        QTemporaryDir tmp;
        const QString target = tmp.filePath("data");
        const QString outside = tmp.filePath("outside");
        QDir().mkpath(target);
        QDir().mkpath(outside);
        writeFile(outside + "/victim", "untouched");
        // Symbolic links inside the target point to a folder and to a file outside it.
        QVERIFY(QFile::link(outside, target + "/dirlink"));
        QVERIFY(QFile::link(outside + "/victim", target + "/filelink"));

        // Through a folder link: refused, nothing written outside.
        const QString viaDir = tmp.filePath("viadir.zip");
        makeRawZip(viaDir, {"dirlink/new", "evil"});
        ZipArchive za;
        QVERIFY(za.open(viaDir));
        QVERIFY(!za.extractAll(target));
        // The extraction through the folder link is refused, and the outside folder still holds
        // only victim.
        QCOMPARE(listTree(outside), QStringList{"victim"});

        // Onto a file link: the link is replaced, its target is left alone.
        const QString onFile = tmp.filePath("onfile.zip");
        makeRawZip(onFile, {"filelink", "new content"});
        QVERIFY(za.open(onFile));
        QVERIFY2(za.extractAll(target), qPrintable(za.errorString()));
        QCOMPARE(readFile(outside + "/victim"), QByteArray("untouched"));
        // The link is replaced by a regular file, and the file it pointed to is left alone.
        QVERIFY(!QFileInfo(target + "/filelink").isSymLink());
        QCOMPARE(readFile(target + "/filelink"), QByteArray("new content"));
    }
};

// The zip tests need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "test_ziparchive.moc"
