#include "platform/report/datasource.h"

#include "platform/errorkit.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace lm::report {
namespace {

const QString kSource = QStringLiteral("Report Engine");

void bind(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(st, index, v.toDouble());
        return;
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default: return {};
    }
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
    const QString path = resolve(mainFile);
    if (path.isEmpty())
        Raise(3024, QStringLiteral("Could not find file '%1'.").arg(mainFile), kSource);
    const QByteArray p = QFile::encodeName(path);
    if (sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        sqlite3_close(db_);
        db_ = nullptr;
        Raise(3049, QStringLiteral("Cannot open database '%1'. %2").arg(mainFile, msg), kSource);
    }
    sqlite3_busy_timeout(db_, 5000);
}

ReportData::~ReportData()
{
    sqlite3_close(db_);
}

// File names of the data folder are matched without regard to case.
QString ReportData::resolve(const QString& file) const
{
    const QDir dir(folder_);
    if (dir.exists(file))
        return dir.filePath(file);
    const QStringList all = dir.entryList(QDir::Files);
    for (const QString& f : all)
        if (f.compare(file, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return {};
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
    const QString path = resolve(file);
    if (path.isEmpty())
        Raise(3024, QStringLiteral("Could not find file '%1'.").arg(file), kSource);
    const QString schema = QStringLiteral("f%1").arg(attached_.size() + 1);
    // The file name is bound, not spliced; the schema name is ours.
    exec(QStringLiteral("ATTACH DATABASE ? AS ") + schema, {path});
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

void ReportData::exec(const QString& sql, const QVariantList& params)
{
    query(sql, params, [](const QVariantList&) {});
}

void ReportData::query(const QString& sql, const QVariantList& params, const std::function<void(const QVariantList&)>& row)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        Raise(3001, QString::fromUtf8(sqlite3_errmsg(db_)), kSource);
    // The row handler may throw; the statement must still be finalised.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    for (int i = 0; i < params.size(); ++i)
        bind(st, i + 1, params[i]);
    const int n = sqlite3_column_count(st);
    QVariantList values;
    values.reserve(n);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        values.clear();
        for (int i = 0; i < n; ++i)
            values.append(columnValue(st, i));
        row(values);
    }
    const QString err = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db_));
    if (!err.isEmpty())
        Raise(rc == SQLITE_BUSY ? 3356 : 3049, err, kSource);
}

} // namespace lm::report
