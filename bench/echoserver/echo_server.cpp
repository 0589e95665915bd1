// The smallest server the server benchmark compares LMServer with: it
// listens on the port given and sends back whatever it reads.

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
        return 2;
    }
    bool ok = false;
    // toUInt fails on text that is not a number. Zero and anything above 65535 are refused, since
    // the port must fit a quint16.
    const uint port = QByteArray(argv[1]).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        std::fprintf(stderr, "not a port: %s\n", argv[1]);
        return 2;
    }
    QTcpServer server;
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            // Turns off Nagle's algorithm, so each small echo is sent at once rather than held
            // back.
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Whatever has arrived is written back on each readyRead, in the order read.
            QObject::connect(s, &QTcpSocket::readyRead, [s] { s->write(s->readAll()); });
            // Each socket is deleted from the event loop once its peer disconnects.
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    if (!server.listen(QHostAddress::Any, static_cast<quint16>(port))) {
        std::fprintf(stderr, "cannot listen on port %u: %s\n", port, qPrintable(server.errorString()));
        return 1;
    }
    return app.exec();
}
