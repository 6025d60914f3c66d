/*
 * Connects the program to a Firebird server through the client library's object interface and
 * turns every library failure into an FbError carrying the formatted text, SQLCODE, SQLSTATE and
 * gds codes. FbDatabase attaches with a parameter block built from its settings. It keeps lists of
 * the transactions and statements bound to it, so that closing or dropping it first releases every
 * statement handle, frees its cached savepoint statements and force-ends every transaction. Each
 * transaction tells the database before the server ends it, and the database passes that on to
 * every registered statement. Text goes to the server as UTF-8 or Windows-1252, depending on the
 * connection character set.
 */
#include "platform/db/FbDatabase.h"

#include "platform/db/FbApi_p.h"
#include "platform/db/FbRuntime.h"
#include "platform/db/FbStatement.h"
#include "platform/base/Win1252.h"

#include <QRegularExpression>

#include <ibase.h>

#include <csignal>
#include <memory>
#include <mutex>

using namespace Firebird;

namespace tlm::db {

namespace win1252 = tlm::base::win1252;

namespace detail {

IMaster *master()
{
    // Built once, in a thread-safe static initialisation; the library is marked as used before its
    // first entry point is reached.
    static IMaster *m = [] {
        FbRuntime::markLibraryUsed();
        return fb_get_master_interface();
    }();
    return m;
}

IUtil *util()
{
    static IUtil *u = master()->getUtilInterface();
    return u;
}

IProvider *provider()
{
    static IProvider *p = master()->getDispatcher();
    return p;
}

// Loads a raw status vector into a temporary IStatus so the library can format it. Writing at most
// size-1 bytes keeps a final zero, so qstrlen stops inside the buffer. The message is always
// decoded as Windows-1252, whatever the connection character set.
QString statusText(const ISC_STATUS *vector)
{
    IStatus *status = master()->getStatus();
    status->setErrors(vector);
    char buf[4096] = {};
    util()->formatStatus(buf, sizeof(buf) - 1, status);
    status->dispose();
    return win1252::decode(QByteArrayView(buf, qstrlen(buf)));
}

void rethrow(const FbException &e)
{
    IStatus *status = e.getStatus();
    char buf[4096] = {};
    util()->formatStatus(buf, sizeof(buf) - 1, status);
    const ISC_STATUS *errors = status->getErrors();
    QList<long> codes;
    // Walks the vector as tag/value items and keeps each gds code. For [gds, A, cstring, len, ptr,
    // end], the walk steps 2 then 3 and yields the codes {A}.
    for (const ISC_STATUS *p = errors; p && *p != isc_arg_end;) {
        const ISC_STATUS arg = *p++;
        if (arg == isc_arg_gds)
            codes << long(*p);
        // every argument but cstring carries one value; cstring carries two
        p += (arg == isc_arg_cstring) ? 2 : 1;
    }
    // SQLSTATE is five characters plus a terminating zero; qstrnlen caps the read at five.
    char state[6] = {};
    fb_sqlstate(state, errors);
    const int code = int(isc_sqlcode(errors));
    throw FbError(win1252::decode(QByteArrayView(buf, qstrlen(buf))), code,
                  QString::fromLatin1(state, qstrnlen(state, 5)), codes);
}

} // namespace detail

using detail::call;

namespace {

// The deleter disposes the builder even when a later insert throws.
std::unique_ptr<IXpbBuilder, void (*)(IXpbBuilder *)> newDpb()
{
    IXpbBuilder *b =
        call([](ThrowStatusWrapper *s) { return detail::util()->getXpbBuilder(s, IXpbBuilder::DPB, nullptr, 0); });
    return {b, [](IXpbBuilder *x) { x->dispose(); }};
}

void insertString(IXpbBuilder *b, unsigned char tag, const QByteArray &value)
{
    call([&](ThrowStatusWrapper *s) { b->insertString(s, tag, value.constData()); });
}

void insertInt(IXpbBuilder *b, unsigned char tag, int value)
{
    call([&](ThrowStatusWrapper *s) { b->insertInt(s, tag, value); });
}

// Firebird's client library takes SIGINT and SIGTERM over on its first call:
// it then shuts its engine down on a thread of its own, under the program's
// feet (attachments cut while the program closes its windows, a race with
// the exit handlers). What a termination signal does is the program's
// choice: the dispositions in place before that first call are put back
// after it, whether it succeeded or not.
std::mutex g_firstCallMutex;
bool g_firstCallMade = false;

// Only the first call runs under the mutex, so concurrent first calls wait for it. KeptSignals
// saves the SIGINT and SIGTERM dispositions and puts them back in its destructor, after f returns
// or throws. The flag is set before f runs, so the save-and-restore happens once even when that
// first call fails.
template <typename F>
auto engineCall(F &&f)
{
    std::unique_lock<std::mutex> lock(g_firstCallMutex);
    if (g_firstCallMade) {
        lock.unlock();
        return f();
    }
    struct KeptSignals
    {
        struct sigaction interrupt{}, terminate{};
        KeptSignals()
        {
            ::sigaction(SIGINT, nullptr, &interrupt);
            ::sigaction(SIGTERM, nullptr, &terminate);
        }
        ~KeptSignals()
        {
            ::sigaction(SIGINT, &interrupt, nullptr);
            ::sigaction(SIGTERM, &terminate, nullptr);
        }
    } kept;
    g_firstCallMade = true;
    return f();
}

} // namespace

// ---------------------------------------------------------------- FbDatabase

FbDatabase::FbDatabase() = default;

// close() errors are swallowed because a destructor must not throw. The lists are copied before
// the loops because setDatabase(nullptr) on a transaction unregisters it, which removes it from
// m_transactions while the loop is running.
FbDatabase::~FbDatabase()
{
    try {
        close();
    } catch (...) {
    }
    delete m_ownDefault;
    m_ownDefault = nullptr;
    const QList<FbTransaction *> transactions = m_transactions;
    for (FbTransaction *tr : transactions)
        tr->setDatabase(nullptr);
    const QList<FbStatement *> statements = m_statements;
    for (FbStatement *st : statements)
        st->setDatabase(nullptr);
}

void FbDatabase::setDatabaseName(const QString &name)
{
    m_name = name;
}
void FbDatabase::setUserName(const QString &user)
{
    m_user = user;
}
void FbDatabase::setPassword(const QString &password)
{
    m_password = password;
}
void FbDatabase::setRole(const QString &role)
{
    m_role = role;
}

// The name is trimmed and upper-cased. Only UTF8 and UNICODE_FSS select UTF-8; any other value,
// including empty, selects Windows-1252.
void FbDatabase::setLcCtype(const QString &charset)
{
    m_lcCtype = charset.trimmed().toUpper();
    m_utf8 = (m_lcCtype == QLatin1String("UTF8") || m_lcCtype == QLatin1String("UNICODE_FSS"));
}

void FbDatabase::setSqlDialect(int dialect)
{
    if (dialect != 1 && dialect != 3)
        throw FbError(QStringLiteral("Dialecte SQL non pris en charge : %1").arg(dialect));
    m_dialect = dialect;
}

QByteArray FbDatabase::encode(const QString &text) const
{
    return m_utf8 ? text.toUtf8() : win1252::encode(text);
}

QString FbDatabase::decode(const char *data, int length) const
{
    return m_utf8 ? QString::fromUtf8(data, length) : win1252::decode(QByteArrayView(data, length));
}

// Does nothing when already attached. The dialect is always sent; user, password, role and charset
// are sent only when non-empty. Forced writes are sent only for 0 or 1, and any other value leaves
// the server's setting in place.
void FbDatabase::open()
{
    if (m_att)
        return;
    if (m_name.isEmpty())
        throw FbError(QStringLiteral("Aucune base de données indiquée"));
    auto dpb = newDpb();
    insertInt(dpb.get(), isc_dpb_sql_dialect, m_dialect);
    if (!m_user.isEmpty())
        insertString(dpb.get(), isc_dpb_user_name, m_user.toUtf8());
    if (!m_password.isEmpty())
        insertString(dpb.get(), isc_dpb_password, m_password.toUtf8());
    if (!m_role.isEmpty())
        insertString(dpb.get(), isc_dpb_sql_role_name, m_role.toUtf8());
    if (!m_lcCtype.isEmpty())
        insertString(dpb.get(), isc_dpb_lc_ctype, m_lcCtype.toLatin1());
    if (m_forcedWrites == 0 || m_forcedWrites == 1)
        insertInt(dpb.get(), isc_dpb_force_write, m_forcedWrites);
    const QByteArray path = m_name.toUtf8();
    // Goes through engineCall because an attach may be the library's first call.
    m_att = engineCall([&] {
        return call([&](ThrowStatusWrapper *s) {
            return detail::provider()->attachDatabase(s, path.constData(), dpb->getBufferLength(s),
                                                      dpb->getBuffer(s));
        });
    });
}

// Statement handles and cached savepoint statements are freed, and transactions ended, before the
// detach. m_att is cleared first, so the object counts as closed even if the detach fails; in that
// case the attachment reference is only released.
void FbDatabase::close()
{
    if (!m_att)
        return;
    for (FbStatement *st : QList<FbStatement *>(m_statements))
        st->releaseHandles();
    freeLayerStatements();
    for (FbTransaction *tr : QList<FbTransaction *>(m_transactions))
        tr->forceEnd();
    IAttachment *att = m_att;
    m_att = nullptr;
    detail::Status st;
    try {
        att->detach(st.get());
    } catch (const FbException &) {
        att->release();
    }
}

void FbDatabase::setDefaultTransaction(FbTransaction *tr)
{
    m_default = tr;
}

// When no default was set, creates one owned by this object on first use; the destructor deletes
// it.
FbTransaction *FbDatabase::defaultTransaction()
{
    if (m_default)
        return m_default;
    if (!m_ownDefault)
        m_ownDefault = new FbTransaction(this);
    return m_ownDefault;
}

// Runs the text once through a temporary statement with parameter checking turned off.
void FbDatabase::executeImmediate(const QString &sql, FbTransaction *tr)
{
    FbStatement st(this, tr);
    st.setParamCheck(false);
    st.setSql(sql);
    st.execute();
}

bool FbDatabase::relationExists(const QString &name, FbTransaction *tr)
{
    FbStatement st(this, tr);
    st.setSql(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"));
    // Trimmed and upper-cased to match how unquoted names are stored in RDB$RELATIONS.
    st.setParam(QStringLiteral("NAME"), name.trimmed().toUpper());
    return st.executeScalar().toInt() > 0;
}

int FbDatabase::databaseDialect()
{
    if (!m_att)
        throw FbError(QStringLiteral("La base de données n'est pas ouverte"));
    const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char buf[64] = {};
    call([&](ThrowStatusWrapper *s) { m_att->getInfo(s, sizeof(items), items, sizeof(buf), buf); });
    // The reply is a tag byte, a two-byte little-endian length, then the value. For example, [tag,
    // 1, 0, 3] gives len 1 and dialect 3. Any other first byte falls back to dialect 1.
    if (buf[0] == isc_info_db_sql_dialect) {
        const int len = buf[1] | (buf[2] << 8);
        return int(isc_vax_integer(reinterpret_cast<const char *>(buf + 3), short(len)));
    }
    return 1;
}

void FbDatabase::createDatabase(const FbCreateParams &params)
{
    auto dpb = newDpb();
    if (!params.userName.isEmpty())
        insertString(dpb.get(), isc_dpb_user_name, params.userName.toUtf8());
    if (!params.password.isEmpty())
        insertString(dpb.get(), isc_dpb_password, params.password.toUtf8());
    insertInt(dpb.get(), isc_dpb_page_size, params.pageSize);
    insertInt(dpb.get(), isc_dpb_sql_dialect, params.dialect);
    // The same charset sets both the database's default character set and the connection character
    // set used for the creation.
    if (!params.defaultCharset.isEmpty()) {
        insertString(dpb.get(), isc_dpb_set_db_charset, params.defaultCharset.toLatin1());
        insertString(dpb.get(), isc_dpb_lc_ctype, params.defaultCharset.toLatin1());
    }
    const QByteArray path = params.path.toUtf8();
    IAttachment *att = engineCall([&] {
        return call([&](ThrowStatusWrapper *s) {
            return detail::provider()->createDatabase(s, path.constData(), dpb->getBufferLength(s),
                                                      dpb->getBuffer(s));
        });
    });
    // The new database is attached only so it can be created, and is detached right away; this
    // object stays unattached.
    call([&](ThrowStatusWrapper *s) { att->detach(s); });
}

// Same teardown as close(). m_att is cleared only after a successful drop, so on failure the
// object stays attached.
void FbDatabase::dropDatabase()
{
    if (!m_att)
        throw FbError(QStringLiteral("La base de données n'est pas ouverte"));
    for (FbStatement *st : QList<FbStatement *>(m_statements))
        st->releaseHandles();
    freeLayerStatements();
    for (FbTransaction *tr : QList<FbTransaction *>(m_transactions))
        tr->forceEnd();
    call([&](ThrowStatusWrapper *s) { m_att->dropDatabase(s); });
    m_att = nullptr;
}

// Prepared statements are cached by exact SQL text. The first use prepares against tr; later uses
// reuse the handle, whatever transaction is passed. The cache lives until close() or
// dropDatabase().
IStatement *FbDatabase::layerStatement(const QByteArray &sql, FbTransaction *tr)
{
    if (IStatement *known = m_layerStatements.value(sql))
        return known;
    IStatement *st = call([&](ThrowStatusWrapper *s) {
        return m_att->prepare(s, tr->handle(), unsigned(sql.size()), sql.constData(), unsigned(m_dialect), 0);
    });
    m_layerStatements.insert(sql, st);
    return st;
}

void FbDatabase::freeLayerStatements()
{
    for (IStatement *st : std::as_const(m_layerStatements)) {
        detail::Status status;
        try {
            st->free(status.get());
        } catch (const FbException &) {
            // If free fails, only the reference is released, so the cache can still be cleared.
            st->release();
        }
    }
    m_layerStatements.clear();
}

void FbDatabase::registerTransaction(FbTransaction *tr)
{
    if (!m_transactions.contains(tr))
        m_transactions << tr;
}

// Clearing m_default keeps defaultTransaction() from returning a transaction that has been
// detached.
void FbDatabase::unregisterTransaction(FbTransaction *tr)
{
    m_transactions.removeAll(tr);
    if (m_default == tr)
        m_default = nullptr;
}

void FbDatabase::registerStatement(FbStatement *st)
{
    if (!m_statements.contains(st))
        m_statements << st;
}

void FbDatabase::unregisterStatement(FbStatement *st)
{
    m_statements.removeAll(st);
}

void FbDatabase::transactionEnded(FbTransaction *tr)
{
    for (FbStatement *st : QList<FbStatement *>(m_statements))
        st->transactionEnded(tr);
}

// ------------------------------------------------------------- FbTransaction

FbTransaction::FbTransaction(FbDatabase *db)
{
    setDatabase(db);
}

// An active transaction is rolled back. If that fails, forceEnd drops the handle so the destructor
// never throws.
FbTransaction::~FbTransaction()
{
    try {
        if (m_tra)
            rollback();
    } catch (...) {
        forceEnd();
    }
    if (m_db)
        m_db->unregisterTransaction(this);
}

// Refuses to move while started, so a live handle never outlives the attachment that made it.
void FbTransaction::setDatabase(FbDatabase *db)
{
    if (db == m_db)
        return;
    if (m_tra)
        throw FbError(QStringLiteral("La transaction est active"));
    if (m_db)
        m_db->unregisterTransaction(this);
    m_db = db;
    if (m_db)
        m_db->registerTransaction(this);
}

void FbTransaction::start()
{
    if (m_tra)
        throw FbError(QStringLiteral("La transaction est déjà active"));
    if (!m_db || !m_db->handle())
        throw FbError(QStringLiteral("La base de données n'est pas ouverte"));
    // Builds the transaction parameter buffer by hand: version, access mode, isolation
    // (record-version flag only for read committed), then wait mode.
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(m_params.readOnly ? isc_tpb_read : isc_tpb_write));
    switch (m_params.isolation) {
    case FbTransactionParams::ReadCommitted:
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(m_params.recVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version));
        break;
    case FbTransactionParams::Snapshot:
        tpb.append(char(isc_tpb_concurrency));
        break;
    case FbTransactionParams::SnapshotTableStability:
        tpb.append(char(isc_tpb_consistency));
        break;
    }
    tpb.append(char(m_params.wait ? isc_tpb_wait : isc_tpb_nowait));
    // The lock timeout is sent only with wait and a positive value, as tag, length 4 and four
    // little-endian bytes. For example, 10 gives 0x0A 00 00 00.
    if (m_params.wait && m_params.lockTimeout > 0) {
        tpb.append(char(isc_tpb_lock_timeout));
        tpb.append(char(4));
        const qint32 t = m_params.lockTimeout;
        for (int i = 0; i < 4; ++i)
            tpb.append(char((t >> (8 * i)) & 0xFF));
    }
    m_tra = call([&](ThrowStatusWrapper *s) {
        return m_db->handle()->startTransaction(s, unsigned(tpb.size()),
                                                reinterpret_cast<const unsigned char *>(tpb.constData()));
    });
}

