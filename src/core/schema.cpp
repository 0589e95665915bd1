#include "core/schema.h"

#include "core/schema_build.h"

#include <QRegularExpression>

namespace schema {

QString fileName(DbFile file)
{
    switch (file) {
    case DbFile::Main: return QStringLiteral("lotmark.mdb");
    case DbFile::System: return QStringLiteral("lotmark1.mdb");
    case DbFile::Credit: return QStringLiteral("credit.mdb");
    case DbFile::Features: return QStringLiteral("features.mdb");
    case DbFile::Amort: return QStringLiteral("amort.mdb");
    }
    return {};
}

const QList<DbFile>& allFiles()
{
    static const QList<DbFile> files = {DbFile::Main, DbFile::System, DbFile::Credit, DbFile::Features,
                                        DbFile::Amort};
    return files;
}

const FieldDef* TableDef::field(QStringView fieldName) const
{
    for (const FieldDef& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList TableDef::fieldNames() const
{
    QStringList out;
    for (const FieldDef& f : fields)
        out << f.name;
    return out;
}

const QList<TableDef>& tables()
{
    static const QList<TableDef> all = [] {
        QList<TableDef> out;
        build::addMainTables(out);
        build::addSystemTables(out);
        build::addSmallFileTables(out);
        return out;
    }();
    return all;
}

const TableDef* table(QStringView tableName)
{
    for (const TableDef& t : tables())
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QList<const TableDef*> tablesOf(DbFile file)
{
    QList<const TableDef*> out;
    for (const TableDef& t : tables())
        if (t.file == file && !t.legacy)
            out << &t;
    return out;
}

QString indexName(const QString& tableName, const QString& fieldName)
{
    return tableName + QLatin1Char('_') + fieldName;
}

QString quoted(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString declaredType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::YesNo: return QStringLiteral("YESNO");
    case FieldType::Integer: return QStringLiteral("SMALLINT");
    case FieldType::Long: return QStringLiteral("INTEGER");
    case FieldType::Currency: return QStringLiteral("CURRENCY");
    case FieldType::Single: return QStringLiteral("SINGLE");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Text: return QStringLiteral("VARCHAR(%1)").arg(f.size > 0 ? f.size : 255);
    case FieldType::Memo: return QStringLiteral("LONGTEXT");
    }
    return {};
}

bool parseDeclaredType(const QString& declared, FieldType* type, int* size)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?"));
    const auto m = re.match(declared);
    if (!m.hasMatch())
        return false;
    const QString word = m.captured(1).toUpper();
    int n = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    FieldType t;
    if (word == u"YESNO")
        t = FieldType::YesNo;
    else if (word == u"SMALLINT")
        t = FieldType::Integer;
    else if (word == u"INTEGER")
        t = FieldType::Long;
    else if (word == u"CURRENCY")
        t = FieldType::Currency;
    else if (word == u"SINGLE")
        t = FieldType::Single;
    else if (word == u"DOUBLE")
        t = FieldType::Double;
    else if (word == u"DATETIME")
        t = FieldType::DateTime;
    else if (word == u"VARCHAR" || word == u"CHAR" || (word == u"TEXT" && n > 0))
        t = FieldType::Text;
    else if (word == u"LONGTEXT")
        t = FieldType::Memo;
    else
        return false;
    if (t != FieldType::Text)
        n = 0;
    if (type)
        *type = t;
    if (size)
        *size = n;
    return true;
}

QString defaultSql(const FieldDef& f)
{
    if (!f.defaultValue)
        return {};
    const QString& v = *f.defaultValue;
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::DateTime: {
        QString s = v;
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    default: {
        // Numbers go in as written ("0.00", "-1"), so the file keeps the
        // default text the way the tables list it.
        bool ok = false;
        v.toDouble(&ok);
        return ok ? v : QStringLiteral("0");
    }
    }
}

QString columnSql(const FieldDef& f)
{
    QString sql = quoted(f.name) + QLatin1Char(' ') + declaredType(f);
    if (f.counter)
        return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (f.required)
        sql += QStringLiteral(" NOT NULL");
    const QString def = defaultSql(f);
    if (!def.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + def;
    if (f.type == FieldType::Text || f.type == FieldType::Memo)
        sql += QStringLiteral(" COLLATE ") + (f.collation.isEmpty() ? QStringLiteral("NOCASE") : f.collation);
    return sql;
}

QString createTableSql(const TableDef& t, const QList<FieldDef>& fields)
{
    const QList<FieldDef>& use = fields.isEmpty() ? t.fields : fields;
    QStringList cols;
    for (const FieldDef& f : use)
        cols << columnSql(f);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(t.name), cols.join(QStringLiteral(", ")));
}

QString createIndexSql(const TableDef& t, const QString& fieldName)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(quoted(indexName(t.name, fieldName)), quoted(t.name), quoted(fieldName));
}

} // namespace schema
