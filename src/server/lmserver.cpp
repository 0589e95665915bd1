#include "server/lmserver.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>
#include <unistd.h>

#include "server/modlms.h"
#include "server/secdb.h"
#include "server/serverlog.h"

namespace lmserver {

using namespace lm::serverlink;

namespace {

// A request that grows past this without ending is no request of ours.
constexpr int MaxPendingRequest = 64 * 1024;

// The local channel serves the same user only: its socket lives in the user's
// own runtime folder, and the peer's credentials are checked as well.
bool SameUser(QLocalSocket* socket)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

QString RemoteAddress(const QTcpSocket* socket)
{
    QHostAddress a = socket->peerAddress();
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    if (ok)
        a = QHostAddress(v4);
    return a.toString();
}

} // namespace

frmLMServer::frmLMServer(ServerConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_log(std::make_unique<ServerLog>())
{
    if (m_config.folder.isEmpty())
        m_config.folder = QDir::currentPath();
    if (m_config.localChannelName.isEmpty())
        m_config.localChannelName = LocalChannelName();
    if (m_config.instanceLockPath.isEmpty()) {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (dir.isEmpty())
            dir = QDir::tempPath();
        m_config.instanceLockPath = QDir(dir).filePath(QStringLiteral("lmserver.lock"));
    }
}

frmLMServer::~frmLMServer()
{
    for (auto& s : m_slots)
        if (s->socket)
            s->socket->abort();
    for (auto& l : m_links)
        l->socket->abort();
}

QString frmLMServer::securityDbPath() const
{
    return QDir(m_config.folder).filePath(QStringLiteral("bfn.mdb"));
}

frmLMServer::StartResult frmLMServer::Start()
{
    // A second copy ends before it touches anything of the running one, its
    // log included.
    m_lock = std::make_unique<QLockFile>(m_config.instanceLockPath);
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        return StartResult::AlreadyRunning;

    QDir().mkpath(m_config.folder);
    m_log->Open(QDir(m_config.folder).filePath(QStringLiteral("lmserver.log")));
    InfoShown = false;

    // A port that cannot be opened is logged; the local channel and the tray
    // still work, and Change Port can pick another one.
    Setup_Comm();

    m_local = new QLocalServer(this);
    m_local->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the single-copy lock, so a socket file left behind is stale.
    QLocalServer::removeServer(m_config.localChannelName);
    if (!m_local->listen(m_config.localChannelName))
        m_log->Error(QStringLiteral("Form_Load"), QStringLiteral("local channel: ") + m_local->errorString());
    connect(m_local, &QLocalServer::newConnection, this, &frmLMServer::onLocalConnection);

    if (!FileExists(securityDbPath())) {
        try {
            SecurityDb::Create_SecDB(securityDbPath());
        } catch (const std::exception& e) {
            m_log->Error(QStringLiteral("Create_SecDB"), QString::fromUtf8(e.what()));
        }
    }
    m_requests = std::make_unique<Requests>(securityDbPath(), m_log.get());
    m_log->Note(QStringLiteral("LMServer listening on port %1").arg(LocalPort()));
    return StartResult::Started;
}

bool frmLMServer::Setup_Comm()
{
    if (!m_listener) {
        m_listener = new QTcpServer(this);
        connect(m_listener, &QTcpServer::newConnection, this, &frmLMServer::onNewConnection);
    }
    m_listener->close();
    const int port = ListeningPort();
    if (port < 0 || port > 65535 || !m_listener->listen(m_config.listenAddress, static_cast<quint16>(port))) {
        m_log->Error(QStringLiteral("Setup_Comm"),
                     QStringLiteral("cannot listen on port %1: %2").arg(port).arg(m_listener->errorString()));
        return false;
    }
    return true;
}

quint16 frmLMServer::LocalPort() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

QString frmLMServer::LocalIP() const
{
    if (m_listener && m_config.listenAddress != QHostAddress::Any && m_config.listenAddress != QHostAddress::AnyIPv4
        && m_config.listenAddress != QHostAddress::AnyIPv6)
        return m_config.listenAddress.toString();
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QString();
}

bool frmLMServer::DDELinked() const
{
    for (const auto& l : m_links)
        if (l->linked)
            return true;
    return false;
}

QStringList frmLMServer::lstIPs() const
{
    QStringList out{LocalIP()};
    for (int n : m_list)
        out.append(m_slots[n - 1]->remoteIP);
    return out;
}

int frmLMServer::SlotOf(const QString& address) const
{
    for (int n = static_cast<int>(m_slots.size()); n >= 1; --n) {
        const Slot& s = *m_slots[n - 1];
        if (s.socket && s.socket->state() == QAbstractSocket::ConnectedState && s.remoteIP == address)
            return n;
    }
    return 0;
}

void frmLMServer::Check_Connections()
{
    if (m_listEpoch == m_stateEpoch && !m_list.empty()) {
        // Nothing changed since the last rebuild, and someone is connected.
        if (InfoShown)
            emit connectLamp(true);
        return;
    }
    m_listEpoch = m_stateEpoch;
    bool active = DDELinked();
    m_list.clear();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& s = *m_slots[i];
        if (s.socket && s.socket->state() == QAbstractSocket::ConnectedState) {
            m_list.push_back(static_cast<int>(i) + 1);
            active = true;
        }
    }
    if (InfoShown)
        emit connectLamp(active);
    if (!active) {
        m_list.clear();
        for (auto& s : m_slots)
            if (s->socket)
                s->socket->deleteLater();
        m_slots.clear();
        m_waitingPushes = 0;
    }
}

int frmLMServer::CurrentUsers()
{
    Check_Connections();
    int count = 0;
    for (const auto& s : m_slots)
        if (s->socket && s->socket->state() == QAbstractSocket::ConnectedState)
            ++count;
    return count + (DDELinked() ? 1 : 0);
}

void frmLMServer::onNewConnection()
{
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        const QString address = RemoteAddress(socket);
        int reuse = 0;
        for (int listed : m_list)
            if (m_slots[listed - 1]->remoteIP == address)
                reuse = listed;
        Slot* slot = nullptr;
        if (reuse > 0 && reuse <= static_cast<int>(m_slots.size())) {
            // The address is still listed: its slot is closed and takes the
            // new connection.
            slot = m_slots[reuse - 1].get();
            if (slot->socket) {
                slot->socket->disconnect(this);
                slot->socket->abort();
                slot->socket->deleteLater();
            }
            slot->framer.clear();
            slot->session = Session{};
        } else {
            m_slots.push_back(std::make_unique<Slot>());
            slot = m_slots.back().get();
        }
        ++m_stateEpoch;
        const int n = reuse > 0 ? reuse : static_cast<int>(m_slots.size());
        slot->socket = socket;
        slot->remoteIP = address;
        slot->closeAfterSend = false;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, n, socket] { onReadyRead(n, socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, n, socket] { onBytesWritten(n, socket); });
        connect(socket, &QTcpSocket::stateChanged, this, [this] { ++m_stateEpoch; });
        Check_Connections();
    }
}

