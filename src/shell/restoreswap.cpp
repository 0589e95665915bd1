#include "shell/restoreswap.h"

#include "platform/clock.h"
#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/files.h"
#include "platform/lockname.h"
#include "platform/ownfiles.h"
#include "platform/scratchfiles.h"
#include "shell/backupengine.h"
#include "shell/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace maint {

namespace {

const char kAside[] = ".restore-old";
const char kMarker[] = ".restore-swap";        // swap under way: roll back
const char kMarkerNew[] = ".restore-swap.new"; // being written: nothing moved yet
const char kCommitted[] = ".restore-done";     // every new file in place: finish
const char kHeader[] = "LOTMARK RESTORE SWAP 1";
const char kStaging[] = ".restore";
const char kStagingLock[] = ".restore.lck";

std::function<void()>& stepHook()
{
    static std::function<void()> hook;
    return hook;
}

void step()
{
    if (stepHook())
        stepHook()();
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool renameFile(const QString& from, const QString& to)
{
    step();
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

bool unlinkFile(const QString& path)
{
    step();
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT;
}

// A second name for the old file, so its live name never goes missing:
// the new file then replaces it in one rename. Where the folder's file
// system has no links, the old file is moved aside instead.
bool keepAside(const QString& live, const QString& aside)
{
    step();
    if (::link(native(live).constData(), native(aside).constData()) == 0)
        return true;
    return renameFile(live, aside);
}

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

// A marker of the swap's own: a link under its name is never taken for one.
bool isMarker(const QString& path)
{
    return lm::IsOwnFile(path);
}

// A link planted under a name of the swap (the folder is shared) would send
// its walks, moves and deletes elsewhere: it goes, as a link, before any.
void removePlantedLinks(const QString& dataFolder)
{
    const QDir data(dataFolder);
    for (const char* name : {kAside, kMarker, kMarkerNew, kCommitted, kStaging, kStagingLock})
        lm::RemoveLink(data.filePath(QString::fromLatin1(name)));
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Puts an old file back over its live name; when both names are one file
// (the swap stopped between the link and the rename) the spare name goes.
bool putBack(const QString& aside, const QString& live)
{
    if (sameFile(aside, live))
        return unlinkFile(aside);
    return renameFile(aside, live);
}

// One move of the swap: the live file (a name in the data folder) goes to
// `aside` (empty when there was no live file) and the staged file `staged`
// (empty for a journal) takes its name.
struct Move {
    QString live, aside, staged;
};

// A lock on the marker tells a swap under way from one cut short: the
// restoring program holds it for the whole swap, and a kill frees it.
class MarkerLock {
public:
    // Takes the lock of an existing marker; false when another program has it.
    bool take(const QString& path)
    {
        m_fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0)
            return errno == ENOENT;
        return ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    // Writes a new marker, locked from its first byte.
    bool create(const QString& path, const QByteArray& text)
    {
        m_fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
            return false;
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
            if (n <= 0)
                return false;
            done += n;
        }
        return ::fsync(m_fd) == 0;
    }
    ~MarkerLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
};

QByteArray markerText(const QList<Move>& moves)
{
    QByteArray text = QByteArray(kHeader) + '\n';
    for (const Move& m : moves)
        text += (m.live + QLatin1Char('\t') + m.aside + QLatin1Char('\t') + m.staged + QLatin1Char('\n')).toUtf8();
    return text;
}

// The moves of a marker; a line naming anything but a bare file name is
// left out, so a marker can never move a file out of the folder.
QList<Move> readMarker(const QString& path, bool* ok)
{
    QList<Move> moves;
    const QList<QByteArray> lines = lm::ReadOwnFile(path, ok).split('\n');
    if (!*ok)
        return moves;
    *ok = !lines.isEmpty() && lines.first() == kHeader;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = QString::fromUtf8(lines[i]).split(QLatin1Char('\t'));
        if (parts.size() != 3 || !IsPlainEntryName(parts[0]))
            continue;
        const Move m{parts[0], parts[1], parts[2]};
        if ((!m.aside.isEmpty() && !IsPlainEntryName(m.aside)) || (!m.staged.isEmpty() && !IsPlainEntryName(m.staged)))
            continue;
        moves.append(m);
    }
    return moves;
}

// This program's own connection to a file about to move would go on with
// the wrong one.
void closeOwnConnection(const QString& path)
{
    if (const lm::DatabasePtr open = lm::Database::find(path))
        open->close();
}

// Puts every old file back in its place and removes every new file that had
// no old one, last move first. Safe to run again after a kill: a move
// already undone finds nothing to do.
bool undo(const QString& dataFolder, const QList<Move>& moves)
{
    const QDir data(dataFolder);
    const QDir aside(data.filePath(QString::fromLatin1(kAside)));
    bool ok = true;
    for (auto it = moves.crbegin(); it != moves.crend(); ++it) {
        const QString live = data.filePath(it->live);
        closeOwnConnection(live);
        if (!it->aside.isEmpty()) {
            if (isFile(aside.filePath(it->aside)) && !putBack(aside.filePath(it->aside), live))
                ok = false;
        } else if (!it->staged.isEmpty() && isFile(live) && !unlinkFile(live)) {
            ok = false;
        }
    }
    return ok;
}

// Files aside with no marker (a release that kept none): each goes back
// over its live namesake, as that release's own roll-back did.
bool putBackUnmarked(const QString& dataFolder)
{
    const QDir aside(QDir(dataFolder).filePath(QString::fromLatin1(kAside)));
    bool ok = true;
    for (const QString& name : aside.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Only what a swap put aside goes back: a link planted there goes as a link.
        if (!IsPlainEntryName(name) || lm::RemoveLink(aside.filePath(name)))
            continue;
        const QString found = lm::ResolveFileCI(dataFolder, name);
        const QString live = isFile(found) ? found : QDir(dataFolder).filePath(name);
        closeOwnConnection(live);
        if (!putBack(aside.filePath(name), live))
            ok = false;
    }
    return ok;
}

// The old files of a committed swap are cleared away, then the marker.
bool clearAside(const QString& dataFolder)
{
    QDir aside(QDir(dataFolder).filePath(QString::fromLatin1(kAside)));
    bool ok = true;
    for (const QString& name : aside.entryList(QDir::Files | QDir::Hidden | QDir::System))
        ok = unlinkFile(aside.filePath(name)) && ok;
    if (ok)
        QDir(dataFolder).rmdir(QString::fromLatin1(kAside));
    return ok;
}

// The staging folder of a restore cut short: nothing in it is needed once
// the swap is settled. One a live restore holds (its lock taken) stays.
void removeStaleStaging(const QString& dataFolder)
{
    const QDir data(dataFolder);
    const QString staging = data.filePath(QString::fromLatin1(kStaging));
    const QByteArray lock = native(data.filePath(QString::fromLatin1(kStagingLock)));
    const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && !lm::IsOwnFolder(staging))
        return;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    lm::RemoveScratch(staging);
    if (fd >= 0) {
        ::unlink(lock.constData());
        ::close(fd);
    }
}

} // namespace

