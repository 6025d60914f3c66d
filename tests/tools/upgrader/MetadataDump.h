#pragma once
// Canonical text of a database's metadata, for tests that compare two
// databases built different ways: tables with their owner; columns in order
// with type, width, scale, character set and nullability; keys, indexes with
// their columns, uniqueness and direction; generators; procedures with their
// parameters and their source with blanks collapsed. Names the engine
// generates (RDB$..., INTEG_...) are left out; what they stand for is kept.

#include "platform/db/FbDatabase.h"

#include <QString>

namespace tlm::test {

// Throws tlm::db::FbError.
QString dumpMetadata(tlm::db::FbDatabase &db);

// The lines only one of two dumps holds, each marked "-" (first) or "+"
// (second); "" when they are equal.
QString metadataDiff(const QString &first, const QString &second);

} // namespace tlm::test
