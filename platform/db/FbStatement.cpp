/*
 * Binds SQL with named (:name) or plain (?) markers to the Firebird OO API and turns result rows
 * into QVariants. FbParsedSql rewrites named markers to '?' and records which name each marker
 * uses. FbStatement prepares the rewritten text in a transaction and describes the input and
 * output messages. Each execute then builds an input message shaped by the given values, and
 * either opens a cursor read through next() or runs once. The prepared handle survives parameter
 * changes but not a change of SQL, database or check mode. FbDatabase's one-shot helpers at the
 * end build a temporary statement per call.
 */
#include "platform/db/FbStatement.h"

#include "platform/db/FbApi_p.h"

#include <QDateTime>
#include <QRegularExpression>

#include <ibase.h>

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace tlm::db {

using detail::call;

namespace {

// Character-set ids compared with field and marker metadata: octets values stay bytes, and the two
// multibyte sets change how byte lengths become character widths and whether text is cut.
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUnicodeFss = 3;
constexpr int kCharsetUtf8 = 4;

// Day zero of the engine's DATE values: toFbDate gives the day after it 1 and the day before it
// -1, and QTime parameters are put on this date.
const QDate kFbEpoch(1858, 11, 17);

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Both conversions go through Qt's Julian day numbers, so the result is a plain day count relative
// to kFbEpoch; fromFbDate is the exact inverse.
ISC_DATE toFbDate(const QDate &d)
{
    return ISC_DATE(d.toJulianDay() - kFbEpoch.toJulianDay());
}
QDate fromFbDate(ISC_DATE d)
{
    return QDate::fromJulianDay(kFbEpoch.toJulianDay() + d);
}
// ISC_TIME counts tenths of a millisecond: 12:00:00 is 43,200,000 ms, stored as 432,000,000;
// fromFbTime divides by 10 and so drops anything below a millisecond.
ISC_TIME toFbTime(const QTime &t)
{
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}
QTime fromFbTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// Integer power of ten used to scale NUMERIC values: pow10(2) is 100, and zero or negative n gives
// 1.
qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Maps a bare engine type to the suite's field kind. An integer storage type with a negative scale
// is a scaled number, so SQL_LONG with scale -2 becomes Numeric. Only blob sub-type 1 counts as
// text.
FbFieldType fieldTypeOf(unsigned type, int subType, int scale)
{
    switch (type) {
    case SQL_SHORT:
        return scale < 0 ? FbFieldType::Numeric : FbFieldType::SmallInt;
    case SQL_LONG:
        return scale < 0 ? FbFieldType::Numeric : FbFieldType::Integer;
    case SQL_INT64:
        return scale < 0 ? FbFieldType::Numeric : FbFieldType::BigInt;
    case SQL_FLOAT:
        return FbFieldType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FbFieldType::Double;
    case SQL_TEXT:
        return FbFieldType::Char;
    case SQL_VARYING:
        return FbFieldType::VarChar;
    case SQL_TYPE_DATE:
        return FbFieldType::Date;
    case SQL_TYPE_TIME:
        return FbFieldType::Time;
    case SQL_TIMESTAMP:
        return FbFieldType::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? FbFieldType::TextBlob : FbFieldType::BinaryBlob;
    case SQL_BOOLEAN:
        return FbFieldType::Boolean;
    case SQL_NULL:
        return FbFieldType::Null;
    default:
        return FbFieldType::Unknown;
    }
}

// Dates and times given as text: "dd/mm/yyyy" (as the suite shows them) or ISO.
QDateTime parseDateTime(const QString &text)
{
    // The first format giving a valid value wins, so day-first forms are tried before ISO. A
    // date-only text gives midnight, and an unmatched one gives an invalid QDateTime, which
    // buildInput rejects.
    const QString t = text.trimmed();
    for (const char *fmt : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss",
                            "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "d/M/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(fmt));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

QTime parseTime(const QString &text)
{
    // Forms without milliseconds are tried first; an invalid QTime comes back when none matches.
    const QString t = text.trimmed();
    for (const char *fmt : {"HH:mm:ss", "HH:mm", "HH:mm:ss.zzz"}) {
        const QTime tm = QTime::fromString(t, QString::fromLatin1(fmt));
        if (tm.isValid())
            return tm;
    }
    return QTime();
}

} // namespace

// True for every numeric kind, scaled NUMERIC and floating point included; Boolean does not count.
bool FbField::isNumeric() const
{
    switch (type) {
    case FbFieldType::SmallInt:
    case FbFieldType::Integer:
    case FbFieldType::BigInt:
    case FbFieldType::Numeric:
    case FbFieldType::Float:
    case FbFieldType::Double:
        return true;
    default:
        return false;
    }
}

bool FbField::isDateOrTime() const
{
    return type == FbFieldType::Date || type == FbFieldType::Time || type == FbFieldType::Timestamp;
}

// --------------------------------------------------------------- FbParsedSql

bool FbParsedSql::isPsqlDefinition(const QString &sql)
{
    // Recognises statements that define PSQL modules, so their bodies, where :name refers to
    // variables, are not rewritten into markers. Only the leading verb and object kind are
    // checked, ignoring case.
    static const QRegularExpression re(QStringLiteral("^\\s*(create\\s+or\\s+alter|create|alter|recreate)\\s+"
                                                      "(procedure|trigger|function|package)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

FbParsedSql FbParsedSql::parse(const QString &sql)
{
    FbParsedSql out;
    QString &o = out.sql;
    o.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    int unnamed = 0;
    auto addName = [&out](const QString &name) {
        out.positions << name;
        if (!out.names.contains(name))
            out.names << name;
    };
    while (i < n) {
        const QChar c = sql[i];
        // An unterminated quote runs to the end: j stops at n, the copy is clipped to n, and i
        // moves past the end, which ends the loop.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text; a doubled quote stands for itself.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            o += QStringView(sql).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The newline of a line comment is left for the next iteration; a comment without one
            // runs to the end.
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            o += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // An unclosed block comment takes in the rest of the text.
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = (j < 0) ? n : j + 2;
            o += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            addName(sql.mid(i + 1, j - i - 1).toUpper());
            o += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // Plain markers are numbered by their rank among plain markers only, starting at 1, so
            // named markers do not shift their numbers.
            addName(QString::number(++unnamed));
            o += c;
            ++i;
        } else {
            o += c;
            ++i;
        }
    }
    return out;
}

// --------------------------------------------------------------- FbStatement

FbStatement::FbStatement(FbDatabase *db, FbTransaction *tr)
{
    // Goes through setDatabase so the statement is registered with the database from the start.
    setDatabase(db);
    m_tr = tr;
}

// Frees the cursor, layouts and statement handle before leaving the database's registry.
FbStatement::~FbStatement()
{
    releaseHandles();
    if (m_db)
        m_db->unregisterStatement(this);
}

void FbStatement::setDatabase(FbDatabase *db)
{
    // The same database keeps the prepared handles. A different one frees them first, because they
    // were made on the previous attachment.
    if (db == m_db)
        return;
    releaseHandles();
    if (m_db)
        m_db->unregisterStatement(this);
    m_db = db;
    if (m_db)
        m_db->registerStatement(this);
}

void FbStatement::setTransaction(FbTransaction *tr)
{
    // A different transaction closes any open cursor but keeps the prepared statement; setting the
    // same one again leaves the cursor open.
    if (tr != m_tr)
        close();
    m_tr = tr;
}

FbTransaction *FbStatement::transaction() const
{
    // Falls back to the database's default transaction; the result is null only when neither a
    // transaction nor a database is set.
    if (m_tr)
        return m_tr;
    return m_db ? m_db->defaultTransaction() : nullptr;
}

void FbStatement::setSql(const QString &sql)
{
    // Identical text keeps the prepared handles and the parameter values. New text drops both, and
    // every parameter is reset to null.
    if (sql == m_sql)
        return;
    releaseHandles();
    m_sql = sql;
    // With the check off, or for PSQL definitions, the text is sent as written, and describe()
    // later names the markers by position.
    if (m_paramCheck && !FbParsedSql::isPsqlDefinition(sql)) {
        m_parsed = FbParsedSql::parse(sql);
    } else {
        m_parsed = FbParsedSql();
        m_parsed.sql = sql;
    }
    m_params = QVector<QVariant>(m_parsed.names.size());
    m_fields.clear();
    m_row.clear();
}

void FbStatement::setParamCheck(bool check)
{
    if (check == m_paramCheck)
        return;
    m_paramCheck = check;
    // m_sql is cleared so that setSql does not return early on identical text and parses it again
    // under the new mode; parameter values are lost.
    const QString sql = m_sql;
    m_sql.clear();
    m_parsed = FbParsedSql();
    setSql(sql);
}

void FbStatement::releaseHandles()
{
    // The cursor is closed before the statement it came from is freed. If free() throws, release()
    // still drops the reference, so the pointer can be cleared.
    close();
    releaseInputLayout();
    m_inDescribed.clear();
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_stmt) {
        detail::Status st;
        try {
            m_stmt->free(st.get());
        } catch (const FbException &) {
            m_stmt->release();
        }
        m_stmt = nullptr;
    }
}

void FbStatement::unprepare()
{
    releaseHandles();
}

void FbStatement::prepare()
{
    // Prepares once: later calls return at once until setSql, setDatabase, setParamCheck or
    // unprepare frees the handle.
    if (m_stmt)
        return;
    if (!m_db || !m_db->handle())
        throw FbError(QStringLiteral("La base de données n'est pas ouverte"));
    if (m_sql.trimmed().isEmpty())
        throw FbError(QStringLiteral("Requête SQL vide"));
    FbTransaction *tr = transaction();
    // The engine prepares inside a transaction, so the statement's transaction is started first.
    tr->ensureStarted();
    const QByteArray text = m_db->encode(m_parsed.sql);
    // Warnings from the previous prepare are dropped. Engine errors become FbError through rethrow
    // and leave m_stmt null.
    m_prepareWarning.clear();
    {
        detail::Status st;
        try {
            m_stmt = m_db->handle()->prepare(st.get(), tr->handle(), unsigned(text.size()), text.constData(),
                                             unsigned(m_db->sqlDialect()), IStatement::PREPARE_PREFETCH_METADATA);
        } catch (const FbException &e) {
            detail::rethrow(e);
        }
        // A success with warnings is kept for prepareWarning(), which FbDatabase::prepareError
        // hands back.
        if (st.get()->getState() & IStatus::STATE_WARNINGS)
            m_prepareWarning = detail::statusText(st.get()->getWarnings());
    }
    try {
        // A failure while describing frees the new statement too. The next prepare() then starts
        // over instead of returning early on a half-described handle.
        describe();
    } catch (...) {
        releaseHandles();
        throw;
    }
}

void FbStatement::ensurePrepared()
{
    prepare();
}

void FbStatement::describe()
{
    // Collects everything buildInput, execute and decodeRow need: the statement kind, each
    // marker's described type, and the output message layout.
    call([&](ThrowStatusWrapper *s) {
        m_type = m_stmt->getType(s);
        m_inMeta = m_stmt->getInputMetadata(s);
        m_outMeta = m_stmt->getOutputMetadata(s);
        // If the engine counts a different number of markers than the parser did, the parsed names
        // are replaced by positional ones and the values are reset. Three markers become "1", "2"
        // and "3".
        if (m_inMeta->getCount(s) != unsigned(m_parsed.positions.size())) {
            // A statement whose markers we did not see (e.g. sent unparsed):
            // name them by position.
            m_parsed.positions.clear();
            m_parsed.names.clear();
            for (unsigned k = 0; k < m_inMeta->getCount(s); ++k) {
                m_parsed.positions << QString::number(k + 1);
                m_parsed.names << QString::number(k + 1);
            }
            m_params = QVector<QVariant>(m_parsed.names.size());
        }
        const unsigned inCount = m_inMeta->getCount(s);
        m_inDescribed.resize(int(inCount));
        for (unsigned k = 0; k < inCount; ++k) {
            InputSlot &d = m_inDescribed[int(k)];
            // The low bit of a type code is the nullable flag; clearing it gives the bare type the
            // switch statements compare against.
            d.type = m_inMeta->getType(s, k) & ~1u;
            d.scale = m_inMeta->getScale(s, k);
            d.length = m_inMeta->getLength(s, k);
            d.charSet = m_inMeta->getCharSet(s, k);
        }
        const unsigned count = m_outMeta->getCount(s);
        m_fields.clear();
        m_fields.reserve(int(count));
        for (unsigned k = 0; k < count; ++k) {
            FbField f;
            // Alias, field and relation names are NUL-terminated. An empty alias falls back to the
            // field name so that fieldIndex can still find the column.
            f.name = m_db->decode(m_outMeta->getAlias(s, k), int(qstrlen(m_outMeta->getAlias(s, k))));
            f.fieldName = m_db->decode(m_outMeta->getField(s, k), int(qstrlen(m_outMeta->getField(s, k))));
            f.relation = m_db->decode(m_outMeta->getRelation(s, k), int(qstrlen(m_outMeta->getRelation(s, k))));
            if (f.name.isEmpty())
                f.name = f.fieldName;
            f.sqlType = int(m_outMeta->getType(s, k) & ~1u);
            f.subType = m_outMeta->getSubType(s, k);
            f.scale = m_outMeta->getScale(s, k);
            f.length = int(m_outMeta->getLength(s, k));
            // Only the low byte is kept as the character-set id compared with the kCharset
            // constants.
            f.charSet = int(m_outMeta->getCharSet(s, k) & 0xFF);
            f.nullable = m_outMeta->isNullable(s, k);
            f.type = fieldTypeOf(unsigned(f.sqlType), f.subType, f.scale);
            if (f.isText()) {
                // Lengths are in bytes, so the width divides by the bytes per character: a UTF8
                // column of length 40 has width 10, a single-byte one of length 40 has width 40.
                const int bpc = f.charSet == kCharsetUtf8 ? 4 : f.charSet == kCharsetUnicodeFss ? 3 : 1;
                f.width = f.length / bpc;
            }
            m_fields << f;
        }
        // One output buffer is reused for every fetched row. The cached offsets let decodeRow find
        // each column and its null flag without asking the metadata again.
        m_outBuf = QByteArray(int(m_outMeta->getMessageLength(s)), '\0');
        m_outOffsets.resize(int(count));
        m_outNullOffsets.resize(int(count));
        for (unsigned k = 0; k < count; ++k) {
            m_outOffsets[int(k)] = m_outMeta->getOffset(s, k);
            m_outNullOffsets[int(k)] = m_outMeta->getNullOffset(s, k);
        }
    });
    // The current row starts as one invalid value per column.
    m_row = QVector<QVariant>(m_fields.size());
}

FbStatementType FbStatement::statementType()
{
    // Prepares on demand, so asking for the type can raise the same errors as prepare(). Type
    // codes not listed map to Other.
    ensurePrepared();
    switch (m_type) {
    case isc_info_sql_stmt_select:
        return FbStatementType::Select;
    case isc_info_sql_stmt_select_for_upd:
        return FbStatementType::SelectForUpdate;
    case isc_info_sql_stmt_insert:
        return FbStatementType::Insert;
    case isc_info_sql_stmt_update:
        return FbStatementType::Update;
    case isc_info_sql_stmt_delete:
        return FbStatementType::Delete;
    case isc_info_sql_stmt_ddl:
        return FbStatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure:
        return FbStatementType::ExecProcedure;
    case isc_info_sql_stmt_set_generator:
        return FbStatementType::SetGenerator;
    case isc_info_sql_stmt_savepoint:
        return FbStatementType::Savepoint;
    default:
        return FbStatementType::Other;
    }
}

QStringList FbStatement::paramNames() const
{
    return m_parsed.names;
}

bool FbStatement::hasParam(const QString &name) const
{
    // Names are compared upper-cased, as the parser stored them; positional names such as "1" are
    // unaffected.
    return m_parsed.names.contains(name.toUpper());
}

void FbStatement::setParam(const QString &name, const QVariant &value)
{
    // Any letter case of the name works; an unknown name throws rather than being ignored.
    const qsizetype k = m_parsed.names.indexOf(name.toUpper());
    if (k < 0)
        throw FbError(QStringLiteral("Paramètre inconnu : %1").arg(name));
    m_params[k] = value;
}

QVariant FbStatement::param(const QString &name) const
{
    const qsizetype k = m_parsed.names.indexOf(name.toUpper());
    // An unknown name reads as an invalid QVariant, not as an error.
    return k < 0 ? QVariant() : m_params.at(k);
}

void FbStatement::setParams(const QVariantList &values)
{
    // Takes one value per distinct name, in order of first appearance. ":a = :b or :a" takes two
    // values, and "? = ?" also takes two, named "1" and "2".
    if (values.size() != m_params.size())
        throw FbError(QStringLiteral("Nombre de paramètres incorrect : %1 attendus, %2 donnés")
                          .arg(m_params.size())
                          .arg(values.size()));
    for (qsizetype k = 0; k < values.size(); ++k)
        m_params[k] = values.at(k);
}

void FbStatement::clearParams()
{
    // Keeps the number of slots, and each one becomes an invalid QVariant, which is sent as NULL.
    for (QVariant &v : m_params)
        v = QVariant();
}

namespace {

// Writes one text value as VARCHAR into the message.
void putVarying(unsigned char *p, const QByteArray &bytes)
{
    // Writes the VARCHAR layout of a message: a 2-byte length, then the bytes. The slot's declared
    // length must already be at least bytes.size().
    const quint16 len = quint16(bytes.size());
    std::memcpy(p, &len, 2);
    std::memcpy(p + 2, bytes.constData(), size_t(bytes.size()));
}

bool isTextVariant(const QVariant &v)
{
    // QChar, QString and QByteArray count as text, so numbers, dates and booleans given this way
    // are parsed rather than converted by QVariant.
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QChar;
}

} // namespace

QByteArray FbStatement::buildInput(IMessageMetadata **metaOut)
{
    *metaOut = nullptr;
    // Converts each marker's value, then reuses or rebuilds the layout, then fills a buffer at the
    // layout's offsets. With no markers, metaOut stays null and the result is empty.
    const int count = int(m_parsed.positions.size());
    if (count == 0)
        return QByteArray();
    FbTransaction *tr = transaction();

    // Each marker's shape starts as the engine describes it and follows the
    // value; the layout built for the last shape serves again while it holds.
    QVector<InputSlot> shape = m_inDescribed;
    QVector<QByteArray> values(count);
    detail::Status st;
    try {
        for (int k = 0; k < count; ++k) {
            // A marker's value is found through its name, so a name used twice sends the same
            // value at both places.
            const QVariant v = m_params.at(m_parsed.names.indexOf(m_parsed.positions.at(k)));
            InputSlot &sl = shape[k];
            QByteArray &out = values[k];
            const unsigned described = m_inDescribed.at(k).type;
            // A null value keeps the described type. Only an untyped marker (SQL_NULL) gets
            // VARCHAR(1), so that the builder has a concrete type.
            sl.null = v.isNull() || !v.isValid();
            const QString name = m_parsed.positions.at(k);
            auto bad = [&]() -> FbError {
                return FbError(QStringLiteral("Valeur incorrecte pour le paramètre %1 : %2").arg(name, v.toString()));
            };
            if (sl.null) {
                if (described == SQL_NULL) {
                    sl.type = SQL_VARYING;
                    sl.length = 1;
                    sl.charSet = 0;
                }
                continue;
            }
            // Texts are sent as VARCHAR of the marker's described length (the
            // same layout whatever the value), longer only for a longer value,
            // which the engine then refuses or converts as before.
            auto asText = [&](const QByteArray &bytes, unsigned charSet) {
                // The text length is the largest of the value's byte count, 1, and, for a text
                // marker, its described length. "abc" for a VARCHAR(20) marker gives length 20
                // every time, so the cached layout is reused; a 25-byte value gives 25 and a new
                // layout.
                const bool textMarker = described == SQL_TEXT || described == SQL_VARYING;
                sl.type = SQL_VARYING;
                out = bytes;
                sl.length = unsigned(qMax<qsizetype>(qMax<qsizetype>(bytes.size(), 1),
                                                     textMarker ? qsizetype(m_inDescribed.at(k).length) : 0));
                sl.charSet = charSet;
                sl.scale = 0;
            };
            auto textOf = [&]() -> QByteArray {
                if (v.typeId() == QMetaType::QByteArray)
                    return v.toByteArray();
                if (v.typeId() == QMetaType::QDate)
                    return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
                return m_db->encode(v.toString());
            };
            switch (described) {
            case SQL_TEXT:
            case SQL_VARYING: {
                // With m_cutText, a single-byte value longer than the marker is cut to the
                // marker's length, so 25 bytes for a length-20 marker become 20. Multibyte sets
                // are never cut, because there bytes are not characters.
                QByteArray bytes = textOf();
                // Cut to the column's width (single-byte character sets: bytes = characters).
                if (m_cutText && sl.length > 0 && bytes.size() > qsizetype(sl.length) && sl.charSet != kCharsetUtf8 &&
                    sl.charSet != kCharsetUnicodeFss)
                    bytes.truncate(qsizetype(sl.length));
                asText(bytes, sl.charSet);
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                // Integer markers always go out as INT64 with the marker's scale, whatever the
                // column size. Text is read with the C locale and then scaled: "12.34" with scale
                // -2 gives 1233.999..., which llround turns into 1234.
                qint64 n = 0;
                bool ok = true;
                if (isTextVariant(v)) {
                    const QString t = v.toString().trimmed();
                    const double d = QLocale::c().toDouble(t, &ok);
                    if (!ok)
                        throw bad();
                    n = std::llround(d * double(pow10(-sl.scale)));
                } else if (sl.scale < 0) {
                    const double d = v.toDouble(&ok);
                    n = std::llround(d * double(pow10(-sl.scale)));
                } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                    n = std::llround(v.toDouble(&ok));
                } else {
                    n = v.toLongLong(&ok);
                }
                if (!ok)
                    throw bad();
                sl.type = SQL_INT64;
                sl.length = 8;
                out = QByteArray(reinterpret_cast<const char *>(&n), 8);
                break;
            }
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                // Both FLOAT and DOUBLE markers receive an 8-byte DOUBLE with scale 0; text is
                // read with the C locale.
                bool ok = true;
                const double d =
                    isTextVariant(v) ? QLocale::c().toDouble(v.toString().trimmed(), &ok) : v.toDouble(&ok);
                if (!ok)
                    throw bad();
                sl.type = SQL_DOUBLE;
                sl.length = 8;
                sl.scale = 0;
                out = QByteArray(reinterpret_cast<const char *>(&d), 8);
                break;
            }
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME: {
                // The time defaults to midnight for date-only values, and a lone time is put on
                // kFbEpoch. Text for a TIME marker is read as a time only, and for the others as a
                // date with an optional time. Any other variant type leaves the date invalid and
                // is refused.
                QDate d;
                QTime t(0, 0);
                if (v.typeId() == QMetaType::QDateTime) {
                    d = v.toDateTime().date();
                    t = v.toDateTime().time();
                } else if (v.typeId() == QMetaType::QDate) {
                    d = v.toDate();
                } else if (v.typeId() == QMetaType::QTime) {
                    t = v.toTime();
                    d = kFbEpoch;
                } else if (isTextVariant(v)) {
                    if (described == SQL_TYPE_TIME) {
                        t = parseTime(v.toString());
                        d = kFbEpoch;
                    } else {
                        const QDateTime dt = parseDateTime(v.toString());
                        d = dt.date();
                        t = dt.time();
                    }
                }
                if (!d.isValid() || !t.isValid())
                    throw bad();
                // The slot keeps its described type, so exactly that type's size of bytes is
                // written.
                if (described == SQL_TIMESTAMP) {
                    ISC_TIMESTAMP ts{toFbDate(d), toFbTime(t)};
                    out = QByteArray(reinterpret_cast<const char *>(&ts), sizeof ts);
                } else if (described == SQL_TYPE_DATE) {
                    const ISC_DATE x = toFbDate(d);
                    out = QByteArray(reinterpret_cast<const char *>(&x), sizeof x);
                } else {
                    const ISC_TIME x = toFbTime(t);
                    out = QByteArray(reinterpret_cast<const char *>(&x), sizeof x);
                }
                break;
            }
            case SQL_BLOB: {
                const QByteArray data =
                    (v.typeId() == QMetaType::QByteArray) ? v.toByteArray() : m_db->encode(v.toString());
                // The blob is created and filled in the statement's transaction before execution,
                // in segments of at most 32768 bytes: 70000 bytes go as 32768, 32768 and 4464.
                // Only its id goes into the message.
                ISC_QUAD id{};
                IBlob *blob = m_db->handle()->createBlob(st.get(), tr->handle(), &id, 0, nullptr);
                try {
                    for (qsizetype off = 0; off < data.size(); off += 32768) {
                        const unsigned len = unsigned(qMin<qsizetype>(32768, data.size() - off));
                        blob->putSegment(st.get(), len, data.constData() + off);
                    }
                    blob->close(st.get());
                } catch (...) {
                    blob->release();
                    throw;
                }
                out = QByteArray(reinterpret_cast<const char *>(&id), sizeof id);
                break;
            }
            case SQL_BOOLEAN: {
                // Text counts as true for "1", "TRUE", "O" or "Y", after trimming and in any
                // letter case. Anything else, "FALSE" included, gives false rather than an error.
                const bool b = isTextVariant(v) ? QStringList{QStringLiteral("1"), QStringLiteral("TRUE"),
                                                              QStringLiteral("O"), QStringLiteral("Y")}
                                                      .contains(v.toString().trimmed().toUpper())
                                                : v.toBool();
                out = QByteArray(1, b ? 1 : 0);
                break;
            }
            default:
                // Untyped markers (e.g. "? is null"): sent as text, converted by the server.
                asText(textOf(), 0);
                break;
            }
        }
        // The layout is rebuilt only on first use or when the shape differs from the one the
        // cached layout was built for; otherwise the previous layout and offsets are reused.
        if (!m_inLayout || shape != m_inShape) {
            releaseInputLayout();
            IMetadataBuilder *builder = m_inMeta->getBuilder(st.get());
            try {
                for (int k = 0; k < count; ++k) {
                    const InputSlot &sl = shape.at(k);
                    builder->setType(st.get(), unsigned(k), sl.type);
                    // For null slots only the type is set; the rest stays as the builder copied it
                    // from the described metadata.
                    if (sl.null)
                        continue;
                    if (sl.type == SQL_VARYING) {
                        builder->setLength(st.get(), unsigned(k), sl.length);
                        builder->setCharSet(st.get(), unsigned(k), sl.charSet);
                    } else if (sl.type == SQL_INT64) {
                        builder->setLength(st.get(), unsigned(k), 8);
                        builder->setScale(st.get(), unsigned(k), sl.scale);
                    } else if (sl.type == SQL_DOUBLE) {
                        builder->setLength(st.get(), unsigned(k), 8);
                        builder->setScale(st.get(), unsigned(k), 0);
                    }
                }
                m_inLayout = builder->getMetadata(st.get());
            } catch (...) {
                builder->release();
                throw;
            }
            builder->release();
            // The offsets are cached together with the layout, because they change only when the
            // layout does.
            m_inLength = m_inLayout->getMessageLength(st.get());
            m_inOffsets.resize(count);
            m_inNullOffsets.resize(count);
            for (int k = 0; k < count; ++k) {
                m_inOffsets[k] = m_inLayout->getOffset(st.get(), unsigned(k));
                m_inNullOffsets[k] = m_inLayout->getNullOffset(st.get(), unsigned(k));
            }
            m_inShape = shape;
        }
        QByteArray buf(int(m_inLength), '\0');
        unsigned char *base = reinterpret_cast<unsigned char *>(buf.data());
        for (int k = 0; k < count; ++k) {
            const InputSlot &sl = shape.at(k);
            // Every null flag is written, -1 for NULL and 0 otherwise; no value bytes are written
            // for nulls.
            const short nullFlag = sl.null ? -1 : 0;
            std::memcpy(base + m_inNullOffsets.at(k), &nullFlag, sizeof nullFlag);
            if (sl.null)
                continue;
            unsigned char *p = base + m_inOffsets.at(k);
            if (sl.type == SQL_VARYING)
                putVarying(p, values.at(k));
            else
                std::memcpy(p, values.at(k).constData(), size_t(values.at(k).size()));
        }
        *metaOut = m_inLayout;
        return buf;
    } catch (const FbException &e) {
        detail::rethrow(e);
    }
}

void FbStatement::releaseInputLayout()
{
    if (m_inLayout) {
        m_inLayout->release();
        m_inLayout = nullptr;
    }
    m_inShape.clear();
}

void FbStatement::execute()
{
    // A cursor from an earlier run is closed first, so a statement has at most one open result.
    close();
    ensurePrepared();
    FbTransaction *tr = transaction();
    tr->ensureStarted();
    IMessageMetadata *inMeta = nullptr;
    QByteArray inBuf = buildInput(&inMeta);
    m_affected = 0;
    for (QVariant &v : m_row)
        v = QVariant();
    // Remembers the transaction of this run: decodeRow reads blobs in it, and transactionEnded
    // reacts only to it.
    m_runTr = tr;
    // Only SELECTs with output columns open a cursor. Anything else runs once, and any single
    // output row, as from EXECUTE PROCEDURE, is decoded at once. next() then returns false,
    // because no cursor exists.
    const bool cursor =
        (m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd) && !m_fields.isEmpty();
    if (cursor) {
        m_rs = call([&](ThrowStatusWrapper *s) {
            return m_stmt->openCursor(s, tr->handle(), inMeta, inBuf.isEmpty() ? nullptr : inBuf.data(), m_outMeta, 0);
        });
        m_eof = false;
    } else {
        const bool hasOut = !m_fields.isEmpty();
        call([&](ThrowStatusWrapper *s) {
            m_stmt->execute(s, tr->handle(), inMeta, inBuf.isEmpty() ? nullptr : inBuf.data(),
                            hasOut ? m_outMeta : nullptr, hasOut ? m_outBuf.data() : nullptr);
            m_affected = qint64(m_stmt->getAffectedRecords(s));
        });
        if (hasOut)
            decodeRow();
        m_eof = true;
    }
}

bool FbStatement::next()
{
    // Without a cursor, whether after a non-select execute or once the rows are done, there is
    // nothing to fetch.
    if (!m_rs)
        return false;
    const int r = call([&](ThrowStatusWrapper *s) { return m_rs->fetchNext(s, m_outBuf.data()); });
    // Any result other than a row, end of data included, clears the row and closes the cursor, so
    // later next() calls return false.
    if (r != IStatus::RESULT_OK) {
        m_eof = true;
        for (QVariant &v : m_row)
            v = QVariant();
        close();
        m_eof = true;
        return false;
    }
    decodeRow();
    return true;
}

void FbStatement::close()
{
    // If the engine fails to close the cursor, release() still drops it. Without a cursor, this
    // only sets m_eof.
    if (m_rs) {
        detail::Status st;
        try {
            m_rs->close(st.get());
        } catch (const FbException &) {
            m_rs->release();
        }
        m_rs = nullptr;
    }
    m_eof = true;
}

void FbStatement::transactionEnded(FbTransaction *tr)
{
    // Only the transaction this statement last ran in matters: its cursor is closed and the
    // optional callback is told.
    if (m_runTr != tr)
        return;
    close();
    m_runTr = nullptr;
    if (m_endNotify)
        m_endNotify();
}

void FbStatement::decodeRow()
{
    detail::Status st;
    const unsigned char *base = reinterpret_cast<const unsigned char *>(m_outBuf.constData());
    try {
        for (int k = 0; k < m_fields.size(); ++k) {
            const FbField &f = m_fields.at(k);
            short nullFlag = 0;
            // A nonzero null flag gives an invalid QVariant for the column.
            std::memcpy(&nullFlag, base + m_outNullOffsets.at(k), sizeof nullFlag);
            if (nullFlag) {
                m_row[k] = QVariant();
                continue;
            }
            const unsigned char *p = base + m_outOffsets.at(k);
            // Scaled integers become doubles, so 1234 with scale -2 gives 12.34; unscaled integers
            // stay integers.
            auto scaled = [&](qint64 n) -> QVariant {
                if (f.scale < 0)
                    return double(n) / double(pow10(-f.scale));
                return n;
            };
            switch (f.sqlType) {
            case SQL_SHORT: {
                qint16 x;
                std::memcpy(&x, p, 2);
                m_row[k] = f.scale < 0 ? scaled(x) : QVariant(int(x));
                break;
            }
            case SQL_LONG: {
                qint32 x;
                std::memcpy(&x, p, 4);
                m_row[k] = f.scale < 0 ? scaled(x) : QVariant(int(x));
                break;
            }
            case SQL_INT64: {
                qint64 x;
                std::memcpy(&x, p, 8);
                m_row[k] = f.scale < 0 ? scaled(x) : QVariant(qlonglong(x));
                break;
            }
            case SQL_FLOAT: {
                float x;
                std::memcpy(&x, p, 4);
                m_row[k] = double(x);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double x;
                std::memcpy(&x, p, 8);
                m_row[k] = x;
                break;
            }
            // CHAR keeps its full byte length, padding included. Octets columns stay QByteArray;
            // others go through the database's decoding.
            case SQL_TEXT:
                m_row[k] = f.charSet == kCharsetOctets
                               ? QVariant(QByteArray(reinterpret_cast<const char *>(p), f.length))
                               : QVariant(m_db->decode(reinterpret_cast<const char *>(p), f.length));
                break;
            // VARCHAR reads its 2-byte length prefix first and decodes only that many bytes.
            case SQL_VARYING: {
                quint16 len;
                std::memcpy(&len, p, 2);
                const char *d = reinterpret_cast<const char *>(p + 2);
                m_row[k] = f.charSet == kCharsetOctets ? QVariant(QByteArray(d, len)) : QVariant(m_db->decode(d, len));
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE x;
                std::memcpy(&x, p, 4);
                m_row[k] = fromFbDate(x);
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME x;
                std::memcpy(&x, p, 4);
                m_row[k] = fromFbTime(x);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP x;
                std::memcpy(&x, p, sizeof x);
                m_row[k] = QDateTime(fromFbDate(x.timestamp_date), fromFbTime(x.timestamp_time));
                break;
            }
            case SQL_BOOLEAN:
                m_row[k] = bool(*p);
                break;
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, p, sizeof id);
                // Blob contents are read at once, in the transaction of the run, 32768 bytes at a
                // time until no data remains. Sub-type 1 becomes text, anything else a QByteArray.
                IBlob *blob = m_db->handle()->openBlob(st.get(), m_runTr->handle(), &id, 0, nullptr);
                QByteArray data;
                try {
                    char seg[32768];
                    for (;;) {
                        unsigned got = 0;
                        const int r = blob->getSegment(st.get(), sizeof seg, seg, &got);
                        if (r == IStatus::RESULT_NO_DATA)
                            break;
                        data.append(seg, got);
                    }
                    blob->close(st.get());
                } catch (...) {
                    blob->release();
                    throw;
                }
                m_row[k] = f.subType == 1 ? QVariant(m_db->decode(data.constData(), int(data.size()))) : QVariant(data);
                break;
            }
            default:
                m_row[k] = QVariant();
                break;
            }
        }
    } catch (const FbException &e) {
        detail::rethrow(e);
    }
}

