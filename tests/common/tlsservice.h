#pragma once
// An HTTPS service of the test's own on 127.0.0.1 with a certificate made at
// test time by the openssl tool (scripts/install-deps.sh installs it): one the
// client trusts, a self-signed one, an expired one and one issued to another
// name. It keeps every request that got through the handshake and answers
// each with one scripted body, so a test sees whether anything crossed the wire.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "soapservice.h"

namespace lmtest {

class TlsService : public QObject {
public:
    enum class Certificate { Trusted, SelfSigned, Expired, OtherName };

    // The certificates, made once a test program. The test CA is added to
    // the client's default TLS configuration while a TlsService lives.
    explicit TlsService(Certificate kind)
    {
        Files& f = files();
        if (!f.ok)
            return;
        const QString cert = f.dir.filePath(certFile(kind));
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate::fromPath(cert).value(0));
        QFile key(f.dir.filePath(kind == Certificate::SelfSigned ? QStringLiteral("self.key")
                                                                 : QStringLiteral("leaf.key")));
        key.open(QIODevice::ReadOnly);
        conf.setPrivateKey(QSslKey(&key, QSsl::Ec));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(conf);
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                if (s->bytesAvailable() > 0) // what came with the end of the handshake
                    read(s);
            }
        });
        // Errors of a refused handshake end the connection; nothing else to do.
        connect(&server, &QSslServer::errorOccurred, this, [](QSslSocket* s, QAbstractSocket::SocketError) {
            s->disconnectFromHost();
        });
        client_ = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = client_;
        trusting.addCaCertificates(QSslCertificate::fromPath(f.dir.filePath(QStringLiteral("ca.pem"))));
        QSslConfiguration::setDefaultConfiguration(trusting);
        ok_ = server.listen(QHostAddress::LocalHost, 0);
    }
    ~TlsService() override { QSslConfiguration::setDefaultConfiguration(client_); }

    bool ok() const { return ok_; }
    static QString error() { return files().error; }

    QString url(const char* path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(server.serverPort()).arg(QLatin1String(path));
    }

    QByteArray reply = "C100|KEY7";
    QList<QByteArray> requests; // each request's head and body as they arrived

private:
    struct Files {
        QTemporaryDir dir;
        bool ok = false;
        QString error;
    };

    static QString certFile(Certificate kind)
    {
        switch (kind) {
        case Certificate::Trusted: return QStringLiteral("trusted.pem");
        case Certificate::SelfSigned: return QStringLiteral("self.pem");
        case Certificate::Expired: return QStringLiteral("expired.pem");
        case Certificate::OtherName: return QStringLiteral("other.pem");
        }
        return {};
    }

    static bool run(const QString& dir, const QStringList& args, QString& error)
    {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error = QStringLiteral("openssl ") + args.join(u' ') + QStringLiteral(": ")
                + QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        return true;
    }

    static Files& files()
    {
        static Files f;
        static bool made = false;
        if (made)
            return f;
        made = true;
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
            f.error = QStringLiteral("the openssl tool is not installed");
            return f;
        }
        const QString d = f.dir.path();
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        QFile ext(f.dir.filePath(QStringLiteral("ip.cnf")));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1\n");
        ext.close();
        QFile other(f.dir.filePath(QStringLiteral("other.cnf")));
        other.open(QIODevice::WriteOnly);
        other.write("subjectAltName=DNS:other.example\n");
        other.close();
        auto sign = [&](const char* out, const char* days, const char* extFile, const char* csr = "leaf.csr") {
            return run(d,
                       {"x509", "-req", "-in", csr, "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                        "-days", days, "-extfile", extFile, "-out", out},
                       f.error);
        };
        f.ok = run(d, QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "30",
                                                                     "-subj", "/CN=Lotmark Test CA"},
                   f.error)
            && run(d, QStringList{"req"} + ec + QStringList{"-keyout", "leaf.key", "-out", "leaf.csr", "-subj",
                                                           "/CN=127.0.0.1"},
                   f.error)
            && sign("trusted.pem", "30", "ip.cnf") && sign("expired.pem", "-1", "ip.cnf")
            // Its own name in both places: a client that falls back on the common name must refuse it too.
            && run(d, QStringList{"req", "-new", "-key", "leaf.key", "-out", "other.csr", "-subj", "/CN=other.example"},
                   f.error)
            && sign("other.pem", "30", "other.cnf", "other.csr")
            && run(d, QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "self.key", "-out", "self.pem", "-days",
                                                                     "30", "-subj", "/CN=127.0.0.1", "-addext",
                                                                     "subjectAltName=IP:127.0.0.1"},
                   f.error);
        return f;
    }

    void read(QTcpSocket* s)
    {
        QByteArray& buffer = buffers[s];
        buffer += s->readAll();
        SoapService::Request r;
        if (!SoapService::take(buffer, r))
            return;
        requests << r.head + "\r\n\r\n" + r.body;
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(reply.size())
                 + "\r\nConnection: close\r\n\r\n" + reply);
        s->disconnectFromHost();
    }

    QSslServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
    QSslConfiguration client_;
    bool ok_ = false;
};

} // namespace lmtest
