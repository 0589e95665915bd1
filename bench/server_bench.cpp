// Requests per second for "GetUserProfile" (a profile read: the mix measured
// is profile reads only, every answer compared byte for byte with the stored
// profile) against the real LMServer
// program, with 1, 10 and 100 concurrent loopback workstations, beside the
// same workstations against a minimal echo server program (the same client
// pattern: each sends its request again as soon as its whole reply is in).
// Both servers are separate processes started from the build; LMServer runs
// headless with its settings in an INI file, as on a host. Each workstation
// is bound to an address of its own (127.0.0.2, 127.0.0.3 …) as separate
// computers would be. A last case times the others while one workstation
// keeps sending wrong passwords.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/serverlink/protocol.h"
#include "platform/settings.h"
#include "server/passwordhash.h"
#include "server/requests.h"
#include "server/secdb.h"

using namespace lm::serverlink;

namespace {

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool WaitListening(quint16 port)
{
    for (int i = 0; i < 200; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(100))
            return true;
        QTest::qWait(50);
    }
    return false;
}

const QByteArray Request = buildRequest(QStringLiteral("GetUserProfile"), {QStringLiteral("5")});
const QByteArray Profile = buildRequest(QStringLiteral("BOB"), {QString(), QStringLiteral("101010101020100"),
                                                                QStringLiteral("Inventory.rep"), QStringLiteral("Sales.rep"),
                                                                QStringLiteral("Profit.rep")});
const QByteArray WrongPassword = buildRequest(QStringLiteral("GetUserPassword"), {QStringLiteral("BOB"), QStringLiteral("WRONG")});

struct Servers {
    Servers()
    {
        lmsPort = FreePort();
        echoPort = FreePort();
        QFile ini(dir.filePath(QStringLiteral("LMServer.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Defaults]\nPort=" + QByteArray::number(lmsPort) + "\n");
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LOTMARK_CONFIG_DIR"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        lms.setProcessEnvironment(env);
        lms.setProcessChannelMode(QProcess::ForwardedChannels);
        lms.start(QStringLiteral(LMSERVER_PROGRAM), {QStringLiteral("--folder"), dir.path()});
        echo.setProcessChannelMode(QProcess::ForwardedChannels);
        echo.start(QStringLiteral(ECHO_SERVER_PROGRAM), {QString::number(echoPort)});
        ready = WaitListening(lmsPort) && WaitListening(echoPort);
        if (!ready)
            return;
        // One profile with three reports to read back, and a password.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, lmsPort);
        s.waitForConnected(5000);
        s.write(buildRequest(QStringLiteral("SaveUserProfile"), {"5", "BOB", "SECRET", "101010101020100", "Inventory.rep",
                                                                 "Sales.rep", "Profit.rep"}));
        QByteArray reply;
        while (reply != ReplyDone && s.waitForReadyRead(5000))
            reply += s.readAll();
        ready = reply == ReplyDone;
    }
    void stop()
    {
        for (QProcess* p : {&lms, &echo}) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    QTemporaryDir dir;
    QProcess lms, echo;
    quint16 lmsPort = 0, echoPort = 0;
    bool ready = false;
};

Servers* g_servers = nullptr;

Servers& servers()
{
    if (!g_servers) {
        g_servers = new Servers;
        // The programs end before the application object does.
        qAddPostRoutine([] {
            g_servers->stop();
            delete g_servers;
            g_servers = nullptr;
        });
    }
    return *g_servers;
}

// Connects `n` workstations, each from its own loopback address from `first` on.
std::vector<std::unique_ptr<QTcpSocket>> Connect(int n, quint16 port, int first = 2)
{
    std::vector<std::unique_ptr<QTcpSocket>> out;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg((first + i) / 250).arg(2 + (first + i) % 250)), 0);
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        s->connectToHost(QHostAddress::LocalHost, port);
        s->waitForConnected(5000);
        out.push_back(std::move(s));
    }
    return out;
}

struct RunResult {
    int replies = 0;
    int wrong = 0; // replies that were not the expected bytes
    double meanLatencyMs = 0;
    double maxLatencyMs = 0;
};

