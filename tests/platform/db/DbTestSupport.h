#pragma once
// Shared by the database layer tests: one private Firebird root per test
// process (the client library reads its configuration once), one new
// database per test in its own temporary folder.

#include "platform/db/FbDatabase.h"
#include "platform/db/FbRuntime.h"
#include "platform/db/FbStatement.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tlm::db::test {

// The process-wide runtime root, made once below its own temporary folder.
inline QString runtimeRoot()
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        FbRuntime::configure(dir.filePath(QStringLiteral("fbroot")));
        return true;
    }();
    Q_UNUSED(ready);
    return FbRuntime::rootDir();
}

// A new dialect-1 WIN1252 database owned by TELMORA, attached; the SQL
// scripts given are run and committed.
struct TestDb
{
    QTemporaryDir dir;
    QString path;
    FbDatabase db;

    explicit TestDb(const QStringList &ddl = {}, int dialect = 1)
    {
        runtimeRoot();
        path = dir.filePath(QStringLiteral("test.fdb"));
        FbCreateParams p;
        p.path = path;
        p.userName = QStringLiteral("TELMORA");
        p.dialect = dialect;
        FbDatabase::createDatabase(p);
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("TELMORA"));
        db.setSqlDialect(dialect);
        db.open();
        if (!ddl.isEmpty()) {
            FbTransaction tr(&db);
            for (const QString &sql : ddl) {
                db.executeImmediate(sql, &tr);
                tr.commitRetaining(); // DDL takes effect at commit
            }
            tr.commit();
        }
    }

    // Runs a select in its own transaction and returns the first column of every row.
    QVariantList column(const QString &sql)
    {
        FbTransaction tr(&db);
        FbStatement st(&db, &tr);
        st.setSql(sql);
        st.execute();
        QVariantList out;
        while (st.next())
            out << st.value(0);
        tr.commit();
        return out;
    }
};

} // namespace tlm::db::test
