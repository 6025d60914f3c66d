// The shared test fixture, where it meets the emulated machine and the secured
// container: what the code under test expects to find at start-up.
#include "support/TestDatabase.h"

#include <QFileInfo>
#include <QtTest>

#ifdef TELMORA_HAVE_TLM_MACHINE
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#endif
#ifdef TELMORA_HAVE_TLM_CORE
#include "core/Secure.h"
#endif

using tlm::test::TestDatabase;

// Checks what the fixture sets up around the database when the optional machine and core layers
// are built; each test is skipped when its layer is absent.
class TestFixture : public QObject
{
    Q_OBJECT
private slots:
    void registryNamesTheFixtureFolders()
    {
#ifndef TELMORA_HAVE_TLM_MACHINE
        QSKIP("machine layer not built");
#else
        TestDatabase f;
        QVERIFY2(f.isValid(), qPrintable(f.error()));
        // The argument reappears below as the registry's JourChangAnn value.
        QVERIFY(f.installMachine(QStringLiteral("15/08")));
        // The emulated machine's root must be the fixture's own folder, so registry and file
        // lookups stay inside the test tree.
        QCOMPARE(tlm::machine::Machine::root(), f.orvRoot());
        tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
        QVERIFY(reg.openKeyReadOnly(QStringLiteral("\\software\\orvandie\\telmora")));
        QCOMPARE(reg.readString(QStringLiteral("RepData")), QStringLiteral("C:\\Telmora\\Data"));
        QCOMPARE(reg.readString(QStringLiteral("JourChangAnn")), QStringLiteral("15/08"));
        QVERIFY(QFileInfo(f.databasePath()).isFile());
        // The database file must lie below the C folder of that root.
        QVERIFY(f.databasePath().startsWith(f.orvRoot() + QStringLiteral("/C/")));
#endif
    }

    void securedDatabaseComesBackIntact()
    {
#ifndef TELMORA_HAVE_TLM_CORE
        QSKIP("core not built");
#else
        TestDatabase f;
        QVERIFY2(f.isValid(), qPrintable(f.error()));
        // An accented establishment name shows that non-ASCII text survives the secure and reopen
        // round trip.
        f.addEtab(QStringLiteral("0690001A"), QStringLiteral("COLLÈGE ÉTÉ"));
        QVERIFY(f.secureDatabase());
        // Securing leaves only the archive in the data folder; the plain database file is gone.
        QVERIFY(!QFileInfo::exists(f.databasePath()));
        QVERIFY(QFileInfo::exists(f.dataDir() + QStringLiteral("/telmora.zip")));
        tlm::core::TSecure secure;
        secure.setBaseDirectory(f.dataDir());
        // Opening through TSecure with the same data folder brings the database file back.
        QVERIFY(secure.Ouvrir());
        QVERIFY(QFileInfo::exists(f.databasePath()));
        // The fixture reattaches only after the file is back, then reads the name stored before
        // securing.
        f.attach();
        QCOMPARE(f.db().selectValue(QStringLiteral("select UAADNP from F_UAA")).toString(),
                 QStringLiteral("COLLÈGE ÉTÉ"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestFixture)
#include "test_fixture.moc"
