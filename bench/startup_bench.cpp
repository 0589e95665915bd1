// Start-up to the main menu on the sample set and on a generated ten-year
// set, in the same run: time and peak memory; and the Exit from the main
// menu with the day's archive due, to the program's end.
//
// Each start is a process of its own (this executable again, with a flag),
// so its peak memory is its own and nothing stays warm in it from an earlier
// start. The child starts the server in-process before the clock runs (a
// user's server is already up), then goes the program's whole start-up path
// from the start-up form to the main menu on the real clock, with real
// settings files. The splash's deliberate pauses are counted, not slept: they
// do not depend on the data, and a key on the splash skips them too.
//
// LM_BENCH_SCALE (default 1) scales the generated set; LM_BENCH_TENYEAR names
// a generated folder to use instead of making one (it is written to: each
// start counts itself). The Exit is also measured at four times the ten-year
// set: a copy of lmbench::ScaledSet(4), which LM_BENCH_SETS keeps between runs.
//
// Beside each Exit, in the same run, a plain zip of the same files as any zip
// program packs them (libzip's default deflate, one thread, no password): the
// Exit's time over it is the counter x_plain_deflate.
#include "core/folders.h"
#include "child.h"
#include "dataset.h"

#include "core/lmbas.h"
#include "core/newdata.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/helpwindow.h"
#include "platform/launcher.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "server/lmserver.h"
#include "shell/launch.h"
#include "shell/lmstart.h"
#include "shell/mainmenu.h"
#include "shell/mdilm.h"
#include "shell/screens.h"
#include "shell/tcp.h"
#include "shell/backupengine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <zip.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// ---- the child: one start of the program --------------------------------

// Real time, except that blocking pauses are counted instead of slept.
class NoPauseClock : public lm::Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::int64_t monotonicMs() const override { return timer_.elapsed() + paused_; }
    void sleepMs(std::int64_t ms) override { paused_ += ms; }
    void runEventsFor(std::int64_t ms) override { system_.runEventsFor(ms); }
    std::int64_t pausedMs() const { return paused_; }

private:
    QElapsedTimer timer_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    std::int64_t paused_ = 0;
    lm::SystemClock system_;
};

long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

