// TLM_Rest and TLM_Opt in process: the administrator check against a real
// container and database, the backup tool stub started without waiting, the
// re-securing by the button or a window-manager close, and its refusal while
// the backup tool or another attachment still holds the database.

#include "ContainerFixture.h"
#include "core/RegistryVariable.h"
#include "platform/machine/FileInUse.h"
#include "support/HeldAttachment.h"
#include "tools/container/FSecurisation.h"

#include <QLabel>
#include <QPushButton>
#include <QWindow>

using namespace tlm;
using namespace tlm::containertest;
using container::TFormSecurisation;
using container::TSessionAdmin;
using container::TTache;

// Registering these three types lets QTest::addColumn and QFETCH carry them as columns in the
// attempts_data and loginThenSecure_data tables.
Q_DECLARE_METATYPE(TTache)
Q_DECLARE_METATYPE(TSessionAdmin::Attempt)
Q_DECLARE_METATYPE(ContainerInstall::Content)

namespace {

// The picture goes to a screenshots folder under TELMORA_BINARY_DIR, and mkpath creates that
// folder first. When the variable is unset, the path starts at "/screenshots".
void saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Each slot builds its own ContainerInstall, so no case inherits another's container. ModalDriver
// scripts, in order, the modal dialogs that start() opens.
class TestSecurisation : public QObject
{
    Q_OBJECT
private slots:
    void attempts_data();
    void attempts();
    void loginThenSecure_data();
    void loginThenSecure();
    void cancelAtLogin();
    void databaseAlreadyOutside();
    void anotherAttachmentBlocksSecuring();
    void backupToolMissing();
};

// One try of the check, without the window.
void TestSecurisation::attempts_data()
{
    QTest::addColumn<ContainerInstall::Content>("content");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<TSessionAdmin::Attempt>("expected");

    using C = ContainerInstall::Content;
    using A = TSessionAdmin::Attempt;
    // The name is compared with its case, so "Admin" is refused as NotAdmin even with the
    // administrator's password. loginThenSecure relies on this for its first, refused login.
    QTest::newRow("user in another case") << C::Database << "Admin" << kAdminPassword << A::NotAdmin;
    // "autre" is that user's right password, so the row shows that a non-administrator is refused
    // whatever the password is.
    QTest::newRow("another user, right password") << C::Database << "infirm"
                                                  << "autre" << A::NotAdmin;
    // A wrong administrator password gives WrongPassword, and attempts() then only requires the
    // container to be secured.
    QTest::newRow("wrong password") << C::Database << "admin"
                                    << "cle-admin 7" << A::WrongPassword;
    QTest::newRow("right password") << C::Database << "admin" << kAdminPassword << A::Granted;
    // With Garbage content, any password is granted. The Granted branch still finds the database
    // taken out and re-secures it.
    QTest::newRow("damaged database") << C::Garbage << "admin"
                                      << "n'importe" << A::Granted;
}

void TestSecurisation::attempts()
{
    QFETCH(ContainerInstall::Content, content);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(TSessionAdmin::Attempt, expected);
    ContainerInstall inst(content);
    TSessionAdmin session(TTache::Rst);
    session.setDataDir(core::AppRegistry::folder(core::AppRegistry::RepData, true));
    QCOMPARE(session.dataDir(), inst.dataDir());

    QCOMPARE(session.attempt(user, password), expected);
    QVERIFY(coretest::transcriptTexts().isEmpty());
    if (expected == TSessionAdmin::Attempt::Granted) {
        // Granted takes the database out: the gdb exists and telmora.zip has left the data folder
        // until resecure() puts it back.
        QVERIFY(QFileInfo::exists(inst.gdb()));
        QVERIFY(!inst.dataFiles().contains(QStringLiteral("telmora.zip")));
        // The check left no attachment behind.
        QCOMPARE(machine::fileUse(inst.gdb()), machine::FileUse::Free);
        QCOMPARE(session.resecure(), TSessionAdmin::Resecure::Secured);
        QVERIFY(inst.secured());
    } else if (expected == TSessionAdmin::Attempt::NotAdmin) {
        // NotAdmin must leave the container exactly as installed. The WrongPassword branch below
        // only requires it to be secured.
        QVERIFY(inst.containerUntouched());
    } else {
        QVERIFY(inst.secured());
    }
}

// The whole start, then the way out: the button or a window-manager close.
void TestSecurisation::loginThenSecure_data()
{
    QTest::addColumn<TTache>("task");
    QTest::addColumn<QString>("taskArg");
    QTest::addColumn<bool>("closeByWindowManager");
    QTest::newRow("TLM_Rest, button") << TTache::Rst << "Rst" << false;
    QTest::newRow("TLM_Opt, window-manager close") << TTache::Opt << "Opt" << true;
}

void TestSecurisation::loginThenSecure()
{
    QFETCH(TTache, task);
    QFETCH(QString, taskArg);
    QFETCH(bool, closeByWindowManager);
    ContainerInstall inst(ContainerInstall::Content::Database, /*holdStub=*/true);

    TFormSecurisation window(task);
    // -1 marks that terminate has not been called. The lambda records the exit code instead of
    // ending the test process.
    int ended = -1;
    window.terminate = [&](int code) { ended = code; };
    coretest::ModalDriver driver;
    QStringList filesBeforeRetry;
    driver.then(QStringLiteral("LoginDialog"), [&](QWidget *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Connexion TELMORA"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblDatabase"))->text(),
                 QStringLiteral("Informations utilisateur"));
        QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("edtDatabase"))->isHidden());
        saveShot(w, QStringLiteral("container_login"));
        auto *name = w->findChild<QLineEdit *>(QStringLiteral("edtUserName"));
        auto *pwd = w->findChild<QLineEdit *>(QStringLiteral("edtPassword"));
        QTest::keyClicks(name, QStringLiteral("Admin"));
        QTest::keyClicks(pwd, kAdminPassword);
        coretest::ModalDriver::click(w, QStringLiteral("bbtOk"));
    });
    driver.login(QStringLiteral("admin"), QStringLiteral("mauvais"));
    driver.login(QStringLiteral("admin"), kAdminPassword, [&] { filesBeforeRetry = inst.dataFiles(); });

    QVERIFY(window.start());
    // done() means every scripted dialog was met. The mismatches are joined into the failure text.
    QVERIFY2(driver.done() && driver.mismatches.isEmpty(), qPrintable(driver.mismatches.join(';')));
    QCOMPARE(coretest::transcriptTexts(),
             QStringList({QStringLiteral("Login incorrect"), QStringLiteral("Echec de la connexion")}));
    QCOMPARE(ui::MessageService::transcript().at(0).type, ui::MsgType::Warning);
    QCOMPARE(ui::MessageService::transcript().at(1).type, ui::MsgType::Error);
    QCOMPARE(filesBeforeRetry, QStringList{QStringLiteral("telmora.zip")});

    // The databases are out and the backup tool runs on them; start() did
    // not wait for it.
    QVERIFY(QFileInfo::exists(inst.gdb()));
    // waitFor polls until the stub writes its record. That happens after start() has already
    // returned true.
    QVERIFY(waitFor([&] { return !inst.record().isEmpty(); }));
    QCOMPARE(inst.record(), inst.expectedRecord(taskArg));
    // The stub's done file is still absent and backupToolRunning is true, because the held stub
    // has not ended.
    QVERIFY(!QFileInfo::exists(inst.doneFile()));
    QVERIFY(window.session().backupToolRunning());

    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Sécurisation TELMORA"));
    QCOMPARE(window.size(), QSize(350, 108));
    QCOMPARE(window.bbtResecuriser->text(), QStringLiteral("Cliquez ici pour resécuriser la base TELMORA"));
    // Without close or min/max buttons, the window leaves only through the button or a
    // window-manager close, the two paths exercised by leave.
    QVERIFY(!(window.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    if (!closeByWindowManager)
        saveShot(&window, QStringLiteral("container_securisation"));

    auto leave = [&] {
        if (closeByWindowManager)
            window.windowHandle()->close();
        else
            QTest::mouseClick(window.bbtResecuriser, Qt::LeftButton);
    };
    // While the backup tool works, leaving is refused and nothing moves.
    ui::MessageService::clearTranscript();
    // The first leave comes while the tool still runs. One kStillInUse message, a visible window,
    // no terminate and a database still outside show that it was refused.
    leave();
    QCOMPARE(coretest::transcriptTexts(), QStringList{kStillInUse});
    QVERIFY(window.isVisible());
    QCOMPARE(ended, -1);
    QVERIFY(QFileInfo::exists(inst.gdb()));

    // After the stub is released, the test waits for the session to see it stop. Otherwise the
    // second leave could be refused again.
    inst.releaseStub();
    QVERIFY(waitFor([&] { return !window.session().backupToolRunning(); }));
    ui::MessageService::clearTranscript();
    // The accepted leave shows no message, calls terminate(0), hides the window and secures the
    // database.
    leave();
    QVERIFY(coretest::transcriptTexts().isEmpty());
    QCOMPARE(ended, 0);
    QVERIFY(!window.isVisible());
    QVERIFY(inst.secured());
}

void TestSecurisation::cancelAtLogin()
{
    ContainerInstall inst;
    TFormSecurisation window(TTache::Rst);
    coretest::ModalDriver driver;
    driver.press(QStringLiteral("LoginDialog"), QStringLiteral("bbtAnnuler"));
    QVERIFY(!window.start());
    QVERIFY(driver.done());
    QVERIFY(inst.containerUntouched());
    QVERIFY(coretest::transcriptTexts().isEmpty());
    QTest::qWait(300);
    QVERIFY(inst.record().isEmpty());
}

void TestSecurisation::databaseAlreadyOutside()
{
    ContainerInstall inst;
    // An empty telmora.gdb is created beside the container before start() runs, so the database is
    // already found outside.
    QFile out(inst.gdb());
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.close();
    TFormSecurisation window(TTache::Opt);
    coretest::ModalDriver driver;
    driver.login(QStringLiteral("admin"), kAdminPassword);
    // Even after a correct login, start() refuses with the kNotSecured message and launches no
    // backup tool.
    QVERIFY(!window.start());
    QVERIFY(driver.done() && driver.mismatches.isEmpty());
    QCOMPARE(coretest::transcriptTexts(), QStringList{kNotSecured});
    QTest::qWait(300);
    QVERIFY(inst.record().isEmpty());
    // Ending (a signal during the box, say) leaves the database found
    // outside to whoever took it out.
    window.terminate = [](int) {};
    // resecureAndEnd returns true, yet both telmora.gdb and telmora.zip remain: the database found
    // outside is not put back.
    QVERIFY(window.resecureAndEnd());
    QCOMPARE(inst.dataFiles(), QStringList({QStringLiteral("telmora.gdb"), QStringLiteral("telmora.zip")}));
}

// Another program attached to the database (here an isql session): the
// button and a window-manager close are refused until it detaches. A damaged
// database in the container still lets the administrator in.
void TestSecurisation::anotherAttachmentBlocksSecuring()
{
    ContainerInstall inst;
    TFormSecurisation window(TTache::Rst);
    int ended = -1;
    window.terminate = [&](int code) { ended = code; };
    coretest::ModalDriver driver;
    driver.login(QStringLiteral("admin"), kAdminPassword);
    QVERIFY(window.start());
    // Waiting for the stub to end leaves the isql attachment as the only holder of the database.
    QVERIFY(waitFor([&] { return inst.stubEnded(); }));
    window.show();

    test::HeldAttachment other;
    // HeldAttachment attaches to the gdb with the runtime named by FBRUN. Its output becomes the
    // failure text.
    QVERIFY2(other.hold(qEnvironmentVariable("FBRUN"), db::FbRuntime::rootDir(), inst.gdb()),
             qPrintable(other.output()));
    // Both the button and the window-manager close are refused, each adding one kStillInUse
    // message.
    QTest::mouseClick(window.bbtResecuriser, Qt::LeftButton);
    window.windowHandle()->close();
    QCOMPARE(coretest::transcriptTexts(), QStringList({kStillInUse, kStillInUse}));
    QVERIFY(window.isVisible());
    QCOMPARE(ended, -1);
    QVERIFY(QFileInfo::exists(inst.gdb()));

    // Once the attachment is released, a single click secures the database and ends with code 0.
    other.release();
    QTest::mouseClick(window.bbtResecuriser, Qt::LeftButton);
    QCOMPARE(ended, 0);
    QVERIFY(inst.secured());
}

// The backup tool cannot be started: its error is shown, the window stays
// and still secures.
void TestSecurisation::backupToolMissing()
{
    ContainerInstall inst;
    // Deleting the ORV_Svg stub makes the backup tool impossible to start.
    QVERIFY(QFile::remove(inst.stubFolder() + QStringLiteral("/ORV_Svg")));
    TFormSecurisation window(TTache::Opt);
    int ended = -1;
    window.terminate = [&](int code) { ended = code; };
    coretest::ModalDriver driver;
    driver.login(QStringLiteral("admin"), kAdminPassword);
    // start() still returns true. The only message is the missing-program error naming the tool's
    // Windows path.
    QVERIFY(window.start());
    QCOMPARE(coretest::transcriptTexts(),
             QStringList{QStringLiteral("Programme introuvable : C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe")});
    QVERIFY(QFileInfo::exists(inst.gdb()));
    window.show();
    // A window-manager close is accepted at once, since no backup tool is running, and it secures
    // the database.
    window.windowHandle()->close();
    QCOMPARE(ended, 0);
    QVERIFY(inst.secured());
}

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestSecurisation)
#include "test_securisation.moc"