void FbTransaction::ensureStarted()
{
    if (!m_tra)
        start();
}

void FbTransaction::endTransaction()
{
    m_tra = nullptr;
    if (m_db)
        m_db->transactionEnded(this);
}

// If the server commit throws, m_tra is kept, so the caller can still call rollback().
void FbTransaction::commit()
{
    if (!m_tra)
        throw FbError(QStringLiteral("La transaction n'est pas active"));
    // Cursors are closed before the server ends the transaction.
    if (m_db)
        m_db->transactionEnded(this);
    call([&](ThrowStatusWrapper *s) { m_tra->commit(s); });
    endTransaction();
}

// Keeps the same handle and context, so statements are not told the transaction ended.
void FbTransaction::commitRetaining()
{
    if (!m_tra)
        throw FbError(QStringLiteral("La transaction n'est pas active"));
    call([&](ThrowStatusWrapper *s) { m_tra->commitRetaining(s); });
}

// When the server rollback fails, forceEnd drops the handle before rethrowing, so the transaction
// is never left half-active.
void FbTransaction::rollback()
{
    if (!m_tra)
        throw FbError(QStringLiteral("La transaction n'est pas active"));
    if (m_db)
        m_db->transactionEnded(this);
    try {
        call([&](ThrowStatusWrapper *s) { m_tra->rollback(s); });
    } catch (...) {
        forceEnd();
        throw;
    }
    endTransaction();
}