void frmLMServer::trans(bool green)
{
    if (InfoShown)
        emit transLamp(green);
}

void frmLMServer::onReadyRead(int n, QTcpSocket* socket)
{
    // The slot may have been released or given to a newer connection.
    if (n > static_cast<int>(m_slots.size()) || m_slots[n - 1]->socket != socket)
        return;
    trans(true);
    Slot& slot = *m_slots[n - 1];
    slot.framer.feed(socket->readAll());
    while (auto request = slot.framer.next()) {
        handleTcpRequest(n, *request);
        // A handler may have ended the slots (none left connected).
        if (n > static_cast<int>(m_slots.size()) || m_slots[n - 1]->socket != socket)
            return;
    }
    if (slot.framer.pendingSize() > MaxPendingRequest) {
        m_log->Error(QStringLiteral("DataArrival"), QStringLiteral("request too long from ") + slot.remoteIP);
        slot.framer.clear();
        socket->abort();
    }
}

void frmLMServer::handleTcpRequest(int n, const QByteArray& request)
{
    QList<QByteArray> fields = splitFieldBytes(request);
    const QByteArray word = fields.isEmpty() ? QByteArray() : fields.takeFirst();
    Slot& slot = *m_slots[n - 1];

    QByteArray reply;
    if (auto r = m_requests->Handle(word, fields, slot.session)) {
        reply = *r;
    } else if (word == cmd::RequestUserList) {
        reply = UserList();
    } else if (word == cmd::Chat_Send) {
        Chat_Send(n, fields);
        reply = ReplyDone;
    } else if (commandShape(word)) {
        return; // accepted, no effect
    } else {
        // A word we do not know ends the connection after its next send.
        slot.closeAfterSend = true;
        return;
    }
    if (n <= static_cast<int>(m_slots.size()))
        sendOn(n, reply);
}

void frmLMServer::sendOn(int n, const QByteArray& bytes)
{
    Slot& slot = *m_slots[n - 1];
    // A workstation that has gone meanwhile gets nothing, and no error.
    if (bytes.isEmpty() || !slot.socket || slot.socket->state() != QAbstractSocket::ConnectedState)
        return;
    slot.socket->write(bytes);
}

