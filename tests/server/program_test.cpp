// The LMServer program itself, as the host starts it: no desktop, its
// settings in its own folder.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace {

QProcessEnvironment Headless(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LOTMARK_CONFIG_DIR"), folder);
    // The single-copy lock and the local channel live here.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    return env;
}

} // namespace

TEST(LMServerProgram, SaysOnStandardErrorThatItsPortIsTakenAndASecondCopyEndsSilently)
{
    const QString exe = qEnvironmentVariable("LM_TEST_BUILD_DIR") + QStringLiteral("/LMServer");
    if (!QFileInfo(exe).isExecutable()) {
        // CI builds every program before the tests: there a missing server is a fault.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "LMServer is not built in " << exe.toStdString();
        GTEST_SKIP() << "LMServer is not built";
    }
    QTemporaryDir dir;
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    QFile ini(dir.filePath(QStringLiteral("LMServer.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Defaults]\nPort=" + QByteArray::number(taken.serverPort()) + "\n");
    ini.close();

    QProcess first;
    first.setProcessEnvironment(Headless(dir.path()));
    first.setReadChannel(QProcess::StandardError);
    first.start(exe, {QStringLiteral("--folder"), dir.path()});
    ASSERT_TRUE(first.waitForStarted(10000));
    QByteArray err;
    const QByteArray told = "LMServer cannot listen on port " + QByteArray::number(taken.serverPort()) + ": ";
    while (!err.contains(told) && first.waitForReadyRead(10000))
        err += first.readAllStandardError();
    EXPECT_TRUE(err.contains(told)) << err.toStdString();
    // It keeps running: the local channel serves the host, and the port can be changed.
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess second;
    second.setProcessEnvironment(Headless(dir.path()));
    second.start(exe, {QStringLiteral("--folder"), dir.path()});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().isEmpty());

    first.kill();
    first.waitForFinished(10000);
}

#include "server/startup.h"

#include <QDir>

// The security database never starts afresh while an old one exists: the
// folder that holds it keeps it, and a program folder left read-only hands
// its copy over to the user's folder.
TEST(LMServerProgram, TheSecurityDatabaseStaysWhereItIsOrMovesAlongWhole)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString user = dir.filePath(QStringLiteral("user"));
    const auto put = [](const QString& folder, const QByteArray& bytes) {
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QStringLiteral("bfn.mdb")));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& folder) {
        QFile f(QDir(folder).filePath(QStringLiteral("bfn.mdb")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QDir().mkpath(program);

    // Nothing yet: the program's folder when it can be written, else the user's.
    EXPECT_EQ(lmserver::SecurityFolder(program, true, user), program);
    EXPECT_EQ(lmserver::SecurityFolder(program, false, user), user);

    // The program's folder holds it: it stays while it can be written...
    ASSERT_TRUE(put(program, "owner"));
    EXPECT_EQ(lmserver::SecurityFolder(program, true, user), program);
    // ...and, once read-only, hands it over whole.
    EXPECT_EQ(lmserver::SecurityFolder(program, false, user), user);
    EXPECT_EQ(read(user), QByteArray("owner"));
    EXPECT_FALSE(QFile::exists(QDir(user).filePath(QStringLiteral("bfn.mdb.moving"))));

    // The user's folder holds it: it stays there, though the program's folder
    // is writable and holds an older copy.
    ASSERT_TRUE(put(user, "changed"));
    EXPECT_EQ(lmserver::SecurityFolder(program, true, user), user);
    EXPECT_EQ(lmserver::SecurityFolder(program, false, user), user);
    EXPECT_EQ(read(user), QByteArray("changed"));
}

// LMServer started on a settings file with damage in it (its good lines, then
// 4,096 bytes of nothing): told on standard error and in its log, by the
// file's path, at the first start only; the port the file held is the one it
// serves on; the damaged file is kept beside the file written anew.
TEST(LMServerProgram, ADamagedSettingsFileIsToldOnceKeptAsideAndItsPortStillServes)
{
    const QString exe = qEnvironmentVariable("LM_TEST_BUILD_DIR") + QStringLiteral("/LMServer");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    QTemporaryDir dir;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    const QString file = dir.filePath(QStringLiteral("LMServer.ini"));
    const QByteArray damaged = "[Defaults]\nPort=" + QByteArray::number(port) + "\n" + QByteArray(4096, '\0');
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(damaged);
    }
    const QByteArray told = "The settings file " + QFile::encodeName(file) + " could not be read whole";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QProcess server;
        server.setProcessEnvironment(Headless(dir.path()));
        server.start(exe, {QStringLiteral("--folder"), dir.path()});
        ASSERT_TRUE(server.waitForStarted(10000));
        // It answers on the port the damaged file held.
        // Still starting: looked at again, for as long as a loaded computer
        // may take.
        QTcpSocket station;
        QElapsedTimer starting;
        starting.start();
        while (station.state() != QAbstractSocket::ConnectedState && starting.elapsed() < 30000) {
            station.abort();
            station.connectToHost(QHostAddress::LocalHost, port);
            if (!station.waitForConnected(100))
                QThread::msleep(100);
        }
        ASSERT_EQ(station.state(), QAbstractSocket::ConnectedState);
        station.write("GetOwnerProfile\xA7");
        QByteArray reply;
        while (reply.size() < 3 && station.waitForReadyRead(5000))
            reply += station.readAll();
        EXPECT_EQ(reply, QByteArray("\xA7" "0\xA7"));
        server.kill();
        server.waitForFinished(10000);
        const QByteArray err = server.readAllStandardError();
        EXPECT_EQ(err.contains(told), run == 1) << err.toStdString();
        if (run == 1) {
            QFile log(dir.filePath(QStringLiteral("lmserver.log")));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_TRUE(log.readAll().contains(told));
        }
        QFile aside(file + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damaged);
        QSettings stored(file, QSettings::IniFormat);
        EXPECT_EQ(stored.value(QStringLiteral("Defaults/Port")).toString(), QString::number(port));
        EXPECT_EQ(stored.status(), QSettings::NoError);
    }
}

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>

