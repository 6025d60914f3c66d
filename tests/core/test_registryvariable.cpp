/*
 * Tests the typed registry variable and the application's registry helpers against a registry kept
 * in hive files under a temporary root, which Machine::setRoot points at. TRegistryVariable starts
 * from a root key and opens its list of keys one after another. It reads a named value, converts
 * it to its variable type, and can write the default back. AppRegistry::read and write do the same
 * for fixed application values. Write errors go to an OnError callback, here collected by
 * ErrorLog, and are never raised. init gives every test function a fresh root.
 */
#include "core/RegistryVariable.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlm::core;
using tlm::machine::Machine;
using tlm::machine::RegDataType;
using tlm::machine::Registry;
using tlm::machine::RootKey;

namespace {
// Counts error reports and keeps the last one, so each step can check exactly how many write
// errors it caused and what they carried.
struct ErrorLog
{
    int calls = 0;
    TRegistryVariable *sender = nullptr;
    TRegistryErrorType type = ERR_None;
    QString param;
    TRegistryErrorNotify notifier()
    {
        // The callback captures this, so the log must live longer than any variable it is handed
        // to.
        return [this](TRegistryVariable *s, TRegistryErrorType t, const QString &p) {
            ++calls;
            sender = s;
            type = t;
            param = p;
        };
    }
};
} // namespace

