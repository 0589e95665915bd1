/*
 * Builds SOAP request bodies from the kCalls table, posts them through Qt's network stack while
 * waiting in a nested event loop, and reads named fields back from the answer. Exchange follows
 * the whole path: Endpoint and TimeoutSeconds come from settings, Envelope builds the body, and
 * Post checks the address, watches TLS errors and receives the reply. ReadReply then extracts the
 * fields, and a missing answer or field raises 91 through noAnswer. Receive and Discard keep Qt's
 * read buffer small and stop once a reply passes kMaxReplyBytes. The remaining functions format
 * numbers and texts for the boxes.
 */
#include "core/webcall.h"

#include "core/lmbas.h"
#include "platform/appversion.h"
#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/settings.h"

#include <QAuthenticator>
#include <memory>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace core::web {

namespace {

const QString kDefaultHost = QStringLiteral("https://support.lotmark.example/");
// Raised by noAnswer. LocalErrorText turns this number into the connection message.
constexpr int kNoAnswer = 91;

// Entries follow the order of the Call enum, because Def indexes by its value. The values a caller
// passes must follow requestFields order.
const CallDef kCalls[] = {
    {"SendLog", "urn:myserver/soap:Error", "urn:myserver/soap:Log#SendLog", "SVR Tech", "SVRTech.asp",
     {"UserName", "UserID", "ErrorLOG"}, {"ServerMSG", "ServerERROR", "ServerERRORNum"}},
    {"SupportTicket", "urn:myserver/soap:Support", "urn:myserver/soap:Support#SupportTicket", "SVR Support",
     "SVRSupport.asp", {"UserName", "UserID", "Message", "AppVersion"},
     {"ServerMSG", "ServerERROR", "ServerERRORNum", "EndUserMSG"}},
    {"NewAccount", "urn:myserver/soap:AccountSetup", "urn:myserver/soap:AccountSetup#NewAccount", "SVR New Account",
     "SVRAddUser.asp", {"UserName", "Address", "City", "State", "ZipCode", "Phone", "Contact", "AppName"},
     {"CorpID", "ServerMSG", "ServerERROR", "ServerERRORNum"}},
    {"VersionCheck", "urn:myserver/soap:Support", "urn:myserver/soap:Support#VersionCheck", "SVR Updates",
     "SVRUpdates.asp", {"UserName", "UserID", "AppVersion"}, {"ProdVersion", "ProdNotes", "ServerERROR", "ServerERRORNum"}},
};

[[noreturn]] void noAnswer()
{
    lm::Raise(kNoAnswer, QStringLiteral("Object variable or With block variable not set"));
}

} // namespace

const CallDef& Def(Call call)
{
    return kCalls[static_cast<int>(call)];
}

QString Endpoint(Call call)
{
    const CallDef& d = Def(call);
    // The setting named by settingKey under Options. When it is not set, the default host is
    // joined with the call's page.
    return lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QString::fromLatin1(d.settingKey),
                          kDefaultHost + QString::fromLatin1(d.page));
}

int TimeoutSeconds()
{
    const int seconds =
        lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("SVR Timeout"), QStringLiteral("30"))
            .toInt();
    // A zero, negative or non-numeric setting (toInt gives 0) falls back to 30.
    return seconds > 0 ? seconds : 30;
}

QString AppVersion()
{
    const lm::AppVersion v = lm::appVersion();
    // The revision is padded to three digits: major 4, revision 7 gives "4.007".
    return QString::number(v.major) + QLatin1Char('.') + QStringLiteral("%1").arg(v.revision, 3, 10, QLatin1Char('0'));
}

QByteArray EnvelopeOf(const QString& method, const QString& ns, const QStringList& fields, const QStringList& values)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    w.writeStartElement(QStringLiteral("SOAP:Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:SOAP"), QStringLiteral("urn:schemas-xmlsoap-org:soap.v1"));
    w.writeStartElement(QStringLiteral("SOAP:Header"));
    // Writing empty characters ends the start tag, so the header is closed by its own end tag
    // rather than written as an empty element.
    w.writeCharacters(QString());
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("SOAP:Body"));
    w.writeStartElement(QStringLiteral("m:") + method);
    w.writeAttribute(QStringLiteral("xmlns:m"), ns);
    for (int i = 0; i < fields.size(); ++i) {
        w.writeStartElement(fields.at(i));
        // value() gives an empty string past the end of values, so missing values become empty
        // fields. Values beyond the field count are not written.
        QString value = values.value(i);
        w.writeCharacters(value.replace(QLatin1Char('&'), QLatin1Char('+')));
        w.writeEndElement();
    }
    // These three calls close the method element, SOAP:Body and SOAP:Envelope, in that order.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    return out;
}

