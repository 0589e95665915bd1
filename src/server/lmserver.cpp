#include "server/lmserver.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/lockname.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "platform/settingsscratch.h"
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
    m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
}

frmLMServer::~frmLMServer()
{
    // A hash still being made reports back to this object: wait for it.
    m_pool.clear();
    m_pool.waitForDone();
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
    std::optional<lm::LockNameFault> fault;
    const QString lockPath = QFileInfo(m_config.instanceLockPath).absoluteFilePath();
    if (!lm::TakeLock(*m_lock, m_config.instanceLockPath, 0, &fault)) {
        if (!fault)
            return StartResult::AlreadyRunning;
        // Without its lock it cannot tell a second copy from a socket left
        // behind, so it does not serve.
        Report(QStringLiteral("Form_Load"),
               QStringLiteral("The lock file %1 of LMServer's check for another running copy is %2, which could not be "
                              "taken away: LMServer ends. Remove it and start LMServer again.")
                   .arg(lockPath, fault->what));
        return StartResult::Failed;
    }

    QDir().mkpath(m_config.folder);
    m_log->Open(QDir(m_config.folder).filePath(QStringLiteral("lmserver.log")));
    InfoShown = false;

    // Whatever the start has to tell waits until the server serves: a box of
    // a desktop's, waiting for its OK, must not keep the workstations out.
    m_heldReports = std::make_unique<QList<QPair<QString, QString>>>();
    if (fault)
        Report(QStringLiteral("Form_Load"),
               QStringLiteral("The lock file %1 of LMServer's check for another running copy was %2, and it was taken "
                              "away.")
                   .arg(lockPath, fault->what));
    lm::RemoveStaleSettingsScratch(QString::fromLatin1(AppName));
    // A port that cannot be opened is reported; the local channel and the
    // tray still work, and Change Port can pick another one.
    const bool listening = Setup_Comm();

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
    if (listening)
        m_log->Note(QStringLiteral("LMServer listening on port %1").arg(LocalPort()));

    // Serving now: the settings read so far may have been found damaged,
    // and each thing held back is told, the damage first.
    QList<QPair<QString, QString>> held = std::move(*m_heldReports);
    m_heldReports.reset();
    for (const lm::DamagedSettingsFile& file : lm::TakeDamagedSettingsFiles(QString::fromLatin1(AppName)))
        Report(QStringLiteral("Form_Load"), lm::DamagedSettingsText(file));
    for (const auto& [source, text] : held)
        Report(source, text);
    return StartResult::Started;
}

void frmLMServer::Report(const QString& source, const QString& text)
{
    if (m_heldReports) {
        m_heldReports->append({source, text});
        return;
    }
    m_log->Error(source, text);
    std::fprintf(stderr, "LMServer: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (m_config.messages)
        lm::MsgBox(text, lm::vbExclamation, QStringLiteral("LMServer"));
}

quint16 frmLMServer::PortToUse()
{
    const QString stored = Setting(QStringLiteral("Port"), QString()).trimmed();
    if (stored.isEmpty())
        return m_config.defaultPort;
    const int port = ListeningPort();
    if (port >= 1 && port <= 65535)
        return static_cast<quint16>(port);
    Report(QStringLiteral("Setup_Comm"),
           QStringLiteral("The stored listening port \"%1\" is not a valid port (1 to 65535); LMServer uses port %2.")
               .arg(stored)
               .arg(m_config.defaultPort));
    return m_config.defaultPort;
}

bool frmLMServer::Setup_Comm()
{
    const quint16 port = PortToUse();
    QString error;
    if (Listen(port, &error))
        return true;
    Report(QStringLiteral("Setup_Comm"),
           QStringLiteral("LMServer cannot listen on port %1: %2. Workstations cannot connect until the port is "
                          "changed or the program that holds it ends.")
               .arg(port)
               .arg(error));
    return false;
}

bool frmLMServer::Listen(quint16 port, QString* error)
{
    if (m_listener && m_listener->isListening() && port != 0 && m_listener->serverPort() == port)
        return true;
    auto* next = new QTcpServer(this);
    if (!next->listen(m_config.listenAddress, port)) {
        const QString why = next->errorString();
        delete next;
        m_log->Error(QStringLiteral("Setup_Comm"), QStringLiteral("cannot listen on port %1: %2").arg(port).arg(why));
        if (error)
            *error = why;
        return false;
    }
    connect(next, &QTcpServer::newConnection, this, &frmLMServer::onNewConnection);
    // Only now that the new port listens is the old one given up.
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
    }
    m_listener = next;
    return true;
}