[[noreturn]] void childFails(const QString& why)
{
    std::fprintf(stderr, "start-up child: %s\n", qPrintable(why));
    std::fflush(stderr);
    _exit(3);
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

// Arguments: the data folder and a work folder of this set (settings,
// server files, program folder). With `measureExit`, the Exit of the main menu is
// measured once it shows, the day's archive due: to the program's end.
int startupChild(const QStringList& args, bool measureExit)
{
    if (args.size() != 2)
        childFails(QStringLiteral("needs a data folder and a work folder"));
    const QString data = args.at(0);
    const QDir work(args.at(1));
    QCoreApplication::setApplicationName(QStringLiteral("Lotmark"));
    QCoreApplication::setOrganizationName(QStringLiteral("Lotmark"));
    QApplication::setQuitOnLastWindowClosed(false);

    lm::IniSettingsStore settings(work.filePath(QStringLiteral("config")));
    lm::setSettingsStore(&settings);
    lm::ScriptedPrompter prompts;
    prompts.setFailureHook([](const QString& what) { childFails(QStringLiteral("unexpected prompt: ") + what); });
    lm::setPrompter(&prompts);
    NoPauseClock clock;
    lm::setClock(&clock);
    lm::setErrorPolicy([](const lm::RuntimeError& e) -> lm::ErrorAnswer {
        childFails(QStringLiteral("error %1: %2 (%3)").arg(e.number()).arg(e.description(), e.source()));
        return lm::ErrorAnswer::Leave;
    });
    lm::RecordingLauncher launches;
    lm::setLauncher(&launches);
    lm::RecordingHelpViewer help;
    lm::setHelpViewer(&help);
    static QElapsedTimer exiting;
    static QString archives;
    if (measureExit) {
        lmbas::SetEndProgramHandler([] {
            if (!exiting.isValid())
                childFails(QStringLiteral("the program ended"));
            const qint64 ns = exiting.nsecsElapsed();
            qint64 bytes = 0;
            for (const QFileInfo& zip : QDir(archives).entryInfoList({QStringLiteral("?.zip")}, QDir::Files))
                bytes += zip.size();
            std::printf("exit_ms=%.3f archive_kb=%lld\n", ns / 1e6, static_cast<long long>(bytes / 1024));
            std::fflush(stdout);
            _exit(0);
        });
    } else {
        lmbas::SetEndProgramHandler([] { childFails(QStringLiteral("the program ended")); });
    }
    archives = work.filePath(QStringLiteral("program"));
    QDir().mkpath(work.filePath(QStringLiteral("program")));
    QDir().mkpath(work.filePath(QStringLiteral("server")));
    lmbas::SetOwnDataFolder(work.filePath(QStringLiteral("program")));
    lmbas::SetInstanceLockFile(work.filePath(QStringLiteral("lotmark.lock")));

    const quint16 port = freePort();
    const QString port_ = QString::number(port);
    lm::SaveSetting(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Port"), port_);
    auto set = [](const char* section, const char* key, const QString& value) {
        lm::SaveSetting(lmbas::AppName, QString::fromLatin1(section), QString::fromLatin1(key), value);
    };
    set("Defaults", "HostIP", QStringLiteral("127.0.0.1"));
    set("Defaults", "HostPort", port_);
    set("Options", "Show Tips at Startup", QStringLiteral("0"));
    set("Network", "Path", data);

    lmserver::ServerConfig c;
    c.folder = work.filePath(QStringLiteral("server"));
    c.listenAddress = QHostAddress(QStringLiteral("127.0.0.1"));
    c.localChannelName = work.filePath(QStringLiteral("local"));
    c.instanceLockPath = work.filePath(QStringLiteral("lmserver.lock"));
    lmserver::frmLMServer server(c);
    if (server.Start() != lmserver::frmLMServer::StartResult::Started)
        childFails(QStringLiteral("the server did not start"));

    const long rssBefore = statusKb("VmRSS:");
    QElapsedTimer timer;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool atMenu = lm::IsLoaded<mdiLM>() && lm::Form<mdiLM>()->isVisible() && lm::IsLoaded<frmMain>()
            && lm::Form<frmMain>()->isVisible() && !lm::IsLoaded<frmLMStart>() && !lm::IsLoaded<frmLaunch>();
        if (!atMenu)
            return;
        const qint64 ns = timer.nsecsElapsed();
        std::printf("menu_ms=%.3f hwm_kb=%ld rss_kb=%ld rss_before_kb=%ld paused_ms=%lld\n", ns / 1e6,
                    statusKb("VmHWM:"), statusKb("VmRSS:"), rssBefore, static_cast<long long>(clock.pausedMs()));
        std::fflush(stdout);
        if (!measureExit)
            _exit(0); // the measure is taken; tearing the program down is not part of it
        watch.stop();
        // Today's archive not written yet: the Exit writes the next of the rotation.
        lm::DeleteSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("BUDate"));
        QFile::remove(QDir(archives).filePath(QStringLiteral("a.zip")));
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("BUFile"), QStringLiteral("f.zip"));
        QTimer::singleShot(0, [] {
            exiting.start();
            lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click();
        });
    });
    watch.start(1);
    timer.start();
    shell::InstallHooks();
    shell::StartProgram(); // prepares the data folder first, as the program does
    QTimer::singleShot(600000, [] { childFails(QStringLiteral("no main menu after ten minutes")); });
    return QCoreApplication::exec();
}

const bool kChildRegistered =
    lmbench::RegisterChild("--startup-child", [](const QStringList& args) { return startupChild(args, false); });
const bool kExitChildRegistered =
    lmbench::RegisterChild("--exit-child", [](const QStringList& args) { return startupChild(args, true); });

// ---- the parent: the sets and the measured starts --------------------------

struct Start {
    double menuMs = 0, wallMs = 0, peakMiB = 0, pausedMs = 0, exitMs = 0, archiveKiB = 0;
};

// Both sets start as an installation in use: past its first starts (no
// getting-started help), and compacting only when asked.
void setCounters(const QString& dataFolder, int compactRuns)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(QDir(dataFolder).filePath(QStringLiteral("lotmark1.mdb"))).constData(), &db)
        == SQLITE_OK) {
        const QByteArray sql = QStringLiteral("UPDATE [General] SET [ProgRuns] = 100, [CompactRuns] = %1")
                                   .arg(compactRuns)
                                   .toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

struct DataSet {
    QTemporaryDir dir;
    QString data, work;
    QString error;
    bool ok = false;
};

enum class Size { Sample, TenYear, FourTimes };

// The generated set at four times the ten-year one, copied: the starts write
// to their data folder, and the kept set stays as it was made.
bool copyScaledSet(double scale, const QString& to, QString* error)
{
    const QString from = lmbench::ScaledSet(scale, error);
    if (from.isEmpty())
        return false;
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files)) {
        if (!QFile::copy(f.filePath(), QDir(to).filePath(f.fileName()))) {
            *error = QStringLiteral("could not copy ") + f.filePath();
            return false;
        }
    }
    return true;
}