QByteArray Envelope(Call call, const QStringList& values)
{
    const CallDef& d = Def(call);
    return EnvelopeOf(QString::fromLatin1(d.method), QString::fromLatin1(d.ns), d.requestFields, values);
}

QHash<QString, QString> ReadFields(const QString& replyElement, const QStringList& fields, const QByteArray& body)
{
    // Only direct children of the reply element count: the path must be exactly these three names
    // plus one.
    const QStringList base = {QStringLiteral("SOAP:Envelope"), QStringLiteral("SOAP:Body"), replyElement};
    QHash<QString, QString> found;
    QStringList path;
    QString text;
    QXmlStreamReader r(body);
    // Prefixes are read as they are written: the services answer with SOAP: and m:.
    r.setNamespaceProcessing(false);
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            // Qualified names keep their prefixes, so matching is on the literal "SOAP:" and "m:"
            // prefixes.
            path << r.qualifiedName().toString();
            // Text is cleared at every start and end tag, so a leaf field's value is exactly its
            // own characters.
            text.clear();
            break;
        case QXmlStreamReader::Characters:
            text += r.text();
            break;
        case QXmlStreamReader::EndElement:
            // When a field name occurs twice, the first value is kept.
            if (path.size() == base.size() + 1 && path.mid(0, base.size()) == base && !found.contains(path.last()))
                found.insert(path.last(), text);
            path.removeLast();
            text.clear();
            break;
        default:
            break;
        }
    }
    // Broken or truncated XML raises 91 even when fields were already found.
    if (r.hasError())
        noAnswer();
    QHash<QString, QString> result;
    // Only the requested fields are returned; extra ones are ignored.
    for (const QString& field : fields) {
        if (!found.contains(field))
            noAnswer();
        result.insert(field, found.value(field));
    }
    return result;
}

QHash<QString, QString> ReadReply(Call call, const QByteArray& body)
{
    const CallDef& d = Def(call);
    // For VersionCheck, fields are read under m:VersionCheckResponse.
    return ReadFields(QStringLiteral("m:") + QString::fromLatin1(d.method) + QStringLiteral("Response"), d.replyFields,
                      body);
}

TlsWatch::TlsWatch(QNetworkReply* reply) : reply_(reply), reasons_(std::make_shared<QStringList>())
{
    // The lambda holds its own shared_ptr to the list, so the list stays valid as long as the
    // connection does. Repeated reasons are dropped.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reasons = reasons_](const QList<QSslError>& errors) {
        for (const QSslError& e : errors) {
            if (!reasons->contains(e.errorString()))
                reasons->append(e.errorString());
        }
    });
}

bool TlsWatch::refused() const
{
    // Refused when the handshake itself failed, or when TLS errors were reported and the reply
    // ended with any error.
    return reply_->error() == QNetworkReply::SslHandshakeFailedError
        || (!reasons_->isEmpty() && reply_->error() != QNetworkReply::NoError);
}

QString TlsWatch::text() const
{
    // When Qt reported no TLS errors, a general phrase stands in for the reasons.
    const QString why = reasons_->isEmpty() ? QStringLiteral("the secure connection could not be agreed")
                                            : reasons_->join(QStringLiteral("; "));
    return QStringLiteral("The service's security certificate was refused, so nothing was sent: ") + why
        + QLatin1Char('.');
}

namespace {

// Qt's HTTP thread waits while the reply's read buffer is full, so a fast or
// chunked reply cannot pile up in memory ahead of the reads. The thread hears
// of the size only once the request has started there, and a POST starts
// from the event loop: the size is told again from the loop, right behind
// that start and so before any byte of the answer, and once more when the
// headers arrive (the connection returned).
QMetaObject::Connection limitReadBuffer(QNetworkReply* reply)
{
    constexpr qint64 kReadBuffer = 64 * 1024;
    reply->setReadBufferSize(kReadBuffer);
    QMetaObject::invokeMethod(reply, [reply] { reply->setReadBufferSize(kReadBuffer); }, Qt::QueuedConnection);
    return QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                            [reply] { reply->setReadBufferSize(kReadBuffer); });
}

} // namespace

Received Receive(QNetworkReply* reply, int timeoutSeconds)
{
    const QMetaObject::Connection limiting = limitReadBuffer(reply);
    Received r;
    // Reads at most one byte beyond the cap. With 4,194,000 bytes held and a 4 MiB cap, it reads
    // at most 305 more. Passing the cap drops the body and aborts the reply.
    auto take = [reply, &r] {
        if (r.tooLarge)
            return;
        r.body += reply->read(kMaxReplyBytes + 1 - r.body.size());
        if (r.body.size() > kMaxReplyBytes) {
            r.tooLarge = true;
            r.body = QByteArray();
            reply->abort();
        }
    };
    const QMetaObject::Connection reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out ends a silent server; this one ends anything else that hangs.
    QTimer::singleShot((timeoutSeconds + 5) * 1000, &loop, &QEventLoop::quit);
    // A reply that already finished has emitted finished, so entering the loop would wait for the
    // timer.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // After the wait, bytes still in the buffer are read once more while the reply remains open.
    QObject::disconnect(reading);
    QObject::disconnect(limiting);
    if (reply->isOpen())
        take();
    // False means the wait ran out; Post then reports no answer.
    r.finished = reply->isFinished();
    return r;
}

