/*
 * Checks how Windows paths map to native paths below a temporary root, and back again: drive
 * letters, UNC shares, network connections, paths relative to the current folder, readiness, free
 * space and the saved drive map. init builds the same state before each test. That state is a few
 * files whose case differs from the paths the tests ask for, the share \\SERVER\Data over
 * srv/data, a removable A: that is not ready, and a remembered connection from F: to the share.
 * cleanup restores the current folder saved in initTestCase, because some tests move it.
 * cleanupTestCase clears the root.
 */
#include "platform/machine/Drives.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlm::machine;

class TestPathsDrives : public QObject
{
    Q_OBJECT

    QString root() const { return m_dir->path(); }
    // Creates an empty file below the root, making its parent folders first so deep paths work.
    void touch(const QString &relative)
    {
        const QString path = root() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        Machine::setRoot(root());
        // The disk names use mixed case, so lookups must ignore case and return the case found on
        // disk. ORV_Svg has no extension, which lets the exe rows check how a bare file is found.
        touch(QStringLiteral("C/WinAppli/ORV_Inst/Param/Orv_Inst.ini"));
        touch(QStringLiteral("C/Prog/ORV_Svg"));
        touch(QStringLiteral("C/Prog/Tool.exe"));
        touch(QStringLiteral("srv/data/Sub/Fichier.TXT"));
        // The share name maps to a folder relative to the root. Paths on F:, G: and H: all lead
        // here.
        QVERIFY(Drives::addShare(QStringLiteral("\\\\SERVER\\Data"), QStringLiteral("srv/data")));
        QVERIFY(Drives::setDrive(QLatin1Char('A'), QStringLiteral("floppy"), DriveType::Removable));
        // A: stays not ready, so A: paths map to nothing until driveKindsAndSpace makes it ready.
        QVERIFY(Drives::setReady(QLatin1Char('A'), false));
        // The connection uses different case from the share and is remembered. networkConnections
        // reads both back.
        QCOMPARE(Drives::addConnection(QStringLiteral("f:"), QStringLiteral("\\\\server\\DATA"), true), NetError::Ok);
    }
    // Restores the folder saved before any test, so a test that changed the current folder does
    // not affect the next.
    void cleanup() { QDir::setCurrent(m_savedCurrent); }
    void initTestCase() { m_savedCurrent = QDir::currentPath(); }
    void cleanupTestCase() { Machine::setRoot(QString()); }