std::unique_ptr<DataSet> makeSet(Size size)
{
    auto s = std::make_unique<DataSet>();
    s->work = s->dir.filePath(QStringLiteral("work"));
    QDir().mkpath(s->work);
    if (size == Size::FourTimes) {
        s->data = s->dir.filePath(QStringLiteral("data"));
        s->ok = copyScaledSet(4.0, s->data, &s->error);
        return s;
    }
    if (size == Size::Sample) {
        s->data = s->dir.filePath(QStringLiteral("data"));
        s->ok = newdata::CreateDataFolder(s->data, true, &s->error);
        return s;
    }
    const QString given = qEnvironmentVariable("LM_BENCH_TENYEAR");
    if (!given.isEmpty()) {
        s->data = given;
        s->ok = newdata::HasDatabase(given);
        s->error = QStringLiteral("no database in ") + given;
        return s;
    }
    s->data = s->dir.filePath(QStringLiteral("data"));
    lmbench::DatasetOptions o;
    o.scale = qEnvironmentVariableIsSet("LM_BENCH_SCALE") ? qEnvironmentVariable("LM_BENCH_SCALE").toDouble() : 1.0;
    QElapsedTimer t;
    t.start();
    lmbench::DatasetCounts n;
    s->ok = lmbench::GenerateDataFolder(s->data, o, &n, &s->error);
    std::fprintf(stderr, "ten-year set: %lld vehicles, %lld customers, %lld deals, %lld accounts, %lld payments, "
                         "%lld expenses; generated in %.1f s\n",
                 n.vehicles, n.customers, n.deals, n.accounts, n.payments, n.history, t.elapsed() / 1000.0);
    return s;
}

DataSet& set(Size size)
{
    static std::unique_ptr<DataSet> sets[3];
    auto& s = sets[int(size)];
    if (!s)
        s = makeSet(size);
    return *s;
}

const char* sizeName(Size size)
{
    switch (size) {
    case Size::Sample: return "sample";
    case Size::TenYear: return "ten";
    case Size::FourTimes: return "four";
    }
    return "";
}

bool runStart(const DataSet& s, int compactRuns, Start* out, QString* error, bool measureExit = false)
{
    setCounters(s.data, compactRuns);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LOTMARK_CONFIG_DIR"), QDir(s.work).filePath(QStringLiteral("config")));
    p.setProcessEnvironment(env);
    QElapsedTimer wall;
    wall.start();
    p.start(QCoreApplication::applicationFilePath(),
            {measureExit ? QStringLiteral("--exit-child") : QStringLiteral("--startup-child"), s.data, s.work});
    if (!p.waitForFinished(660000) || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        p.kill();
        return false;
    }
    out->wallMs = wall.nsecsElapsed() / 1e6;
    std::map<QString, double> v;
    for (const QByteArray& kv : p.readAllStandardOutput().simplified().split(' ')) {
        const int eq = kv.indexOf('=');
        if (eq > 0)
            v[QString::fromLatin1(kv.left(eq))] = kv.mid(eq + 1).toDouble();
    }
    out->menuMs = v[QStringLiteral("menu_ms")];
    out->peakMiB = v[QStringLiteral("hwm_kb")] / 1024.0;
    out->pausedMs = v[QStringLiteral("paused_ms")];
    out->exitMs = v[QStringLiteral("exit_ms")];
    out->archiveKiB = v[QStringLiteral("archive_kb")];
    return true;
}

struct Summary {
    double menuMs = 0, peakMiB = 0;
};
std::map<std::string, Summary> summaries;

// The set, after one start not measured (files into the page cache, the
// server's files made); null, the benchmark skipped, when either failed.
DataSet* warmSet(benchmark::State& state, Size size, bool measureExit)
{
    DataSet& s = set(size);
    if (!s.ok) {
        state.SkipWithError(qPrintable(s.error));
        return nullptr;
    }
    Start warm;
    QString error;
    if (!runStart(s, 0, &warm, &error, measureExit)) {
        state.SkipWithError(qPrintable(error));
        return nullptr;
    }
    return &s;
}

