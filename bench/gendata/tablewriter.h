#pragma once
// Rows into one table through one prepared statement. The columns are
// checked against the schema description when the writer is made, and every
// text against its field's size, so a generated row is one the programs
// could have written.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lmbench {

// One value of a row: Null, a whole number, a real number or a text.
struct Val {
    enum class Kind { Null, Int, Real, Text } kind = Kind::Null;
    std::int64_t i = 0;
    double r = 0;
    std::string s;

    Val() = default;
    Val(int v) : kind(Kind::Int), i(v) {}
    Val(std::int64_t v) : kind(Kind::Int), i(v) {}
    Val(double v) : kind(Kind::Real), r(v) {}
    Val(const char* v) : kind(Kind::Text), s(v) {}
    Val(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    Val(const QString& v) : kind(Kind::Text), s(v.toStdString()) {}
};

struct GenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TableWriter {
public:
    TableWriter(sqlite3* db, const QString& table, const QStringList& columns);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // One row, values in the order of the columns. Throws GenError.
    void row(std::initializer_list<Val> values);
    void row(const std::vector<Val>& values);
    std::int64_t count() const { return count_; }

private:
    void bindAndStep(const Val* values, std::size_t n);

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString table_;
    QStringList columns_;
    std::vector<int> sizes_;    // text size of each column, 0 when not text
    std::vector<bool> required_;
    std::int64_t count_ = 0;
};

// Runs one statement; throws GenError when it fails.
void Exec(sqlite3* db, const char* sql);

} // namespace lmbench
