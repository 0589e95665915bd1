// Database compaction. Each file is checked, then gets a .bak copy (SQLite's
// online backup, so the copy is a consistent database even if a file is in
// use), then is compacted in place by VACUUM, which either completes or
// leaves the file as it was. A damaged file never replaces the .bak of an
// earlier run, which may be the last good state of the data. The first
// failure stops the run: nothing is ever deleted or renamed over a database.
#include "core/hooks.h"
#include "core/info.h"
#include "core/lmbas.h"

#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"

#include <QFile>

namespace lmbas {

namespace {

// The data layer's usual wait for another user's lock.
constexpr int kBusyTimeoutMs = 5000;

const char* const kCompacted[] = {"lotmark.mdb", "lotmark1.mdb", "amort.mdb", "credit.mdb"};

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
        // Nobody else may be using the file now, nor have it open while idle:
        // fail at once rather than wait.
        db->requireSoleUse();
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
    // The shared form and the main menu hold the files open: they go for the
    // compaction, and the shared form comes back after it.
    const bool sharedForm = lm::IsLoaded<frmInfo>();
    lm::Unload<frmInfo>();
    core::Call(core::hooks().UnloadMainMenu);
    bool ok = true;
    // Every copy is taken before anything is compacted. A missing file is
    // no failure: it is neither copied nor compacted.
    for (const char* name : kCompacted) {
        const QString path = DataPath + QLatin1Char('/') + QLatin1String(name);
        if (!FileExists(path))
            continue;
        QString bak = path;
        bak.replace(bak.size() - 3, 3, QStringLiteral("bak"));
        if (!step([&] {
                {
                    const lm::DatabasePtr db = lm::Database::open(path);
                    // The quick check finds damaged pages without making
                    // every start-up compaction cost seconds on a big file.
                    if (!lm::PassesIntegrityCheck(*db, /*quick=*/true))
                        lm::throwDbError(lm::dbErrDamaged, QStringLiteral("The database '%1' is damaged.").arg(path));
                }
                lm::BackupDatabaseFile(path, bak);
            })) {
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
    if (sharedForm)
        lm::Form<frmInfo>();
    return ok;
}

} // namespace lmbas
