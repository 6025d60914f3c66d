#pragma once
// A SQL statement with named parameters (":NAME"), run in a transaction of an
// attachment: selects (row by row), DML, DDL, EXECUTE PROCEDURE with its output
// values, selectable procedures.
//
//   FbStatement st(&db, &tr);
//   st.setSql("select ELENOM from F_ELE where UAARNE=:NoEtab and ELEID=:ID");
//   st.setParam("NoEtab", etab);  st.setParam("ID", 12);
//   st.execute();
//   while (st.next()) list << st.value("ELENOM").toString();

#include "platform/db/FbDatabase.h"

#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace tlm::db {

enum class FbFieldType {
    Unknown,
    SmallInt,
    Integer,
    BigInt,
    Numeric,
    Float,
    Double,
    Char,
    VarChar,
    Date,
    Time,
    Timestamp,
    TextBlob,
    BinaryBlob,
    Boolean,
    Null
};

// Description of one column of a result (or of a calculated field).
struct FbField
{
    QString name;      // alias: the name used to read the value
    QString fieldName; // column name in its table ("" for expressions)
    QString relation;  // table name ("" for expressions)
    FbFieldType type = FbFieldType::Unknown;
    int sqlType = 0; // SQL_xxx without the null flag
    int subType = 0;
    int scale = 0;  // negative for NUMERIC/DECIMAL
    int length = 0; // bytes in the message
    int charSet = 0;
    int width = 0; // characters, for CHAR and VARCHAR (0 otherwise)
    bool nullable = true;
    bool calculated = false;

    bool isText() const { return type == FbFieldType::Char || type == FbFieldType::VarChar; }
    bool isNumeric() const;
    bool isDateOrTime() const;
};

// Named parameters of a SQL text. ":NAME" outside quoted strings ('...' and
// "..." — dialect 1 takes "N" as a string) and comments (-- and /* */) becomes
// a positional marker; a name may occur several times; names are
// case-insensitive (kept upper case). A bare "?" is a positional parameter
// named by its number ("1", "2", ...).
struct FbParsedSql
{
    QString sql;           // the text given to the server
    QStringList positions; // name of each marker, in order
    QStringList names;     // distinct names, first occurrence order

    static FbParsedSql parse(const QString &sql);
    // PSQL bodies (CREATE PROCEDURE/TRIGGER, ...) use ":variable" themselves:
    // such statements are passed through untouched.
    static bool isPsqlDefinition(const QString &sql);
};

enum class FbStatementType {
    Unknown,
    Select,
    SelectForUpdate,
    Insert,
    Update,
    Delete,
    Ddl,
    ExecProcedure,
    SetGenerator,
    Savepoint,
    Other
};

class FbStatement
{
public:
    explicit FbStatement(FbDatabase *db = nullptr, FbTransaction *tr = nullptr);
    ~FbStatement();
    FbStatement(const FbStatement &) = delete;
    FbStatement &operator=(const FbStatement &) = delete;

    void setDatabase(FbDatabase *db);
    FbDatabase *database() const { return m_db; }
    // The transaction the statement runs in (the database's default when null).
    void setTransaction(FbTransaction *tr);
    FbTransaction *transaction() const;

    // Changing the text unprepares the statement and forgets the parameters.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    // false: the text is sent as it is (no ":NAME" processing).
    void setParamCheck(bool check);
    // true: a text parameter longer than the column it meets is cut to the
    // column's width instead of failing (imports of outside data).
    void setCutTextToWidth(bool cut) { m_cutText = cut; }

    void prepare();
    void unprepare();
    bool isPrepared() const { return m_stmt != nullptr; }
    // The warning the engine gave when preparing ("" when none), e.g. a
    // column found in two joined tables without its table (dialect 1).
    QString prepareWarning() const { return m_prepareWarning; }
    FbStatementType statementType();

    // Parameters (prepare() is implicit). Unknown names raise FbError.
    QStringList paramNames() const;
    bool hasParam(const QString &name) const;
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams();
    // Binds every parameter at once, in order of paramNames() (FbError when
    // the count differs).
    void setParams(const QVariantList &values);

    // Runs the statement. A select opens its cursor (read rows with next());
    // other statements run at once; EXECUTE PROCEDURE makes its output values
    // available with value(). The transaction starts implicitly.
    void execute();
    // setParams(values), then execute(): a prepared statement reused row by row.
    void execute(const QVariantList &values);
    // Next row of an open cursor; false (and the cursor closed) at the end.
    bool next();
    bool isOpen() const { return m_rs != nullptr; }
    bool eof() const { return m_eof; }
    void close();
    // Rows inserted, updated or deleted by the last execute().
    qint64 rowsAffected() const { return m_affected; }

    // Result columns and the values of the current row (or procedure output).
    int fieldCount() const { return int(m_fields.size()); }
    const FbField &field(int index) const { return m_fields.at(index); }
    const QVector<FbField> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when absent (case-insensitive)
    QVariant value(int index) const;
    QVariant value(const QString &name) const; // FbError when absent
    bool isNull(const QString &name) const { return value(name).isNull(); }
    const QVector<QVariant> &values() const { return m_row; }

    // Runs and returns the first column of the first row (closing the cursor).
    QVariant executeScalar();

    // For the layer: called when the transaction ends or the database closes.
    void transactionEnded(FbTransaction *tr);
    void releaseHandles();
    // Called when an open cursor is closed by the end of its transaction.
    void setEndNotify(std::function<void()> notify) { m_endNotify = std::move(notify); }

private:
    void ensurePrepared();
    void describe();
    // The input message of the current values; *meta stays the statement's
    // (not to be released by the caller).
    QByteArray buildInput(Firebird::IMessageMetadata **meta);
    void releaseInputLayout();
    void decodeRow();

    FbDatabase *m_db = nullptr;
    FbTransaction *m_tr = nullptr;
    FbTransaction *m_runTr = nullptr; // transaction of the open cursor
    QString m_sql;
    QString m_prepareWarning;
    bool m_paramCheck = true;
    bool m_cutText = false;
    FbParsedSql m_parsed;
    QVector<QVariant> m_params; // by distinct name
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IResultSet *m_rs = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    // The markers as the engine describes them, and the input message layout
    // last built for the values' shape (type, length, character set, scale
    // and null of every marker): kept while the next values have that shape.
    struct InputSlot
    {
        unsigned type = 0;
        int scale = 0;
        unsigned length = 0;
        unsigned charSet = 0;
        bool null = false;
        bool operator==(const InputSlot &) const = default;
    };
    QVector<InputSlot> m_inDescribed;
    QVector<InputSlot> m_inShape;
    Firebird::IMessageMetadata *m_inLayout = nullptr;
    QVector<unsigned> m_inOffsets, m_inNullOffsets;
    unsigned m_inLength = 0;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    unsigned m_type = 0;
    QVector<FbField> m_fields;
    QByteArray m_outBuf;
    QVector<unsigned> m_outOffsets, m_outNullOffsets;
    QVector<QVariant> m_row;
    bool m_eof = true;
    qint64 m_affected = 0;
    std::function<void()> m_endNotify;
};

} // namespace tlm::db
