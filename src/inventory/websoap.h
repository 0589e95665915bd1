#pragma once
// The dealer site's four web services: the message each call posts, the
// account it posts under, the reply it reads, and the Retry/Cancel boxes
// around a call. No widgets here; the website screen shows the raw answer
// and the progress.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace lm {
class RuntimeError;
}

namespace inventory::site {

enum class Call { DealerInfo, InventoryDelete, VehicleInfo, PhotoDelete };

struct CallDef {
    const char* page;         // appended to the site address as it is
    const char* method;       // m:<method>
    const char* ns;           // xmlns:m
    const char* soapMethod;   // the SOAPMethodName header
    const char* replyElement; // read under SOAP:Envelope/SOAP:Body
    QStringList children;     // the request's fields, in order
};

const CallDef& Def(Call call);

struct Account {
    QString user;
    QString password;
};

// The boxes trimmed; a blank one takes the site host's default account
// (settings Options/"Web User" and "Web Password").
Account AccountValues(const QString& userBox, const QString& passwordBox);

// The request body: each value has "&" turned into "+", then what is left of
// markup is escaped as XML text, so a dealer's text cannot end its field early.
QByteArray Message(Call call, const QStringList& values);

struct Reply {
    QString ServerMSG;
    QString ServerERROR;
    QString ServerERRORNum;
};

// Throws lm::RuntimeError 91 when the body is no XML or lacks a field.
Reply ReadReply(Call call, const QByteArray& body);

// One attempt: posts the values (children order) to the site address + page
// (credentials only for the photo purge), hands the raw answer to `shown`
// and reads it. Throws lm::RuntimeError on a local failure.
Reply Attempt(Call call, const QString& siteAddress, const QStringList& values, const Account& account,
              const std::function<void(const QString&)>& shown);

// ServerERRORNum's leading number is not 0.
bool IsServerError(const Reply& reply);
QString ServerErrorText(const Reply& reply);
QString LocalErrorText(const lm::RuntimeError& error);

// A call with its boxes: a server error or a local failure offers Retry and
// Cancel when messages are shown (silent otherwise); success shows ServerMSG
// when messages are shown. Returns whether the call succeeded.
bool Run(Call call, const QString& siteAddress, const std::function<QStringList()>& values, const Account& account,
         bool showMessages, const std::function<void(const QString&)>& shown);

} // namespace inventory::site
