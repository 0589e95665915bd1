#pragma once
// The profile, password and rights requests: the handlers behind the eight
// security command words, shared by the TCP slots and the local channel.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "server/modlms.h"

class QFileSystemWatcher;
namespace lm {
class SettingsStore;
}

namespace lmserver {

class SecurityDb;
class ServerLog;

// What the server knows of one connection: the login it checked itself.
struct Session {
    bool checked = false;
    bool isOwner = false;
    qint64 userId = 0;
    QString userName;
    QString rights;
};

// A reply that waits for a password to be hashed or checked. The hashing
// (`work`) touches nothing shared, so it runs off the event thread and other
// connections are served meanwhile; `finish` runs on the event thread with
// its result and the connection's session, and returns the reply.
struct Deferred {
    std::function<QVariant()> work;
    std::function<QByteArray(const QVariant&, Session&)> finish;
};

// What a request gives: its reply now, or the work it waits for.
struct Outcome {
    QByteArray reply;
    std::optional<Deferred> deferred;
};

class Requests {
public:
    Requests(QString dbPath, ServerLog* log);
    ~Requests();

    // Starts the handler of one of the eight security words; nullopt when
    // `word` is none of them. `fields` are the request's fields after the word.
    std::optional<Outcome> Start(const QByteArray& word, const QList<QByteArray>& fields, Session& session);
    // Ends a deferred reply of `word` with its work's result.
    QByteArray Finish(const QByteArray& word, const Deferred& d, const QVariant& result, Session& session);
    // Start, the work and Finish in one go, on the caller's thread.
    std::optional<QByteArray> Handle(const QByteArray& word, const QList<QByteArray>& fields, Session& session);

    QByteArray GetUserRights(const QList<QByteArray>& f);
    Outcome GetUserPassword(const QList<QByteArray>& f, Session& session);
    Outcome SaveUserProfile(const QList<QByteArray>& f, Session& session);
    QByteArray UserReportAccess(const QList<QByteArray>& f);
    QByteArray DeleteUserProfile(const QList<QByteArray>& f, Session& session);
    QByteArray GetOwnerProfile();
    Outcome SaveOwnerProfile(const QList<QByteArray>& f, Session& session);
    Outcome SaveDeveloperPassword(const QList<QByteArray>& f, Session& session);

private:
    SecurityDb& db();
    SecurityDb& dbForWrite();
    bool MayWriteProfiles(const Session& s);
    bool MayWriteOwner(const Session& s);
    QString DefaultOwnerHash();
    // Runs `step` with the scrambler of the current key; a failure of the
    // security database is logged and answered as the word's kind wants.
    Outcome Guarded(const QByteArray& word, const std::function<Outcome()>& step);
    // The scrambler, made again only when the server's settings changed.
    const Scrambler& CurrentScrambler();

    QString m_dbPath;
    ServerLog* m_log;
    std::unique_ptr<SecurityDb> m_db;
    // Profile replies by user ID, good while the file has not changed and
    // the scrambling key is the same (the busiest request is then no read).
    QHash<qint64, QByteArray> m_profiles;
    qint64 m_profilesStamp = -1;
    std::optional<Scrambler> m_profilesKey;
    std::optional<Scrambler> m_scrambler;
    quint64 m_settingsRevision = 0;
    // A watch on the settings file and its folder tells when the key may have
    // changed, so a request does not look at the file on disk each time.
    std::unique_ptr<QFileSystemWatcher> m_settingsWatch;
    lm::SettingsStore* m_watchedStore = nullptr;
    quint64 m_watchedWrites = 0;
    bool m_settingsTouched = true;
};

// A whole number in the 32-bit range, as IDs are stored; nullopt otherwise.
std::optional<qint64> WholeNumber(const QByteArray& field);

} // namespace lmserver
