#pragma once

// Small builders that keep the table lists of schema_*.cpp readable:
// one line per field, the way the tables are written on paper.

#include "core/schema.h"

namespace schema::build {

inline FieldDef make(const QString& name, FieldType type, int size, const char* def)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    if (def)
        f.defaultValue = QString::fromUtf8(def);
    f.allowZeroLength = type == FieldType::Text || type == FieldType::Memo;
    return f;
}

// A default of nullptr means none: a new row holds Null there.
inline FieldDef lng(const QString& n, const char* def = "0") { return make(n, FieldType::Long, 0, def); }
inline FieldDef integer(const QString& n, const char* def = "0") { return make(n, FieldType::Integer, 0, def); }
inline FieldDef flag(const QString& n, const char* def = "0") { return make(n, FieldType::YesNo, 0, def); }
inline FieldDef money(const QString& n, const char* def = "0.00") { return make(n, FieldType::Currency, 0, def); }
inline FieldDef rate(const QString& n, const char* def = "0.00") { return make(n, FieldType::Double, 0, def); }
inline FieldDef single(const QString& n, const char* def = "0.0000") { return make(n, FieldType::Single, 0, def); }
inline FieldDef date(const QString& n) { return make(n, FieldType::DateTime, 0, nullptr); }
inline FieldDef text(const QString& n, int size, const char* def = "") { return make(n, FieldType::Text, size, def); }
inline FieldDef memo(const QString& n, const char* def = nullptr) { return make(n, FieldType::Memo, 0, def); }
inline FieldDef counter(const QString& n)
{
    FieldDef f = make(n, FieldType::Long, 0, nullptr);
    f.counter = true;
    return f;
}

// prefix + i + suffix for i in [from, to], each made by `mk`.
template <class Make>
QList<FieldDef> range(const QString& prefix, int from, int to, Make mk, const QString& suffix = {})
{
    QList<FieldDef> out;
    for (int i = from; i <= to; ++i)
        out << mk(prefix + QString::number(i) + suffix);
    return out;
}

template <class Make>
QList<FieldDef> each(const QStringList& names, Make mk)
{
    QList<FieldDef> out;
    for (const QString& n : names)
        out << mk(n);
    return out;
}

class Table {
public:
    Table(const QString& name, DbFile file, int createdAtStep = 0)
    {
        t_.name = name;
        t_.file = file;
        t_.step = createdAtStep;
        step_ = createdAtStep;
    }
    // Fields added after this call belong to upgrade step `s`.
    Table& at(int s) { step_ = s; return *this; }
    Table& operator<<(FieldDef f) { f.step = step_; t_.fields << f; return *this; }
    Table& operator<<(const QList<FieldDef>& fs) { for (const FieldDef& f : fs) *this << f; return *this; }
    Table& index(const QStringList& fields) { t_.indexes << fields; return *this; }
    Table& lookupIndex(const QStringList& fields)
    {
        t_.indexes << fields;
        t_.lookupIndexes << fields;
        return *this;
    }
    Table& legacy() { t_.legacy = true; return *this; }
    TableDef done() const { return t_; }

private:
    TableDef t_;
    int step_ = 0;
};

// Table lists, one function a file (schema_main.cpp, schema_sys.cpp, schema_small.cpp).
void addMainTables(QList<TableDef>& out);
void addSystemTables(QList<TableDef>& out);
void addSmallFileTables(QList<TableDef>& out);

} // namespace schema::build
