#include "platform/db/database.h"
#include "platform/db/rollbackwatch.h"
#include "platform/db/cells.h"
#include "platform/db/search.h"
#include "platform/db/shutfiles.h"
#include "platform/db/superjournal.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <sqlite3.h>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lm {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kMaxIdleStatements = 64;

// The registry of open connections, keyed by the canonical file path.
QMutex registryMutex;
std::map<QString, std::weak_ptr<Database>>& registry()
{
    static std::map<QString, std::weak_ptr<Database>> r;
    return r;
}

QString registryKey(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// Whether the descriptor `fd` is still the file named `path`.
bool isNamedFile(int fd, const QByteArray& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

int flockRetrying(int fd, int operation)
{
    int rc;
    do
        rc = ::flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// Opens the lock file `name` as it stands, neither following a link nor
// waiting on a pipe: a link under the name goes as a link, a missing file is
// made (when `create`) by an exclusive create as a plain file of its own.
// -1 when there is none to be had; throws when something else is there.
int openLockFile(const QByteArray& name, bool create)
{
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = ::open(name.constData(), kFlags);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(name.constData(), kFlags | O_CREAT | O_EXCL, 0666);
            if (fd < 0 && errno == EEXIST)
                continue; // made meanwhile by another program: open that one
        }
        if (fd < 0 && errno == ELOOP) {
            struct stat st {};
            if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
                ::unlink(name.constData());
            continue;
        }
        if (fd < 0)
            return -1;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throwDbError(dbErrDamaged, QStringLiteral("The lock file '%1' is not a plain file.")
                                           .arg(QFile::decodeName(name)));
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    return -1;
}

// A descriptor holding a shared lock on the lock file, or -1 when none can be
// had (a read-only folder without one, a file system without locks). The
// last connection to close removes the lock file while it holds it alone, so
// a file locked just after it was removed is not the one others see: it is
// opened again.
int takeSharedLock(const QString& lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = openLockFile(name, true);
        if (fd < 0)
            return -1;
        if (flockRetrying(fd, LOCK_SH) != 0) {
            ::close(fd);
            return -1;
        }
        if (isNamedFile(fd, name))
            return fd;
        ::close(fd);
    }
    return -1;
}

// Back to the shared lock after an exclusive one was asked for. Changing a
// lock lets go of the old one first, and meanwhile the last other connection
// may have closed and removed the lock file: then a new one is taken.
int resumeSharedLock(int fd, const QString& lockPath)
{
    if (flockRetrying(fd, LOCK_SH) == 0 && isNamedFile(fd, QFile::encodeName(lockPath)))
        return fd;
    ::close(fd);
    return takeSharedLock(lockPath);
}

void releaseLock(int fd, const QString& lockPath)
{
    // Alone on the file: remove it while still holding it (see takeSharedLock).
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(QFile::encodeName(lockPath).constData());
    ::close(fd);
}

void throwInUse(const QString& path)
{
    throwDbError(dbErrInUse, QStringLiteral("The database '%1' is in use by another user.").arg(path));
}

// Equipment lists keep their fixed order by this rule: letters compare without
// case and hyphens do not count ("4-WHEEL DRIVE" sorts as "4WHEEL DRIVE").
int compareNoHyphen(void*, int len1, const void* p1, int len2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    int i = 0, j = 0;
    for (;;) {
        while (i < len1 && a[i] == '-')
            ++i;
        while (j < len2 && b[j] == '-')
            ++j;
        if (i == len1 || j == len2)
            return (i == len1 ? 0 : 1) - (j == len2 ? 0 : 1);
        const int ca = std::tolower(a[i]), cb = std::tolower(b[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
}

} // namespace

// ---- Statement -----------------------------------------------------------

Statement::Statement(Database* db, sqlite3_stmt* stmt, const QString& sql, bool cached)
    : m_db(db), m_stmt(stmt), m_sql(sql), m_cached(cached)
{
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)), m_cached(other.m_cached),
      m_types(std::move(other.m_types)), m_typesRead(other.m_typesRead)
{
    other.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (m_stmt)
        m_db->release(m_stmt, m_sql, m_cached);
}

void Statement::bind(const QVariantList& params)
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != params.size())
        throwDbError(dbErrUnknownName,
                     QStringLiteral("Too few parameters. Expected %1, got %2.").arg(expected).arg(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bindValue(m_stmt, i + 1, params.at(i));
}

bool Statement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // SQLite counts COMMIT as read-only, yet a commit that fails is a change
    // that did not reach the file.
    const bool writes = !sqlite3_stmt_readonly(m_stmt) || m_sql.startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive);
    try {
        m_db->fail(rc, m_sql);
    } catch (DbError& e) {
        if (writes)
            e.markDuringWrite();
        throw;
    }
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Statement::columnName(int col) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, col)); }

