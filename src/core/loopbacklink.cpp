#include "core/loopbacklink.h"

#include "core/lmbas.h"

#include <QHostAddress>
#include <algorithm>

namespace lmbas {

LoopbackLink::LoopbackLink()
{
    m_link.setChannel(&m_channel, LinkMode::Tcp);
}

bool LoopbackLink::open(quint16 port)
{
    // The loopback, not this computer's network address: a workstation tried
    // on the host's computer keeps its own session at that address.
    return m_channel.open(QHostAddress(QHostAddress::LocalHost).toString(), port,
                          std::max(1, ServerTimeOut) * 1000);
}

} // namespace lmbas
