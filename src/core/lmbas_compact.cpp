// Database compaction. Each file gets a .bak copy first (SQLite's online
// backup, so the copy is a consistent database even if a file is in use),
// then is compacted in place by VACUUM, which either completes or leaves the
// file as it was. The first failure stops the run: nothing is ever deleted or
// renamed over a database.
#include "core/lmbas.h"

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"

#include <QFile>
#include <sqlite3.h>

namespace lmbas {

namespace {

// The data layer's usual wait for another user's lock.
constexpr int kBusyTimeoutMs = 5000;

const char* const kCompacted[] = {"lotmark.mdb", "lotmark1.mdb", "amort.mdb", "credit.mdb"};

// A complete copy of the database at `from` in the file `to`. The copy is
// written beside its place and renamed over it only when whole, so an old
// .bak survives a failed copy.
void backupTo(const QString& from, const QString& to)
{
    const lm::DatabasePtr source = lm::Database::open(from);
    // Reading the first page tells a file that is no database at once.
    source->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    {
        const lm::DatabasePtr target = lm::Database::open(partial, lm::Database::OpenMode::Create);
        sqlite3_backup* backup = sqlite3_backup_init(target->handle(), "main", source->handle(), "main");
        if (!backup) {
            const int rc = sqlite3_errcode(target->handle());
            target->close();
            QFile::remove(partial);
            lm::throwSqliteError(nullptr, rc, to);
        }
        const int step = sqlite3_backup_step(backup, -1);
        const int finish = sqlite3_backup_finish(backup);
        target->close();
        if (step != SQLITE_DONE || finish != SQLITE_OK) {
            QFile::remove(partial);
            lm::throwSqliteError(nullptr, step != SQLITE_DONE ? step : finish, from);
        }
    }
    QFile::remove(to);
    if (!QFile::rename(partial, to))
        lm::Raise(75, {}, QStringLiteral("Lotmark"));
}

// Runs one step under the error policy; Retry repeats it, any other answer
// stops the compaction.
bool step(const std::function<void()>& statement)
{
    for (;;) {
        try {
            statement();
            return true;
        } catch (const lm::RuntimeError& e) {
            if (lm::HandleError(e) != lm::ErrorAnswer::Retry)
                return false;
        }
    }
}

} // namespace

bool CompactDB(const QString& path)
{
    lm::ProcScope scope("LMBAS.BAS", "CompactDB");
    // No scratch file is needed any more; one left by an older run is removed.
    TempPath = DataPath + QStringLiteral("/temp.mdb");
    if (QFile::exists(TempPath))
        QFile::remove(TempPath);
    return step([&] {
        const lm::DatabasePtr db = lm::Database::open(path);
        // Nobody else may be using the file now: fail at once rather than wait.
        db->setBusyTimeout(0);
        try {
            db->execute(QStringLiteral("VACUUM"));
        } catch (...) {
            db->setBusyTimeout(kBusyTimeoutMs);
            throw;
        }
        db->setBusyTimeout(kBusyTimeoutMs);
    });
}

bool CompactAll_Databases()
{
    lm::ProcScope scope("LMBAS.BAS", "CompactAll_Databases");
    if (UnloadInfoForms)
        UnloadInfoForms();
    bool ok = true;
    // Every copy is taken before anything is compacted. A missing file is
    // no failure: it is neither copied nor compacted.
    for (const char* name : kCompacted) {
        const QString path = DataPath + QLatin1Char('/') + QLatin1String(name);
        if (!FileExists(path))
            continue;
        QString bak = path;
        bak.replace(bak.size() - 3, 3, QStringLiteral("bak"));
        if (!step([&] { backupTo(path, bak); })) {
            ok = false;
            break;
        }
    }
    if (ok) {
        for (const char* name : kCompacted) {
            const QString path = DataPath + QLatin1Char('/') + QLatin1String(name);
            if (!FileExists(path))
                continue;
            if (!CompactDB(path)) {
                ok = false;
                break;
            }
        }
    }
    if (ok) {
        ok = step([] {
            const lm::DatabasePtr db =
                lm::Database::open(SysDBPath.isEmpty() ? DataPath + QStringLiteral("/lotmark1.mdb") : SysDBPath);
            db->execute(QStringLiteral("UPDATE [General] SET [CompactRuns] = ? "
                                       "WHERE rowid = (SELECT min(rowid) FROM [General])"),
                        {QStringLiteral("0")});
        });
    }
    if (LoadInfoForm)
        LoadInfoForm();
    return ok;
}

} // namespace lmbas
