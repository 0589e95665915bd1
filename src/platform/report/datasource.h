#pragma once
// Read access to the data folder's database files for one report run: the
// main database through the data layer's connection, the other files
// attached to it as the reports name them (they stay attached for later
// runs), column lists for checking
// field references, and one query streamed row by row.
#include "platform/db/database.h"
#include "platform/report/formula.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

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
    // Raises the data layer's errors (3044 folder, 3024 file, 3049 damaged).
    ReportData(const QString& dataFolder, const QString& mainFile = QStringLiteral("lotmark.mdb"));
    ~ReportData();
    ReportData(const ReportData&) = delete;
    ReportData& operator=(const ReportData&) = delete;

    // The schema name to qualify a table of that file with ("main" for the
    // main file or an empty name); attaches the file on first use.
    QString schemaFor(const QString& file);

    // Columns in stored order; raises 3078 when there is no such table.
    QList<TableColumn> columns(const QString& schema, const QString& table);

    // Runs one SELECT with bound parameters and hands every row over.
    void query(const QString& sql, const QVariantList& params, const std::function<void(const QVariantList&)>& row);
    // While a query runs (sorting before its first row too), `keepGoing` is
    // asked now and then; when it answers false the query stops and
    // ReportCancelled is thrown. Empty: never asked.
    void setKeepGoing(std::function<bool()> keepGoing) { keepGoing_ = std::move(keepGoing); }

private:
    QString folder_;
    QString mainName_;
    DatabasePtr db_;
    QList<QPair<QString, QString>> attached_; // file (lower case) -> schema
    QStringList ownAttachments_;               // schemas this run attached (detached at its end)
    std::function<bool()> keepGoing_;
    bool stopped_ = false;
};

// The user stopped the report while it was being made.
struct ReportCancelled {};

} // namespace lm::report
