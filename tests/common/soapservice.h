#pragma once
// A small HTTP service of the test's own on 127.0.0.1 for the SOAP calls:
// keeps each request that arrived and answers with the next scripted reply
// (status, body, extra header lines), or stays silent.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <utility>

namespace lmtest {

class SoapService : public QObject {
public:
    struct Answer {
        Answer(QByteArray body = {}, int status = 200, bool silent = false, QByteArray headers = {})
            : body(std::move(body)), status(status), silent(silent), headers(std::move(headers))
        {
        }
        QByteArray body;
        int status = 200;
        bool silent = false;
        QByteArray headers; // extra header lines, each ending in "\r\n"
    };
    struct Request {
        QByteArray head;
        QByteArray body;
        QByteArray header(const QByteArray& name) const
        {
            for (const QByteArray& line : head.split('\n')) {
                const int colon = int(line.indexOf(':'));
                if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                    return line.mid(colon + 1).trimmed();
            }
            return {};
        }
        QByteArray requestLine() const { return head.left(head.indexOf('\r')); }
    };

    SoapService()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        });
    }
    // The site's address with a trailing "/" (pages are appended to it), or a page's address.
    QString url(const char* page = "") const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.serverPort()).arg(QLatin1String(page));
    }

    // Takes one whole request (head and Content-Length body) from what a
    // connection sent; false while it has not all arrived.
    static bool take(QByteArray& buffer, Request& r)
    {
        const int end = int(buffer.indexOf("\r\n\r\n"));
        if (end < 0)
            return false;
        r.head = buffer.left(end);
        const int length = r.header("Content-Length").toInt();
        if (buffer.size() < end + 4 + length)
            return false;
        r.body = buffer.mid(end + 4, length);
        buffer.clear();
        return true;
    }

    QList<Answer> answers;
    QList<Request> requests;
    // Runs as each request arrives, before it is answered (what the caller shows meanwhile).
    std::function<void(const Request&)> onRequest;

private:
    void read(QTcpSocket* s)
    {
        QByteArray& buffer = buffers[s];
        buffer += s->readAll();
        Request r;
        if (!take(buffer, r))
            return;
        requests << r;
        if (onRequest)
            onRequest(r);
        const Answer a = answers.isEmpty() ? Answer{} : answers.takeFirst();
        if (a.silent)
            return;
        s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: text/xml\r\nContent-Length: "
                 + QByteArray::number(a.body.size()) + "\r\n" + a.headers + "Connection: close\r\n\r\n" + a.body);
        s->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
};

// A SOAP reply: the fields under SOAP:Envelope/SOAP:Body/<element>.
inline QByteArray SoapReply(const QByteArray& element, const QList<std::pair<const char*, QByteArray>>& fields)
{
    QByteArray body = "<?xml version=\"1.0\"?><SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\"><SOAP:Body>"
                      "<" + element + " xmlns:m=\"urn:x\">";
    for (const auto& [name, value] : fields)
        body += "<" + QByteArray(name) + ">" + value + "</" + QByteArray(name) + ">";
    return body + "</" + element + "></SOAP:Body></SOAP:Envelope>";
}

} // namespace lmtest
