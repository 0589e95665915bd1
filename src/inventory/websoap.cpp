/*
 * Drives the dealer site's four SOAP calls from a table indexed by the Call enum. Run loops over
 * Attempt. Attempt builds the envelope with Message, posts it to the site address followed by the
 * call's page, and hands the body to ReadReply for the three Server fields. A failed post or an
 * unreadable reply becomes an lm::RuntimeError, which Run reports as a local error; a nonzero
 * ServerERRORNum is reported as a server error. Either one offers Retry.
 */
#include "inventory/websoap.h"

#include "core/lmbas.h"
#include "core/webcall.h"
#include "platform/db/damagetold.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <optional>

namespace inventory::site {

namespace {

// Every call starts with these two fields, so every value list must begin with the user and the
// password.
const QStringList kAccount = {QStringLiteral("UserName"), QStringLiteral("Password")};

// Def indexes this array by the enum's integer value, so the rows must stay in the order
// DealerInfo, InventoryDelete, VehicleInfo, PhotoDelete.
const CallDef kCalls[] = {
    {"SVRUpdateDLR.asp", "DealerInfo", "urn:myserver/soap:Info", "urn:myserver/soap:Info#DealerInfo",
     "m:DealerInfoResponse",
     kAccount + QStringList{"DlrName", "Address", "City", "State", "ZipCode", "Phone", "FrontText", "Directions", "EMail",
                            "Marquee1", "Marquee2", "Marquee3", "Marquee4", "Marquee5", "Marquee6", "Marquee7",
                            "Marquee8"}},
    {"SVRDeleteInventory.asp", "InventoryDelete", "urn:myserver/soap:Inventory",
     "urn:myserver/soap:Inventory#InventoryDelete", "m:DeleteResponse", kAccount},
    {"SVRAddInventory.asp", "VehicleInfo", "urn:myserver/soap:Vehicle", "urn:myserver/soap:Vehicle#VehicleInfo",
     "m:VehicleInfoResponse",
     kAccount + QStringList{"StkNum", "Year", "Make", "Model", "Type", "Color", "Miles", "Doors", "Cylinders", "VIN",
                            "Retail", "Options", "Trans", "CarTrk", "NU", "Payment", "PaymentTerms"}},
    // The purge names "Inventory" in its element and "Photos" in its header: the site expects both.
    {"SVRPurgePhotos.asp", "PhotoDelete", "urn:myserver/soap:Inventory", "urn:myserver/soap:Photos#PhotoDelete",
     "m:DeleteResponse", kAccount},
};

const QStringList kReplyFields = {QStringLiteral("ServerMSG"), QStringLiteral("ServerERROR"),
                                  QStringLiteral("ServerERRORNum")};

QString setting(const char* key, const char* def)
{
    // Reads from the Options section under the application's name, and returns `def` when the key
    // is unset.
    return lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QString::fromLatin1(key), QString::fromLatin1(def));
}

} // namespace

const CallDef& Def(Call call)
{
    return kCalls[static_cast<int>(call)];
}

Account AccountValues(const QString& userBox, const QString& passwordBox)
{
    // Each box is trimmed and judged on its own, so a filled user with a blank password keeps the
    // user and takes only the default password.
    Account a{userBox.trimmed(), passwordBox.trimmed()};
    if (a.user.isEmpty())
        a.user = setting("Web User", "lmweb");
    if (a.password.isEmpty())
        a.password = setting("Web Password", "wmq5913");
    return a;
}

QByteArray Message(Call call, const QStringList& values)
{
    const CallDef& d = Def(call);
    return core::web::EnvelopeOf(QString::fromLatin1(d.method), QString::fromLatin1(d.ns), d.children, values);
}

Reply ReadReply(Call call, const QByteArray& body)
{
    // Only the three Server fields are read, and only under the call's own reply element.
    const auto fields = core::web::ReadFields(QString::fromLatin1(Def(call).replyElement), kReplyFields, body);
    return {fields.value(kReplyFields[0]), fields.value(kReplyFields[1]), fields.value(kReplyFields[2])};
}

Reply Attempt(Call call, const QString& siteAddress, const QStringList& values, const Account& account,
              const std::function<void(const QString&)>& shown)
{
    const CallDef& d = Def(call);
    const QString address = siteAddress + QString::fromLatin1(d.page);
    // The display is cleared before posting, so an earlier answer is not left on screen during the
    // post.
    if (shown)
        shown(QString());
    const core::web::Credentials credentials{account.user, account.password};
    const core::web::Posted posted =
        core::web::Post(address, d.soapMethod, Message(call, values), core::web::TimeoutSeconds(),
                         call == Call::PhotoDelete ? &credentials : nullptr);
    if (shown)
        shown(QString::fromUtf8(posted.body));
    // No answer is raised as error 91, which Run then shows as a local error.
    if (!posted.answered)
        lm::Raise(91, QStringLiteral("Object variable or With block variable not set"));
    return ReadReply(call, posted.body);
}

bool IsServerError(const Reply& reply)
{
    // A reply whose ServerERRORNum reads as 0 counts as success.
    return core::web::ErrorNumber(reply.ServerERRORNum) != 0;
}

QString ServerErrorText(const Reply& reply)
{
    return core::web::ServerErrorText(reply.ServerERRORNum, reply.ServerERROR);
}

QString LocalErrorText(const lm::RuntimeError& error)
{
    return core::web::LocalErrorText(error.number(), error.description());
}

bool Run(Call call, const QString& siteAddress, const std::function<QStringList()>& values, const Account& account,
         bool showMessages, const std::function<void(const QString&)>& shown)
{
    // `values` is called again on every attempt, so a Retry rereads the current data instead of
    // resending the first list.
    for (;;) {
        std::optional<Reply> reply;
        QString failure;
        std::optional<lm::RuntimeError> damage;
        {
            // The hourglass lasts only for the attempt and ends before any message box appears.
            lm::Hourglass hourglass;
            try {
                reply = Attempt(call, siteAddress, values(), account, shown);
            } catch (const lm::RuntimeError& e) {
                // A damaged-database error is kept apart from other local errors, because it is
                // handed to the policy instead of being offered for retry.
                if (e.number() == lm::dbErrDamaged)
                    damage = e;
                else
                    failure = LocalErrorText(e);
            }
        }
        // Reading what is sent met the damaged database: the policy's to ask
        // about, never a local error to retry.
        if (damage) {
            lm::DamageToldByPolicy(*damage);
            return false;
        }
        if (reply && !IsServerError(*reply)) {
            if (showMessages)
                lm::MsgBox(reply->ServerMSG, lm::vbInformation, QStringLiteral("Server Message"));
            return true;
        }
        // Without messages, any failure ends at once with false and no retry.
        if (!showMessages)
            return false;
        const bool server = reply.has_value();
        const int answer = lm::MsgBox(server ? ServerErrorText(*reply) : failure, lm::vbRetryCancel + lm::vbExclamation,
                                      server ? QStringLiteral("Server Error") : QStringLiteral("Local Error"));
        // Only Retry starts the loop again; Cancel, or closing the box, returns false.
        if (answer != lm::vbRetry)
            return false;
    }
}

} // namespace inventory::site
