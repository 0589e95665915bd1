/*
 * Makes empty database files from the description. createFile refuses a name that already exists,
 * opens the file in create mode, and runs the CREATE TABLE and CREATE INDEX statements for its
 * non-legacy tables in one transaction. createFiles checks all five names before it makes any
 * file, then makes them in allFiles() order.
 */
#include "core/schema.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"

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
    lm::DatabasePtr db;
    try {
        db = lm::Database::open(path, lm::Database::OpenMode::Create);
    } catch (const std::exception& e) {
        return fail(lm::ToRuntimeError(e).description());
    }
    try {
        lm::Transaction transaction(*db);
        // Each table's indexes are made right after that table, in the order its entries were
        // listed.
        for (const TableDef* t : tablesOf(file)) {
            db->executeScript(createTableSql(*t));
            for (const QString& f : t->indexes)
                db->executeScript(createIndexSql(*t, f));
        }
        transaction.commit();
    } catch (const std::exception& e) {
        // The connection is dropped before the remove, so nothing here still holds the file open.
        db.reset();
        QFile::remove(path); // never leave a half-made file behind
        return fail(lm::ToRuntimeError(e).description());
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
    // The first failure returns at once, and the files made earlier in this loop stay in the
    // folder.
    for (DbFile f : allFiles())
        if (!createFile(dir.filePath(fileName(f)), f, error))
            return false;
    return true;
}

} // namespace schema