#include "plantedpipes.h"

namespace {

QString ServerExe() { return qEnvironmentVariable("LM_TEST_BUILD_DIR") + QStringLiteral("/LMServer"); }

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// An empty file, as a writer killed before it filled it leaves it, a minute
// before the start.
void PlantEmptyLeftover(const QString& path)
{
    ASSERT_NO_FATAL_FAILURE(WriteFile(path, {}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
}

// Whether the server in `folder` (its runtime folder) answers on `port` and
// on its local channel within `ms`.
bool Serves(const QString& folder, quint16 port, int ms)
{
    QElapsedTimer t;
    t.start();
    bool tcp = false, local = false;
    while ((!tcp || !local) && t.elapsed() < ms) {
        if (!tcp) {
            QTcpSocket station;
            station.connectToHost(QHostAddress::LocalHost, port);
            if (station.waitForConnected(200)) {
                station.write("GetOwnerProfile\xA7");
                QByteArray reply;
                while (reply.size() < 3 && station.waitForReadyRead(2000))
                    reply += station.readAll();
                tcp = reply == QByteArray("\xA7" "0\xA7");
            }
        }
        if (!local) {
            QLocalSocket host;
            host.connectToServer(QDir(folder).filePath(QStringLiteral("lmserver-DDEtoClient")));
            local = host.waitForConnected(200);
        }
        if (!tcp || !local)
            QThread::msleep(50);
    }
    return tcp && local;
}

} // namespace

// On a desktop, a damaged settings file is told in a box that waits for its
// OK. The server listens on the port the file held and opens its local
// channel first, so the host's program and the workstations get in while the
// box waits; the log says it listened before it tells the damage.
TEST(LMServerProgram, OnADesktopItServesOnItsPortAndLocalChannelBeforeItsBoxTellsADamagedSettingsFile)
{
    QTemporaryDir dir;
    const quint16 port = FreePort();
    const QString file = dir.filePath(QStringLiteral("LMServer.ini"));
    ASSERT_NO_FATAL_FAILURE(WriteFile(file, "[Defaults]\nPort=" + QByteArray::number(port) + "\n" + QByteArray(4096, '\0')));
    QProcessEnvironment env = Headless(dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")); // a desktop to the program
    QProcess server;
    server.setProcessEnvironment(env);
    server.start(ServerExe(), {QStringLiteral("--folder"), dir.path()});
    ASSERT_TRUE(server.waitForStarted(10000));
    EXPECT_TRUE(Serves(dir.path(), port, 30000));
    EXPECT_EQ(server.state(), QProcess::Running); // its box waits
    server.kill();
    server.waitForFinished(10000);
    const QByteArray told = "The settings file " + QFile::encodeName(file) + " could not be read whole";
    EXPECT_TRUE(server.readAllStandardError().contains(told));
    QFile log(dir.filePath(QStringLiteral("lmserver.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    const qsizetype listening = text.indexOf("LMServer listening on port " + QByteArray::number(port));
    ASSERT_GE(listening, 0) << text.toStdString();
    EXPECT_GT(text.indexOf(told), listening) << text.toStdString();
}

// What a kill and a hand may leave under the server's own names: its
// settings file's lock and its write copy's lock left empty, the copy and
// its save file; whatever stands at its single-copy lock; a pipe at its
// settings file. Each start serves at once (well within the half minute an
// empty lock took to count as stale) or ends, and says once by its path what
// it met; its own scratch is gone after it.
TEST(LMServerProgram, WhatAKillOrAHandLeftUnderItsNamesNeverHoldsItsStartAndIsToldOnce)
{
    enum class Plant { Leftovers, LockPipe, LockDangling, LockEmpty, LockFolderInUse, SettingsPipe };
    const struct {
        const char* name;
        Plant plant;
        const char* told; // what standard error holds, once; empty: nothing
        bool serves;
    } cases[] = {
        {"an empty lock and copy lock, the copy and its save file", Plant::Leftovers, "", true},
        {"a pipe at the single-copy lock", Plant::LockPipe, "lmserver.lock of LMServer's check for another running copy was a pipe, and it was taken away", true},
        {"a link to nowhere at the single-copy lock", Plant::LockDangling, "lmserver.lock of LMServer's check for another running copy was a link to nowhere, and it was taken away", true},
        {"an empty single-copy lock", Plant::LockEmpty, "", true},
        {"a folder holding a file at the single-copy lock", Plant::LockFolderInUse, "lmserver.lock of LMServer's check for another running copy is a folder, which could not be taken away: LMServer ends", false},
        {"a pipe at the settings file", Plant::SettingsPipe, "LMServer.ini is a pipe, not a file of settings", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        lmtest::PlantedPipes pipes;
        const quint16 port = FreePort();
        const QString file = dir.filePath(QStringLiteral("LMServer.ini"));
        const QString lock = dir.filePath(QStringLiteral("lmserver.lock"));
        const QStringList scratch = {file + QStringLiteral(".lock"), file + QStringLiteral(".lm-write.lock"),
                                     file + QStringLiteral(".lm-write"), file + QStringLiteral(".lm-write.Ab12Cd")};
        ASSERT_NO_FATAL_FAILURE(WriteFile(file, "[Defaults]\nPort=" + QByteArray::number(port) + "\n"));
        switch (c.plant) {
        case Plant::Leftovers:
            for (const QString& name : scratch)
                ASSERT_NO_FATAL_FAILURE(PlantEmptyLeftover(name));
            break;
        case Plant::LockPipe: ASSERT_TRUE(pipes.plant(lock)); break;
        case Plant::LockDangling: ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), lock)); break;
        case Plant::LockEmpty: ASSERT_NO_FATAL_FAILURE(PlantEmptyLeftover(lock)); break;
        case Plant::LockFolderInUse:
            ASSERT_TRUE(QDir().mkpath(lock));
            ASSERT_NO_FATAL_FAILURE(WriteFile(QDir(lock).filePath(QStringLiteral("kept")), "the dealer's"));
            break;
        case Plant::SettingsPipe: ASSERT_TRUE(pipes.plant(file)); break;
        }
        QElapsedTimer took;
        took.start();
        QProcess server;
        server.setProcessEnvironment(Headless(dir.path()));
        server.setReadChannel(QProcess::StandardError);
        server.start(ServerExe(), {QStringLiteral("--folder"), dir.path()});
        ASSERT_TRUE(server.waitForStarted(10000));
        if (c.serves) {
            // A pipe at the settings file leaves the default port, which this
            // computer may hold: the local channel serves all the same.
            if (c.plant == Plant::SettingsPipe) {
                QElapsedTimer t;
                t.start();
                QLocalSocket host;
                do {
                    host.abort();
                    host.connectToServer(dir.filePath(QStringLiteral("lmserver-DDEtoClient")));
                } while (!host.waitForConnected(200) && t.elapsed() < 25000);
                EXPECT_EQ(host.state(), QLocalSocket::ConnectedState);
            } else {
                EXPECT_TRUE(Serves(dir.path(), port, 25000));
            }
            // Short of the half minute, with room for a loaded computer.
            EXPECT_LT(took.elapsed(), 25000);
        }
        // Told once it serves: read until it is, or for long enough.
        QByteArray err;
        while (server.state() == QProcess::Running && !err.contains(c.told) && server.waitForReadyRead(10000))
            err += server.readAllStandardError();
        if (c.serves)
            server.kill();
        ASSERT_TRUE(server.waitForFinished(10000));
        EXPECT_LT(took.elapsed(), 29000);
        if (!c.serves) {
            EXPECT_EQ(server.exitCode(), 1);
        }
        err += server.readAllStandardError();
        if (QByteArray(c.told).isEmpty()) {
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        } else {
            EXPECT_EQ(err.count(c.told), 1) << err.toStdString();
        }
        EXPECT_FALSE(pipes.waited());
        if (c.plant == Plant::Leftovers) {
            for (const QString& name : scratch) {
                EXPECT_FALSE(QFileInfo::exists(name)) << name.toStdString();
            }
        }
        if (c.plant == Plant::LockFolderInUse) {
            EXPECT_TRUE(QFileInfo::exists(QDir(lock).filePath(QStringLiteral("kept"))));
        }
        if (c.plant == Plant::SettingsPipe) {
            struct stat st {};
            EXPECT_TRUE(::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode)); // left as it was
        }
    }
}