void startup(benchmark::State& state, bool tenYear, int compactRuns)
{
    DataSet* warm = warmSet(state, tenYear ? Size::TenYear : Size::Sample, false);
    if (!warm)
        return;
    const DataSet& s = *warm;
    QString error;
    double menu = 0, peak = 0, wall = 0, paused = 0;
    int n = 0;
    for (auto _ : state) {
        Start r;
        if (!runStart(s, compactRuns, &r, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(r.menuMs / 1000.0);
        menu += r.menuMs;
        peak = std::max(peak, r.peakMiB);
        wall += r.wallMs;
        paused += r.pausedMs;
        ++n;
    }
    state.counters["peak_MiB"] = peak;
    state.counters["process_wall_ms"] = wall / n;
    state.counters["splash_pause_ms"] = paused / n;
    const std::string kind = compactRuns ? "compact" : "plain";
    Summary& mine = summaries[kind + (tenYear ? "/ten" : "/sample")];
    mine = {menu / n, peak};
    if (tenYear && summaries.count(kind + "/sample")) {
        const Summary& sample = summaries[kind + "/sample"];
        state.counters["x_sample_time"] = mine.menuMs / sample.menuMs;
        state.counters["x_sample_peak"] = mine.peakMiB / sample.peakMiB;
    }
}

// The Exit from the main menu, its daily archive due: the archive of every
// database (snapshots, their check, the zip) is most of it.
void exitWithArchive(benchmark::State& state, Size size)
{
    DataSet* warm = warmSet(state, size, true);
    if (!warm)
        return;
    const DataSet& s = *warm;
    QString error;
    double exitMs = 0, archive = 0;
    int n = 0;
    for (auto _ : state) {
        Start r;
        if (!runStart(s, 0, &r, &error, true)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(r.exitMs / 1000.0);
        exitMs += r.exitMs;
        archive = r.archiveKiB;
        ++n;
    }
    state.counters["archive_KiB"] = archive;
    const std::string name = sizeName(size);
    Summary& mine = summaries["exit/" + name];
    mine = {exitMs / n, 0};
    if (size != Size::Sample && summaries.count("exit/sample"))
        state.counters["x_sample_time"] = mine.menuMs / summaries["exit/sample"].menuMs;
    if (summaries.count("plain/" + name))
        state.counters["x_plain_deflate"] = mine.menuMs / summaries["plain/" + name].menuMs;
}

// The files the daily archive holds, zipped as any zip program zips them:
// libzip's default deflate, one thread, no password, no snapshot and no
// check. What the Exit's archive is held against, in the same run.
void plainDeflate(benchmark::State& state, Size size)
{
    DataSet& s = set(size);
    if (!s.ok) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    QStringList files;
    for (const QString& name : maint::BackupDatabases() + QStringList{QStringLiteral("usage.dat")})
        if (QFileInfo::exists(QDir(s.data).filePath(name)))
            files << name;
    const QString archive = QDir(s.work).filePath(QStringLiteral("plain.zip"));
    double total = 0, bytes = 0;
    int n = 0;
    for (auto _ : state) {
        QFile::remove(archive);
        QElapsedTimer t;
        t.start();
        int code = 0;
        zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &code);
        bool ok = za != nullptr;
        for (const QString& name : files) {
            zip_source_t* src =
                ok ? zip_source_file(za, QFile::encodeName(QDir(s.data).filePath(name)).constData(), 0, -1) : nullptr;
            const zip_int64_t i = src ? zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
            ok = i >= 0 && zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 6) == 0;
            if (src && i < 0)
                zip_source_free(src);
        }
        ok = ok && zip_close(za) == 0;
        if (!ok) {
            if (za)
                zip_discard(za);
            state.SkipWithError("the plain zip failed");
            return;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        bytes = double(QFileInfo(archive).size());
        ++n;
    }
    QFile::remove(archive);
    state.counters["archive_KiB"] = bytes / 1024;
    summaries[std::string("plain/") + sizeName(size)] = {total / n, 0};
}

void BM_StartupToMainMenu_Sample(benchmark::State& state) { startup(state, false, 0); }
void BM_StartupToMainMenu_TenYear(benchmark::State& state) { startup(state, true, 0); }
// The 20th start compacts every file before the menu shows.
void BM_StartupWithCompaction_Sample(benchmark::State& state) { startup(state, false, 20); }
void BM_StartupWithCompaction_TenYear(benchmark::State& state) { startup(state, true, 20); }

BENCHMARK(BM_StartupToMainMenu_Sample)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToMainMenu_TenYear)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupWithCompaction_Sample)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupWithCompaction_TenYear)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// Each plain zip runs just before the Exit of its set, which reports its time
// over the plain zip's.
void BM_PlainDeflate_Sample(benchmark::State& state) { plainDeflate(state, Size::Sample); }
void BM_ExitWithDailyArchive_Sample(benchmark::State& state) { exitWithArchive(state, Size::Sample); }
void BM_PlainDeflate_TenYear(benchmark::State& state) { plainDeflate(state, Size::TenYear); }
void BM_ExitWithDailyArchive_TenYear(benchmark::State& state) { exitWithArchive(state, Size::TenYear); }
void BM_PlainDeflate_FourTimesTenYear(benchmark::State& state) { plainDeflate(state, Size::FourTimes); }
void BM_ExitWithDailyArchive_FourTimesTenYear(benchmark::State& state) { exitWithArchive(state, Size::FourTimes); }
BENCHMARK(BM_PlainDeflate_Sample)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExitWithDailyArchive_Sample)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDeflate_TenYear)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExitWithDailyArchive_TenYear)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDeflate_FourTimesTenYear)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExitWithDailyArchive_FourTimesTenYear)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
