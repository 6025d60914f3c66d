// The main data module and the logins' data module, without windows.

#include "core/ETelmora.h"
#include "core/MDP_dmd.h"
#include "core/Main_dmd.h"
#include "core/PasswordCodec.h"
#include "CoreFixture.h"

using namespace tlm;
using namespace tlm::core;
using tlm::coretest::Installation;

class TestMainDmd : public QObject
{
    Q_OBJECT

    // A data module connected to the fixture's database (no container).
    static void connect(TdmdMain &dmd, Installation &inst)
    {
        dmd.setDatabaseName(inst.tdb.databasePath());
        // The database path is set before Connect, and every test here connects in that order.
        dmd.Connect();
    }

private slots:
    void projectAndActivityIdsRestartOnEmptyTables()
    {
        Installation inst;
        // The generators have moved on although no row is left.
        for (int i = 0; i < 4; ++i) {
            // Four calls per generator push both past their first value while the project and
            // activity tables stay empty.
            inst.tdb.nextId(QStringLiteral("INC_PROJET_ID"));
            inst.tdb.nextId(QStringLiteral("INC_ACTIVITE_ID"));
        }
        TdmdMain dmd;
        connect(dmd, inst);
        // Both tables are empty, so the module resets each generator and hands out 1 instead of
        // continuing from the advanced value.
        QCOMPARE(dmd.NewProjectId(), 1);
        QCOMPARE(dmd.NewActivityId(), 1);
        // The reset was committed on its own: a rollback of the module's
        // transaction does not bring the old value back.
        dmd.IBtrnMain.rollback();
        // The raw generator now gives 2, one past the 1 handed out, which shows the reset outlived
        // the rollback.
        QCOMPARE(inst.tdb.nextId(QStringLiteral("INC_PROJET_ID")), 2);

        // With rows, numbering continues (and every call gives a new value).
        inst.tdb.addProject(QStringLiteral("Hygiène"));
        inst.tdb.addActivity(1, 0, QDate(2025, 1, 6), QStringLiteral("Sommeil"));
        const int p = dmd.NewProjectId();
        QVERIFY(p > 2);
        QCOMPARE(dmd.NewProjectId(), p + 1);
        const int a = dmd.NewActivityId();
        QVERIFY(a > 1);
        const int g = dmd.NewGeneralId();
        // The test expects the etab id to come right after the general id.
        QCOMPARE(dmd.NewEtabId(), g + 1);
        const int v = dmd.NewVisitId();
        // Visit ids also advance by one on each call.
        QCOMPARE(dmd.NewVisitId(), v + 1);
    }

    void idFailureRaisesTheFrenchMessage()
    {
        TdmdMain dmd; // never connected
        // With no connection every id request fails with ETelmora. Visit ids and project ids carry
        // two different French messages, and both are checked word for word.
        try {
            dmd.NewVisitId();
            QFAIL("no error");
        } catch (const ETelmora &e) {
            QCOMPARE(e.message(), QStringLiteral("Impossible d'obtenir un nouvel identifiant"));
        }
        try {
            dmd.NewProjectId();
            QFAIL("no error");
        } catch (const ETelmora &e) {
            QCOMPARE(e.message(), QStringLiteral("Probleme pour obtenir un nouvel identifiant"));
        }
    }

