/*
 * Writes Firebird tables as text for tests to compare. Each table gets a header with column names,
 * types and row count, then one line per row with typed values. Rows are sorted by primary key,
 * then the other columns, then the line text, so equal data always gives equal text whatever the
 * storage order. Names are checked as plain identifiers before they enter SQL. Every table is read
 * in one transaction. firstDifference locates the first differing line, and generatorValue reads a
 * generator without advancing it.
 */
#include "support/TableDump.h"

#include "platform/db/FbStatement.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

using tlm::db::FbError;
using tlm::db::FbField;
using tlm::db::FbFieldType;
using tlm::db::FbStatement;
using tlm::db::FbTransaction;

namespace tlm::test {

namespace {

// Table and generator names come from the catalogue or the test; they reach
// the SQL text only when they are plain identifiers.
QString checkedIdentifier(const QString &name)
{
    // The name must start with an uppercase letter, followed by letters, digits, _ or $. For
    // example, " rdb_x " passes as "RDB_X", while "A-B" throws FbError.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    // The trimmed, uppercased form is both matched and returned, so it is the spelling used in the
    // SQL and in the dump.
    const QString n = name.trimmed().toUpper();
    if (!plain.match(n).hasMatch())
        throw FbError(QStringLiteral("not a plain identifier: ") + name);
    return n;
}

QString typeName(const FbField &f)
{
    switch (f.type) {
    case FbFieldType::SmallInt:
        return QStringLiteral("smallint");
    case FbFieldType::Integer:
        return QStringLiteral("integer");
    case FbFieldType::BigInt:
        return QStringLiteral("bigint");
    case FbFieldType::Numeric:
        // The scale is negative for numeric columns, so scale -2 shows as "numeric(2)": only the
        // digits after the point.
        return QStringLiteral("numeric(%1)").arg(-f.scale);
    case FbFieldType::Float:
        return QStringLiteral("float");
    case FbFieldType::Double:
        return QStringLiteral("double");
    case FbFieldType::Char:
        return QStringLiteral("char(%1)").arg(f.width);
    case FbFieldType::VarChar:
        return QStringLiteral("varchar(%1)").arg(f.width);
    case FbFieldType::Date:
        return QStringLiteral("date");
    case FbFieldType::Time:
        return QStringLiteral("time");
    case FbFieldType::Timestamp:
        return QStringLiteral("timestamp");
    case FbFieldType::TextBlob:
        return QStringLiteral("textblob");
    case FbFieldType::BinaryBlob:
        return QStringLiteral("blob");
    case FbFieldType::Boolean:
        return QStringLiteral("boolean");
    default:
        // Any unlisted type shows its raw SQL type number.
        return QStringLiteral("type%1").arg(f.sqlType);
    }
}

QString quoted(const QString &s)
{
    QString out = QStringLiteral("'");
    for (QChar c : s) {
        // A quote or backslash gets a backslash before it. A character below 0x20 becomes \x plus
        // two hex digits, so a tab becomes "\x09".
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(c);
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

// One value with its type: "NULL", "i:12", "n:3.50", "s:'text'", "ts:2006-09-01T00:00:00.000", ...
QString typedValue(const FbField &f, const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    // The prefix follows the value's variant type, not the column's declared type.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("i:") + QString::number(v.toLongLong());
    case QMetaType::Double:
        // A negative scale gives fixed notation with that many decimals, so 3.5 at scale -2
        // becomes "n:3.50". Otherwise 17 significant digits keep the double exact.
        return f.scale < 0 ? QStringLiteral("n:") + QString::number(v.toDouble(), 'f', -f.scale)
                           : QStringLiteral("f:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QString:
        return QStringLiteral("s:") + quoted(v.toString());
    case QMetaType::QDateTime:
        return QStringLiteral("ts:") + v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case QMetaType::QDate:
        return QStringLiteral("d:") + v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return QStringLiteral("t:") + v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QByteArray:
        return QStringLiteral("b:") + QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
    default:
        return QStringLiteral("?:") + v.toString();
    }
}

// Orders two values of one column: NULL first, then by value.
int compareValues(const QVariant &a, const QVariant &b)
{
    // When either value is null: both null gives 0, a null a gives -1, and a null b gives 1.
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    // Unordered values, such as incomparable types, count as equal, so the next column decides.
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}

QStringList userTables(tlm::db::FbDatabase &db, FbTransaction *tr)
{
    QStringList names;
    // Rows with no system flag and no view BLR are user tables only; views are left out. The list
    // comes back sorted by name.
    for (const QVariantList &row :
         db.selectRows(QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS "
                                      "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null "
                                      "order by RDB$RELATION_NAME"),
                       {}, tr))
        names << row.value(0).toString().trimmed();
    return names;
}

QStringList keyColumns(tlm::db::FbDatabase &db, FbTransaction *tr, const QString &table)
{
    QStringList cols;
    // Primary-key columns come in key position order. The list is empty for a table without a
    // primary key.
    for (const QVariantList &row :
         db.selectRows(QStringLiteral("select S.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS C "
                                      "join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                      "where C.RDB$RELATION_NAME = ? and C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                      "order by S.RDB$FIELD_POSITION"),
                       {table}, tr))
        cols << row.value(0).toString().trimmed();
    return cols;
}

void dumpTable(tlm::db::FbDatabase &db, FbTransaction *tr, const QString &table, QString &out)
{
    FbStatement st(&db, tr);
    st.setParamCheck(false);
    st.setSql(QStringLiteral("select * from ") + table);
    st.execute();
    const QVector<FbField> fields = st.fields();
    QStringList header;
    for (const FbField &f : fields)
        header << f.name + QLatin1Char(' ') + typeName(f);
    QList<QVector<QVariant>> rows;
    // Every row is held in memory before sorting.
    while (st.next())
        rows.append(st.values());

    // Key order: primary key columns first, then every column in table order,
    // then the written line (blob contents) so that equal data give one text.
    QList<int> order;
    for (const QString &k : keyColumns(db, tr, table))
        order << st.fieldIndex(k);
    for (int i = 0; i < fields.size(); ++i)
        if (!order.contains(i))
            order << i;
    QList<QPair<QVector<QVariant>, QString>> lines;
    for (const QVector<QVariant> &r : rows) {
        QStringList cells;
        // Cells are always written in table column order, whatever the sort order.
        for (int i = 0; i < fields.size(); ++i)
            cells << fields.at(i).name + QLatin1Char('=') + typedValue(fields.at(i), r.at(i));
        lines.append({r, table + QStringLiteral(": ") + cells.join(QStringLiteral(" | "))});
    }
    // The first unequal column decides the order. Rows equal in every column fall back to
    // comparing line text, so ties still have a fixed order.
    std::sort(lines.begin(), lines.end(), [&](const auto &a, const auto &b) {
        for (int i : order) {
            const int c = compareValues(a.first.at(i), b.first.at(i));
            if (c != 0)
                return c < 0;
        }
        return a.second < b.second;
    });
    out += QStringLiteral("TABLE %1 (%2) %3 row(s)\n").arg(table, header.join(QStringLiteral(", "))).arg(rows.size());
    for (const auto &l : lines)
        out += l.second + QLatin1Char('\n');
}

} // namespace

QString dumpTables(tlm::db::FbDatabase &db, const QStringList &tables)
{
    FbTransaction tr(&db);
    QString out;
    // An empty list means every user table. Names are checked and sorted, so the order given does
    // not matter, and a bad name throws before any table is read.
    QStringList names = tables.isEmpty() ? userTables(db, &tr) : tables;
    for (QString &n : names)
        n = checkedIdentifier(n);
    std::sort(names.begin(), names.end());
    for (const QString &name : names)
        dumpTable(db, &tr, name, out);
    tr.commit();
    return out;
}

QString firstDifference(const QString &expected, const QString &actual)
{
    // Equal texts give an empty string.
    if (expected == actual)
        return QString();
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i), y = b.value(i);
        if (x != y)
            return QStringLiteral("line %1\n expected: %2\n   actual: %3").arg(i + 1).arg(x, y);
    }
    return QStringLiteral("the dumps differ");
}

qint64 generatorValue(tlm::db::FbDatabase &db, const QString &generator)
{
    FbTransaction tr(&db);
    // GEN_ID with an increment of 0 reads the current value without changing it.
    const qint64 v = db.selectValue(QStringLiteral("select GEN_ID(") + checkedIdentifier(generator) +
                                        QStringLiteral(", 0) from RDB$DATABASE"),
                                    {}, &tr)
                         .toLongLong();
    tr.commit();
    return v;
}

} // namespace tlm::test
