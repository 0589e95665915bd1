// The start-up path against a real LMServer on the loopback: reaching the
// main menu, the connection-error dialog and its Retry, the lost connection,
// and the login.
#include "filedb.h"
#include "core/serverlink.h"
#include "server/lmserver.h"
#include "server/passwordhash.h"
#include "shell/launch.h"
#include "shell/lmstart.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/mdilm.h"
#include "shell/svrconfig.h"
#include "shell/tcp.h"
#include "shell/terminate.h"
#include "shell_env.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace shelltest;

namespace {

// A port nobody listens on at the moment.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

class StartupTest : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        lmserver::SetPasswordHashIterations(1000);
        port = freePort();
        ASSERT_GT(port, 0);
        lm::SaveSetting(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Port"),
                        QString::number(port));
        set("Defaults", "HostIP", QStringLiteral("127.0.0.1"));
        set("Defaults", "HostPort", QString::number(port));
        set("Options", "Show Tips at Startup", QStringLiteral("0"));
        QDir().mkpath(dir.filePath(QStringLiteral("server")));
        lmtest::FileDb db(data.mainDb(), false);
        sample = db.rows(QStringLiteral("SELECT [Name] FROM [Company] WHERE [Co_ID] = 0")).value(0).value(0).toString();
    }
    void TearDown() override
    {
        mdiLM::SetEndsProgram(false);
        lm::UnloadAll();
        mdiLM::SetEndsProgram(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
        frmTcp::SetLocalChannelName(QString());
        lmserver::SetPasswordHashIterations(100000);
        ShellEnv::TearDown();
    }
    void startServer()
    {
        lmserver::ServerConfig c;
        c.folder = dir.filePath(QStringLiteral("server"));
        c.listenAddress = QHostAddress(QStringLiteral("127.0.0.1"));
        c.localChannelName = dir.filePath(QStringLiteral("local"));
        c.instanceLockPath = dir.filePath(QStringLiteral("lmserver.lock"));
        // The program's waits run on the fake clock here, which leaves no
        // real time for a pause or another thread: requests are taken as
        // they arrive and passwords hashed at once.
        c.partialPauseMs = 0;
        c.hashOffEventThread = false;
        server = std::make_unique<lmserver::frmLMServer>(c);
        ASSERT_EQ(server->Start(), lmserver::frmLMServer::StartResult::Started);
        ASSERT_EQ(server->LocalPort(), port);
    }
    static bool atMainMenu()
    {
        return lm::IsLoaded<mdiLM>() && lm::Form<mdiLM>()->isVisible() && lm::IsLoaded<frmMain>()
            && lm::Form<frmMain>()->isVisible() && !lm::IsLoaded<frmLMStart>() && !lm::IsLoaded<frmLaunch>();
    }
    void expectSampleCompanyActive()
    {
        EXPECT_EQ(shell::Company().id, QStringLiteral("0"));
        EXPECT_FALSE(sample.isEmpty());
        EXPECT_EQ(lm::Form<frmMain>()->panCO->text(), sample);
    }

    quint16 port = 0;
    QString sample;
    std::unique_ptr<lmserver::frmLMServer> server;
};

