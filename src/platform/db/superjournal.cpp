#include "platform/db/superjournal.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lm {

bool IsSuperJournalName(const std::string& name)
{
    const std::size_t at = name.rfind("-mj");
    if (at == std::string::npos || at == 0 || name.size() - at != 12)
        return false;
    for (std::size_t i = at + 3; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return name[name.size() - 3] == '9';
}

namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

struct Folders {
    std::mutex lock;
    std::set<std::string> databases;             // folders of the main files opened
    std::map<std::string, std::string> resolved; // folder named by a journal -> the one it is here
    std::deque<std::string> names;               // mapped names, alive as long as the files SQLite opens with them
};

Folders& folders()
{
    static Folders* f = new Folders; // never destroyed: connections may close after static destruction
    return *f;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::pair<std::string, std::string> split(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}


bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isJournalName(const std::string& name)
{
    return endsWith(name, "-journal");
}

// A file SQLite keeps beside a database: its journal, WAL, shared memory or
// a super-journal.
bool isCompanionName(const char* path)
{
    if (!path)
        return false;
    const std::string name = split(path).second;
    return isJournalName(name) || endsWith(name, "-wal") || endsWith(name, "-shm") || IsSuperJournalName(name);
}

// Something is there under the name, and it is no plain file: a pipe, whose
// open would wait for its other end for good, a link, which would be
// followed, a folder or a device.
bool notPlain(const char* path)
{
    struct stat st {};
    return path && ::lstat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

// The system layer's own open, and the guard every open of the system layer
// goes through (any connection, any file, at any time): nothing it opens may
// wait, so a pipe planted after the check of the name is refused all the same.
using OpenCall = int (*)(const char*, int, int);
OpenCall g_systemOpen = nullptr;

int guardedOpen(const char* path, int flags, int mode)
{
    // The system files SQLite reads for itself (its randomness, a stand-in
    // descriptor) are devices.
    if (path && (std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0))
        return g_systemOpen(path, flags, mode);
    const int fd = g_systemOpen(path, flags | O_NONBLOCK, mode);
    if (fd < 0)
        return fd;
    // A folder is opened to flush its list of names after a file is made.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The file here that `path` (which does not exist) stands for, or empty.
// Asked on every look for a journal, so anything but a super-journal, or a
// journal of a folder one was found for, is let through at once.
std::atomic<bool> g_anyResolved{false};

std::string standIn(const char* path)
{
    if (!path)
        return {};
    const auto [folder, name] = split(path);
    const bool super = IsSuperJournalName(name);
    if (!super && !(g_anyResolved.load() && isJournalName(name)))
        return {};
    Folders& f = folders();
    std::lock_guard<std::mutex> hold(f.lock);
    if (exists(path))
        return {};
    if (super) {
        for (const std::string& here : f.databases) {
            const std::string candidate = here + '/' + name;
            if (here != folder && exists(candidate)) {
                f.resolved[folder] = here;
                g_anyResolved = true;
                return candidate;
            }
        }
        return {};
    }
    // A journal the super-journal names: in the folder the super-journal was found in.
    const auto it = f.resolved.find(folder);
    if (it == f.resolved.end())
        return {};
    const std::string candidate = it->second + '/' + name;
    return exists(candidate) ? candidate : std::string();
}

// A name SQLite may keep for the life of the file opened with it.
const char* kept(std::string name)
{
    Folders& f = folders();
    std::lock_guard<std::mutex> hold(f.lock);
    f.names.push_back(std::move(name));
    return f.names.back().c_str();
}

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const char* path = name;
    // Refused before the system layer is let at it, so the error says what
    // is there rather than that an open failed.
    if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL)) && notPlain(path)) {
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    if (path && (flags & SQLITE_OPEN_MAIN_DB)) {
        Folders& f = folders();
        std::lock_guard<std::mutex> hold(f.lock);
        f.databases.insert(split(path).first);
    }
    // Super-journals, and the journals a super-journal names, are opened with this flag.
    if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
        const std::string here = standIn(path);
        if (!here.empty())
            path = kept(here);
    }
    return g_real->xOpen(g_real, path, file, flags, outFlags);
}

int shimDelete(sqlite3_vfs*, const char* path, int syncDir)
{
    const std::string here = standIn(path);
    return g_real->xDelete(g_real, here.empty() ? path : here.c_str(), syncDir);
}

int shimAccess(sqlite3_vfs*, const char* path, int flags, int* result)
{
    // A journal or WAL that is no plain file fails the look for it, so a
    // read or a write fails at once instead of taking it for a hot journal
    // (which would wait for every other user's lock before opening it).
    if (isCompanionName(path) && notPlain(path))
        return SQLITE_IOERR_ACCESS;
    const std::string here = standIn(path);
    return g_real->xAccess(g_real, here.empty() ? path : here.c_str(), flags, result);
}

int shimFullPathname(sqlite3_vfs*, const char* path, int size, char* out)
{
    return g_real->xFullPathname(g_real, path, size, out);
}

void* shimDlOpen(sqlite3_vfs*, const char* path) { return g_real->xDlOpen(g_real, path); }
void shimDlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*shimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return g_real->xDlSym(g_real, handle, symbol);
}
void shimDlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int shimRandomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int shimSleep(sqlite3_vfs*, int micro) { return g_real->xSleep(g_real, micro); }
int shimCurrentTime(sqlite3_vfs*, double* now) { return g_real->xCurrentTime(g_real, now); }
int shimGetLastError(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return g_real->xCurrentTimeInt64(g_real, now); }
int shimSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return g_real->xSetSystemCall(g_real, name, call);
}
sqlite3_syscall_ptr shimGetSystemCall(sqlite3_vfs*, const char* name) { return g_real->xGetSystemCall(g_real, name); }
const char* shimNextSystemCall(sqlite3_vfs*, const char* name) { return g_real->xNextSystemCall(g_real, name); }

} // namespace

void InstallJournalVfs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find("unix");
        if (!g_real)
            return;
        g_systemOpen = reinterpret_cast<OpenCall>(g_real->xGetSystemCall(g_real, "open"));
        if (g_systemOpen)
            g_real->xSetSystemCall(g_real, "open", reinterpret_cast<sqlite3_syscall_ptr>(guardedOpen));
        std::memset(&g_vfs, 0, sizeof g_vfs);
        g_vfs.iVersion = 3;
        g_vfs.szOsFile = g_real->szOsFile; // the files are the system layer's own
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = "lm-unix";
        g_vfs.xOpen = shimOpen;
        g_vfs.xDelete = shimDelete;
        g_vfs.xAccess = shimAccess;
        g_vfs.xFullPathname = shimFullPathname;
        g_vfs.xDlOpen = shimDlOpen;
        g_vfs.xDlError = shimDlError;
        g_vfs.xDlSym = shimDlSym;
        g_vfs.xDlClose = shimDlClose;
        g_vfs.xRandomness = shimRandomness;
        g_vfs.xSleep = shimSleep;
        g_vfs.xCurrentTime = shimCurrentTime;
        g_vfs.xGetLastError = shimGetLastError;
        g_vfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
        g_vfs.xSetSystemCall = shimSetSystemCall;
        g_vfs.xGetSystemCall = shimGetSystemCall;
        g_vfs.xNextSystemCall = shimNextSystemCall;
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

} // namespace lm
