#include "core/newdata.h"

#include "core/schema.h"
#include "core/schema_db.h"
#include "platform/files.h"
#include "platform/report/shipped.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lm::newdata {

namespace {

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Rows live in one SQL file a database file: "<base>.sql" for every new set,
// "sample_<base>.sql" for the sample company.
bool loadRows(const QString& dbPath, const QString& sqlPath, QString* error)
{
    if (!QFileInfo::exists(sqlPath))
        return true;
    QFile f(sqlPath);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read ") + sqlPath);
    const QString sql = QString::fromUtf8(f.readAll());
    schema::SchemaDb db(dbPath, false);
    if (!db.isOpen())
        return fail(error, db.lastError());
    if (!db.begin() || !db.exec(sql)) {
        const QString why = QFileInfo(sqlPath).fileName() + QStringLiteral(": ") + db.lastError();
        db.rollback();
        return fail(error, why);
    }
    if (!db.commit())
        return fail(error, db.lastError());
    return true;
}

} // namespace

QString ResourceFolder()
{
    return lm::ShippedFolder(QStringLiteral("newdata"));
}

bool HasDatabase(const QString& folder)
{
    const QString name = schema::fileName(schema::DbFile::Main);
    for (const QString& entry : QDir(folder).entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CreateDataFolder(const QString& folder, bool withSample, QString* error)
{
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("cannot make folder ") + folder);
    const QDir dir(folder);
    if (!schema::createFiles(folder, error))
        return false;
    const QString res = ResourceFolder();
    bool ok = true;
    for (schema::DbFile f : schema::allFiles()) {
        const QString db = dir.filePath(schema::fileName(f));
        const QString base = QFileInfo(schema::fileName(f)).completeBaseName();
        ok = loadRows(db, res + QLatin1Char('/') + base + QStringLiteral(".sql"), error);
        if (ok && withSample)
            ok = loadRows(db, res + QStringLiteral("/sample_") + base + QStringLiteral(".sql"), error);
        if (!ok)
            break;
    }
    if (ok)
        report::InstallShippedReports(folder);
    if (!ok)
        for (schema::DbFile f : schema::allFiles())
            QFile::remove(dir.filePath(schema::fileName(f)));
    return ok;
}

bool EnsureDataFolder(const QString& folder, QString* error)
{
    if (HasDatabase(folder))
        return true;
    return CreateDataFolder(folder, /*withSample=*/true, error);
}

} // namespace lm::newdata
