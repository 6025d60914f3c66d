#pragma once
// A private X server for tests that need a real display (a screen of
// 1280x1024, the size the windows are made for): started on a display number
// nobody uses, stopped (or killed) by the test. Tests run their program as a
// child process with display() in DISPLAY and QT_QPA_PLATFORM=xcb.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace tlm::test {

class XvfbServer
{
public:
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    // Starts the server and waits for its socket; false when it did not come up.
    bool start()
    {
        for (m_number = 100 + int(::getpid() % 300);; ++m_number)
            if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(m_number)) &&
                !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(m_number)))
                break;
        m_server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                       {display(), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted())
            return false;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(m_number);
        for (int i = 0; i < 200 && !QFile::exists(socket); ++i)
            QTest::qWait(100);
        return QFile::exists(socket);
    }
    QString display() const { return QStringLiteral(":%1").arg(m_number); }

    // The environment of a Qt program drawing on this server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }

    // The display goes away at once, as when the X server dies.
    bool kill()
    {
        ::kill(pid_t(m_server.processId()), SIGKILL);
        return m_server.waitForFinished(10000);
    }

    ~XvfbServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                kill();
        }
    }

private:
    QProcess m_server;
    int m_number = 0;
};

} // namespace tlm::test
