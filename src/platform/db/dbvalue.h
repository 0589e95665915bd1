#pragma once
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace lm {

// Field type codes the programs test (kept from the engine they were written for).
enum DbType : int {
    dbBoolean = 1,   // YESNO: -1 / 0
    dbInteger = 3,   // SMALLINT
    dbLong = 4,      // LONG, or INTEGER PRIMARY KEY AUTOINCREMENT (a counter)
    dbCurrency = 5,  // CURRENCY: REAL rounded to four decimals
    dbSingle = 6,    // SINGLE
    dbDouble = 7,    // DOUBLE
    dbDate = 8,      // DATETIME: ISO text
    dbText = 10,     // VARCHAR(n)
    dbLongBinary = 11,
    dbMemo = 12,     // LONGTEXT
};

// What a declared column type says about the field. The declared type is the
// one place the file keeps a field's kind and size:
//   YESNO, SMALLINT, INTEGER (or LONG), CURRENCY, SINGLE, DOUBLE, DATETIME,
//   VARCHAR(n), LONGTEXT, BLOB
// Text kinds may be preceded by the word NOTEMPTY, which marks a field that
// does not allow zero-length text (the default allows it). The names are chosen
// so SQLite gives each the right affinity: text kinds contain CHAR/TEXT, so
// "007" stays text; the others get INTEGER, REAL or NUMERIC affinity.
struct DeclaredType {
    int type = 0;      // DbType, 0 when the column has no declared type
    int size = 0;      // characters for text, bytes for the others
    bool allowZeroLength = false;
};

DeclaredType parseDeclaredType(const char* decl);
inline DeclaredType parseDeclaredType(const QString& decl) { return parseDeclaredType(decl.toUtf8().constData()); }
// The declared type text for a kind (and size for text), the reverse of the above.
QString declaredTypeText(int type, int size = 0, bool allowZeroLength = true);

// Money is kept to four decimals on every write.
double roundCurrency(double value);

// Converts a value about to be written into a field of `type` to what the file
// keeps: -1/0 for Yes/No, rounded money, ISO text for dates, Null for an empty
// text in a non-text field. Throws DbError 3421 for text that is no number/date.
QVariant toStorage(const QVariant& value, int type);

// Binds a value as a statement parameter (1-based): bool as -1/0, dates as ISO
// text (midnight date-times as the date alone), money types as their amount.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

// Reads column `col` of the current row as the C++ value of its field type:
// int for Yes/No/Integer/Long, double for money and numbers, QDate/QDateTime
// for dates, QString for text; a Null column is an invalid QVariant.
QVariant columnValue(sqlite3_stmt* stmt, int col, int type);

QString isoText(const QDate& date);
QString isoText(const QDateTime& dateTime);

} // namespace lm
