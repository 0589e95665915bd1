#include "platform/db/backup.h"

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/superjournal.h"
#include "platform/errorkit.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace lm {

namespace {

// A connection of its own for the snapshot: the program's shared ones are
// never left with files attached.
struct SnapshotConnection {
    sqlite3* db = nullptr;
    ~SnapshotConnection()
    {
        if (db) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
    }
    int exec(const QString& sql) const { return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }
};

// The usual wait for another workstation's lock, five seconds, but looked at
// every millisecond: a workstation that saves again and again leaves only a
// few milliseconds between its saves, which SQLite's own wait, sleeping up to
// a tenth of a second at a time, keeps missing.
int waitForLock(void* started, int tries)
{
    auto* clock = static_cast<QElapsedTimer*>(started);
    if (tries == 0)
        clock->start();
    if (clock->elapsed() >= 5000)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// Copies the schema `schema` of `source` into the file `to`, written beside it
// and renamed over it in one step when whole, so a failure leaves the old copy.
// A copy that is only read again by this run (`scratch`) is not flushed to
// the disk: a crash takes the run and its use of the copy with it.
void copySchema(sqlite3* source, const QString& schema, const QString& from, const QString& to, bool scratch = false)
{
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    {
        const DatabasePtr target = Database::open(partial, Database::OpenMode::Create);
        if (scratch)
            target->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
        sqlite3_backup* backup =
            sqlite3_backup_init(target->handle(), "main", source, schema.toUtf8().constData());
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
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(partial);
        Raise(75);
    }
    if (!scratch)
        SyncToDisk(QFileInfo(to).absolutePath());
}

// A read of `from` that failed: a file beside it that is no plain file (a
// pipe planted as its journal meanwhile) is named as a damaged set.
[[noreturn]] void throwReadError(int code, const QString& from)
{
    Database::refuseDamagedSet(Database::resolvePath(from), from);
    throwSqliteError(nullptr, code, from);
}

} // namespace

void BackupDatabaseFile(const QString& from, const QString& to)
{
    const DatabasePtr source = Database::open(from);
    // Reading the first page tells a file that is no database at once.
    source->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    copySchema(source->handle(), QStringLiteral("main"), from, to);
}

void BackupDatabaseFiles(const QList<BackupPair>& files,
                         const std::function<bool(const BackupPair&, const RuntimeError&)>& skip)
{
    const auto failed = [&skip](const BackupPair& file, const RuntimeError& e) {
        if (!skip || !skip(file, e))
            throw e;
    };
    QElapsedTimer waiting; // outlives the connection that waits with it
    SnapshotConnection source;
    InstallJournalVfs(); // no open of a file beside one of them waits
    if (sqlite3_open_v2(":memory:", &source.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throwSqliteError(nullptr, SQLITE_CANTOPEN, QStringLiteral(":memory:"));
    sqlite3_extended_result_codes(source.db, 1);
    sqlite3_busy_handler(source.db, waitForLock, &waiting);
    sqlite3_limit(source.db, SQLITE_LIMIT_ATTACHED, 10);
    // Each file is attached and read once on its own first: one that is no
    // database, or is damaged, is told apart before the snapshot starts.
    QList<std::pair<BackupPair, QString>> attached;
    for (const BackupPair& file : files) {
        const QString schema = QStringLiteral("f%1").arg(attached.size());
        try {
            if (!QFileInfo(file.from).isFile())
                throwDbError(dbErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(file.from));
            Database::refuseDamagedSet(Database::resolvePath(file.from), file.from);
            sqlite3_stmt* attach = nullptr;
            sqlite3_prepare_v2(source.db, "ATTACH DATABASE ? AS ?", -1, &attach, nullptr);
            const QByteArray path = QFile::encodeName(Database::resolvePath(file.from));
            const QByteArray name = schema.toUtf8();
            sqlite3_bind_text(attach, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(attach, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(attach);
            sqlite3_finalize(attach);
            if (rc != SQLITE_DONE)
                throwReadError(sqlite3_extended_errcode(source.db), file.from);
            const int read = source.exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(schema));
            if (read != SQLITE_OK) {
                const int code = sqlite3_extended_errcode(source.db);
                source.exec(QStringLiteral("DETACH DATABASE %1").arg(schema));
                throwReadError(code, file.from);
            }
            attached.append({file, schema});
        } catch (const RuntimeError& e) {
            failed(file, e);
        }
    }
    // One read transaction over every file: each is read at the same moment.
    if (source.exec(QStringLiteral("BEGIN")) != SQLITE_OK)
        throwSqliteError(source.db, sqlite3_extended_errcode(source.db), QStringLiteral("BEGIN"));
    for (const auto& [file, schema] : attached) {
        if (source.exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(schema)) != SQLITE_OK) {
            const int code = sqlite3_extended_errcode(source.db);
            // A lock another program holds would only wait here: the whole
            // snapshot starts again later, not part of it.
            if ((code & 0xff) == SQLITE_BUSY)
                throwSqliteError(nullptr, code, file.from);
            try {
                throwReadError(code, file.from);
            } catch (const RuntimeError& e) {
                failed(file, e);
            }
        }
    }
    for (const auto& [file, schema] : attached) {
        try {
            copySchema(source.db, schema, file.from, file.to, /*scratch=*/true);
        } catch (const RuntimeError& e) {
            failed(file, e);
        }
    }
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

QString QuickCheckFault(const QString& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool whole = false;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            if (rc == SQLITE_ROW) {
                // One row "ok", or a row for each fault found.
                const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
                whole = first && std::strcmp(first, "ok") == 0;
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(check);
    }
    const QString fault = whole ? QString()
        : rc == SQLITE_OK || (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB
        ? QStringLiteral("the file is damaged")
        : QStringLiteral("the file cannot be read (%1)").arg(QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_close_v2(db);
    return fault;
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
