/*
 * Builds a plain-text, one-line-per-object dump of a database's user-defined metadata and compares
 * two such dumps. dumpMetadata reads the system tables inside one transaction. It writes tables
 * with their columns in field-position order first. Then come constraint, index and generator
 * lines, sorted together so fetch order cannot change the text. Procedures with their parameters
 * and collapsed source come last. Names matched by generated() are masked, so two databases whose
 * generated names differ still dump alike. metadataDiff treats each dump as a set of lines, which
 * fits this one-line-per-object text.
 */
#include "MetadataDump.h"

#include "platform/db/FbStatement.h"

#include <QSet>
#include <QStringList>

namespace tlm::test {

using tlm::db::FbDatabase;
using tlm::db::FbTransaction;

namespace {

// Turns a fetched value into dump text. SQL null becomes the word null, and blanks around the
// value are cut, which strips the padding of fixed-width name columns so that a padded name and
// its trimmed form print the same.
QString t(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("null") : v.toString().trimmed();
}

// True for names with either prefix; per the header these are names the engine makes up itself, so
// they can differ between two databases built separately.
bool generated(const QString &name)
{
    return name.startsWith(QLatin1String("RDB$")) || name.startsWith(QLatin1String("INTEG_"));
}

// A generated name becomes one fixed marker, so lines compare on what the object is rather than on
// what it happened to be called; other names are kept unchanged.
QString shownName(const QString &name)
{
    return generated(name) ? QStringLiteral("<generated>") : name;
}

// Formats six consecutive row values starting at index at, in the order the column and parameter
// queries select them; both queries put the type at index 2, so values 2 to 7 are used. An index
// past the row end gives a null QVariant, printed as null.
QString typeOf(const QVariantList &r, int at)
{
    // field type, sub-type, characters, scale, character set, collation
    return QStringLiteral("type %1/%2 len %3 scale %4 cs %5 coll %6")
        .arg(t(r.value(at)), t(r.value(at + 1)), t(r.value(at + 2)), t(r.value(at + 3)), t(r.value(at + 4)),
             t(r.value(at + 5)));
}

} // namespace

// Every query runs in tr, so all sections read one snapshot; the text ends with a newline.
// Relations, indexes, generators and procedures whose system flag is zero or null are dumped.
QString dumpMetadata(FbDatabase &db)
{
    FbTransaction tr(&db);
    QStringList out;
    // tables and their columns
    const auto tables = db.selectRows(QStringLiteral("select RDB$RELATION_NAME, RDB$OWNER_NAME, RDB$VIEW_BLR is null "
                                                     "from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                                     "order by RDB$RELATION_NAME"),
                                      {}, &tr);
    // Tables arrive in name order, and each one's column lines follow it directly.
    for (const auto &r : tables) {
        const QString table = t(r.value(0));
        out << QStringLiteral("table %1 owner %2").arg(table, t(r.value(1)));
        // The type comes from the column's domain in RDB$FIELDS. Collation and not-null take the
        // column's own setting first and fall back to the domain, and not-null becomes 0 when both
        // are null. Character length is preferred to byte length, so a multi-byte text column
        // shows its width in characters.
        const auto cols = db.selectRows(
            QStringLiteral("select RF.RDB$FIELD_NAME, RF.RDB$FIELD_SOURCE, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                           "coalesce(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), F.RDB$FIELD_SCALE, "
                           "F.RDB$CHARACTER_SET_ID, coalesce(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID), "
                           "coalesce(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), RF.RDB$DEFAULT_SOURCE "
                           "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "where RF.RDB$RELATION_NAME = ? order by RF.RDB$FIELD_POSITION"),
            {table}, &tr);
        // Counts from 1 in field-position order, so column order is part of the text and a moved
        // column changes lines that metadataDiff then reports; gaps in the stored positions do not
        // show.
        int position = 0;
        // The counter is zero-padded to three digits, so column 7 prints as 007; the domain name
        // is masked only when generated, so named user domains stay visible.
        for (const auto &c : cols)
            out << QStringLiteral("  %1 column %2 %3 domain %4 notnull %5 default %6")
                       .arg(++position, 3, 10, QLatin1Char('0'))
                       .arg(t(c.value(0)), typeOf(c, 2), shownName(t(c.value(1))), t(c.value(8)), t(c.value(9)));
    }

    // constraints (keys), with the columns of their index
    const auto constraints = db.selectRows(
        QStringLiteral("select RC.RDB$CONSTRAINT_NAME, RC.RDB$CONSTRAINT_TYPE, RC.RDB$RELATION_NAME, RC.RDB$INDEX_NAME "
                       "from RDB$RELATION_CONSTRAINTS RC join RDB$RELATIONS R on R.RDB$RELATION_NAME = "
                       "RC.RDB$RELATION_NAME where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0 "
                       "and RC.RDB$CONSTRAINT_TYPE <> 'NOT NULL'"),
        {}, &tr);
    // Constraint, index and generator lines gather here and are sorted before output, because
    // their queries carry no order by and would otherwise follow the engine's fetch order.
    QStringList lines;
    // NOT NULL constraints were filtered out by the query; nullability is already on each column
    // line as notnull.
    for (const auto &c : constraints) {
        QStringList segs;
        // A key's columns are the segments of its backing index, in segment order; a null index
        // name is sent as the text null, matches no index and gives an empty column list.
        for (const auto &s :
             db.selectRows(QStringLiteral("select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = ? "
                                          "order by RDB$FIELD_POSITION"),
                           {t(c.value(3))}, &tr))
            segs << t(s.value(0));
        // Both the constraint's name and its index name are masked when generated, so keys compare
        // by type, table and columns.
        lines << QStringLiteral("constraint %1 %2 on %3 (%4) index %5")
                     .arg(shownName(t(c.value(0))), t(c.value(1)), t(c.value(2)), segs.join(','),
                          shownName(t(c.value(3))));
    }
    // indexes
    const auto indexes =
        db.selectRows(QStringLiteral("select RDB$INDEX_NAME, RDB$RELATION_NAME, coalesce(RDB$UNIQUE_FLAG, 0), "
                                     "coalesce(RDB$INDEX_TYPE, 0), coalesce(RDB$INDEX_INACTIVE, 0) from RDB$INDICES "
                                     "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"),
                      {}, &tr);
    // Unique, type and inactive print as the values the query coalesced from null to 0; the index
    // type is labelled descending in the line.
    for (const auto &i : indexes) {
        QStringList segs;
        for (const auto &s :
             db.selectRows(QStringLiteral("select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = ? "
                                          "order by RDB$FIELD_POSITION"),
                           {t(i.value(0))}, &tr))
            segs << t(s.value(0));
        lines << QStringLiteral("index %1 on %2 (%3) unique %4 descending %5 inactive %6")
                     .arg(shownName(t(i.value(0))), t(i.value(1)), segs.join(','), t(i.value(2)), t(i.value(3)),
                          t(i.value(4)));
    }
    // generators
    for (const auto &g : db.selectRows(QStringLiteral("select RDB$GENERATOR_NAME, RDB$OWNER_NAME from RDB$GENERATORS "
                                                      "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"),
                                       {}, &tr))
        lines << QStringLiteral("generator %1 owner %2").arg(t(g.value(0)), t(g.value(1)));
    // A plain string sort, so these lines group by their first word (constraint, generator, index)
    // and then by name.
    lines.sort();
    out << lines;

    // procedures
    const auto procs =
        db.selectRows(QStringLiteral("select RDB$PROCEDURE_NAME, RDB$OWNER_NAME, RDB$PROCEDURE_SOURCE, "
                                     "coalesce(RDB$PROCEDURE_TYPE, 0) from RDB$PROCEDURES "
                                     "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by RDB$PROCEDURE_NAME"),
                      {}, &tr);
    // Procedures in name order, each followed by its parameters and then its source.
    for (const auto &p : procs) {
        const QString name = t(p.value(0));
        out << QStringLiteral("procedure %1 owner %2 type %3").arg(name, t(p.value(1)), t(p.value(3)));
        // Parameters are ordered by kind and then number; a kind of 0 prints as in and any other
        // as out. The collation here comes from the domain only.
        for (const auto &a :
             db.selectRows(QStringLiteral("select PP.RDB$PARAMETER_NAME, PP.RDB$PARAMETER_TYPE, F.RDB$FIELD_TYPE, "
                                          "F.RDB$FIELD_SUB_TYPE, coalesce(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
                                          "F.RDB$FIELD_SCALE, F.RDB$CHARACTER_SET_ID, F.RDB$COLLATION_ID "
                                          "from RDB$PROCEDURE_PARAMETERS PP join RDB$FIELDS F on F.RDB$FIELD_NAME = "
                                          "PP.RDB$FIELD_SOURCE where PP.RDB$PROCEDURE_NAME = ? "
                                          "order by PP.RDB$PARAMETER_TYPE, PP.RDB$PARAMETER_NUMBER"),
                           {name}, &tr))
            out << QStringLiteral("  %1 %2 %3").arg(t(a.value(1)) == "0" ? "in" : "out", t(a.value(0)), typeOf(a, 2));
        // simplified() turns each run of whitespace into one blank and trims the ends, so sources
        // differing only in layout dump alike; a null source prints as empty text, not as null.
        out << QStringLiteral("  source ") + p.value(2).toString().simplified();
    }
    if (tr.inTransaction())
        tr.commit();
    // With the final newline, splitting a dump yields a trailing empty element, the same for both
    // dumps given to metadataDiff.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Compares line membership, not position. A line is reported only when the other dump lacks it
// altogether, so a repeated line counts once. With first = x,y and second = y,z the result is "-
// x" then "+ z".
QString metadataDiff(const QString &first, const QString &second)
{
    const QStringList a = first.split(QLatin1Char('\n'));
    const QStringList b = second.split(QLatin1Char('\n'));
    const QSet<QString> sa(a.begin(), a.end()), sb(b.begin(), b.end());
    QStringList out;
    for (const QString &l : a)
        if (!sb.contains(l))
            out << QStringLiteral("- ") + l;
    for (const QString &l : b)
        if (!sa.contains(l))
            out << QStringLiteral("+ ") + l;
    // order matters too (columns): same lines in another order
    if (out.isEmpty() && a != b)
        out << QStringLiteral("same lines, another order");
    return out.join(QLatin1Char('\n'));
}

} // namespace tlm::test