quint16 frmLMServer::LocalPort() const
{
    return m_listener && m_listener->isListening() ? m_listener->serverPort() : 0;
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
        for (auto& s : m_slots) {
            s->released = true;
            if (s->socket)
                s->socket->deleteLater();
        }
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
    auto* listener = qobject_cast<QTcpServer*>(sender());
    if (!listener)
        return;
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        const QString address = RemoteAddress(socket);
        int reuse = 0;
        for (int listed : m_list)
            if (m_slots[listed - 1]->remoteIP == address)
                reuse = listed;
        std::shared_ptr<Slot> slot;
        if (reuse > 0 && reuse <= static_cast<int>(m_slots.size())) {
            // The address is still listed: its slot is closed and takes the
            // new connection; what the old one had asked is dropped.
            slot = m_slots[reuse - 1];
            if (slot->socket) {
                slot->socket->disconnect(this);
                slot->socket->abort();
                slot->socket->deleteLater();
            }
            slot->framer.clear();
            slot->session = Session{};
            slot->waiting.clear();
            slot->busy = false;
            ++slot->serial;
            slot->pushQueue.clear();
            slot->pushBytes = 0;
        } else {
            slot = std::make_shared<Slot>();
            slot->pause = std::make_unique<QTimer>();
            slot->pause->setSingleShot(true);
            std::weak_ptr<Slot> weak = slot;
            connect(slot->pause.get(), &QTimer::timeout, this, [this, weak] {
                if (auto s = weak.lock())
                    onPause(s);
            });
            m_slots.push_back(slot);
        }
        ++m_stateEpoch;
        const int n = reuse > 0 ? reuse : static_cast<int>(m_slots.size());
        slot->socket = socket;
        slot->remoteIP = address;
        slot->closeAfterSend = false;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // What waits unread while a reply is made stays in the system's
        // buffers, not in ours.
        socket->setReadBufferSize(MaxPendingRequest);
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
    pumpSlot(m_slots[n - 1]);
}

void frmLMServer::onPause(const std::shared_ptr<Slot>& slot)
{
    // While a reply is being made nothing more is read, so nothing tells a
    // pause yet: the connection's next turn arms the timer again.
    if (slot->released || slot->busy)
        return;
    while (auto request = slot->framer.next(true))
        slot->waiting.append(*request);
    pumpSlot(slot);
}

void frmLMServer::pumpSlot(const std::shared_ptr<Slot>& slot)
{
    for (;;) {
        while (!slot->busy && !slot->waiting.isEmpty()) {
            handleTcpRequest(slot, slot->waiting.takeFirst());
            // A handler may have ended the slots (none left connected).
            if (slot->released)
                return;
        }
        if (slot->busy || !slot->socket || slot->socket->bytesAvailable() == 0)
            break;
        slot->framer.feed(slot->socket->readAll());
        slot->pause->start(m_config.partialPauseMs);
        while (auto request = slot->framer.next())
            slot->waiting.append(*request);
    }
    if (slot->framer.pendingSize() > MaxPendingRequest) {
        m_log->Error(QStringLiteral("DataArrival"), QStringLiteral("request too long from ") + slot->remoteIP);
        slot->framer.clear();
        slot->pause->stop();
        if (slot->socket)
            slot->socket->abort();
    } else if (slot->framer.pendingSize() == 0) {
        slot->pause->stop();
    } else if (!slot->pause->isActive()) {
        slot->pause->start(m_config.partialPauseMs);
    }
}

void frmLMServer::handleTcpRequest(const std::shared_ptr<Slot>& slot, const QByteArray& request)
{
    QList<QByteArray> fields = splitFieldBytes(request);
    const QByteArray word = fields.isEmpty() ? QByteArray() : fields.takeFirst();

    if (auto outcome = m_requests->Start(word, fields, slot->session)) {
        if (outcome->deferred)
            defer(slot, word, *outcome->deferred);
        else
            sendOn(*slot, outcome->reply);
    } else if (word == cmd::RequestUserList) {
        sendOn(*slot, UserList());
    } else if (word == cmd::Chat_Send) {
        Chat_Send(*slot, fields);
        // The sender hears back after a second; the other connections are
        // served meanwhile, this one's next request waits.
        slot->busy = true;
        std::weak_ptr<Conn> weak = slot;
        const quint64 serial = slot->serial;
        after(1000, [this, weak, serial] {
            const auto c = weak.lock();
            if (!c || c->released || c->serial != serial)
                return;
            c->busy = false;
            answer(c, QByteArray(ReplyDone));
            resume(c);
        });
    } else if (!commandShape(word)) {
        // A word we do not know ends the connection after its next send.
        slot->closeAfterSend = true;
    }
    // Other known words are accepted and have no effect.
}

void frmLMServer::after(int ms, std::function<void()> then)
{
    if (m_config.delay)
        m_config.delay(ms, std::move(then));
    else
        QTimer::singleShot(ms, this, std::move(then));
}

void frmLMServer::defer(const std::shared_ptr<Conn>& conn, const QByteArray& word, const Deferred& d)
{
    if (!m_config.hashOffEventThread) {
        answer(conn, m_requests->Finish(word, d, d.work(), conn->session));
        return;
    }
    conn->busy = true;
    std::weak_ptr<Conn> weak = conn;
    const quint64 serial = conn->serial;
    m_pool.start([this, weak, serial, word, d] {
        const QVariant result = d.work();
        QMetaObject::invokeMethod(
            this,
            [this, weak, serial, word, d, result] {
                const auto c = weak.lock();
                if (!c || c->released || c->serial != serial)
                    return;
                c->busy = false;
                answer(c, m_requests->Finish(word, d, result, c->session));
                resume(c);
            },
            Qt::QueuedConnection);
    });
}

