/*
 * Holds a folder open on a descriptor and does every lookup, read, removal and write relative to
 * that descriptor with the *at calls, so the folder's path is looked up only in reopen() and
 * make(). Each entry name first passes isEntryName, so a name with a slash or a dot entry is
 * refused before it reaches the system. entryStat looks at the entry itself, not a link's target,
 * and the kind it reports decides what read, removal and listing accept. namesIn lists the entries
 * for resolve() and plainFiles(). replaceFile writes a hidden scratch file in the folder and
 * renames it over the name, removing the scratch when any step fails.
 */
#include "platform/ownfolder.h"

#include "platform/ownfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lm {

namespace {

// Every name in the folder open on `fd`, read through a descriptor of its
// own so the folder's is never moved.
QStringList namesIn(int fd)
{
    QStringList names;
    if (fd < 0)
        return names;
    // Opening "." gives fdopendir a descriptor of its own, which closedir later closes; reading
    // through fd_ itself would move its offset and close it.
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    // fdopendir takes no ownership when it fails, so the descriptor is closed here.
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        // readdir also returns the "." and ".." entries, which are not entries of their own.
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
    return names;
}

// A name of an entry of the folder itself: no path that could lead out of it.
bool isEntryName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

// Fails when the folder is not open, the name is not a plain entry name, or nothing is under it.
// AT_SYMLINK_NOFOLLOW stats a link itself, so callers see S_ISLNK rather than the target's kind.
bool entryStat(int fd, const QString& name, struct stat& st)
{
    return fd >= 0 && isEntryName(name)
           && ::fstatat(fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

OwnFolder::OwnFolder(QString path, bool followLink) : path_(std::move(path)), followLink_(followLink)
{
    reopen();
}

OwnFolder::~OwnFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void OwnFolder::reopen()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (path_.isEmpty())
        return;
    // O_DIRECTORY makes the open fail on a file or pipe, and O_NONBLOCK keeps a pipe under the
    // name from blocking it. Without followLink_, O_NOFOLLOW makes a link there fail too.
    const int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (followLink_ ? 0 : O_NOFOLLOW);
    fd_ = ::open(QFile::encodeName(path_).constData(), flags);
}

bool OwnFolder::make()
{
    // mkdir's result is not checked: the reopen after it decides whether a folder of its own is
    // there.
    if (fd_ < 0 && !path_.isEmpty())
        ::mkdir(QFile::encodeName(path_).constData(), 0777); // never through a link: it fails on any name taken
    if (fd_ < 0)
        reopen();
    return isOpen();
}

bool OwnFolder::refused() const
{
    struct stat st {};
    // lstat sees the name itself, so a link (dangling too), a pipe or a file makes this true. When
    // nothing is there it is false, and make() can still create the folder.
    return fd_ < 0 && !path_.isEmpty() && ::lstat(QFile::encodeName(path_).constData(), &st) == 0
           && (!S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && !followLink_));
}

QString OwnFolder::resolve(const QString& name) const
{
    // The exact spelling wins, whatever kind of entry it is. For "FORM.DAT" in a folder holding
    // only "form.dat", the listing match gives "form.dat". Of two names differing only in case,
    // the one the listing returns first wins.
    if (holds(name))
        return name;
    for (const QString& entry : namesIn(fd_))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

bool OwnFolder::holds(const QString& name) const
{
    struct stat st {};
    return entryStat(fd_, name, st);
}

QByteArray OwnFolder::read(const QString& name, bool* ok) const
{
    if (fd_ < 0 || !isEntryName(name)) {
        if (ok)
            *ok = false;
        return {};
    }
    return ReadOwnFileAt(fd_, name, ok);
}

QStringList OwnFolder::plainFiles() const
{
    QStringList files;
    for (const QString& name : namesIn(fd_)) {
        struct stat st {};
        if (entryStat(fd_, name, st) && S_ISREG(st.st_mode))
            files << name;
    }
    return files;
}

bool OwnFolder::removePlainFile(const QString& name) const
{
    struct stat st {};
    if (!entryStat(fd_, name, st) || !S_ISREG(st.st_mode))
        return false;
    // By the folder's descriptor: whatever became of the folder's name since
    // it was opened, nothing outside this folder is reached.
    return ::unlinkat(fd_, QFile::encodeName(name).constData(), 0) == 0;
}

bool OwnFolder::removeEntry(const QString& name) const
{
    struct stat st {};
    if (!entryStat(fd_, name, st) || S_ISDIR(st.st_mode))
        return false;
    return ::unlinkat(fd_, QFile::encodeName(name).constData(), 0) == 0;
}

int OwnFolder::openForReading(const QString& name) const
{
    if (fd_ < 0 || !isEntryName(name))
        return -1;
    return OpenOwnFileForReadingAt(fd_, name);
}

bool OwnFolder::replaceFile(const QString& name, const QByteArray& bytes) const
{
    if (fd_ < 0 || !isEntryName(name))
        return false;
    QByteArray scratch;
    int fd = -1;
    // Sixteen random names at most. O_EXCL fails with EEXIST on any existing entry, a link
    // included, so such a name is passed over; any other error ends the call. For "forms.dat" the
    // scratch is ".forms.dat.new-" plus a base-36 number.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        scratch = QFile::encodeName(QLatin1Char('.') + name + QStringLiteral(".new-")
                                    + QString::number(QRandomGenerator::global()->generate(), 36));
        fd = ::openat(fd_, scratch.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    qsizetype done = 0;
    bool ok = true;
    // write() may take fewer bytes than asked, so the loop resumes at `done`. EINTR retries, and a
    // zero or negative result ends with failure.
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    // fsync before the rename, so the name comes to point at bytes already on disk.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    // renameat() takes the name itself: a link there is replaced, not followed.
    if (ok && ::renameat(fd_, scratch.constData(), fd_, QFile::encodeName(name).constData()) == 0)
        return true;
    ::unlinkat(fd_, scratch.constData(), 0);
    return false;
}

} // namespace lm
