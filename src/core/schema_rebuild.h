#pragma once

// The upgrade's form of the table rebuild (lm::Database::rebuildTable): it
// answers with a bool, as every SchemaDb call does, so a step that cannot
// rebuild one table goes on with the next.

#include "platform/db/schema.h"

namespace schema {

class SchemaDb;

// Rebuilds `table` with the column texts `edit` gives, keeping every row, the
// position of every column, the indexes, the table constraints and the
// counter's next value. All or nothing; nothing is done when no text changes.
// False when the table is missing or the rebuild failed.
bool RebuildTable(SchemaDb& db, const QString& table, const lm::ColumnEdit& edit);

} // namespace schema
