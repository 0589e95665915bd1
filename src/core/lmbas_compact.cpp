// Database compaction. Each file gets a .bak copy first (SQLite's online
// backup, so the copy is a consistent database even if a file is in use),
// then is compacted in place by VACUUM, which either completes or leaves the
// file as it was. The first failure stops the run: nothing is ever deleted or
// renamed over a database.
#include "core/lmbas.h"

#include "platform/errorkit.h"

#include <QFile>
#include <sqlite3.h>

namespace lmbas {

namespace {

const char* const kCompacted[] = {"lotmark.mdb", "lotmark1.mdb", "amort.mdb", "credit.mdb"};

// The error numbers callers know for what SQLite reports.
int errorNumber(int sqliteCode)
{
    switch (sqliteCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return 3356;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return 3049;
    case SQLITE_FULL:
        return 61;
    case SQLITE_CANTOPEN:
        return 3051;
    default:
        return 3043;
    }
}

class Connection {
public:
    explicit Connection(const QString& path, bool create = false)
    {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        m_path = path;
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    int openCode() const { return m_rc; }

    [[noreturn]] void fail(int rc) const
    {
        QString text = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        lm::Raise(errorNumber(rc), text + QStringLiteral(" (") + m_path + QLatin1Char(')'),
                  QStringLiteral("Database"));
    }
    void check() const
    {
        if (m_rc != SQLITE_OK)
            fail(m_rc);
    }
    void exec(const char* sql) const
    {
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
    }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_OK;
    QString m_path;
};

// A complete copy of the database at `from` in the file `to`. The copy is
// written beside its place and renamed over it only when whole, so an old
// .bak survives a failed copy.
void backupTo(const QString& from, const QString& to)
{
    Connection source(from);
    source.check();
    // Reading the first page tells a file that is no database at once.
    source.exec("SELECT count(*) FROM sqlite_master");
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    {
        Connection target(partial, true);
        target.check();
        sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
        if (!backup)
            target.fail(sqlite3_errcode(target.handle()));
        const int step = sqlite3_backup_step(backup, -1);
        const int finish = sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE) {
            QFile::remove(partial);
            source.fail(step);
        }
        if (finish != SQLITE_OK) {
            QFile::remove(partial);
            target.fail(finish);
        }
    }
    QFile::remove(to);
    if (!QFile::rename(partial, to))
        lm::Raise(75, {}, QStringLiteral("Lotmark"));
}

// Runs one step under the error policy; Retry repeats it, any other answer
// stops the compaction.
bool step(const std::function<void()>& statement)
{
    for (;;) {
        try {
            statement();
            return true;
        } catch (const lm::RuntimeError& e) {
            if (lm::HandleError(e) != lm::ErrorAnswer::Retry)
                return false;
        }
    }
}

} // namespace

bool CompactDB(const QString& path)
{
    lm::ProcScope scope("LMBAS.BAS", "CompactDB");
    // No scratch file is needed any more; one left by an older run is removed.
    TempPath = DataPath + QStringLiteral("/temp.mdb");
    if (QFile::exists(TempPath))
        QFile::remove(TempPath);
    return step([&] {
        if (!FileExists(path))
            lm::Raise(3024, QStringLiteral("Could not find file '") + path + QLatin1Char('\''),
                      QStringLiteral("Database"));
        Connection db(path);
        db.check();
        sqlite3_busy_timeout(db.handle(), 0); // nobody else may be using the file now
        db.exec("VACUUM");
    });
}

bool CompactAll_Databases()
{
    lm::ProcScope scope("LMBAS.BAS", "CompactAll_Databases");
    if (UnloadInfoForms)
        UnloadInfoForms();
    bool ok = true;
    // Every copy is taken before anything is compacted. A missing file is
    // no failure: it is neither copied nor compacted.
    for (const char* name : kCompacted) {
        const QString path = DataPath + QLatin1Char('/') + QLatin1String(name);
        if (!FileExists(path))
            continue;
        QString bak = path;
        bak.replace(bak.size() - 3, 3, QStringLiteral("bak"));
        if (!step([&] { backupTo(path, bak); })) {
            ok = false;
            break;
        }
    }
    if (ok) {
        for (const char* name : kCompacted) {
            const QString path = DataPath + QLatin1Char('/') + QLatin1String(name);
            if (!FileExists(path))
                continue;
            if (!CompactDB(path)) {
                ok = false;
                break;
            }
        }
    }
    if (ok) {
        ok = step([] {
            Connection db(SysDBPath.isEmpty() ? DataPath + QStringLiteral("/lotmark1.mdb") : SysDBPath);
            db.check();
            db.exec("UPDATE [General] SET [CompactRuns] = '0' WHERE rowid = (SELECT min(rowid) FROM [General])");
        });
    }
    if (LoadInfoForm)
        LoadInfoForm();
    return ok;
}

} // namespace lmbas
