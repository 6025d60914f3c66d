// The start of the main program without its window: each case an
// installation, a scripted screen and the clock, checked on what the screen
// was asked, the messages shown, the working context and the container.

#include "core/Main_dmd.h"
#include "frame/WorkContext.h"
#include "mainwin/StartSequence.h"
#include "platform/base/Clock.h"
#include "core/CoreFixture.h"

#include <QDir>
#include <QFile>

using namespace tlm;
using namespace tlm::core;
using namespace tlm::mainwin;
using tlm::coretest::Installation;
using tlm::coretest::transcriptTexts;

namespace {

using Outcome = TStartSequence::Outcome;

// The screen: logins given in order, an establishment choice answered yes or
// no, every call recorded.
class ScriptedScreen : public TStartScreen
{
public:
    // Consumed front first, one pair per askLogin call. Once the list is empty, askLogin returns
    // false without touching user or password.
    QList<QPair<QString, QString>> logins;
    bool acceptEtab = true;
    // Runs on every askLogin call before the empty check, so it also runs on a final call that
    // finds no login left.
    std::function<void()> beforeEachLogin;
    // Every screen call appended in order. The backup step set in cases also appends "backup"
    // here, so its position among the screen calls is compared too.
    QStringList calls;
    // Keep the last values passed to schoolYearKnown. They stay 0 and false when it is never
    // called, which the failing rows expect.
    int year = 0;
    bool changeDue = false;

    bool askLogin(QString *user, QString *password) override
    {
        calls << QStringLiteral("login");
        if (beforeEachLogin)
            beforeEachLogin();
        if (logins.isEmpty())
            return false;
        const auto next = logins.takeFirst();
        *user = next.first;
        *password = next.second;
        return true;
    }
    void loggedIn(const QString &user) override { calls << QStringLiteral("loggedIn ") + user; }
    void schoolYearKnown(int y, bool due) override
    {
        calls << QStringLiteral("schoolYear");
        year = y;
        changeDue = due;
    }
    // A false answer ends the run as Outcome::Cancelled, with no ready call after it, as the last
    // data row expects.
    bool chooseEtab() override
    {
        calls << QStringLiteral("chooseEtab");
        return acceptEtab;
    }
    void ready() override { calls << QStringLiteral("ready"); }
};

// How the installation is altered before the run: NoContainer deletes the container file,
// DatabaseOutside opens the container with a second TSecure, OldVersion sets NUMVERS to 6.5.
enum class Setup {
    Normal,
    NoContainer,
    DatabaseOutside,
    OldVersion
};

// Expected in the transcript once for each rejected login.
const QString kFailed = QStringLiteral("Echec de la connexion");

} // namespace

class TestStartSequence : public QObject
{
    Q_OBJECT

private slots:
    // Each case fixes the clock, so it is reset here to keep one case's date from reaching the
    // next.
    void cleanup() { ui::Clock::reset(); }

    void cases_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("annee"); // F_VERSION.ANNEE; "-" for null
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("wrongLogins");
        QTest::addColumn<bool>("withEtabs");
        QTest::addColumn<bool>("acceptEtab");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("changeDue");

        // The calls of a start with one good login and no establishment. "backup" comes between
        // loggedIn and schoolYear.
        const QStringList started = {QStringLiteral("login"), QStringLiteral("loggedIn anne"), QStringLiteral("backup"),
                                     QStringLiteral("schoolYear"), QStringLiteral("ready")};
        // The two days fall on either side of the 01/09 year-change day that every case checks on
        // the context.
        const QDate beforeChange(2025, 8, 31), changeDay(2025, 9, 1);