QString StagingFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(kStaging));
}

StagingLock::StagingLock(const QString& dataFolder, int waitMs)
    : m_path(QDir(dataFolder).filePath(QString::fromLatin1(kStagingLock)))
{
    const std::int64_t until = lm::clock().monotonicMs() + waitMs;
    // A pipe, a link or an empty folder under the name goes; what cannot be
    // taken away (a folder someone keeps files in) holds every restore back,
    // as a restore without the lock could run beside another one.
    if (const std::optional<lm::LockNameFault> fault = lm::ClearLockName(m_path); fault && !fault->cleared) {
        m_unusable = fault->what;
        return;
    }
    // The lock counts only on the file still under its name: a holder that
    // was done removed it, and the lock is then taken again on a new one.
    for (int attempt = 0; attempt < 5;) {
        lm::RemoveLink(m_path);
        const int fd = ::open(native(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            ++attempt;
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            // A file system without locks has no other restore to tell.
            if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) {
                m_fd = fd;
                return;
            }
            ::close(fd);
            if (error != EWOULDBLOCK && error != EINTR) {
                ++attempt;
                continue;
            }
            if (lm::clock().monotonicMs() >= until) {
                m_heldElsewhere = true;
                return;
            }
            lm::clock().sleepMs(50);
            continue;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(native(m_path).constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev) {
            m_fd = fd;
            return;
        }
        ::close(fd);
        ++attempt;
    }
    m_unusable = lm::NotPlainFile(m_path, false);
    if (m_unusable.isEmpty())
        m_unusable = QStringLiteral("a file that could not be opened and locked");
}

StagingLock::~StagingLock()
{
    if (m_fd < 0)
        return;
    ::unlink(native(m_path).constData());
    ::close(m_fd);
}

void SetSwapStepHook(std::function<void()> hook)
{
    stepHook() = std::move(hook);
}

SwapRecovery FinishInterruptedRestore(const QString& dataFolder)
{
    if (dataFolder.isEmpty() || !QDir(dataFolder).exists())
        return SwapRecovery::Nothing;
    removePlantedLinks(dataFolder);
    const QDir data(dataFolder);
    const QString committed = data.filePath(QString::fromLatin1(kCommitted));
    const QString marker = data.filePath(QString::fromLatin1(kMarker));
    const QString markerNew = data.filePath(QString::fromLatin1(kMarkerNew));

    if (isMarker(committed)) {
        MarkerLock lock;
        if (!lock.take(committed))
            return SwapRecovery::Busy;
        if (!clearAside(dataFolder) || !unlinkFile(committed))
            return SwapRecovery::Failed;
        lm::SyncToDisk(dataFolder);
        removeStaleStaging(dataFolder);
        return SwapRecovery::Finished;
    }
    SwapRecovery result = SwapRecovery::Nothing;
    if (isMarker(marker)) {
        MarkerLock lock;
        if (!lock.take(marker))
            return SwapRecovery::Busy;
        bool ok = false;
        const QList<Move> moves = readMarker(marker, &ok);
        // An unreadable marker still leaves the old files aside: they go back below.
        if (ok && !undo(dataFolder, moves))
            return SwapRecovery::Failed;
        result = SwapRecovery::RolledBack;
    }
    if (isMarker(markerNew)) {
        MarkerLock lock;
        if (!lock.take(markerNew))
            return SwapRecovery::Busy;
    }
    const QDir aside(data.filePath(QString::fromLatin1(kAside)));
    if (lm::IsOwnFolder(aside.path()) && !aside.isEmpty(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!putBackUnmarked(dataFolder))
            return SwapRecovery::Failed;
        result = SwapRecovery::RolledBack;
    }
    lm::SyncToDisk(dataFolder);
    // Only once every old file is back does the marker go.
    if ((isMarker(marker) && !unlinkFile(marker)) || (isMarker(markerNew) && !unlinkFile(markerNew)))
        return SwapRecovery::Failed;
    data.rmdir(QString::fromLatin1(kAside));
    lm::SyncToDisk(dataFolder);
    removeStaleStaging(dataFolder);
    return result;
}

bool SwapIntoDataFolder(const QString& dataFolder, const QString& staging, const QStringList& names)
{
    const QDir data(dataFolder);
    const QDir aside(data.filePath(QString::fromLatin1(kAside)));
    const QDir staged(staging);
    removePlantedLinks(dataFolder);
    if (!QDir().mkpath(aside.path()) || !lm::IsOwnFolder(aside.path()))
        return false;

    QList<Move> moves;
    for (const QString& name : names) {
        const QString found = lm::ResolveFileCI(dataFolder, name);
        const bool hadOld = isFile(found);
        const QString live = hadOld ? QFileInfo(found).fileName() : name;
        if (BackupDatabases().contains(name, Qt::CaseInsensitive)) {
            // A journal left by a crash belongs to the old file, not the new one.
            for (const char* suffix : {"-journal", "-wal"}) {
                const QString journal = live + QLatin1String(suffix);
                if (isFile(data.filePath(journal)))
                    moves.append({journal, name + QLatin1String(suffix), QString()});
            }
        }
        moves.append({live, hadOld ? name : QString(), name});
    }

    MarkerLock lock;
    const QString marker = data.filePath(QString::fromLatin1(kMarker));
    const QString markerNew = data.filePath(QString::fromLatin1(kMarkerNew));
    if (!lock.create(markerNew, markerText(moves)) || !renameFile(markerNew, marker)) {
        unlinkFile(markerNew);
        return false;
    }
    lm::SyncToDisk(dataFolder);

    bool ok = true;
    for (const Move& m : moves) {
        const QString live = data.filePath(m.live);
        closeOwnConnection(live);
        const bool replaced = !m.staged.isEmpty();
        if (!m.aside.isEmpty()
            && !(replaced ? keepAside(live, aside.filePath(m.aside)) : renameFile(live, aside.filePath(m.aside)))) {
            ok = false;
            break;
        }
        if (!m.staged.isEmpty() && !renameFile(staged.filePath(m.staged), live)) {
            ok = false;
            break;
        }
    }
    lm::SyncToDisk(aside.path());
    lm::SyncToDisk(dataFolder);
    if (!ok) {
        // A move that cannot be undone here leaves the marker for the next start.
        if (undo(dataFolder, moves)) {
            lm::SyncToDisk(dataFolder);
            unlinkFile(marker);
            data.rmdir(QString::fromLatin1(kAside));
        }
        return false;
    }

    // The commit: from here on the restored set stays.
    const QString committed = data.filePath(QString::fromLatin1(kCommitted));
    if (!renameFile(marker, committed)) {
        if (undo(dataFolder, moves)) {
            lm::SyncToDisk(dataFolder);
            unlinkFile(marker);
            data.rmdir(QString::fromLatin1(kAside));
        }
        return false;
    }
    lm::SyncToDisk(dataFolder);
    if (clearAside(dataFolder))
        unlinkFile(committed);
    lm::SyncToDisk(dataFolder);
    return true;
}

} // namespace maint