int Statement::columnType(int col) const
{
    if (!m_typesRead) {
        const int n = columnCount();
        m_types.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            m_types[size_t(i)] = parseDeclaredType(sqlite3_column_decltype(m_stmt, i)).type;
        m_typesRead = true;
    }
    return col >= 0 && size_t(col) < m_types.size() ? m_types[size_t(col)] : 0;
}

QVariant Statement::value(int col) const { return columnValue(m_stmt, col, columnType(col)); }

// ---- QueryResult ------------------------------------------------------------

int QueryResult::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant QueryResult::value(size_t row, const QString& column) const
{
    const int c = columnIndex(column);
    if (c < 0 || row >= rows.size())
        return {};
    return rows[row].at(c);
}

// ---- Database ---------------------------------------------------------------

Database::Database(const QString& path, sqlite3* db) : m_path(path), m_db(db) {}

Database::~Database() { close(); }

QString Database::resolvePath(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.absoluteFilePath();
    // Walk from the root, taking each component as it exists or, failing that,
    // the one entry of the folder that matches it without regard to case.
    const QString abs = QDir::cleanPath(fi.absoluteFilePath());
    const QStringList parts = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        QDir dir(current);
        QString next = dir.filePath(part);
        if (!QFileInfo::exists(next)) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    next = dir.filePath(e);
                    break;
                }
            }
        }
        current = next;
    }
    return current;
}

DatabasePtr Database::find(const QString& path)
{
    const QString key = registryKey(resolvePath(path));
    QMutexLocker lock(&registryMutex);
    auto it = registry().find(key);
    if (it == registry().end())
        return nullptr;
    DatabasePtr db = it->second.lock();
    return db && db->isOpen() ? db : nullptr;
}

DatabasePtr Database::open(const QString& path, OpenMode mode)
{
    const QString resolved = resolvePath(path);
    const QFileInfo fi(resolved);
    if (!fi.dir().exists())
        throwDbError(dbErrFolderNotFound, QStringLiteral("'%1' isn't a valid path.").arg(path));
    if (mode == OpenMode::Existing && !fi.exists())
        throwDbError(dbErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));

    if (DatabasePtr db = find(resolved))
        return db;
    refuseDamagedSet(resolved, path);

    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray file = QFile::encodeName(resolved);
    InstallJournalVfs(); // two-file writes settle whole from any path
    int rc = sqlite3_open_v2(file.constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(handle);
        throwSqliteError(nullptr, rc, path);
    }
    // Keyed by the real path once the file exists, so a file made through a
    // linked folder is found again under any of its names.
    const QString key = registryKey(resolved);
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    sqlite3_create_collation(handle, "NOHYPHEN", SQLITE_UTF8, nullptr, compareNoHyphen);
    RegisterCaseFold(handle);
    RegisterCells(handle);

    DatabasePtr db(new Database(key, handle));
    db->m_lockPath = lockFilePath(resolved);
    db->m_lockFd = takeSharedLock(db->m_lockPath);
    // The first read of the schema tells a damaged file or a file that is no
    // database; the pragmas keep the default rollback journal (the folder may
    // be shared over the network) and full syncs.
    db->executeScript(QStringLiteral("PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE;"));
    db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));

    QMutexLocker lock(&registryMutex);
    auto& reg = registry();
    if (auto it = reg.find(key); it != reg.end()) {
        // Another caller opened it meanwhile: share that one.
        if (DatabasePtr first = it->second.lock(); first && first->isOpen()) {
            lock.unlock();
            db->m_path.clear();
            return first;
        }
    }
    reg[key] = db;
    return db;
}

