#pragma once
// frmLMServer: the server program's hidden main object. It owns the TCP
// listener and the numbered connection slots of the workstations, the local
// channel of the host's own main program, the dispatch of requests to the
// handlers, the messenger relay and the server log. It needs no display: the
// tray menu and the information window sit on top of it when a desktop is there.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <vector>

#include "platform/serverlink/protocol.h"
#include "server/requests.h"

class QTcpServer;
class QTcpSocket;
class QLocalServer;
class QLocalSocket;
class QLockFile;
class QTimer;

namespace lmserver {

class ServerLog;

struct ServerConfig {
    // Folder of bfn.mdb and lmserver.log.
    QString folder;
    QHostAddress listenAddress = QHostAddress::Any;
    // The local channel's name; empty uses LocalChannelName().
    QString localChannelName;
    // The lock that keeps a second copy from running; empty uses one in the
    // user's runtime folder.
    QString instanceLockPath;
    // The port when `Defaults`/"Port" is missing or no valid port.
    quint16 defaultPort = lm::serverlink::DefaultPort;
    // A request left open this long with no further byte is taken as sent.
    int partialPauseMs = lm::serverlink::PartialPauseMs;
    // Passwords are hashed and checked off the event thread, so other
    // connections are served meanwhile. A test whose waits run on the fake
    // clock (which leaves no real time for another thread) turns it off.
    bool hashOffEventThread = true;
    // Bytes a connection may leave unread (replies and messenger pushes)
    // before the server drops it.
    qint64 maxUnsentBytes = 1 << 20;
    // Problems (a port that cannot be used) are shown in a message box as
    // well as logged and written to standard error: set where there is a desktop.
    bool messages = false;
    // Runs `then` after `ms` on the event thread; empty uses a timer. Tests
    // put the fake clock here.
    std::function<void(int ms, std::function<void()> then)> delay;
};

class frmLMServer : public QObject {
    Q_OBJECT
public:
    enum class StartResult { Started, AlreadyRunning, Failed };

    explicit frmLMServer(ServerConfig config, QObject* parent = nullptr);
    ~frmLMServer() override;

    // Start-up: the single-copy check, the emptied log, the listener, the
    // local channel and the security database.
    StartResult Start();
    // Listens on `Defaults`/"Port" (the default port when it is missing or
    // no valid port, which is reported).
    bool Setup_Comm();
    // Listens on `port`; the listener in use is closed only once the new
    // one listens. On failure `error` tells why.
    bool Listen(quint16 port, QString* error = nullptr);
    void Check_Connections();
    int CurrentUsers();

    int ConnectionCount() const { return static_cast<int>(m_slots.size()); }
    bool DDELinked() const;
    // The server's own address first, then each connected slot's remote address.
    QStringList lstIPs() const;
    // Slot number serving a live connection from `address`, 0 when none.
    int SlotOf(const QString& address) const;
    quint16 LocalPort() const;
    QString LocalIP() const;
    QString securityDbPath() const;
    const ServerConfig& config() const { return m_config; }
    ServerLog& log() { return *m_log; }

    // Information window bookkeeping: lamps move only while it is shown.
    bool InfoShown = false;

signals:
    void connectLamp(bool green);
    void transLamp(bool green);

private:
    // What every connection has: the login the server checked, and the
    // requests that wait while one of its replies is being made (replies on
    // one connection keep the order of the requests).
    struct Conn {
        virtual ~Conn() = default;
        Session session;
        bool busy = false;
        QList<QByteArray> waiting;
        // Moves when the connection is replaced or released, so a reply made
        // for the old one is dropped.
        quint64 serial = 0;
        bool released = false;
    };
    struct Slot : Conn {
        QPointer<QTcpSocket> socket;
        lm::serverlink::RequestFramer framer;
        std::unique_ptr<QTimer> pause;
        bool closeAfterSend = false;
        QList<QByteArray> pushQueue;
        qint64 pushBytes = 0;
        QString remoteIP;
    };
    struct LocalLink : Conn {
        QLocalSocket* socket = nullptr;
        lm::serverlink::LocalFramer framer;
        bool linked = false;
        QByteArray serverOut;
    };

    void onNewConnection();
    void onReadyRead(int n, QTcpSocket* socket);
    void onPause(const std::shared_ptr<Slot>& slot);
    void pumpSlot(const std::shared_ptr<Slot>& slot);
    void onBytesWritten(int n, QTcpSocket* socket);
    void sendComplete(int n);
    void flushPushes();
    void handleTcpRequest(const std::shared_ptr<Slot>& slot, const QByteArray& request);
    void Chat_Send(const Slot& from, const QList<QByteArray>& fields);
    QByteArray UserList();
    void sendOn(Slot& slot, const QByteArray& bytes);
    // False (and the connection dropped) when `more` bytes would leave more
    // unsent on it than allowed.
    bool withinUnsentBound(Slot& slot, qint64 more);
    // Makes the reply off the event thread, then answers and goes on with
    // the connection's waiting requests.
    void defer(const std::shared_ptr<Conn>& conn, const QByteArray& word, const Deferred& d);
    void answer(const std::shared_ptr<Conn>& conn, const QByteArray& reply);
    void resume(const std::shared_ptr<Conn>& conn);
    void after(int ms, std::function<void()> then);
    // Logs a problem, writes it to standard error and, on a desktop, shows it;
    // during the start, once the server serves.
    void Report(const QString& source, const QString& text);
    quint16 PortToUse();

    void onLocalConnection();
    void onLocalReadyRead(const std::shared_ptr<LocalLink>& link);
    void pumpLocal(const std::shared_ptr<LocalLink>& link);
    void writeServerOut(LocalLink& link, const QByteArray& text);
    void dropLocal(LocalLink* link);

    void trans(bool green);

    ServerConfig m_config;
    std::unique_ptr<ServerLog> m_log;
    std::unique_ptr<QLockFile> m_lock;
    // What the start reports, held while it is not serving yet.
    std::unique_ptr<QList<QPair<QString, QString>>> m_heldReports;
    std::unique_ptr<Requests> m_requests;
    QTcpServer* m_listener = nullptr;
    QLocalServer* m_local = nullptr;
    std::vector<std::shared_ptr<Slot>> m_slots; // slot n at index n-1
    std::vector<std::shared_ptr<LocalLink>> m_links;
    // Password hashing, off the event thread.
    QThreadPool m_pool;
    // lstIPs as last rebuilt, by slot number (the server's own address apart).
    std::vector<int> m_list;
    // Moves whenever a slot's socket changes state or a slot is made, so an
    // unchanged, non-empty list need not be rebuilt at every send.
    quint64 m_stateEpoch = 0;
    quint64 m_listEpoch = ~0ull;
    int m_waitingPushes = 0;
};

} // namespace lmserver
