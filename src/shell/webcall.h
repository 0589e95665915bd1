#pragma once
// The workstation's calls to the maker's online services: small SOAP
// envelopes posted over HTTP(S), and the fields read back from the answer.
// No widgets here; frmTcp puts the boxes and the Retry/Cancel loop around it.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace shell::web {

enum class Call { SendErrorLog, SubmitTicket, SetupAccount, CheckUpdates };

struct CallDef {
    const char* method;      // the method element, "SendLog"
    const char* ns;          // its namespace
    const char* soapMethod;  // the SOAPMethodName header
    const char* settingKey;  // Options/<key> holds the address
    const char* page;        // the default address's page
    QStringList requestFields;
    QStringList replyFields;
};

const CallDef& Def(Call call);

// The service address: the setting, else the maker's page on its default host.
QString Endpoint(Call call);
// How long a call waits for its answer, in seconds (Options/"SVR Timeout", 30).
int TimeoutSeconds();
// The running version as the services know it: major, a point, the revision in three digits.
QString AppVersion();

// The request body. Each value has "&" turned into "+" first; what is left
// of markup is escaped as XML text, so no value can end its field early.
QByteArray Envelope(Call call, const QStringList& values);

// Each reply field of the call, read at SOAP:Envelope/SOAP:Body/m:<method>Response/<field>.
// Throws lm::RuntimeError 91 when the answer is not the service's (no
// answer, a page of another kind, a field missing).
QHash<QString, QString> ReadReply(Call call, const QByteArray& body);

// Posts the envelope and reads the answer. Throws lm::RuntimeError: 91 when
// nothing usable came back within the time-out, 5 for an address that is no
// web address.
QHash<QString, QString> Exchange(Call call, const QStringList& values);

// ServerERRORNum as a number; blank or not a number counts as 0.
int ErrorNumber(const QString& text);
// The error log as one line: CR LF, then CR, then LF each become one blank.
QString OneLine(QString text);
// The support ticket's Message field.
QString TicketMessage(const QString& contact, const QString& phone, const QString& email, const QString& description);

// The texts of the two error boxes.
QString ServerErrorText(const QString& number, const QString& error);
QString LocalErrorText(int number, const QString& description);

} // namespace shell::web
