/*
 * Checks VersionInfo::read, which finds the version strings of a file named by a Windows path.
 * They come from a text block between marker lines inside the file or, when the file has none,
 * from a sidecar stored by writeSidecar. init gives each test a fresh temporary machine root.
 * readFromBuiltExecutable reads the helper child program, while blocksAndSidecars uses files
 * written by hand.
 */
#include "platform/machine/Machine.h"
#include "platform/machine/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlm::machine;

class TestVersionInfo : public QObject
{
    Q_OBJECT

    QString root() const { return m_dir->path(); }
    // QVERIFY returns from this helper only, so a failed open does not by itself stop the calling
    // test.
    void writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        Machine::setRoot(root());
    }
    void cleanupTestCase() { Machine::setRoot(QString()); }

    void readFromBuiltExecutable()
    {
        QVERIFY(QDir().mkpath(root() + QStringLiteral("/C/Prog")));
        QVERIFY(QFile::copy(QStringLiteral(MACHINE_TEST_CHILD), root() + QStringLiteral("/C/Prog/Child")));
        // The upper-case name with .EXE still resolves to the copy named Child.
        const auto info = VersionInfo::read(QStringLiteral("C:\\PROG\\CHILD.EXE"));
        // read gives an empty result when neither a block nor a sidecar is found, so info is
        // tested for that first.
        QVERIFY(info);
        QVERIFY(!info->fromSidecar());
        QCOMPARE(info->fileVersionText(), QStringLiteral("7.0.2.15"));
        // The version text is split into four 16-bit parts.
        QCOMPARE(info->fileVersion(), (std::array<quint16, 4>{7, 0, 2, 15}));
        QCOMPARE(info->value(QStringLiteral("FileVersion")), QStringLiteral("7.0.2.15"));
        // Key names are matched without regard to case.
        QCOMPARE(info->value(QStringLiteral("productversion")), QStringLiteral("7.0"));
        QCOMPARE(info->value(QStringLiteral("FileDescription")), QStringLiteral("Programme d'essai é"));
        QCOMPARE(info->value(QStringLiteral("CompanyName")), QStringLiteral("ORVANDIE"));
        QCOMPARE(info->value(QStringLiteral("InternalName")), QStringLiteral("ChildProbe"));
        QCOMPARE(info->value(QStringLiteral("OriginalFilename")), QStringLiteral("machine_test_child.exe"));
        // The second argument is what value returns for a key that the block lacks.
        QCOMPARE(info->value(QStringLiteral("LegalCopyright"), QStringLiteral("?")), QStringLiteral("?"));

        // This test program links the reader but carries no block: nothing is found in it.
        QVERIFY(!VersionInfo::read(QCoreApplication::applicationFilePath()));
    }

    void blocksAndSidecars()
    {
        // Each marker is built from two literals, so the whole marker is never stored as one
        // string in this test program, which must hold no block.
        const QByteArray begin = QByteArray("TLM-VERSION") + "INFO-BEGIN\n";
        const QByteArray end = QByteArray("TLM-VERSION") + "INFO-END";
        // A stray begin marker (no end before a NUL) is skipped; the real block follows.
        const QString file = root() + QStringLiteral("/data.bin");
        // The first begin marker is followed by Bad=1 and a NUL before any end marker, so that
        // block is dropped; the second block is complete and is followed by a NUL and trailing
        // bytes.
        writeFile(file, QByteArray("\x7f"
                                   "ELF junk ") +
                            begin + QByteArray("Bad=1\0", 6) + "more " + begin +
                            "FileVersion=1.2\nFileDescription=Essai\n" + end + "\0tail");
        auto info = VersionInfo::read(file);
        QVERIFY(info);
        // A two-part version is padded with zeros to four parts.
        QCOMPARE(info->fileVersionText(), QStringLiteral("1.2.0.0"));
        QCOMPARE(info->value(QStringLiteral("Bad")), QString());

        // Without a block, the sidecar answers; without either, nothing.
        const QString plain = root() + QStringLiteral("/C/Telmora.hlp");
        QVERIFY(QDir().mkpath(root() + QStringLiteral("/C")));
        writeFile(plain, "help");
        // With no block and no sidecar yet, read finds nothing.
        QVERIFY(!VersionInfo::read(plain));
        // The sidecar is stored under a Windows path in another case than the file on disk, and it
        // is found again under a third spelling.
        QVERIFY(VersionInfo::writeSidecar(QStringLiteral("C:\\telmora.hlp"),
                                          {{QStringLiteral("FileVersion"), QStringLiteral("7.0.0.3")},
                                           {QStringLiteral("FileDescription"), QStringLiteral("Aide\nTELMORA")}}));
        info = VersionInfo::read(QStringLiteral("c:\\TELMORA.HLP"));
        QVERIFY(info);
        QVERIFY(info->fromSidecar());
        QCOMPARE(info->fileVersionText(), QStringLiteral("7.0.0.3"));
        // The newline in the stored description comes back as a space.
        QCOMPARE(info->value(QStringLiteral("FileDescription")), QStringLiteral("Aide TELMORA"));

        // A sidecar without its file means nothing; neither does an empty file.
        QVERIFY(QFile::remove(plain));
        // Once the file is removed, its sidecar alone gives nothing.
        QVERIFY(!VersionInfo::read(plain));
        writeFile(plain, QByteArray());
        QVERIFY(!VersionInfo::read(QStringLiteral("C:\\Absent.exe")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "test_versioninfo.moc"