void Database::close()
{
    if (!m_db)
        return;
    for (sqlite3_stmt* s : std::as_const(m_idle))
        sqlite3_finalize(s);
    m_idle.clear();
    m_tableDefs.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
    ForgetTransactions(*this);
    if (m_lockFd >= 0)
        releaseLock(m_lockFd, m_lockPath);
    m_lockFd = -1;
    if (m_path.isEmpty())
        return;
    DatabasePtr other; // released after the lock, as it may be the last owner
    QMutexLocker lock(&registryMutex);
    auto& reg = registry();
    if (auto it = reg.find(m_path); it != reg.end()) {
        other = it->second.lock();
        if (!other || other.get() == this)
            reg.erase(it);
    }
    lock.unlock();
}

void Database::checkOpen() const
{
    if (!m_db)
        throwDbError(dbErrClosed, QStringLiteral("Object invalid or no longer set."));
}

sqlite3* Database::handle() const
{
    checkOpen();
    return m_db;
}

void Database::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(handle(), milliseconds); }

QString Database::lockFilePath(const QString& path)
{
    const QFileInfo fi(path);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".lck");
}

QString Database::companionFault(const QString& path)
{
    const QString lock = lockFilePath(path);
    QStringList names{lock};
    // SQLite keeps its journal beside the file a link leads to.
    QStringList files{path};
    if (const QString real = QFileInfo(path).canonicalFilePath(); !real.isEmpty() && real != path)
        files << real;
    for (const QString& file : std::as_const(files))
        names << file + QStringLiteral("-journal") << file + QStringLiteral("-wal") << file + QStringLiteral("-shm");
    for (const QString& name : std::as_const(names)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0 || S_ISREG(st.st_mode))
            continue;
        if (name == lock && S_ISLNK(st.st_mode))
            continue;
        return QStringLiteral("the file %1 beside it is not a plain file").arg(QFileInfo(name).fileName());
    }
    return {};
}

void Database::refuseDamagedSet(const QString& resolved, const QString& shown)
{
    if (const QString fault = companionFault(resolved); !fault.isEmpty())
        throwDbError(dbErrDamaged, QStringLiteral("The database '%1' cannot be opened: %2.").arg(shown, fault));
}

bool Database::othersHaveOpen()
{
    checkOpen();
    if (m_lockFd < 0) {
        // No lock file could be made (a read-only folder): nobody holds one.
        // One that is there but cannot be locked (another user's, unreadable
        // here) tells nothing of who has the file open: counted as others.
        struct stat st {};
        return ::lstat(QFile::encodeName(m_lockPath).constData(), &st) == 0;
    }
    // An idle program holds no lock of SQLite's, but it does hold its shared
    // lock on the lock file for as long as it has the database open.
    const bool alone = flockRetrying(m_lockFd, LOCK_EX | LOCK_NB) == 0;
    const bool refused = !alone && errno == EWOULDBLOCK;
    m_lockFd = resumeSharedLock(m_lockFd, m_lockPath);
    return refused;
}

void Database::requireSoleUse()
{
    if (othersHaveOpen())
        throwInUse(m_path);
}

void Database::requireSoleUse(const QString& path)
{
    if (const DatabasePtr db = find(path)) {
        db->requireSoleUse();
        return;
    }
    const QString file = resolvePath(path);
    const int fd = openLockFile(QFile::encodeName(lockFilePath(file)), false);
    if (fd < 0 && errno == ENOENT)
        return; // no lock file: no connection has the file open
    if (fd < 0)
        throwInUse(file); // one that cannot be asked tells nothing of who has it open
    const bool refused = flockRetrying(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (refused)
        throwInUse(file);
}

void Database::fail(int rc, const QString& what) const
{
    // The file layer refuses a journal or WAL that is no plain file at once,
    // whenever it turns up: the set it stands in is damaged, and the error
    // names the file (of the main database or of one attached to it).
    if (m_db && ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN)) {
        for (int i = 0; const char* schema = sqlite3_db_name(m_db, i); ++i) {
            const char* file = sqlite3_db_filename(m_db, schema);
            if (!file || !*file)
                continue;
            const QString path = QFile::decodeName(file);
            if (const QString fault = companionFault(path); !fault.isEmpty())
                throwDbError(dbErrDamaged,
                             QStringLiteral("The database '%1' cannot be read or written: %2.").arg(path, fault));
        }
    }
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
        throwSqliteError(m_db, rc, m_path);
    throwSqliteError(m_db, rc, what);
}

