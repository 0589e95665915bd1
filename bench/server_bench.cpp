// Requests per second for "GetUserProfile" against a real LMServer, with 1, 10
// and 100 concurrent loopback workstations, beside the same workstations
// against a minimal Qt echo server. Each server runs in a thread of its own;
// the workstations run on the benchmark's thread, each bound to an address of
// its own (127.0.0.2, 127.0.0.3 …) as separate computers would be.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/serverlink/protocol.h"
#include "platform/settings.h"
#include "server/lmserver.h"
#include "server/passwordhash.h"
#include "server/requests.h"
#include "server/secdb.h"

using namespace lm::serverlink;

namespace {

class ServerThread : public QThread {
public:
    explicit ServerThread(bool echo, QString folder) : m_echo(echo), m_folder(std::move(folder)) {}
    quint16 port() const { return m_port; }
    void waitReady() { m_ready.acquire(); }

protected:
    void run() override
    {
        std::unique_ptr<QTcpServer> echo;
        std::unique_ptr<lmserver::frmLMServer> server;
        if (m_echo) {
            echo = std::make_unique<QTcpServer>();
            QObject::connect(echo.get(), &QTcpServer::newConnection, [e = echo.get()] {
                while (QTcpSocket* s = e->nextPendingConnection()) {
                    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                    QObject::connect(s, &QTcpSocket::readyRead, [s] { s->write(s->readAll()); });
                    QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                }
            });
            echo->listen(QHostAddress::LocalHost, 0);
            m_port = echo->serverPort();
        } else {
            lmserver::ServerConfig c;
            c.folder = m_folder;
            c.listenAddress = QHostAddress::LocalHost;
            c.localChannelName = m_folder + QStringLiteral("/local");
            c.instanceLockPath = m_folder + QStringLiteral("/lmserver.lock");
            server = std::make_unique<lmserver::frmLMServer>(c);
            server->Start();
            m_port = server->LocalPort();
        }
        m_ready.release();
        exec();
    }

private:
    bool m_echo;
    QString m_folder;
    quint16 m_port = 0;
    QSemaphore m_ready;
};

struct Fixture {
    Fixture()
    {
        settings.save(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Port"), QStringLiteral("0"));
        lm::setSettingsStore(&settings);
        lms = std::make_unique<ServerThread>(false, dir.path());
        lms->setObjectName(QStringLiteral("lms"));
        echo = std::make_unique<ServerThread>(true, QString());
        lms->start();
        echo->start();
        lms->waitReady();
        echo->waitReady();
    }
    ~Fixture()
    {
        for (ServerThread* t : {lms.get(), echo.get()}) {
            t->quit();
            t->wait();
        }
        lm::setSettingsStore(nullptr);
    }
    QTemporaryDir dir;
    lm::MemorySettingsStore settings;
    std::unique_ptr<ServerThread> lms, echo;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

const QByteArray Request = buildRequest(QStringLiteral("GetUserProfile"), {QStringLiteral("5")});

// Connects `n` workstations, each from its own loopback address.
std::vector<std::unique_ptr<QTcpSocket>> Connect(int n, quint16 port)
{
    std::vector<std::unique_ptr<QTcpSocket>> out;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i)), 0);
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        s->connectToHost(QHostAddress::LocalHost, port);
        s->waitForConnected(5000);
        out.push_back(std::move(s));
    }
    return out;
}

// Each workstation sends `perClient` requests, one after the other's reply;
// returns the replies that came back. Stops by itself after 60 s at most.
int Run(std::vector<std::unique_ptr<QTcpSocket>>& clients, int perClient, bool echo)
{
    QEventLoop loop;
    int outstanding = static_cast<int>(clients.size());
    int replies = 0;
    std::vector<int> left(clients.size(), perClient);
    std::vector<ReplyFramer> framers(clients.size());
    std::vector<QByteArray> echoed(clients.size());
    std::vector<QMetaObject::Connection> links;
    for (size_t i = 0; i < clients.size(); ++i) {
        QTcpSocket* s = clients[i].get();
        framers[i].expect(ReplyFramer::Expect::Fields);
        links.push_back(QObject::connect(s, &QTcpSocket::readyRead, [&, i, s] {
            const QByteArray data = s->readAll();
            int got = 0;
            if (echo) {
                echoed[i] += data;
                while (echoed[i].size() >= Request.size()) {
                    echoed[i].remove(0, Request.size());
                    ++got;
                }
            } else {
                framers[i].feed(data);
                while (framers[i].next())
                    ++got;
            }
            for (; got > 0; --got) {
                ++replies;
                if (--left[i] > 0) {
                    s->write(Request);
                } else if (--outstanding == 0) {
                    loop.quit();
                }
            }
        }));
    }
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    for (auto& c : clients)
        c->write(Request);
    loop.exec();
    for (auto& l : links)
        QObject::disconnect(l);
    return replies;
}

void Measure(benchmark::State& state, bool echo)
{
    Fixture& f = fixture();
    const int n = static_cast<int>(state.range(0));
    auto clients = Connect(n, echo ? f.echo->port() : f.lms->port());
    if (!echo) {
        // One profile with three reports to read back.
        QTcpSocket* s = clients.front().get();
        s->write(buildRequest(QStringLiteral("SaveUserProfile"),
                              {"5", "BOB", "SECRET", "101010101020100", "Inventory.rep", "Sales.rep", "Profit.rep"}));
        s->waitForReadyRead(5000);
        s->readAll();
    }
    const int perClient = std::max(20, 4000 / n);
    int64_t total = 0;
    for (auto _ : state) {
        const int replies = Run(clients, perClient, echo);
        if (replies != n * perClient)
            state.SkipWithError("replies missing");
        total += replies;
    }
    state.SetItemsProcessed(total);
    for (auto& c : clients)
        c->disconnectFromHost();
    QCoreApplication::processEvents();
}

void BM_GetUserProfile(benchmark::State& state)
{
    Measure(state, false);
}

void BM_EchoServer(benchmark::State& state)
{
    Measure(state, true);
}

// The handler alone, without the network: what the server adds per request.
void BM_GetUserProfileHandler(benchmark::State& state)
{
    QTemporaryDir dir;
    lm::MemorySettingsStore settings;
    lm::setSettingsStore(&settings);
    const QString path = dir.filePath(QStringLiteral("bfn.mdb"));
    lmserver::SecurityDb::Create_SecDB(path);
    lmserver::Requests requests(path, nullptr);
    lmserver::Session session;
    requests.Handle("SaveUserProfile", {"5", "BOB", "", "101010101020100", "Inventory.rep", "Sales.rep", "Profit.rep"},
                    session);
    const QList<QByteArray> fields{"5"};
    for (auto _ : state)
        benchmark::DoNotOptimize(requests.Handle("GetUserProfile", fields, session));
    state.SetItemsProcessed(state.iterations());
    lm::setSettingsStore(nullptr);
}

// One login check at the stored iteration count.
void BM_PasswordCheck(benchmark::State& state)
{
    const QString stored = lmserver::HashPassword(QStringLiteral("QUINTA"));
    for (auto _ : state)
        benchmark::DoNotOptimize(lmserver::VerifyPassword(QStringLiteral("QUINTA"), stored));
}

} // namespace

BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetUserProfileHandler);
// Each client count against both servers one after the other, so the two
// figures of a pair see the same machine load.
BENCHMARK(BM_GetUserProfile)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoServer)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetUserProfile)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoServer)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetUserProfile)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoServer)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
