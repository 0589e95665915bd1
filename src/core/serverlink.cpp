/*
 * Carries requests to the server program and collects its replies. SocketChannel wraps a TCP or
 * local socket: it passes each batch of read bytes out as arrived(), and it reports lost() only
 * when the other side closed. ServerLink listens to one channel at a time. In Tcp mode it frames
 * the stream with ReplyFramer, separating replies from messenger pushes. In Local mode every
 * request and reply travels as an item frame, and a one-byte ack answers the hello. A caller sets
 * expect(), calls clearReply(), sends, then polls hasReply().
 */
#include "core/serverlink.h"

#include "platform/clock.h"
#include "platform/prompter.h"

#include <QGuiApplication>
#include <QHostAddress>
#include <QLocalSocket>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>

namespace lmbas {

using lm::serverlink::ReplyFramer;
using lm::serverlink::LocalItem;

// ---------------------------------------------------------------------------
// Channels

SocketChannel::SocketChannel(QIODevice* device, QObject* parent)
    : ServerChannel(parent)
    , m_device(device)
{
    // readAll() may deliver part of a message or several at once; framing is left to the listener.
    connect(device, &QIODevice::readyRead, this, [this] { emit arrived(m_device->readAll()); });
}

void SocketChannel::write(const QByteArray& bytes)
{
    m_device->write(bytes);
    // QLocalSocket is not a QAbstractSocket, so it needs its own flush branch; flush pushes the
    // bytes out without waiting for the event loop.
    if (auto* tcp = qobject_cast<QAbstractSocket*>(m_device))
        tcp->flush();
    else if (auto* local = qobject_cast<QLocalSocket*>(m_device))
        local->flush();
}

void SocketChannel::peerClosed()
{
    // close() sets m_closing before aborting, so a disconnect this side caused raises no lost().
    if (!m_closing)
        emit lost();
}

TcpChannel::TcpChannel(QObject* parent)
    : SocketChannel(new QTcpSocket, parent)
    , m_socket(static_cast<QTcpSocket*>(m_device))
{
    // The socket is created without a parent, because `this` is not yet built when the base is
    // initialised. Parenting it here deletes it with the channel.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpChannel::peerClosed);
}

bool TcpChannel::open(const QString& host, quint16 port, int msecs, const QString& from)
{
    // Aborting any earlier connection first, with m_closing still true, keeps that abort from
    // being reported. The flag is then reset so a later drop by the server is reported.
    close();
    m_closing = false;
    // Port 0 lets the system pick the local port. A failed bind returns false without trying to
    // connect.
    if (!from.isEmpty() && !m_socket->bind(QHostAddress(from), 0))
        return false;
    m_socket->connectToHost(host, port);
    // Blocks for up to msecs; returns false on timeout or refusal.
    return m_socket->waitForConnected(msecs);
}

bool TcpChannel::isOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void TcpChannel::close()
{
    m_closing = true;
    m_socket->abort();
}

QString TcpChannel::localAddress() const
{
    // While connected, this is the address the socket really uses; otherwise it is the first IPv4
    // interface address.
    if (isOpen())
        return m_socket->localAddress().toString();
    return LocalAddress();
}

LocalChannel::LocalChannel(QObject* parent)
    : SocketChannel(new QLocalSocket, parent)
    , m_socket(static_cast<QLocalSocket*>(m_device))
{
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::disconnected, this, &LocalChannel::peerClosed);
}

bool LocalChannel::open(const QString& name, int msecs)
{
    close();
    m_closing = false;
    m_socket->connectToServer(name);
    return m_socket->waitForConnected(msecs);
}

bool LocalChannel::isOpen() const
{
    return m_socket->state() == QLocalSocket::ConnectedState;
}

void LocalChannel::close()
{
    m_closing = true;
    m_socket->abort();
}

void FakeChannel::write(const QByteArray& bytes)
{
    // The write is recorded before the responder runs, so a test sees the request even when the
    // responder answers at once through arrive().
    written.append(bytes);
    if (responder)
        responder(*this, bytes);
}

// ---------------------------------------------------------------------------
// The link

ServerLink::ServerLink(QObject* parent)
    : QObject(parent)
{
}

void ServerLink::setChannel(ServerChannel* channel, LinkMode mode)
{
    // The old channel's connections are dropped first so its late bytes cannot reach the freshly
    // reset framers. The reply and ack are reset along with the framers.
    disconnect(m_arrivedConn);
    disconnect(m_lostConn);
    m_channel = channel;
    m_mode = mode;
    m_framer.clear();
    m_localFramer = lm::serverlink::LocalFramer();
    m_reply.clear();
    m_acked = false;
    if (channel) {
        m_arrivedConn = connect(channel, &ServerChannel::arrived, this, &ServerLink::onArrived);
        m_lostConn = connect(channel, &ServerChannel::lost, this, &ServerLink::linkLost);
    }
}

