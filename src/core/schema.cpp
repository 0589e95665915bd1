/*
 * Answers lookups on the table description and turns it into SQL. The table list is built once, on
 * the first call to tables(), from the main, system and small-file builders in that order. Every
 * lookup scans that list and compares names without case. The pointers that field(), table() and
 * tablesOf() return point into this static list, so they stay valid for the whole run.
 */
#include "core/schema.h"

#include "core/schema_build.h"
#include "platform/db/database.h"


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
    // Reached only for a value outside the enum's five names.
    return {};
}

const QList<DbFile>& allFiles()
{
    // This order decides the order in which createFiles makes the files and in which fileOf tries
    // the names.
    static const QList<DbFile> files = {DbFile::Main, DbFile::System, DbFile::Credit, DbFile::Features,
                                        DbFile::Amort};
    return files;
}

std::optional<DbFile> fileOf(const QString& name)
{
    for (DbFile f : allFiles())
        if (name.compare(fileName(f), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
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
    // Keeps the order of tables(). Legacy tables can still be found through table() but never go
    // into a fresh file.
    QList<const TableDef*> out;
    for (const TableDef& t : tables())
        if (t.file == file && !t.legacy)
            out << &t;
    return out;
}

QString indexName(const QString& tableName, const QString& fieldName)
{
    // For example, "DealInfo" with "Co_Link,Long1" gives "DealInfo_Co_Link_Long1". The copy leaves
    // the caller's string as it was.
    return tableName + QLatin1Char('_') + QString(fieldName).replace(QLatin1Char(','), QLatin1Char('_'));
}

QStringList indexFields(const QString& index) { return index.split(QLatin1Char(',')); }

QString columnSql(const FieldDef& f)
{
    // A field with no collation of its own gets NOCASE, so only a field that names another rule
    // compares with case.
    return lm::columnDefinition(f, f.collation.isEmpty() ? QStringLiteral("NOCASE") : f.collation);
}

QString createTableSql(const TableDef& t, const QList<FieldDef>& fields)
{
    const QList<FieldDef>& use = fields.isEmpty() ? t.fields : fields;
    QStringList cols;
    for (const FieldDef& f : use)
        cols << columnSql(f);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(lm::Database::quoteName(t.name), cols.join(QStringLiteral(", ")));
}

QString createIndexSql(const TableDef& t, const QString& fieldName)
{
    const auto q = &lm::Database::quoteName;
    // Each field of a composite entry is quoted on its own, because names such as "Stock#" or
    // "Buyer 1 ID" need quoting.
    QStringList fields;
    for (const QString& f : indexFields(fieldName))
        fields << q(f);
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(q(indexName(t.name, fieldName)), q(t.name), fields.join(QStringLiteral(", ")));
}

} // namespace schema
