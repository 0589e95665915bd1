#pragma once
// The workstation's end of the link to the server program: a byte channel
// (TCP, the local channel on the host, or a fake in tests) and the reply box
// that frames what arrives, keeps the reply a waiting request reads and
// shows the messenger pushes that come unasked.

#include "platform/serverlink/protocol.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QIODevice;
class QTcpSocket;
class QLocalSocket;

namespace lmbas {

// A byte pipe to the server program.
class ServerChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ServerChannel() override = default;
    virtual bool isOpen() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual void close() = 0;

signals:
    void arrived(const QByteArray& bytes);
    // The other side closed the channel (a close from this side is not told).
    void lost();
};

// What the two socket channels share: reading, writing and telling a close
// the other side made from one made here.
class SocketChannel : public ServerChannel {
    Q_OBJECT
public:
    void write(const QByteArray& bytes) override;

protected:
    SocketChannel(QIODevice* device, QObject* parent);
    void peerClosed();
    QIODevice* m_device;
    bool m_closing = false;
};

class TcpChannel : public SocketChannel {
    Q_OBJECT
public:
    explicit TcpChannel(QObject* parent = nullptr);
    // Connects and waits at most msecs for the connection; from `from` when
    // given (a workstation on a machine of several addresses).
    bool open(const QString& host, quint16 port, int msecs, const QString& from = {});
    bool isOpen() const override;
    void close() override;
    QString localAddress() const;
    QTcpSocket* socket() const { return m_socket; }

private:
    QTcpSocket* m_socket;
};

class LocalChannel : public SocketChannel {
    Q_OBJECT
public:
    explicit LocalChannel(QObject* parent = nullptr);
    bool open(const QString& name, int msecs);
    bool isOpen() const override;
    void close() override;

private:
    QLocalSocket* m_socket;
};

// In-memory channel for tests: records what is written and lets the test (or
// a scripted responder) deliver what the server would send.
class FakeChannel : public ServerChannel {
    Q_OBJECT
public:
    using ServerChannel::ServerChannel;
    bool isOpen() const override { return m_open; }
    void write(const QByteArray& bytes) override;
    void close() override { m_open = false; }
    void arrive(const QByteArray& bytes) { emit arrived(bytes); }

    QList<QByteArray> written;
    // Called for each write; may call arrive() to answer.
    std::function<void(FakeChannel&, const QByteArray&)> responder;

private:
    bool m_open = true;
};

// How the requests travel: the TCP stream or the local channel's item frames.
enum class LinkMode { Tcp, Local };

class ServerLink : public QObject {
    Q_OBJECT
public:
    explicit ServerLink(QObject* parent = nullptr);

    // The channel is not owned; nullptr leaves the link without a server.
    void setChannel(ServerChannel* channel, LinkMode mode);
    ServerChannel* channel() const { return m_channel; }
    LinkMode mode() const { return m_mode; }

    // What the next reply must look like: a bare word, a field list of at
    // least minFields fields ("N/A" alone always counts as whole), with
    // `open` any number more, or either.
    void expect(lm::serverlink::ReplyFramer::Expect kind, int minFields, bool open = false,
                const QByteArray& endMark = {});
    // Empties the reply box (and, on the local channel, the server's reply item).
    void clearReply();
    void sendRequest(const QByteArray& request);
    // Whether the reply is whole. An open field list is whole once the
    // stream has paused (on the program's clock), so a waiting request
    // polls this.
    bool hasReply();
    QByteArray reply() const { return m_reply; }

    // The local channel's handshake: pokes the hello into the server's item;
    // acknowledged() turns true when the server has answered it.
    void sendHello();
    bool acknowledged() const { return m_acked; }

signals:
    void pushArrived(const QString& sender, const QString& text);
    void linkLost();

private:
    void onArrived(const QByteArray& bytes);
    void takeMessages(bool paused);

    QPointer<ServerChannel> m_channel;
    LinkMode m_mode = LinkMode::Tcp;
    lm::serverlink::ReplyFramer m_framer;
    lm::serverlink::LocalFramer m_localFramer;
    QByteArray m_reply;
    std::int64_t m_lastArrivalMs = 0;
    bool m_acked = false;
    QMetaObject::Connection m_arrivedConn;
    QMetaObject::Connection m_lostConn;
};

// The link every request of the program uses.
ServerLink& serverLink();

// Shows a messenger push as the workstation's user sees it.
void ShowChatPacket(const QString& sender, const QString& text);
QString ChatPacketText(const QString& sender, const QString& text);

// This computer's own network address (first IPv4 address of an interface
// that is up and not the loopback); empty when there is no network.
QString LocalAddress();

} // namespace lmbas
