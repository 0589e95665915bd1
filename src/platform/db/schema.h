#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace lm {

// One field of a table as the file declares it. Kind and size come from the
// declared type (see dbvalue.h), Required from NOT NULL, the default from the
// column's DEFAULT clause, Counter from INTEGER PRIMARY KEY AUTOINCREMENT.
struct FieldDef {
    QString name;
    int type = 0;            // DbType code
    int size = 0;
    QString declaredType;    // as written in the file, e.g. "VARCHAR(25)"
    QString defaultText;     // the DEFAULT expression as written ('' when none)
    QVariant defaultValue;   // the default evaluated, Null when none
    bool required = false;
    bool allowZeroLength = false;
    bool autoIncrement = false;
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

// The column text of a field for CREATE TABLE / ALTER TABLE ADD COLUMN:
// "[Name] VARCHAR(25) NOT NULL DEFAULT ''". Counter fields give
// "[ID] INTEGER PRIMARY KEY AUTOINCREMENT".
QString columnDefinition(const FieldDef& field);

// Splits SQL text where `isSeparator` holds outside bracketed names, quoted
// texts and parentheses: a column list at its commas, a column definition at
// its blanks. Parts are trimmed; empty ones are left out.
QStringList SplitSqlText(const QString& text, const std::function<bool(QChar)>& isSeparator);

// Gets a column's name and its definition text as the file keeps it
// ("[Doors] SMALLINT DEFAULT 4"); returns the new text (the same to keep it).
using ColumnEdit = std::function<QString(const QString& name, const QString& definition)>;

} // namespace lm
