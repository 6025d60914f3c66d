/*
 * Checks Registry, which keeps keys and typed values in per-root hive files under the machine
 * root, together with its date conversion helpers. init gives every test a fresh temporary root,
 * so each one starts with no hive; Registry objects on the same root key see the same stored data,
 * which is how one instance checks another's writes. Depending on the call, failures show up as
 * false returns, lastError text or RegistryError exceptions. For the concurrency test, main also
 * serves as a child mode: run with --registry-writer, this executable writes values into a shared
 * key instead of running the tests.
 */
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlm::machine;

class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        // This root is seen by this process only; child processes get it through ORV_ROOT instead.
        Machine::setRoot(m_dir->path());
    }
    void cleanupTestCase() { Machine::setRoot(QString()); }

    void keysAndNamesAreCaseInsensitiveAndCasePreserving()
    {
        Registry reg(RootKey::LocalMachine);
        // With true, openKey creates the key when it is absent; with false it only opens an
        // existing one.
        QVERIFY(reg.openKey(QStringLiteral("Software\\ORVANDIE\\Telmora"), true));
        reg.writeString(QStringLiteral("RepData"), QStringLiteral("C:\\Data"));

        Registry other(RootKey::LocalMachine);
        // A leading backslash makes the path start at the root key; lookup ignores case, while
        // currentPath gives the stored spelling.
        QVERIFY(other.openKey(QStringLiteral("\\software\\orvandie\\TELMORA"), false));
        QCOMPARE(other.currentPath(), QStringLiteral("Software\\ORVANDIE\\Telmora"));
        QCOMPARE(other.readString(QStringLiteral("REPDATA")), QStringLiteral("C:\\Data"));
        QVERIFY(other.valueExists(QStringLiteral("repdata")));

        // Rewriting under another case keeps the stored name.
        other.writeString(QStringLiteral("REPDATA"), QStringLiteral("D:\\"));
        QCOMPARE(other.valueNames(), QStringList{QStringLiteral("RepData")});
        // The write made through other is seen through reg, which has the same key open.
        QCOMPARE(reg.readString(QStringLiteral("RepData")), QStringLiteral("D:\\"));

        // A new key below an existing one keeps the existing components' case.
        QVERIFY(other.openKey(QStringLiteral("\\SOFTWARE\\orvandie\\ORV_Inst"), true));
        QCOMPARE(other.currentPath(), QStringLiteral("Software\\ORVANDIE\\ORV_Inst"));
        QVERIFY(other.openKey(QStringLiteral("\\Software\\Orvandie"), false));
        QStringList names = other.keyNames();
        // keyNames promises no order that the test can rely on, so the names are sorted first.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("ORV_Inst"), QStringLiteral("Telmora")}));
        QVERIFY(other.keyExists(QStringLiteral("telmora")));
        // keyExists matches whole names, so a prefix of an existing key's name is not found.
        QVERIFY(!other.keyExists(QStringLiteral("Telmor")));
    }

    void typedValuesRoundTrip()
    {
        Registry reg(RootKey::CurrentUser);
        QVERIFY(reg.openKey(QStringLiteral("Types"), true));
        // Quotes, backslashes, brackets, equals, tab, newline and a non-ASCII letter are all
        // characters the text hive must escape or quote; reading the value back unchanged proves
        // that it does.
        const QString tricky = QStringLiteral("a \"quoted\" C:\\path\\ é ]=[ \ttab\nline");
        reg.writeString(QStringLiteral("name with \"quotes\" = and ]"), tricky);
        // A null name addresses the key's default value.
        reg.writeString(QString(), QStringLiteral("default value"));
        reg.writeString(QStringLiteral("empty"), QString());
        reg.writeExpandString(QStringLiteral("exp"), QStringLiteral("%SystemRoot%\\x"));
        reg.writeMultiString(QStringLiteral("multi"), {QStringLiteral("un"), QString(), QStringLiteral("tr,ois\"")});
        reg.writeInteger(QStringLiteral("int"), -42);
        reg.writeBool(QStringLiteral("bool"), true);
        reg.writeBinary(QStringLiteral("bin"), QByteArray("\x00\x01\xff\x7f", 4));
        reg.writeBinary(QStringLiteral("nobytes"), QByteArray());
        reg.writeFloat(QStringLiteral("float"), 3.25);
        reg.writeCurrency(QStringLiteral("money"), 12.3456);
        const QDateTime when(QDate(2026, 9, 1), QTime(8, 30, 15));
        reg.writeDateTime(QStringLiteral("when"), when);
        // A date before the epoch, stored as a negative day count.
        reg.writeDate(QStringLiteral("old"), QDate(1899, 12, 29));

        Registry back(RootKey::CurrentUser);
        QVERIFY(back.openKeyReadOnly(QStringLiteral("types")));
        QCOMPARE(back.readString(QStringLiteral("NAME WITH \"QUOTES\" = AND ]")), tricky);
        QCOMPARE(back.readString(QString()), QStringLiteral("default value"));
        QVERIFY(back.valueExists(QStringLiteral("empty")));
        QCOMPARE(back.readString(QStringLiteral("empty")), QString());
        QCOMPARE(back.dataType(QStringLiteral("exp")), RegDataType::ExpandString);
        QCOMPARE(back.readExpandString(QStringLiteral("exp")), QStringLiteral("%SystemRoot%\\x"));
        QCOMPARE(back.readMultiString(QStringLiteral("multi")),
                 (QStringList{QStringLiteral("un"), QString(), QStringLiteral("tr,ois\"")}));
        QCOMPARE(back.dataType(QStringLiteral("int")), RegDataType::Integer);
        QCOMPARE(back.readInteger(QStringLiteral("int")), -42);
        QCOMPARE(back.readBool(QStringLiteral("bool")), true);
        QCOMPARE(back.readBinary(QStringLiteral("bin")), QByteArray("\x00\x01\xff\x7f", 4));
        QCOMPARE(back.readBinary(QStringLiteral("nobytes")), QByteArray());
        QCOMPARE(back.readFloat(QStringLiteral("float")), 3.25);
        QCOMPARE(back.readCurrency(QStringLiteral("money")), 12.3456);
        QCOMPARE(back.readDateTime(QStringLiteral("when")), when);
        QCOMPARE(back.readDate(QStringLiteral("old")), QDate(1899, 12, 29));
        // An integer takes 4 bytes; the empty string reports 2, so string sizes count more than
        // their characters.
        QCOMPARE(back.dataSize(QStringLiteral("int")), 4);
        QCOMPARE(back.dataSize(QStringLiteral("empty")), 2);
        // An absent value gives -1 and Unknown instead of throwing.
        QCOMPARE(back.dataSize(QStringLiteral("absent")), -1);
        QCOMPARE(back.dataType(QStringLiteral("absent")), RegDataType::Unknown);

        // Dates are stored as the Windows run-time does: a double of days since 30/12/1899.
        QCOMPARE(toDelphiDateTime(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
        // The sign applies to the whole days only: -1 is the day before the epoch and .25 still
        // counts forward as 06:00, rather than going 1.25 days back.
        QCOMPARE(fromDelphiDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    }

    void failuresAreReported()
    {
        Registry reg(RootKey::LocalMachine);
        // Opening without create only reads, so this call creates no hive file.
        QVERIFY(!reg.openKey(QStringLiteral("Software\\Absent"), false));
        QVERIFY(!reg.keyExists(QStringLiteral("Software")));
        QVERIFY(!QFile::exists(Registry::hiveFile(RootKey::LocalMachine))); // nothing created

        QVERIFY(reg.openKey(QStringLiteral("Software\\X"), true));
        reg.writeInteger(QStringLiteral("n"), 1);
        reg.writeString(QStringLiteral("s"), QStringLiteral("texte"));
        // Typed reads throw both for a missing value and for a value of another type.
        QVERIFY_THROWS_EXCEPTION(RegistryError, reg.readInteger(QStringLiteral("missing")));
        QVERIFY_THROWS_EXCEPTION(RegistryError, reg.readInteger(QStringLiteral("s")));
        QVERIFY_THROWS_EXCEPTION(RegistryError, reg.readString(QStringLiteral("n")));
        // Unlike readInteger, readString returns an empty string for a missing value, yet it still
        // throws on the integer value above.
        QCOMPARE(reg.readString(QStringLiteral("missing")), QString());

        // A key opened read-only refuses writes, and a key name over 255 characters is refused.
        Registry ro(RootKey::LocalMachine);
        QVERIFY(ro.openKeyReadOnly(QStringLiteral("Software\\X")));
        QVERIFY_THROWS_EXCEPTION(RegistryError, ro.writeString(QStringLiteral("s"), QStringLiteral("y")));
        // deleteValue reports the refusal by returning false, where the write above throws.
        QVERIFY(!ro.deleteValue(QStringLiteral("s")));
        // 300 characters is over the 255 limit; the failure leaves its reason in lastError.
        QVERIFY(!reg.openKey(QString(300, QLatin1Char('k')), true));
        QVERIFY(!reg.lastError().isEmpty());

        // A key deleted behind an open handle: writes fail, reads see nothing.
        Registry killer(RootKey::LocalMachine);
        // Another instance removes the whole Software tree, including the X key that reg still has
        // open.
        QVERIFY(killer.deleteKey(QStringLiteral("\\software")));
        QVERIFY(!killer.keyExists(QStringLiteral("Software\\X")));
        QVERIFY(!reg.valueExists(QStringLiteral("s")));
        // The write does not bring the deleted key back; it throws instead.
        QVERIFY_THROWS_EXCEPTION(RegistryError, reg.writeString(QStringLiteral("s"), QStringLiteral("z")));

        // Roots without a hive cannot be opened.
        Registry perf(RootKey::PerformanceData);
        // Even with create set, a root that has no hive file fails to open.
        QVERIFY(!perf.openKey(QStringLiteral("Anything"), true));
    }

    void unwritableHiveFailsWithoutLosingData()
    {
        Registry reg(RootKey::LocalMachine);
        QVERIFY(reg.openKey(QStringLiteral("Software\\Keep"), true));
        reg.writeString(QStringLiteral("v"), QStringLiteral("kept"));
        // The hive cannot be locked any more: a folder stands where its lock file goes.
        const QString lock = Registry::hiveFile(RootKey::LocalMachine) + QStringLiteral(".lock");
        QFile::remove(lock);
        // Locking now fails because a directory occupies the lock file's path.
        QVERIFY(QDir().mkpath(lock));
        QVERIFY_THROWS_EXCEPTION(RegistryError, reg.writeString(QStringLiteral("v"), QStringLiteral("lost")));
        QVERIFY(!reg.openKey(QStringLiteral("\\Software\\New"), true));
        // The failed write left what was already stored untouched.
        QCOMPARE(reg.readString(QStringLiteral("v")), QStringLiteral("kept"));
    }

    void keysAndValuesAreDeleted()
    {
        Registry reg(RootKey::CurrentUser);
        // createKey also makes the missing parents A and A\B along the way.
        QVERIFY(reg.createKey(QStringLiteral("A\\B\\C")));
        QVERIFY(reg.createKey(QStringLiteral("AB")));
        QVERIFY(reg.openKey(QStringLiteral("A"), false));
        reg.writeString(QStringLiteral("x"), QStringLiteral("1"));
        reg.writeString(QStringLiteral("y"), QStringLiteral("2"));
        QVERIFY(reg.hasSubKeys());
        // Value names match without regard to case, so X deletes x; the second delete then finds
        // nothing.
        QVERIFY(reg.deleteValue(QStringLiteral("X")));
        QVERIFY(!reg.deleteValue(QStringLiteral("x")));
        QCOMPARE(reg.valueNames(), QStringList{QStringLiteral("y")});
        // The value keeps its data under the new name and is found again in any case.
        QVERIFY(reg.renameValue(QStringLiteral("y"), QStringLiteral("Z")));
        QCOMPARE(reg.readString(QStringLiteral("z")), QStringLiteral("2"));

        // Relative to the current key "A": deletes A\B and everything below.
        QVERIFY(reg.deleteKey(QStringLiteral("b")));
        QVERIFY(!reg.hasSubKeys());
        // Deleting a key that no longer exists returns false.
        QVERIFY(!reg.deleteKey(QStringLiteral("b")));
        // closeKey goes back to the root key, so the paths that follow start from there.
        reg.closeKey();
        QVERIFY(reg.keyExists(QStringLiteral("AB"))); // a sibling sharing the prefix stays
        QVERIFY(!reg.keyExists(QStringLiteral("A\\B\\C")));
    }

    void handEditedHiveIsRead()
    {
        // The hive is written by hand before any Registry call, so its folder has to be created
        // first.
        QVERIFY(QDir().mkpath(Machine::registryFolder()));
        QFile file(Registry::hiveFile(RootKey::LocalMachine));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The hand-written hive uses CRLF line ends, a ; comment line, a section spelled in
        // another case than the lookup below, a hex dword, a line with an unterminated quote,
        // escape sequences and @ for the default value.
        file.write("; edited by a technician\r\n"
                   "[Software\\Orvandie\\ORV_Inst]\r\n"
                   "\"Local\"=\"C:\"\r\n"
                   "\"Count\"=dword:0000000a\r\n"
                   "\"broken line\r\n"
                   "\"Escapes\"=\"t\\tn\\nr\\r\\\\q\\\"u\\u00e9\"\r\n"
                   "@=\"d\"\r\n");
        file.close();
        Registry reg(RootKey::LocalMachine);
        QVERIFY(reg.openKey(QStringLiteral("\\Software\\ORVANDIE\\orv_inst"), false));
        QCOMPARE(reg.readString(QStringLiteral("local")), QStringLiteral("C:"));
        // dword:0000000a is hexadecimal and reads as 10.
        QCOMPARE(reg.readInteger(QStringLiteral("COUNT")), 10);
        QCOMPARE(reg.readString(QString()), QStringLiteral("d"));
        QCOMPARE(reg.readString(QStringLiteral("Escapes")), QStringLiteral("t\tn\nr\r\\q\"u\u00e9"));
        reg.closeKey();
        QVERIFY(reg.keyExists(QStringLiteral("Software\\Orvandie"))); // parents exist implicitly

        // What we write back stays readable text.
        QVERIFY(reg.openKey(QStringLiteral("Software\\ORVANDIE\\TELMORA"), true));
        reg.writeString(QStringLiteral("RepData"), QStringLiteral("C:\\Telmora\\Data"));
        reg.writeString(QStringLiteral("Controls"), QStringLiteral("t\tn\nr\r\x01"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The rewritten file uses bare LF line ends and doubles each backslash in string data.
        QVERIFY(text.contains("[Software\\Orvandie\\TELMORA]\n\"RepData\"=\"C:\\\\Telmora\\\\Data\"\n"));
        QVERIFY(text.contains("\"Count\"=dword:0000000a\n"));
        QVERIFY(text.contains("\"Controls\"=\"t\\tn\\nr\\r\\u0001\"\n"));
        QVERIFY(text.contains("; illisible : \"broken line\n")); // kept, not lost
    }

    void concurrentWritersLoseNothing()
    {
        const int writers = 4;
        // Four writers of 150 values each, so 600 distinct names are expected in the end.
        const int perWriter = 150;
        QList<QProcess *> processes;
        for (int w = 0; w < writers; ++w) {
            // Each writer is this same executable; main sends it to runWriter instead of the
            // tests.
            auto *p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // setRoot applies to this process only, so the temporary root reaches the children
            // through ORV_ROOT.
            env.insert(QStringLiteral("ORV_ROOT"), m_dir->path());
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--registry-writer"), QStringLiteral("W%1_").arg(w), QString::number(perWriter)});
            processes << p;
        }
        for (QProcess *p : processes) {
            // Each writer gets two minutes; a timeout fails the test.
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        Registry reg(RootKey::LocalMachine);
        QVERIFY(reg.openKey(QStringLiteral("Software\\Shared"), false));
        // Any write lost to another writer's concurrent rewrite of the hive shows up as fewer than
        // 600 names.
        QCOMPARE(reg.valueNames().size(), writers * perWriter);
        for (int w = 0; w < writers; ++w)
            for (int i = 0; i < perWriter; ++i)
                QCOMPARE(reg.readInteger(QStringLiteral("w%1_%2").arg(w).arg(i)), i);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Child mode for the concurrency test: writes many values into one shared key,
// reopening the registry for each as separate programs would.
static int runWriter(const QString &prefix, int count)
{
    try {
        for (int i = 0; i < count; ++i) {
            // A new Registry for every value, so each write goes through opening the hive again.
            Registry reg(RootKey::LocalMachine);
            if (!reg.openKey(QStringLiteral("Software\\Shared"), true))
                return 2;
            reg.writeInteger(prefix + QString::number(i), i);
        }
    } catch (const RegistryError &) {
        // Exit code 2 for a failed open and 3 for a RegistryError let the parent's exit-code check
        // show which one happened.
        return 3;
    }
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exactly four arguments are expected: the program, the flag, the name prefix and the count;
    // anything else runs the tests. A count that does not parse gives 0, and then nothing is
    // written.
    if (argc == 4 && qstrcmp(argv[1], "--registry-writer") == 0)
        return runWriter(QString::fromUtf8(argv[2]), QByteArray(argv[3]).toInt());
    TestRegistry test;
    // qExec receives the original arguments, so the usual QTest options still apply.
    return QTest::qExec(&test, argc, argv);
}

#include "test_registry.moc"