// Each workstation sends `perClient` requests, each once the reply to the
// one before is whole (its known length); returns the replies that came
// back and their times. Stops by itself after 60 s at most.
RunResult Run(std::vector<std::unique_ptr<QTcpSocket>>& clients, int perClient, const QByteArray& reply)
{
    QEventLoop loop;
    int outstanding = static_cast<int>(clients.size());
    RunResult result;
    double totalMs = 0;
    std::vector<int> left(clients.size(), perClient);
    std::vector<QByteArray> pending(clients.size());
    std::vector<QElapsedTimer> sent(clients.size());
    std::vector<QMetaObject::Connection> links;
    for (size_t i = 0; i < clients.size(); ++i) {
        QTcpSocket* s = clients[i].get();
        links.push_back(QObject::connect(s, &QTcpSocket::readyRead, [&, i, s] {
            pending[i] += s->readAll();
            while (pending[i].size() >= reply.size()) {
                if (!pending[i].startsWith(reply))
                    ++result.wrong;
                pending[i].remove(0, reply.size());
                const double ms = sent[i].nsecsElapsed() / 1e6;
                totalMs += ms;
                result.maxLatencyMs = std::max(result.maxLatencyMs, ms);
                ++result.replies;
                if (--left[i] > 0) {
                    sent[i].start();
                    s->write(Request);
                } else if (--outstanding == 0) {
                    loop.quit();
                }
            }
        }));
    }
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    for (size_t i = 0; i < clients.size(); ++i) {
        sent[i].start();
        clients[i]->write(Request);
    }
    loop.exec();
    for (auto& l : links)
        QObject::disconnect(l);
    result.meanLatencyMs = result.replies ? totalMs / result.replies : 0;
    return result;
}

void Measure(benchmark::State& state, bool echo, bool wrongPasswords = false)
{
    Servers& f = servers();
    if (!f.ready) {
        state.SkipWithError("the servers did not start");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    auto clients = Connect(n, echo ? f.echoPort : f.lmsPort);
    // One more workstation that keeps twenty wrong passwords on their way.
    std::unique_ptr<QTcpSocket> attacker;
    int checks = 0;
    if (wrongPasswords) {
        attacker = std::move(Connect(1, f.lmsPort, 300).front());
        QTcpSocket* a = attacker.get();
        QObject::connect(a, &QTcpSocket::readyRead, [a, &checks] {
            const int got = static_cast<int>(a->readAll().count(ReplyNo));
            checks += got;
            for (int i = 0; i < got; ++i)
                a->write(WrongPassword);
        });
        for (int i = 0; i < 20; ++i)
            a->write(WrongPassword);
    }
    const QByteArray reply = echo ? Request : Profile;
    const int perClient = wrongPasswords ? 100 : std::max(20, 4000 / n);
    int64_t total = 0;
    double latency = 0, worst = 0;
    int runs = 0;
    for (auto _ : state) {
        const RunResult r = Run(clients, perClient, reply);
        if (r.replies != n * perClient)
            state.SkipWithError("replies missing");
        if (r.wrong > 0)
            state.SkipWithError("wrong answers");
        total += r.replies;
        latency += r.meanLatencyMs;
        worst = std::max(worst, r.maxLatencyMs);
        ++runs;
    }
    state.SetItemsProcessed(total);
    state.counters["mean_latency_ms"] = runs ? latency / runs : 0;
    state.counters["max_latency_ms"] = worst;
    if (attacker) {
        state.counters["wrong_passwords_checked"] = checks;
        attacker->abort();
    }
    for (auto& c : clients)
        c->disconnectFromHost();
    QCoreApplication::processEvents();
}

void BM_LMServer(benchmark::State& state)
{
    Measure(state, false);
}

void BM_EchoServer(benchmark::State& state)
{
    Measure(state, true);
}

// The others' times while one workstation sends wrong passwords (compare
// with BM_LMServer at the same count).
void BM_LMServerWhileOneSendsWrongPasswords(benchmark::State& state)
{
    Measure(state, false, true);
}

// The handler alone, without the network: what the server adds per request,
// with its settings in an INI file as the program has them.
void BM_GetUserProfileHandler(benchmark::State& state)
{
    QTemporaryDir dir;
    lm::IniSettingsStore settings(dir.path());
    settings.save(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Code Set"), QStringLiteral("1"));
    // Only for this benchmark: the store in use before it is put back after.
    lm::ScopedSettingsStore scoped(settings);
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
BENCHMARK(BM_LMServer)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoServer)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LMServer)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoServer)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LMServer)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoServer)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LMServerWhileOneSendsWrongPasswords)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
