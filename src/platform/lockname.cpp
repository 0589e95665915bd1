#include "platform/lockname.h"

#include <QFile>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace lm {

namespace {

QString KindOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a pipe");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("a link");
    return QStringLiteral("a device");
}

} // namespace

QString NotPlainFile(const QString& path, bool follow)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (::stat(name.constData(), &target) != 0)
            return QStringLiteral("a link to nowhere");
        if (!follow)
            return QStringLiteral("a link");
        return S_ISREG(target.st_mode) ? QString() : QStringLiteral("a link to ") + KindOf(target).mid(2);
    }
    return S_ISREG(st.st_mode) ? QString() : KindOf(st);
}

std::optional<LockNameFault> ClearLockName(const QString& path)
{
    const QString what = NotPlainFile(path, false);
    if (what.isEmpty())
        return std::nullopt;
    // A link goes as a link; a folder only while empty, as what someone keeps
    // in it is not ours to delete.
    const QByteArray name = QFile::encodeName(path);
    const bool cleared = ::unlink(name.constData()) == 0 || ::rmdir(name.constData()) == 0;
    return LockNameFault{what, cleared};
}

bool TakeLock(QLockFile& lock, const QString& path, int waitMs, std::optional<LockNameFault>* fault)
{
    const std::optional<LockNameFault> found = ClearLockName(path);
    if (fault)
        *fault = found;
    // The lock's lock, which the lock takes while it breaks a stale one.
    ClearLockName(path + QStringLiteral(".rmlock"));
    if (found && !found->cleared)
        return false;
    // A lock file that names a live holder is never broken: its holder keeps
    // the system's lock on it. One that names nobody (its writer was killed
    // before it could fill it) is stale once older than a fill takes.
    lock.setStaleLockTime(kLockFillMs);
    return lock.tryLock(waitMs);
}

QString LockBeside(const QString& path)
{
    return path + QStringLiteral(".2");
}

SingleCopyLock TakeSingleCopyLock(const QString& path)
{
    SingleCopyLock held;
    held.path = path;
    held.besidePath = LockBeside(path);
    held.lock = std::make_unique<QLockFile>(path);
    held.besideLock = std::make_unique<QLockFile>(held.besidePath);
    const bool taken = TakeLock(*held.lock, path, 0, &held.fault);
    const bool blocked = held.fault && !held.fault->cleared;
    if (!taken && !blocked) {
        held.result = SingleCopyLock::Result::HeldElsewhere;
        return held;
    }
    // Taken beside it too, even with the first name held: the name someone
    // blocks while this copy runs, or the one blocked before it started and
    // cleared since, still tells the next copy.
    const bool besideTaken = TakeLock(*held.besideLock, held.besidePath, 0, &held.besideFault);
    const bool besideBlocked = held.besideFault && !held.besideFault->cleared;
    if (!besideTaken && !besideBlocked) {
        held.lock.reset();
        held.result = SingleCopyLock::Result::HeldElsewhere;
        return held;
    }
    if (!taken)
        held.lock.reset();
    if (!besideTaken)
        held.besideLock.reset();
    held.result = taken || besideTaken ? SingleCopyLock::Result::Taken : SingleCopyLock::Result::NoName;
    return held;
}

} // namespace lm
