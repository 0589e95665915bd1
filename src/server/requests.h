#pragma once
// The profile, password and rights requests: the handlers behind the seven
// security command words, shared by the TCP slots and the local channel.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "server/modlms.h"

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

class Requests {
public:
    Requests(QString dbPath, ServerLog* log);
    ~Requests();

    // Runs the handler of one of the seven security words and returns its
    // reply; nullopt when `word` is none of them. `fields` are the request's
    // fields after the word.
    std::optional<QByteArray> Handle(const QByteArray& word, const QList<QByteArray>& fields, Session& session);

    // Whether password security is on (the owner row's switch is a non-zero number).
    bool SecurityIsOn();

    QByteArray GetUserRights(const QList<QByteArray>& f);
    QByteArray GetUserPassword(const QList<QByteArray>& f, Session& session);
    QByteArray SaveUserProfile(const QList<QByteArray>& f, Session& session);
    QByteArray UserReportAccess(const QList<QByteArray>& f);
    QByteArray DeleteUserProfile(const QList<QByteArray>& f, Session& session);
    QByteArray GetOwnerProfile();
    QByteArray SaveOwnerProfile(const QList<QByteArray>& f, Session& session);

private:
    SecurityDb& db();
    SecurityDb& dbForWrite();
    bool MayWriteProfiles(const Session& s);
    bool MayWriteOwner(const Session& s);
    QString DefaultOwnerHash();

    QString m_dbPath;
    ServerLog* m_log;
    std::unique_ptr<SecurityDb> m_db;
    // Profile replies by user ID, good while the file has not changed and
    // the scrambling key is the same (the busiest request is then no read).
    QHash<qint64, QByteArray> m_profiles;
    qint64 m_profilesStamp = -1;
    std::optional<Scrambler> m_profilesKey;
};

// A whole number in the 32-bit range, as IDs are stored; nullopt otherwise.
std::optional<qint64> WholeNumber(const QByteArray& field);

} // namespace lmserver
