#pragma once

// A fresh data folder in a temporary directory: the five database files with
// the current schema and the rows every new set holds, optionally the sample
// company 0. Removed with the object, so tests never touch the user's files.
//
//   lmtest::DataFolder df(/*withSample=*/true);
//   ASSERT_TRUE(df.ok()) << df.error();
//   lm::Database db(df.mainDb());

#include "core/schema.h"

#include <QString>
#include <QTemporaryDir>

namespace lmtest {

class DataFolder {
public:
    explicit DataFolder(bool withSample = false);

    bool ok() const { return ok_; }
    QString error() const { return error_; }

    QString path() const { return dir_.path(); }
    QString file(schema::DbFile f) const;
    QString mainDb() const { return file(schema::DbFile::Main); }
    QString sysDb() const { return file(schema::DbFile::System); }
    QString creditDb() const { return file(schema::DbFile::Credit); }
    QString featuresDb() const { return file(schema::DbFile::Features); }
    QString amortDb() const { return file(schema::DbFile::Amort); }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
    QString error_;
};

} // namespace lmtest
