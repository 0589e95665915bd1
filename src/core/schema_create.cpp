#include "core/schema.h"
#include "core/schema_db.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFileInfo>

namespace schema {

bool createFile(const QString& path, DbFile file, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Names match without case: "LOTMARK.MDB" is the file "lotmark.mdb".
    if (QFileInfo::exists(lm::Database::resolvePath(path)))
        return fail(QStringLiteral("file exists: ") + path);
    bool ok = false;
    QString why;
    {
        SchemaDb db(path, /*create=*/true);
        if (!db.isOpen())
            return fail(db.lastError());
        ok = db.begin();
        for (const TableDef* t : tablesOf(file)) {
            ok = ok && db.exec(createTableSql(*t));
            for (const QString& f : t->indexes)
                ok = ok && db.exec(createIndexSql(*t, f));
        }
        if (ok)
            ok = db.commit();
        if (!ok) {
            why = db.lastError();
            db.rollback();
        }
    }
    if (!ok) {
        QFile::remove(path); // never leave a half-made file behind
        return fail(why);
    }
    return true;
}

bool createFiles(const QString& folder, QString* error)
{
    const QDir dir(folder);
    for (DbFile f : allFiles())
        if (QFileInfo::exists(lm::Database::resolvePath(dir.filePath(fileName(f))))) {
            if (error)
                *error = QStringLiteral("file exists: ") + dir.filePath(fileName(f));
            return false;
        }
    for (DbFile f : allFiles())
        if (!createFile(dir.filePath(fileName(f)), f, error))
            return false;
    return true;
}

} // namespace schema