void frmLMServer::answer(const std::shared_ptr<Conn>& conn, const QByteArray& reply)
{
    if (auto slot = std::dynamic_pointer_cast<Slot>(conn))
        sendOn(*slot, reply);
    else if (auto link = std::dynamic_pointer_cast<LocalLink>(conn))
        writeServerOut(*link, reply);
}

void frmLMServer::resume(const std::shared_ptr<Conn>& conn)
{
    if (auto slot = std::dynamic_pointer_cast<Slot>(conn))
        pumpSlot(slot);
    else if (auto link = std::dynamic_pointer_cast<LocalLink>(conn))
        pumpLocal(link);
}

void frmLMServer::sendOn(Slot& slot, const QByteArray& bytes)
{
    // A workstation that has gone meanwhile gets nothing, and no error.
    if (bytes.isEmpty() || !slot.socket || slot.socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (withinUnsentBound(slot, bytes.size()))
        slot.socket->write(bytes);
}

bool frmLMServer::withinUnsentBound(Slot& slot, qint64 more)
{
    if (!slot.socket)
        return false;
    if (slot.socket->bytesToWrite() + slot.pushBytes + more <= m_config.maxUnsentBytes)
        return true;
    m_log->Error(QStringLiteral("SendData"),
                 QStringLiteral("a workstation that reads nothing was disconnected: ") + slot.remoteIP);
    slot.pushQueue.clear();
    slot.pushBytes = 0;
    slot.socket->abort();
    return false;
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
        s->pushBytes = 0;
        if (withinUnsentBound(*s, all.size()))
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

void frmLMServer::Chat_Send(const Slot& from, const QList<QByteArray>& fields)
{
    // The sender is the user whose login this server checked. Without one
    // the name the workstation gives itself is shown with the address the
    // message came from, which alone tells where it really came from.
    QString sender = from.remoteIP;
    if (from.session.checked) {
        sender = from.session.userName;
    } else {
        const QString claimed = fields.isEmpty() ? QString() : fromWire(fields[0]).simplified();
        if (!claimed.isEmpty())
            sender = claimed + QStringLiteral(" (") + from.remoteIP + QLatin1Char(')');
    }
    const QString text = fields.size() > 1 ? fromWire(fields[1]) : QString();
    const QByteArray packet = buildPush(sender, text);
    // Each recipient gets the message once, however often it is named.
    QSet<QString> named;
    for (int i = 2; i < fields.size(); ++i)
        named.insert(fromWire(fields[i]));
    for (auto& s : m_slots) {
        if (!s->socket || s->socket->state() != QAbstractSocket::ConnectedState || !named.contains(s->remoteIP))
            continue;
        if (!withinUnsentBound(*s, packet.size()))
            continue;
        s->pushQueue.append(packet);
        s->pushBytes += packet.size();
        ++m_waitingPushes;
    }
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
        auto link = std::make_shared<LocalLink>();
        link->socket = socket;
        LocalLink* raw = link.get();
        std::weak_ptr<LocalLink> weak = link;
        m_links.push_back(std::move(link));
        connect(socket, &QLocalSocket::readyRead, this, [this, weak] {
            if (auto l = weak.lock())
                onLocalReadyRead(l);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, raw] { dropLocal(raw); }, Qt::QueuedConnection);
    }
}

void frmLMServer::dropLocal(LocalLink* link)
{
    for (auto it = m_links.begin(); it != m_links.end(); ++it) {
        if (it->get() == link) {
            link->released = true;
            link->socket->deleteLater();
            m_links.erase(it);
            return;
        }
    }
}

void frmLMServer::writeServerOut(LocalLink& link, const QByteArray& text)
{
    link.serverOut = text;
    trans(false);
    link.socket->write(encodeLocalFrame(LocalItem::ServerOut, text));
}

void frmLMServer::onLocalReadyRead(const std::shared_ptr<LocalLink>& link)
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
                writeServerOut(*link, QByteArray(1, DDE_Ack));
            }
            continue;
        }
        // The workstation's request item changed; followed only once linked.
        if (!link->linked || frame->text.trimmed().isEmpty())
            continue;
        trans(true);
        link->waiting.append(frame->text);
    }
    if (link->framer.broken()) {
        m_log->Error(QStringLiteral("txtDDEin_Change"), QStringLiteral("local channel: not a frame"));
        link->socket->abort();
        return;
    }
    pumpLocal(link);
}

void frmLMServer::pumpLocal(const std::shared_ptr<LocalLink>& link)
{
    while (!link->busy && !link->waiting.isEmpty() && !link->released) {
        QList<QByteArray> fields = splitFieldBytes(link->waiting.takeFirst());
        const QByteArray word = fields.isEmpty() ? QByteArray() : fields.takeFirst();
        // Only the security words travel over the local channel.
        auto outcome = m_requests->Start(word, fields, link->session);
        if (!outcome)
            continue;
        if (outcome->deferred)
            defer(link, word, *outcome->deferred);
        else
            writeServerOut(*link, outcome->reply);
    }
}

} // namespace lmserver
