#pragma once
// Read access to the data folder's database files for one report run: the
// main database opened read-only, the other files attached as the report
// names them, column lists for checking field references, and one query
// streamed row by row.
#include "platform/report/formula.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

struct sqlite3;

namespace lm::report {

struct TableColumn {
    QString name;
    QString declared; // declared type, e.g. "VARCHAR(25)", "CURRENCY", "DATETIME"
    ValueKind kind = ValueKind::Any;
};

// The kind a formula may compare a column of this declared type with.
ValueKind KindOfDeclared(const QString& declared);

class ReportData {
public:
    // `mainFile` is the database every report starts from (lotmark.mdb).
    ReportData(const QString& dataFolder, const QString& mainFile = QStringLiteral("lotmark.mdb"));
    ~ReportData();
    ReportData(const ReportData&) = delete;
    ReportData& operator=(const ReportData&) = delete;

    // The schema name to qualify a table of that file with ("main" for the
    // main file or an empty name); attaches the file on first use.
    QString schemaFor(const QString& file);

    // Columns in stored order; throws RuntimeError 3078 when there is no such table.
    QList<TableColumn> columns(const QString& schema, const QString& table);

    // Runs one SELECT with bound parameters and hands every row over.
    void query(const QString& sql, const QVariantList& params, const std::function<void(const QVariantList&)>& row);

private:
    QString resolve(const QString& file) const;
    void exec(const QString& sql, const QVariantList& params);

    QString folder_;
    QString mainName_;
    sqlite3* db_ = nullptr;
    QList<QPair<QString, QString>> attached_; // file (lower case) -> schema
};

} // namespace lm::report