namespace {

int g_shut = 0;

struct DamageSwitch {
    int at = 0;
    int count = 0;
    QStringList writes;
} g_damage;

bool transactionControl(const QString& sql)
{
    static const QRegularExpression control(QStringLiteral("^\\s*(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return control.match(sql).hasMatch();
}

} // namespace

void Database::ArmDamageAt(int n)
{
    g_damage = {n, 0, {}};
}

int Database::StatementsSinceArmed()
{
    return g_damage.count;
}

QStringList Database::WritesSinceDamage()
{
    return g_damage.writes;
}

ShutFiles::ShutFiles()
{
    ++g_shut;
}

ShutFiles::~ShutFiles()
{
    --g_shut;
}

Statement Database::prepare(const QString& sql)
{
    checkOpen();
    if (g_shut > 0 && !transactionControl(sql))
        throwDbError(dbErrDamaged, QStringLiteral("The database '%1' is not read or written while its screens close.").arg(m_path));
    if (g_damage.at > 0 && !transactionControl(sql)) {
        if (++g_damage.count == g_damage.at)
            throwDbError(dbErrDamaged,
                         QStringLiteral("The database '%1' cannot be read or written (test).").arg(m_path));
        // What changes a file: not a read, nor a setting or link of the
        // connection.
        static const QRegularExpression noWrite(QStringLiteral("^\\s*(SELECT|PRAGMA|ATTACH|DETACH)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (g_damage.count > g_damage.at && !noWrite.match(sql).hasMatch())
            g_damage.writes << sql;
    }
    if (auto it = m_idle.find(sql); it != m_idle.end()) {
        sqlite3_stmt* s = it.value();
        m_idle.erase(it);
        return Statement(this, s, sql, true);
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc, sql);
    if (!stmt)
        throwDbError(dbErrSyntax, QStringLiteral("Empty SQL text."));
    return Statement(this, stmt, sql, true);
}

void Database::release(sqlite3_stmt* stmt, const QString& sql, bool cached)
{
    if (!m_db) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // One idle copy per text is kept; a second copy (a nested use of the same
    // text) and anything beyond the cache's size is finalized.
    if (!cached || m_idle.contains(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    if (m_idle.size() >= kMaxIdleStatements) {
        for (sqlite3_stmt* s : std::as_const(m_idle))
            sqlite3_finalize(s);
        m_idle.clear();
    }
    m_idle.insert(sql, stmt);
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bind(params);
    while (st.next()) {
    }
    return sqlite3_changes(m_db);
}

void Database::executeScript(const QString& sql)
{
    checkOpen();
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        fail(rc, sql);
}

QueryResult Database::query(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bind(params);
    QueryResult r;
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i)
        r.columns << st.columnName(i);
    while (st.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << st.value(i);
        r.rows.push_back(std::move(row));
    }
    return r;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bind(params);
    if (st.next() && st.columnCount() > 0)
        return st.value(0);
    return {};
}

qint64 Database::lastInsertId() const
{
    checkOpen();
    return sqlite3_last_insert_rowid(m_db);
}

namespace {

// Per connection: the undos noted, and how many there were as each open
// level began.
struct RollbackWatch {
    std::vector<std::size_t> marks;
    std::vector<std::function<void()>> undos;
};
std::map<const Database*, RollbackWatch>& rollbackWatches()
{
    thread_local std::map<const Database*, RollbackWatch> w;
    return w;
}

void runUndos(std::vector<std::function<void()>> undos)
{
    // The latest write first, as the file undid them.
    for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            // A rollback runs while an error leaves: nothing more may leave.
        }
    }
}

} // namespace

void OnRollback(const Database& db, std::function<void()> undo)
{
    auto it = rollbackWatches().find(&db);
    if (it == rollbackWatches().end() || it->second.marks.empty())
        return;
    it->second.undos.push_back(std::move(undo));
}

void NoteTransactionBegun(const Database& db)
{
    RollbackWatch& w = rollbackWatches()[&db];
    w.marks.push_back(w.undos.size());
}

void NoteTransactionEnded(const Database& db, bool committed, bool outermost)
{
    auto it = rollbackWatches().find(&db);
    if (it == rollbackWatches().end() || it->second.marks.empty())
        return;
    RollbackWatch& w = it->second;
    const std::size_t mark = outermost ? 0 : w.marks.back();
    w.marks.pop_back();
    if (outermost)
        w.marks.clear();
    std::vector<std::function<void()>> undone;
    if (!committed) {
        undone.assign(std::make_move_iterator(w.undos.begin() + std::ptrdiff_t(mark)),
                      std::make_move_iterator(w.undos.end()));
        w.undos.resize(mark);
    } else if (outermost) {
        w.undos.clear();
    }
    if (w.marks.empty())
        rollbackWatches().erase(it);
    runUndos(std::move(undone));
}

void ForgetTransactions(const Database& db)
{
    auto it = rollbackWatches().find(&db);
    if (it == rollbackWatches().end())
        return;
    std::vector<std::function<void()>> undone = std::move(it->second.undos);
    rollbackWatches().erase(it);
    runUndos(std::move(undone));
}

void Database::begin()
{
    if (m_depth == 0)
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    else
        execute(QStringLiteral("SAVEPOINT lm_sp%1").arg(m_depth));
    ++m_depth;
    NoteTransactionBegun(*this);
}

void Database::commit()
{
    if (m_depth == 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        try {
            execute(QStringLiteral("COMMIT"));
        } catch (...) {
            // A commit that fails (a busy file) leaves the transaction open; undo it
            // so the connection is usable and nothing half-written stays.
            if (m_db && !sqlite3_get_autocommit(m_db))
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            NoteTransactionEnded(*this, false, true);
            throw;
        }
        NoteTransactionEnded(*this, true, true);
    } else {
        execute(QStringLiteral("RELEASE lm_sp%1").arg(m_depth));
        NoteTransactionEnded(*this, true, false);
    }
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    --m_depth;
    // Told whether or not the statements below go through: the write is
    // undone either way (a failed ROLLBACK TO leaves the outer level to end).
    const auto told = qScopeGuard([this] { NoteTransactionEnded(*this, false, m_depth == 0); });
    if (m_depth == 0) {
        if (m_db && !sqlite3_get_autocommit(m_db))
            execute(QStringLiteral("ROLLBACK"));
    } else {
        execute(QStringLiteral("ROLLBACK TO lm_sp%1").arg(m_depth));
        execute(QStringLiteral("RELEASE lm_sp%1").arg(m_depth));
    }
}

void Database::attach(const QString& path, const QString& alias)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(alias).hasMatch())
        throwDbError(dbErrSyntax, QStringLiteral("Not a valid database alias: '%1'.").arg(alias));
    const QString resolved = resolvePath(path);
    const QFileInfo fi(resolved);
    if (!fi.dir().exists())
        throwDbError(dbErrFolderNotFound, QStringLiteral("'%1' isn't a valid path.").arg(path));
    if (!fi.exists())
        throwDbError(dbErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    refuseDamagedSet(resolved, path);
    execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), {fi.absoluteFilePath()});
}

void Database::detach(const QString& alias) { execute(QStringLiteral("DETACH DATABASE %1").arg(quoteName(alias))); }

QString Database::quoteName(const QString& name)
{
    // Already bracketed only when the one ']' is the closing one: a name such
    // as "[A] Where 0 Or [B]" is one odd name, not SQL.
    if (name.startsWith(QLatin1Char('[')) && name.indexOf(QLatin1Char(']')) == name.size() - 1)
        return name;
    if (!name.contains(QLatin1Char(']')))
        return QLatin1Char('[') + name + QLatin1Char(']');
    // Brackets cannot hold a ']'; double quotes can, with '"' doubled.
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// ---- Transaction ------------------------------------------------------------

Transaction::Transaction(Database& db) : m_db(db) { m_db.begin(); }

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_db.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_done = true;
    m_db.commit();
}

} // namespace lm
