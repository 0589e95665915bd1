// frmTcp's calls to the maker's online services: the boxes and the Retry
// loop around the exchange of core/webcall.
#include "platform/hourglass.h"
#include "platform/db/damagetold.h"
#include "shell/tcp.h"

#include "core/lmbas.h"
#include "core/webcall.h"
#include "platform/appversion.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "shell/mdilm.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <functional>
#include <optional>

using namespace lmbas;
namespace web = core::web;

namespace {

using Fields = QHash<QString, QString>;

// The notice that Internet access is needed; the call goes ahead whichever
// button closed it.
void InternetNotice()
{
    // Whichever button closes the notice, a ReturnCode of -500 is put back to 0, so the notice
    // never stops the call that follows.
    Show_SystemMsg(2, -1);
    if (ReturnCode == -500)
        ReturnCode = 0;
}

// Each call reads both fields through GetUserData and returns one of them, so every retry sends
// the user data as it stands at that moment.
QString UserField(bool corpId)
{
    QString user, corp;
    GetUserData(user, corp);
    return corpId ? corp : user;
}

// One call to the end: the values are read afresh for each attempt; `answered`
// sees every answer that was read, before its refusal test. The reply
// fields of an answer the service accepted; nothing after Cancel.
std::optional<Fields> Exchange(web::Call call, const std::function<QStringList()>& values,
                               const std::function<void(const Fields&)>& answered = {})
{
    // Each pass is one attempt: Retry on either box starts another pass, Cancel returns nullopt,
    // and only an accepted reply leaves with a value.
    for (;;) {
        Fields reply;
        std::optional<lm::RuntimeError> failure;
        {
            // The hourglass lives only for this block, so it is gone before any box below is
            // shown.
            lm::Hourglass wait;
            try {
                // values() runs inside the try, so an error raised while gathering what is sent is
                // handled like a failed exchange.
                reply = web::Exchange(call, values());
            } catch (const lm::RuntimeError& e) {
                // The error is kept, not handled here, so its box comes up after the hourglass has
                // ended.
                failure = e;
            }
        }
        // Reading what is sent met the damaged database: the policy's to
        // ask about, never a local error to retry.
        if (failure && lm::DamageToldByPolicy(*failure))
            return std::nullopt;
        if (failure) {
            if (lm::MsgBox(web::LocalErrorText(failure->number(), failure->description()),
                           lm::vbExclamation | lm::vbRetryCancel, QStringLiteral("Local Error"))
                == lm::vbRetry)
                continue;
            return std::nullopt;
        }
        // The hook runs before the refusal test, so it also sees answers the server then refuses.
        if (answered)
            answered(reply);
        const QString number = reply.value(QStringLiteral("ServerERRORNum"));
        // A number that ErrorNumber turns into zero or less counts as accepted; anything above
        // zero is a refusal.
        if (web::ErrorNumber(number) > 0) {
            if (lm::MsgBox(web::ServerErrorText(number, reply.value(QStringLiteral("ServerERROR"))),
                           lm::vbExclamation | lm::vbRetryCancel, QStringLiteral("Server Error"))
                == lm::vbRetry)
                continue;
            return std::nullopt;
        }
        return reply;
    }
}

// Shows the reply's ServerMSG field as an information box.
void ServerMessage(const Fields& reply)
{
    lm::MsgBox(reply.value(QStringLiteral("ServerMSG")), lm::vbInformation, QStringLiteral("Server Message"));
}

// Stores the value under the Settings section of AppName.
void SaveSettingsValue(const char* key, const QString& value)
{
    lm::SaveSetting(AppName, QStringLiteral("Settings"), QString::fromLatin1(key), value);
}

} // namespace

// The caller's string gets the one-line form before the exchange, so it keeps that form even after
// Cancel; unlike the other services, no Internet notice comes first.
void frmTcp::SendErrorLog(QString& errorLog)
{
    lm::ProcScope scope("TCP.FRM", "SendErrorLog");
    errorLog = web::OneLine(errorLog);
    // The lambda reads this copy on every attempt.
    const QString log = errorLog;
    if (const auto reply = Exchange(web::Call::SendErrorLog,
                                    [&] { return QStringList{UserField(false), UserField(true), log}; }))
        ServerMessage(*reply);
}

void frmTcp::SubmitTicket(QString& description, const QString& phone, const QString& contact, const QString& email)
{
    lm::ProcScope scope("TCP.FRM", "SubmitTicket");
    InternetNotice();
    // The message is built once, so each retry resends the same text while the user fields are
    // read again.
    const QString message = web::TicketMessage(contact, phone, email, description);
    const auto reply = Exchange(
        web::Call::SubmitTicket,
        [&] { return QStringList{UserField(false), UserField(true), message, web::AppVersion()}; },
        [](const Fields& r) {
            const QString later = r.value(QStringLiteral("EndUserMSG"));
            if (!later.trimmed().isEmpty())
                SaveSettingsValue("Server Message", later);
        });
    if (!reply)
        return;
    ServerMessage(*reply);
    // The description is emptied only after an accepted reply; on Cancel the caller keeps its
    // text.
    description.clear();
}

void frmTcp::SetupAccount(const QString& address, const QString& city, const QString& state, const QString& zip,
                          const QString& phone, const QString& contact, QLineEdit* corpId)
{
    lm::ProcScope scope("TCP.FRM", "SetupAccount");
    InternetNotice();
    const auto reply = Exchange(web::Call::SetupAccount, [&] {
        return QStringList{UserField(false), address, city, state, zip, phone, contact, QStringLiteral("LOTMARK")};
    });
    if (!reply)
        return;
    ServerMessage(*reply);
    // With no box given, only the server message is shown.
    if (corpId)
        corpId->setText(reply->value(QStringLiteral("CorpID")));
}

void frmTcp::CheckUpdates()
{
    lm::ProcScope scope("TCP.FRM", "CheckUpdates");
    InternetNotice();
    const auto reply = Exchange(
        web::Call::CheckUpdates, [] { return QStringList{UserField(false), UserField(true), web::AppVersion()}; },
        [](const Fields& r) {
            // Both values are stored from every answer that was read, even one the server then
            // refuses.
            SaveSettingsValue("UpdateVersion", r.value(QStringLiteral("ProdVersion")));
            SaveSettingsValue("UpdateNotes", r.value(QStringLiteral("ProdNotes")));
        });
    if (!reply)
        return;
    // Versions compare as numbers: 10.001 is newer than 5.012.
    const lm::AppVersion v = lm::appVersion();
    // Only a version that is not newer brings up a box; a newer one is left in the stored
    // settings.
    if (!shell::IsNewerVersion(reply->value(QStringLiteral("ProdVersion")), v.major, v.revision))
        lm::MsgBox(QStringLiteral("No update is required at this time!\r\nYou have the most current version of the "
                                  "software!"),
                   lm::vbInformation, QStringLiteral("Update Not Required"));
}
