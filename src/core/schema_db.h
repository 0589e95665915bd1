#pragma once

// The few database operations that file creation and the schema upgrade need:
// run statements, read a table's own description, one transaction.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace lm {
class Database;
}

namespace schema {

// A column as the file itself describes it.
struct ColumnInfo {
    QString name;
    QString declaredType;
    QString defaultSql; // as written in the file ("0.00", "'AND'"), empty when none
    bool notNull = false;
    bool primaryKey = false;
};

class SchemaDb {
public:
    // Opens an existing file; with `create`, makes it when missing.
    // Not open (isOpen() false) when the file is missing or cannot be opened.
    SchemaDb(const QString& path, bool create);
    ~SchemaDb();
    SchemaDb(const SchemaDb&) = delete;
    SchemaDb& operator=(const SchemaDb&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    lm::Database* database() const { return db_.get(); }
    QString lastError() const { return error_; }

    // Runs one or more statements; false (and lastError) on the first failure.
    bool exec(const QString& sql);
    // One statement with bound parameters.
    bool exec(const QString& sql, const QVariantList& params);
    // First column of every row of a query.
    QStringList column(const QString& sql);
    // Rows of a query, each a list of values.
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {});

    bool hasTable(const QString& table);
    QList<ColumnInfo> columns(const QString& table);
    // The CREATE statement the file keeps for a table or an index.
    QString createSql(const QString& name);
    QStringList indexSqlOf(const QString& table);

    bool begin();
    bool commit();
    void rollback();

private:
    template <class Fn>
    bool attempt(Fn fn);
    std::shared_ptr<lm::Database> db_;
    QString error_;
};

} // namespace schema
