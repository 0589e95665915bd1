#pragma once
// A real LMServer on 127.0.0.1 (ephemeral port) in a temporary folder, with
// settings in memory, the fake clock, and workstations bound to 127.0.0.2,
// 127.0.0.3 … so each has an address of its own.

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "localchannel.h"
#include "platform/serverlink/protocol.h"
#include "platform/settings.h"
#include "server/lmserver.h"
#include "server/passwordhash.h"

namespace lmtest {

// '|' stands for the separator and '^' for the push byte in fixtures.
inline QByteArray W(const char* s)
{
    QByteArray b(s);
    b.replace('|', lm::serverlink::FieldSepByte);
    b.replace('^', lm::serverlink::PushByte);
    return b;
}

class Workstation {
public:
    Workstation(const QString& address, quint16 port)
    {
        socket.bind(QHostAddress(address), 0);
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { framer.feed(socket.readAll()); });
    }
    void send(const QByteArray& bytes) { socket.write(bytes); }
    // The next message from the server; empty when none came in time.
    std::optional<lm::serverlink::ServerMessage> next(lm::serverlink::ReplyFramer::Expect e =
                                                          lm::serverlink::ReplyFramer::Expect::Any)
    {
        framer.expect(e);
        std::optional<lm::serverlink::ServerMessage> m;
        (void)QTest::qWaitFor([&] { return (m = framer.next()).has_value(); }, 5000);
        return m;
    }
    // The next message, framed as one shaped like `want` (a bare word, or
    // that many fields), for replies that follow each other in one read.
    QByteArray nextLike(const QByteArray& want)
    {
        const int fields = static_cast<int>(want.count(lm::serverlink::FieldSepByte));
        framer.expect(fields ? lm::serverlink::ReplyFramer::Expect::Fields : lm::serverlink::ReplyFramer::Expect::Word,
                      fields);
        std::optional<lm::serverlink::ServerMessage> m;
        (void)QTest::qWaitFor([&] { return (m = framer.next()).has_value(); }, 5000);
        return m ? m->bytes : QByteArray("<no reply>");
    }
    QByteArray ask(const QByteArray& request,
                   lm::serverlink::ReplyFramer::Expect e = lm::serverlink::ReplyFramer::Expect::Any)
    {
        send(request);
        auto m = next(e);
        return m ? m->bytes : QByteArray("<no reply>");
    }
    bool waitClosed()
    {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }
    QTcpSocket socket;
    lm::serverlink::ReplyFramer framer;
};

// The host's own main program on the local channel.
class LocalClient {
public:
    explicit LocalClient(const QString& name)
    {
        socket.connectToServer(name);
        EXPECT_TRUE(socket.waitForConnected(5000));
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] { framer.feed(socket.readAll()); });
    }
    void poke(const QByteArray& text)
    {
        socket.write(lm::serverlink::encodeLocalFrame(lm::serverlink::LocalItem::ServerOut, text));
    }
    void request(const QByteArray& text)
    {
        socket.write(lm::serverlink::encodeLocalFrame(lm::serverlink::LocalItem::ClientOut, text));
    }
    std::optional<QByteArray> next()
    {
        std::optional<lm::serverlink::LocalFrame> f;
        (void)QTest::qWaitFor([&] { return (f = framer.next()).has_value(); }, 5000);
        if (!f)
            return std::nullopt;
        EXPECT_EQ(f->item, lm::serverlink::LocalItem::ServerOut);
        return f->text;
    }
    bool handshake()
    {
        poke(QByteArray(1, lm::serverlink::DDE_Hello));
        return next() == QByteArray(1, lm::serverlink::DDE_Ack);
    }
    QByteArray ask(const QByteArray& text)
    {
        poke(QByteArray());
        request(QByteArray());
        request(text);
        return next().value_or(QByteArray("<no reply>"));
    }
    QLocalSocket socket;
    lm::serverlink::LocalFramer framer;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lmserver::SetPasswordHashIterations(1000);
        startServer();
    }
    void TearDown() override
    {
        server.reset();
        lmserver::SetPasswordHashIterations(100000);
    }
    lmserver::ServerConfig config()
    {
        lmserver::ServerConfig c;
        c.folder = dir.path();
        c.listenAddress = QHostAddress::LocalHost;
        c.localChannelName = localChannel;
        c.instanceLockPath = dir.filePath(QStringLiteral("lmserver.lock"));
        // Any free port unless a test stores one.
        c.defaultPort = defaultPort;
        c.messages = messages;
        c.partialPauseMs = PauseMs;
        // The messenger's second passes on the fake clock; a test may hold
        // the waits and end them itself.
        c.delay = [this](int ms, std::function<void()> then) {
            delayedMs += ms;
            if (holdDelays) {
                held.push_back(std::move(then));
                return;
            }
            clock.advance(ms);
            QTimer::singleShot(0, server.get(), std::move(then));
        };
        return c;
    }
    // Ends the oldest held wait.
    void releaseHeld()
    {
        ASSERT_FALSE(held.empty());
        auto then = std::move(held.front());
        held.erase(held.begin());
        then();
    }
    void startServer()
    {
        server = std::make_unique<lmserver::frmLMServer>(config());
        ASSERT_EQ(server->Start(), lmserver::frmLMServer::StartResult::Started);
        ASSERT_GT(server->LocalPort(), 0);
    }
    std::unique_ptr<Workstation> station(int n)
    {
        auto w = std::make_unique<Workstation>(QStringLiteral("127.0.0.%1").arg(n), server->LocalPort());
        const int before = server->ConnectionCount();
        (void)QTest::qWaitFor([&] { return server->SlotOf(QStringLiteral("127.0.0.%1").arg(n)) > 0; }, 5000);
        (void)before;
        return w;
    }
    // A workstation logged on as the owner with the default password, as the
    // owner is on a new installation before he sets his own.
    std::unique_ptr<Workstation> ownerStation(int n)
    {
        auto w = station(n);
        EXPECT_EQ(w->ask(W("GetUserPassword|OWNER|QUINTA|")), W("0||111111111111110|"));
        return w;
    }
    QString logText() const
    {
        QFile f(dir.filePath(QStringLiteral("lmserver.log")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir dir;
    const QString localChannel = lm::test::LocalChannelPath();
    lm::MemorySettingsStore settings;
    lm::ScopedSettingsStore scopedSettings{settings};
    lm::FakeClock clock;
    lm::ScopedClock scopedClock{clock};
    std::unique_ptr<lmserver::frmLMServer> server;
    // Short, but long enough for a split write of a loaded machine.
    static constexpr int PauseMs = 200;
    quint16 defaultPort = 0;
    bool messages = false;
    bool holdDelays = false;
    qint64 delayedMs = 0;
    std::vector<std::function<void()>> held;
};

} // namespace lmtest
