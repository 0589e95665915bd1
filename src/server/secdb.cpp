/*
 * Opens the SQLite security database and reads and writes its Owner, Users and Reports tables.
 * User names, rights, report names and the owner's switch pass through X on the way in and out,
 * while password hashes are stored as given. Lookups by name compare X's output byte for byte.
 * Where several rows share an ID, only the first in rowid order is read, updated or deleted, but
 * report rows are matched by ID alone. Writes of several statements run in an lm::Transaction that
 * commits only after the last one.
 */
#include "server/secdb.h"

#include <QFile>
#include <sqlite3.h>

#include "platform/db/database.h"
#include "platform/usernames.h"
#include "server/modlms.h"

namespace lmserver {

namespace {

QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

SecurityDb::SecurityDb(const QString& path) : m_db(lm::Database::open(path, lm::Database::OpenMode::Existing))
{
    // bfn.mdb is the server's alone: holding its lock spares a lock and a
    // re-read of the file's header at every request.
    m_db->scalar(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
}

SecurityDb::~SecurityDb() = default;

qint64 SecurityDb::ChangeCount() const
{
    // Counts the rows changed through this connection since it opened; callers compare it with a
    // saved value to tell whether anything was written.
    return sqlite3_total_changes64(m_db->handle());
}

void SecurityDb::Create_SecDB(const QString& path)
{
    // IF NOT EXISTS lets this run on a file that already has the tables, leaving their rows
    // untouched.
    auto db = lm::Database::open(path, lm::Database::OpenMode::Create);
    // Stored texts are scrambled, so they compare byte for byte (BINARY)
    // wherever the server looks one up.
    db->executeScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS [Owner] ("
        " [GAPW] VARCHAR(100) COLLATE NOCASE DEFAULT '',"
        " [Sec_ON] VARCHAR(100) COLLATE NOCASE DEFAULT '',"
        " [DevPW] VARCHAR(100) COLLATE NOCASE DEFAULT '');"
        "CREATE TABLE IF NOT EXISTS [Users] ("
        " [ID] INTEGER DEFAULT 0,"
        " [UserName] VARCHAR(100) COLLATE NOCASE DEFAULT '',"
        " [Password] VARCHAR(100) COLLATE NOCASE DEFAULT '',"
        " [Rights] VARCHAR(200) COLLATE NOCASE DEFAULT '');"
        "CREATE INDEX IF NOT EXISTS [Users_ID] ON [Users] ([ID]);"
        "CREATE TABLE IF NOT EXISTS [Reports] ("
        " [ID] INTEGER DEFAULT 0,"
        " [ReportName] VARCHAR(100) COLLATE NOCASE DEFAULT '');"
        "CREATE INDEX IF NOT EXISTS [Reports_ID] ON [Reports] ([ID]);"));
    // SQLite has no database password: the file is its owner's alone.
    QFile::setPermissions(db->path(), QFile::ReadOwner | QFile::WriteOwner);
}

std::optional<UserRow> SecurityDb::FindUser(const QString& where, const QVariantList& values,
                                            const std::function<bool(const UserRow&)>& wanted)
{
    // where and values come from the finders below; each row is built before wanted sees it, and
    // the first row it accepts, in rowid order, is returned.
    auto st = m_db->prepare(QStringLiteral("SELECT [ID], [UserName], [Password], [Rights] FROM [Users] WHERE ") + where
                            + QStringLiteral(" ORDER BY rowid"));
    st.bind(values);
    while (st.next()) {
        UserRow row{st.value(0).toLongLong(), X(Text(st.value(1))), Text(st.value(2)), X(Text(st.value(3)))};
        if (!wanted || wanted(row))
            return row;
    }
    return std::nullopt;
}

std::optional<UserRow> SecurityDb::FindUserById(qint64 id)
{
    return FindUser(QStringLiteral("[ID] = ?"), {id});
}

std::optional<UserRow> SecurityDb::FindUserByName(const QString& name)
{
    // The match is exact: the name goes through X, and COLLATE BINARY overrides the column's
    // NOCASE.
    return FindUser(QStringLiteral("[UserName] = ? COLLATE BINARY"), {X(name)});
}

// Reads every user with another ID, so its cost grows with the table; lm::SameUserName decides the
// match.
std::optional<UserRow> SecurityDb::FindOtherUserNamedLike(const QString& name, qint64 except)
{
    // The names are stored scrambled: SQL cannot compare them.
    return FindUser(QStringLiteral("[ID] <> ?"), {except},
                    [&name](const UserRow& row) { return lm::SameUserName(row.userName, name); });
}

QStringList SecurityDb::ReportsOf(qint64 id)
{
    QStringList out;
    auto st = m_db->prepare(QStringLiteral("SELECT [ReportName] FROM [Reports] WHERE [ID] = ? ORDER BY rowid"));
    st.bind({id});
    while (st.next())
        out.append(X(Text(st.value(0))));
    return out;
}

bool SecurityDb::HasReport(qint64 id, const QString& report)
{
    // True when at least one matching row exists; LIMIT 1 stops the search at the first.
    return !m_db->scalar(QStringLiteral(
        "SELECT 1 FROM [Reports] WHERE [ID] = ? AND [ReportName] = ? COLLATE BINARY LIMIT 1"),
        {id, X(report)}).isNull();
}

void SecurityDb::SaveUser(qint64 id, const QString& name, const std::optional<QString>& passwordHash,
                          const QString& rights, const QStringList& reports)
{
    lm::Transaction t(*m_db);
    // Example: saving ID 7 with reports {"A","B"} updates the first row with ID 7, or inserts one.
    // It then deletes every report row of 7 and inserts two new ones.
    const QVariant rowid = m_db->scalar(
        QStringLiteral("SELECT rowid FROM [Users] WHERE [ID] = ? ORDER BY rowid LIMIT 1"), {id});
    // A new user saved without a hash gets an empty password, which VerifyPassword never matches.
    if (rowid.isNull()) {
        m_db->execute(QStringLiteral("INSERT INTO [Users] ([ID], [UserName], [Password], [Rights]) VALUES (?, ?, ?, ?)"),
                      {id, X(name), passwordHash.value_or(QString()), X(rights)});
    } else if (passwordHash) {
        m_db->execute(QStringLiteral("UPDATE [Users] SET [UserName] = ?, [Password] = ?, [Rights] = ? WHERE rowid = ?"),
                      {X(name), *passwordHash, X(rights), rowid});
    } else {
        m_db->execute(QStringLiteral("UPDATE [Users] SET [UserName] = ?, [Rights] = ? WHERE rowid = ?"),
                      {X(name), X(rights), rowid});
    }
    // Reports are replaced whole, so an empty list removes them all.
    m_db->execute(QStringLiteral("DELETE FROM [Reports] WHERE [ID] = ?"), {id});
    for (const QString& r : reports)
        m_db->execute(QStringLiteral("INSERT INTO [Reports] ([ID], [ReportName]) VALUES (?, ?)"), {id, X(r)});
    t.commit();
}

void SecurityDb::DeleteUser(qint64 id)
{
    lm::Transaction t(*m_db);
    // Only the first Users row with the ID is removed, but every Reports row with it goes.
    m_db->execute(QStringLiteral(
        "DELETE FROM [Users] WHERE rowid = (SELECT rowid FROM [Users] WHERE [ID] = ? ORDER BY rowid LIMIT 1)"), {id});
    m_db->execute(QStringLiteral("DELETE FROM [Reports] WHERE [ID] = ?"), {id});
    t.commit();
}

std::optional<OwnerRow> SecurityDb::FindOwner()
{
    const auto r = m_db->query(QStringLiteral("SELECT [GAPW], [Sec_ON] FROM [Owner] ORDER BY rowid LIMIT 1"));
    if (r.isEmpty())
        return std::nullopt;
    return OwnerRow{Text(r.rows.front()[0]), X(Text(r.rows.front()[1]))};
}

OwnerRow SecurityDb::EnsureOwner(const std::function<QString()>& defaultHash)
{
    // defaultHash is called only when no owner row exists, so its hashing cost is paid only then.
    if (auto owner = FindOwner())
        return *owner;
    OwnerRow row{defaultHash(), QStringLiteral("0")};
    // This has no transaction of its own; SaveOwner and SaveDeveloperHash call it inside theirs.
    m_db->execute(QStringLiteral("INSERT INTO [Owner] ([GAPW], [Sec_ON]) VALUES (?, ?)"), {row.gapw, X(row.secOn)});
    return row;
}

void SecurityDb::SaveOwner(const std::optional<QString>& gapwHash, const QString& secOn,
                           const std::function<QString()>& defaultHash)
{
    lm::Transaction t(*m_db);
    // This creates the row the next lookup relies on, so rowid is never null here.
    EnsureOwner(defaultHash);
    const QVariant rowid = m_db->scalar(QStringLiteral("SELECT rowid FROM [Owner] ORDER BY rowid LIMIT 1"));
    if (gapwHash)
        m_db->execute(QStringLiteral("UPDATE [Owner] SET [GAPW] = ?, [Sec_ON] = ? WHERE rowid = ?"),
                      {*gapwHash, X(secOn), rowid});
    else
        m_db->execute(QStringLiteral("UPDATE [Owner] SET [Sec_ON] = ? WHERE rowid = ?"), {X(secOn), rowid});
    t.commit();
}

bool SecurityDb::HasDeveloperColumn()
{
    // Column 1 of table_info holds the column name; the match ignores case, as SQLite column names
    // do.
    for (const QVariantList& row : m_db->query(QStringLiteral("PRAGMA table_info([Owner])")).rows)
        if (row.value(1).toString().compare(QLatin1String(DeveloperColumn), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString SecurityDb::DeveloperHash()
{
    // A file without the developer column has no developer password, which reads as empty.
    if (!HasDeveloperColumn())
        return {};
    return Text(m_db->scalar(QStringLiteral("SELECT [DevPW] FROM [Owner] ORDER BY rowid LIMIT 1")));
}

void SecurityDb::SaveDeveloperHash(const QString& hash, const std::function<QString()>& defaultHash)
{
    lm::Transaction t(*m_db);
    // A file created without the column gets it inside the same transaction, before the update.
    if (!HasDeveloperColumn())
        m_db->execute(QStringLiteral("ALTER TABLE [Owner] ADD COLUMN [DevPW] VARCHAR(100) COLLATE NOCASE DEFAULT ''"));
    EnsureOwner(defaultHash);
    const QVariant rowid = m_db->scalar(QStringLiteral("SELECT rowid FROM [Owner] ORDER BY rowid LIMIT 1"));
    m_db->execute(QStringLiteral("UPDATE [Owner] SET [DevPW] = ? WHERE rowid = ?"), {hash, rowid});
    t.commit();
}

} // namespace lmserver
