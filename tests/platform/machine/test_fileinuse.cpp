// The database in-use probe against real embedded attachments: one held by
// another process, one held by this process, none.

#include "platform/db/FbDatabase.h"
#include "platform/db/FbRuntime.h"
#include "platform/machine/FileInUse.h"
#include "support/HeldAttachment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlm;
using machine::FileUse;

class TestFileInUse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        db::FbRuntime::configure(m_root.filePath(QStringLiteral("firebird")));
        m_path = m_root.filePath(QStringLiteral("probe.gdb"));
        db::FbCreateParams p;
        p.path = m_path;
        p.userName = QStringLiteral("TELMORA");
        p.dialect = 1;
        db::FbDatabase::createDatabase(p);
    }

    void freeFilesAndMissingFiles()
    {
        QCOMPARE(machine::fileUse(m_path), FileUse::Free);
        QCOMPARE(machine::fileUse(m_root.filePath(QStringLiteral("absent.gdb"))), FileUse::Free);
        QCOMPARE(machine::fileUse(QString()), FileUse::Free);
        // A plain file held open without a lock is free too.
        QFile plain(m_root.filePath(QStringLiteral("plain.bin")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QCOMPARE(machine::fileUse(plain.fileName()), FileUse::Free);
    }

    void anotherProcessAttached()
    {
        test::HeldAttachment other;
        QVERIFY2(other.hold(qEnvironmentVariable("FBRUN"), db::FbRuntime::rootDir(), m_path),
                 qPrintable(other.output()));
        QCOMPARE(machine::fileUse(m_path), FileUse::InUse);
        QVERIFY(machine::isFileInUse(m_path));
        // The probe takes nothing away: the attachment still answers, and
        // once it ends the file is free again.
        other.release();
        QCOMPARE(machine::fileUse(m_path), FileUse::Free);
    }

    void thisProcessAttached()
    {
        db::FbDatabase db;
        db.setDatabaseName(m_path);
        db.setUserName(QStringLiteral("TELMORA"));
        db.open();
        QCOMPARE(machine::fileUse(m_path), FileUse::InUse);
        db.close();
        QCOMPARE(machine::fileUse(m_path), FileUse::Free);
    }

private:
    QTemporaryDir m_root;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestFileInUse)
#include "test_fileinuse.moc"
