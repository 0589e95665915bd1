/*
 * Holds one raw SQLite connection for file creation and the schema upgrade. The constructor opens
 * the file, registers the NOHYPHEN collation and checks that the file is a database. If any of
 * that fails, the handle stays null and the later calls return false, null or an empty list. A
 * failed call leaves SQLite's message in error_. rows, through prepare, does the reading for
 * column, hasTable, columns, createSql and indexSqlOf.
 */
#include "core/schema_db.h"

#include <QFileInfo>
#include <cctype>
#include <sqlite3.h>

namespace lm::schema {

namespace {

// The equipment lists' order rule, as the data layer registers it: letters
// compare without case and hyphens do not count. Tables that declare it
// cannot even be created on a connection that lacks it.
int compareNoHyphen(void*, int len1, const void* p1, int len2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    // Hyphens on both sides are skipped before each byte is compared. So "A-B" and "ab" compare
    // equal: a matches a, the hyphen is skipped, b matches b, and both ends are reached together.
    int i = 0, j = 0;
    for (;;) {
        while (i < len1 && a[i] == '-')
            ++i;
        while (j < len2 && b[j] == '-')
            ++j;
        // When one side runs out, the shorter one sorts first. If a has ended and b has not, the
        // result is 0 - 1 = -1. If both have ended, it is 0.
        if (i == len1 || j == len2)
            return (i == len1 ? 0 : 1) - (j == len2 ? 0 : 1);
        const int ca = std::tolower(a[i]), cb = std::tolower(b[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
}

} // namespace

SchemaDb::SchemaDb(const QString& path, bool create)
{
    if (!create && !QFileInfo::exists(path)) {
        error_ = QStringLiteral("missing file: ") + path;
        return;
    }
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite can return a handle even when the open fails. In that case its message is used,
        // and the handle is closed here.
        error_ = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open ") + path;
        sqlite3_close(db);
        return;
    }
    // Waits up to three seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 3000);
    // SQLite calls compareNoHyphen whenever a column declared COLLATE NOHYPHEN is compared or
    // indexed on this connection.
    sqlite3_create_collation(db, "NOHYPHEN", SQLITE_UTF8, nullptr, compareNoHyphen);
    db_ = db;
    // A file that is not a database fails here rather than half-way through a step.
    if (!exec(QStringLiteral("PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master"))) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

SchemaDb::~SchemaDb()
{
    if (db_)
        sqlite3_close(db_);
}

bool SchemaDb::exec(const QString& sql)
{
    if (!db_)
        return false;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = utf8.constData();
    // prepare_v2 moves tail past each statement it reads, so the script runs one statement at a
    // time until the text is used up.
    while (tail && *tail) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, tail, -1, &st, &tail) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return false;
        }
        if (!st)
            continue; // blank or comment
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return false;
        }
    }
    return true;
}

sqlite3_stmt* SchemaDb::prepare(const QString& sql, const QVariantList& params)
{
    if (!db_)
        return nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK || !st) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return nullptr;
    }
    // Parameters bind by position from 1, to match ?1 and ?2. Int and LongLong bind as 64-bit
    // integers and Double as a real. Every other type binds as its string form, which
    // SQLITE_TRANSIENT copies before the temporary bytes go away.
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& p = params[i];
        if (p.isNull())
            sqlite3_bind_null(st, i + 1);
        else if (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i + 1, p.toLongLong());
        else if (p.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i + 1, p.toDouble());
        else
            sqlite3_bind_text(st, i + 1, p.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    return st;
}

bool SchemaDb::exec(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* st = prepare(sql, params);
    if (!st)
        return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

QList<QVariantList> SchemaDb::rows(const QString& sql, const QVariantList& params)
{
    QList<QVariantList> out;
    sqlite3_stmt* st = prepare(sql, params);
    if (!st)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVariantList row;
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL: row << QVariant(); break;
            case SQLITE_INTEGER: row << QVariant(qlonglong(sqlite3_column_int64(st, c))); break;
            case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(st, c)); break;
            // Text and blob columns both come back as a string, read from the column's bytes as
            // UTF-8.
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
            }
        }
        out << row;
    }
    sqlite3_finalize(st);
    return out;
}

QStringList SchemaDb::column(const QString& sql)
{
    // A row with no columns adds an empty string, so the list has one entry per row.
    QStringList out;
    for (const QVariantList& r : rows(sql))
        out << (r.isEmpty() ? QString() : r.first().toString());
    return out;
}

bool SchemaDb::hasTable(const QString& table)
{
    // Only objects of type table count, and the name matches in any case, so "inventory" finds
    // Inventory.
    return !rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name = ?1 COLLATE NOCASE"),
                 {table})
                .isEmpty();
}

QList<ColumnInfo> SchemaDb::columns(const QString& table)
{
    QList<ColumnInfo> out;
    // notnull is quoted because it is an SQL keyword. The table name is a bound parameter.
    for (const QVariantList& r : rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)"),
                                      {table})) {
        ColumnInfo c;
        c.name = r.value(0).toString();
        c.declaredType = r.value(1).toString();
        c.notNull = r.value(2).toInt() != 0;
        // A column with no default reads as null, which becomes the empty string.
        c.defaultSql = r.value(3).toString();
        c.primaryKey = r.value(4).toInt() != 0;
        out << c;
    }
    return out;
}

QString SchemaDb::createSql(const QString& name)
{
    // A table or an index with that name matches, and the first row wins. An unknown name gives an
    // empty string.
    const auto r = rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE"), {name});
    return r.isEmpty() ? QString() : r.first().value(0).toString();
}

QStringList SchemaDb::indexSqlOf(const QString& table)
{
    // Indexes that SQLite makes itself for a key or UNIQUE rule have no sql text, so they are left
    // out.
    QStringList out;
    for (const QVariantList& r :
         rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name = ?1 COLLATE NOCASE "
                             "AND sql IS NOT NULL"),
              {table}))
        out << r.value(0).toString();
    return out;
}

} // namespace lm::schema
