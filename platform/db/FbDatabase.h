#pragma once
// One attachment to a Firebird database, and the transactions opened on it.
//
//   FbDatabase db;                       // dialect 1, lc_ctype WIN1252 by default
//   db.setDatabaseName(path);            // plain path: embedded; "host:path": server
//   db.setUserName("TELMORA"); db.setPassword(pwd);
//   db.open();
//   FbTransaction tr(&db);               // read_committed, rec_version, nowait
//   ... statements/datasets on tr start it implicitly ...
//   tr.commitRetaining();

#include "platform/db/FbError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
} // namespace Firebird

namespace tlm::db {

class FbTransaction;
class FbStatement;

// Parameters of a new database (tooling and tests).
struct FbCreateParams
{
    QString path;                                // plain path (embedded) or host:path
    QString userName = QStringLiteral("SYSDBA"); // owner of the database
    QString password;
    int pageSize = 4096;
    QString defaultCharset = QStringLiteral("WIN1252");
    int dialect = 1;
};

class FbDatabase
{
public:
    FbDatabase();
    ~FbDatabase(); // closes the attachment (active transactions are rolled back)
    FbDatabase(const FbDatabase &) = delete;
    FbDatabase &operator=(const FbDatabase &) = delete;

    void setDatabaseName(const QString &name);
    QString databaseName() const { return m_name; }
    void setUserName(const QString &user);
    QString userName() const { return m_user; }
    void setPassword(const QString &password);
    void setRole(const QString &role);
    QString role() const { return m_role; }
    // Connection character set; WIN1252 (default), UTF8 or NONE. Text is
    // converted to and from QString at the boundary of the layer.
    void setLcCtype(const QString &charset);
    QString lcCtype() const { return m_lcCtype; }
    // SQL dialect of the statements (1 by default, as the suite's databases).
    void setSqlDialect(int dialect);
    int sqlDialect() const { return m_dialect; }
    // Forced writes of the database file, switched at open() (owner only; the
    // setting is kept in the file): 0 off, 1 on, -1 (default) left as it is.
    void setForcedWrites(int forcedWrites) { m_forcedWrites = forcedWrites; }

    void open();
    // Rolls back every active transaction of the attachment, releases its
    // statements and detaches. Harmless when not connected.
    void close();
    bool isConnected() const { return m_att != nullptr; }

    // The transaction used by statements and datasets that were given none.
    // When none is set, the database owns one (read committed, nowait).
    void setDefaultTransaction(FbTransaction *tr);
    FbTransaction *defaultTransaction();

    // Runs one statement without parameters (DDL, SET GENERATOR, ...) in the
    // given transaction (default transaction when null).
    void executeImmediate(const QString &sql, FbTransaction *tr = nullptr);
    // One-shot statements for tooling and tests, in the given transaction
    // (default transaction when null). Values bind the parameters in order of
    // first occurrence (":NAME" or "?"). selectRows() returns every row with
    // CHAR values trimmed; selectValue() the first column of the first row
    // (null when none); execute() the number of rows it changed.
    qint64 execute(const QString &sql, const QVariantList &values = {}, FbTransaction *tr = nullptr);
    QList<QVariantList> selectRows(const QString &sql, const QVariantList &values = {}, FbTransaction *tr = nullptr);
    QVariant selectValue(const QString &sql, const QVariantList &values = {}, FbTransaction *tr = nullptr);
    // Prepares without running: "" when the engine accepts the statement,
    // else its message. `warning` receives the engine's warning, if any.
    QString prepareError(const QString &sql, QString *warning = nullptr, FbTransaction *tr = nullptr);

    // True when a table or view of that name exists (name compared as stored,
    // upper case).
    bool relationExists(const QString &name, FbTransaction *tr = nullptr);
    // The dialect the database itself was created with.
    int databaseDialect();

    // Creates a database file and leaves it detached.
    static void createDatabase(const FbCreateParams &params);
    // Drops the attached database file (tests, tooling); the object is then closed.
    void dropDatabase();

    // For the layer.
    Firebird::IAttachment *handle() const { return m_att; }
    bool isUtf8() const { return m_utf8; }
    QByteArray encode(const QString &text) const;
    QString decode(const char *data, int length) const;
    void registerTransaction(FbTransaction *tr);
    void unregisterTransaction(FbTransaction *tr);
    void registerStatement(FbStatement *st);
    void unregisterStatement(FbStatement *st);
    void transactionEnded(FbTransaction *tr);
    // A parameterless statement of the layer's own (savepoints), prepared once
    // per attachment and kept until it closes.
    Firebird::IStatement *layerStatement(const QByteArray &sql, FbTransaction *tr);

private:
    void freeLayerStatements();

    QString m_name, m_user, m_password, m_role;
    QString m_lcCtype = QStringLiteral("WIN1252");
    int m_dialect = 1;
    int m_forcedWrites = -1;
    bool m_utf8 = false;
    Firebird::IAttachment *m_att = nullptr;
    FbTransaction *m_default = nullptr;
    FbTransaction *m_ownDefault = nullptr;
    QList<FbTransaction *> m_transactions;
    QList<FbStatement *> m_statements;
    QHash<QByteArray, Firebird::IStatement *> m_layerStatements;
};

// Transaction options. The default is what every module of the suite uses:
// read committed, record versions, no wait, read-write.
struct FbTransactionParams
{
    enum Isolation {
        ReadCommitted,
        Snapshot,
        SnapshotTableStability
    };
    Isolation isolation = ReadCommitted;
    bool recVersion = true;
    bool wait = false;
    int lockTimeout = 0; // seconds, with wait only; 0 = wait forever
    bool readOnly = false;
};

class FbTransaction
{
public:
    explicit FbTransaction(FbDatabase *db = nullptr);
    ~FbTransaction(); // rolls back when still active
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    void setDatabase(FbDatabase *db);
    FbDatabase *database() const { return m_db; }
    void setParams(const FbTransactionParams &params) { m_params = params; }
    FbTransactionParams params() const { return m_params; }

    // Starts the transaction (FbError when already active).
    void start();
    // Starts it when not active (what every statement does on first use).
    void ensureStarted();
    bool inTransaction() const { return m_tra != nullptr; }

    // Hard commit and rollback end the transaction: open cursors and the
    // datasets opened in it are closed. The retaining forms keep it (and them).
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();

    // Savepoints; the name must be an identifier written in the code.
    void savepoint(const QString &name);
    void releaseSavepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);

    // For the layer.
    Firebird::ITransaction *handle() const { return m_tra; }
    // Called by the database when it closes.
    void forceEnd();

private:
    void endTransaction();
    void execSavepointSql(const char *prefix, const QString &name);

    FbDatabase *m_db = nullptr;
    FbTransactionParams m_params;
    Firebird::ITransaction *m_tra = nullptr;
};

} // namespace tlm::db