TEST_F(StartupTest, AFreshDataFolderReachesTheMainMenuWithTheSampleCompany)
{
    startServer();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    expectSampleCompanyActive();
    EXPECT_EQ(shell::GeneralProgRuns(), 1);
    EXPECT_EQ(shell::GeneralTasks(), 11);
    // The new folder's report menu lists the starter reports on every tab.
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/instock.rep")));
    EXPECT_EQ(lmtest::FileDb(data.mainDb(), false).column(QStringLiteral("SELECT DISTINCT [TypeSub] FROM [Forms] WHERE [Type] = 0 ORDER BY 1")),
              (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(lmbas::LoggedIn, -1); // security is off on a new server
    EXPECT_TRUE(lm::Form<mdiLM>()->windowTitle().startsWith(QStringLiteral("Brightfen Corporation's . . . LOTMARK")));
    EXPECT_TRUE(help.shown().contains(8530)); // getting started, in the first runs
    EXPECT_TRUE(QDir(data.path() + QStringLiteral("/Photos")).exists());
    EXPECT_TRUE(launches.starts().isEmpty()); // a workstation never starts the server
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(StartupTest, TheHostStartsTheServerUnlessToldNotToAndTalksOverTheLocalChannelWhenForced)
{
    lmbas::SetProgramFolder(data.path()); // the databases beside the program: the host
    set("Defaults", "ForceDDE", QStringLiteral("1"));
    frmTcp::SetLocalChannelName(dir.filePath(QStringLiteral("local")));
    startServer();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(lmbas::serverLink().mode(), lmbas::LinkMode::Local);
    expectSampleCompanyActive();
    ASSERT_EQ(launches.starts().size(), 1);
    EXPECT_EQ(launches.starts().first().program, data.path() + QStringLiteral("/LMServer"));

    // With /N the host leaves the server alone.
    mdiLM::SetEndsProgram(false);
    lm::UnloadAll();
    mdiLM::SetEndsProgram(true);
    shell::SetCommandLine({QStringLiteral("/n")});
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(launches.starts().size(), 1);
}

TEST_F(StartupTest, WithTheServerDownTheDialogShowsAndRetryGoesOnOnceItRuns)
{
    bool dialogSeen = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!lm::IsLoaded<frmSvrConfig>() || !lm::Form<frmSvrConfig>()->isVisible() || dialogSeen)
            return;
        dialogSeen = true;
        auto* dialog = lm::Form<frmSvrConfig>();
        EXPECT_EQ(dialog->txtIP->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(dialog->txtPort->text(), QString::number(port));
        startServer();
        dialog->cmdRetry->click();
    });
    watcher.start(0);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu, 120));
    EXPECT_TRUE(dialogSeen);
    expectSampleCompanyActive();
    EXPECT_EQ(lmbas::ServerTimeOut, 30); // the dialog's time-out serves the next attempt
}

TEST_F(StartupTest, LosingTheServerEndsTheProgramAfterTheCountdownWithoutTheShutDown)
{
    startServer();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    const qint64 before = clock.monotonicMs();
    qint64 shownAt = -1;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (shownAt < 0 && lm::IsLoaded<frmTerminate>())
            shownAt = clock.monotonicMs();
    });
    watcher.start(0);
    server.reset();
    EXPECT_THROW(runUntil([] { return false; }, 30), ProgramEnded);
    ASSERT_GE(shownAt, before);
    const qint64 waited = clock.monotonicMs() - shownAt;
    EXPECT_GE(waited, 7500);
    EXPECT_LE(waited, 8500);
    EXPECT_FALSE(lm::IsLoaded<frmMain>());
    EXPECT_TRUE(get("Dealer", "Name").isEmpty()); // the frame's closing steps did not run
    EXPECT_NE(lmbas::ReturnCode, 10911);
}

TEST_F(StartupTest, ClosingTheFrameSavesTheDealerAndEndsWithoutTheLostLinkNotice)
{
    startServer();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_THROW(lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click(), ProgramEnded);
    EXPECT_EQ(get("Dealer", "Name"), sample);
    EXPECT_EQ(get("Dealer", "Runs"), QStringLiteral("1"));
    EXPECT_FALSE(lm::IsLoaded<frmTcp>());
    EXPECT_FALSE(lm::IsLoaded<frmTerminate>());
}

