/*
 * Builds the one SQL query a report run reads, and the per-row queries of list items. BuildQuery
 * registers the main and joined tables with their columns, the calculated fields and the run's own
 * values, then walks every band so each field, sum, list condition field, group field and item
 * condition becomes a select column whose position is recorded in BuiltQuery. Joins, the report's
 * filter, the run's selection and the sort follow, with parameters collected in the order their
 * placeholders appear. FetchList later uses the recorded positions to bind a row's values into a
 * list item's own query.
 */
#include "platform/report/query.h"

#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/report/calc.h"

#include <QRegularExpression>

namespace lm::report {
namespace {

const QString kSource = QStringLiteral("Report Engine");

// Brackets a name for SQL and doubles any closing bracket: a]b becomes [a]]b].
QString quoteIdent(const QString& name)
{
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

struct TableInfo {
    QString name;   // as formulas name it (also the SQL alias)
    QString table;  // the stored table
    QString schema;
    QList<TableColumn> columns;
};

// Tables are keyed by their lower-cased formula name, so lookups ignore case and a second table
// with the same name replaces the first.
class Tables {
public:
    Tables(const RunParams& run) : run_(run) {}

    void add(ReportData& data, const QString& table, const QString& file, const QString& alias)
    {
        TableInfo t;
        t.table = table;
        t.name = alias.isEmpty() ? table : alias;
        t.schema = data.schemaFor(file);
        t.columns = data.columns(t.schema, table);
        tables_.insert(t.name.toLower(), t);
    }

    const TableInfo* find(const QString& table) const
    {
        auto it = tables_.constFind(table.toLower());
        return it == tables_.cend() ? nullptr : &*it;
    }

    // A calculated field: its SQL, read as {Calc.name} and printed as a number.
    void addCalc(const QString& name, const QString& sql) { calcs_.insert(name.toLower(), sql); }

    // Reports and Calc are read as pseudo-tables only when no real table of that name is
    // registered. A calculation's SQL is wrapped in parentheses so it keeps its own precedence
    // inside a larger expression such as {Calc.a}*2.
    std::optional<ColumnInfo> resolve(const QString& table, const QString& field) const
    {
        if (table.compare(QLatin1String("Reports"), Qt::CaseInsensitive) == 0 && !find(table))
            return reportsField(field);
        if (table.compare(QLatin1String("Calc"), Qt::CaseInsensitive) == 0 && !find(table)) {
            const auto c = calcs_.constFind(field.toLower());
            if (c == calcs_.cend())
                return std::nullopt;
            return ColumnInfo{u'(' + *c + u')', ValueKind::Number, std::nullopt};
        }
        const TableInfo* t = find(table);
        if (!t)
            return std::nullopt;
        for (const TableColumn& c : t->columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return ColumnInfo{quoteIdent(t->name) + u'.' + quoteIdent(c.name), c.kind, std::nullopt};
        return std::nullopt;
    }

    // Gives the metadata that goes into BuiltQuery::meta beside each select column; an unknown
    // field gets a default TableColumn.
    TableColumn column(const QString& table, const QString& field) const
    {
        if (calcs_.contains(field.toLower()) && table.compare(QLatin1String("Calc"), Qt::CaseInsensitive) == 0 && !find(table))
            return TableColumn{field, QString(), ValueKind::Number};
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
        // A range without a start or an end ("ALL") has no limit there: the
        // bounds the reports test for ("> Date(1000,1,1)", "< Date(9999,12,31)")
        // stand in, so a filter on the range keeps every dated row instead of
        // comparing with nothing and keeping none.
        auto date = [](const QDate& d, const QDate& open) { return QVariant((d.isValid() ? d : open).toString(Qt::ISODate)); };
        // These values carry no SQL, so BuildQuery keeps them as constants rather than select
        // columns.
        if (f == QLatin1String("id#"))
            return ColumnInfo{{}, ValueKind::Number, QVariant(qlonglong(run_.company))};
        if (f == QLatin1String("desc"))
            return ColumnInfo{{}, ValueKind::Text, QVariant(run_.desc)};
        if (f == QLatin1String("datefrom"))
            return ColumnInfo{{}, ValueKind::Date, date(run_.from, QDate(1000, 1, 1))};
        if (f == QLatin1String("dateto"))
            return ColumnInfo{{}, ValueKind::Date, date(run_.to, QDate(9999, 12, 31))};
        return std::nullopt;
    }

    QHash<QString, TableInfo> tables_;
    QHash<QString, QString> calcs_;
    const RunParams& run_;
};

// The message joins the caller's description with the parser's text, under this module's source
// name.
[[noreturn]] void refuse(int number, const QString& what, const FormulaError& e)
{
    Raise(number, QStringLiteral("%1: %2").arg(what, QString::fromStdString(e.what())), kSource);
}

} // namespace

BuiltQuery BuildQuery(const ReportDefinition& def, ReportData& data, const QString& selection, const QString& sort,
                      const RunParams& run)
{
    Tables tables(run);
    tables.add(data, def.mainTable, def.mainFile, def.mainAlias);
    for (const JoinDef& j : def.joins)
        tables.add(data, j.table, j.file, j.alias);
    const FieldResolver resolver = [&tables](const QString& t, const QString& f) { return tables.resolve(t, f); };
    // Calculations are added in definition order and the resolver sees only those already added,
    // so a calculation can use only calculations defined before it.
    for (const CalcDef& c : def.calcs) {
        try {
            tables.addCalc(c.name, CalcSql(c.expr, resolver, Today()));
        } catch (const FormulaError& e) {
            refuse(kErrBadDefinition, QStringLiteral("The calculation %1 cannot be read").arg(c.name), e);
        }
    }

    BuiltQuery q;
    QStringList select;
    // Adds each field once: a value the run supplies becomes a constant, anything else a select
    // column whose index, meta entry and SQL are appended together so q.meta[i] describes column
    // i. A field no table knows stops the build.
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
    // Matches {table.field}; the table part may contain no dot or closing brace.
    static const QRegularExpression ref(QStringLiteral("\\{([^}.]+)\\.([^}]+)\\}"));
    for (const BandDef* b : {&def.pageHeader, &def.groupHeader, &def.detail, &def.groupFooter, &def.footer, &def.pageFooter})
        for (const ItemDef& it : b->items) {
            if (it.kind == ItemDef::Kind::Field || it.kind == ItemDef::Kind::Sum)
                use(it.table, it.field);
            if (it.kind != ItemDef::Kind::List)
                continue;
            ListPlan plan;
            plan.alias = it.list.table;
            const QString schema = data.schemaFor(it.list.file);
            plan.columns = data.columns(schema, it.list.table);
            plan.source = quoteIdent(schema) + u'.' + quoteIdent(it.list.table) + QStringLiteral(" AS ") + quoteIdent(plan.alias);
            for (const TableColumn& c : plan.columns)
                if (c.name.compare(it.field, Qt::CaseInsensitive) == 0) {
                    plan.valueSql = quoteIdent(plan.alias) + u'.' + quoteIdent(c.name);
                    plan.valueMeta = c;
                }
            if (plan.valueSql.isEmpty())
                Raise(kErrBadDefinition, QStringLiteral("The report file lists {%1.%2}, which does not exist").arg(it.table, it.field), kSource);
            // The fields of the report's own row that the list's condition reads.
            for (auto m = ref.globalMatch(it.list.on); m.hasNext();) {
                const auto hit = m.next();
                if (hit.captured(1).trimmed().compare(plan.alias, Qt::CaseInsensitive) != 0)
                    use(hit.captured(1).trimmed(), hit.captured(2).trimmed());
            }
            q.lists.insert(&it, plan);
        }
    // If a band already reads the group field, use() keeps its existing index.
    if (!def.groupField.isEmpty()) {
        use(def.groupTable, def.groupField);
        q.groupIndex = q.index.value(RefKey(def.groupTable, def.groupField), -1);
    }
    // Item conditions become 0/1 columns after the field columns. Their parameters go first in
    // q.params because these placeholders come first in the SQL text, ahead of the joins and
    // WHERE.
    QVariantList selectParams;
    for (const BandDef* b : {&def.pageHeader, &def.groupHeader, &def.detail, &def.groupFooter, &def.footer, &def.pageFooter})
        for (const ItemDef& it : b->items) {
            if (it.when.trimmed().isEmpty())
                continue;
            try {
                const SqlCondition c = ParseSelection(it.when, resolver);
                q.when.insert(&it, int(select.size()));
                q.meta.append(TableColumn{});
                select << QStringLiteral("(CASE WHEN ") + c.where + QStringLiteral(" THEN 1 ELSE 0 END)");
                selectParams += c.params;
            } catch (const FormulaError& e) {
                refuse(kErrBadDefinition, QStringLiteral("A condition of the report cannot be read"), e);
            }
        }
    q.params = selectParams;
    // A report that reads no fields still needs a select list; 1 gives one value per row.
    if (select.isEmpty())
        select << QStringLiteral("1");

    const TableInfo* main = tables.find(def.mainAlias.isEmpty() ? def.mainTable : def.mainAlias);
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + quoteIdent(main->schema) + u'.' + quoteIdent(main->table) + QStringLiteral(" AS ") + quoteIdent(main->name);
    for (const JoinDef& j : def.joins) {
        const TableInfo* t = tables.find(j.alias.isEmpty() ? j.table : j.alias);
        const QString source = quoteIdent(t->schema) + u'.' + quoteIdent(t->table);
        sql += QStringLiteral(" LEFT JOIN ");
        // A single join reads only one row of the joined table (LIMIT 1), picked before the ON
        // condition is applied.
        sql += j.single ? QStringLiteral("(SELECT * FROM ") + source + QStringLiteral(" LIMIT 1)") : source;
        sql += QStringLiteral(" AS ") + quoteIdent(t->name) + QStringLiteral(" ON ");
        // An empty ON condition becomes 1, so every main row pairs with every row of the joined
        // table.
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
    QStringList where;
    try {
        // The report's filter and the run's selection are each parenthesised and joined with AND,
        // so an OR inside one cannot widen the other. Errors in the definition carry
        // kErrBadDefinition, errors in what the run passed kErrBadFormula.
        const SqlCondition own = ParseSelection(def.filter, resolver);
        if (!own.where.isEmpty()) {
            where << u'(' + own.where + u')';
            q.params += own.params;
        }
    } catch (const FormulaError& e) {
        refuse(kErrBadDefinition, QStringLiteral("The report's own filter cannot be read"), e);
    }
    try {
        const SqlCondition run = ParseSelection(selection, resolver);
        if (!run.where.isEmpty()) {
            where << u'(' + run.where + u')';
            q.params += run.params;
        }
    } catch (const FormulaError& e) {
        refuse(kErrBadFormula, QStringLiteral("Invalid selection formula"), e);
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QStringList order;
    // Sorting by the group column first keeps each group's rows together, which the layouter needs
    // since it starts a group whenever the key changes; the run's sort then orders rows within a
    // group.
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

// Returns the first column of each row of a list item's own query, or nothing for an item without
// a plan. It runs one query each time the item is drawn.
QVariantList FetchList(const ItemDef& item, const BuiltQuery& q, ReportData& data, const QVariantList& row)
{
    const auto it = q.lists.constFind(&item);
    if (it == q.lists.cend())
        return {};
    const ListPlan& plan = *it;
    // The list's own fields are columns; every other field is the value the
    // report's current row holds, bound as a parameter.
    const FieldResolver resolver = [&](const QString& table, const QString& field) -> std::optional<ColumnInfo> {
        if (table.compare(plan.alias, Qt::CaseInsensitive) == 0) {
            for (const TableColumn& c : plan.columns)
                if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                    return ColumnInfo{quoteIdent(plan.alias) + u'.' + quoteIdent(c.name), c.kind, std::nullopt};
            return std::nullopt;
        }
        const QString key = RefKey(table, field);
        if (q.constants.contains(key))
            return ColumnInfo{{}, q.constantKinds.value(key), q.constants.value(key)};
        const int i = q.index.value(key, -1);
        // A field that was never selected cannot be bound, so the parser throws and the list is
        // refused.
        if (i < 0)
            return std::nullopt;
        // A row shorter than the index binds an invalid QVariant.
        return ColumnInfo{{}, q.meta[i].kind, i < row.size() ? row[i] : QVariant()};
    };
    QString sql = QStringLiteral("SELECT ") + plan.valueSql + QStringLiteral(" FROM ") + plan.source;
    QVariantList params;
    try {
        const SqlCondition c = ParseSelection(item.list.on, resolver);
        if (!c.where.isEmpty())
            sql += QStringLiteral(" WHERE ") + c.where;
        params = c.params;
        const SqlSort s = ParseSort(item.listSort, resolver);
        // The list's rowid comes last so rows with equal sort keys keep their stored order.
        sql += QStringLiteral(" ORDER BY ");
        if (!s.expr.isEmpty())
            sql += s.expr + (s.descending ? QStringLiteral(" DESC, ") : QStringLiteral(" ASC, "));
        sql += quoteIdent(plan.alias) + QStringLiteral(".rowid");
    } catch (const FormulaError& e) {
        refuse(kErrBadDefinition, QStringLiteral("The list of %1 cannot be read").arg(plan.alias), e);
    }
    QVariantList values;
    data.query(sql, params, [&](const QVariantList& r) { values << r.value(0); });
    return values;
}

} // namespace lm::report
