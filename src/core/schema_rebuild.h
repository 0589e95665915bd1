#pragma once

// SQLite cannot change a column's definition in place (its type, default or
// NOT NULL), so such a change rebuilds the table: a new table with the new
// column texts, every row copied, the old one dropped, the new one renamed.

#include <QString>
#include <QStringList>
#include <functional>

namespace lm::schema {

class SchemaDb;

// Splits SQL text where `isSeparator` holds outside bracketed names, quoted
// texts and parentheses: a column list at its commas, a column definition at
// its blanks. Parts are trimmed; empty ones are left out.
QStringList SplitSqlText(const QString& text, const std::function<bool(QChar)>& isSeparator);

// Gets a column's name and its definition text as the file keeps it
// ("[Doors] SMALLINT DEFAULT 4"); returns the new text (the same to keep it).
using ColumnEdit = std::function<QString(const QString& name, const QString& definition)>;

// Rebuilds `table` with the column texts `edit` gives, keeping every row, the
// position of every column, the indexes, the table constraints and the
// counter's next value. All or nothing; nothing is done when no text changes.
// False when the table is missing or the rebuild failed (db.lastError()).
bool RebuildTable(SchemaDb& db, const QString& table, const ColumnEdit& edit);

} // namespace lm::schema
