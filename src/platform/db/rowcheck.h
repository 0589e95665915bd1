#pragma once
// A row that a screen read earlier and finds again by its place (its rowid).
// SQLite gives the place of a deleted row to the next row added to the table,
// which may be another account's or another vehicle's: a row found at its old
// place is the row read there only while it still has the owner's values.
// Recordsets check their rows this way, and so do the screens that keep a
// row's place themselves.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace lm {

class Database;

// The fields that tell whose a row of `table` is (an account's adjustment, a
// vehicle's expense, a tax line's state and county); empty for a table whose
// place is its key.
const QStringList& RowOwnerFields(const QString& table);

// Whether `table`'s owner fields name one row (a vehicle is its company's
// stock number), rather than an owner of many rows (an account's
// adjustments), where only the fields read tell one row from the next.
bool OwnerNamesTheRow(const QString& table);

// Equal as stored: numbers and dates of equal worth, Null only to Null; text
// keeps its case.
bool SameStored(const QVariant& a, const QVariant& b);
// The same owner: as SameStored, but text without regard to case, as the
// files compare it.
bool SameOwner(const QVariantList& a, const QVariantList& b);

// A row a screen shows: its table, its place, the values its owner fields
// had when it was read (in RowOwnerFields order), and the other fields the
// screen read with the values they had. The owner alone does not tell the
// row: the same account's next adjustment may take a deleted one's place.
struct ShownRow {
    QString table;
    qint64 rowid = 0;
    QVariantList owner;
    QStringList fields;
    QVariantList values; // one for each of `fields`, as read
};

// Raises dbErrDeletedElsewhere unless the row at its place is still there
// with its owner's values and every field as the screen read it. Run it in
// the write's transaction.
void RequireShownRow(Database& db, const ShownRow& row);
// Writes one field of a shown row, in one transaction: refused with nothing
// written when the row is no longer the one shown, any field but the one
// written found other than the screen read it (dbErrDeletedElsewhere), or
// when another user changed the field since it showed `shown` to other than
// `value` (dbErrChangedElsewhere).
void WriteShownField(Database& db, const ShownRow& row, const QString& field, const QVariant& shown,
                     const QVariant& value);
// The same for several fields written together: refused whole when any of
// them was changed elsewhere. A field passed here unchanged is one the
// screen read: found other than `shown`, the row is not the one shown.
struct ShownField {
    QString field;
    QVariant shown;
    QVariant value;
};
void WriteShownFields(Database& db, const ShownRow& row, const QList<ShownField>& fields);
// Deletes a shown row when it is still the one shown; otherwise raises
// dbErrDeletedElsewhere and deletes nothing.
void DeleteShownRow(Database& db, const ShownRow& row);

} // namespace lm
