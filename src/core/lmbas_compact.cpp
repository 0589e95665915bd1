// Database compaction. Each file is checked, then gets a .bak copy (taken
// under a read lock, so the copy is a consistent database even if a file is
// in use); then each is compacted into temp.mdb, which replaces it by one
// rename: the folder holds either the old file or the whole compacted one,
// whenever the program stops. Writing the compacted file once costs a third
// of compacting in place, which writes the file, its journal and a scratch
// copy. A file that is not a whole database of ours (damaged, empty, cut
// short, foreign) never replaces the .bak of an earlier run, which may be the
// last good state of the data, and stays as it is. The first failure stops
// the run.
#include "core/dbcheck.h"
#include "core/hooks.h"
#include "core/lmbas.h"

#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/scratchfiles.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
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

// A byte copy of the database at `path` in `bak`. A read transaction holds
// the file still while it is copied (no program can write it meanwhile, and a
// change left half-done by a stopped program is undone first), so the copy is
// the same consistent database the backup interface would make, made by the
// kernel instead of page by page. It is written beside its place, flushed,
// and renamed over the older copy only when whole.
void copyDatabase(const QString& path, const QString& bak)
{
    const lm::DatabasePtr db = lm::Database::open(path);
    const QString partial = bak + QStringLiteral(".part");
    QFile::remove(partial);
    db->execute(QStringLiteral("BEGIN"));
    bool copied = false;
    // The file's own descriptor is closed only once the read lock is given up:
    // closing another descriptor of the file drops this program's locks on it.
    const int in = ::open(QFile::encodeName(db->path()).constData(), O_RDONLY | O_CLOEXEC);
    try {
        db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        const int out = in < 0 ? -1
                               : ::open(QFile::encodeName(partial).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                        0644);
        if (out >= 0) {
            copied = true;
            for (;;) {
                const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
                if (n > 0)
                    continue;
                if (n == 0)
                    break;
                if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                    copied = false;
                    break;
                }
                // A file system that cannot copy by itself: read and write.
                char buffer[1 << 16];
                for (;;) {
                    const ssize_t r = ::read(in, buffer, sizeof buffer);
                    if (r <= 0) {
                        copied = r == 0;
                        break;
                    }
                    for (ssize_t done = 0; done < r && copied;) {
                        const ssize_t w = ::write(out, buffer + done, std::size_t(r - done));
                        copied = w > 0;
                        done += w > 0 ? w : 0;
                    }
                    if (!copied)
                        break;
                }
                break;
            }
            copied = ::fsync(out) == 0 && copied;
            copied = ::close(out) == 0 && copied;
        }
    } catch (...) {
        lm::Skip([&] { db->execute(QStringLiteral("ROLLBACK")); });
        if (in >= 0)
            ::close(in);
        QFile::remove(partial);
        throw;
    }
    db->execute(QStringLiteral("COMMIT"));
    if (in >= 0)
        ::close(in);
    if (!copied) {
        QFile::remove(partial);
        lm::Raise(75, QStringLiteral("Path/File access error: '%1'").arg(bak));
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(bak).constData()) != 0) {
        QFile::remove(partial);
        lm::Raise(75, QStringLiteral("Path/File access error: '%1'").arg(bak));
    }
    lm::SyncToDisk(QFileInfo(bak).absolutePath());
}

} // namespace

bool CompactDB(const QString& path)
{
    lm::ProcScope scope("LMBAS.BAS", "CompactDB");
    // A scratch file left by an interrupted run is removed first; a link
    // under the name goes as a link, even one that points nowhere yet: the
    // copy would be written where it points.
    TempPath = DataPath + QStringLiteral("/temp.mdb");
    lm::RemoveScratch(TempPath);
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
            // The copy takes the connection's cache and flushing: a cache that
            // holds the indexes being built spares re-reading their pages for
            // every row, and the copy is flushed once, whole, before it can
            // replace anything, instead of at each step of its writing.
            const int cache = db->scalar(QStringLiteral("PRAGMA cache_size")).toInt();
            const int synchronous = db->scalar(QStringLiteral("PRAGMA synchronous")).toInt();
            const auto settings = [&](int cacheSize, int sync) {
                db->executeScript(QStringLiteral("PRAGMA cache_size = %1; PRAGMA synchronous = %2;").arg(cacheSize).arg(sync));
            };
            settings(cache, 0);
            try {
                db->execute(QStringLiteral("VACUUM INTO ?"), {TempPath});
            } catch (...) {
                settings(cache, synchronous);
                throw;
            }
            settings(cache, synchronous);
            if (!lm::SyncToDisk(TempPath))
                lm::Raise(75, QStringLiteral("Path/File access error: '%1'").arg(TempPath));
            // No other program may be reading or writing it when it is
            // replaced, and none may have written since it was read.
            db->execute(QStringLiteral("BEGIN EXCLUSIVE"));
            locked = true;
            if (db->scalar(QStringLiteral("PRAGMA data_version")) != version)
                lm::throwDbError(lm::dbErrInUse, QStringLiteral("The database '%1' was changed while it was compacted.").arg(path));
            // Only a copy of the program's own takes the database's name,
            // never a link planted meanwhile.
            if (!lm::IsOwnFile(TempPath))
                lm::Raise(75, QStringLiteral("Path/File access error: '%1'").arg(TempPath));
            QFile::setPermissions(TempPath, QFile::permissions(target));
            if (::rename(QFile::encodeName(TempPath).constData(), QFile::encodeName(target).constData()) != 0)
                lm::throwDbError(lm::dbErrInUse, QStringLiteral("The database '%1' could not be replaced.").arg(path));
            lm::SyncToDisk(QFileInfo(target).absolutePath());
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
                // An empty or foreign file passes SQLite's own check: it is
                // asked to be one of ours too. The quick check finds damaged
                // pages without making every start-up compaction cost
                // seconds on a big file.
                const QString fault = DatabaseFault(path, QLatin1String(name), DbCheck::Quick);
                if (!fault.isEmpty())
                    lm::throwDbError(lm::dbErrDamaged,
                                     QStringLiteral("The database '%1' is damaged: %2.").arg(path, fault));
                copyDatabase(path, bak);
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
