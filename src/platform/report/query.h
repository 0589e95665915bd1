#pragma once
// Turns a definition, a selection formula and a sort field into one SELECT
// over the data folder's files.
#include "platform/report/datasource.h"
#include "platform/report/definition.h"

#include <QDate>
#include <QHash>

namespace lm::report {

// The run's own company and date range. Reports read them as the fields of
// the pseudo-table Reports, so two workstations printing at once never read
// each other's choice from the shared Reports row.
struct RunParams {
    int company = 0;
    QString desc;
    QDate from, to; // invalid = no limit
};

// A <list> item: the related table's rows for one row of the report.
struct ListPlan {
    QString source;  // "[schema].[table] AS [alias]"
    QString alias;
    QList<TableColumn> columns;
    QString valueSql;
    TableColumn valueMeta;
};

struct BuiltQuery {
    QString sql;
    QVariantList params;
    // "table.field" (lower case) -> position in the row, for every field read
    QHash<QString, int> index;
    QList<TableColumn> meta;        // per position
    QHash<QString, QVariant> constants; // Reports fields, by "table.field"
    QHash<QString, ValueKind> constantKinds;
    int groupIndex = -1;            // position of the group field, -1 without grouping
    QHash<const ItemDef*, ListPlan> lists;
    QHash<const ItemDef*, int> when; // position of the item's condition (1 or 0)
    QHash<const ItemDef*, int> figures; // position of a figure item's value
};

inline QString RefKey(const QString& table, const QString& field)
{
    return (table + u'.' + field).toLower();
}

// Throws RuntimeError: 515 for a selection or sort it cannot read,
// kErrBadDefinition for a definition naming fields that do not exist.
BuiltQuery BuildQuery(const ReportDefinition& def, ReportData& data, const QString& selection,
                      const QString& sort, const RunParams& run);

// The values of a <list> item for one row of the report.
QVariantList FetchList(const ItemDef& item, const BuiltQuery& q, ReportData& data, const QVariantList& row);

} // namespace lm::report
