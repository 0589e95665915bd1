#pragma once
// Local hosts for the picture transfer: a real FTP server (Debian's
// python3-pyftpdlib) on 127.0.0.1 serving a temporary folder, and hosts that
// stop answering. The FTP server is skipped with a message when the module is
// missing, except under CI where it must be there.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace invtest {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

// A port nobody listens on at the moment.
inline quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool FtpModuleAvailable()
{
    return QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}) == 0;
}

class LocalFtpServer {
public:
    ~LocalFtpServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    // Serves `root` to `user`/`password` with write rights; false (with the
    // reason in error()) when it did not come up within a few seconds.
    bool start(const QString& root, const QString& user, const QString& password)
    {
        port_ = FreePort();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(kPython, {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                                 QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_),
                                 QStringLiteral("-w"), QStringLiteral("-d"), root, QStringLiteral("-u"), user,
                                 QStringLiteral("-P"), password});
        if (!process_.waitForStarted(3000)) {
            error_ = process_.errorString();
            return false;
        }
        // A real socket wait: the server needs a moment to listen.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 8000) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            if (probe.waitForConnected(250) && probe.waitForReadyRead(1000) && probe.readAll().startsWith("220"))
                return true;
            if (process_.state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        error_ = QString::fromLocal8Bit(process_.readAll());
        return false;
    }
    quint16 port() const { return port_; }
    QString error() const { return error_; }

private:
    QProcess process_;
    quint16 port_ = 0;
    QString error_;
};

// A host that takes connections and then says nothing (or only its
// greeting): what a server that hangs looks like from here.
class SilentHost : public QObject {
public:
    explicit SilentHost(QByteArray greeting = {}) : greeting_(std::move(greeting))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                if (!greeting_.isEmpty())
                    s->write(greeting_);
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
    QByteArray greeting_;
};

} // namespace invtest

// Skips a test without the FTP server module (fails under CI).
#define LM_REQUIRE_FTP_SERVER()                                                                                    \
    do {                                                                                                           \
        if (!invtest::FtpModuleAvailable()) {                                                                      \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                               \
                FAIL() << "python3-pyftpdlib is missing (/usr/bin/python3 -m pyftpdlib); install-deps.sh installs it"; \
            GTEST_SKIP() << "python3-pyftpdlib is missing: install it to run the FTP transfer tests";             \
        }                                                                                                          \
    } while (0)
