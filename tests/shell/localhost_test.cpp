// The host's own program on the local channel, against a real server: the
// messenger and the count of connected workstations, which the server gives
// over TCP only, still work there, and nothing ends the program.
#include "maint_env.h"
#include "serverfixture.h"

#include "core/serverlink.h"
#include "shell/backup.h"
#include "shell/messenger.h"
#include "platform/launcher.h"
#include "platform/settings.h"
#include "platform/volumes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>

using namespace mainttest;
using lmtest::W;

namespace {

class LocalChannelHost : public MaintEnv {
protected:
    void SetUp() override
    {
        MaintEnv::SetUp();
        // Replies come over real sockets: the waits end as soon as they arrive.
        lm::setClock(&realClock);
        lmbas::ServerTimeOut = 5;
        lm::setMounter(&mounter);
        lm::setVolumeList(&volumes);
        lm::setLauncher(&launches);

        lmserver::ServerConfig c;
        c.folder = dir.filePath(QStringLiteral("server"));
        c.listenAddress = QHostAddress::LocalHost;
        c.localChannelName = channelName;
        c.instanceLockPath = dir.filePath(QStringLiteral("lmserver.lock"));
        c.defaultPort = 0;
        // The messenger's second goes by at once.
        c.delay = [this](int, std::function<void()> then) { QTimer::singleShot(0, server.get(), std::move(then)); };
        server = std::make_unique<lmserver::frmLMServer>(c);
        ASSERT_EQ(server->Start(), lmserver::frmLMServer::StartResult::Started);
        setHostPort(server->LocalPort());

        ASSERT_TRUE(local.open(channelName, 5000));
        lmbas::serverLink().setChannel(&local, lmbas::LinkMode::Local);
        lmbas::serverLink().sendHello();
        ASSERT_TRUE(lm::WaitWithEvents(5, [] { return lmbas::serverLink().acknowledged(); }));
        ended = false;
        lmbas::SetEndProgramHandler([] {
            ended = true;
            throw lmtest::ProgramEnded{};
        });
    }
    void TearDown() override
    {
        lm::UnloadAll();
        lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp);
        server.reset();
        lm::setLauncher(nullptr);
        lm::setVolumeList(nullptr);
        lm::setMounter(nullptr);
        MaintEnv::TearDown();
    }
    static void setHostPort(quint16 port)
    {
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Defaults"), QStringLiteral("HostPort"), QString::number(port));
    }
    // The backup screen after a backup to the stick and every customer then
    // deleted: `saved` is what a restore brings back.
    frmBackup* backUpThenLoseTheCustomers(qint64& saved)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("stick")));
        mounter.map(QStringLiteral("E:"), dir.filePath(QStringLiteral("stick")));
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("Backup Drive"), QStringLiteral("E:"));
        frmBackup* screen = lm::Form<frmBackup>();
        prompts.answer(lm::vbOK);
        screen->SSCommand1->click();
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Backup Operation Successful!")))
            << prompts.last().text.toStdString();
        saved = customers();
        lm::Database::open(data.mainDb())->execute(QStringLiteral("Delete From [Customers]"));
        return screen;
    }
    qint64 customers() { return count(data.mainDb(), QStringLiteral("Select count(*) From [Customers]")); }
    std::unique_ptr<lmtest::Workstation> station(int n)
    {
        const QString address = QStringLiteral("127.0.0.%1").arg(n);
        auto w = std::make_unique<lmtest::Workstation>(address, server->LocalPort());
        EXPECT_TRUE(QTest::qWaitFor([&] { return server->SlotOf(address) > 0; }, 5000));
        return w;
    }

    lm::SystemClock realClock;
    lm::Mounter mounter;
    lm::FixedVolumeList volumes;
    lm::RecordingLauncher launches;
    const QString channelName = lm::test::LocalChannelPath();
    std::unique_ptr<lmserver::frmLMServer> server;
    lmbas::LocalChannel local;
    static inline bool ended = false;
};

} // namespace

