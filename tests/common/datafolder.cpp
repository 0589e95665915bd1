/*
 * Creates a data folder, with or without sample data, in its own temporary directory and gives
 * paths to its database files.
 */
#include "datafolder.h"

#include "core/newdata.h"

#include <QDir>

namespace lmtest {

DataFolder::DataFolder(bool withSample)
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return;
    }
    ok_ = lm::newdata::CreateDataFolder(dir_.path(), withSample, &error_);
}

QString DataFolder::file(lm::schema::DbFile f) const
{
    // This path is built even when creating the folder failed.
    return QDir(dir_.path()).filePath(lm::schema::fileName(f));
}

} // namespace lmtest
