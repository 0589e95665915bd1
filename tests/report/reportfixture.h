#pragma once
// A throw-away data folder with a few tables in the shape the report engine
// reads, and a helper to write definitions into it.
#include "reportpages.h"

#include <QString>
#include <QTemporaryDir>

namespace reporttest {

class MiniDataFolder {
public:
    MiniDataFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Runs SQL on one of the folder's database files (created on first use).
    void exec(const QString& dbFile, const QString& sql) const;
    void write(const QString& name, const QByteArray& contents) const;

private:
    QTemporaryDir dir_;
};

} // namespace reporttest
