#pragma once
// Canonical text of the data of a database, for tests that must show that an
// operation changed nothing (or exactly what it changed): every user table in
// name order, its columns with their types, every row in key order (primary
// key columns first, then every column), each value written with its type.
// Two dumps are equal exactly when the tables hold the same rows.

#include "platform/db/FbDatabase.h"

#include <QString>
#include <QStringList>

namespace tlm::test {

// Dumps the given tables (every user table when empty) through a transaction
// of its own, so it sees what is committed. Throws tlm::db::FbError.
QString dumpTables(tlm::db::FbDatabase &db, const QStringList &tables = {});

// "" when both dumps are equal, else the first line that differs in each
// (with its number), short enough for a test's failure message.
QString firstDifference(const QString &expected, const QString &actual);

// Current value of a generator, read without changing it.
qint64 generatorValue(tlm::db::FbDatabase &db, const QString &generator);

} // namespace tlm::test
