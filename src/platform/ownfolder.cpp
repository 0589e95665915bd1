#include "platform/ownfolder.h"

#include "platform/ownfiles.h"

#include <QFile>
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
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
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
    const int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (followLink_ ? 0 : O_NOFOLLOW);
    fd_ = ::open(QFile::encodeName(path_).constData(), flags);
}

QString OwnFolder::resolve(const QString& name) const
{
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

} // namespace lm