        // The screen is asked for a login once, then the run gives up with a single message, and
        // neither year nor user is checked.
        QTest::newRow("container missing")
            << int(Setup::NoContainer) << "2024" << beforeChange << 0 << false << true << int(Outcome::GaveUp)
            << QStringList{QStringLiteral("La base TELMORA est introuvable")} << QStringList{QStringLiteral("login")}
            << 0 << false;
        QTest::newRow("database outside the container")
            << int(Setup::DatabaseOutside) << "2024" << beforeChange << 0 << false << true << int(Outcome::GaveUp)
            << QStringList{QStringLiteral(
                   "La base TELMORA n'est plus sécurisée. Un autre module est peut-être déjà lancé : \r\r       - si "
                   "oui, veuillez le quitter,\r\r       - si non, utilisez le CD d'installation  pour resécuriser la "
                   "base.")}
            << QStringList{QStringLiteral("login")} << 0 << false;
        // A version mismatch gives Failed rather than GaveUp, with two messages: the V6.5 against
        // V7.0 text, then the abandon notice.
        QTest::newRow("wrong version")
            << int(Setup::OldVersion) << "2024" << beforeChange << 0 << false << true << int(Outcome::Failed)
            << QStringList{QStringLiteral("La version de la base de données (V6.5) ne correspond pas à la version "
                                          "attendue par l'applicatif (V7.0)"),
                           QStringLiteral("Opération abandonnée")}
            << QStringList{QStringLiteral("login")} << 0 << false;
        // A stored year is kept whatever the day. Only changeDue differs, false here and true on 1
        // September in the next row.
        QTest::newRow("stored year, day before the change")
            << int(Setup::Normal) << "2024" << beforeChange << 0 << false << true << int(Outcome::Started)
            << QStringList{} << started << 2024 << false;
        QTest::newRow("stored year, change day reached")
            << int(Setup::Normal) << "2024" << changeDay << 0 << false << true << int(Outcome::Started) << QStringList{}
            << started << 2024 << true;
        // With ANNEE null the year comes from the date: on 31 August 2025 it is 2024, and on 1
        // September 2025 (next row) it is 2025. changeDue stays false in both.
        QTest::newRow("no year, day before the change")
            << int(Setup::Normal) << "-" << beforeChange << 0 << false << true << int(Outcome::Started) << QStringList{}
            << started << 2024 << false;
        QTest::newRow("no year, change day") << int(Setup::Normal) << "-" << changeDay << 0 << false << true
                                             << int(Outcome::Started) << QStringList{} << started << 2025 << false;
        // The wrong logins use "secret1" against the stored "Secret1". Each gives one kFailed and
        // one more login call before the good pair.
        QTest::newRow("three failed logins then a good one")
            << int(Setup::Normal) << "2024" << beforeChange << 3 << false << true << int(Outcome::Started)
            << QStringList{kFailed, kFailed, kFailed}
            << (QStringList{QStringLiteral("login"), QStringLiteral("login"), QStringLiteral("login")} + started)
            << 2024 << false;
        // With an establishment present, chooseEtab is called between schoolYear and ready.
        QTest::newRow("establishment chosen")
            << int(Setup::Normal) << "2024" << beforeChange << 0 << true << true << int(Outcome::Started)
            << QStringList{}
            << QStringList{QStringLiteral("login"),      QStringLiteral("loggedIn anne"), QStringLiteral("backup"),
                           QStringLiteral("schoolYear"), QStringLiteral("chooseEtab"),    QStringLiteral("ready")}
            << 2024 << false;
        QTest::newRow("cancel at the establishment choice")
            << int(Setup::Normal) << "2024" << beforeChange << 0 << true << false << int(Outcome::Cancelled)
            << QStringList{}
            << QStringList{QStringLiteral("login"), QStringLiteral("loggedIn anne"), QStringLiteral("backup"),
                           QStringLiteral("schoolYear"), QStringLiteral("chooseEtab")}
            << 2024 << false;
    }

    void cases()
    {
        QFETCH(int, setup);
        QFETCH(QString, annee);
        QFETCH(QDate, today);
        QFETCH(int, wrongLogins);
        QFETCH(bool, withEtabs);
        QFETCH(bool, acceptEtab);
        QFETCH(int, outcome);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, calls);
        QFETCH(int, year);
        QFETCH(bool, changeDue);

        // The clock is fixed at 08:30 on the row's day, so the year derivation sees that date.
        ui::Clock::setFixed(QDateTime(today, QTime(8, 30)));
        Installation inst;
        inst.writeFolders();
        // The id returned here is later compared with the context's UserMifId.
        const int mif = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        inst.tdb.addLogin(QStringLiteral("anne"), QStringLiteral("Secret1"), mif);
        if (withEtabs)
            inst.tdb.addEtab(QStringLiteral("0690001A"), QStringLiteral("COLLEGE A"));
        // "-" stands for a null ANNEE; any other text is bound as the value.
        if (annee == QLatin1String("-"))
            inst.db().execute(QStringLiteral("update F_VERSION set ANNEE=null"));
        else
            inst.db().execute(QStringLiteral("update F_VERSION set ANNEE=?"), {annee});
        if (Setup(setup) == Setup::OldVersion)
            inst.db().execute(QStringLiteral("update F_VERSION set NUMVERS='6.5'"));
        // The rows above are committed before seal is called.
        inst.tdb.commit();
        inst.seal();
        const QString zip = QDir(inst.dataDir()).filePath(TSecure::ContainerName);
        if (Setup(setup) == Setup::NoContainer)
            QVERIFY(QFile::remove(zip));
        if (Setup(setup) == Setup::DatabaseOutside) {
            // This TSecure lives only inside the block. The database it took out of the container
            // stays outside, and at the end the case checks that the file is still in the data
            // folder.
            TSecure open;
            open.setBaseDirectory(inst.dataDir());
            QVERIFY(open.Ouvrir());
        }
        // Setup may have shown messages, so the transcript is emptied to compare only those of the
        // run.
        ui::MessageService::clearTranscript();

        TdmdMain dmd;
        TSecure secure;
        frame::TWorkContext context;
        ScriptedScreen screen;
        screen.acceptEtab = acceptEtab;
        for (int i = 0; i < wrongLogins; ++i)
            screen.logins << qMakePair(QStringLiteral("anne"), QStringLiteral("secret1"));
        // The good login carries trailing spaces in both user and password. The case still expects
        // "loggedIn anne" and a start, so both are trimmed before use.
        screen.logins << qMakePair(QStringLiteral("anne  "), QStringLiteral("Secret1 "));
        // Between two attempts the database is back in its container.
        bool securedBetween = true;
        int attempts = 0;
        // The first call is skipped. Every later call requires the installation to be secured and
        // dmd disconnected at that moment, and one miss keeps securedBetween false.
        screen.beforeEachLogin = [&] {
            if (attempts++ > 0)
                securedBetween = securedBetween && inst.secured() && !dmd.isConnected();
        };

        TStartSequence seq(dmd, secure, context, screen);
        // The backup reminder step is replaced by one that only records "backup", so no real
        // reminder runs and its order is checked through screen.calls.
        seq.setStep(TStartSequence::Step::BackupReminder, [&] { screen.calls << QStringLiteral("backup"); });
        QCOMPARE(int(seq.run()), outcome);
        QCOMPARE(transcriptTexts(), messages);
        QCOMPARE(screen.calls, calls);
        QVERIFY(securedBetween);
        // These two hold for every row, failed or not, so the context gets them before the
        // container is checked.
        QCOMPARE(context.YearChangeDay(), QStringLiteral("01/09"));
        QCOMPARE(context.DataDir(), inst.dataDir());

        // A cancelled run has already logged in and opened the database, so it is checked like a
        // started one.
        if (Outcome(outcome) == Outcome::Started || Outcome(outcome) == Outcome::Cancelled) {
            QVERIFY(seq.unsecured());
            QCOMPARE(context.UserName(), QStringLiteral("anne"));
            QCOMPARE(context.UserMifId(), mif);
            QCOMPARE(screen.year, year);
            QCOMPARE(context.SchoolYear(), year);
            QCOMPARE(screen.changeDue, changeDue);
            // A null year must have been written back, so reading it from dmd gives the derived
            // number, for example "2025" on the change day.
            if (annee == QLatin1String("-"))
                QCOMPARE(dmd.readSchoolYear().trimmed(), QString::number(year));
        }
        // Whatever happened, securing again leaves only the container (the
        // database another program holds outside is not this program's).
        dmd.Disconnect();
        // Called after Disconnect, for every outcome.
        seq.secureAgain();
        // With NoContainer the zip was deleted, so nothing about securing is checked for that
        // setup.
        if (Setup(setup) == Setup::DatabaseOutside)
            QVERIFY(inst.dataFiles().contains(TSecure::DatabaseName));
        else if (Setup(setup) != Setup::NoContainer)
            QVERIFY(inst.secured());
    }
};

QTEST_MAIN(TestStartSequence)
#include "test_startsequence.moc"
