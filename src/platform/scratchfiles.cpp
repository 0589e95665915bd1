/*
 * Looks at names in a shared folder with lstat, so a symbolic link is seen as itself and never
 * followed, and removes such names without passing through a link. Every test shares statOf, which
 * treats an empty path as absent.
 */
#include "platform/scratchfiles.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace lm {

namespace {

bool statOf(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

bool IsLink(const QString& path)
{
    struct stat st {};
    return statOf(path, st) && S_ISLNK(st.st_mode);
}

bool RemoveLink(const QString& path)
{
    return IsLink(path) && ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool IsOwnFolder(const QString& path)
{
    struct stat st {};
    return statOf(path, st) && S_ISDIR(st.st_mode);
}

bool IsOwnFile(const QString& path)
{
    struct stat st {};
    return statOf(path, st) && S_ISREG(st.st_mode);
}

bool RemoveScratch(const QString& path)
{
    struct stat st {};
    // A name already absent counts as removed; any other lstat failure returns false.
    if (!statOf(path, st))
        return errno == ENOENT;
    // QDir's walk removes the links inside a folder as links; only the name
    // itself would be followed.
    if (!S_ISDIR(st.st_mode))
        return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
    return QDir(path).removeRecursively();
}

} // namespace lm
