/*
 * Checks the Windows-style machine layer against a fresh temporary root: where the system folders
 * sit on drive C and their native form under root/C, expansion of %NAME% environment strings, and
 * saving and reloading shell links. The link file is stored as a desktop entry. It also checks the
 * keyboard repeat settings and their millisecond conversions. init gives each test a new folder
 * and points Machine at it before any lookup. cleanupTestCase then clears the root.
 */
#include "platform/machine/Keyboard.h"
#include "platform/machine/Machine.h"
#include "platform/machine/ShellLink.h"
#include "platform/machine/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlm::machine;

class TestLinksFolders : public QObject
{
    Q_OBJECT

    QString root() const { return m_dir->path(); }

private slots:
    // A new folder per test keeps links and folders made by one test out of the next.
    // Machine::setRoot must run before any SystemFolders or ShellLink call, because those calls
    // resolve against it.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        Machine::setRoot(root());
    }
    // An empty root leaves Machine without the temporary folder once every test has run.
    void cleanupTestCase() { Machine::setRoot(QString()); }

    void systemFoldersLiveOnDriveC()
    {
        // path() gives the Windows form, and nativePath() gives the folder below root/C. The test
        // expects System32 to exist afterwards, even though init created only the empty root.
        QCOMPARE(SystemFolders::path(SystemFolder::Windows), QStringLiteral("C:\\Windows"));
        QCOMPARE(SystemFolders::nativePath(SystemFolder::System), root() + QStringLiteral("/C/Windows/System32"));
        QVERIFY(QDir(root() + QStringLiteral("/C/Windows/System32")).exists());
        const QString temp = SystemFolders::nativePath(SystemFolder::Temp);
        QVERIFY(temp.startsWith(root() + QStringLiteral("/C/")));
        QVERIFY(QDir(temp).exists());
        // The Programs folder must lie one level inside the Start Menu folder, joined by a
        // backslash.
        QVERIFY(SystemFolders::path(SystemFolder::CommonPrograms)
                    .startsWith(SystemFolders::path(SystemFolder::CommonStartMenu) + QLatin1Char('\\')));
        // AppData is given in per-user form under C:\Users.
        QVERIFY(SystemFolders::path(SystemFolder::AppData, false).startsWith(QStringLiteral("C:\\Users\\")));
    }

    void environmentStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // %systemroot% expands like SystemRoot, so variable names are matched regardless of case.
        QTest::newRow("machine variable, any case") << "%systemroot%\\System32"
                                                    << "C:\\Windows\\System32";
        QTest::newRow("two variables") << "%TEMP%;%ProgramFiles%"
                                       << "C:\\Windows\\Temp;C:\\Program Files";
        // An unknown name is left as written, percent signs included.
        QTest::newRow("unknown stays") << "%NO_SUCH_TLM_VAR%\\x"
                                       << "%NO_SUCH_TLM_VAR%\\x";
        // The first two percent signs enclose no known name, so the first one stays. The second
        // then opens %windir%, which expands.
        QTest::newRow("unknown then known") << "100%%windir%"
                                            << "100%C:\\Windows";
        // The text " de " between the two percent signs names no variable, so the whole string
        // comes back unchanged.
        QTest::newRow("lone percent") << "50% de %"
                                      << "50% de %";
    }

    void environmentStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SystemFolders::expandEnvironmentStrings(text), expected);
    }

    void linkRoundTripAndDesktopEntry()
    {
        QVERIFY(QDir().mkpath(root() + QStringLiteral("/C/WinAppli/Telmora")));
        // Only a bare file named Telmora exists, not Telmora.exe. The Exec line below is expected
        // to name that native file.
        QFile exe(root() + QStringLiteral("/C/WinAppli/Telmora/Telmora"));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        ShellLink link;
        link.description = QStringLiteral("Infirmerie \"TELMORA\" 100%");
        link.target = QStringLiteral("C:\\WinAppli\\Telmora\\Telmora.exe");
        link.arguments = QStringLiteral("/a \"deux mots\" c:\\x\\");
        link.workingFolder = QStringLiteral("C:\\WinAppli\\Telmora");
        link.iconFile = QStringLiteral("C:\\WinAppli\\Telmora\\Telmora.exe");
        link.iconIndex = 2;
        link.showState = LinkShowState::Maximized;
        link.hotKey = 0x0654;
        // The link path is given in Windows form. save maps it into the native CommonPrograms
        // folder checked next.
        const QString linkPath = SystemFolders::path(SystemFolder::CommonPrograms) + QStringLiteral("\\Telmora.lnk");
        QString error;
        QVERIFY2(link.save(linkPath, &error), qPrintable(error));

        const QString native = SystemFolders::nativePath(SystemFolder::CommonPrograms) + QStringLiteral("/Telmora.lnk");
        QVERIFY(QFile::exists(native));
        // The saved entry must be executable by its owner.
        QVERIFY(QFile::permissions(native) & QFileDevice::ExeOwner);
        QFile file(native);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
        // Exec names the native program, arguments quoted by the desktop rules.
        QVERIFY2(text.contains(
                     QStringLiteral("\nExec=%1/C/WinAppli/Telmora/Telmora /a \"deux mots\" \"c:\\\\\\\\x\\\\\\\\\"\n")
                         .arg(root())),
                 qPrintable(text));
        // The working folder appears as its native path on the Path line.
        QVERIFY(text.contains(QStringLiteral("\nPath=%1/C/WinAppli/Telmora\n").arg(root())));

        // An all-lower-case folder path with an upper-case file name still finds the saved link,
        // so loading ignores case.
        const auto back =
            ShellLink::load(QStringLiteral("c:\\programdata\\microsoft\\windows\\start menu\\programs\\TELMORA.LNK"));
        QVERIFY(back);
        // Every property survives the round trip, including quotes and the percent sign in the
        // description.
        QCOMPARE(back->description, link.description);
        QCOMPARE(back->target, link.target);
        QCOMPARE(back->arguments, link.arguments);
        QCOMPARE(back->workingFolder, link.workingFolder);
        QCOMPARE(back->iconFile, link.iconFile);
        QCOMPARE(back->iconIndex, 2);
        QCOMPARE(back->showState, LinkShowState::Maximized);
        QCOMPARE(back->hotKey, quint16(0x0654));

        // Escaped characters of a value: a leading blank, controls, backslashes.
        link.description = QStringLiteral(" \tdeux\r\nlignes \\n fin\\");
        // Saving again to the same path without an error pointer overwrites the link. The reload
        // below returns the new description.
        QVERIFY(link.save(linkPath));
        QCOMPARE(ShellLink::load(linkPath)->description, link.description);

        // Failures: a missing folder, a file that is no link.
        QVERIFY(!link.save(QStringLiteral("C:\\Nulle\\Part\\X.lnk")));
        // An existing file that is not a link loads as empty, the same as a missing one.
        QVERIFY(!ShellLink::load(QStringLiteral("C:\\WinAppli\\Telmora\\Telmora")));
        QVERIFY(!ShellLink::load(QStringLiteral("C:\\Absent.lnk")));
    }

    void keyboardRepeatSettings()
    {
        // Without an X11 desktop the settings live in memory; out-of-range ones are refused.
        QVERIFY(!Keyboard::appliesToDesktop());
        // Repeat speeds run from 0 to 31, so 32 is refused. Delays run from 0 to 3, so -1 is
        // refused.
        QVERIFY(Keyboard::setRepeatSpeed(10));
        QVERIFY(!Keyboard::setRepeatSpeed(32));
        QVERIFY(!Keyboard::setRepeatDelay(-1));
        QCOMPARE(Keyboard::repeatSpeed(), 10);
        // The X server speaks milliseconds: every Windows setting survives the round trip.
        QCOMPARE(Keyboard::intervalForSpeed(0), 400);
        QCOMPARE(Keyboard::intervalForSpeed(31), 33);
        for (int speed = 0; speed <= 31; ++speed)
            QCOMPARE(Keyboard::speedForInterval(Keyboard::intervalForSpeed(speed)), speed);
        for (int delay = 0; delay <= 3; ++delay)
            QCOMPARE(Keyboard::delayForMs(Keyboard::delayMs(delay)), delay);
        // Delay 0 is 250 ms and delay 3 is 1000 ms. The loop above checks that all four delays map
        // back to themselves.
        QCOMPARE(Keyboard::delayMs(0), 250);
        QCOMPARE(Keyboard::delayMs(3), 1000);
    }

private:
    // Held by pointer so that init can replace the folder. The QTemporaryDir it replaces removes
    // its own folder when destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestLinksFolders)
#include "test_links_folders.moc"
