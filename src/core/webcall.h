#pragma once
// The workstation's calls to the maker's online services: small SOAP
// envelopes posted over HTTP(S), and the fields read back from the answer.
// No widgets here; frmTcp puts the boxes and the Retry/Cancel loop around it.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QNetworkReply;

namespace core::web {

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

// The same for any SOAP service: the method element, its namespace, the
// request's field names and values in order.
QByteArray EnvelopeOf(const QString& method, const QString& ns, const QStringList& fields, const QStringList& values);

// Each field read at SOAP:Envelope/SOAP:Body/<replyElement>/<field>; throws
// lm::RuntimeError 91 when the body is no XML or a field is missing.
QHash<QString, QString> ReadFields(const QString& replyElement, const QStringList& fields, const QByteArray& body);

// What came back from one POST: whether the server answered at all (with
// any HTTP status), the status and the body.
struct Posted {
    bool answered = false;
    int status = 0;
    QByteArray body;
};

// Credentials for a service that asks for them; given once per request.
struct Credentials {
    QString user;
    QString password;
};

// A service whose TLS certificate was refused (untrusted, expired, issued to
// another name): its own error number, so the boxes do not send the dealer to
// check the Internet connection.
inline constexpr int kCertificateRefused = 12045;

// Watches one reply for the TLS errors Qt reports before it ends the
// handshake. The text says why the certificate was refused, in Qt's words for
// the TLS errors, and never names the address (it may carry a password).
class TlsWatch {
public:
    explicit TlsWatch(QNetworkReply* reply);
    bool refused() const; // the reply ended on a TLS failure
    QString text() const;

private:
    QNetworkReply* reply_;
    std::shared_ptr<QStringList> reasons_;
};

// The most of a reply any call reads; a larger one ends the exchange as a failure.
inline constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;
// A reply over kMaxReplyBytes: its own error number, so the box says what happened.
inline constexpr int kReplyTooLarge = 12152;

// What came of waiting on one reply.
struct Received {
    bool finished = false; // the reply ended (with or without an error) within the wait
    bool tooLarge = false; // it outgrew kMaxReplyBytes and was aborted; body is then empty
    QByteArray body;
};

// Waits for the reply, letting no user input run, for at most timeoutSeconds
// beyond the request's own transfer time-out, and reads its body as it comes.
// Qt's own buffer of the reply is kept small, so neither a large reply nor a
// chunked one that never ends takes more memory than the cap.
Received Receive(QNetworkReply* reply, int timeoutSeconds);

// A reply nobody waits on (a notice sent on its way): its body is read and
// dropped as it comes under the same small buffer, the exchange ends once it
// outgrows kMaxReplyBytes, and the reply goes when it is done.
void Discard(QNetworkReply* reply);

// Throws lm::RuntimeError 5 for an address that is not an http(s) address.
void RequireWebAddress(const QString& address);

// One POST of a SOAP body with the "text/xml" type and the SOAPMethodName
// header, waited on for at most timeoutSeconds; a silent or unreachable
// server gives answered == false. A refused certificate throws
// lm::RuntimeError kCertificateRefused, a reply over kMaxReplyBytes
// kReplyTooLarge.
Posted Post(const QString& address, const QByteArray& soapMethod, const QByteArray& body, int timeoutSeconds,
            const Credentials* credentials = nullptr);

// Posts the envelope and reads the answer. Throws lm::RuntimeError: 91 when
// nothing usable came back within the time-out, 5 for an address that is no
// web address, kCertificateRefused when the service's certificate was refused,
// kReplyTooLarge for a reply over kMaxReplyBytes.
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

} // namespace core::web
