#pragma once
// bfn.mdb, the security database: the owner's password hash and security
// switch, the DEVELOPER log-on's password hash, the user profiles and each
// user's reports. Names, rights, report
// names and the switch are stored scrambled (XOREncription); passwords only
// as salted hashes. Every value reaches SQL as a bound parameter.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "server/modlms.h"

namespace lm { class Database; }

namespace lmserver {

struct UserRow {
    qint64 id = 0;
    QString userName;
    QString password; // hash text
    QString rights;
};

struct OwnerRow {
    QString gapw; // hash text
    QString secOn;
};

// The owner row's column of the DEVELOPER password hash; a file of an earlier
// release has none until the owner sets that password.
inline constexpr const char* DeveloperColumn = "DevPW";

class SecurityDb {
public:
    explicit SecurityDb(const QString& path);
    ~SecurityDb();

    // The scrambler of this request's texts.
    void SetScrambler(const Scrambler& s) { X = s; }
    // Rows changed through this file's connection so far: a reply read
    // earlier still holds while this has not moved (no other program can
    // write the file while the server holds it).
    qint64 ChangeCount() const;

    // Creates the file with its three tables, readable by its owner only.
    static void Create_SecDB(const QString& path);

    std::optional<UserRow> FindUserById(qint64 id);
    // Exact match on the name.
    std::optional<UserRow> FindUserByName(const QString& name);
    // Another user than `except` whose name is the same to the person
    // typing it (lm::SameUserName).
    std::optional<UserRow> FindOtherUserNamedLike(const QString& name, qint64 except);
    QStringList ReportsOf(qint64 id);
    bool HasReport(qint64 id, const QString& report);
    // Updates the first row of the ID or adds one; a missing hash keeps the
    // stored one. The report list is replaced. One transaction.
    void SaveUser(qint64 id, const QString& name, const std::optional<QString>& passwordHash,
                  const QString& rights, const QStringList& reports);
    // Deletes the first user row of the ID and all its report rows.
    void DeleteUser(qint64 id);

    std::optional<OwnerRow> FindOwner();
    // The owner row, added with the default password and switch "0" when missing.
    OwnerRow EnsureOwner(const std::function<QString()>& defaultHash);
    // A missing hash keeps the stored one.
    void SaveOwner(const std::optional<QString>& gapwHash, const QString& secOn,
                   const std::function<QString()>& defaultHash);

    // The DEVELOPER password's hash; empty while none is set (the log-on is
    // off), as in a file of an earlier release.
    QString DeveloperHash();
    // Keeps the hash as the DEVELOPER password, adding its column to a file
    // of an earlier release.
    void SaveDeveloperHash(const QString& hash, const std::function<QString()>& defaultHash);

private:
    bool HasDeveloperColumn();
    // The first row, in the file's order, that `where` selects and `wanted`
    // (when given) accepts.
    std::optional<UserRow> FindUser(const QString& where, const QVariantList& values,
                                    const std::function<bool(const UserRow&)>& wanted = {});
    std::shared_ptr<lm::Database> m_db;
    Scrambler X;
};

} // namespace lmserver