int FbStatement::fieldIndex(const QString &name) const
{
    // Returns the first column whose alias matches, ignoring case, or -1 when none does.
    for (int k = 0; k < m_fields.size(); ++k)
        if (m_fields.at(k).name.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

QVariant FbStatement::value(int index) const
{
    // An out-of-range index throws instead of returning a null value that would look like a NULL
    // column.
    if (index < 0 || index >= m_row.size())
        throw FbError(QStringLiteral("Colonne %1 hors limites").arg(index));
    return m_row.at(index);
}

QVariant FbStatement::value(const QString &name) const
{
    const int k = fieldIndex(name);
    if (k < 0)
        throw FbError(QStringLiteral("Colonne inconnue : %1").arg(name));
    return m_row.at(k);
}

void FbStatement::execute(const QVariantList &values)
{
    setParams(values);
    execute();
}

QVariant FbStatement::executeScalar()
{
    // With a cursor, only the first row is fetched and the cursor is closed at once; otherwise the
    // row decoded by execute() is used. No row or no column gives an invalid QVariant.
    execute();
    if (m_rs) {
        const bool has = next();
        const QVariant v = has && !m_row.isEmpty() ? m_row.at(0) : QVariant();
        close();
        return v;
    }
    return m_row.isEmpty() ? QVariant() : m_row.at(0);
}

// ---- one-shot statements of FbDatabase (they need FbStatement)

namespace {

// A CHAR value without its trailing blanks, as the datasets give it.
QVariant withoutCharPadding(const FbStatement &st, int column, const QVariant &v)
{
    // Only non-null CHAR values are changed, and only trailing blanks are removed: "AB  " gives
    // "AB", returned as a QString.
    if (st.field(column).type != FbFieldType::Char || v.isNull())
        return v;
    QString text = v.toString();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

qint64 FbDatabase::execute(const QString &sql, const QVariantList &values, FbTransaction *tr)
{
    // Uses a temporary statement per call, which is prepared, executed with the values and
    // destroyed on return, freeing its handles.
    FbStatement st(this, tr);
    st.setSql(sql);
    st.prepare();
    st.execute(values);
    st.close();
    return st.rowsAffected();
}

QList<QVariantList> FbDatabase::selectRows(const QString &sql, const QVariantList &values, FbTransaction *tr)
{
    FbStatement st(this, tr);
    st.setSql(sql);
    st.prepare();
    st.execute(values);
    QList<QVariantList> rows;
    // All rows are fetched before returning; the cursor closes itself when next() reaches the end.
    while (st.next()) {
        QVariantList row;
        row.reserve(st.fieldCount());
        for (int i = 0; i < st.fieldCount(); ++i) {
            row << withoutCharPadding(st, i, st.value(i));
        }
        rows << row;
    }
    return rows;
}

QVariant FbDatabase::selectValue(const QString &sql, const QVariantList &values, FbTransaction *tr)
{
    FbStatement st(this, tr);
    st.setSql(sql);
    st.prepare();
    // Values are set first, because executeScalar runs execute() without arguments.
    st.setParams(values);
    const QVariant v = st.executeScalar();
    // fieldCount() is checked because withoutCharPadding reads the metadata of column 0, which a
    // statement without output lacks.
    return st.fieldCount() > 0 ? withoutCharPadding(st, 0, v) : v;
}

QString FbDatabase::prepareError(const QString &sql, QString *warning, FbTransaction *tr)
{
    if (warning)
        warning->clear();
    FbStatement st(this, tr);
    st.setSql(sql);
    // Only FbError is caught: a failed prepare comes back as its text, a success as an empty
    // string with any warning stored.
    try {
        st.prepare();
    } catch (const FbError &e) {
        return e.text();
    }
    if (warning)
        *warning = st.prepareWarning();
    return QString();
}

} // namespace tlm::db