void FbTransaction::rollbackRetaining()
{
    if (!m_tra)
        throw FbError(QStringLiteral("La transaction n'est pas active"));
    call([&](ThrowStatusWrapper *s) { m_tra->rollbackRetaining(s); });
}

// Does nothing if not started. A failed rollback only releases the reference; either way
// statements are told and m_tra ends up null.
void FbTransaction::forceEnd()
{
    if (!m_tra)
        return;
    ITransaction *t = m_tra;
    if (m_db)
        m_db->transactionEnded(this);
    detail::Status st;
    try {
        t->rollback(st.get());
    } catch (const FbException &) {
        t->release();
    }
    endTransaction();
}

// The name is concatenated into SQL text, so it must be a letter followed by at most 30 letters,
// digits, '_' or '$'. Starts the transaction if needed, and reuses one prepared statement per
// distinct command text.
void FbTransaction::execSavepointSql(const char *prefix, const QString &name)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!ident.match(name).hasMatch())
        throw FbError(QStringLiteral("Nom de point de sauvegarde invalide : %1").arg(name));
    ensureStarted();
    const QByteArray sql = QByteArray(prefix) + name.toLatin1();
    IStatement *st = m_db->layerStatement(sql, this);
    call([&](ThrowStatusWrapper *s) { st->execute(s, m_tra, nullptr, nullptr, nullptr, nullptr); });
}

void FbTransaction::savepoint(const QString &name)
{
    execSavepointSql("SAVEPOINT ", name);
}

void FbTransaction::releaseSavepoint(const QString &name)
{
    execSavepointSql("RELEASE SAVEPOINT ", name);
}

void FbTransaction::rollbackToSavepoint(const QString &name)
{
    execSavepointSql("ROLLBACK TO SAVEPOINT ", name);
}

} // namespace tlm::db