TEST_F(StartupTest, OnlyTheComputerRunningTheServerFillsANewDataFolder)
{
    lm::DeleteSetting(lmbas::AppName, QStringLiteral("Network"), QStringLiteral("Path"));
    frmTcp::SetLocalChannelName(dir.filePath(QStringLiteral("local")));
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    const QByteArray kept = qgetenv("LOTMARK_DATA");
    qputenv("LOTMARK_DATA", QFile::encodeName(fresh));

    // A workstation: no server here. It gets no set of its own.
    shell::PrepareDataFolder();
    EXPECT_FALSE(QFile::exists(fresh + QStringLiteral("/lotmark.mdb")));
    EXPECT_TRUE(get("Network", "Path").isEmpty());

    // The computer that runs the server holds the data.
    startServer();
    shell::PrepareDataFolder();
    if (kept.isNull())
        qunsetenv("LOTMARK_DATA");
    else
        qputenv("LOTMARK_DATA", kept);
    EXPECT_TRUE(QFile::exists(fresh + QStringLiteral("/lotmark.mdb")));
    EXPECT_EQ(get("Network", "Path"), fresh);
}

TEST_F(StartupTest, ConnectedWorkstationsCountsEveryConnectionThisOneIncluded)
{
    startServer();
    frmTcp* link = lm::Form<frmTcp>();
    link->ConnectTcp();
    ASSERT_TRUE(runUntil([link] { return link->Connected(); }, 5));
    EXPECT_EQ(shell::ConnectedWorkstations(), 1);

    // A second workstation, from another address.
    QTcpSocket second;
    ASSERT_TRUE(second.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    second.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    ASSERT_TRUE(runUntil([&second] { return second.state() == QAbstractSocket::ConnectedState; }, 5));
    EXPECT_EQ(shell::ConnectedWorkstations(), 2);
    second.abort();
}

TEST_F(StartupTest, ClosingTheMainMenuWindowBringsTheMenuBack)
{
    startServer();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    QWidget* window = lm::Form<frmMain>()->parentWidget();
    ASSERT_NE(window, nullptr);
    window->close();
    EXPECT_TRUE(runUntil(atMainMenu, 5));
}

TEST_F(StartupTest, WithSecurityOnTheFirstActivationAsksForALoginAndCancelEndsWithoutABackupQuestion)
{
    startServer();
    {
        frmTcp* link = lm::Form<frmTcp>();
        link->ConnectTcp();
        ASSERT_TRUE(runUntil([link] { return link->Connected(); }, 5));
        lmbas::SaveOwnerProfile(QStringLiteral("QUINTA"), 1);
        lm::Unload(link);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    set("Options", "Backup Prompt", QStringLiteral("1"));
    int logins = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!lm::IsLoaded<frmLogin>() || !lm::Form<frmLogin>()->isVisible())
            return;
        auto* login = lm::Form<frmLogin>();
        if (++logins == 1) {
            login->cboUserName->setEditText(QStringLiteral("OWNER"));
            login->txtPassword->setText(QStringLiteral("QUINTA"));
            login->cmdOK_Click();
        } else {
            login->cmdCancel_Click();
        }
    });
    watcher.start(0);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(lmbas::LoggedIn, -1);
    EXPECT_EQ(lmbas::CurrentUser.IsOwner, -1);

    // The logged-in user is asked at this exit.
    prompts.answer(lm::vbNo);
    mdiLM::SetEndsProgram(false);
    lm::UnloadAll();
    mdiLM::SetEndsProgram(true);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Back-Up"));
    prompts.clear();
    // The next run: the login is cancelled, so the program ends, unasked.
    lmbas::LoggedIn = 0;
    shell::StartProgram();
    EXPECT_THROW(runUntil([] { return false; }), ProgramEnded);
    EXPECT_EQ(logins, 2);
    EXPECT_TRUE(prompts.shown().isEmpty()); // no backup question
    EXPECT_EQ(get("Dealer", "Runs"), QStringLiteral("2"));
}

// ---------------------------------------------------------------------------

class LoginTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        startServer();
        shell::LoadShared();
        frmTcp* link = lm::Form<frmTcp>();
        link->ConnectTcp();
        ASSERT_TRUE(runUntil([link] { return link->Connected(); }, 5));
        prompts.answer(lm::vbOK); // "Profile Saved!"
        lmbas::SaveUserProfile(QStringLiteral("5"), QStringLiteral("JOE SMITH"), QStringLiteral("SECRET"),
                               QStringLiteral("100010001000000"), nullptr);
        prompts.clear();
    }
    frmLogin* login(const QString& name, const QString& password)
    {
        auto* form = lm::Form<frmLogin>();
        form->cboUserName->setEditText(name);
        form->txtPassword->setText(password);
        form->cmdOK_Click();
        return form;
    }
};