TEST_F(LocalChannelHost, TheMessengerTalksOverTcpAndTheProgramGoesOn)
{
    auto other = station(3);
    auto* m = lm::Form<frmMessenger>();
    // The server knows the host's messenger by the loopback address.
    EXPECT_EQ(m->windowTitle(), QStringLiteral("LOTMARK Messenger - {127.0.0.1}"));
    m->show();
    ASSERT_EQ(m->lstUsers->count(), 1);
    EXPECT_EQ(m->lstUsers->item(0)->text(), QStringLiteral("127.0.0.3"));

    m->lstUsers->item(0)->setCheckState(Qt::Checked);
    QTest::keyClicks(m->txtOut, QStringLiteral("car wash at 3"));
    prompts.answer(lm::vbOK);
    m->Command1->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Message Sent!"));
    const auto push = other->next();
    ASSERT_TRUE(push.has_value());
    EXPECT_EQ(lm::serverlink::splitFields(push->bytes).value(2), QStringLiteral("CAR WASH AT 3"));

    // A workstation's answer reaches the host while the messenger is open.
    prompts.answer(lm::vbOK);
    other->send(W("Chat_Send|FRONTDESK|OK|127.0.0.1|"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.pending() == 0; }, 5000));
    EXPECT_EQ(prompts.last().text, lmbas::ChatPacketText(QStringLiteral("FRONTDESK (127.0.0.3)"), QStringLiteral("OK")));

    m->Command3->click();
    EXPECT_FALSE(lm::IsLoaded<frmMessenger>());
    // The host's own link is untouched.
    EXPECT_FALSE(lmbas::SecurityIsOn());
    EXPECT_FALSE(ended);
    EXPECT_FALSE(prompts.messages().join(QLatin1Char('\n')).contains(QStringLiteral("Could not communicate")));
}

TEST_F(LocalChannelHost, WithoutTheNetworkLinkTheMessengerSaysSoAndClosesAlone)
{
    // The stored port is one nobody listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    setHostPort(probe.serverPort());
    probe.close();

    prompts.answer(lm::vbOK);
    auto* m = lm::Form<frmMessenger>();
    EXPECT_NO_THROW(m->show());
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("The LOTMARK Messenger needs the network link to LMServer")))
        << prompts.last().text.toStdString();
    EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
    EXPECT_TRUE(QTest::qWaitFor([] { return !lm::IsLoaded<frmMessenger>(); }, 5000));
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(lmbas::SecurityIsOn());
}

TEST_F(LocalChannelHost, ARestoreWithNoOtherWorkstationGoesAheadAndWaitsForOne)
{
    const QMap<QString, QString> before = rowsOf(data.path());
    qint64 saved = 0;
    frmBackup* screen = backUpThenLoseTheCustomers(saved);
    ASSERT_GT(saved, 0);
    screen->Combo1->setCurrentIndex(1);

    // A workstation is connected: nothing is restored.
    auto other = station(3);
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    screen->SSCommand1->click();
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Error #3356... Restore Operation Unsuccessful!")))
        << prompts.last().text.toStdString();
    EXPECT_EQ(customers(), 0);

    // Alone on the server: the restore goes ahead.
    other.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->SlotOf(QStringLiteral("127.0.0.3")) == 0; }, 5000));
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    screen->SSCommand1->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Restore Operation Successful!"));
    EXPECT_EQ(customers(), saved);
    EXPECT_EQ(rowsOf(data.path()), before);
    EXPECT_FALSE(ended);
}

// The stored port is one no server listens on: the count of workstations
// cannot be learnt. With a network the restore is held back and says why
// (the server at that port, what to check), not that others must exit;
// without one this host is alone and the restore goes ahead.
TEST_F(LocalChannelHost, ARestoreThatCannotReachTheServerSaysSoNamingThePort)
{
    qint64 saved = 0;
    frmBackup* screen = backUpThenLoseTheCustomers(saved);
    ASSERT_GT(saved, 0);

    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 deaf = probe.serverPort();
    probe.close();
    setHostPort(deaf);

    screen->Combo1->setCurrentIndex(1);
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    screen->SSCommand1->click();
    const QString text = prompts.last().text;
    if (lmbas::LocalAddress().isEmpty()) {
        EXPECT_EQ(text, QStringLiteral("Restore Operation Successful!"));
        EXPECT_EQ(customers(), saved);
    } else {
        EXPECT_EQ(text, QStringLiteral("Error #3356... Restore Operation Unsuccessful!\r\r"
                                       "LMServer could not be reached at port %1, so the workstations using the data "
                                       "could not be counted; nothing was restored.\r\r"
                                       "Check that LMServer is running on the host and that Utilities, Network Settings "
                                       "give the port it listens on (the Information item of its tray menu, or of the Menu of "
                                       "its \"LOTMARK - Server\" window, shows it), then restore again.")
                            .arg(deaf));
        EXPECT_EQ(prompts.last().title, QStringLiteral("WARNING"));
        EXPECT_EQ(customers(), 0);
        // With the right port, the restore works at once.
        setHostPort(server->LocalPort());
        prompts.answer(lm::vbOK).answer(lm::vbOK);
        screen->SSCommand1->click();
        EXPECT_EQ(prompts.last().text, QStringLiteral("Restore Operation Successful!"));
        EXPECT_EQ(customers(), saved);
    }
    EXPECT_FALSE(text.contains(QStringLiteral("networked users exit")));
    EXPECT_FALSE(ended);
}
