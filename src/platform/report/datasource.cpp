#include "platform/report/datasource.h"

#include <sqlite3.h>

#include "platform/db/damagetold.h"
#include "platform/errorkit.h"

#include <QDir>
#include <QFileInfo>

namespace lm::report {
namespace {

const QString kSource = QStringLiteral("Report Engine");

// The schema name a data file keeps on the shared connection: one per file,
// so statements the connection keeps prepared stay valid from run to run.
QString aliasFor(const QString& file)
{
    QString alias = QStringLiteral("lmrpt_");
    for (QChar c : QFileInfo(file).completeBaseName().toLower())
        alias += (c.isLetterOrNumber() && c.unicode() < 128) ? c : u'_';
    return alias;
}

} // namespace

ValueKind KindOfDeclared(const QString& declared)
{
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return ValueKind::Date;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("MEMO"))
        || d.contains(QLatin1String("CLOB")))
        return ValueKind::Text;
    if (d.contains(QLatin1String("INT")) || d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("CURRENCY"))
        || d.contains(QLatin1String("DOUBLE")) || d.contains(QLatin1String("SINGLE")) || d.contains(QLatin1String("FLOAT"))
        || d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("DEC")) || d.contains(QLatin1String("BOOL"))
        || d.contains(QLatin1String("BIT")) || d.contains(QLatin1String("YESNO")) || d.contains(QLatin1String("COUNTER"))
        || d.contains(QLatin1String("BYTE")) || d.contains(QLatin1String("LONG")))
        return ValueKind::Number;
    return ValueKind::Any;
}

ReportData::ReportData(const QString& dataFolder, const QString& mainFile)
    : folder_(dataFolder), mainName_(mainFile.toLower())
{
    if (!QFileInfo(folder_).isDir())
        Raise(3044, QStringLiteral("'%1' is not a valid path.").arg(QDir::toNativeSeparators(folder_)), kSource);
    db_ = Database::open(QDir(folder_).filePath(mainFile));
}

ReportData::~ReportData()
{
    // The connection is the program's shared one: a file left attached to it
    // would be open twice in later actions that attach it under their own
    // name, and their writes would wait on themselves.
    for (const QString& schema : ownAttachments_) {
        try {
            db_->detach(schema);
        } catch (const std::exception& e) {
            DamageOfCleanUpToPolicy(e);
        }
    }
}

QString ReportData::schemaFor(const QString& file)
{
    if (file.isEmpty() || file.toLower() == mainName_)
        return QStringLiteral("main");
    if (file.contains(u'/') || file.contains(u'\\') || file.contains(QLatin1String("..")))
        Raise(3024, QStringLiteral("Could not find file '%1'.").arg(file), kSource);
    for (const auto& a : attached_)
        if (a.first == file.toLower())
            return a.second;
    const QString schema = aliasFor(file);
    if (db_->scalar(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ?"), {schema}).isNull()) {
        db_->attach(QDir(folder_).filePath(file), schema);
        ownAttachments_ << schema;
    }
    attached_.append({file.toLower(), schema});
    return schema;
}

QList<TableColumn> ReportData::columns(const QString& schema, const QString& table)
{
    QList<TableColumn> cols;
    query(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {table, schema}, [&](const QVariantList& r) {
        cols.append({r[0].toString(), r[1].toString(), KindOfDeclared(r[1].toString())});
    });
    if (cols.isEmpty())
        Raise(3078, QStringLiteral("Cannot find the input table '%1'.").arg(table), kSource);
    return cols;
}

void ReportData::query(const QString& sql, const QVariantList& params, const std::function<void(const QVariantList&)>& row)
{
    Statement st = db_->prepare(sql);
    st.bind(params);
    const int n = st.columnCount();
    QVariantList values;
    values.reserve(n);
    // SQLite asks between steps of its own work, so a sort of many rows
    // before the first one comes can be stopped too.
    struct Handler {
        sqlite3* db;
        ~Handler() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    } handler{db_->handle()};
    stopped_ = false;
    if (keepGoing_) {
        sqlite3_progress_handler(
            handler.db, 20000,
            [](void* self) -> int {
                auto* me = static_cast<ReportData*>(self);
                me->stopped_ = !me->keepGoing_();
                return me->stopped_ ? 1 : 0;
            },
            this);
    }
    try {
        while (st.next()) {
            values.clear();
            for (int i = 0; i < n; ++i)
                values.append(st.value(i));
            row(values);
        }
    } catch (const ReportCancelled&) {
        throw;
    } catch (...) {
        // The step the progress handler stopped fails as interrupted.
        if (stopped_)
            throw ReportCancelled{};
        throw;
    }
}

} // namespace lm::report