TEST_F(LoginTest, RefusedLoginsSayWhyAndKeepTheFormOpen)
{
    struct Case {
        const char* name;
        const char* password;
        const char* message;
        const char* title;
    } cases[] = {
        {"NOBODY", "X", "(NOBODY) is not a valid User Name!", "Notice"},
        {"OWNER", "WRONG", "Invalid Password, try again!", "Login"},
        {"JOE SMITH", "QUINTA", "Invalid Password, try again!", "Login"},
        {"DEVELOPER", "QUINTA", "Invalid Password, try again!", "Login"},
        {"", "X", "Please enter a User Name", "Required Field"},
        {"OWNER", " ", "Please enter a Password", "Required Field"},
    };
    for (const Case& c : cases) {
        prompts.answer(lm::vbOK);
        login(QString::fromLatin1(c.name), QString::fromLatin1(c.password));
        EXPECT_EQ(prompts.last().text, QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(prompts.last().title, QString::fromLatin1(c.title)) << c.name;
        EXPECT_TRUE(lm::IsLoaded<frmLogin>()) << c.name;
        EXPECT_FALSE(lmbas::LoggedIn) << c.name;
    }
}

TEST_F(LoginTest, OwnerEmployeeAndDeveloperLogInWithTheirRights)
{
    struct Case {
        const char* name;
        const char* password;
        const char* userID;
        int backup, inventory;
        const char* lastUser;
    } cases[] = {
        {"OWNER", "QUINTA", "0", 1, 1, "OWNER"},
        {"JOE SMITH", "SECRET", "5", 1, 1, "JOE SMITH"},
        {"DEVELOPER", "KESTREL", "", 1, 1, "JOE SMITH"}, // the developer is not remembered
    };
    for (const Case& c : cases) {
        lmbas::SecurityOn = 0;
        login(QString::fromLatin1(c.name), QString::fromLatin1(c.password));
        EXPECT_FALSE(lm::IsLoaded<frmLogin>()) << c.name;
        EXPECT_EQ(lmbas::LoggedIn, -1) << c.name;
        EXPECT_EQ(lmbas::SecurityOn, -1) << c.name;
        EXPECT_EQ(lmbas::CurrentUser.UserName, QString::fromLatin1(c.name));
        EXPECT_EQ(lmbas::CurrentUser.UserID, QString::fromLatin1(c.userID)) << c.name;
        EXPECT_EQ(lmbas::CurrentUser.Backup, c.backup) << c.name;
        EXPECT_EQ(lmbas::CurrentUser.Inventory, c.inventory) << c.name;
        EXPECT_EQ(get("Options", "Last User"), QString::fromLatin1(c.lastUser)) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(lmbas::CurrentUser.IsDeveloper, -1);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(LoginTest, TypedLettersArriveInCapitalsAndTheDeveloperPasswordIsASetting)
{
    set("Defaults", "Developer Password", QStringLiteral("OTHER"));
    auto* form = lm::Form<frmLogin>();
    EXPECT_EQ(form->cboUserName->currentText(), QStringLiteral("OWNER")); // offered first
    EXPECT_GE(form->cboUserName->findText(QStringLiteral("OWNER")), 0);
    form->lblRequired_Click();
    EXPECT_EQ(form->cboUserName->currentText(), QStringLiteral("DEVELOPER"));
    QTest::keyClicks(form->txtPassword, QStringLiteral("other1234"));
    EXPECT_EQ(form->txtPassword->text(), QStringLiteral("OTHER123")); // eight at most
    form->txtPassword->setText(QStringLiteral("OTHER"));
    form->cmdOK_Click();
    EXPECT_EQ(lmbas::LoggedIn, -1);
}

} // namespace