    void checkLoginIsExactAndIgnoresTrailingBlanks()
    {
        Installation inst;
        const int mif = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        // The login row is tied to the staff member, and that member's id is what checkLogin
        // returns on a match.
        inst.tdb.addLogin(QStringLiteral("anne"), QStringLiteral("Secret1"), mif);
        TdmdMain dmd;
        connect(dmd, inst);
        struct Case
        {
            const char *user, *password;
            int expected;
        };
        // checkLogin returns an optional, empty when the login is refused. The loop maps empty to
        // -1 so each row compares as a plain int.
        const Case cases[] = {
            {"anne", "Secret1", mif},  {"anne  ", "Secret1   ", mif}, // trailing blanks ignored on both
            {"anne", "secret1", -1},                                  // case of the password counts
            {"Anne", "Secret1", -1},                                  // and of the login
            {"anne", " Secret1", -1},                                 // leading blanks count
            {"nobody", "Secret1", -1},
        };
        for (const Case &c : cases) {
            const auto r = dmd.checkLogin(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
            QCOMPARE(r.has_value() ? *r : -1, c.expected);
        }
        // admin of the delivered image: no health staff member.
        QCOMPARE(dmd.checkLogin(QStringLiteral("admin"), QStringLiteral("telmora")).value_or(-1), 0);
    }

    void versionAndSchoolYear()
    {
        Installation inst;
        // The version is stored with trailing blanks and the school year is null. This checks that
        // databaseVersion trims and that readSchoolYear gives an empty string for null.
        inst.db().execute(QStringLiteral("update F_VERSION set NUMVERS='7.0  ', ANNEE=null"));
        // The change is committed so that the module's own connection can see it.
        inst.tdb.commit();
        TdmdMain dmd;
        connect(dmd, inst);
        QCOMPARE(dmd.databaseVersion(), QStringLiteral("7.0"));
        QCOMPARE(dmd.readSchoolYear(), QString());
        // writeSchoolYear takes an int, and the column reads back as the text 2024.
        dmd.writeSchoolYear(2024);
        QCOMPARE(inst.db().selectValue(QStringLiteral("select ANNEE from F_VERSION")).toString(),
                 QStringLiteral("2024"));
    }

    void passwordChangeRules()
    {
        Installation inst;
        const int mif = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        inst.tdb.addLogin(QStringLiteral("anne"), QStringLiteral("old"), mif);
        TdmdMain dmd;
        connect(dmd, inst);
        // The logins' module is built on the main one and is opened before changePassword is
        // called.
        TdmdMDP mdp(&dmd);
        mdp.Open();
        using R = TdmdMDP::Result;
        // The stored value is captured first so the test can show that none of the refused
        // attempts wrote to it.
        const QString before =
            inst.db().selectValue(QStringLiteral("select PASSMOT from F_INFIRM where PASSLOG='anne'")).toString();
        struct Case
        {
            const char *user, *current, *nouveau, *confirm;
            R expected;
        };
        // Each row breaks one rule: an unknown login, a wrong current password (case counts), a
        // confirmation that differs, or a new password made only of blanks.
        const Case refused[] = {
            {"ghost", "old", "new", "new", R::LoginIncorrect},
            {"anne", "OLD", "new", "new", R::CurrentWrong},
            {"anne", "old", "new", "nex", R::ConfirmMismatch},
            {"anne", "old", "   ", "   ", R::NewBlank},
        };
        for (const Case &c : refused)
            QCOMPARE(mdp.changePassword(QString::fromUtf8(c.user), QString::fromUtf8(c.current),
                                        QString::fromUtf8(c.nouveau), QString::fromUtf8(c.confirm)),
                     c.expected);
        QCOMPARE(inst.db().selectValue(QStringLiteral("select PASSMOT from F_INFIRM where PASSLOG='anne'")).toString(),
                 before);

        // The trailing blank of the new password is dropped, which is why logging in with the text
        // without it succeeds below.
        QCOMPARE(mdp.changePassword(QStringLiteral("anne"), QStringLiteral("old"), QStringLiteral("new "),
                                    QStringLiteral("new ")),
                 R::Ok);
        const QString after =
            inst.db().selectValue(QStringLiteral("select PASSMOT from F_INFIRM where PASSLOG='anne'")).toString();
        QVERIFY(PasswordCodec::isHash(after));
        // The column now holds a hash, and the clear text does not appear inside it.
        QVERIFY(!after.contains(QStringLiteral("new")));
        QCOMPARE(dmd.checkLogin(QStringLiteral("anne"), QStringLiteral("new")).value_or(-1), mif);
        // After the change, the old password no longer logs in.
        QVERIFY(!dmd.checkLogin(QStringLiteral("anne"), QStringLiteral("old")));

        // Logins are compared exactly: "ADMIN" is not "admin".
        QVERIFY(mdp.loginExists(QStringLiteral("admin")));
        QVERIFY(!mdp.loginExists(QStringLiteral("ADMIN")));
    }

    void helpersOfTheUnit()
    {
        // IsBlank is true for empty and all-space text. UpperCopy upper-cases accented letters.
        // TrimRight removes only trailing blanks, keeping leading and inner ones.
        QVERIFY(IsBlank(QString()));
        QVERIFY(IsBlank(QStringLiteral("   ")));
        QVERIFY(!IsBlank(QStringLiteral(" a ")));
        QCOMPARE(UpperCopy(QStringLiteral("élève ça")), QStringLiteral("ÉLÈVE ÇA"));
        QCOMPARE(TrimRight(QStringLiteral(" a b  ")), QStringLiteral(" a b"));
    }
};

QTEST_MAIN(TestMainDmd)
#include "test_maindmd.moc"