    void toNative_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("expected"); // below the root; "-" none; "/..." verbatim
        const QString ini = QStringLiteral("C/WinAppli/ORV_Inst/Param/Orv_Inst.ini");
        QTest::newRow("drive") << "C:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini" << ini;
        QTest::newRow("case") << "c:\\winappli\\orv_inst\\PARAM\\ORV_INST.INI" << ini;
        // Runs of separators collapse into one.
        QTest::newRow("doubled backslashes") << "C:\\\\WinAppli\\\\\\ORV_Inst\\Param\\\\Orv_Inst.ini" << ini;
        QTest::newRow("forward slashes") << "C:/WinAppli/ORV_Inst/Param/Orv_Inst.ini" << ini;
        QTest::newRow("drive-relative") << "C:WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini" << ini;
        QTest::newRow("drive root") << "C:\\"
                                    << "C";
        QTest::newRow("bare drive") << "c:"
                                    << "C";
        // No ORV_Svg.exe exists but the bare ORV_Svg does, so the .exe is dropped.
        QTest::newRow("exe found bare") << "C:\\Prog\\ORV_SVG.EXE"
                                        << "C/Prog/ORV_Svg";
        // Tool.exe exists, so its extension is kept and its case comes from the disk.
        QTest::newRow("exe kept") << "C:\\Prog\\tool.exe"
                                  << "C/Prog/Tool.exe";
        QTest::newRow("missing exe") << "C:\\Prog\\Absent.exe"
                                     << "C/Prog/Absent.exe";
        // The existing part takes its case from the disk (Prog). The part that does not exist is
        // kept as given.
        QTest::newRow("missing tail as given") << "C:\\prog\\NEW\\winappli"
                                               << "C/Prog/NEW/winappli";
        // Trace: WinAppli, then ".." returns to C. The next two ".." stay at the drive root, "."
        // is dropped, and prog\tool.exe gives C/Prog/Tool.exe.
        QTest::newRow("dot dot clamps at root") << "C:\\WinAppli\\..\\..\\..\\prog\\.\\tool.exe"
                                                << "C/Prog/Tool.exe";
        QTest::newRow("unc") << "\\\\SERVER\\Data\\Sub\\fichier.txt"
                             << "srv/data/Sub/Fichier.TXT";
        QTest::newRow("unc share only") << "\\\\server\\DATA"
                                        << "srv/data";
        // F: goes through its connection to the share's folder, with case taken from the disk.
        QTest::newRow("network drive") << "F:\\SUB\\FICHIER.TXT"
                                       << "srv/data/Sub/Fichier.TXT";
        // An unknown share, a server name alone, an unmapped letter and a drive that is not ready
        // all map to an empty string.
        QTest::newRow("unknown share") << "\\\\OTHER\\Data\\x"
                                       << "-";
        QTest::newRow("server without share") << "\\\\SERVER"
                                              << "-";
        QTest::newRow("unknown drive") << "Q:\\x"
                                       << "-";
        QTest::newRow("removable not ready") << "A:\\x"
                                             << "-";
        // A path that is already native comes back verbatim. It is not checked against the disk
        // and not normalised.
        QTest::newRow("native") << "/usr/bin/env"
                                << "/usr/bin/env";
        QTest::newRow("native untouched") << "/No/Such//Path/"
                                          << "/No/Such//Path/";
        QTest::newRow("empty") << ""
                               << "-";
    }

    void toNative()
    {
        QFETCH(QString, windows);
        QFETCH(QString, expected);
        // Turns the row's shorthand into the full expected path, following the column note.
        const QString want = expected == QLatin1String("-")          ? QString()
                             : expected.startsWith(QLatin1Char('/')) ? expected
                                                                     : root() + QLatin1Char('/') + expected;
        QCOMPARE(Paths::toNative(windows), want);
    }

    void relativePathsFollowTheCurrentFolder()
    {
        // The current folder is set to a native folder that lies on drive C.
        QVERIFY(QDir::setCurrent(root() + QStringLiteral("/C/WinAppli")));
        QCOMPARE(Paths::toNative(QStringLiteral("orv_inst\\param")),
                 root() + QStringLiteral("/C/WinAppli/ORV_Inst/Param"));
        // A leading backslash means the root of the current folder's drive, here C. The .exe is
        // then dropped as in toNative.
        QCOMPARE(Paths::toNative(QStringLiteral("\\prog\\orv_svg.exe")), root() + QStringLiteral("/C/Prog/ORV_Svg"));
        // From C/WinAppli the first ".." reaches C and the second stays at the root, so prog
        // resolves to C/Prog.
        QCOMPARE(Paths::toNative(QStringLiteral("..\\..\\prog")), root() + QStringLiteral("/C/Prog"));
        QCOMPARE(Paths::currentFolder(), QStringLiteral("C:\\WinAppli"));
        // On a network drive ".." stops at the drive's root; outside every drive it climbs the native folders.
        QVERIFY(QDir::setCurrent(root() + QStringLiteral("/srv/data/Sub")));
        // srv/data/Sub is on F:, so ".." stops at srv/data. sub\fichier.txt then leads back into
        // Sub.
        QCOMPARE(Paths::toNative(QStringLiteral("..\\..\\sub\\fichier.txt")),
                 root() + QStringLiteral("/srv/data/Sub/Fichier.TXT"));
        QCOMPARE(Drives::cancelConnection(QStringLiteral("F:")), NetError::Ok);
        QVERIFY(Drives::removeShare(QStringLiteral("\\\\SERVER\\Data")));
        // With the connection and the share gone, Sub lies on no drive. Three ".." climb Sub, data
        // and srv up to the root, and c\winappli then matches C/WinAppli.
        QCOMPARE(Paths::toNative(QStringLiteral("..\\..\\..\\c\\winappli")), root() + QStringLiteral("/C/WinAppli"));
        // Outside every drive, a plain file name still matches its file regardless of case.
        QCOMPARE(Paths::toNative(QStringLiteral("fichier.txt")), root() + QStringLiteral("/srv/data/Sub/Fichier.TXT"));
    }

    void toWindows()
    {
        QCOMPARE(Paths::toWindows(root() + QStringLiteral("/C/WinAppli/x.txt")), QStringLiteral("C:\\WinAppli\\x.txt"));
        // A drive's own folder maps to its letter plus a trailing backslash.
        QCOMPARE(Paths::toWindows(root() + QStringLiteral("/C")), QStringLiteral("C:\\"));
        // A connected drive is preferred to its share's UNC name.
        QCOMPARE(Paths::toWindows(root() + QStringLiteral("/srv/data/Sub")), QStringLiteral("F:\\Sub"));
        QCOMPARE(Drives::cancelConnection(QStringLiteral("F:")), NetError::Ok);
        // Once F: is cancelled, the share's UNC name is used, with the case it was registered
        // under.
        QCOMPARE(Paths::toWindows(root() + QStringLiteral("/srv/data/Sub")), QStringLiteral("\\\\SERVER\\Data\\Sub"));
        QCOMPARE(Paths::toWindows(root() + QStringLiteral("/srv/data")), QStringLiteral("\\\\SERVER\\Data"));
        // A drive inside another's folder takes its own paths.
        QVERIFY(Drives::setDrive(QLatin1Char('D'), QStringLiteral("C/Prog"), DriveType::Fixed));
        // D's folder lies inside C's, and the path takes D's letter rather than C's.
        QCOMPARE(Paths::toWindows(root() + QStringLiteral("/C/Prog/Tool.exe")), QStringLiteral("D:\\Tool.exe"));
        // A path under no drive's folder, or one already in Windows form, comes back unchanged.
        QCOMPARE(Paths::toWindows(QStringLiteral("/etc/passwd")), QStringLiteral("/etc/passwd"));
        QCOMPARE(Paths::toWindows(QStringLiteral("C:\\already")), QStringLiteral("C:\\already"));
    }

    void driveKindsAndSpace()
    {
        QVERIFY(Drives::setDrive(QLatin1Char('D'), QStringLiteral("cd"), DriveType::CDRom, QStringLiteral("INSTALL")));
        QDir().mkpath(root() + QStringLiteral("/cd"));
        // A lower-case letter finds C. A letter that was never mapped reports NoRootDir.
        QCOMPARE(Drives::type(QLatin1Char('c')), DriveType::Fixed);
        QCOMPARE(Drives::type(QLatin1Char('A')), DriveType::Removable);
        QCOMPARE(Drives::type(QLatin1Char('D')), DriveType::CDRom);
        QCOMPARE(Drives::type(QLatin1Char('F')), DriveType::Remote);
        QCOMPARE(Drives::type(QLatin1Char('Z')), DriveType::NoRootDir);
        // The numeric values of the drive types are fixed by these checks, so renumbering the enum
        // fails here.
        QCOMPARE(int(DriveType::Fixed), 3);
        QCOMPARE(int(DriveType::Remote), 4);
        QString letters;
        for (const DriveInfo &d : Drives::list())
            letters += d.letter;
        // list returns the mapped drives ordered by letter: A, C and F from init, plus D from this
        // test.
        QCOMPARE(letters, QStringLiteral("ACDF"));
        QCOMPARE(Drives::drive(QLatin1Char('d'))->label, QStringLiteral("INSTALL"));

        // Not ready: no space, no path; once ready, the simulated capacity shows.
        QVERIFY(!Drives::isReady(QLatin1Char('A')));
        // A drive that is not ready gives an empty space result rather than zeros.
        QVERIFY(!Drives::space(QLatin1Char('A')));
        QVERIFY(Drives::setReady(QLatin1Char('A'), true));
        QVERIFY(Drives::setSpace(QLatin1Char('A'), 1457664, 1000));
        QDir().mkpath(root() + QStringLiteral("/floppy"));
        QVERIFY(Drives::isReady(QLatin1Char('A')));
        // The capacity set just above is read back as the pair passed to setSpace.
        QCOMPARE(*Drives::space(QLatin1Char('A')), std::make_pair(qint64(1457664), qint64(1000)));
        // Once A: is ready, its paths map below the floppy folder, even for a file that does not
        // exist.
        QCOMPARE(Paths::toNative(QStringLiteral("a:\\x")), root() + QStringLiteral("/floppy/x"));
        const auto real = Drives::space(QLatin1Char('C'));
        // C has no simulated capacity, and its space comes back positive.
        QVERIFY(real && real->first > 0);

        // Drive C: can be taken away ("none") and the map survives in its file.
        QVERIFY(Drives::removeDrive(QLatin1Char('C')));
        QCOMPARE(Drives::type(QLatin1Char('C')), DriveType::NoRootDir);
        // With C removed, every C: path maps to nothing.
        QCOMPARE(Paths::toNative(QStringLiteral("C:\\Prog")), QString());
        QVERIFY(QFile(Machine::drivesFile()).size() > 0);

        // A mistyped map is never overwritten.
        QFile map(Machine::drivesFile());
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.write("{ \"drives\": [ oops");
        map.close();
        // The map file now holds invalid JSON. setDrive refuses and records an error, and the
        // unchanged bytes read back below.
        QVERIFY(!Drives::setDrive(QLatin1Char('E'), QStringLiteral("e"), DriveType::Fixed));
        QVERIFY(!Drives::lastError().isEmpty());
        QVERIFY(map.open(QIODevice::ReadOnly));
        QCOMPARE(map.readAll(), QByteArray("{ \"drives\": [ oops"));
    }

    void networkConnections()
    {
        // The connection reports the remote name exactly as it was given, case included.
        QCOMPARE(*Drives::connection(QStringLiteral("F:")), QStringLiteral("\\\\server\\DATA"));
        QVERIFY(Drives::drive(QLatin1Char('F'))->remember);
        QVERIFY(!Drives::connection(QStringLiteral("G:")));
        // F: is already connected and C: is a local drive, so both give AlreadyAssigned. An
        // unknown server gives BadNetName, and "GG" is not a device name.
        QCOMPARE(Drives::addConnection(QStringLiteral("F:"), QStringLiteral("\\\\SERVER\\Data"), false),
                 NetError::AlreadyAssigned);
        QCOMPARE(Drives::addConnection(QStringLiteral("C:"), QStringLiteral("\\\\SERVER\\Data"), false),
                 NetError::AlreadyAssigned);
        QCOMPARE(Drives::addConnection(QStringLiteral("G:"), QStringLiteral("\\\\NOWHERE\\x"), false),
                 NetError::BadNetName);
        QCOMPARE(Drives::addConnection(QStringLiteral("GG"), QStringLiteral("\\\\SERVER\\Data"), false),
                 NetError::BadDevice);
        // A folder below a share.
        QCOMPARE(Drives::addConnection(QStringLiteral("G"), QStringLiteral("\\\\SERVER\\Data\\Sub\\"), false),
                 NetError::Ok);
        // G was connected without a colon to a folder below the share, with a trailing backslash.
        // Its root is that Sub folder.
        QCOMPARE(Paths::toNative(QStringLiteral("G:\\fichier.txt")),
                 root() + QStringLiteral("/srv/data/Sub/Fichier.TXT"));
        // Cancel by remote name ends that connection only.
        QCOMPARE(Drives::cancelConnection(QStringLiteral("\\\\SERVER\\DATA\\SUB")), NetError::Ok);
        // Cancelling by the remote name ended G only, and F: is still connected.
        QVERIFY(!Drives::connection(QStringLiteral("G:")));
        QVERIFY(Drives::connection(QStringLiteral("F:")));
        // A lower-case letter without a colon cancels F:. Cancelling it a second time reports
        // NotConnected.
        QCOMPARE(Drives::cancelConnection(QStringLiteral("f")), NetError::Ok);
        QCOMPARE(Drives::cancelConnection(QStringLiteral("F:")), NetError::NotConnected);
        // A connection whose share went away is not ready.
        QCOMPARE(Drives::addConnection(QStringLiteral("H:"), QStringLiteral("\\\\SERVER\\Data"), false), NetError::Ok);
        QVERIFY(Drives::removeShare(QStringLiteral("\\\\server\\data")));
        // H: stays connected after its share is removed, but it is not ready and its paths map to
        // nothing.
        QVERIFY(!Drives::isReady(QLatin1Char('H')));
        QCOMPARE(Paths::toNative(QStringLiteral("H:\\Sub")), QString());
    }

private:
    // Held by pointer so that init can replace the root folder before each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCurrent;
};

QTEST_GUILESS_MAIN(TestPathsDrives)
#include "test_paths_drives.moc"
