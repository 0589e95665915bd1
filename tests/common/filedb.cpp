/*
 * Wraps a database file opened through the data layer so a test gets a bool or a list of rows
 * instead of an exception. Every operation runs through attempt, which returns false when the file
 * never opened and otherwise catches the data layer's errors into error_, the text lastError()
 * returns. A success leaves error_ as it was. The constructor opens the file and probes it,
 * dropping db_ on any failure so isOpen() answers false. The query helpers column, hasTable,
 * createSql and indexSqlOf are all built on rows.
 */
#include "filedb.h"

#include "platform/db/database.h"
#include "platform/errorkit.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace lmtest {

// Every call reports failure by its result and the reason in lastError().
template <class Fn>
bool FileDb::attempt(Fn fn)
{
    // A failed open left db_ null, so every later call is refused here and lastError() still holds
    // the open failure.
    if (!db_)
        return false;
    try {
        fn();
        return true;
    } catch (const lm::RuntimeError& e) {
        // Caught before std::exception so that the data layer's own description is what a test
        // reads.
        error_ = e.description();
    } catch (const std::exception& e) {
        error_ = QString::fromUtf8(e.what());
    }
    return false;
}

FileDb::FileDb(const QString& path, bool create)
{
    try {
        db_ = lm::Database::open(path, create ? lm::Database::OpenMode::Create : lm::Database::OpenMode::Existing);
        // A file that is not a database fails here rather than half-way through a step.
        db_->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const lm::RuntimeError& e) {
        error_ = e.description();
        // Reset even when the open itself worked, so a file that fails the probe also reads as not
        // open.
        db_.reset();
    } catch (const std::exception& e) {
        error_ = QString::fromUtf8(e.what());
        db_.reset();
    }
}

FileDb::~FileDb() = default;

bool FileDb::exec(const QString& sql)
{
    return attempt([&] { db_->executeScript(sql); });
}

bool FileDb::exec(const QString& sql, const QVariantList& params)
{
    return attempt([&] { db_->execute(sql, params); });
}

QList<QVariantList> FileDb::rows(const QString& sql, const QVariantList& params)
{
    QList<QVariantList> out;
    // Values as the file stores them (text stays text, dates are ISO text).
    attempt([&] {
        lm::Statement st = db_->prepare(sql);
        st.bind(params);
        sqlite3_stmt* h = st.handle();
        while (st.next()) {
            QVariantList row;
            const int n = sqlite3_column_count(h);
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(h, c)) {
                case SQLITE_NULL: row << QVariant(); break;
                case SQLITE_INTEGER: row << QVariant(qlonglong(sqlite3_column_int64(h, c))); break;
                case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(h, c)); break;
                // TEXT and BLOB values both land here as UTF-8 text; sqlite3_column_text comes
                // before sqlite3_column_bytes so the byte count is the text's.
                default:
                    row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(h, c)),
                                                      sqlite3_column_bytes(h, c)));
                }
            }
            out << row;
        }
    });
    return out;
}

QStringList FileDb::column(const QString& sql)
{
    QStringList out;
    for (const QVariantList& r : rows(sql))
        out << (r.isEmpty() ? QString() : r.first().toString());
    return out;
}

bool FileDb::begin()
{
    return attempt([&] { db_->begin(); });
}

bool FileDb::commit()
{
    return attempt([&] { db_->commit(); });
}

void FileDb::rollback()
{
    // A failed rollback shows only in lastError().
    attempt([&] { db_->rollback(); });
}

bool FileDb::hasTable(const QString& table)
{
    // NOCASE because SQLite matches table names regardless of case.
    return !rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name = ?1 COLLATE NOCASE"),
                 {table})
                .isEmpty();
}

QList<lm::FieldDef> FileDb::columns(const QString& table)
{
    QList<lm::FieldDef> out;
    attempt([&] {
        // An unknown table gives an empty list without setting an error.
        if (db_->tableExists(table))
            for (const lm::FieldDef& f : db_->tableDef(table)->fields)
                out << f;
    });
    return out;
}

QString FileDb::createSql(const QString& name)
{
    const auto r = rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE"), {name});
    // An index SQLite made itself stores NULL sql, which comes back as an empty string, as does a
    // name not found.
    return r.isEmpty() ? QString() : r.first().value(0).toString();
}

QStringList FileDb::indexSqlOf(const QString& table)
{
    QStringList out;
    // Skips the NULL-sql indexes SQLite creates for UNIQUE and PRIMARY KEY constraints.
    for (const QVariantList& r :
         rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name = ?1 COLLATE NOCASE "
                             "AND sql IS NOT NULL"),
              {table}))
        out << r.value(0).toString();
    return out;
}

} // namespace lmtest
