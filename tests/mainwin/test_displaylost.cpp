// The display goes away under a running program: the X server is killed
// while a nurse is logged in. The program (a child process of this test, on
// its own Xvfb) must put the database back into its container on the way out
// and say why in its log.

#include "core/Main_dmd.h"
#include "core/ProgramLog.h"
#include "mainwin/Application.h"
#include "mainwin/Main_frm.h"
#include "platform/machine/Machine.h"
#include "core/CoreFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace tlm;
using namespace tlm::core;
using namespace tlm::mainwin;
using tlm::coretest::Installation;
using tlm::coretest::ModalDriver;

namespace {

// The program as a nurse runs it, on the display of the environment: logs in
// as "anne", says READY once the main window shows, then runs until the end.
int runProgram(int argc, char **argv, const QString &orvRoot)
{
    TApplication app(argc, argv);
    coretest::configureRuntime();
    machine::Machine::setRoot(orvRoot);
    ProgramLog::open(QStringLiteral("telmora"));
    TdmdMain dmd;
    TfrmMain frm(&dmd);
    ModalDriver drv;
    drv.login(QStringLiteral("anne"), QStringLiteral("Secret1"));
    if (!frm.start())
        return 3;
    frm.show();
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}

// A display number nobody uses.
int freeDisplay()
{
    for (int n = 100 + int(::getpid() % 300);; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return n;
}

} // namespace

class TestDisplayLost : public QObject
{
    Q_OBJECT

private slots:
    void xServerKilledWhileLoggedIn()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");

        Installation inst;
        inst.writeFolders();
        const int mif = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        inst.tdb.addLogin(QStringLiteral("anne"), QStringLiteral("Secret1"), mif);
        inst.seal();

        const int display = freeDisplay();
        QProcess server;
        server.start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(server.waitForStarted());
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 20000);

        QTemporaryDir state;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        env.remove(QStringLiteral("XAUTHORITY"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program"), machine::Machine::root()});
        QVERIFY(program.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).contains("READY") ||
                                     program.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(out.contains("READY"), program.readAllStandardError().constData());
        // Logged in: the database is outside its container.
        QVERIFY(inst.dataFiles().contains(QStringLiteral("telmora.gdb")));

        ::kill(pid_t(server.processId()), SIGKILL);
        QVERIFY(server.waitForFinished(10000));
        QVERIFY2(program.waitForFinished(60000), "the program kept running without its display");

        QCOMPARE(inst.dataFiles(), QStringList{QStringLiteral("telmora.zip")});
        QFile log(QDir(state.path()).filePath(QStringLiteral("telmora/telmora.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.contains(QStringLiteral("connexion à l'affichage perdue")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Conteneur sécurisé")));
        QVERIFY(!text.contains(QStringLiteral("Secret1")));
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv, QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    TestDisplayLost test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_displaylost.moc"
