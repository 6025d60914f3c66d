/*
 * Talks to a Firebird database through the client C API of ibase.h. configureFirebirdRoot prepares
 * a private client root once per process and points the library at it through the environment
 * before attaching. FbDirect holds the attachment and one transaction, started on first use and
 * shared by every statement until commit or rollback. FbStatement prepares SQL whose :name
 * placeholders positionalSql turns into ?, binds a QVariantList in placeholder order and converts
 * output columns back to QVariants. Failures throw FbDirectError carrying the server's messages.
 */
#include "database/access/FbDirect.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <ctime>
#include <ibase.h>
#include <vector>

namespace tlm::dbtool {

namespace {

const char *kDebianFirebird = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
// Dialect 1 is used both for prepare and for execute immediate.
constexpr short kDialect = 1;
// Set as the subtype of text parameters, matching the UTF8 lc_ctype requested at attach.
constexpr short kUtf8 = 4; // character set id of UTF8

QString statusMessage(const ISC_STATUS *status)
{
    QStringList parts;
    char buf[1024];
    const ISC_STATUS *p = status;
    // fb_interpret advances p through the status vector and yields one message per call until it
    // returns 0; the messages become lines.
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        parts << QString::fromUtf8(buf);
    return parts.join(QLatin1Char('\n'));
}

bool failed(const ISC_STATUS *status)
{
    // A vector holding only warnings has a zero code at index 1 and is not a failure.
    return status[0] == 1 && status[1] != 0;
}

void check(const ISC_STATUS *status, const QString &what)
{
    // When the vector yields no text, the caller's label, or the SQL itself, becomes the message.
    if (failed(status))
        throw FbDirectError(statusMessage(status).isEmpty() ? what : statusMessage(status));
}

// An execution failure names the statement (values never appear in it).
void checkExecute(const ISC_STATUS *status, const QString &sql)
{
    if (failed(status))
        throw FbDirectError(statusMessage(status) + QStringLiteral("\n[") + sql.simplified().left(160)
                            + QLatin1Char(']'));
}

XSQLDA *newSqlda(int n)
{
    // Sized for n XSQLVARs and zeroed so that sqld starts at 0. It must be freed with ::operator
    // delete, as the statement destructor and the regrowth in the constructor do.
    auto *da = static_cast<XSQLDA *>(::operator new(XSQLDA_LENGTH(n)));
    std::memset(da, 0, XSQLDA_LENGTH(n));
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return da;
}

} // namespace

void configureFirebirdRoot(const QString &rootDir)
{
    // The marker variable makes every call after the first in a process a no-op, even with another
    // rootDir.
    if (!qEnvironmentVariableIsEmpty("TELMORA_FBDIRECT_ROOT_SET"))
        return;
    const QString home = qEnvironmentVariableIsEmpty("TELMORA_FIREBIRD_HOME")
        ? QString::fromLatin1(kDebianFirebird)
        : qEnvironmentVariable("TELMORA_FIREBIRD_HOME");
    QDir root(rootDir);
    root.mkpath(QStringLiteral("intl"));
    root.mkpath(QStringLiteral("lock"));
    for (const char *name : {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf",
                             "databases.conf", "fbtrace.conf"}) {
        const QString src = home + QLatin1Char('/') + QLatin1String(name);
        const QString dst = root.filePath(QLatin1String(name));
        // Only entries present under home are linked, and only when the destination is neither an
        // existing file nor a dangling link. QFile::link refuses to replace either, and exists()
        // follows links.
        if (QFileInfo::exists(src) && !QFileInfo(dst).isSymLink() && !QFileInfo::exists(dst))
            QFile::link(src, dst);
    }
    const QString intl = root.filePath(QStringLiteral("intl/libfbintl.so"));
    if (!QFileInfo::exists(intl))
        QFile::copy(home + QStringLiteral("/intl/libfbintl.so"), intl);
    const QString intlConf = root.filePath(QStringLiteral("intl/fbintl.conf"));
    if (!QFileInfo(intlConf).isSymLink() && !QFileInfo::exists(intlConf))
        QFile::link(home + QStringLiteral("/intl/fbintl.conf"), intlConf);
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    // Rewritten on every first call, so edits to this file inside the root do not survive.
    if (conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        conf.write("ServerMode = SuperClassic\nProviders = Engine12\n");
    qputenv("FIREBIRD", QFile::encodeName(root.absolutePath()));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(root.absoluteFilePath(QStringLiteral("lock"))));
    qputenv("TELMORA_FBDIRECT_ROOT_SET", "1");
}

// Characters inside single or double quotes are copied verbatim, so "where A = :a and B = ':x'"
// becomes "where A = ? and B = ':x'" with names ["a"]. A doubled quote closes and reopens, which
// keeps 'it''s' skipped. A repeated :a yields two ? and needs two values.
QString positionalSql(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size()
            && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            if (names)
                names->append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// ------------------------------------------------------------------ FbDirect

struct FbDirect::Impl {
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    QString lastWarning;

    // Starts a write, read-committed, record-version, nowait transaction on first need and reuses
    // it until commit or rollback. With nowait, a lock conflict fails at once instead of waiting.
    isc_tr_handle *transaction()
    {
        if (!tr) {
            ISC_STATUS_ARRAY st;
            static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                       isc_tpb_rec_version, isc_tpb_nowait};
            isc_start_transaction(st, &tr, 1, &db, short(sizeof tpb), tpb);
            check(st, QStringLiteral("start transaction"));
        }
        return &tr;
    }
};

FbDirect::FbDirect() : d(std::make_unique<Impl>()) {}

FbDirect::~FbDirect()
{
    // A destructor must not throw, so any exception from detach is dropped.
    try {
        detach();
    } catch (...) {
    }
}

void *FbDirect::handles() { return d.get(); }

void FbDirect::attach(const QString &path, const QString &user, const QString &password,
                      int forcedWrites)
{
    // Any current attachment is dropped first, rolling back its open work. The parameter block is
    // a version byte followed by tag, one-byte length and value triples.
    detach();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    auto add = [&dpb](char tag, const QByteArray &v) {
        dpb.append(tag);
        dpb.append(char(v.size()));
        dpb.append(v);
    };
    add(char(isc_dpb_user_name), user.toUtf8());
    add(char(isc_dpb_password), password.toUtf8());
    add(char(isc_dpb_lc_ctype), QByteArrayLiteral("UTF8"));
    // Only 0 or 1 sends the forced-writes setting; any other value leaves the database's own
    // setting.
    if (forcedWrites == 0 || forcedWrites == 1) {
        dpb.append(char(isc_dpb_force_write));
        dpb.append(char(1));
        dpb.append(char(forcedWrites));
    }
    const QByteArray file = QFile::encodeName(path);
    ISC_STATUS_ARRAY st;
    isc_attach_database(st, short(file.size()), file.constData(), &d->db, short(dpb.size()),
                        dpb.constData());
    check(st, QStringLiteral("attach"));
}

void FbDirect::detach()
{
    if (!d->db)
        return;
    ISC_STATUS_ARRAY st;
    // Statuses are ignored here and both handles are zeroed anyway, so isAttached reports false
    // even if detaching failed.
    if (d->tr)
        isc_rollback_transaction(st, &d->tr);
    d->tr = 0;
    isc_detach_database(st, &d->db);
    d->db = 0;
}

bool FbDirect::isAttached() const { return d->db != 0; }

QString FbDirect::lastWarning() const { return d->lastWarning; }

void FbDirect::commit()
{
    if (!d->tr)
        return;
    ISC_STATUS_ARRAY st;
    // The handle is cleared only once the commit succeeded, so after a failed commit the
    // transaction is still held and rollback can be tried.
    isc_commit_transaction(st, &d->tr);
    check(st, QStringLiteral("commit"));
    d->tr = 0;
}

void FbDirect::rollback()
{
    if (!d->tr)
        return;
    ISC_STATUS_ARRAY st;
    // The handle is cleared before the check, so a failed rollback still forgets the transaction.
    isc_rollback_transaction(st, &d->tr);
    d->tr = 0;
    check(st, QStringLiteral("rollback"));
}

QString FbDirect::prepareError(const QString &sql)
{
    // Prepares the SQL only to report its error text, empty on success. Preparing also starts the
    // shared transaction if none is open.
    try {
        FbStatement s(this, sql);
        return QString();
    } catch (const FbDirectError &e) {
        return e.message();
    }
}

void FbDirect::execute(const QString &sql, const QVariantList &params)
{
    FbStatement s(this, sql);
    s.execute(params);
}

QList<QVariantList> FbDirect::rows(const QString &sql, const QVariantList &params)
{
    FbStatement s(this, sql);
    return s.rows(params);
}

QVariant FbDirect::scalar(const QString &sql, const QVariantList &params)
{
    const auto r = rows(sql, params);
    // The first column of the first row, or an invalid QVariant when there is no row or no column.
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

std::unique_ptr<FbStatement> FbDirect::prepare(const QString &sql)
{
    return std::unique_ptr<FbStatement>(new FbStatement(this, sql));
}

void FbDirect::executeImmediate(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY st;
    // Runs without parameters in the shared transaction. Without server text the SQL itself
    // becomes the message.
    isc_dsql_execute_immediate(st, &d->db, d->transaction(), 0, text.constData(), kDialect, nullptr);
    check(st, sql);
}

// --------------------------------------------------------------- FbStatement

struct FbStatement::Impl {
    FbDirect::Impl *db = nullptr;
    QString sql;
    isc_stmt_handle stmt = 0;
    XSQLDA *in = nullptr;
    XSQLDA *out = nullptr;
    bool isSelect = false;
    std::vector<QByteArray> outBuffers;
    std::vector<short> outNulls;
    std::vector<QByteArray> inBuffers;
    std::vector<short> inNulls;
    // The described input types, used to rebuild a NULL parameter's type after bind has
    // overwritten sqltype for an earlier call.
    std::vector<short> inTypes;

    ~Impl()
    {
        ISC_STATUS_ARRAY st;
        // DSQL_drop releases the statement handle itself, not only its cursor.
        if (stmt)
            isc_dsql_free_statement(st, &stmt, DSQL_drop);
        ::operator delete(in);
        ::operator delete(out);
    }

    void bind(const QVariantList &params)
    {
        // The count must match the ? markers exactly, repeated names included.
        if (params.size() != in->sqld)
            throw FbDirectError(QStringLiteral("%1 paramètre(s) attendu(s), %2 donné(s)")
                                    .arg(in->sqld).arg(params.size()));
        inBuffers.assign(in->sqld, QByteArray());
        inNulls.assign(in->sqld, 0);
        for (int i = 0; i < in->sqld; ++i) {
            XSQLVAR &v = in->sqlvar[i];
            const QVariant &p = params.at(i);
            v.sqlind = &inNulls[i];
            v.sqlscale = 0;
            // A NULL keeps the described type with the nullable bit set and the indicator at -1,
            // backed by a zeroed buffer of at least 10 bytes.
            if (p.isNull() || !p.isValid()) {
                inNulls[i] = -1;
                v.sqltype = short((inTypes[i] & ~1) | 1);
                inBuffers[i] = QByteArray(qMax<int>(v.sqllen, 8) + 2, '\0');
                v.sqldata = inBuffers[i].data();
                continue;
            }
            // Every other value is sent as INT64, DOUBLE, TIMESTAMP or UTF-8 TEXT, with the
            // nullable bit set so that sqlind is read. A bool goes as 0 or 1, a QDate as midnight,
            // and milliseconds are dropped because tm holds seconds. The buffers stay in inBuffers
            // so that sqldata is still valid at execute.
            switch (p.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool: {
                const ISC_INT64 x = p.toLongLong();
                inBuffers[i] = QByteArray(reinterpret_cast<const char *>(&x), sizeof x);
                v.sqltype = SQL_INT64 | 1;
                v.sqllen = sizeof x;
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                const double x = p.toDouble();
                inBuffers[i] = QByteArray(reinterpret_cast<const char *>(&x), sizeof x);
                v.sqltype = SQL_DOUBLE | 1;
                v.sqllen = sizeof x;
                break;
            }
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                const QDateTime dt = p.typeId() == QMetaType::QDate
                    ? QDateTime(p.toDate(), QTime(0, 0)) : p.toDateTime();
                struct tm t {};
                t.tm_year = dt.date().year() - 1900;
                t.tm_mon = dt.date().month() - 1;
                t.tm_mday = dt.date().day();
                t.tm_hour = dt.time().hour();
                t.tm_min = dt.time().minute();
                t.tm_sec = dt.time().second();
                ISC_TIMESTAMP ts;
                isc_encode_timestamp(&t, &ts);
                inBuffers[i] = QByteArray(reinterpret_cast<const char *>(&ts), sizeof ts);
                v.sqltype = SQL_TIMESTAMP | 1;
                v.sqllen = sizeof ts;
                break;
            }
            default: {
                inBuffers[i] = p.toString().toUtf8();
                v.sqltype = SQL_TEXT | 1;
                v.sqlsubtype = kUtf8;
                // sqllen counts bytes, not characters: "é" gives 2.
                v.sqllen = short(inBuffers[i].size());
                break;
            }
            }
            v.sqldata = inBuffers[i].data();
        }
    }

    QVariant value(int i) const
    {
        const XSQLVAR &v = out->sqlvar[i];
        // Bit 1 of sqltype marks a nullable column, and an indicator of -1 means this value is
        // NULL.
        if ((v.sqltype & 1) && *v.sqlind == -1)
            return QVariant();
        const char *data = v.sqldata;
        // A scale of 0 gives a qlonglong. A negative scale divides by ten per step, so 12345 at
        // scale -2 gives 123.45 as a double.
        auto scaled = [&v](ISC_INT64 x) -> QVariant {
            if (v.sqlscale == 0)
                return QVariant::fromValue<qlonglong>(x);
            double f = double(x);
            for (int s = v.sqlscale; s < 0; ++s)
                f /= 10.0;
            return f;
        };
        switch (v.sqltype & ~1) {
        case SQL_TEXT: {
            QString s = QString::fromUtf8(data, v.sqllen);
            // the buffer is sized for the widest UTF-8 text: drop the padding
            int n = s.size();
            // Trailing spaces stored in the column are trimmed as well, so they do not survive a
            // read.
            while (n > 0 && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1).isNull()))
                --n;
            return s.left(n);
        }
        case SQL_VARYING: {
            short len;
            // A VARYING buffer starts with its byte length in two bytes, and the text follows.
            std::memcpy(&len, data, sizeof len);
            return QString::fromUtf8(data + 2, len);
        }
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, data, sizeof x);
            return scaled(x);
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, data, sizeof x);
            return scaled(x);
        }
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, data, sizeof x);
            return scaled(x);
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, data, sizeof x);
            return double(x);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, data, sizeof x);
            return x;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            struct tm t {};
            isc_decode_timestamp(&ts, &t);
            return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                             QTime(t.tm_hour, t.tm_min, t.tm_sec));
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, data, sizeof x);
            struct tm t {};
            isc_decode_sql_date(&x, &t);
            return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, data, sizeof x);
            struct tm t {};
            isc_decode_sql_time(&x, &t);
            return QTime(t.tm_hour, t.tm_min, t.tm_sec);
        }
        default:
            return QVariant(); // blobs and arrays are not read here
        }
    }
};

