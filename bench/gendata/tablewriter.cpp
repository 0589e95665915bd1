/*
 * Inserts generated rows into one table through one reused prepared statement, and runs one-off
 * SQL through Exec, which turns a SQLite failure into GenError. The constructor looks the table
 * and each column up in the schema description, records per column its text size limit and whether
 * it is required, and prepares an INSERT with one placeholder per column. Both row overloads go
 * through bindAndStep, which checks the values, binds them, steps and resets the statement. The
 * destructor finalizes the statement.
 */
#include "tablewriter.h"

#include "core/schema.h"
#include "platform/db/database.h"

#include <sqlite3.h>

namespace lmbench {

void Exec(sqlite3* db, const char* sql)
{
    char* msg = nullptr;
    // On failure sqlite3_exec hands back an allocated message; it is copied into the error text
    // before being freed, with "?" when there is none.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        const std::string why = std::string(sql).substr(0, 80) + ": " + (msg ? msg : "?");
        sqlite3_free(msg);
        throw GenError(why);
    }
}

TableWriter::TableWriter(sqlite3* db, const QString& table, const QStringList& columns)
    : db_(db), table_(table), columns_(columns)
{
    const schema::TableDef* def = schema::table(table);
    if (!def)
        throw GenError("no table " + table.toStdString() + " in the schema");
    QStringList names, marks;
    for (const QString& c : columns) {
        const schema::FieldDef* f = def->field(c);
        if (!f)
            throw GenError("no field " + table.toStdString() + "." + c.toStdString());
        // Only text fields keep their size; 0 turns off the length check in bindAndStep.
        const bool text = f->type == lm::dbText;
        sizes_.push_back(text ? f->size : 0);
        required_.push_back(f->required);
        // The order of columns fixes the parameter order, so row values must follow it: columns
        // {A,B} give INSERT INTO t (A,B) VALUES (?,?).
        names << lm::Database::quoteName(f->name);
        marks << QStringLiteral("?");
    }
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(lm::Database::quoteName(def->name), names.join(QLatin1Char(',')),
                                    marks.join(QLatin1Char(',')))
                               .toUtf8();
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt_, nullptr) != SQLITE_OK)
        throw GenError(std::string(sql.constData()) + ": " + sqlite3_errmsg(db_));
}

TableWriter::~TableWriter()
{
    sqlite3_finalize(stmt_);
}

void TableWriter::row(std::initializer_list<Val> values)
{
    bindAndStep(values.begin(), values.size());
}

void TableWriter::row(const std::vector<Val>& values)
{
    bindAndStep(values.data(), values.size());
}

void TableWriter::bindAndStep(const Val* values, std::size_t n)
{
    // The count is checked before anything is bound, so two values for three columns throws and
    // inserts nothing.
    if (n != sizes_.size())
        throw GenError(table_.toStdString() + ": " + std::to_string(n) + " values for "
                       + std::to_string(sizes_.size()) + " columns");
    for (std::size_t k = 0; k < n; ++k) {
        const Val& v = values[k];
        // SQLite numbers parameters from 1.
        const int at = int(k) + 1;
        if (v.kind == Val::Kind::Null && required_[k])
            throw GenError(table_.toStdString() + "." + columns_[int(k)].toStdString() + " is required");
        switch (v.kind) {
        case Val::Kind::Null: sqlite3_bind_null(stmt_, at); break;
        case Val::Kind::Int: sqlite3_bind_int64(stmt_, at, v.i); break;
        case Val::Kind::Real: sqlite3_bind_double(stmt_, at, v.r); break;
        case Val::Kind::Text:
            // The limit counts bytes of the UTF-8 string: with a size of 10, an 11-byte text
            // throws.
            if (sizes_[k] > 0 && int(v.s.size()) > sizes_[k])
                throw GenError(table_.toStdString() + "." + columns_[int(k)].toStdString() + " longer than "
                               + std::to_string(sizes_[k]) + ": " + v.s);
            // SQLITE_STATIC makes SQLite use the caller's bytes without copying, so v.s must stay
            // alive until the step below, which runs within this call.
            sqlite3_bind_text(stmt_, at, v.s.data(), int(v.s.size()), SQLITE_STATIC);
            break;
        }
    }
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
        const std::string why = table_.toStdString() + ": " + sqlite3_errmsg(db_);
        // The message is read before the reset, and the statement is reset on failure too so the
        // next row can be bound again.
        sqlite3_reset(stmt_);
        throw GenError(why);
    }
    sqlite3_reset(stmt_);
    // Counts only rows whose step finished with SQLITE_DONE.
    ++count_;
}

} // namespace lmbench