void Discard(QNetworkReply* reply)
{
    limitReadBuffer(reply);
    // The count is shared across readyRead calls. Data is read in 16 KiB pieces and dropped.
    auto read = std::make_shared<qint64>(0);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, read] {
        char buffer[16 * 1024];
        qint64 n = 0;
        while ((n = reply->read(buffer, sizeof buffer)) > 0)
            *read += n;
        if (*read > kMaxReplyBytes)
            reply->abort();
    });
    // The reply is released once it finishes, including after an abort.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void RequireWebAddress(const QString& address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        lm::Raise(5, QStringLiteral("The service address is not a web address: ") + address);
}

Posted Post(const QString& address, const QByteArray& soapMethod, const QByteArray& body, int timeoutSeconds,
            const Credentials* credentials)
{
    RequireWebAddress(address);
    QNetworkAccessManager manager;
    // asked and manager live on Post's stack for the whole wait, so the lambda's reference stays
    // valid while it can run.
    bool asked = false;
    if (credentials) {
        // Answered once: a refused login must not loop.
        QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, &manager,
                         [&asked, credentials](QNetworkReply*, QAuthenticator* auth) {
                             if (asked)
                                 return;
                             asked = true;
                             auth->setUser(credentials->user);
                             auth->setPassword(credentials->password);
                         });
    }
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
    request.setRawHeader("SOAPMethodName", soapMethod);
    request.setTransferTimeout(timeoutSeconds * 1000);
    QNetworkReply* reply = manager.post(request, body);
    const TlsWatch tls(reply);
    const Received received = Receive(reply, timeoutSeconds);
    Posted posted;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // answered needs a reply that finished in time, stayed under the cap and carries an HTTP
    // status; a connection failure without a status leaves it false.
    if (received.finished && !received.tooLarge && status.isValid()) {
        posted.answered = true;
        posted.status = status.toInt();
        posted.body = received.body;
    }
    // Worked out before abort, so it reflects how the reply ended.
    const bool refused = received.finished && !received.tooLarge && tls.refused();
    // Ends any transfer still running after a timed-out wait before the reply is released.
    reply->abort();
    reply->deleteLater();
    // A refused certificate is reported before an oversized reply.
    if (refused)
        lm::Raise(kCertificateRefused, tls.text());
    if (received.tooLarge)
        lm::Raise(kReplyTooLarge, QStringLiteral("The service sent a reply larger than %1 MB; it was not read.")
                                      .arg(kMaxReplyBytes / (1024 * 1024)));
    return posted;
}

QHash<QString, QString> Exchange(Call call, const QStringList& values)
{
    const Posted posted = Post(Endpoint(call), Def(call).soapMethod, Envelope(call, values), TimeoutSeconds());
    // No answer, or a status outside 200 to 299, becomes 91, which LocalErrorText shows as the
    // connection message.
    if (!posted.answered || posted.status < 200 || posted.status >= 300)
        noAnswer();
    return ReadReply(call, posted.body);
}

int ErrorNumber(const QString& text)
{
    // The leading number of the text, as the services write it ("3", " 3 ", "3 - busy").
    const double n = lm::Val(text);
    // The double is clamped before the cast, because converting an out-of-range double to int is
    // undefined; 5e9 gives 2147483647.
    return n >= 2147483647.0 ? 2147483647 : n <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(n);
}

QString OneLine(QString text)
{
    // Pairs go first; replacing LF first would turn CR LF into two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString TicketMessage(const QString& contact, const QString& phone, const QString& email, const QString& description)
{
    // The description starts on a new line, after CR LF.
    return QStringLiteral("Contact ") + contact + QStringLiteral(" - ") + phone + QStringLiteral(" or ") + email
        + QStringLiteral(" - about the following...\r\n") + description;
}

QString ServerErrorText(const QString& number, const QString& error)
{
    // Two CRs separate the number from the server's text.
    return QStringLiteral("Error# ") + number + QStringLiteral("\r\r") + error;
}

QString LocalErrorText(int number, const QString& description)
{
    if (number == kNoAnswer)
        return QStringLiteral("Unable to connect to remote server!  Please make sure you have an active Internet "
                              "connection and try again!");
    // A blank precedes non-negative numbers only: 5 gives "Error#  5", -1 gives "Error# -1".
    return QStringLiteral("Error# ") + (number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(number)
        + QStringLiteral("\r\r") + description;
}

} // namespace core::web
