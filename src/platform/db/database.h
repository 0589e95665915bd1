#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/db/dbvalue.h"
#include "platform/db/schema.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lm {

class Database;
using DatabasePtr = std::shared_ptr<Database>;

// A prepared statement borrowed from the connection's cache. Bind, step, read;
// on destruction it is reset and goes back to the cache for the next caller.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    void bind(const QVariantList& params);
    // One step: true when a row is there to read, false when done.
    bool next();
    int columnCount() const;
    QString columnName(int col) const;
    // The field type of each column, from its declared type (0 for expressions).
    int columnType(int col) const;
    QVariant value(int col) const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    friend class Database;
    Statement(Database* db, sqlite3_stmt* stmt, const QString& sql, bool cached);
    Database* m_db;
    sqlite3_stmt* m_stmt;
    QString m_sql;
    bool m_cached;
    mutable std::vector<int> m_types;
    mutable bool m_typesRead = false;
};

// All rows of a query, read at once.
struct QueryResult {
    QStringList columns;
    std::vector<QVariantList> rows;

    int columnIndex(const QString& name) const;
    // Value of `column` (by name, case-insensitive) in row `row`; Null when absent.
    QVariant value(size_t row, const QString& column) const;
    bool isEmpty() const { return rows.empty(); }
};

// One SQLite database file, used from one thread at a time. There is one connection per file: open() hands out
// the connection already open on the same file when there is one. Every value
// reaches SQL as a bound parameter; names are written in brackets ([Deal#]).
class Database {
public:
    enum class OpenMode { Existing, Create };

    // Opens (or shares) the connection to `path`. The file name and missing
    // folders resolve case-insensitively. Errors: 3044 folder not found, 3024
    // file not found (Existing), 3049 not a database or damaged (also when
    // companionFault names a file), 3356 in use.
    static DatabasePtr open(const QString& path, OpenMode mode = OpenMode::Existing);
    // The connection registered for `path`, or null.
    static DatabasePtr find(const QString& path);
    // Resolves `path` case-insensitively: the existing file that matches, or
    // (when none does) the path with its existing folders' real spelling.
    static QString resolvePath(const QString& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    // Closes the file now (compaction and repair need it closed); later use
    // raises 3420. The registry forgets it.
    void close();
    sqlite3* handle() const;
    // How long a statement waits for another user's lock before failing with 3356.
    void setBusyTimeout(int milliseconds);

    // Whether another connection (another program, idle or not) has the file
    // open. Every connection holds a shared lock on the lock file beside the
    // database for its whole life; false when no lock could be had (a
    // read-only folder).
    bool othersHaveOpen();
    // Raises 3356 when othersHaveOpen(): for work that replaces or rewrites
    // the file under its users.
    void requireSoleUse();
    // The same for a file, through its open connection when there is one,
    // else by asking its lock file (a file too damaged to open).
    static void requireSoleUse(const QString& path);
    // The lock file of the database at `path`: hidden, beside it, and no
    // database name.
    static QString lockFilePath(const QString& path);
    // What is wrong with the files SQLite and the lock keep beside the
    // database at `path` (its journal, its WAL and the lock file), or "" when
    // nothing is: any of them that is no plain file (a pipe would hold the
    // open for good, a link would be followed) makes the set damaged, and
    // the database is never opened while it lasts. A link under the lock
    // file's name is no fault: the open takes it away.
    static QString companionFault(const QString& path);
    // Raises 3049 naming the fault (the file shown as `shown`) when
    // companionFault finds one: before SQLite is let at the file.
    static void refuseDamagedSet(const QString& path, const QString& shown);

    // For tests: the n-th statement prepared from now on (on any file, but
    // for transaction control) fails as a damaged database (3049); 0 disarms
    // it. The count goes on after it fired, and the writes prepared after it
    // are kept.
    static void ArmDamageAt(int n);
    static int StatementsSinceArmed();
    static QStringList WritesSinceDamage();

    // Runs one statement; returns the rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // Runs several statements with no parameters (schema scripts).
    void executeScript(const QString& sql);
    QueryResult query(const QString& sql, const QVariantList& params = {});
    // First column of the first row, Null when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    Statement prepare(const QString& sql);
    qint64 lastInsertId() const;

    // Transactions nest: the outermost is BEGIN IMMEDIATE … COMMIT, inner ones
    // are savepoints. A write spanning files ATTACHes the other file first and
    // then runs in one transaction, which commits or rolls back both.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    void attach(const QString& path, const QString& alias);
    void detach(const QString& alias);

    // Schema catalogue (see schema.cpp).
    QStringList tableNames();
    bool tableExists(const QString& table);
    // The table's definition as the file holds it; 3265 when there is no such table.
    std::shared_ptr<const TableDef> tableDef(const QString& table);
    // Rebuilds a table with new field definitions (start from tableDef()'s
    // fields): fields kept by name keep their values, new ones take their
    // default, missing ones are dropped; indexes and the counter's next value
    // stay. This is how a field's size, default, Required or zero-length rule
    // changes.
    void redefineTable(const QString& table, const std::vector<FieldDef>& fields);
    // Rebuilds a table with the column texts `edit` gives, keeping every row,
    // the position of every column, the indexes, the table constraints and the
    // counter's next value. Nothing is done when no text changes; 3265 when
    // there is no such table.
    void rebuildTable(const QString& table, const ColumnEdit& edit);
    // Field type code, 0 when the table or field does not exist.
    int fieldType(const QString& table, const QString& field);

    // Brackets a table or field name for SQL: Deal# -> [Deal#].
    static QString quoteName(const QString& name);

private:
    // The one rebuild both of the above come to: `columns` (column texts and
    // table constraints) make the new table, the `copied` columns carry the
    // rows over, one transaction.
    void replaceTable(const QString& table, const QStringList& columns, const QStringList& copied);

    explicit Database(const QString& path, sqlite3* db);
    friend class Statement;
    void release(sqlite3_stmt* stmt, const QString& sql, bool cached);
    void checkOpen() const;
    [[noreturn]] void fail(int rc, const QString& what) const;

    QString m_path;
    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_idle; // prepared statements ready for reuse
    int m_depth = 0;
    QHash<QString, std::shared_ptr<const TableDef>> m_tableDefs;
    int m_schemaVersion = -1;
    QString m_lockPath;
    int m_lockFd = -1; // shared lock on m_lockPath while open, -1 without one
};

// A transaction for the scope: rolled back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace lm
