#pragma once
// frmTcp: the hidden link form. It owns the channel to the server program
// (a TCP socket, or the local channel on the host) for the life of the
// process, hands it to the request writer of the core module and ends the
// program through frmTerminate when the server drops the link.

#include "platform/forms.h"

#include <QString>
#include <QWidget>

class QLineEdit;

namespace lmbas {
class TcpChannel;
class LocalChannel;
} // namespace lmbas

class frmTcp : public QWidget, public lm::FormHooks {
    Q_OBJECT
public:
    frmTcp();
    ~frmTcp() override;

    // The socket's remote end, as the start-up form and the TCP dialog set it.
    QString RemoteHost() const { return m_remoteHost; }
    quint16 RemotePort() const { return m_remotePort; }
    void SetRemoteHost(const QString& host) { m_remoteHost = host; }
    void SetRemotePort(quint16 port) { m_remotePort = port; }

    // Closes the socket, then starts a connection to the remote end; the
    // caller waits for Connected().
    void ConnectTcp();
    bool Connected() const;
    void CloseTcp();
    // This computer's address on the socket; empty without a network.
    QString LocalIP() const;

    // The local channel: opens it and pokes the hello; Acknowledged() turns
    // true when the server answers.
    void OpenLocalLink();
    bool Acknowledged() const;
    bool LocalLinkOpen() const;

    // Makes the chosen transport the one the requests use.
    void UseTransport(bool useDDE);

    // The local channel's name; empty (the default) is the standard one.
    static void SetLocalChannelName(const QString& name);
    static QString LocalChannelName();

    bool queryUnload(lm::UnloadMode mode) override;

    // The maker's online services. Each waits for its answer with the
    // hourglass and offers Retry/Cancel on a refusal or a failed exchange.
    // The error log goes out as one line (the caller's text is changed so).
    void SendErrorLog(QString& errorLog);
    // Empties `description` once the ticket was taken.
    void SubmitTicket(QString& description, const QString& phone, const QString& contact, const QString& email);
    // Writes the new corporate ID into `corpId` once the account is open.
    void SetupAccount(const QString& address, const QString& city, const QString& state, const QString& zip,
                      const QString& phone, const QString& contact, QLineEdit* corpId);
    // Stores the newest version and its notes; tells when no update is needed.
    void CheckUpdates();

private:
    void onLinkLost();

    lmbas::TcpChannel* TCPClient;
    lmbas::LocalChannel* m_local;
    QString m_remoteHost;
    quint16 m_remotePort = 0;
    bool m_localStarted = false;
};
