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
#include <memory>
#include <vector>

#include "platform/serverlink/protocol.h"
#include "server/requests.h"

class QTcpServer;
class QTcpSocket;
class QLocalServer;
class QLocalSocket;
class QLockFile;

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
    // Closes the listener and listens on `Defaults`/"Port" (1125 when missing).
    bool Setup_Comm();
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
    struct Slot {
        QPointer<QTcpSocket> socket;
        lm::serverlink::RequestFramer framer;
        bool closeAfterSend = false;
        QList<QByteArray> pushQueue;
        Session session;
        QString remoteIP;
    };
    struct LocalLink {
        QLocalSocket* socket = nullptr;
        lm::serverlink::LocalFramer framer;
        bool linked = false;
        QByteArray serverOut;
        Session session;
    };

    void onNewConnection();
    void onReadyRead(int n, QTcpSocket* socket);
    void onBytesWritten(int n, QTcpSocket* socket);
    void sendComplete(int n);
    void flushPushes();
    void handleTcpRequest(int n, const QByteArray& request);
    void Chat_Send(int n, const QList<QByteArray>& fields);
    QByteArray UserList();
    void sendOn(int n, const QByteArray& bytes);

    void onLocalConnection();
    void onLocalReadyRead(LocalLink* link);
    void writeServerOut(LocalLink* link, const QByteArray& text);
    void dropLocal(LocalLink* link);

    void trans(bool green);

    ServerConfig m_config;
    std::unique_ptr<ServerLog> m_log;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<Requests> m_requests;
    QTcpServer* m_listener = nullptr;
    QLocalServer* m_local = nullptr;
    std::vector<std::unique_ptr<Slot>> m_slots; // slot n at index n-1
    std::vector<std::unique_ptr<LocalLink>> m_links;
    // lstIPs as last rebuilt, by slot number (the server's own address apart).
    std::vector<int> m_list;
    // Moves whenever a slot's socket changes state or a slot is made, so an
    // unchanged, non-empty list need not be rebuilt at every send.
    quint64 m_stateEpoch = 0;
    quint64 m_listEpoch = ~0ull;
    int m_waitingPushes = 0;
};

} // namespace lmserver
