/*
 * Tests TSecure: Fermer moves the database files of a folder into one encrypted zip container, and
 * Ouvrir puts them back. Containers are built with the zip layer, checked with an external unzip,
 * or written by a Python helper when entry names must point outside the folder. MessageService
 * records message boxes, so each test compares the exact texts shown. init empties that record
 * before every test. The container password is a setting, and an environment variable present when
 * TSecure is constructed takes its place.
 */
#include "core/Secure.h"
#include "platform/base/Settings.h"
#include "platform/ui/MessageService.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tlm::core;
using tlm::ui::MessageService;
using tlm::zip::OpenMode;
using tlm::zip::ZipArchive;

namespace {

// This is compared verbatim with the recorded box, including the \r breaks and the runs of spaces.
const QString kNotSecured =
    QStringLiteral("La base TELMORA n'est plus sécurisée. Un autre module est peut-être déjà lancé : "
                   "\r\r       - si oui, veuillez le quitter,\r\r       - si non, utilisez le CD d'installation  "
                   "pour resécuriser la base.");

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The test fails on a short write as well as on a failed open.
    QCOMPARE(f.write(data), data.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as empty instead of failing, so tests can compare files that are
    // expected to be absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList listTree(const QString &dir)
{
    QStringList list;
    // Hidden and system entries are included and subfolders are walked, so any stray file shows
    // up. Sorting makes the list independent of directory order.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        list << QDir(dir).relativeFilePath(it.next());
    list.sort();
    return list;
}

QByteArray content(const char *tag, int size)
{
    QByteArray out;
    // Fills the buffer with the tag and the numbers i*7919 mod 1000, then cuts it to size. For i =
    // 0, 1 and 2 the numbers are 0, 919 and 838, so each file gets distinct bytes that can be
    // checked after a round trip.
    for (int i = 0; out.size() < size; ++i)
        out += QByteArray(tag) + QByteArray::number(i * 7919 % 1000) + ';';
    out.truncate(size);
    return out;
}

// A container made directly with the zip layer.
void makeContainer(const QString &dir, const QString &password, const QList<QPair<QString, QByteArray>> &files)
{
    // Files are written into a separate temporary folder and added by relative name, so entry
    // names carry no folder part.
    QTemporaryDir src;
    ZipArchive za;
    za.setPassword(password);
    za.setBaseDirectory(src.path());
    QVERIFY(za.open(QDir(dir).filePath("telmora.zip"), OpenMode::Create));
    for (const auto &[name, data] : files) {
        writeFile(src.filePath(name), data);
        QVERIFY(za.addRelative(name));
    }
    QVERIFY(za.close());
}

QStringList messages()
{
    QStringList texts;
    for (const auto &r : MessageService::transcript()) {
        // A box that is not an error adds a marker line before its text, so a list of expected
        // error texts cannot match if another box type appeared.
        if (r.type != tlm::ui::MsgType::Error)
            texts << QStringLiteral("not an error box");
        texts << r.text;
    }
    return texts;
}

} // namespace

class TestSecure : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Recording is switched on and the transcript emptied before every test, so messages()
        // sees only that test's boxes.
        MessageService::setRecording(true);
        MessageService::clearTranscript();
    }

    void securedFolderRoundTrip()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        const QByteArray gdb = content("gdb", 400000), bak = content("bak", 90000), histo = content("h", 3000);
        writeFile(dir + "/telmora.gdb", gdb);
        writeFile(dir + "/telmora.bak", bak);
        writeFile(dir + "/tlmhisto.gdb", histo);
        // A file that is not a database must stay in the folder untouched.
        writeFile(dir + "/notes.txt", "not a database");

        TSecure secure;
        secure.setBaseDirectory(dir);
        QVERIFY(secure.Fermer());
        // Fermer removed the three database files and left only the container beside the unrelated
        // file.
        QCOMPARE(listTree(dir), (QStringList{"notes.txt", "telmora.zip"}));

        // A standard zip: deflated, encrypted with the suite's password.
        QProcess unzip;
        // The external unzip tests the archive with the default password, which shows it is a
        // standard encrypted zip.
        unzip.start("unzip",
                    {"-P", QString::fromLatin1(tlm::settings::kDefaultContainerPassword), "-t", dir + "/telmora.zip"});
        QVERIFY(unzip.waitForFinished() && unzip.exitCode() == 0);
        ZipArchive za;
        QVERIFY(za.open(dir + "/telmora.zip"));
        QStringList names;
        for (const auto &e : za.entries()) {
            names << e.name;
            QVERIFY(e.encrypted);
            // Method 8 is deflate in the zip format.
            QCOMPARE(e.method, 8);
        }
        QCOMPARE(names, (QStringList{"telmora.gdb", "telmora.bak", "tlmhisto.gdb"}));

        // Ouvrir restores every file byte for byte without showing any message.
        QVERIFY(secure.Ouvrir());
        QCOMPARE(listTree(dir), (QStringList{"notes.txt", "telmora.bak", "telmora.gdb", "tlmhisto.gdb"}));
        QCOMPARE(readFile(dir + "/telmora.gdb"), gdb);
        QCOMPARE(readFile(dir + "/telmora.bak"), bak);
        QCOMPARE(readFile(dir + "/tlmhisto.gdb"), histo);
        QCOMPARE(messages(), QStringList());
    }

    void zipAndDatabaseBothPresent()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        makeContainer(dir, tlm::settings::kDefaultContainerPassword,
                      {{"telmora.gdb", "old database"}, {"tlmhisto.gdb", "old history"}});
        // The container holds older copies while a current database sits beside it, the situation
        // the not-secured message describes.
        writeFile(dir + "/telmora.gdb", "current database");
        const QByteArray zipBefore = readFile(dir + "/telmora.zip");

        TSecure secure;
        secure.setBaseDirectory(dir);
        // Ouvrir refuses rather than overwrite the current database, and leaves the container and
        // the file as they were.
        QVERIFY(!secure.Ouvrir());
        QCOMPARE(messages(), QStringList{kNotSecured});
        QCOMPARE(readFile(dir + "/telmora.zip"), zipBefore);
        QCOMPARE(readFile(dir + "/telmora.gdb"), QByteArray("current database"));

        // Fermer replaces the entry of the same name and keeps the others.
        MessageService::clearTranscript();
        // Fermer replaces only the entry of the same name, so the history entry from the old
        // container comes back on the next Ouvrir.
        QVERIFY(secure.Fermer());
        QCOMPARE(listTree(dir), QStringList{"telmora.zip"});
        QVERIFY(secure.Ouvrir());
        QCOMPARE(readFile(dir + "/telmora.gdb"), QByteArray("current database"));
        QCOMPARE(readFile(dir + "/tlmhisto.gdb"), QByteArray("old history"));
        QCOMPARE(messages(), QStringList());
    }

    void emptyOrUnsetFolder()
    {
        QTemporaryDir tmp;
        TSecure secure;
        // With no base directory set, both calls fail without showing any message.
        QVERIFY(!secure.Ouvrir());
        QVERIFY(!secure.Fermer());
        QCOMPARE(messages(), QStringList());

        secure.setBaseDirectory(tmp.path());
        // An empty folder has nothing to secure, so Fermer fails silently while Ouvrir reports
        // that the database cannot be found.
        QVERIFY(!secure.Fermer());
        QCOMPARE(messages(), QStringList());
        QVERIFY(!secure.Ouvrir());
        QCOMPARE(messages(), QStringList{"La base TELMORA est introuvable"});
        QCOMPARE(listTree(tmp.path()), QStringList());
    }

    // Containers that cannot be opened leave the folder secured: no database
    // file out, the container whole, nothing written outside the folder.
    void failedUnsecuringLeavesFolderSecured_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("craftedEntry");
        // An empty crafted name selects a normal container with a wrong password. The other rows
        // add a second entry whose name leads out of the folder.
        QTest::newRow("wrong password") << "autre#-7"
                                        << "";
        QTest::newRow("entry outside the folder") << QString(tlm::settings::kDefaultContainerPassword) << "../x";
        QTest::newRow("absolute entry") << QString(tlm::settings::kDefaultContainerPassword) << "/tmp/telmora-x";
    }
    void failedUnsecuringLeavesFolderSecured()
    {
        QFETCH(QString, password);
        QFETCH(QString, craftedEntry);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("data");
        QDir().mkpath(dir);
        if (craftedEntry.isEmpty()) {
            makeContainer(dir, password,
                          {{"telmora.gdb", content("gdb", 50000)}, {"telmora.bak", content("bak", 50000)}});
        } else {
            // python3's zipfile stores the crafted name as given.
            QProcess py;
            // The helper script is found under the source folder named by an environment variable.
            // Its arguments are the archive path, then each entry as a name followed by its
            // content.
            py.start("python3", {qEnvironmentVariable("TELMORA_SOURCE_DIR") + "/tests/fixtures/make_raw_zip.py",
                                 dir + "/telmora.zip", "telmora.gdb", "db", craftedEntry, "escaped"});
            QVERIFY(py.waitForFinished() && py.exitCode() == 0);
        }
        const QByteArray zipBefore = readFile(dir + "/telmora.zip");

        TSecure secure;
        secure.setBaseDirectory(dir);
        QVERIFY(!secure.Ouvrir());
        QCOMPARE(messages(), QStringList{"La désécurisation a échouée"});
        // The listing is taken one level above the data folder, so a file escaping with ../ would
        // show up next to it.
        QCOMPARE(listTree(tmp.path()), (QStringList{"data", "data/telmora.zip"}));
        QCOMPARE(readFile(dir + "/telmora.zip"), zipBefore);
        // The row with the absolute name must not have created its target either.
        QVERIFY(!QFileInfo::exists("/tmp/telmora-x"));
    }

    void failedSecuringKeepsDatabaseAndContainer()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        // A container that is not a zip makes securing fail, and neither file may be changed or
        // removed.
        writeFile(dir + "/telmora.zip", "this is not a zip archive");
        writeFile(dir + "/telmora.gdb", "database");
        TSecure secure;
        secure.setBaseDirectory(dir);
        QVERIFY(!secure.Fermer());
        QCOMPARE(messages(), QStringList{"La sécurisation a échouée"});
        QCOMPARE(listTree(dir), (QStringList{"telmora.gdb", "telmora.zip"}));
        QCOMPARE(readFile(dir + "/telmora.zip"), QByteArray("this is not a zip archive"));
        QCOMPARE(readFile(dir + "/telmora.gdb"), QByteArray("database"));
    }

    void passwordIsASetting()
    {
        QTemporaryDir tmp;
        qputenv("TELMORA_CONTAINER_PASSWORD", "site-secret");
        TSecure secure;
        // The variable is read at construction: unsetting it afterwards leaves this instance
        // unchanged, while a new TSecure gets the built-in default.
        qunsetenv("TELMORA_CONTAINER_PASSWORD");
        QCOMPARE(secure.password(), QStringLiteral("site-secret"));
        QCOMPARE(TSecure().password(), QStringLiteral("pumax#-6"));
        secure.setBaseDirectory(tmp.path());
        writeFile(tmp.filePath("telmora.gdb"), "db");
        QVERIFY(secure.Fermer());
        // The container opens with the configured password and not with the default one.
        QVERIFY(tlm::zip::testArchive(tmp.filePath("telmora.zip"), "site-secret"));
        QVERIFY(!tlm::zip::testArchive(tmp.filePath("telmora.zip"), "pumax#-6"));
    }
};

QTEST_GUILESS_MAIN(TestSecure)
#include "test_secure.moc"
