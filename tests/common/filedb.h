#pragma once

// A database file as a test sets it up and reads it back: statements and
// queries that answer with a bool or the rows, so a test can ASSERT on them,
// and values as the file stores them (text stays text, dates are ISO text).

#include "platform/db/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace lm {
class Database;
}

namespace lmtest {

class FileDb {
public:
    // Opens an existing file; with `create`, makes it when missing.
    // Not open (isOpen() false) when the file is missing or cannot be opened.
    FileDb(const QString& path, bool create);
    ~FileDb();
    FileDb(const FileDb&) = delete;
    FileDb& operator=(const FileDb&) = delete;

    bool isOpen() const { return db_ != nullptr; }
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
    // The table's fields as the data layer's catalogue reads them; empty when
    // there is no such table.
    QList<lm::FieldDef> columns(const QString& table);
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

} // namespace lmtest
