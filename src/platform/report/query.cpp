#include "platform/report/query.h"

#include "platform/errorkit.h"

namespace lm::report {
namespace {

const QString kSource = QStringLiteral("Report Engine");

QString quoteIdent(const QString& name)
{
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

struct TableInfo {
    QString name;   // as the definition spells it (also the SQL alias)
    QString schema;
    QList<TableColumn> columns;
};

class Tables {
public:
    Tables(const RunParams& run) : run_(run) {}

    void add(ReportData& data, const QString& table, const QString& file)
    {
        TableInfo t;
        t.name = table;
        t.schema = data.schemaFor(file);
        t.columns = data.columns(t.schema, table);
        tables_.insert(table.toLower(), t);
    }

    const TableInfo* find(const QString& table) const
    {
        auto it = tables_.constFind(table.toLower());
        return it == tables_.cend() ? nullptr : &*it;
    }

    std::optional<ColumnInfo> resolve(const QString& table, const QString& field) const
    {
        if (table.compare(QLatin1String("Reports"), Qt::CaseInsensitive) == 0 && !find(table))
            return reportsField(field);
        const TableInfo* t = find(table);
        if (!t)
            return std::nullopt;
        for (const TableColumn& c : t->columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return ColumnInfo{quoteIdent(t->name) + u'.' + quoteIdent(c.name), c.kind, std::nullopt};
        return std::nullopt;
    }

    TableColumn column(const QString& table, const QString& field) const
    {
        if (const TableInfo* t = find(table))
            for (const TableColumn& c : t->columns)
                if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                    return c;
        return {};
    }

private:
    std::optional<ColumnInfo> reportsField(const QString& field) const
    {
        const QString f = field.toLower();
        auto date = [](const QDate& d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); };
        if (f == QLatin1String("id#"))
            return ColumnInfo{{}, ValueKind::Number, QVariant(qlonglong(run_.company))};
        if (f == QLatin1String("desc"))
            return ColumnInfo{{}, ValueKind::Text, QVariant(run_.desc)};
        if (f == QLatin1String("datefrom"))
            return ColumnInfo{{}, ValueKind::Date, date(run_.from)};
        if (f == QLatin1String("dateto"))
            return ColumnInfo{{}, ValueKind::Date, date(run_.to)};
        return std::nullopt;
    }

    QHash<QString, TableInfo> tables_;
    const RunParams& run_;
};

[[noreturn]] void refuse(int number, const QString& what, const FormulaError& e)
{
    Raise(number, QStringLiteral("%1: %2").arg(what, QString::fromStdString(e.what())), kSource);
}

} // namespace

BuiltQuery BuildQuery(const ReportDefinition& def, ReportData& data, const QString& selection, const QString& sort,
                      const RunParams& run)
{
    Tables tables(run);
    tables.add(data, def.mainTable, def.mainFile);
    for (const JoinDef& j : def.joins)
        tables.add(data, j.table, j.file);
    const FieldResolver resolver = [&tables](const QString& t, const QString& f) { return tables.resolve(t, f); };

    BuiltQuery q;
    QStringList select;
    auto use = [&](const QString& table, const QString& field) {
        const QString key = RefKey(table, field);
        if (q.index.contains(key) || q.constants.contains(key))
            return;
        const auto col = tables.resolve(table, field);
        if (!col)
            Raise(kErrBadDefinition, QStringLiteral("The report file reads {%1.%2}, which does not exist").arg(table, field), kSource);
        if (col->value) {
            q.constants.insert(key, *col->value);
            q.constantKinds.insert(key, col->kind);
            return;
        }
        q.index.insert(key, int(select.size()));
        q.meta.append(tables.column(table, field));
        select << col->sql;
    };
    for (const BandDef* b : {&def.pageHeader, &def.groupHeader, &def.detail, &def.groupFooter, &def.footer, &def.pageFooter})
        for (const ItemDef& it : b->items)
            if (it.kind == ItemDef::Kind::Field || it.kind == ItemDef::Kind::Sum)
                use(it.table, it.field);
    if (!def.groupField.isEmpty()) {
        use(def.groupTable, def.groupField);
        q.groupIndex = q.index.value(RefKey(def.groupTable, def.groupField), -1);
    }
    if (select.isEmpty())
        select << QStringLiteral("1");

    const TableInfo* main = tables.find(def.mainTable);
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + quoteIdent(main->schema) + u'.' + quoteIdent(main->name) + QStringLiteral(" AS ") + quoteIdent(main->name);
    for (const JoinDef& j : def.joins) {
        const TableInfo* t = tables.find(j.table);
        const QString source = quoteIdent(t->schema) + u'.' + quoteIdent(t->name);
        sql += QStringLiteral(" LEFT JOIN ");
        sql += j.single ? QStringLiteral("(SELECT * FROM ") + source + QStringLiteral(" LIMIT 1)") : source;
        sql += QStringLiteral(" AS ") + quoteIdent(t->name) + QStringLiteral(" ON ");
        if (j.on.trimmed().isEmpty()) {
            sql += u'1';
            continue;
        }
        try {
            const SqlCondition c = ParseSelection(j.on, resolver);
            sql += c.where;
            q.params += c.params;
        } catch (const FormulaError& e) {
            refuse(kErrBadDefinition, QStringLiteral("The join of %1 cannot be read").arg(j.table), e);
        }
    }
    try {
        const SqlCondition where = ParseSelection(selection, resolver);
        if (!where.where.isEmpty()) {
            sql += QStringLiteral(" WHERE ") + where.where;
            q.params += where.params;
        }
    } catch (const FormulaError& e) {
        refuse(kErrBadFormula, QStringLiteral("Invalid selection formula"), e);
    }
    QStringList order;
    if (q.groupIndex >= 0)
        order << select[q.groupIndex];
    try {
        const SqlSort s = ParseSort(sort, resolver);
        if (!s.expr.isEmpty())
            order << s.expr + (s.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    } catch (const FormulaError& e) {
        refuse(kErrBadFormula, QStringLiteral("Invalid sort field"), e);
    }
    // Rows of equal sort keys keep the order they were stored in.
    order << quoteIdent(main->name) + QStringLiteral(".rowid");
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    q.sql = sql;
    return q;
}

} // namespace lm::report