void frmLMServer::onBytesWritten(int n, QTcpSocket* socket)
{
    if (socket->bytesToWrite() > 0)
        return;
    if (n <= static_cast<int>(m_slots.size()) && m_slots[n - 1]->socket == socket)
        sendComplete(n);
}

void frmLMServer::sendComplete(int n)
{
    if (m_slots[n - 1]->closeAfterSend && m_slots[n - 1]->socket)
        m_slots[n - 1]->socket->disconnectFromHost();
    Check_Connections();
    trans(false);
    flushPushes();
}

void frmLMServer::flushPushes()
{
    if (m_waitingPushes == 0)
        return;
    m_waitingPushes = 0;
    for (auto& s : m_slots) {
        if (s->pushQueue.isEmpty())
            continue;
        // A slot whose connection has ended drops what waited for it.
        if (!s->socket || s->socket->state() != QAbstractSocket::ConnectedState) {
            s->pushQueue.clear();
            continue;
        }
        QByteArray all;
        for (const QByteArray& p : s->pushQueue)
            all += p;
        s->pushQueue.clear();
        s->socket->write(all);
    }
}

QByteArray frmLMServer::UserList()
{
    Check_Connections();
    QByteArray out;
    for (int n : m_list) {
        out.append(toWire(m_slots[n - 1]->remoteIP));
        out.append(FieldSepByte);
    }
    return out;
}

void frmLMServer::Chat_Send(int n, const QList<QByteArray>& fields)
{
    // The sender is what this server knows of the connection: the user whose
    // login it checked, else the workstation's address. The claimed sender
    // field is not trusted.
    const Slot& from = *m_slots[n - 1];
    const QString sender = from.session.checked ? from.session.userName : from.remoteIP;
    const QString text = fields.size() > 1 ? fromWire(fields[1]) : QString();
    const QByteArray packet = buildPush(sender, text);
    for (int i = 2; i < fields.size(); ++i) {
        const QString recipient = fromWire(fields[i]);
        for (auto& s : m_slots)
            if (s->socket && s->remoteIP == recipient) {
                s->pushQueue.append(packet);
                ++m_waitingPushes;
            }
    }
    WaitSeconds(1);
}

// ---------------------------------------------------------------- local channel

void frmLMServer::onLocalConnection()
{
    while (QLocalSocket* socket = m_local->nextPendingConnection()) {
        if (!SameUser(socket)) {
            m_log->Note(QStringLiteral("local channel: refused a connection of another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto link = std::make_unique<LocalLink>();
        link->socket = socket;
        LocalLink* raw = link.get();
        m_links.push_back(std::move(link));
        connect(socket, &QLocalSocket::readyRead, this, [this, raw] { onLocalReadyRead(raw); });
        connect(socket, &QLocalSocket::disconnected, this, [this, raw] { dropLocal(raw); }, Qt::QueuedConnection);
    }
}

void frmLMServer::dropLocal(LocalLink* link)
{
    for (auto it = m_links.begin(); it != m_links.end(); ++it) {
        if (it->get() == link) {
            link->socket->deleteLater();
            m_links.erase(it);
            return;
        }
    }
}

void frmLMServer::writeServerOut(LocalLink* link, const QByteArray& text)
{
    link->serverOut = text;
    trans(false);
    link->socket->write(encodeLocalFrame(LocalItem::ServerOut, text));
}

void frmLMServer::onLocalReadyRead(LocalLink* link)
{
    link->framer.feed(link->socket->readAll());
    while (auto frame = link->framer.next()) {
        if (frame->item == LocalItem::ServerOut) {
            // A poke into our reply item: the hello, or the empty text a
            // workstation writes before each request.
            link->serverOut = frame->text;
            trans(false);
            if (frame->text == QByteArray(1, DDE_Hello)) {
                link->linked = true;
                writeServerOut(link, QByteArray(1, DDE_Ack));
            }
            continue;
        }
        // The workstation's request item changed; followed only once linked.
        if (!link->linked || frame->text.trimmed().isEmpty())
            continue;
        trans(true);
        QList<QByteArray> fields = splitFieldBytes(frame->text);
        const QByteArray word = fields.isEmpty() ? QByteArray() : fields.takeFirst();
        // Only the security words travel over the local channel.
        if (auto reply = m_requests->Handle(word, fields, link->session))
            writeServerOut(link, *reply);
    }
    if (link->framer.broken()) {
        m_log->Error(QStringLiteral("txtDDEin_Change"), QStringLiteral("local channel: not a frame"));
        link->socket->abort();
    }
}

} // namespace lmserver