void ServerLink::expect(ReplyFramer::Expect kind, int minFields, bool open, const QByteArray& endMark)
{
    // This must be set before the reply arrives, since the framer uses it to decide when the reply
    // is whole.
    m_framer.expect(kind, minFields, open, endMark);
}

void ServerLink::clearReply()
{
    m_reply.clear();
    // What is left of an earlier reply is no part of the next one.
    m_framer.dropStaleReply();
    // On the local channel, an empty ServerOut frame also empties the server's reply item, so a
    // stale reply there is not read again.
    if (m_mode == LinkMode::Local && m_channel && m_channel->isOpen())
        m_channel->write(lm::serverlink::encodeLocalFrame(LocalItem::ServerOut, QByteArray()));
}

bool ServerLink::hasReply()
{
    // In Tcp mode only, when nothing is framed yet but bytes are pending and the stream has been
    // quiet for PartialPauseMs, takeMessages(true) lets the framer finish an open field list.
    if (m_reply.isEmpty() && m_mode == LinkMode::Tcp && m_framer.pendingSize() > 0
        && lm::clock().monotonicMs() - m_lastArrivalMs >= lm::serverlink::PartialPauseMs)
        takeMessages(true);
    return !m_reply.isEmpty();
}

void ServerLink::sendRequest(const QByteArray& request)
{
    // A request with no open channel is dropped, and the caller then sees no reply.
    if (!m_channel || !m_channel->isOpen())
        return;
    if (m_mode == LinkMode::Local)
        m_channel->write(lm::serverlink::encodeLocalFrame(LocalItem::ClientOut, request));
    else
        m_channel->write(request);
}

void ServerLink::sendHello()
{
    // The ack is cleared first so acknowledged() turns true only on an answer to this hello.
    m_acked = false;
    if (m_channel && m_channel->isOpen())
        m_channel->write(lm::serverlink::encodeLocalFrame(LocalItem::ServerOut,
                                                          QByteArray(1, lm::serverlink::DDE_Hello)));
}

void ServerLink::onArrived(const QByteArray& bytes)
{
    if (m_mode == LinkMode::Local) {
        m_localFramer.feed(bytes);
        while (auto frame = m_localFramer.next()) {
            // Only non-empty ServerOut frames count: a lone ack byte marks the handshake, and any
            // other frame replaces the reply. Of several frames in one batch, the last one wins.
            if (frame->item != LocalItem::ServerOut || frame->text.isEmpty())
                continue;
            if (frame->text == QByteArray(1, lm::serverlink::DDE_Ack))
                m_acked = true;
            else
                m_reply = frame->text;
        }
        if (m_localFramer.broken() && m_channel)
            m_channel->close();
        return;
    }

    m_framer.feed(bytes);
    // The arrival time is taken after feeding, for hasReply()'s pause test.
    m_lastArrivalMs = lm::clock().monotonicMs();
    takeMessages(false);
}

void ServerLink::takeMessages(bool paused)
{
    while (auto message = m_framer.next(paused)) {
        if (message->kind == lm::serverlink::ServerMessage::Push) {
            // Marker, sender, text; further fields are not shown.
            const QStringList fields = lm::serverlink::splitFields(message->bytes);
            // QStringList::value() gives an empty string for a missing field, so a short push
            // shows an empty sender or text.
            const QString sender = fields.value(1);
            const QString text = fields.value(2);
            emit pushArrived(sender, text);
            // Shown once this arrival is handled, so the reply it came with
            // reaches its request first.
            QTimer::singleShot(0, this, [sender, text] { ShowChatPacket(sender, text); });
        } else {
            m_reply = message->bytes;
        }
    }
}

ServerLink& serverLink()
{
    // Created on first use and never deleted, so the link outlives any channel attached to it.
    static ServerLink* link = new ServerLink();
    return *link;
}

QString ChatPacketText(const QString& sender, const QString& text)
{
    // For example, ChatPacketText("Front", "Hi") gives "Message From: Front..." followed by 17
    // spaces, two carriage returns, then "Hi".
    return QStringLiteral("Message From: ") + sender + QStringLiteral("...") + QString(17, QLatin1Char(' '))
        + QStringLiteral("\r\r") + text;
}

void ShowChatPacket(const QString& sender, const QString& text)
{
    lm::MsgBox(ChatPacketText(sender, text), lm::vbInformation | lm::vbSystemModal,
               QStringLiteral("LOTMARK MESSENGER"));
}

QString LocalAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    // Interfaces are taken in the order Qt lists them, and IPv6 entries are skipped; the first
    // IPv4 address found is returned.
    for (const QNetworkInterface& nif : interfaces) {
        const auto flags = nif.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = nif.addressEntries();
        for (const QNetworkAddressEntry& e : entries) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return e.ip().toString();
        }
    }
    return QString();
}

} // namespace lmbas
