#include "platform/db/backup.h"

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace lm {

void BackupDatabaseFile(const QString& from, const QString& to)
{
    const DatabasePtr source = Database::open(from);
    // Reading the first page tells a file that is no database at once.
    source->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    {
        const DatabasePtr target = Database::open(partial, Database::OpenMode::Create);
        sqlite3_backup* backup = sqlite3_backup_init(target->handle(), "main", source->handle(), "main");
        if (!backup) {
            const int rc = sqlite3_errcode(target->handle());
            target->close();
            QFile::remove(partial);
            throwSqliteError(nullptr, rc, to);
        }
        const int step = sqlite3_backup_step(backup, -1);
        const int finish = sqlite3_backup_finish(backup);
        target->close();
        if (step != SQLITE_DONE || finish != SQLITE_OK) {
            QFile::remove(partial);
            throwSqliteError(nullptr, step != SQLITE_DONE ? step : finish, from);
        }
    }
    // rename(2) replaces the old copy in one step, so a failure leaves it whole.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(partial);
        Raise(75);
    }
    SyncToDisk(QFileInfo(to).absolutePath());
}

void VacuumInto(Database& db, const QString& to)
{
    db.execute(QStringLiteral("VACUUM INTO ?"), {QFileInfo(to).absoluteFilePath()});
    if (!SyncToDisk(to))
        Raise(75, QStringLiteral("Path/File access error: '%1'").arg(to));
}

bool PassesIntegrityCheck(Database& db, bool quick)
{
    try {
        // SQLite finds nothing wrong with a file of no pages at all (an empty
        // file): it holds no database either.
        if (db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() == 0)
            return false;
        return db.scalar(quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check"))
                   .toString()
               == u"ok";
    } catch (const RuntimeError& e) {
        if (e.number() == dbErrDamaged)
            return false;
        throw;
    }
}

bool SyncToDisk(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace lm
