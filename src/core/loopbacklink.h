#pragma once
// The server program answers the user list and the messenger's send over TCP
// only. A host that talks to it over the local channel reaches it for those
// over a TCP link of its own, to the loopback address of this computer.

#include "core/serverlink.h"

#include <QString>
#include <optional>

namespace lmbas {

// One exchange on `link` with the usual wait of ServerTimeOut seconds, but
// without the "Connection Error" question: the reply, or nothing.
std::optional<QString> AskOnce(ServerLink& link, const QString& request);

class LoopbackLink {
public:
    LoopbackLink();
    // Connects to the server program on this computer at `port`.
    bool open(quint16 port);
    bool isOpen() const { return m_channel.isOpen(); }
    ServerLink& link() { return m_link; }
    // The address the server knows this link by.
    QString localAddress() const { return m_channel.localAddress(); }

private:
    TcpChannel m_channel;
    ServerLink m_link;
};

} // namespace lmbas
