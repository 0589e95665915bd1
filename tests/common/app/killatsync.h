#pragma once
// A write over two files killed at each of its syncs, then opened from
// another path: each run copies a data folder, runs the action in a child
// process whose file layer raises SIGKILL just before its n-th sync or file
// removal, moves the folder elsewhere (as another workstation mounts it) and
// reads it there. Opening the files settles what the child left behind.

#include "platform/db/database.h"
#include "platform/db/superjournal.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lmtest {

namespace killatsync {

inline sqlite3_vfs*& under()
{
    static sqlite3_vfs* vfs = nullptr;
    return vfs;
}
inline int& left()
{
    static int n = 0;
    return n;
}
inline void point()
{
    if (--left() == 0)
        std::raise(SIGKILL);
}

struct File {
    sqlite3_file base;
    sqlite3_file* real;
};
inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int xClose(sqlite3_file* f)
{
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    return rc;
}
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
inline int xSync(sqlite3_file* f, int flags)
{
    point();
    return real(f)->pMethods->xSync(real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
inline int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
inline int xFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
inline int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
inline int xShmMap(sqlite3_file* f, int i, int n, int w, void volatile** p)
{
    return real(f)->pMethods->xShmMap(real(f), i, n, w, p);
}
inline int xShmLock(sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
inline void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int xShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

inline const sqlite3_io_methods* methods()
{
    static const sqlite3_io_methods m = {3,          xClose,       xRead,           xWrite,   xTruncate,
                                         xSync,      xFileSize,    xLock,           xUnlock,  xCheckReservedLock,
                                         xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                         xShmBarrier, xShmUnmap,   xFetch,          xUnfetch};
    return &m;
}

inline int vOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out)
{
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = under()->xOpen(under(), name, file->real, flags, out);
    f->pMethods = rc == SQLITE_OK ? methods() : nullptr;
    return rc;
}
inline int vDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    point();
    return under()->xDelete(under(), name, syncDir);
}
inline int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return under()->xAccess(under(), name, flags, out); }
inline int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return under()->xFullPathname(under(), name, n, out);
}
inline int vRandomness(sqlite3_vfs*, int n, char* out) { return under()->xRandomness(under(), n, out); }
inline int vSleep(sqlite3_vfs*, int us) { return under()->xSleep(under(), us); }
inline int vCurrentTime(sqlite3_vfs*, double* t) { return under()->xCurrentTime(under(), t); }
inline int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return under()->xCurrentTimeInt64(under(), t); }
inline int vGetLastError(sqlite3_vfs*, int n, char* out) { return under()->xGetLastError(under(), n, out); }

// In the child: every connection opened from now on counts its syncs and
// removals and dies before the n-th.
inline void Install(int n)
{
    lm::InstallJournalVfs();
    under() = sqlite3_vfs_find(nullptr);
    left() = n;
    static sqlite3_vfs vfs;
    std::memset(&vfs, 0, sizeof vfs);
    vfs.iVersion = 2;
    vfs.szOsFile = int(sizeof(File)) + under()->szOsFile;
    vfs.mxPathname = under()->mxPathname;
    vfs.zName = "lm-test-killatsync";
    vfs.xOpen = vOpen;
    vfs.xDelete = vDelete;
    vfs.xAccess = vAccess;
    vfs.xFullPathname = vFullPathname;
    vfs.xRandomness = vRandomness;
    vfs.xSleep = vSleep;
    vfs.xCurrentTime = vCurrentTime;
    vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
    vfs.xGetLastError = vGetLastError;
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace killatsync

// The database files of `from` copied into `to`, made anew.
inline bool CopyDatabases(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : QDir(from).entryList({QStringLiteral("*.mdb")}, QDir::Files))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

// What SQLite leaves beside the files: journals and super-journals.
inline QStringList JournalsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*-journal"), QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden);
}

struct KilledRun {
    int killedBefore = 0;  // the sync or removal it died before; 0 for the run that went through
    QString state;         // read from the other path
    QString again;         // read there once more, after the first reading closed the files
    QStringList leftovers; // journals still there once both files were read
};

// Runs `action(folder)` killed before each sync or removal in turn, until it
// runs through; `state(folder)` is read from another path after each run.
// The source folder is left as it is.
inline std::vector<KilledRun> KillAtEverySync(const QString& source, const QString& scratch,
                                              const std::function<void(const QString&)>& action,
                                              const std::function<QString(const QString&)>& state)
{
    std::vector<KilledRun> runs;
    const QString here = QDir(scratch).filePath(QStringLiteral("workstation"));
    const QString there = QDir(scratch).filePath(QStringLiteral("elsewhere"));
    for (int n = 1; n < 200; ++n) {
        if (!CopyDatabases(source, here))
            return runs;
        QDir(there).removeRecursively();
        const pid_t child = fork();
        if (child < 0)
            return runs;
        if (child == 0) {
            killatsync::Install(n);
            try {
                action(here);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child)
            return runs;
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            return runs; // the action failed of itself: the caller sees the runs stop short
        if (!QDir().rename(here, there))
            return runs;
        KilledRun run;
        run.killedBefore = killed ? n : 0;
        run.state = state(there);
        run.again = state(there);
        run.leftovers = JournalsIn(there);
        runs.push_back(run);
        QDir(there).removeRecursively();
        if (!killed)
            break;
    }
    return runs;
}

// Each run found either `before` or what the run that went through left,
// which differs from it, and found it again when read once more. (A journal
// that is not hot, or a super-journal no hot journal names, may stay where
// the kill left it, as SQLite leaves them on the writer's own path too.)
inline ::testing::AssertionResult WholeBeforeOrAfter(const std::vector<KilledRun>& runs, const QString& before)
{
    if (runs.size() < 2 || runs.back().killedBefore != 0)
        return ::testing::AssertionFailure() << runs.size() << " runs, the last one killed: the action did not go through";
    const QString after = runs.back().state;
    if (after == before)
        return ::testing::AssertionFailure() << "the action changed nothing: " << before.toStdString();
    for (const KilledRun& r : runs) {
        if ((r.state != before && r.state != after) || r.again != r.state)
            return ::testing::AssertionFailure()
                   << "killed before sync " << r.killedBefore << ": " << r.state.toStdString() << ", then "
                   << r.again.toStdString() << "; expected " << before.toStdString() << " or " << after.toStdString()
                   << " (left: " << r.leftovers.join(u' ').toStdString() << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace lmtest
