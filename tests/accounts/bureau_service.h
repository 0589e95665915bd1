#pragma once
// A small credit-report service of the test's own on 127.0.0.1: keeps every
// request as it arrived and answers with the next scripted reply (status and
// body), or stays silent.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

namespace acctest {

class BureauService : public QObject {
public:
    struct Answer {
        QByteArray body;
        int status = 200;
        bool silent = false;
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
        // The target of the request line: path and query as sent.
        QByteArray target() const { return requestLine().split(' ').value(1); }
    };

    BureauService()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        });
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(QLatin1String(path));
    }
    void answer(const QByteArray& body, int status = 200) { answers << Answer{body, status}; }
    // Lets the events run until `count` requests arrived (a notice is posted
    // without waiting); false when they did not come within a few seconds.
    bool waitFor(int count)
    {
        QElapsedTimer t;
        t.start();
        while (requests.size() < count && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return requests.size() >= count;
    }

    QList<Answer> answers;
    QList<Request> requests;

private:
    void read(QTcpSocket* s)
    {
        QByteArray& buffer = buffers[s];
        buffer += s->readAll();
        const int end = int(buffer.indexOf("\r\n\r\n"));
        if (end < 0)
            return;
        Request r;
        r.head = buffer.left(end);
        const int length = r.header("Content-Length").toInt();
        if (buffer.size() < end + 4 + length)
            return;
        r.body = buffer.mid(end + 4, length);
        buffer.clear();
        requests << r;
        const Answer a = answers.isEmpty() ? Answer{} : answers.takeFirst();
        if (a.silent)
            return;
        s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: text/plain\r\nContent-Length: "
                 + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
        s->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
};

} // namespace acctest