FbStatement::FbStatement(FbDirect *db, const QString &sql) : d(std::make_unique<Impl>())
{
    d->db = db->d.get();
    d->sql = sql;
    // A detached FbDirect cannot prepare, so the statement throws before allocating anything.
    if (!d->db->db)
        throw FbDirectError(QStringLiteral("not attached"));
    ISC_STATUS_ARRAY st;
    isc_dsql_allocate_statement(st, &d->db->db, &d->stmt);
    check(st, sql);
    d->out = newSqlda(1);
    const QByteArray text = positionalSql(sql).toUtf8();
    // The output descriptor starts with one slot. When the statement has more columns it is
    // reallocated to sqld slots and described again, and the input side is handled the same way.
    isc_dsql_prepare(st, d->db->transaction(), &d->stmt, 0, text.constData(), kDialect, d->out);
    check(st, sql);
    // The warning is reset on every prepare and kept only when the status after a successful
    // prepare starts its warning part at index 2.
    d->db->lastWarning.clear();
    if (st[2] == isc_arg_warning)
        d->db->lastWarning = statusMessage(st + 2);
    if (d->out->sqld > d->out->sqln) {
        const int n = d->out->sqld;
        ::operator delete(d->out);
        d->out = newSqlda(n);
        isc_dsql_describe(st, &d->stmt, 1, d->out);
        check(st, sql);
    }
    d->in = newSqlda(1);
    isc_dsql_describe_bind(st, &d->stmt, 1, d->in);
    check(st, sql);
    if (d->in->sqld > d->in->sqln) {
        const int n = d->in->sqld;
        ::operator delete(d->in);
        d->in = newSqlda(n);
        isc_dsql_describe_bind(st, &d->stmt, 1, d->in);
        check(st, sql);
    }
    for (int i = 0; i < d->in->sqld; ++i)
        d->inTypes.push_back(d->in->sqlvar[i].sqltype);

    char item = isc_info_sql_stmt_type;
    char info[16];
    isc_dsql_sql_info(st, &d->stmt, 1, &item, sizeof info, info);
    check(st, sql);
    // The reply is the item byte, a two-byte length, then the statement type in that many bytes.
    // Only SELECT and SELECT FOR UPDATE take the cursor path.
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = short(isc_vax_integer(info + 1, 2));
        const long type = isc_vax_integer(info + 3, len);
        d->isSelect = type == isc_info_sql_stmt_select
            || type == isc_info_sql_stmt_select_for_upd;
    }
    d->outBuffers.resize(d->out->sqld);
    d->outNulls.assign(d->out->sqld, 0);
    for (int i = 0; i < d->out->sqld; ++i) {
        XSQLVAR &v = d->out->sqlvar[i];
        int size = v.sqllen;
        if ((v.sqltype & ~1) == SQL_VARYING)
            size += 2;
        // Two extra bytes hold a VARYING length prefix, plus 8 spare. The vectors are not resized
        // afterwards, so the sqldata and sqlind pointers stay valid for the statement's life.
        d->outBuffers[i] = QByteArray(size + 8, '\0');
        v.sqldata = d->outBuffers[i].data();
        v.sqlind = &d->outNulls[i];
    }
}

