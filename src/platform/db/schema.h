#pragma once
#include <QString>
#include <QVariant>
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

} // namespace lm
