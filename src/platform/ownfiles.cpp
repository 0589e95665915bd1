#include "platform/ownfiles.h"

#include "platform/scratchfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lm {

namespace {

int openFlags(QIODevice::OpenMode mode)
{
    const bool reads = mode & QIODevice::ReadOnly;
    const bool writes = mode & QIODevice::WriteOnly;
    int flags = O_NOFOLLOW | O_CLOEXEC;
    if (reads && writes)
        flags |= O_RDWR;
    else if (writes)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (!writes)
        return flags;
    if (!(mode & QIODevice::ExistingOnly))
        flags |= O_CREAT;
    if (mode & QIODevice::NewOnly)
        flags |= O_EXCL;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    else if ((mode & QIODevice::Truncate) || !reads)
        flags |= O_TRUNC;
    return flags;
}

// Opens without waiting: a pipe planted under the name would hold the open
// until someone came to its other end.
int openNow(const QByteArray& name, int flags)
{
    return ::open(name.constData(), flags | O_NONBLOCK, 0666);
}

// Closes `fd` unless it is a plain file (a folder, a pipe or a device under
// the name is no file of ours); a plain file is read and written as usual.
int plainOrClosed(int fd)
{
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The name a replacement of `fileName` is written under before it is renamed
// over it: hidden, and known to the next start's clearing.
QString scratchPrefix(const QString& fileName)
{
    return QLatin1Char('.') + fileName + QStringLiteral(".new-");
}

int lockFile(int fd)
{
    int rc = 0;
    do
        rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    // A file system without locks still takes the write.
    return rc != 0 && (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) ? 0 : rc;
}

// Whether `fd` is still the file named `name` (a clearing start may have
// removed the name meanwhile).
bool isNamedFile(int fd, const QByteArray& name)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

} // namespace

int OpenOwnFileForReading(const QString& path)
{
    return OpenOwnFileForReadingAt(AT_FDCWD, path);
}

int OpenOwnFileForReadingAt(int folder, const QString& name)
{
    if (name.isEmpty())
        return -1;
    return plainOrClosed(
        ::openat(folder, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

QByteArray ReadOwnFile(const QString& path, bool* ok)
{
    return ReadOwnFileAt(AT_FDCWD, path, ok);
}

QByteArray ReadOwnFileAt(int folder, const QString& name, bool* ok)
{
    const int fd = OpenOwnFileForReadingAt(folder, name);
    if (ok)
        *ok = fd >= 0;
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (ok)
            *ok = false;
        return {};
    }
    return file.readAll();
}

bool OpenOwnFile(QFile& file, QIODevice::OpenMode mode)
{
    const QString path = file.fileName();
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int flags = openFlags(mode);
    int fd = -1;
    // A link planted again between its removal and the open is taken away again.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        if (flags & (O_WRONLY | O_RDWR))
            RemoveLink(path);
        fd = openNow(name, flags);
        if (fd < 0 && errno != ELOOP)
            return false;
    }
    fd = plainOrClosed(fd);
    if (fd < 0)
        return false;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool ReplaceOwnFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    QByteArray scratch;
    int fd = -1;
    // A new name each try, made by this open alone; the file gets the
    // permissions any new file of the program gets. It is locked while it
    // lives, so the next start tells a write going on from a killed one's.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        scratch = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + scratchPrefix(info.fileName())
                                    + QString::number(QRandomGenerator::global()->generate(), 36));
        fd = ::open(scratch.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
        if (fd >= 0 && lockFile(fd) != 0) {
            ::unlink(scratch.constData());
            ::close(fd);
            return false;
        }
        // A start clearing the folder may have taken the name before the lock.
        if (fd >= 0 && !isNamedFile(fd, scratch)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    const auto fail = [&] {
        ::unlink(scratch.constData());
        ::close(fd);
        return false;
    };
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail();
        done += n;
    }
    if (::fsync(fd) != 0)
        return fail();
    // rename() takes the name itself: a link there is replaced, not followed.
    if (::rename(scratch.constData(), QFile::encodeName(path).constData()) != 0)
        return fail();
    ::close(fd);
    return true;
}

void RemoveStaleOwnFileScratch(const QString& folder)
{
    // The names scratchPrefix gives to the files ReplaceOwnFile is asked to
    // write (network.dat, the usage log, the new set's mark, the mail left
    // for the mail program, the forms installation's index and the print
    // forms and reports it installs), with their random ends.
    static const QRegularExpression scratchName(
        QStringLiteral("^\\.(network\\.dat|usage\\.dat|\\.filled|mail-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.eml"
                       "|(?i:forms\\.dat)|[^/]+\\.(?i:rpt|srt|irt|ort|yrt|smp|rep|rpx))"
                       "\\.new-[0-9a-z]{1,7}$"));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!scratchName.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        if (RemoveLink(path)) // a link under such a name goes as a link
            continue;
        const QByteArray native = QFile::encodeName(path);
        const int fd = plainOrClosed(openNow(native, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (fd < 0)
            continue;
        // Only a file whose write's lock is free is a killed write's; a live
        // one (here or on another computer) stays, as does one whose lock
        // cannot be asked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isNamedFile(fd, native))
            ::unlink(native.constData());
        ::close(fd);
    }
}

} // namespace lm
