#pragma once
// A small direct runner of SQL statements on one Firebird attachment, used by
// the database tooling only: the test fixtures, the demo generator and the
// schema tests. The main program goes through platform/db.
//
// Statements are prepared in dialect 1 on a UTF-8 client connection (the
// engine converts to the WIN1252 columns). Parameters are positional "?" or
// named ":NAME" (turned into "?" in order of appearance, outside quotes).
// Values: QString, int/qlonglong, double, QDate/QDateTime (stored as a dialect-1
// DATE, i.e. a timestamp), and a null QVariant for NULL. Warnings count as
// success. Failures throw FbDirectError carrying the engine's message.

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace tlm::dbtool {

class FbDirectError : public std::runtime_error
{
public:
    explicit FbDirectError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// Points this process at a private Firebird root (FIREBIRD, FIREBIRD_LOCK),
// creating it below rootDir when needed. Must run before the first attach; a
// second call with another root is ignored (the client library reads its
// configuration once).
void configureFirebirdRoot(const QString &rootDir);

// The statement text with ":NAME" parameters replaced by "?"; names in order.
QString positionalSql(const QString &sql, QStringList *names = nullptr);

class FbDirect;

// A prepared statement, reusable with new parameters.
class FbStatement
{
public:
    ~FbStatement();
    FbStatement(const FbStatement &) = delete;
    FbStatement &operator=(const FbStatement &) = delete;

    void execute(const QVariantList &params = {});
    // Executes and returns every row (values right-trimmed for CHAR columns).
    QList<QVariantList> rows(const QVariantList &params = {});
    int parameterCount() const;
    QStringList columnNames() const;

private:
    friend class FbDirect;
    FbStatement(FbDirect *db, const QString &sql);
    struct Impl;
    std::unique_ptr<Impl> d;
};

class FbDirect
{
public:
    FbDirect();
    ~FbDirect();
    FbDirect(const FbDirect &) = delete;
    FbDirect &operator=(const FbDirect &) = delete;

    // Attaches to a database file (embedded) as `user`. forcedWrites 0 or 1
    // switches the database's forced writes (owner only; kept in the file),
    // -1 leaves them as they are.
    void attach(const QString &path, const QString &user = QStringLiteral("TELMORA"),
                const QString &password = QStringLiteral("telmora"), int forcedWrites = -1);
    void detach();
    bool isAttached() const;

    // One read-committed, record-version, no-wait transaction, started on
    // demand. commit() ends it (the next statement starts a new one).
    void commit();
    void rollback();

    // Prepares without executing; returns "" when the engine accepts the
    // statement, else its message.
    QString prepareError(const QString &sql);
    // The warning the engine gave at the last prepare ("" when none), for
    // example an unqualified column found in two joined tables (dialect 1).
    QString lastWarning() const;

    void execute(const QString &sql, const QVariantList &params = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    std::unique_ptr<FbStatement> prepare(const QString &sql);

    // Runs a statement outside the current transaction helpers (DDL and the
    // like), in the current transaction.
    void executeImmediate(const QString &sql);

    void *handles(); // internal
private:
    friend class FbStatement;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tlm::dbtool
