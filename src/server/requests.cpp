#include "server/requests.h"

#include "platform/serverlink/protocol.h"
#include "server/modlms.h"
#include "server/passwordhash.h"
#include "server/secdb.h"
#include "server/serverlog.h"

#include "platform/settings.h"
#include "platform/settingswrites.h"
#include "platform/usernames.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <exception>
#include <functional>
#include <stdexcept>

namespace lmserver {

using namespace lm::serverlink;

namespace {

// Rights of the built-in owner login: everything but the cost-hiding flag.
const QString OwnerRights = QStringLiteral("111111111111110");
// The built-in log-on with every right, whose password the owner sets.
const char DeveloperName[] = "DEVELOPER";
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

// Whether security is on or off, a write of profiles or of the owner's own
// settings needs a log-on this server checked on the connection: with security
// off a connection that never logged on is a stranger on the network, not a
// user, and could otherwise set the owner's password and lock the dealer out.
bool Requests::MayWriteProfiles(const Session& s)
{
    return s.checked && (s.isOwner || (s.rights.size() >= PreferencesRight && s.rights.at(PreferencesRight - 1) == QLatin1Char('1')));
}

// The owner's password, the security switch and the DEVELOPER password stay
// the owner's: the DEVELOPER log-on has every other right.
bool Requests::MayWriteOwner(const Session& s)
{
    return s.checked && s.isOwner;
}

const Scrambler& Requests::CurrentScrambler()
{
    lm::SettingsStore& store = lm::settingsStore();
    auto* ini = dynamic_cast<lm::IniSettingsStore*>(&store);
    // With the file watched, nothing to look at until the watch fires or
    // this process wrote its settings itself.
    if (ini && m_scrambler && !m_settingsTouched && m_watchedStore == &store && lm::SettingsWritesInProcess() == m_watchedWrites)
        return *m_scrambler;
    m_settingsTouched = false;
    const QString app = QString::fromLatin1(AppName);
    if (ini) {
        // Armed again each time: a file replaced whole drops out of a watch.
        const QString file = ini->filePath(app);
        m_settingsWatch = std::make_unique<QFileSystemWatcher>();
        QDir().mkpath(ini->folder());
        m_settingsWatch->addPath(ini->folder());
        if (QFileInfo::exists(file))
            m_settingsWatch->addPath(file);
        const auto touched = [this] { m_settingsTouched = true; };
        QObject::connect(m_settingsWatch.get(), &QFileSystemWatcher::fileChanged, touched);
        QObject::connect(m_settingsWatch.get(), &QFileSystemWatcher::directoryChanged, touched);
        m_watchedStore = &store;
        m_watchedWrites = lm::SettingsWritesInProcess();
    } else {
        m_settingsWatch.reset();
        m_watchedStore = nullptr;
    }
    const quint64 revision = store.revision(app);
    if (!m_scrambler || revision != m_settingsRevision) {
        m_scrambler.emplace();
        m_settingsRevision = revision;
    }
    return *m_scrambler;
}

Outcome Requests::Guarded(const QByteArray& word, const std::function<Outcome()>& step)
{
    try {
        const Scrambler& key = CurrentScrambler();
        db().SetScrambler(key);
        if (m_profilesStamp != db().ChangeCount() || m_profilesKey != key) {
            m_profiles.clear();
            m_profilesStamp = db().ChangeCount();
            m_profilesKey = key;
        }
        return step();
    } catch (const std::exception& e) {
        if (m_log)
            m_log->Error(QString::fromLatin1(word), QString::fromUtf8(e.what()));
    }
    // The security database failed: a write is not reported as done, and a
    // read answers with nothing rather than a made-up value.
    m_db.reset();
    m_profiles.clear();
    m_profilesStamp = -1;
    const bool answersNo = word == cmd::SaveUserProfile || word == cmd::DeleteUserProfile
                           || word == cmd::SaveOwnerProfile || word == cmd::SaveDeveloperPassword
                           || word == cmd::UserReportAccess;
    return Outcome{answersNo ? QByteArray(ReplyNo) : QByteArray(), std::nullopt};
}

std::optional<Outcome> Requests::Start(const QByteArray& word, const QList<QByteArray>& fields, Session& session)
{
    std::function<Outcome()> run;
    if (word == cmd::GetUserProfile)
        run = [&] { return Outcome{GetUserRights(fields), std::nullopt}; };
    else if (word == cmd::GetUserPassword)
        run = [&] { return GetUserPassword(fields, session); };
    else if (word == cmd::SaveUserProfile)
        run = [&] { return SaveUserProfile(fields, session); };
    else if (word == cmd::UserReportAccess)
        run = [&] { return Outcome{UserReportAccess(fields), std::nullopt}; };
    else if (word == cmd::DeleteUserProfile)
        run = [&] { return Outcome{DeleteUserProfile(fields, session), std::nullopt}; };
    else if (word == cmd::GetOwnerProfile)
        run = [&] { return Outcome{GetOwnerProfile(), std::nullopt}; };
    else if (word == cmd::SaveOwnerProfile)
        run = [&] { return SaveOwnerProfile(fields, session); };
    else if (word == cmd::SaveDeveloperPassword)
        run = [&] { return SaveDeveloperPassword(fields, session); };
    else
        return std::nullopt;
    return Guarded(word, run);
}

QByteArray Requests::Finish(const QByteArray& word, const Deferred& d, const QVariant& result, Session& session)
{
    return Guarded(word, [&] { return Outcome{d.finish(result, session), std::nullopt}; }).reply;
}

std::optional<QByteArray> Requests::Handle(const QByteArray& word, const QList<QByteArray>& fields, Session& session)
{
    auto outcome = Start(word, fields, session);
    if (!outcome)
        return std::nullopt;
    if (!outcome->deferred)
        return outcome->reply;
    return Finish(word, *outcome->deferred, outcome->deferred->work(), session);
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
// Only a log-on that passes replaces the connection's: one refused or
// cancelled leaves the program with the user it had, and the server with him.
Outcome Requests::GetUserPassword(const QList<QByteArray>& f, Session&)
{
    const QString name = Field(f, 0);
    const QString typed = Field(f, 1);
    QString stored;
    Session passed;
    QByteArray reply;
    if (name == QLatin1String("OWNER")) {
        stored = dbForWrite().EnsureOwner([this] { return DefaultOwnerHash(); }).gapw;
        passed = Session{true, true, 0, name, OwnerRights};
        reply = Fields({QStringLiteral("0"), QString(), OwnerRights});
    } else if (name == QLatin1String(DeveloperName)) {
        // Off (no such user) until the owner sets its password.
        stored = db().DeveloperHash();
        if (stored.isEmpty())
            return Outcome{NotFound(), std::nullopt};
        // Every right, but not the owner's own: his password, and this one, stay his.
        passed = Session{true, false, 0, name, OwnerRights};
        reply = Fields({QString(), QString(), OwnerRights}); // no employee of the dealer's
    } else {
        const auto user = db().FindUserByName(name);
        if (!user)
            return Outcome{NotFound(), std::nullopt};
        stored = user->password;
        passed = Session{true, false, user->id, user->userName, user->rights};
        reply = Fields({QString::number(user->id), QString(), user->rights});
    }
    Deferred d;
    d.work = [typed, stored] { return QVariant(VerifyPassword(typed, stored)); };
    d.finish = [passed, reply](const QVariant& ok, Session& s) {
        if (!ok.toBool())
            return QByteArray(ReplyNo);
        s = passed;
        return reply;
    };
    return Outcome{QByteArray(), d};
}

namespace {

// The new password's hash is made off the event thread; a blank password
// keeps the stored one and needs no hashing.
Outcome WithHash(const QString& typed, Session& session,
                 const std::function<QByteArray(const std::optional<QString>&, Session&)>& save)
{
    if (typed.isEmpty())
        return Outcome{save(std::nullopt, session), std::nullopt};
    Deferred d;
    d.work = [typed] { return QVariant(HashPassword(typed)); };
    d.finish = [save](const QVariant& hash, Session& s) { return save(hash.toString(), s); };
    return Outcome{QByteArray(), d};
}

} // namespace

Outcome Requests::SaveUserProfile(const QList<QByteArray>& f, Session& session)
{
    if (!MayWriteProfiles(session))
        return Outcome{QByteArray(ReplyNo), std::nullopt};
    const auto id = WholeNumber(f.value(0));
    // Fewer than the four fixed fields saves nothing.
    if (!id || f.size() < 4)
        return Outcome{QByteArray(ReplyDone), std::nullopt};
    QStringList reports;
    for (int i = 4; i < f.size(); ++i)
        reports.append(fromWire(f[i]));
    const QString name = Field(f, 1);
    const QString rights = Field(f, 3);
    return WithHash(Field(f, 2), session,
                    [this, id = *id, name, rights, reports](const std::optional<QString>& hash, Session&) {
                        // A log-on finds one profile by its name, typed
                        // without blanks at its ends: a name with them, another
                        // employee's of the same name, or a built-in log-on's,
                        // could never log on.
                        if (name != name.trimmed() || !lm::BuiltInLogOn(name).isEmpty()
                            || db().FindOtherUserNamedLike(name, id))
                            return QByteArray(ReplyNo);
                        dbForWrite().SaveUser(id, name, hash, rights, reports);
                        return QByteArray(ReplyDone);
                    });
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

Outcome Requests::SaveOwnerProfile(const QList<QByteArray>& f, Session& session)
{
    if (!MayWriteOwner(session))
        return Outcome{QByteArray(ReplyNo), std::nullopt};
    // A request with only the password field saves nothing.
    if (f.size() < 2)
        return Outcome{QByteArray(ReplyDone), std::nullopt};
    const QString secOn = Field(f, 1);
    return WithHash(Field(f, 0), session, [this, secOn](const std::optional<QString>& hash, Session&) {
        dbForWrite().SaveOwner(hash, secOn, [this] { return DefaultOwnerHash(); });
        return QByteArray(ReplyDone);
    });
}

// "SaveDeveloperPassword": the owner's; a blank password changes nothing.
Outcome Requests::SaveDeveloperPassword(const QList<QByteArray>& f, Session& session)
{
    if (!MayWriteOwner(session))
        return Outcome{QByteArray(ReplyNo), std::nullopt};
    return WithHash(Field(f, 0), session, [this](const std::optional<QString>& hash, Session&) {
        if (hash)
            dbForWrite().SaveDeveloperHash(*hash, [this] { return DefaultOwnerHash(); });
        return QByteArray(ReplyDone);
    });
}

} // namespace lmserver
