#pragma once
// Lock files the programs keep under fixed names (each program's single-copy
// lock, a settings file's write lock): whatever a kill or a hand left under
// such a name, taking the lock neither hangs nor waits past its bound.
#include <QString>
#include <QLockFile>
#include <memory>
#include <optional>

namespace lm {

// How long a writer needs to fill the lock file it has just made: one found
// empty or unreadable and older than this was left by a writer that is gone.
inline constexpr int kLockFillMs = 1000;

// What stands at `path` when it is no plain file: "a pipe", "a folder", "a
// link to nowhere"...; empty for a plain file or nothing. With `follow`, a
// link to a plain file counts as one, and any other link is told by where it
// leads ("a link to a folder"); without it every link is "a link".
QString NotPlainFile(const QString& path, bool follow);

// Something that was no lock file under a lock's name: taken away when it
// could be (a folder only while it is empty), so the lock can be made there.
struct LockNameFault {
    QString what;
    bool cleared = false;
};
std::optional<LockNameFault> ClearLockName(const QString& path);

// Takes `lock` (made on `path`) within `waitMs` milliseconds, 0 taking it
// only when it is free now. Its name is cleared first; what was there is
// handed back in `fault`. A lock whose holder is alive is never taken from
// it: the system's lock on the file tells.
bool TakeLock(QLockFile& lock, const QString& path, int waitMs, std::optional<LockNameFault>* fault = nullptr);

// A program's single-copy lock. It is kept under two names, `path` and the
// name beside it: something that cannot be taken away (a folder someone keeps
// files in) may stand under either, before a copy starts or while it runs,
// and the other name still tells the next copy. Every copy takes each name it
// can, so no copy runs beside another whichever name each of them could use.
struct SingleCopyLock {
    enum class Result {
        Taken,         // held under every name that could be used
        HeldElsewhere, // another copy holds it: this one does not run
        NoName,        // neither name can be used: whether another copy runs cannot be told
    };
    Result result = Result::NoName;
    QString path, besidePath;
    // What stood under each name (cleared or not); none for a name that was free.
    std::optional<LockNameFault> fault, besideFault;
    // Held while the copy runs; released with this object.
    std::unique_ptr<QLockFile> lock, besideLock;
};
QString LockBeside(const QString& path);
SingleCopyLock TakeSingleCopyLock(const QString& path);

} // namespace lm
