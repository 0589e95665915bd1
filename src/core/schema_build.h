#pragma once

// Small builders that keep the table lists of schema_*.cpp readable:
// one line per field, the way the tables are written on paper.

#include "core/schema.h"
#include "platform/db/dbvalue.h"

namespace schema::build {

// A default as the file keeps it: texts and dates quoted, numbers as
// written ("0.00", "-1"), so the file shows the default the way the tables
// list it.
inline QString defaultLiteral(int type, const QString& value)
{
    if (type == lm::dbText || type == lm::dbMemo || type == lm::dbDate) {
        QString s = value;
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    bool ok = false;
    value.toDouble(&ok);
    return ok ? value : QStringLiteral("0");
}

inline FieldDef make(const QString& name, lm::DbType type, int size, const char* def)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    if (def)
        f.defaultText = defaultLiteral(type, QString::fromUtf8(def));
    f.allowZeroLength = type == lm::dbText || type == lm::dbMemo;
    return f;
}

// A default of nullptr means none: a new row holds Null there.
inline FieldDef lng(const QString& n, const char* def = "0") { return make(n, lm::dbLong, 0, def); }
inline FieldDef integer(const QString& n, const char* def = "0") { return make(n, lm::dbInteger, 0, def); }
inline FieldDef flag(const QString& n, const char* def = "0") { return make(n, lm::dbBoolean, 0, def); }
inline FieldDef money(const QString& n, const char* def = "0.00") { return make(n, lm::dbCurrency, 0, def); }
inline FieldDef rate(const QString& n, const char* def = "0.00") { return make(n, lm::dbDouble, 0, def); }
inline FieldDef single(const QString& n, const char* def = "0.0000") { return make(n, lm::dbSingle, 0, def); }
inline FieldDef date(const QString& n) { return make(n, lm::dbDate, 0, nullptr); }
inline FieldDef text(const QString& n, int size, const char* def = "") { return make(n, lm::dbText, size, def); }
inline FieldDef memo(const QString& n, const char* def = nullptr) { return make(n, lm::dbMemo, 0, def); }
inline FieldDef counter(const QString& n)
{
    FieldDef f = make(n, lm::dbLong, 0, nullptr);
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
