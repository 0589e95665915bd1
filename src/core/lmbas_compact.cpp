// Database compaction. Each file is checked, then gets a .bak copy (SQLite's
// online backup, so the copy is a consistent database even if a file is in
// use); then each is compacted into temp.mdb, which replaces it by one
// rename: the folder holds either the old file or the whole compacted one,
// whenever the program stops. Writing the compacted file once costs a third
// of compacting in place, which writes the file, its journal and a scratch
// copy. A damaged file never replaces the .bak of an earlier run, which may
// be the last good state of the data. The first failure stops the run.
#include "core/hooks.h"
#include "core/lmbas.h"

#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

// The file (or folder) on disk before the next step relies on it.
void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool CompactDB(const QString& path)
{
    lm::ProcScope scope("LMBAS.BAS", "CompactDB");
    // A scratch file left by an interrupted run is removed first.
    TempPath = DataPath + QStringLiteral("/temp.mdb");
    if (QFile::exists(TempPath))
        QFile::remove(TempPath);
    return step([&] {
        lm::DatabasePtr db = lm::Database::open(path);
        const QString target = db->path();
        // Nobody else may be using the file now, nor have it open while idle:
        // fail at once rather than wait.
        db->requireSoleUse();
        db->setBusyTimeout(0);
        bool locked = false;
        try {
            const QVariant version = db->scalar(QStringLiteral("PRAGMA data_version"));
            db->execute(QStringLiteral("VACUUM INTO ?"), {TempPath});
            syncFile(TempPath);
            // No other program may be reading or writing it when it is
            // replaced, and none may have written since it was read.
            db->execute(QStringLiteral("BEGIN EXCLUSIVE"));
            locked = true;
            if (db->scalar(QStringLiteral("PRAGMA data_version")) != version)
                lm::throwDbError(lm::dbErrInUse, QStringLiteral("The database '%1' was changed while it was compacted.").arg(path));
            QFile::setPermissions(TempPath, QFile::permissions(target));
            if (::rename(QFile::encodeName(TempPath).constData(), QFile::encodeName(target).constData()) != 0)
                lm::throwDbError(lm::dbErrInUse, QStringLiteral("The database '%1' could not be replaced.").arg(path));
            syncFile(QFileInfo(target).absolutePath());
        } catch (...) {
            if (locked)
                lm::Skip([&] { db->execute(QStringLiteral("ROLLBACK")); });
            db->setBusyTimeout(kBusyTimeoutMs);
            QFile::remove(TempPath);
            throw;
        }
        // The connection holds the replaced file: the next use opens the new one.
        db->close();
    });
}

bool CompactAll_Databases()
{
    lm::ProcScope scope("LMBAS.BAS", "CompactAll_Databases");
    // The shared form and the main menu hold the files open: they go for the
    // compaction, and the shared form comes back after it.
    const bool sharedForm = core::hooks().UnloadSharedForm && core::hooks().UnloadSharedForm();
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
        core::Call(core::hooks().LoadSharedForm);
    return ok;
}

} // namespace lmbas
