#pragma once
// The rows of a document, filled completely by the data module before layout:
// each row holds its fields by name and, for sub-lists, named sets of child rows.

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace tlm::report {

struct Record;

struct ChildSet
{
    QString name;
    std::vector<Record> rows;
};

struct Record
{
    QHash<QString, QVariant> fields;
    std::vector<ChildSet> children;

    Record() = default;
    Record(std::initializer_list<std::pair<QString, QVariant>> values)
    {
        for (const auto &v : values)
            fields.insert(v.first, v.second);
    }

    QVariant value(const QString &name) const { return fields.value(name); }
    void set(const QString &name, const QVariant &v) { fields.insert(name, v); }
    // The child rows of a set; empty when the row has none.
    const std::vector<Record> &childRows(const QString &set) const;
    std::vector<Record> &addChildSet(const QString &set);
};

using Rows = std::vector<Record>;

// Text of a field value as printed: dates with the given format, numbers
// without exponent, booleans as "O"/"N", null as empty.
QString displayText(const QVariant &v, const QString &dateFormat);
// Whether a value counts as set (not null, not empty, not "0", not "N", not false).
bool isSet(const QVariant &v);

} // namespace tlm::report
