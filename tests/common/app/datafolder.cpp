#include "datafolder.h"

#include "core/newdata.h"

#include <QDir>
#include <QFile>

namespace lmtest {

namespace {

// A new set is made once a test program (with and without the sample
// company) and copied for every fixture: copying five small files is far
// quicker than creating every table and loading the rows again.
struct Template {
    QTemporaryDir dir;
    bool made = false;
    bool ok = false;
    QString error;
    QString path() const { return dir.path() + QStringLiteral("/set"); }
};

const Template& templateSet(bool withSample)
{
    static Template sets[2];
    Template& t = sets[withSample ? 1 : 0];
    if (!t.made) {
        t.made = true;
        t.ok = t.dir.isValid() && newdata::CreateDataFolder(t.path(), withSample, &t.error);
    }
    return t;
}

} // namespace

DataFolder::DataFolder(bool withSample)
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return;
    }
    const Template& t = templateSet(withSample);
    if (!t.ok) {
        error_ = t.error;
        return;
    }
    const QDir from(t.path());
    for (const QString& name : from.entryList(QDir::Files)) {
        if (!QFile::copy(from.filePath(name), QDir(dir_.path()).filePath(name))) {
            error_ = QStringLiteral("cannot copy ") + name;
            return;
        }
    }
    ok_ = true;
}

QString DataFolder::file(schema::DbFile f) const
{
    return QDir(dir_.path()).filePath(schema::fileName(f));
}

} // namespace lmtest
