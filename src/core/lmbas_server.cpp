// Requests to the server program: user profiles, the login check, report
// rights and the owner's security switch. Passwords are checked by the server
// and never come back in a reply.
#include "core/lmbas.h"
#include "core/loopbacklink.h"
#include "core/profilerequests.h"
#include "core/serverlink.h"

#include "platform/clock.h"
#include "platform/truthtext.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"

#include <QGuiApplication>
#include <QListWidget>

namespace lmbas {

namespace proto = lm::serverlink;
using Expect = proto::ReplyFramer::Expect;

namespace {

// What the server link is told to expect for a reply: its kind and the fewest fields that make it
// whole.
struct ReplyShape {
    Expect kind;
    int minFields;
    // Any number of fields more (report names, addresses).
    bool open = false;
};

// Maps the command word to its reply shape; for example, GetUserProfile needs at least three
// fields and may carry more, and any command not listed expects a single word.
ReplyShape replyShape(const QString& word)
{
    if (word == QLatin1String(proto::cmd::GetOwnerProfile))
        return {Expect::Fields, 2};
    if (word == QLatin1String(proto::cmd::GetUserPassword))
        return {Expect::Any, 3};
    if (word == QLatin1String(proto::cmd::GetUserProfile))
        return {Expect::Fields, 3, true};
    if (word == QLatin1String(proto::cmd::RequestUserList))
        return {Expect::Fields, 1, true};
    return {Expect::Word, 0};
}

const QString kNoServer = QStringLiteral(
    "Could not communicate with the LOTMARK server!  Make sure LMServer is running on the host machine and "
    "that the network connection is available!");

// A number is true when not zero; the words True and False are read too.
bool truthValue(const QString& text)
{
    // Text that reads as neither a number nor a truth word raises error 13, which SecurityIsOn
    // traps.
    const std::optional<bool> value = lm::TruthOfText(text);
    if (!value)
        lm::Raise(13, {}, QStringLiteral("Lotmark"));
    return *value;
}

} // namespace

// Each field is followed by a separator, the last one too: command C with fields a and b gives C,
// sep, a, sep, b, sep, and with no fields just the command and one separator.
QString BuildRequest(const QString& command, const QStringList& fields)
{
    // Nothing on the wire is escaped, so a separator typed into a field
    // would shift the fields after it: it is dropped.
    QString text = command + FieldSep;
    for (QString field : fields) {
        field.remove(FieldSep);
        text += field + FieldSep;
    }
    return text;
}

QStringList ReplyFields(const QString& reply)
{
    return proto::splitFields(proto::toWire(reply));
}

namespace {

// Tells the link what the reply looks like and gives the bytes to send.
QByteArray PrepareExchange(ServerLink& link, const QString& request)
{
    // The command word is the text before the first separator, which is what BuildRequest put
    // first.
    const QString word = request.section(FieldSep, 0, 0);
    const ReplyShape shape = replyShape(word);
    QByteArray bytes = proto::toWire(request);
    QByteArray endMark;
    if (word == QLatin1String(proto::cmd::RequestUserList) && link.mode() == LinkMode::Tcp) {
        // The list has no end of its own: over TCP it would be whole only
        // after a pause with no bytes. A report-rights question for no user
        // sent right behind it is answered with a bare NO, which no address
        // begins with, so the list ends where that word comes.
        bytes += proto::toWire(BuildRequest(QLatin1String(proto::cmd::UserReportAccess), {QString(), QString()}));
        endMark = proto::ReplyNo;
    }
    // The expectation is set here, before Exchange sends, so the link knows the shape of the reply
    // to this request.
    link.expect(shape.kind, shape.minFields, shape.open, endMark);
    return bytes;
}

std::optional<QString> Exchange(ServerLink& link, const QByteArray& bytes)
{
    // Cleared first so that a reply left from an earlier exchange is not taken for this one.
    link.clearReply();
    link.sendRequest(bytes);
    // Waits up to ServerTimeOut seconds and ends early once a reply is whole; the check after it
    // tells a reply from a timeout.
    lm::WaitWithEvents(ServerTimeOut, [&link] { return link.hasReply(); });
    if (link.hasReply())
        return proto::fromWire(link.reply());
    return std::nullopt;
}

} // namespace

// A single try: no reply gives nullopt with no question asked, unlike ServerRequest.
std::optional<QString> AskOnce(ServerLink& link, const QString& request)
{
    lm::ProcScope scope("LMBAS.BAS", "AskOnce");
    return Exchange(link, PrepareExchange(link, request));
}

QString ServerRequest(const QString& request)
{
    lm::ProcScope scope("LMBAS.BAS", "ServerRequest");
    ServerLink& link = serverLink();
    const QByteArray bytes = PrepareExchange(link, request);
    // Loops until a reply comes: Retry resends the same bytes, and any other answer closes every
    // screen and ends the program, so the call only returns with a reply.
    for (;;) {
        if (auto reply = Exchange(link, bytes))
            return *reply;
        if (lm::MsgBox(kNoServer, lm::vbCritical | lm::vbRetryCancel, QStringLiteral("Connection Error"))
            != lm::vbRetry) {
            CloseAllForms(QString());
            EndProgram();
        }
    }
}

bool SecurityIsOn()
{
    lm::ProcScope scope("LMBAS.BAS", "SecurityIsOn");
    lm::Hourglass hourglass;
    bool result = false;
    const QStringList fields =
        ReplyFields(ServerRequest(BuildRequest(QLatin1String(proto::cmd::GetOwnerProfile), {})));
    // The first field is stored as the owner password and the second decides the result; a field
    // that is no truth value leaves the result false.
    if (fields.size() >= 1)
        OwnerPassword = fields.at(0);
    if (fields.size() >= 2)
        lm::Trap([&] { result = truthValue(fields.at(1)); });
    return result;
}

PasswordCheck UserPassword(const QString& userName, const QString& password, QString& rights, QString& userID)
{
    lm::ProcScope scope("LMBAS.BAS", "UserPassword");
    lm::Hourglass hourglass;
    rights.clear();
    const QString reply =
        ServerRequest(BuildRequest(QLatin1String(proto::cmd::GetUserPassword), {userName, password}));
    // A bare NO reply is a wrong password, checked before the reply is split.
    if (reply == QLatin1String(proto::ReplyNo))
        return PasswordCheck::WrongPassword;
    const QStringList fields = ReplyFields(reply);
    if (fields.size() >= 1)
        userID = fields.at(0);
    // The first field is copied to userID before this test, so an unknown user leaves the
    // not-found word in it.
    if (fields.value(0) == QLatin1String(proto::ReplyNotFound))
        return PasswordCheck::UnknownUser;
    if (fields.size() < 3)
        return PasswordCheck::WrongPassword; // a reply that does not fit grants nothing
    rights = fields.at(2);
    return PasswordCheck::Accepted;
}

bool GetUserProfile(const QString& employeeID, QString& userName, QString& password, QString& rights,
                    QListWidget* reportList)
{
    lm::ProcScope scope("LMBAS.BAS", "GetUserProfile");
    lm::Hourglass hourglass;
    userName.clear();
    password.clear();
    rights.clear();
    const QStringList fields =
        ReplyFields(ServerRequest(BuildRequest(QLatin1String(proto::cmd::GetUserProfile), {employeeID})));
    // Every row is unselected first, so afterwards only reports named in the reply are selected.
    if (reportList) {
        for (int i = 0; i < reportList->count(); ++i)
            reportList->item(i)->setSelected(false);
    }
    // Fields 0 to 2 are the name, password and rights; each later field selects the list rows
    // whose text equals it exactly.
    for (int n = 0; n < fields.size(); ++n) {
        const QString& field = fields.at(n);
        if (n == 0)
            userName = field;
        else if (n == 1)
            password = field;
        else if (n == 2)
            rights = field;
        else if (reportList) {
            for (int i = 0; i < reportList->count(); ++i) {
                if (reportList->item(i)->text() == field)
                    reportList->item(i)->setSelected(true);
            }
        }
    }
    // An unknown employee gives false with the three texts emptied.
    if (userName == QLatin1String(proto::ReplyNotFound)) {
        userName.clear();
        password.clear();
        rights.clear();
        return false;
    }
    return true;
}

bool SaveUserProfileConfirmed(const QString& employeeID, const QString& userName, const QString& password,
                              const QString& rights, QListWidget* reportList)
{
    lm::ProcScope scope("LMBAS.BAS", "SaveUserProfile");
    lm::Hourglass hourglass;
    // Sent in this order, with the selected report names after the rights.
    QStringList fields{employeeID, userName, password, rights};
    if (reportList) {
        for (int i = 0; i < reportList->count(); ++i) {
            if (reportList->item(i)->isSelected())
                fields << reportList->item(i)->text();
        }
    }
    const QString reply = ServerRequest(BuildRequest(QLatin1String(proto::cmd::SaveUserProfile), fields));
    // Only a Done reply counts as saved, and the notice is shown only then.
    if (reply != QLatin1String(proto::ReplyDone))
        return false;
    lm::MsgBox(QStringLiteral("Profile Saved!"), lm::vbExclamation, QStringLiteral("Done"));
    return true;
}

void SaveUserProfile(const QString& employeeID, const QString& userName, const QString& password,
                     const QString& rights, QListWidget* reportList)
{
    // The result is dropped, so the caller gets no word of a failed save.
    SaveUserProfileConfirmed(employeeID, userName, password, rights, reportList);
}

bool DeleteUserProfileConfirmed(const QString& employeeID)
{
    lm::ProcScope scope("LMBAS.BAS", "DeleteUserProfile");
    return ServerRequest(BuildRequest(QLatin1String(proto::cmd::DeleteUserProfile), {employeeID}))
        == QLatin1String(proto::ReplyDone);
}

void DeleteUserProfile(const QString& employeeID)
{
    DeleteUserProfileConfirmed(employeeID);
}

bool SaveOwnerProfile(const QString& ownerPassword, int securityFlag)
{
    lm::ProcScope scope("LMBAS.BAS", "SaveOwnerProfile");
    // The flag is sent as its number, e.g. -1 as "-1"; the result is true only on a Done reply.
    return ServerRequest(BuildRequest(QLatin1String(proto::cmd::SaveOwnerProfile),
                                      {ownerPassword, QString::number(securityFlag).trimmed()}))
        == QLatin1String(proto::ReplyDone);
}

bool ReportAccess(const QString& userID, const QString& reportFile)
{
    lm::ProcScope scope("LMBAS.BAS", "ReportAccess");
    lm::Hourglass hourglass;
    // Access is granted only on a Yes reply; NO or any other text denies it.
    return ServerRequest(BuildRequest(QLatin1String(proto::cmd::UserReportAccess), {userID, reportFile}))
        == QLatin1String(proto::ReplyYes);
}

} // namespace lmbas