class TestRegistryVariable : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // This runs before each test function, so every test starts with an empty registry root.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        Machine::setRoot(m_dir->path());
    }
    // Clears the root so nothing afterwards points at the deleted temporary folder.
    void cleanupTestCase() { Machine::setRoot(QString()); }

    void missingValueIsCreatedHoldingTheDefault()
    {
        // Reading a value that does not exist returns "Default" and, by default, also writes it;
        // the checks that follow find it stored as a string.
        QCOMPARE(AppRegistry::read(AppRegistry::RepData), QStringLiteral("Default"));
        Registry reg(RootKey::LocalMachine);
        QVERIFY(reg.openKeyReadOnly(QStringLiteral("\\Software\\ORVANDIE\\TELMORA")));
        QCOMPARE(reg.dataType(QStringLiteral("RepData")), RegDataType::String);
        QCOMPARE(reg.readString(QStringLiteral("RepData")), QStringLiteral("Default"));

        // An existing value is read, whatever the case of its key.
        QVERIFY(AppRegistry::write(AppRegistry::RepData, QStringLiteral("C:\\WinData\\Telmora")));
        // A lower-case name finds the value written under the mixed-case one.
        QCOMPARE(AppRegistry::read(QStringLiteral("repdata")), QStringLiteral("C:\\WinData\\Telmora"));

        // An establishment value read without writing a default leaves nothing behind.
        QCOMPARE(AppRegistry::read(QStringLiteral("0590001A"), false), QStringLiteral("Default"));
        QVERIFY(!reg.valueExists(QStringLiteral("0590001A")));
    }

    void keysAreOpenedInOrderHonouringCreateKey()
    {
        TRegistryVariable v;
        // A new variable starts on the current user root with no keys.
        QCOMPARE(v.RootKey(), rgk_HKEY_CURRENT_USER);
        // With no keys nothing is read or written: ReadValue gives an invalid QVariant, and
        // WriteValue creates no hive file.
        QVERIFY(!v.ReadValue(QStringLiteral("x")).isValid()); // no keys: unassigned, nothing written
        v.WriteValue(QStringLiteral("x"));
        QVERIFY(!QFile::exists(Registry::hiveFile(RootKey::CurrentUser)));

        v.Keys().Add(QStringLiteral("Software"));
        // The false argument is the CreateKey flag of the second item. Its name contains a
        // backslash, so this single item spans two key levels.
        v.Keys().Add(QStringLiteral("Orvandie\\ORV_Mdp"), false);
        QCOMPARE(v.KeyCount(), 2);
        QCOMPARE(v.Keys().Items(1).DisplayName(), QStringLiteral("Orvandie\\ORV_Mdp"));
        v.setVariableName(QStringLiteral("Essai"));
        v.setWriteOnDef(false);
        // The second key may not be created on reading: the default comes back, only "Software" exists.
        QCOMPARE(v.ReadValue(QStringLiteral("d")).toString(), QStringLiteral("d"));
        Registry reg(RootKey::CurrentUser);
        QVERIFY(reg.keyExists(QStringLiteral("Software")));
        QVERIFY(!reg.keyExists(QStringLiteral("Software\\Orvandie")));
        // Writing creates every key whatever CreateKey says; each item is relative to the previous one.
        v.setWriteOnDef(true);
        // With WriteOnDef on, reading the missing value writes the default. That creates the whole
        // chain of keys despite the second item's false flag.
        QCOMPARE(v.ReadValue(QStringLiteral("d")).toString(), QStringLiteral("d"));
        QVERIFY(reg.openKey(QStringLiteral("Software\\Orvandie\\ORV_Mdp"), false));
        QCOMPARE(reg.readString(QStringLiteral("Essai")), QStringLiteral("d"));

        // A stored value of another type is unreadable: the default is used and written back.
        reg.writeInteger(QStringLiteral("Essai"), 5);
        QCOMPARE(v.ReadValue(QStringLiteral("d")).toString(), QStringLiteral("d"));
        // Writing the default back replaced the integer with a string.
        QCOMPARE(reg.dataType(QStringLiteral("Essai")), RegDataType::String);
    }

    // Each row gives a variable type, the value written, what reading returns, and the stored data
    // type. Booleans and integers are stored as Integer, strings as String, and the other types as
    // Binary.
    void typedValuesRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("stored");
        QTest::newRow("bool") << int(rvt_Bool) << QVariant(true) << QVariant(true) << int(RegDataType::Integer);
        // Text is converted on write, so "False" becomes false.
        QTest::newRow("bool from text") << int(rvt_Bool) << QVariant(QStringLiteral("False")) << QVariant(false)
                                        << int(RegDataType::Integer);
        QTest::newRow("currency") << int(rvt_Currency) << QVariant(1234.5678) << QVariant(1234.5678)
                                  << int(RegDataType::Binary);
        QTest::newRow("date") << int(rvt_Date) << QVariant(QDate(2026, 9, 1)) << QVariant(QDate(2026, 9, 1))
                              << int(RegDataType::Binary);
        // Date text is read day first, so 01/09/2026 is 1 September.
        QTest::newRow("date from text") << int(rvt_Date) << QVariant(QStringLiteral("01/09/2026"))
                                        << QVariant(QDate(2026, 9, 1)) << int(RegDataType::Binary);
        const QDateTime when(QDate(2026, 12, 13), QTime(18, 59, 30));
        QTest::newRow("datetime") << int(rvt_DateTime) << QVariant(when) << QVariant(when) << int(RegDataType::Binary);
        QTest::newRow("time") << int(rvt_Time) << QVariant(QTime(8, 5)) << QVariant(QTime(8, 5))
                              << int(RegDataType::Binary);
        // A comma is accepted as the decimal separator, so "2,5" reads back as 2.5.
        QTest::newRow("float") << int(rvt_Float) << QVariant(QStringLiteral("2,5")) << QVariant(2.5)
                               << int(RegDataType::Binary);
        QTest::newRow("integer") << int(rvt_Integer) << QVariant(QStringLiteral("-17")) << QVariant(-17)
                                 << int(RegDataType::Integer);
        // A non-integer value is rounded to an integer on write: 2.5 is stored as 2.
        QTest::newRow("integer rounded") << int(rvt_Integer) << QVariant(2.5) << QVariant(2)
                                         << int(RegDataType::Integer);
        QTest::newRow("string") << int(rvt_String) << QVariant(QStringLiteral("Elève é"))
                                << QVariant(QStringLiteral("Elève é")) << int(RegDataType::String);
        QTest::newRow("string from number")
            << int(rvt_String) << QVariant(3) << QVariant(QStringLiteral("3")) << int(RegDataType::String);
    }

    void typedValuesRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(QVariant, written);
        QFETCH(QVariant, expected);
        QFETCH(int, stored);
        ErrorLog log;
        TRegistryVariable v;
        // The current config root keeps these rows apart from the hives used by the other tests.
        v.setRootKey(rgk_HKEY_CURRENT_CONFIG);
        v.Keys().Add(QStringLiteral("Software\\Essai"));
        v.setVariableName(QStringLiteral("Valeur"));
        v.setVariableType(TVariableType(type));
        v.setOnError(log.notifier());
        v.WriteValue(written);
        // No row may report an error, so a failed conversion would show up at this point.
        QCOMPARE(log.calls, 0);
        QCOMPARE(v.ReadValue(QVariant()), expected);
        Registry reg(RootKey::CurrentConfig);
        QVERIFY(reg.openKeyReadOnly(QStringLiteral("Software\\Essai")));
        // The value name is looked up in lower case, relying on names being matched without regard
        // to case.
        QCOMPARE(int(reg.dataType(QStringLiteral("valeur"))), stored);
    }

    void writeErrorsReachOnErrorAndNeverRaise()
    {
        ErrorLog log;
        TRegistryVariable v;
        v.setRootKey(rgk_HKEY_LOCAL_MACHINE);
        v.Keys().Add(QStringLiteral("Software"));
        // A 300-character key name cannot be opened by the registry layer, which forces a key
        // error on the second item.
        const QString badKey = QStringLiteral("ORVANDIE\\") + QString(300, QLatin1Char('K'));
        v.Keys().Add(badKey);
        v.setVariableName(QStringLiteral("RepData"));
        v.setOnError(log.notifier());

        // A key that cannot be opened: that item's RegistryKey is the Param.
        v.WriteValue(QStringLiteral("x"));
        QCOMPARE(log.calls, 1);
        QCOMPARE(log.sender, &v);
        QCOMPARE(log.type, ERR_Write_KeyNotFound);
        // The parameter is the failing item's own key text, not the full path.
        QCOMPARE(log.param, badKey);
        // Reading with WriteOnDef reports the same write error and still answers the default.
        QCOMPARE(v.ReadValue(QStringLiteral("def")).toString(), QStringLiteral("def"));
        QCOMPARE(log.calls, 2);
        QCOMPARE(log.type, ERR_Write_KeyNotFound);

        // A value that does not convert: ERR_Write_Value with VariableName.
        v.Keys().Delete(1);
        v.setVariableType(rvt_Integer);
        // Text that is not a number cannot become an integer. The parameter is now the variable
        // name.
        v.WriteValue(QStringLiteral("douze"));
        QCOMPARE(log.calls, 3);
        QCOMPARE(log.type, ERR_Write_Value);
        QCOMPARE(log.param, QStringLiteral("RepData"));
        v.setVariableType(rvt_Date);
        // 31 February is not a valid date, so the date conversion fails the same way.
        v.WriteValue(QStringLiteral("31/02/2026"));
        QCOMPARE(log.type, ERR_Write_Value);
        QCOMPARE(log.calls, 4);

        // A hive that cannot be written: the key exists, the value write fails.
        v.setVariableType(rvt_String);
        v.WriteValue(QStringLiteral("ok"));
        // A correct write adds no report, so the count stays at 4.
        QCOMPARE(log.calls, 4);
        // A folder placed where the hive's lock file goes makes the hive unwritable. Any old lock
        // file is removed first so mkpath can create the folder.
        const QString lock = Registry::hiveFile(RootKey::LocalMachine) + QStringLiteral(".lock");
        QFile::remove(lock);
        QVERIFY(QDir().mkpath(lock));
        v.WriteValue(QStringLiteral("lost"));
        QCOMPARE(log.calls, 5);
        QCOMPARE(log.type, ERR_Write_Value);
        QCOMPARE(log.param, QStringLiteral("RepData"));
        // The failed write left the earlier value in place, so reading returns it rather than the
        // default.
        QCOMPARE(v.ReadValue(QStringLiteral("def")).toString(), QStringLiteral("ok"));

        // Without OnError nothing is raised either.
        v.setOnError({});
        // The hive is still locked. With no callback this failed write is silent, and
        // AppRegistry::write reports the same failure as false.
        v.WriteValue(QStringLiteral("again"));
        QVERIFY(!AppRegistry::write(AppRegistry::FreqSvg, QStringLiteral("3")));
    }

private:
    // Replaced in init before each test, so each test gets a new registry root.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestRegistryVariable)
#include "test_registryvariable.moc"