FbStatement::~FbStatement() = default;

int FbStatement::parameterCount() const { return d->in->sqld; }

QStringList FbStatement::columnNames() const
{
    QStringList names;
    for (int i = 0; i < d->out->sqld; ++i) {
        const XSQLVAR &v = d->out->sqlvar[i];
        // aliasname holds the column's alias, or its name when it has none.
        names << QString::fromUtf8(v.aliasname, v.aliasname_length);
    }
    return names;
}

void FbStatement::execute(const QVariantList &params)
{
    d->bind(params);
    ISC_STATUS_ARRAY st;
    // A select goes through rows, and its result is discarded.
    if (d->isSelect) {
        rows(params);
        return;
    }
    // execute2 fills the output descriptor for statements that return a single row.
    isc_dsql_execute2(st, d->db->transaction(), &d->stmt, 1, d->in,
                      d->out->sqld > 0 ? d->out : nullptr);
    checkExecute(st, d->sql);
}

QList<QVariantList> FbStatement::rows(const QVariantList &params)
{
    d->bind(params);
    QList<QVariantList> result;
    ISC_STATUS_ARRAY st;
    // A non-select gives at most one row, taken from the output filled by execute2.
    if (!d->isSelect) {
        isc_dsql_execute2(st, d->db->transaction(), &d->stmt, 1, d->in,
                          d->out->sqld > 0 ? d->out : nullptr);
        checkExecute(st, d->sql);
        if (d->out->sqld > 0) {
            QVariantList row;
            for (int i = 0; i < d->out->sqld; ++i)
                row << d->value(i);
            result << row;
        }
        return result;
    }
    isc_dsql_execute(st, d->db->transaction(), &d->stmt, 1, d->in);
    checkExecute(st, d->sql);
    for (;;) {
        const ISC_STATUS rc = isc_dsql_fetch(st, &d->stmt, 1, d->out);
        // 100 marks the end of the cursor; any other nonzero code makes checkExecute throw.
        if (rc == 100)
            break;
        checkExecute(st, d->sql);
        QVariantList row;
        for (int i = 0; i < d->out->sqld; ++i)
            row << d->value(i);
        result << row;
    }
    // Closing the cursor lets the same prepared statement run again with new parameters.
    isc_dsql_free_statement(st, &d->stmt, DSQL_close);
    return result;
}

} // namespace tlm::dbtool
