#pragma once
// Another process attached to a database: isql-fb started through fbrun with
// a Firebird root, kept attached until release(). Tests use it to stand for a
// program of the suite (or the backup tool) that holds the database open.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tlm::test {

class HeldAttachment
{
public:
    // fbrun: the fbrun program; root: the Firebird root every process on that
    // file shares. Returns once the attachment answers a query.
    bool hold(const QString &fbrun, const QString &root, const QString &database)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(fbrun, {root, QStringLiteral("isql-fb"), QStringLiteral("-q"), QStringLiteral("-user"),
                                QStringLiteral("TELMORA"), database});
        if (!m_process.waitForStarted(10000))
            return false;
        m_process.write("select 'HELD' || 'OPEN' from rdb$database;\n");
        QByteArray out;
        while (!out.contains("HELDOPEN") && m_process.waitForReadyRead(20000))
            out += m_process.readAll();
        m_output = QString::fromUtf8(out);
        return out.contains("HELDOPEN");
    }
    // Detaches and waits for the process to end.
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit;\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString output() const { return m_output; }
    ~HeldAttachment() { release(); }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace tlm::test
