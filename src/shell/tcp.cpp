/*
 * frmTcp is a hidden, frameless window that owns the two channels to the server, the TCP client
 * and the local channel, and picks which one the shared serverLink() uses. When made, it reads the
 * host address and port and, on the host, decides UseDDE. ConnectTcp() routes the link to TCP and
 * opens it with the time-out. OpenLocalLink() routes it to the local channel, opens that channel
 * if needed and sends a hello; Acknowledged() then tells whether the hello was answered. A lost
 * link brings up frmTerminate.
 */
#include "shell/tcp.h"

#include "core/lmbas.h"
#include "core/serverlink.h"
#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/settings.h"
#include "shell/svrconfig.h"
#include "shell/terminate.h"

#include <QTcpSocket>

using namespace lmbas;

namespace {
QString g_localChannelName;
}

void frmTcp::SetLocalChannelName(const QString& name)
{
    g_localChannelName = name;
}

QString frmTcp::LocalChannelName()
{
    // An empty override falls back to the library's channel name.
    return g_localChannelName.isEmpty() ? lm::serverlink::LocalChannelName() : g_localChannelName;
}

frmTcp::frmTcp()
    : m_local(new LocalChannel(this))
{
    setObjectName(QStringLiteral("frmTcp"));
    setWindowTitle(QStringLiteral("TCP"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    LM_NEW(TCPClient, this);

    lm::ProcScope scope("TCP.FRM", "Form_Load");
    // UseDDE starts false here; only the host may turn it on below.
    UseDDE = false;
    lm::Trap([this] { m_remoteHost = TheHostIP(); });
    lm::Trap([this] { m_remotePort = shell::StoredHostPort(); });
    lm::Trap([] {
        if (!IsHost())
            return;
        // The host talks over the local channel when it has no network, or
        // when told to.
        if (LocalAddress().isEmpty())
            UseDDE = true;
        const QString force =
            lm::GetSetting(AppName, QStringLiteral("Defaults"), QStringLiteral("ForceDDE"), QStringLiteral("0"));
        if (lm::Val(force) == 1)
            UseDDE = true;
    });
    connect(&serverLink(), &ServerLink::linkLost, this, &frmTcp::onLinkLost);
}

frmTcp::~frmTcp()
{
    // The link is let go only when it still holds one of this form's channels, so it is not left
    // pointing at a channel that goes with the form.
    if (serverLink().channel() == TCPClient || serverLink().channel() == m_local)
        serverLink().setChannel(nullptr, LinkMode::Tcp);
}

void frmTcp::ConnectTcp()
{
    CloseTcp();
    UseTransport(false);
    // A connection that does not come within the time-out is left to the
    // caller's wait, which then gives up too.
    TCPClient->open(m_remoteHost, m_remotePort, std::max(1, ServerTimeOut) * 1000);
}

bool frmTcp::Connected() const
{
    return TCPClient->isOpen();
}

void frmTcp::CloseTcp()
{
    TCPClient->close();
}

QString frmTcp::LocalIP() const
{
    return TCPClient->localAddress();
}

void frmTcp::OpenLocalLink()
{
    UseTransport(true);
    if (!m_local->isOpen())
        m_local->open(LocalChannelName(), std::max(1, ServerTimeOut) * 1000);
    // A hello is sent on every call, even when the channel was already open.
    serverLink().sendHello();
}

bool frmTcp::LocalLinkOpen() const
{
    return m_local->isOpen();
}

bool frmTcp::Acknowledged() const
{
    return serverLink().mode() == LinkMode::Local && serverLink().acknowledged();
}

void frmTcp::UseTransport(bool useDDE)
{
    ServerChannel* wanted = useDDE ? static_cast<ServerChannel*>(m_local) : TCPClient;
    if (serverLink().channel() != wanted)
        serverLink().setChannel(wanted, useDDE ? LinkMode::Local : LinkMode::Tcp);
}

void frmTcp::onLinkLost()
{
    // The program closing ends the local link from this side too.
    if (serverLink().mode() == LinkMode::Local && ReturnCode == 10911)
        return;
    if (lm::IsLoaded<frmTerminate>())
        return;
    lm::ShowModal(lm::Form<frmTerminate>());
}

bool frmTcp::queryUnload(lm::UnloadMode)
{
    lm::Skip([this] {
        TCPClient->close();
        m_local->close();
    });
    return true;
}
