#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace lm {

// One field of a table. The catalogue (Database::tableDef) reads it back from
// a file; a description of the files extends it with what only the
// description knows. Kind and size live in the declared type (see dbvalue.h),
// Required in NOT NULL, the default in the column's DEFAULT clause, Counter in
// INTEGER PRIMARY KEY AUTOINCREMENT.
struct FieldDef {
    QString name;
    int type = 0;            // DbType code, 0 when the column declares no type of ours
    int size = 0;            // characters of a text field (bytes of the others, as read back)
    QString defaultText;     // the DEFAULT expression as written ("0.00", "'AND'"), empty when none
    bool required = false;
    bool allowZeroLength = false; // text and memo fields only
    bool counter = false;    // assigned by the database when a row is added

    // Read back from the file by the catalogue only.
    QString declaredType;    // as written in the file, e.g. "VARCHAR(25)"
    QVariant defaultValue;   // the default evaluated, Null when none
    bool primaryKey = false;
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields; // in stored order
    int counterIndex = -1;        // the autoincrement field, -1 when none
    int primaryKeyIndex = -1;     // an INTEGER PRIMARY KEY (rowid alias), -1 when none

    int fieldIndex(const QString& field) const; // case-insensitive, -1 when absent
    const FieldDef* field(const QString& field) const;
    bool isEmpty() const { return fields.empty(); }
};

// The declared type of a field: from its kind, size and zero-length rule,
// or, for a field of no kind of ours, the type it was declared with.
QString declaredTypeText(const FieldDef& field);

// The column text of a field for CREATE TABLE / ALTER TABLE ADD COLUMN:
// "[Name] VARCHAR(25) NOT NULL DEFAULT '' COLLATE NOCASE"; text and memo
// fields sort by `collation`. Counter fields give
// "[ID] INTEGER PRIMARY KEY AUTOINCREMENT".
QString columnDefinition(const FieldDef& field, const QString& collation = QStringLiteral("NOCASE"));

// Splits SQL text where `isSeparator` holds outside bracketed names, quoted
// texts and parentheses: a column list at its commas, a column definition at
// its blanks. Parts are trimmed; empty ones are left out.
QStringList SplitSqlText(const QString& text, const std::function<bool(QChar)>& isSeparator);

// Gets a column's name and its definition text as the file keeps it
// ("[Doors] SMALLINT DEFAULT 4"); returns the new text (the same to keep it).
using ColumnEdit = std::function<QString(const QString& name, const QString& definition)>;

} // namespace lm
