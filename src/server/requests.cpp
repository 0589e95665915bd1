#include "server/requests.h"

#include "platform/serverlink/protocol.h"
#include "server/modlms.h"
#include "server/passwordhash.h"
#include "server/secdb.h"
#include "server/serverlog.h"

#include <exception>
#include <functional>
#include <stdexcept>

namespace lmserver {

using namespace lm::serverlink;

namespace {

// Rights of the built-in owner login: everything but the cost-hiding flag.
const QString OwnerRights = QStringLiteral("111111111111110");
// Position of the Preferences right in a rights string (the right the
// preferences screen checks before it lets anyone change profiles).
constexpr int PreferencesRight = 11;

QByteArray Fields(const QStringList& values)
{
    QByteArray out;
    for (const QString& v : values) {
        out.append(toWire(v));
        out.append(FieldSepByte);
    }
    return out;
}

QByteArray NotFound()
{
    return QByteArray(ReplyNotFound) + FieldSepByte;
}

QString Field(const QList<QByteArray>& f, int i)
{
    return i < f.size() ? fromWire(f[i]) : QString();
}

} // namespace

std::optional<qint64> WholeNumber(const QByteArray& field)
{
    if (field.isEmpty() || field.size() > 11)
        return std::nullopt;
    qsizetype i = field.at(0) == '-' ? 1 : 0;
    if (i == field.size())
        return std::nullopt;
    for (qsizetype k = i; k < field.size(); ++k)
        if (field.at(k) < '0' || field.at(k) > '9')
            return std::nullopt;
    const qint64 v = field.toLongLong();
    if (v < -2147483648LL || v > 2147483647LL)
        return std::nullopt;
    return v;
}

Requests::Requests(QString dbPath, ServerLog* log) : m_dbPath(std::move(dbPath)), m_log(log) {}

Requests::~Requests() = default;

SecurityDb& Requests::db()
{
    if (!m_db)
        m_db = std::make_unique<SecurityDb>(m_dbPath);
    return *m_db;
}

SecurityDb& Requests::dbForWrite()
{
    // The file stays open between requests; a write into one that has been
    // deleted would be lost, so it is an error instead. (Reads of a deleted
    // file still find what it held.)
    if (!FileExists(m_dbPath)) {
        m_db.reset();
        throw std::runtime_error("the security database bfn.mdb is missing");
    }
    return db();
}

QString Requests::DefaultOwnerHash()
{
    return HashPassword(DefaultOwnerPassword());
}

bool Requests::SecurityIsOn()
{
    const auto owner = db().FindOwner();
    return owner && SwitchIsOn(owner->secOn);
}

bool Requests::MayWriteProfiles(const Session& s)
{
    if (!SecurityIsOn())
        return true;
    return s.checked && (s.isOwner || (s.rights.size() >= PreferencesRight && s.rights.at(PreferencesRight - 1) == QLatin1Char('1')));
}

bool Requests::MayWriteOwner(const Session& s)
{
    return !SecurityIsOn() || (s.checked && s.isOwner);
}

std::optional<QByteArray> Requests::Handle(const QByteArray& word, const QList<QByteArray>& fields, Session& session)
{
    enum Kind { Read, Write, Access };
    Kind kind = Read;
    std::function<QByteArray()> run;
    if (word == cmd::GetUserProfile)
        run = [&] { return GetUserRights(fields); };
    else if (word == cmd::GetUserPassword)
        run = [&] { return GetUserPassword(fields, session); };
    else if (word == cmd::SaveUserProfile)
        kind = Write, run = [&] { return SaveUserProfile(fields, session); };
    else if (word == cmd::UserReportAccess)
        kind = Access, run = [&] { return UserReportAccess(fields); };
    else if (word == cmd::DeleteUserProfile)
        kind = Write, run = [&] { return DeleteUserProfile(fields, session); };
    else if (word == cmd::GetOwnerProfile)
        run = [&] { return GetOwnerProfile(); };
    else if (word == cmd::SaveOwnerProfile)
        kind = Write, run = [&] { return SaveOwnerProfile(fields, session); };
    else
        return std::nullopt;

    try {
        const Scrambler key;
        db().SetScrambler(key);
        if (m_profilesStamp != db().ChangeCount() || m_profilesKey != key) {
            m_profiles.clear();
            m_profilesStamp = db().ChangeCount();
            m_profilesKey = key;
        }
        return run();
    } catch (const std::exception& e) {
        if (m_log)
            m_log->Error(QString::fromLatin1(word), QString::fromUtf8(e.what()));
    }
    // The security database failed: a write is not reported as done, and a
    // read answers with nothing rather than a made-up value.
    m_db.reset();
    m_profiles.clear();
    m_profilesStamp = -1;
    switch (kind) {
    case Write:
    case Access:
        return QByteArray(ReplyNo);
    case Read:
        break;
    }
    return QByteArray();
}

// "GetUserProfile": name, an empty password field, rights, then the reports.
QByteArray Requests::GetUserRights(const QList<QByteArray>& f)
{
    const auto id = WholeNumber(f.value(0));
    if (!id)
        return NotFound();
    if (auto cached = m_profiles.constFind(*id); cached != m_profiles.constEnd())
        return *cached;
    QByteArray reply;
    // Report rows left over from a user that is gone do not make a profile.
    if (const auto user = db().FindUserById(*id)) {
        QStringList out{user->userName, QString(), user->rights};
        out += db().ReportsOf(*id);
        reply = Fields(out);
    } else {
        reply = NotFound();
    }
    if (m_profiles.size() < 1000)
        m_profiles.insert(*id, reply);
    return reply;
}

// "GetUserPassword": the server checks the typed password against the hash.
QByteArray Requests::GetUserPassword(const QList<QByteArray>& f, Session& session)
{
    const QString name = Field(f, 0);
    const QString typed = Field(f, 1);
    session = Session{};
    if (name == QLatin1String("OWNER")) {
        const OwnerRow owner = dbForWrite().EnsureOwner([this] { return DefaultOwnerHash(); });
        if (!VerifyPassword(typed, owner.gapw))
            return QByteArray(ReplyNo);
        session = Session{true, true, 0, name, OwnerRights};
        return Fields({QStringLiteral("0"), QString(), OwnerRights});
    }
    const auto user = db().FindUserByName(name);
    if (!user)
        return NotFound();
    if (!VerifyPassword(typed, user->password))
        return QByteArray(ReplyNo);
    session = Session{true, false, user->id, user->userName, user->rights};
    return Fields({QString::number(user->id), QString(), user->rights});
}

QByteArray Requests::SaveUserProfile(const QList<QByteArray>& f, Session& session)
{
    if (!MayWriteProfiles(session))
        return QByteArray(ReplyNo);
    const auto id = WholeNumber(f.value(0));
    // Fewer than the four fixed fields saves nothing.
    if (!id || f.size() < 4)
        return QByteArray(ReplyDone);
    const QString typed = Field(f, 2);
    std::optional<QString> hash;
    if (!typed.isEmpty())
        hash = HashPassword(typed);
    QStringList reports;
    for (int i = 4; i < f.size(); ++i)
        reports.append(fromWire(f[i]));
    dbForWrite().SaveUser(*id, Field(f, 1), hash, Field(f, 3), reports);
    return QByteArray(ReplyDone);
}

QByteArray Requests::UserReportAccess(const QList<QByteArray>& f)
{
    const auto id = WholeNumber(f.value(0));
    if (!id || f.size() < 2)
        return QByteArray(ReplyNo);
    return QByteArray(db().HasReport(*id, Field(f, 1)) ? ReplyYes : ReplyNo);
}

QByteArray Requests::DeleteUserProfile(const QList<QByteArray>& f, Session& session)
{
    if (!MayWriteProfiles(session))
        return QByteArray(ReplyNo);
    if (const auto id = WholeNumber(f.value(0)))
        dbForWrite().DeleteUser(*id);
    return QByteArray(ReplyDone);
}

// "GetOwnerProfile": the password field goes out empty, then the switch.
QByteArray Requests::GetOwnerProfile()
{
    const OwnerRow owner = dbForWrite().EnsureOwner([this] { return DefaultOwnerHash(); });
    return Fields({QString(), owner.secOn});
}

QByteArray Requests::SaveOwnerProfile(const QList<QByteArray>& f, Session& session)
{
    if (!MayWriteOwner(session))
        return QByteArray(ReplyNo);
    // A request with only the password field saves nothing.
    if (f.size() < 2)
        return QByteArray(ReplyDone);
    const QString typed = Field(f, 0);
    std::optional<QString> hash;
    if (!typed.isEmpty())
        hash = HashPassword(typed);
    dbForWrite().SaveOwner(hash, Field(f, 1), [this] { return DefaultOwnerHash(); });
    // The connection that has just set the owner's password knows it.
    if (hash)
        session = Session{true, true, 0, QStringLiteral("OWNER"), OwnerRights};
    return QByteArray(ReplyDone);
}

} // namespace lmserver
