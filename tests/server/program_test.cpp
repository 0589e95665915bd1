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
        QTcpSocket station;
        for (int tries = 0; tries < 100 && station.state() != QAbstractSocket::ConnectedState; ++tries) {
            station.abort();
            station.connectToHost(QHostAddress::LocalHost, port);
            if (!station.waitForConnected(100))
                QThread::msleep(100); // still starting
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
