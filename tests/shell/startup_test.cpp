// The start-up path against a real LMServer on the loopback: reaching the
// main menu, the connection-error dialog and its Retry, the lost connection,
// and the login.
#include "core/dbcheck.h"
#include "core/folders.h"
#include "filedb.h"
#include "otherprogram.h"
#include "secondprogram.h"
#include "plantedpipes.h"
#include "core/serverlink.h"
#include "server/lmserver.h"
#include "server/modlms.h"
#include "server/passwordhash.h"
#include "deals/search.h"
#include "inventory/invent.h"
#include "inventory/inveditor.h"
#include "deals/quote.h"
#include "platform/db/database.h"
#include "accounts/bhph.h"
#include "accounts/bhph_edit1.h"
#include "deals/dealedit.h"
#include "deals/lahrates.h"
#include "inventory/webmain.h"
#include "platform/basic.h"
#include "platform/db/datagrid.h"
#include "shell/install.h"
#include "soapservice.h"
#include "deals/dealrecord.h"
#include "records/billing.h"
#include "records/reminder.h"
#include "records/margin.h"
#include "pdfcapture.h"
#include "shell/launch.h"
#include "shell/backupengine.h"
#include "shell/ziparchive.h"
#include "shell/restoreswap.h"
#include "shell/lmstart.h"
#include "shell/devpassword.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/mdilm.h"
#include "shell/net.h"
#include "shell/prefs.h"
#include "shell/svrconfig.h"
#include "shell/svrdde.h"
#include "shell/backup.h"
#include "platform/report/shipped.h"
#include "platform/volumes.h"
#include "core/check_fields.h"
#include "core/newdata.h"
#include "core/hooks.h"
#include "shell/repairscreen.h"
#include "shell/tcp.h"
#include "shell/terminate.h"
#include "shell/tipofday.h"
#include "shell_env.h"
#include "damagedfiles.h"
#include "earlierreports.h"
#include "localchannel.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <deque>
#include <limits>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace shelltest;

namespace {

// Holds a port of this computer's own address for one test: bound without
// listening, so that connecting to it is refused, and without sharing, so
// that no other process on the machine can take it meanwhile.
std::unique_ptr<QTcpSocket> reservePort()
{
    auto hold = std::make_unique<QTcpSocket>();
    hold->bind(QHostAddress(QStringLiteral("127.0.0.1")), 0, QAbstractSocket::DontShareAddress);
    return hold;
}

class StartupTest : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        lmserver::SetPasswordHashIterations(1000);
        portHold = reservePort();
        port = portHold->localPort();
        ASSERT_GT(port, 0);
        // The host asks the machine's own channel whether a server runs: a
        // server of another program on this computer must not answer it.
        frmTcp::SetLocalChannelName(localChannel);
        QObject::connect(&dialogWatch, &QTimer::timeout, [this] { failOnConnectionDialog(); });
        dialogWatch.start(20);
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
        dialogWatch.stop();
        mdiLM::SetEndsProgram(false);
        lm::UnloadAll();
        mdiLM::SetEndsProgram(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
        portHold.reset();
        frmTcp::SetLocalChannelName(QString());
        lmserver::SetPasswordHashIterations(100000);
        ShellEnv::TearDown();
    }
    void startServer()
    {
        lmserver::ServerConfig c;
        c.folder = dir.filePath(QStringLiteral("server"));
        c.listenAddress = QHostAddress(hostAddress);
        c.localChannelName = localChannel;
        c.instanceLockPath = dir.filePath(QStringLiteral("lmserver.lock"));
        // The program's waits run on the fake clock here, which leaves no
        // real time for a pause or another thread: requests are taken as
        // they arrive and passwords hashed at once.
        c.partialPauseMs = 0;
        c.hashOffEventThread = false;
        // The port stays held on this computer's own address unless the
        // server is to listen there itself.
        if (c.listenAddress == portHold->localAddress())
            portHold->abort();
        server = std::make_unique<lmserver::frmLMServer>(c);
        ASSERT_EQ(server->Start(), lmserver::frmLMServer::StartResult::Started);
        ASSERT_EQ(server->LocalPort(), port) << "the test's server cannot listen on " << c.listenAddress.toString().toStdString()
                                             << ":" << port;
    }
    // The connection-error dialog waits for an answer no test gives unless
    // it expects the dialog: one it does not expect fails the test and is
    // put away, which leaves the start where it is (short of the main menu).
    void failOnConnectionDialog()
    {
        if (connectionDialogExpected)
            return;
        QWidget* dialog = nullptr;
        if (lm::IsLoaded<frmSvrConfig>() && lm::Form<frmSvrConfig>()->isVisible())
            dialog = lm::Form<frmSvrConfig>();
        else if (lm::IsLoaded<frmSvrDDE>() && lm::Form<frmSvrDDE>()->isVisible())
            dialog = lm::Form<frmSvrDDE>();
        if (!dialog)
            return;
        ADD_FAILURE() << "The program could not reach the test's server and showed the connection-error dialog"
                      << " (channel " << frmTcp::LocalChannelName().toStdString() << ", port " << port << ")";
        dialog->hide();
    }
    // The own data folder holds the set: this computer is the host, and no
    // folder is configured.
    void becomeHost()
    {
        lmbas::SetOwnDataFolder(data.path());
        lm::DeleteSetting(lmbas::AppName, QStringLiteral("Network"), QStringLiteral("Path"));
        frmTcp::SetLocalChannelName(localChannel);
    }
    // Everything unloaded, as at the program's end, without ending it.
    // Security on, through the server, with an owner's password.
    void turnSecurityOn()
    {
        frmTcp* link = lm::Form<frmTcp>();
        link->ConnectTcp();
        ASSERT_TRUE(runUntil([link] { return link->Connected(); }, 5));
        ownerLogsOn();
        ASSERT_TRUE(lmbas::SaveOwnerProfile(QStringLiteral("QUINTA"), 1));
        lm::Unload(link);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Answers each log-on form the program shows with `answer`, counting them.
    static void answerLogOns(QTimer& watcher, int& logins, std::function<void(frmLogin*)> answer)
    {
        QObject::connect(&watcher, &QTimer::timeout, [&logins, answer] {
            if (!lm::IsLoaded<frmLogin>() || !lm::Form<frmLogin>()->isVisible())
                return;
            ++logins;
            answer(lm::Form<frmLogin>());
        });
        watcher.start(0);
    }
    // The owner logged on at the server on the link, as Log On Again does.
    static void ownerLogsOn()
    {
        QString rights, id;
        ASSERT_EQ(lmbas::UserPassword(QStringLiteral("OWNER"), QStringLiteral("QUINTA"), rights, id),
                  lmbas::PasswordCheck::Accepted);
    }
    void restart()
    {
        mdiLM::SetEndsProgram(false);
        lm::UnloadAll();
        mdiLM::SetEndsProgram(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static bool hasColumn(const QString& db, const char* table, const char* column)
    {
        for (const lm::FieldDef& f : lmtest::FileDb(db, false).columns(QString::fromLatin1(table)))
            if (f.name == QString::fromLatin1(column))
                return true;
        return false;
    }
    // Starting LMServer starts the test's server.
    class ServerStarter : public lm::RecordingLauncher {
    public:
        explicit ServerStarter(StartupTest* test) : test_(test) {}
        bool start(const QString& program, const QStringList& args, const QString& workDir) override
        {
            lm::RecordingLauncher::start(program, args, workDir);
            test_->startServer();
            return !HasFatalFailure();
        }

    private:
        StartupTest* test_;
    };

    // Starts the program, which is to end before its main menu.
    void startUntilTheEnd()
    {
        EXPECT_THROW(
            {
                shell::StartProgram();
                runUntil([] { return false; });
            },
            ProgramEnded);
    }
    // A start on a damaged file: Repair? Yes; the repair screen's error; the
    // restore offer, No; the end. The four messages shown, the first of them
    // checked.
    QStringList startDecliningTheRestore()
    {
        prompts.clear();
        prompts.answer(lm::vbYes).answer(lm::vbOK).answer(lm::vbNo).answer(lm::vbOK);
        startUntilTheEnd();
        EXPECT_EQ(prompts.shown().value(0).title, QStringLiteral("Repair Database?"));
        return prompts.messages();
    }
    // The settings database's General table unreadable (its root page
    // overwritten), its header and tables whole: the start's check passes
    // it, loading meets the damage. The damaged bytes; none on a failure.
    QByteArray damageTheGeneralTable() { return damageTheRootPage(data.sysDb(), "General"); }
    // The root page of `table` in the database at `path` overwritten, as a
    // bad sector would: the header and the list of tables stay whole, so
    // the start's check passes it. The damaged bytes; none on a failure.
    static QByteArray damageTheRootPage(const QString& path, const char* table)
    {
        int pageSize = 0, root = 0;
        {
            lmtest::FileDb db(path, false);
            pageSize = db.column(QStringLiteral("PRAGMA page_size")).value(0).toInt();
            root = db.column(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(table))
                       .value(0)
                       .toInt();
        }
        EXPECT_GT(root, 1);
        if (root <= 1)
            return {};
        QByteArray damaged = lmtest::ReadBytes(path);
        damaged.replace(qsizetype(root - 1) * pageSize, pageSize, QByteArray(pageSize, '\xff'));
        lmtest::WriteBytes(path, damaged);
        EXPECT_EQ(lmbas::DatabaseFault(path, QFileInfo(path).fileName(), lmbas::DbCheck::Layout), QString());
        return damaged;
    }
    // The settings file as the program left it at its last exit.
    QByteArray lastExitSettings()
    {
        lm::IniSettingsStore seed(dir.filePath(QStringLiteral("seed")));
        for (const char* section : {"Defaults", "Options"})
            for (const auto& [key, value] : settings.all(lmbas::AppName, QString::fromLatin1(section)))
                seed.save(lmbas::AppName, QString::fromLatin1(section), key, value);
        return lmtest::ReadBytes(seed.filePath(lmbas::AppName));
    }
    // Whatever a start on a settings file it cannot read shows besides: the
    // connection-error dialog, its boxes noted in `boxes` and answered by
    // Retry (after the watcher returns, so that it sees the next one), and
    // the tip of a file whose options were lost. A start that meets the
    // dialog again after its Retry loops: that one is put away, which leaves
    // the start short of the main menu.
    void answerConnectionDialogs(QTimer& watcher, int& dialogs, QStringList& boxes)
    {
        connectionDialogExpected = true;
        QObject::connect(&watcher, &QTimer::timeout, [&dialogs, &boxes] {
            QDialog* dialog = nullptr;
            QPushButton* retry = nullptr;
            if (lm::IsLoaded<frmSvrConfig>() && lm::Form<frmSvrConfig>()->isVisible()) {
                auto* tcp = lm::Form<frmSvrConfig>();
                boxes << tcp->txtPort->text() << (tcp->chkDDE->isChecked() ? "ticked" : "unticked");
                dialog = tcp;
                retry = tcp->cmdRetry;
            } else if (lm::IsLoaded<frmSvrDDE>() && lm::Form<frmSvrDDE>()->isVisible()) {
                dialog = lm::Form<frmSvrDDE>();
                retry = lm::Form<frmSvrDDE>()->cmdRetry;
            }
            if (dialog) {
                if (++dialogs > 1) {
                    ADD_FAILURE() << "\"Connection Error\" again after Retry: " << boxes.join(' ').toStdString();
                    dialog->hide();
                } else {
                    QTimer::singleShot(0, retry, &QPushButton::click);
                }
            } else if (lm::IsLoaded<frmTip>() && lm::Form<frmTip>()->isVisible()) {
                lm::Form<frmTip>()->cmdOK->click();
            }
        });
        watcher.start(0);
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

    std::unique_ptr<QTcpSocket> portHold;
    quint16 port = 0;
    bool connectionDialogExpected = false;
    QTimer dialogWatch;
    QString sample;
    QString hostAddress = QStringLiteral("127.0.0.1"); // where the server listens
    std::unique_ptr<lmserver::frmLMServer> server;
    const QString localChannel = lm::test::LocalChannelPath();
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

// A data folder an earlier release filled: the start puts this release's
// customer list in place of the copy that release left unchanged there, and
// leaves the employee list the dealer changed as it is.
TEST_F(StartupTest, TheStartTakesTheCurrentReportFilesInPlaceOfAnEarlierReleasesUnchangedOnes)
{
    startServer();
    const QDir dir(data.path());
    lmtest::WriteBytes(dir.filePath(QStringLiteral("custlist.rep")), lmtest::kEarlierCustomerList);
    QByteArray dealers = lmtest::ReadBytes(dir.filePath(QStringLiteral("emplist.rep")));
    dealers.replace("Employee List", "Our People");
    lmtest::WriteBytes(dir.filePath(QStringLiteral("emplist.rep")), dealers);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    const QDir shipped(lm::report::ShippedReportsFolder());
    EXPECT_EQ(lmtest::ReadBytes(dir.filePath(QStringLiteral("custlist.rep"))),
              lmtest::ReadBytes(shipped.filePath(QStringLiteral("custlist.rep"))));
    EXPECT_EQ(lmtest::ReadBytes(dir.filePath(QStringLiteral("emplist.rep"))), dealers);
}

TEST_F(StartupTest, ARestoreKilledAtAnyRenameOrUnlinkStartsOnTheWholeOldOrTheWholeNewSet)
{
    startServer();
    // The new set is the archive; the old set is the folder after a day's work.
    const QString archive = dir.filePath(QStringLiteral("LOTMARK.ZIP"));
    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
    // Each file of the old set carries a mark the new one lacks.
    for (const QString& name : maint::BackupDatabases()) {
        lmtest::FileDb db(QDir(data.path()).filePath(name), false);
        ASSERT_TRUE(db.exec("CREATE TABLE [OldSetMark] ([Id] INTEGER)")) << name.toStdString();
    }
    {
        lmtest::FileDb main(data.mainDb(), false);
        ASSERT_TRUE(main.exec("UPDATE [Company] SET [Name] = 'OLD SET MOTORS' WHERE [Co_ID] = 0"));
    }
    const auto filesOf = [this] {
        QMap<QString, QByteArray> files;
        for (const QString& name : maint::BackupDatabases()) {
            QFile f(QDir(data.path()).filePath(name));
            files.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing"));
        }
        return files;
    };
    const QMap<QString, QByteArray> oldSet = filesOf();
    QMap<QString, QByteArray> newSet;
    {
        QTemporaryDir unpacked;
        QStringList names;
        ASSERT_EQ(maint::ExtractZip(archive, unpacked.path(), QString(), {}, {}, &names), 0);
        for (const QString& name : names) {
            QFile f(QDir(unpacked.path()).filePath(name));
            f.open(QIODevice::ReadOnly);
            newSet.insert(name, f.readAll());
        }
    }
    ASSERT_EQ(newSet.keys(), oldSet.keys());
    ASSERT_NE(newSet, oldSet);

    bool finished = false;
    QSet<QString> seen;
    for (int stopAt = 1; !finished && stopAt < 100; ++stopAt) {
        // Every step starts from the old set, with nothing of this process open.
        for (auto it = oldSet.cbegin(); it != oldSet.cend(); ++it) {
            const QString path = QDir(data.path()).filePath(it.key());
            ASSERT_FALSE(lm::Database::find(path)) << it.key().toStdString();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(it.value());
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int steps = 0;
            maint::SetSwapStepHook([&steps, stopAt] {
                if (++steps == stopAt)
                    std::raise(SIGKILL);
            });
            _exit(maint::RestoreBackup(archive, data.path(), QString(), {}) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        finished = WIFEXITED(status);
        if (finished)
            ASSERT_EQ(WEXITSTATUS(status), 0);
        else
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        // The start-up settles the folder before it opens anything.
        const QString where = QStringLiteral("killed at step %1").arg(stopAt);
        shell::StartProgram();
        ASSERT_TRUE(runUntil(atMainMenu)) << where.toStdString();
        const QString company = lm::Form<frmMain>()->panCO->text();
        EXPECT_TRUE(company == QStringLiteral("OLD SET MOTORS") || company == sample) << where.toStdString();
        seen.insert(company);
        mdiLM::SetEndsProgram(false);
        lm::UnloadAll();
        mdiLM::SetEndsProgram(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lm::Unload<frmInfo>();

        // Read back with the program closed: all five files of one set.
        const bool isNew = company == sample;
        for (const QString& name : maint::BackupDatabases()) {
            lmtest::FileDb db(QDir(data.path()).filePath(name), false);
            ASSERT_TRUE(db.isOpen()) << name.toStdString() << " " << where.toStdString();
            EXPECT_EQ(db.hasTable("OldSetMark"), !isNew) << name.toStdString() << " " << where.toStdString();
        }
        // Nor the staging copy of the archive's databases.
        for (const char* leftover :
             {".restore-old", ".restore-swap", ".restore-done", ".restore-swap.new", ".restore", ".restore.lck"})
            EXPECT_FALSE(QFileInfo::exists(QDir(data.path()).filePath(QLatin1String(leftover))))
                << leftover << " " << where.toStdString();
    }
    EXPECT_TRUE(finished);
    // Both outcomes were met: kills before the commit and after it.
    EXPECT_EQ(seen, (QSet<QString>{QStringLiteral("OLD SET MOTORS"), sample}));
}

TEST_F(StartupTest, TheHostStartsTheServerWhenNoneAnswersUnlessToldNotTo)
{
    becomeHost();
    set("Defaults", "ForceDDE", QStringLiteral("1"));
    ServerStarter starter(this);
    lm::setLauncher(&starter);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(lmbas::serverLink().mode(), lmbas::LinkMode::Local);
    expectSampleCompanyActive();
    ASSERT_EQ(starter.starts().size(), 1);
    EXPECT_EQ(starter.starts().first().program, lmbas::BinaryFolder() + QStringLiteral("/LMServer"));

    // A server that answers already is left alone.
    restart();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(starter.starts().size(), 1);

    lm::setLauncher(&launches);
}

TEST_F(StartupTest, OnTheHostTheUpgradeRunsAndVerifySaysSo)
{
    becomeHost();
    {
        // An older release's file: a field an upgrade step adds is missing.
        lmtest::FileDb db(data.mainDb(), false);
        ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE [Company] DROP COLUMN [Marquee8]")));
    }
    startServer();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_TRUE(hasColumn(data.mainDb(), "Company", "Marquee8"));
    prompts.answer(lm::vbOK);
    lmbas::TellVerifyResult(lmbas::Check_Fields(-1));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Databases are now up to date!"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
}

// A workstation set up as the installation notes say: installed, started
// (which makes it a host of its own sample set), then pointed at the host's
// folder by Network Setup, and started again.
TEST_F(StartupTest, AWorkstationSetUpInTheInstallationsOrderStaysAWorkstation)
{
    // The host's server answers on another address than this computer's own.
    hostAddress = QStringLiteral("127.0.0.2");
    set("Defaults", "HostIP", hostAddress);
    const QString own = dir.filePath(QStringLiteral("own"));
    lmbas::SetOwnDataFolder(own);
    lm::DeleteSetting(lmbas::AppName, QStringLiteral("Network"), QStringLiteral("Path"));
    {
        // The host's files are of an older release: the host upgrades them.
        lmtest::FileDb db(data.mainDb(), false);
        ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE [Company] DROP COLUMN [Marquee8]")));
    }
    ServerStarter starter(this);
    lm::setLauncher(&starter);

    // The first start: a new installation is a host of its own.
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_TRUE(newdata::HasDatabase(own));
    EXPECT_TRUE(lmbas::IsHost());
    EXPECT_EQ(lmbas::DataPath, own);
    EXPECT_EQ(starter.starts().size(), 1);

    // Network Setup: the host's folder, reached here under another spelling.
    auto* net = lm::Form<frmNet>();
    net->Form_Activate();
    EXPECT_TRUE(net->optRoll(0)->isChecked()); // "HOST"
    prompts.file(data.path() + QStringLiteral("//./lotmark.mdb"));
    net->cmdBrowse_Click();
    net->cmdDone_Click();
    ASSERT_FALSE(lm::IsLoaded<frmNet>());
    EXPECT_FALSE(lmbas::IsHost());

    restart();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(lmbas::serverLink().mode(), lmbas::LinkMode::Tcp);
    EXPECT_FALSE(lmbas::IsHost());
    EXPECT_EQ(QDir(lmbas::DataPath).canonicalPath(), QDir(data.path()).canonicalPath());
    EXPECT_EQ(starter.starts().size(), 1);                          // no second server
    EXPECT_FALSE(hasColumn(data.mainDb(), "Company", "Marquee8")); // the host upgrades, not a workstation
    EXPECT_FALSE(QFile::exists(own + QStringLiteral("/network.dat"))); // the host's address is not its to give
    net = lm::Form<frmNet>();
    net->Form_Activate();
    EXPECT_TRUE(net->optRoll(1)->isChecked()); // "CLIENT"
    EXPECT_FALSE(net->chkDDE->isEnabled());
    lm::Unload(net);
    prompts.answer(lm::vbOK);
    lmbas::TellVerifyResult(lmbas::Check_Fields(-1));
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("The databases in ") + lmbas::DataPath
                                               + QStringLiteral(" were not brought up to date: this computer is "
                                                                "not the host.")));

    // Its daily archive goes into its own folder, not the host's (the first
    // start wrote a.zip; this is another day's).
    lm::DeleteSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("BUDate"));
    EXPECT_THROW(lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click(), ProgramEnded);
    EXPECT_TRUE(QFile::exists(own + QStringLiteral("/b.zip")));
    EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/b.zip")));
    lm::setLauncher(&launches);
}

// The host's own folder named in Network Setup, under any spelling, leaves
// it the host.
TEST_F(StartupTest, TheHostsOwnFolderNamedInNetworkSetupKeepsItTheHost)
{
    becomeHost();
    for (const QString& path : {data.path(), data.path() + QStringLiteral("/"), data.path() + QStringLiteral("/./"),
                                QString(data.path()).replace(QLatin1Char('/'), QLatin1Char('\\'))}) {
        set("Network", "Path", path);
        EXPECT_TRUE(lmbas::IsHost()) << path.toStdString();
    }
    set("Network", "Path", dir.path());
    EXPECT_FALSE(lmbas::IsHost());
}

TEST_F(StartupTest, NothingIsEverWrittenIntoTheBinariesFolder)
{
    QTemporaryDir binaries;
    ASSERT_TRUE(binaries.isValid());
    QFile::setPermissions(binaries.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    lmbas::SetBinaryFolder(binaries.path());
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    becomeHost();
    set("Options", "Error Tracking", QStringLiteral("1"));
    startServer();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));

    // A backup with the defaults: "a:", which a new installation maps outside the data folder.
    const QString archive = dir.filePath(QStringLiteral("home/Lotmark Backups/LOTMARK.ZIP"));
    prompts.answer(lm::vbOK);
    lm::Form<frmBackup>()->SSCommand1->click();
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Backup Operation Successful!\r\rFiles were backed up to ") + archive);
    EXPECT_TRUE(QFile::exists(archive));
    lm::Unload<frmBackup>();
    qputenv("HOME", home);
    lm::HandleError(lm::RuntimeError(75, QStringLiteral("logged"), QStringLiteral("Lotmark"))); // into the error log
    EXPECT_THROW(lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click(), ProgramEnded);
    // The host's own data folder takes what the program writes.
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/a.zip")));
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/Fserror.log")));
    EXPECT_TRUE(QDir(binaries.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    lmbas::SetBinaryFolder(QString());
    QFile::setPermissions(binaries.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(StartupTest, WithTheServerDownTheDialogShowsAndRetryGoesOnOnceItRuns)
{
    connectionDialogExpected = true;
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

// On the host over the local channel, with no server and /N: the dialog's
// Retry starts LMServer, which needs a moment before it listens.
TEST_F(StartupTest, TheLocalChannelDialogsFirstRetryReachesAServerStillStarting)
{
    becomeHost();
    set("Defaults", "ForceDDE", QStringLiteral("1"));
    shell::SetCommandLine({QStringLiteral("/N")});
    // The server comes up half a second after it is started.
    class SlowStarter : public lm::RecordingLauncher {
    public:
        explicit SlowStarter(std::function<qint64()> now, std::function<void()> up) : now_(std::move(now))
        {
            QObject::connect(&poll_, &QTimer::timeout, [this, up = std::move(up)] {
                if (now_() - startedAt_ < 500)
                    return;
                poll_.stop();
                up();
            });
        }
        bool start(const QString& program, const QStringList& args, const QString& workDir) override
        {
            lm::RecordingLauncher::start(program, args, workDir);
            startedAt_ = now_();
            poll_.start(0);
            return true;
        }

    private:
        std::function<qint64()> now_;
        QTimer poll_;
        qint64 startedAt_ = 0;
    } starter([this] { return clock.monotonicMs(); }, [this] { startServer(); });
    lm::setLauncher(&starter);
    connectionDialogExpected = true;
    int dialogs = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!lm::IsLoaded<frmSvrDDE>() || !lm::Form<frmSvrDDE>()->isVisible())
            return;
        ++dialogs;
        lm::Form<frmSvrDDE>()->cmdRetry->click();
    });
    watcher.start(0);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu, 120));
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(starter.starts().size(), 1); // by Retry, not by the start-up
    EXPECT_EQ(starter.starts().first().program, lmbas::BinaryFolder() + QStringLiteral("/LMServer"));
    EXPECT_EQ(lmbas::serverLink().mode(), lmbas::LinkMode::Local);
    lm::setLauncher(&launches);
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

TEST_F(StartupTest, ANewSetIsMadeOnlyInTheOwnDataFolderAndOnlyWhenNoFolderIsConfigured)
{
    const QString own = dir.filePath(QStringLiteral("fresh"));
    lmbas::SetOwnDataFolder(own);
    const QString mount = dir.filePath(QStringLiteral("mount")); // a mount that is down

    // A workstation whose mount is down gets no set, there or here.
    set("Network", "Path", mount);
    shell::PrepareDataFolder();
    EXPECT_TRUE(QDir(own).exists());
    EXPECT_FALSE(newdata::HasDatabase(own));
    EXPECT_FALSE(QFileInfo::exists(mount));

    // Nothing configured: the own folder is filled and this computer is the host.
    lm::DeleteSetting(lmbas::AppName, QStringLiteral("Network"), QStringLiteral("Path"));
    shell::PrepareDataFolder();
    EXPECT_TRUE(newdata::HasDatabase(own));
    EXPECT_TRUE(lmbas::IsHost());
    lmbas::Set_ThePath();
    EXPECT_EQ(lmbas::DataPath, own);
    EXPECT_TRUE(get("Network", "Path").isEmpty());
    // "a:" stands for a folder outside the data folder.
    EXPECT_EQ(lm::mounter().folderOf(QStringLiteral("a:")), shell::DefaultBackupFolder());
    EXPECT_FALSE(shell::DefaultBackupFolder().startsWith(own));

    // A folder holding some databases but not the main one is never filled:
    // what is missing is named, and without a copy to put back the program ends.
    ASSERT_TRUE(QFile::remove(own + QStringLiteral("/lotmark.mdb")));
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    EXPECT_THROW(shell::PrepareDataFolder(), ProgramEnded);
    EXPECT_FALSE(QFile::exists(own + QStringLiteral("/lotmark.mdb")));
    EXPECT_EQ(prompts.shown().size(), 2);
}

// The dealer's five databases are gone (a folder emptied), their .bak copies
// are not: no start makes the sample set beside them (whose compaction would
// in time replace every copy); each start offers them back, or ends.
TEST_F(StartupTest, AMissingSetIsOfferedBackFromItsCopiesAndNeverMadeAnew)
{
    becomeHost();
    {
        lmtest::FileDb db(data.mainDb(), false);
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE [Company] SET [Name] = 'A & B MOTORS' WHERE [Co_ID] = 0")));
    }
    const QStringList names = {"lotmark", "lotmark1", "amort", "credit", "features"};
    QMap<QString, QByteArray> copies;
    for (const QString& name : names) {
        const QString mdb = data.path() + QLatin1Char('/') + name + QStringLiteral(".mdb");
        const QString bak = data.path() + QLatin1Char('/') + name + QStringLiteral(".bak");
        ASSERT_TRUE(QFile::copy(mdb, bak));
        ASSERT_TRUE(QFile::remove(mdb));
        copies.insert(bak, lmtest::ReadBytes(bak));
    }
    const QString bakDate = QFileInfo(data.path() + QStringLiteral("/lotmark.bak")).lastModified().toString("MM/dd/yyyy hh:mm");
    for (int start = 1; start <= 20; ++start) {
        SCOPED_TRACE(start);
        prompts.clear();
        prompts.answer(lm::vbOK);
        for (int i = 0; i < 5; ++i)
            prompts.answer(lm::vbNo);
        prompts.answer(lm::vbOK);
        // The start's first step, where a new set would be made.
        EXPECT_THROW(shell::PrepareDataFolder(), ProgramEnded);
        ASSERT_EQ(prompts.shown().size(), 7);
        EXPECT_EQ(prompts.shown().at(0).text,
                  QStringLiteral("The databases lotmark.mdb, lotmark1.mdb, amort.mdb, credit.mdb, features.mdb were not "
                                 "found in %1, which still holds amort.bak, credit.bak, features.bak, lotmark.bak, "
                                 "lotmark1.bak of your data.  LOTMARK makes no new set of databases there.")
                      .arg(QDir::toNativeSeparators(data.path())));
        EXPECT_EQ(prompts.shown().at(1).text, QStringLiteral("Restore lotmark.mdb from lotmark.bak of %1?").arg(bakDate));
        EXPECT_TRUE(prompts.shown().at(6).text.startsWith(
            QStringLiteral("The databases lotmark.mdb, lotmark1.mdb, amort.mdb, credit.mdb, features.mdb are still missing")));
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            EXPECT_EQ(lmtest::ReadBytes(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(QDir(data.path()).entryList({QStringLiteral("*.mdb")}, QDir::Files), QStringList());
        EXPECT_FALSE(QFileInfo::exists(newdata::StagingFolder(data.path())));
    }

    // Yes to each: the dealer's own data is back.
    prompts.clear();
    prompts.answer(lm::vbOK);
    for (int i = 0; i < 5; ++i)
        prompts.answer(lm::vbYes);
    shell::PrepareDataFolder();
    for (const QString& name : names)
        EXPECT_TRUE(QFile::exists(data.path() + QLatin1Char('/') + name + QStringLiteral(".mdb"))) << name.toStdString();
    lmtest::FileDb db(data.mainDb(), false);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT [Name] FROM [Company] WHERE [Co_ID] = 0")).value(0).value(0).toString(),
              QStringLiteral("A & B MOTORS"));
}

// The dealer's databases are links to a disk that is not mounted at boot:
// the start names each link and where it points, makes nothing, and ends.
TEST_F(StartupTest, DatabaseLinksToADiskNotMountedAreNamedAndNothingIsMadeInTheirPlace)
{
    becomeHost();
    const QString nas = dir.filePath(QStringLiteral("nas"));
    QDir().mkpath(nas);
    const QStringList names = {"lotmark.mdb", "lotmark1.mdb", "amort.mdb", "credit.mdb", "features.mdb"};
    for (const QString& name : names) {
        ASSERT_TRUE(QFile::rename(QDir(data.path()).filePath(name), QDir(nas).filePath(name)));
        ASSERT_TRUE(QFile::link(QDir(nas).filePath(name), QDir(data.path()).filePath(name)));
    }
    ASSERT_TRUE(QDir(nas).removeRecursively()); // the disk is not there
    const auto listing = [this] {
        QStringList out;
        for (const QFileInfo& f : QDir(data.path()).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                                   QDir::NoDotAndDotDot, QDir::Name))
            out << f.fileName() + QStringLiteral(" -> ") + f.symLinkTarget();
        return out;
    };
    const QStringList before = listing();
    QStringList named;
    for (const QString& name : QStringList{"amort.mdb", "credit.mdb", "features.mdb", "lotmark.mdb", "lotmark1.mdb"})
        named << QStringLiteral("The database %1 is a link to %2, which cannot be reached.")
                     .arg(QDir::toNativeSeparators(QDir(data.path()).filePath(name)),
                          QDir::toNativeSeparators(QDir(nas).filePath(name)));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        prompts.clear();
        prompts.answer(lm::vbOK);
        EXPECT_THROW(shell::PrepareDataFolder(), ProgramEnded);
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().text, (named + QStringList{QStringLiteral(
                                                   "LOTMARK makes nothing in its place.  Connect the disk or the share "
                                                   "that holds it and start LOTMARK again, or call your authorized "
                                                   "support agent.")})
                                           .join(QStringLiteral("\r\r")));
        EXPECT_EQ(prompts.last().icon(), lm::vbCritical);
        EXPECT_EQ(listing(), before);
        EXPECT_FALSE(QFileInfo::exists(nas));
    }

    // A workstation's folder with one such link beside the others and its
    // copy: the start ends before anything puts the copy in its place.
    lmtest::DataFolder shared;
    ASSERT_TRUE(shared.ok());
    ASSERT_TRUE(QFile::copy(shared.creditDb(), QDir(shared.path()).filePath(QStringLiteral("credit.bak"))));
    ASSERT_TRUE(QFile::remove(shared.creditDb()));
    ASSERT_TRUE(QFile::link(QDir(nas).filePath(QStringLiteral("credit.mdb")), shared.creditDb()));
    prompts.clear();
    prompts.answer(lm::vbOK);
    EXPECT_THROW(shell::SettleDataFolder(shared.path()), ProgramEnded);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("The database %1 is a link to ")
                                                   .arg(QDir::toNativeSeparators(shared.creditDb()))));
    EXPECT_EQ(QFileInfo(shared.creditDb()).symLinkTarget(), QDir(nas).filePath(QStringLiteral("credit.mdb")));
    EXPECT_FALSE(newdata::EnsureDataFolder(data.path()));
}

// Planted beside the databases in the shared folder: links to nowhere under
// the lock files, a pipe under a lock file or a journal, and a dealer's own
// hidden file whose name only looks like the program's scratch. The links go
// as links and make nothing where they point; a pipe makes the set damaged,
// is named, and holds nothing; the dealer's file stays.
TEST_F(StartupTest, LinksAndPipesBesideTheDatabasesNeitherHoldTheStartNorMakeAnything)
{
    startServer();
    QTemporaryDir elsewhere;
    const QString budget = data.path() + QStringLiteral("/.budget.new-2027");
    lmtest::WriteBytes(budget, "mine");
    for (const char* name : {".lotmark.mdb.lck", ".lotmark1.mdb.lck"})
        ASSERT_TRUE(QFile::link(elsewhere.filePath(QString::fromLatin1(name)),
                                data.path() + QLatin1Char('/') + QString::fromLatin1(name)));
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(lmtest::ReadBytes(budget), "mine");
    restart();

    int repairs = 0;
    core::hooks().ShowRepairScreen = [&repairs] { ++repairs; };
    for (const char* name : {".lotmark.mdb.lck", "lotmark.mdb-journal"}) {
        SCOPED_TRACE(name);
        const QString at = data.path() + QLatin1Char('/') + QString::fromLatin1(name);
        lmtest::PlantedPipes pipes;
        ASSERT_TRUE(pipes.plant(at));
        prompts.clear();
        // The repair, which mends nothing here; the end. The sound database
        // is not offered back from the first start's daily archive.
        prompts.answer(lm::vbYes).answer(lm::vbOK);
        startUntilTheEnd();
        EXPECT_FALSE(pipes.waited());
        EXPECT_FALSE(lm::IsLoaded<frmMain>());
        ASSERT_EQ(prompts.shown().size(), 2);
        EXPECT_EQ(prompts.shown().value(0).title, QStringLiteral("Repair Database?"));
        EXPECT_TRUE(prompts.last().text.startsWith(
            QStringLiteral("The database %1 could not be repaired: the file %2 beside it is not a plain file.")
                .arg(QDir::toNativeSeparators(data.mainDb()), QString::fromLatin1(name))))
            << prompts.last().text.toStdString();
        restart();
        QFile::remove(at);
    }
}

// The start-up never goes on without a whole main database, and never makes
// one in a folder that holds the other databases.
TEST_F(StartupTest, AMissingMainDatabaseAsksAgainUntilFoundAndNoEndsTheProgram)
{
    ASSERT_TRUE(QFile::remove(data.mainDb()));
    const QStringList before = QDir(data.path()).entryList(QDir::Files | QDir::Hidden);
    int setups = 0;
    core::hooks().ShowNetworkSetup = [&setups] { ++setups; };
    startServer();
    prompts.answer(lm::vbYes).answer(lm::vbNo);
    // The activation may run while the form is shown.
    startUntilTheEnd();
    ASSERT_EQ(prompts.shown().size(), 2);
    for (const auto& shown : prompts.shown()) {
        EXPECT_EQ(shown.title, QStringLiteral("Network Error"));
        EXPECT_EQ(shown.text, lmbas::NetworkErrorText());
    }
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_FALSE(lm::IsLoaded<mdiLM>());

    // Found after the set-up: the start goes on.
    restart();
    prompts.clear();
    core::hooks().ShowNetworkSetup = [this, &setups] {
        ++setups;
        QFile::rename(data.mainDb() + QStringLiteral(".kept"), data.mainDb());
    };
    lmtest::DataFolder other(true);
    ASSERT_TRUE(QFile::copy(other.mainDb(), data.mainDb() + QStringLiteral(".kept")));
    prompts.answer(lm::vbYes);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(setups, 2);
}

TEST_F(StartupTest, AnEmptyOrCutShortMainDatabaseOffersTheRepairAndNeverOpensTheMenu)
{
    QByteArray whole;
    {
        QFile f(data.mainDb());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
    }
    startServer();
    const struct {
        const char* what;
        QByteArray bytes;
        int answer;
    } cases[] = {{"zero bytes", QByteArray(), lm::vbNo},
                 {"cut short", whole.left(whole.size() / 2), lm::vbNo},
                 {"cut short, a repair that mends nothing", whole.left(whole.size() / 2), lm::vbYes},
                 {"no database", QByteArray(8192, 'x'), lm::vbNo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(data.mainDb());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        const QStringList before = QDir(data.path()).entryList(QDir::Files | QDir::Hidden);
        int repairs = 0;
        core::hooks().ShowRepairScreen = [&repairs] { ++repairs; };
        prompts.clear();
        prompts.answer(c.answer);
        if (c.answer == lm::vbYes)
            prompts.answer(lm::vbOK);
        startUntilTheEnd();
        ASSERT_EQ(prompts.shown().size(), c.answer == lm::vbYes ? 2 : 1);
        EXPECT_EQ(prompts.shown().first().title, QStringLiteral("Repair Database?"));
        if (c.answer == lm::vbYes) {
            // Still damaged after the repair: said, and the end.
            EXPECT_TRUE(prompts.last().text.startsWith(
                QStringLiteral("The database %1 could not be repaired: the file is cut short.")
                    .arg(QDir::toNativeSeparators(data.mainDb()))))
                << prompts.last().text.toStdString();
            EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("call your authorized support agent.")));
            EXPECT_EQ(prompts.last().icon(), lm::vbCritical);
        }
        EXPECT_EQ(lmbas::ReturnCode, 3049);
        EXPECT_EQ(repairs, c.answer == lm::vbYes ? 1 : 0);
        EXPECT_FALSE(lm::IsLoaded<frmMain>());
        EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), before);
        EXPECT_EQ(QFileInfo(data.mainDb()).size(), c.bytes.size());
        restart();
    }
}

// A damaged main database through the start's repair offer and the real
// repair screen: the good copy is never written over, the damaged bytes are
// kept, nothing is written into them, and the program never reaches its main
// menu on them.
TEST_F(StartupTest, AMainDatabaseTheRepairCannotMendKeepsItsCopyAndEndsTheStart)
{
    startServer();
    core::hooks().ShowRepairScreen = [] { lm::Form<frmRepair>()->cmdContinue_Click(); };
    const lmtest::DataFolder pristine(true);
    ASSERT_TRUE(pristine.ok());
    for (const lmtest::Damage damage : lmtest::AllDamage()) {
        SCOPED_TRACE(lmtest::DamageName(damage));
        for (const QString& n : QDir(data.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(data.path()).filePath(n));
        for (const QString& n : QDir(pristine.path()).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(QDir(pristine.path()).filePath(n), QDir(data.path()).filePath(n)));
            if (n.endsWith(".mdb")) {
                ASSERT_TRUE(QFile::copy(QDir(pristine.path()).filePath(n),
                                        QDir(data.path()).filePath(QFileInfo(n).completeBaseName() + ".bak")));
            }
        }
        const QString bak = data.path() + QStringLiteral("/lotmark.bak");
        const QByteArray goodBak = lmtest::ReadBytes(bak);
        const QByteArray damaged = lmtest::DamagedBytes(damage, schema::DbFile::Main, goodBak, dir.path());
        lmtest::WriteBytes(data.mainDb(), damaged);
        const QString offer = QStringLiteral("Restore lotmark.mdb from lotmark.bak of %1?")
                                  .arg(QFileInfo(bak).lastModified().toString(QStringLiteral("MM/dd/yyyy hh:mm")));
        const QStringList shown = startDecliningTheRestore();
        ASSERT_EQ(shown.size(), 4);
        EXPECT_TRUE(shown.at(1).startsWith(QStringLiteral("Error #  3049 was generated by "))) << shown.at(1).toStdString();
        EXPECT_TRUE(shown.at(1).contains(QStringLiteral("LOTMARK.MDB could not be repaired: ")));
        EXPECT_EQ(shown.at(2), offer); // asked once: the start does not ask again
        EXPECT_TRUE(shown.at(3).contains(QStringLiteral("LOTMARK cannot start until it is whole again")));
        EXPECT_FALSE(lm::IsLoaded<frmMain>());
        EXPECT_EQ(lmtest::ReadBytes(bak), goodBak);
        EXPECT_EQ(lmtest::ReadBytes(data.mainDb()), damaged);
        const QStringList kept = QDir(data.path()).entryList({QStringLiteral("lotmark.damaged-*")});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(lmtest::ReadBytes(QDir(data.path()).filePath(kept.first())), damaged);
        restart();
    }
}

// The settings database's General table unreadable, its header and tables
// whole: the start's check passes it, loading meets the damage. A repair
// that cannot mend it and a declined restore end that same start, with the
// way back; nothing reaches the main menu and no daily archive holds it.
// A restore taken goes on to the menu on the copy.
TEST_F(StartupTest, AFailedRepairAndADeclinedRestoreEndTheStartBeforeTheMenu)
{
    startServer();
    core::hooks().ShowRepairScreen = [] { lm::Form<frmRepair>()->cmdContinue_Click(); };
    const QString bak = data.path() + QStringLiteral("/lotmark1.bak");
    ASSERT_TRUE(QFile::copy(data.sysDb(), bak));
    const QByteArray goodBak = lmtest::ReadBytes(bak);
    const QByteArray damaged = damageTheGeneralTable();
    ASSERT_FALSE(damaged.isEmpty());

    const QStringList shown = startDecliningTheRestore();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown.at(1).contains(QStringLiteral("LOTMARK1.MDB could not be repaired: "))) << shown.at(1).toStdString();
    EXPECT_TRUE(shown.at(2).startsWith(QStringLiteral("Restore lotmark1.mdb from lotmark1.bak of ")));
    EXPECT_TRUE(shown.at(3).startsWith(
        QStringLiteral("The database %1 could not be repaired: ").arg(QDir::toNativeSeparators(data.sysDb()))))
        << shown.at(3).toStdString();
    EXPECT_TRUE(shown.at(3).contains(QStringLiteral("The newest whole earlier copy is lotmark1.bak of %1")
                                         .arg(QFileInfo(bak).lastModified().toString(QStringLiteral("MM/dd/yyyy hh:mm")))));
    EXPECT_TRUE(shown.at(3).contains(QStringLiteral("LOTMARK cannot start until it is whole again")));
    EXPECT_FALSE(lm::IsLoaded<frmMain>());
    EXPECT_EQ(lmtest::ReadBytes(data.sysDb()), damaged);
    EXPECT_EQ(lmtest::ReadBytes(bak), goodBak);

    // Were the exit's daily archive reached, it would not take the damaged file.
    maint::AutoBackUp();
    EXPECT_EQ(QDir(lmbas::OwnDataFolder()).entryList({QStringLiteral("?.zip")}), QStringList());
    restart();

    // Yes to the copy instead: the start goes on to the main menu on it, and
    // is not asked about the damaged file again.
    for (const QString& kept : QDir(data.path()).entryList({QStringLiteral("lotmark1.damaged-*")}))
        QFile::remove(QDir(data.path()).filePath(kept));
    prompts.clear();
    prompts.answer(lm::vbYes).answer(lm::vbOK).answer(lm::vbYes);
    shell::StartProgram();
    EXPECT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(prompts.shown().size(), 3);
    EXPECT_EQ(lmbas::DatabaseFault(data.sysDb(), QStringLiteral("lotmark1.mdb"), lmbas::DbCheck::Full), QString());
}

// The repair of that damage declined at start, as the question allows: the
// program runs on, and its exit on the next day of the rotation writes no
// archive of the damaged file; the older archive of that name stays whole,
// and the day counts as tried, as when a database could not be read.
TEST_F(StartupTest, ADeclinedRepairWritesNoDailyArchiveOverTheOlderOne)
{
    startServer();
    const QDate today = lm::Today();
    set("Options", "BUFile", QStringLiteral("a.zip"));
    set("Options", "BUDate", today.addDays(-1).toString(QStringLiteral("MM/dd/yyyy")));
    const QString older = QDir(lmbas::OwnDataFolder()).filePath(QStringLiteral("b.zip"));
    ASSERT_EQ(maint::WriteBackup(data.path(), older, {}, maint::ArchivePassword()), 0);
    const QByteArray whole = lmtest::ReadBytes(older);
    ASSERT_FALSE(damageTheGeneralTable().isEmpty());

    // No to the repair each time the damage is met: three times on the way
    // to the menu, once more at the exit.
    for (int i = 0; i < 4; ++i)
        prompts.answer(lm::vbNo);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_THROW(
        {
            lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click();
            runUntil([] { return false; });
        },
        ProgramEnded);
    EXPECT_EQ(lmtest::ReadBytes(older), whole);
    EXPECT_EQ(get("Options", "BUFile"), QStringLiteral("b.zip"));
    EXPECT_EQ(get("Options", "BUDate"), today.toString(QStringLiteral("MM/dd/yyyy")));
    // Nothing is said of the archive left unwritten, as for a locked database.
    ASSERT_FALSE(prompts.shown().isEmpty());
    for (const lm::PromptRecord& shown : prompts.shown())
        EXPECT_EQ(shown.title, QStringLiteral("Repair Database?"));
}

// The day of a declined repair, as a dealer meets it: the repair declined at
// the start, then Exit. No archive is written that day, by that Exit or by a
// later one once the data is whole again, and the day counts as done; the
// next day's Exit writes the archive of the next name. The folder is listed
// each time.
TEST_F(StartupTest, ADeclinedRepairsDayWritesNoArchiveAndTheNextDayTakesTheNextName)
{
    startServer();
    const QDate today = lm::Today();
    set("Options", "BUFile", QStringLiteral("a.zip"));
    set("Options", "BUDate", today.addDays(-1).toString(QStringLiteral("MM/dd/yyyy")));
    const QDir own(lmbas::OwnDataFolder());
    const auto archives = [&own] { return own.entryList({QStringLiteral("?.zip")}, QDir::Files, QDir::Name); };
    ASSERT_EQ(archives(), QStringList());
    const QByteArray whole = lmtest::ReadBytes(data.sysDb());
    ASSERT_FALSE(damageTheGeneralTable().isEmpty());
    const auto exitNow = [this] {
        EXPECT_THROW(
            {
                lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click();
                runUntil([] { return false; });
            },
            ProgramEnded);
    };

    // No to the repair each time it is offered: on the way to the menu and at the Exit.
    for (int i = 0; i < 4; ++i)
        prompts.answer(lm::vbNo);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    exitNow();
    ASSERT_FALSE(prompts.shown().isEmpty());
    for (const lm::PromptRecord& shown : prompts.shown())
        EXPECT_EQ(shown.title, QStringLiteral("Repair Database?"));
    EXPECT_EQ(archives(), QStringList());
    EXPECT_EQ(get("Options", "BUFile"), QStringLiteral("b.zip"));
    EXPECT_EQ(get("Options", "BUDate"), today.toString(QStringLiteral("MM/dd/yyyy")));

    // A later Exit of the same day, the data repaired: the day is done.
    lmtest::WriteBytes(data.sysDb(), whole);
    restart();
    prompts.clear(); // the answers the repair's questions left unused
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    exitNow();
    EXPECT_EQ(archives(), QStringList());

    // The next day's Exit writes the archive after the day's name.
    restart();
    clock.advance(24 * 3600 * 1000);
    ASSERT_EQ(lm::Today(), today.addDays(1));
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    exitNow();
    EXPECT_EQ(archives(), QStringList{QStringLiteral("c.zip")});
    EXPECT_EQ(get("Options", "BUFile"), QStringLiteral("c.zip"));
    EXPECT_EQ(get("Options", "BUDate"), today.addDays(1).toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// A damaged page the start does not read (the root page of a table no
// screen opened, as a bad sector would leave it): the start asks nothing,
// and the Exit's daily archive, which checks the copies it takes, writes
// nothing over the older archive of that name, counts the day as tried (as
// a declined repair does) and offers the repair as the start offers it.
TEST_F(StartupTest, ADamagedPageTheStartDoesNotReadWritesNoDailyArchiveAndOffersTheRepair)
{
    startServer();
    int repairs = 0;
    core::hooks().ShowRepairScreen = [&repairs] { ++repairs; };
    const QDate today = lm::Today();
    const QString older = QDir(lmbas::OwnDataFolder()).filePath(QStringLiteral("b.zip"));
    const struct {
        const char* file;
        const char* table;
        int answer; // to the repair
    } cases[] = {{"lotmark.mdb", "Inventory", lm::vbNo},
                 {"lotmark.mdb", "BHPH_Accounts", lm::vbYes},
                 {"lotmark1.mdb", "Commissions", lm::vbNo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString path = data.path() + QLatin1Char('/') + QString::fromLatin1(c.file);
        const QByteArray whole = lmtest::ReadBytes(path);
        set("Options", "BUFile", QStringLiteral("a.zip"));
        set("Options", "BUDate", today.addDays(-1).toString(QStringLiteral("MM/dd/yyyy")));
        ASSERT_EQ(maint::WriteBackup(data.path(), older, {}, maint::ArchivePassword()), 0);
        const QByteArray good = lmtest::ReadBytes(older);
        ASSERT_FALSE(damageTheRootPage(path, c.table).isEmpty());
        prompts.clear();
        repairs = 0;
        shell::StartProgram();
        ASSERT_TRUE(runUntil(atMainMenu));
        EXPECT_TRUE(prompts.shown().isEmpty());

        prompts.answer(c.answer);
        EXPECT_THROW(
            {
                lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click();
                runUntil([] { return false; });
            },
            ProgramEnded);
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Repair Database?"));
        EXPECT_EQ(repairs, c.answer == lm::vbYes ? 1 : 0);
        EXPECT_EQ(lmtest::ReadBytes(older), good);
        EXPECT_EQ(get("Options", "BUFile"), QStringLiteral("b.zip"));
        EXPECT_EQ(get("Options", "BUDate"), today.toString(QStringLiteral("MM/dd/yyyy")));
        restart();
        lmtest::WriteBytes(path, whole);
    }
}

// A click of the user's on `w`, as an event of its own once the events
// already waiting have run (a modal screen it opens holds it, not the caller).
void ClickAsAnEvent(QWidget* w)
{
    QPointer<QWidget> target(w);
    QTimer::singleShot(0, [target] {
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
    });
}

// A pipe planted as the main database's journal while the program runs,
// after every check of the start: opening Deal Records (a read) and, on the
// list opened before the pipe, its Add (a write) are each answered at once
// with the repair offered as for a damaged database, once an action. No keeps
// the program running: the list being opened is not shown, the one open
// before stays, and nothing was written.
TEST_F(StartupTest, AJournalPipePlantedWhileTheProgramRunsIsMetAtOnceWithTheRepairOffered)
{
    startServer();
    int repairs = 0;
    core::hooks().ShowRepairScreen = [&repairs] { ++repairs; };
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    const QString journal = data.mainDb() + QStringLiteral("-journal");
    const auto deals = [this] {
        return lmtest::FileDb(data.mainDb(), false).column(QStringLiteral("SELECT count(*) FROM [DealInfo]")).value(0);
    };
    const QString before = deals();
    const auto listUp = [] { return lm::IsLoaded<frmSearch>() && lm::Form<frmSearch>()->isVisible(); };
    // The hand of the user: a click is an event of its own.
    const auto click = ClickAsAnEvent;

    {
        lmtest::PlantedPipes pipes;
        ASSERT_TRUE(pipes.plant(journal));
        prompts.answer(lm::vbNo);
        click(lm::Form<frmMain>()->cmdMenu(shell::menu::DealRecords));
        EXPECT_TRUE(runUntil([&] { return !prompts.shown().isEmpty(); }, 10));
        EXPECT_FALSE(runUntil(listUp, 1));
        EXPECT_TRUE(runUntil(atMainMenu, 5));
        EXPECT_EQ(prompts.shown().size(), 1);
        EXPECT_FALSE(pipes.waited());
        QFile::remove(journal);
    }

    // The list opened with the files whole, then the pipe; the list's modal
    // wait runs the hand's steps.
    lmtest::PlantedPipes pipes;
    bool stillUp = false;
    int turns = 0;
    std::deque<std::function<bool()>> steps{
        [&] {
            if (!listUp())
                return false;
            if (!pipes.plant(journal))
                ADD_FAILURE() << "no pipe";
            prompts.answer(lm::vbNo);
            click(lm::Form<frmSearch>()->cmdAdd);
            return true;
        },
        [&] { return prompts.shown().size() >= 2 && ++turns > 50; },
        [&] {
            stillUp = listUp();
            QFile::remove(journal);
            click(lm::Form<frmSearch>()->cmdCancel);
            return true;
        }};
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (!steps.empty() && steps.front()())
            steps.pop_front();
    });
    hand.start(5);
    click(lm::Form<frmMain>()->cmdMenu(shell::menu::DealRecords));
    EXPECT_TRUE(runUntil([&] { return steps.empty() && !lm::IsLoaded<frmSearch>(); }, 20));
    hand.stop();
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(prompts.shown().size(), 2);
    EXPECT_FALSE(pipes.waited());
    for (const lm::PromptRecord& shown : prompts.shown())
        EXPECT_EQ(shown.title, QStringLiteral("Repair Database?"));
    EXPECT_EQ(repairs, 0);
    EXPECT_TRUE(lm::IsLoaded<mdiLM>());
    prompts.clear();
    EXPECT_EQ(deals(), before);
}

// Answers as the user of the repair tests does: the repair offers from a
// queue (Yes the first time, No once it is empty), an earlier copy offered
// Yes, a notice OK.
class RepairAnswers : public lm::ScriptedPrompter {
public:
    int msgBox(const QString& text, int style, const QString& title) override
    {
        asked << title + QStringLiteral(": ") + text;
        if (title == QLatin1String("Repair Database?")) {
            ++offers;
            return offerAnswers.isEmpty() ? lm::vbNo : offerAnswers.takeFirst();
        }
        return (style & 7) == lm::vbYesNo ? lm::vbYes : lm::vbOK;
    }
    QStringList asked;
    QList<int> offerAnswers{lm::vbYes};
    int offers = 0;
};

// The root page of a table overwritten while the program runs, its file
// marked changed so every connection reads the pages again.
void DamageWhileOpen(const QString& path, const char* table)
{
    int pageSize = 0, root = 0;
    {
        lmtest::FileDb db(path, false);
        pageSize = db.column(QStringLiteral("PRAGMA page_size")).value(0).toInt();
        root = db.column(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(table))
                   .value(0)
                   .toInt();
    }
    ASSERT_GT(root, 1);
    QByteArray bytes = lmtest::ReadBytes(path);
    bytes.replace(qsizetype(root - 1) * pageSize, pageSize, QByteArray(pageSize, '\xff'));
    bytes[27] = char(bytes[27] + 1); // the file change counter
    lmtest::WriteBytes(path, bytes);
}

// The repair offered from a screen that met the damage while it was still
// opening: Yes closes that screen with the others and ends its opening
// before the repair screen opens; however the repair screen ends, nothing
// of that screen goes on loading or holds the program, and the main menu
// comes back with the keys and opens a screen.
TEST_F(StartupTest, AfterTheRepairOfferedFromAnOpeningScreenTheMainMenuComesBackAndOpensAScreen)
{
    startServer();
    const struct {
        const char* name;
        int button;          // the screen that meets the damage
        const char* screen;
        const char* table;   // damaged root page, or none: a pipe as the journal
        bool cont;           // Continue (else Cancel)
    } cases[] = {
        {"journal pipe, Deal Records, Cancel", shell::menu::DealRecords, "frmSearch", nullptr, false},
        {"Inventory page, Inventory, Continue", shell::menu::Inventory, "frmInvent", "Inventory", true},
        {"DealInfo page, Deal Records, Continue", shell::menu::DealRecords, "frmSearch", "DealInfo", true},
    };
    const QString mainDb = data.mainDb();
    const QByteArray whole = lmtest::ReadBytes(mainDb);
    const QString vehicles = lmtest::FileDb(mainDb, false).column(QStringLiteral("SELECT count(*) FROM [Inventory]")).value(0);
    const QString deals = lmtest::FileDb(mainDb, false).column(QStringLiteral("SELECT count(*) FROM [DealInfo]")).value(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A whole earlier copy beside the database, and nothing an earlier
        // case's repair left.
        QDir folder(data.path());
        for (const QString& left : folder.entryList({QStringLiteral("lotmark.damaged-*"), QStringLiteral("temp.mdb"),
                                                     QStringLiteral("lotmark.bak")},
                                                    QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(left));
        lmtest::WriteBytes(mainDb, whole);
        ASSERT_TRUE(QFile::copy(mainDb, folder.filePath(QStringLiteral("lotmark.bak"))));
        shell::StartProgram();
        ASSERT_TRUE(runUntil(atMainMenu));
        RepairAnswers answers;
        lm::ScopedPrompter scripted(answers);
        lmtest::PlantedPipes pipes;
        if (c.table)
            ASSERT_NO_FATAL_FAILURE(DamageWhileOpen(mainDb, c.table));
        else
            ASSERT_TRUE(pipes.plant(mainDb + QStringLiteral("-journal")));

        // What the program shows while it runs: the repair screen (ended as
        // the case says), the screen that met the damage (which must not be
        // up, nor anything of it go on), and the screen the key opens.
        bool repairShown = false, screenShownBeforeRepair = false, keyScreenShown = false;
        QElapsedTimer patience;
        patience.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QLatin1String("frmRepair") && modal->isVisible()) {
                repairShown = true;
                auto* repair = static_cast<frmRepair*>(modal);
                (c.cont ? repair->cmdContinue : repair->cmdCancel)->click();
                return;
            }
            if (modal && modal->objectName() == QLatin1String(c.screen) && modal->isVisible()) {
                if (!repairShown)
                    screenShownBeforeRepair = true;
                else
                    keyScreenShown = true;
                lm::Unload(modal);
                return;
            }
            // A program held by a window nobody sees would never come back.
            if (patience.elapsed() > 30000) {
                ADD_FAILURE() << "the program is held";
                watch.stop();
                QCoreApplication::exit();
            }
        });
        watch.start(10);
        QTimer::singleShot(0, [&] { QTest::mouseClick(lm::Form<frmMain>()->cmdMenu(c.button), Qt::LeftButton); });
        // Back on the main menu, which has the keys.
        const auto menuHasTheKeys = [] {
            QWidget* focus = QApplication::focusWidget();
            return atMainMenu() && focus && (focus == lm::Form<frmMain>() || lm::Form<frmMain>()->isAncestorOf(focus));
        };
        EXPECT_TRUE(runUntil([&] { return repairShown && !lm::IsLoaded<frmRepair>() && menuHasTheKeys(); }, 30))
            << repairShown << " " << lm::IsLoaded<frmRepair>() << " " << lm::IsLoaded<frmMain>() << " "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName().toStdString() : "")
            << "\n" << answers.asked.join(u'\n').toStdString();
        if (!c.table)
            QFile::remove(mainDb + QStringLiteral("-journal"));

        EXPECT_TRUE(repairShown);
        EXPECT_FALSE(screenShownBeforeRepair);
        EXPECT_EQ(lm::LoadedForm(QLatin1String(c.screen)), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(answers.asked.join(u'\n').contains(QStringLiteral("No Recorded Inventory")))
            << answers.asked.join(u'\n').toStdString();
        if (c.table) {
            EXPECT_EQ(lm::Form<frmMain>()->panCO->text(), sample);
            // The earlier copy is back whole, with every vehicle and deal.
            lmtest::FileDb restored(mainDb, false);
            EXPECT_EQ(restored.column(QStringLiteral("PRAGMA quick_check")).value(0), QStringLiteral("ok"));
            EXPECT_EQ(restored.column(QStringLiteral("SELECT count(*) FROM [Inventory]")).value(0), vehicles);
            EXPECT_EQ(restored.column(QStringLiteral("SELECT count(*) FROM [DealInfo]")).value(0), deals);
        }
        // The menu has the keys: Tab goes along its buttons, Space presses one.
        ASSERT_TRUE(menuHasTheKeys());
        QPushButton* button = lm::Form<frmMain>()->cmdMenu(c.button);
        for (int i = 0; i < 40 && QApplication::focusWidget() != button; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_TRUE(runUntil([&] { return keyScreenShown && atMainMenu(); }, 10));
        watch.stop();
        restart();
    }
}

// The repair tests' answers with no repair offer taken until the test
// queues one, and the stock number Add New asks for.
class MenuRunAnswers : public RepairAnswers {
public:
    MenuRunAnswers() { offerAnswers.clear(); }
    QString inputBox(const QString&, const QString& title, const QString&, int) override
    {
        asked << title;
        return title == QLatin1String("Assign Stock#") ? QStringLiteral("9902") : QString();
    }
};

// Every screen the main menu opens, with a pipe planted as the main
// database's journal while the program runs. Yes then Cancel: the screen
// that met it in its loading, showing or first activation ends its opening,
// the repair screen opens after that, and the main menu comes back with the
// keys while nothing opens by itself; the shared form is not left loaded
// without its files. The next use with the cause still there offers the
// repair again, and No keeps the menu and opens nothing. Once the pipe is
// gone the same screen opens with the company, its rows and the menu's
// panel, without a restart, and Inventory's Add New makes the vehicle. Yes
// then Continue on the pipe the repair cannot take away ends the program, the
// screen never shown.
TEST_F(StartupTest, EveryMenuScreenMeetingAJournalPipeEndsItsOpeningAndGetsTheCompanyBackOnceItIsGone)
{
    startServer();
    const struct {
        int button;
        const char* screen; // the window the button opens
        bool meets;         // it reads a database as it opens
    } cases[] = {
        {shell::menu::Inventory, "frmInvent", true},
        {shell::menu::DealRecords, "frmSearch", true},
        {shell::menu::SystemData, "frmSysData", true},
        {shell::menu::InHouse, "frmBHPH", true},
        {shell::menu::MyWebsite, "frmWebMain", true},
        {shell::menu::Reports, "frmReports", true},
        // Its activation skips its steps; the damage is asked about all the same.
        {shell::menu::WindowStickers, "frmWSticker", true},
        {shell::menu::Wholesale, "frmWholesale", true},
        {shell::menu::Billing, "frmBilling", true},
        {shell::menu::MarkDeliveries, "frmDelv", true},
        {shell::menu::Prospects, "frmProspect", true},
        {shell::menu::QuickPayments, "frmQuote", true},
        // The dealer agreement, until it is printed.
        {shell::menu::CreditBureaus, "frmPDF", false},
        // Its list of users skips what it cannot read, but not the damage.
        {shell::menu::LogOnAgain, "frmLogin", true},
    };
    const QString mainDb = data.mainDb();
    // Pipes as the journals of the main and the settings database: every
    // screen reads one of them as it opens.
    const QStringList journals{mainDb + QStringLiteral("-journal"), data.sysDb() + QStringLiteral("-journal")};
    const auto plant = [&](lmtest::PlantedPipes& pipes) {
        for (const QString& journal : journals)
            if (!pipes.plant(journal))
                return false;
        return true;
    };
    const auto removePipes = [&] {
        for (const QString& journal : journals)
            QFile::remove(journal);
    };
    const auto count = [&](const char* table) {
        return lmtest::FileDb(mainDb, false).column(QStringLiteral("SELECT count(*) FROM [%1]").arg(table)).value(0).toInt();
    };
    const int vehicles = count("Inventory");
    const int deals = count("DealInfo");
    // The lender of one of the company's deals lends in-house, so the
    // accounts list has rows to show.
    int accounts = 0;
    {
        lmtest::FileDb db(mainDb, false);
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE [Vendors] SET [VendType] = 5 WHERE [Vend_ID] = (SELECT [Bank_ID] FROM "
                                           "[DealInfo] WHERE [Co_Link] = 0 AND [Bank_ID] > 0 LIMIT 1)")));
        accounts = db.column(QStringLiteral("SELECT count(*) FROM [DealInfo] d JOIN [Vendors] v ON d.[Bank_ID] = v.[Vend_ID] "
                                            "WHERE v.[VendType] = 5 AND d.[Co_Link] = 0"))
                       .value(0)
                       .toInt();
    }
    ASSERT_GT(accounts, 0);
    const auto menuHasTheKeys = [] {
        QWidget* focus = QApplication::focusWidget();
        return atMainMenu() && focus && (focus == lm::Form<frmMain>() || lm::Form<frmMain>()->isAncestorOf(focus));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        shell::StartProgram();
        ASSERT_TRUE(runUntil(atMainMenu));
        MenuRunAnswers answers;
        lm::ScopedPrompter scripted(answers);
        lmtest::PlantedPipes pipes;
        ASSERT_TRUE(plant(pipes));

        // What the program shows: the repair screen (ended with Cancel or
        // Continue), and the screen (read, then closed).
        bool cont = false, addNew = false;
        int repairs = 0, shown = 0, rows = -1;
        QString caption;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QLatin1String("frmRepair") && modal->isVisible()
                && modal->windowHandle() && modal->windowHandle()->isVisible()) {
                ++repairs;
                auto* repair = static_cast<frmRepair*>(modal);
                (cont ? repair->cmdContinue : repair->cmdCancel)->click();
                return;
            }
            QWidget* screen = lm::LoadedForm(QLatin1String(c.screen));
            if (!screen || !screen->isVisible() || !screen->windowHandle() || !screen->windowHandle()->isVisible()
                || (modal && modal != screen))
                return;
            ++shown;
            caption = screen->windowTitle();
            if (auto* invent = qobject_cast<frmInvent*>(screen)) {
                rows = invent->dbgInvent->model()->rowCount();
                if (addNew) {
                    QTimer editor;
                    QObject::connect(&editor, &QTimer::timeout, [] {
                        if (lm::IsLoaded<frmInvEditor>() && lm::Form<frmInvEditor>()->isVisible())
                            lm::Form<frmInvEditor>()->cmdDone->click();
                    });
                    editor.start(10);
                    invent->cmdAdd_Click();
                }
            } else if (auto* search = qobject_cast<frmSearch*>(screen)) {
                rows = search->RowCount();
            } else if (auto* list = qobject_cast<frmBHPH*>(screen)) {
                rows = list->RowCount();
            }
            lm::Unload(screen);
        });
        watch.start(10);
        // As the user clicks it: an event the program delivers, and whose
        // handler it may end.
        const auto click = [&] { QTest::mouseClick(lm::Form<frmMain>()->cmdMenu(c.button), Qt::LeftButton); };
        // Back at the menu once the repair screens expected have come and gone.
        const auto backAtTheMenu = [&](bool keys, int repaired) {
            return runUntil(
                [&] {
                    return repairs >= repaired && !lm::IsLoaded<frmRepair>() && !lm::LoadedForm(QLatin1String(c.screen))
                        && (keys ? menuHasTheKeys() : atMainMenu());
                },
                30);
        };

        // Utilities → Repair Databases, as the way to the repair screen of a
        // screen that reads no file as it opens.
        const auto repairFromTheMenu = [] { lm::Form<frmMain>()->MenuItem(QStringLiteral("mnuRepair"))->trigger(); };
        const auto meet = [&] {
            if (c.meets)
                click();
            else
                repairFromTheMenu();
        };

        // Yes, then Cancel with the pipes still there.
        if (!c.meets) {
            click();
            EXPECT_TRUE(backAtTheMenu(false, 0));
            EXPECT_EQ(shown, 1);
            shown = 0;
        }
        answers.offerAnswers = {lm::vbYes};
        meet();
        EXPECT_TRUE(backAtTheMenu(true, 1)) << answers.asked.join(u'\n').toStdString();
        EXPECT_EQ(answers.offers, c.meets ? 1 : 0) << answers.asked.join(u'\n').toStdString();
        EXPECT_EQ(repairs, 1);
        EXPECT_EQ(shown, 0) << "the screen went on opening";
        EXPECT_FALSE(lm::IsLoaded<frmInfo>()) << "the shared form was left loaded without its files";

        // Its next use: the offer again; No keeps the menu and opens nothing.
        answers.asked.clear();
        answers.offers = 0;
        answers.offerAnswers.clear();
        click();
        EXPECT_TRUE(backAtTheMenu(true, 1));
        EXPECT_EQ(answers.offers, 1) << answers.asked.join(u'\n').toStdString();
        EXPECT_EQ(repairs, 1);
        EXPECT_EQ(shown, 0);
        EXPECT_FALSE(lm::IsLoaded<frmInfo>());

        // The cause gone: the screen opens with the company and its rows,
        // without a restart, and the menu names the company.
        removePipes();
        answers.asked.clear();
        answers.offers = 0;
        addNew = c.button == shell::menu::Inventory;
        click();
        EXPECT_TRUE(backAtTheMenu(false, 1));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(answers.offers, 0) << answers.asked.join(u'\n').toStdString();
        if (caption.contains(QLatin1Char('('))) {
            EXPECT_TRUE(caption.contains(QStringLiteral("(") + sample + QStringLiteral(")"))) << caption.toStdString();
        }
        if (c.button == shell::menu::InHouse) {
            EXPECT_EQ(rows, accounts);
        } else if (rows >= 0) {
            EXPECT_GT(rows, 0);
        }
        EXPECT_EQ(lm::Form<frmMain>()->panCO->text(), sample);
        if (addNew) {
            EXPECT_EQ(count("Inventory"), vehicles + 1);
            EXPECT_EQ(lmtest::FileDb(mainDb, false)
                          .column(QStringLiteral("SELECT count(*) FROM [Inventory] WHERE [StkNum] = '9902'"))
                          .value(0),
                      QStringLiteral("1"));
        }

        // Yes, then Continue on the pipes: the repair cannot take them away
        // and the program ends, the screen never shown.
        ASSERT_TRUE(plant(pipes));
        answers.asked.clear();
        answers.offers = 0;
        answers.offerAnswers = {lm::vbYes};
        cont = true;
        shown = 0;
        EXPECT_THROW(
            {
                meet();
                runUntil([] { return false; }, 30);
            },
            ProgramEnded);
        EXPECT_EQ(answers.offers, c.meets ? 1 : 0) << answers.asked.join(u'\n').toStdString();
        EXPECT_EQ(repairs, 2);
        EXPECT_EQ(shown, 0);
        watch.stop();
        removePipes();
        EXPECT_EQ(count("DealInfo"), deals);
        restart();
    }
}

// Utilities → Repair Databases on a whole set, Continue or Cancel: the main
// menu that comes back names the active company at once.
TEST_F(StartupTest, TheMainMenuNamesTheActiveCompanyAfterRepairDatabases)
{
    startServer();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    expectSampleCompanyActive();
    for (bool cont : {true, false}) {
        SCOPED_TRACE(cont ? "Continue" : "Cancel");
        bool shown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!shown && modal && modal->objectName() == QLatin1String("frmRepair") && modal->isVisible()) {
                shown = true;
                auto* repair = static_cast<frmRepair*>(modal);
                (cont ? repair->cmdContinue : repair->cmdCancel)->click();
            }
        });
        watch.start(10);
        lm::Form<frmMain>()->MenuItem(QStringLiteral("mnuRepair"))->trigger();
        EXPECT_TRUE(runUntil([&] { return shown && !lm::IsLoaded<frmRepair>() && atMainMenu(); }));
        watch.stop();
        EXPECT_EQ(lm::Form<frmMain>()->panCO->text(), sample);
        EXPECT_TRUE(prompts.shown().isEmpty());
    }
}

// The settings and the credit databases are checked at start as the main one
// is: a damaged one gets the repair offer, a missing one is named; the start
// makes no file, and goes on to the main menu only without the settings
// database's damage or loss.
TEST_F(StartupTest, AMissingEmptyOrHalfSettingsOrCreditDatabaseIsToldAtStart)
{
    startServer();
    int repairs = 0;
    core::hooks().ShowRepairScreen = [&repairs] { ++repairs; };
    const struct {
        const char* name;
        const char* state; // "missing", "empty", "half"
        bool menu;         // the start goes on to the main menu
    } cases[] = {{"lotmark1", "missing", false}, {"lotmark1", "empty", false}, {"lotmark1", "half", false},
                 {"credit", "missing", true},    {"credit", "empty", false},    {"credit", "half", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.state);
        const QString path = data.path() + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".mdb");
        const QByteArray whole = lmtest::ReadBytes(path);
        const QString state = QString::fromLatin1(c.state);
        if (state == u"missing")
            ASSERT_TRUE(QFile::remove(path));
        else
            lmtest::WriteBytes(path, state == u"empty" ? QByteArray() : whole.left(whole.size() / 2));
        // A program that runs holds a lock file beside each database it has
        // open; those come and go with its connections.
        const auto files = [this] {
            QStringList names = QDir(data.path()).entryList(QDir::Files | QDir::Hidden);
            names.removeIf([](const QString& n) { return n.startsWith(u'.') && n.endsWith(u".lck"); });
            return names;
        };
        const QStringList before = files();
        prompts.clear();
        repairs = 0;
        if (state != u"missing")
            prompts.answer(lm::vbYes); // the repair, which mends nothing here
        prompts.answer(lm::vbOK);
        if (c.menu) {
            shell::StartProgram();
            EXPECT_TRUE(runUntil(atMainMenu));
        } else {
            startUntilTheEnd();
            EXPECT_FALSE(lm::IsLoaded<frmMain>());
        }
        EXPECT_EQ(repairs, state == u"missing" ? 0 : 1);
        if (state != u"missing") {
            EXPECT_EQ(prompts.shown().first().title, QStringLiteral("Repair Database?"));
        }
        const QString told = prompts.last().text;
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("LOTMARK cannot start")), !c.menu) << told.toStdString();
        EXPECT_EQ(files(), before);
        restart();
        lmtest::WriteBytes(path, whole);
    }
}

// A damaged equipment database is named with the program that repairs it;
// the start goes on.
TEST_F(StartupTest, ADamagedFeaturesDatabaseNamesTheRepairProgramAndTheStartGoesOn)
{
    startServer();
    lmtest::WriteBytes(data.featuresDb(), QByteArray());
    prompts.answer(lm::vbOK);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("The database %1 is damaged: the file is empty.  The repair screen does not repair it: "
                             "close LOTMARK and run the repair program (repair) to repair it.")
                  .arg(QDir::toNativeSeparators(data.featuresDb())));
    EXPECT_EQ(QFileInfo(data.featuresDb()).size(), 0);
}

// The repair has had this very file (the repair program, which then started
// the main program again): the start does not send the user back to it, but
// offers the newest whole copy, here from a daily archive.
TEST_F(StartupTest, AFileTheRepairHasHadGoesStraightToTheNewestWholeCopy)
{
    startServer();
    int repairs = 0;
    core::hooks().ShowRepairScreen = [&repairs] { ++repairs; };
    // Two daily archives: the newer one holds an empty settings database (as
    // an archive packed by a release that did not check its databases does).
    ASSERT_EQ(maint::RunDailyBackup(data.path(), lmbas::OwnDataFolder(), QDate(2026, 12, 1)), 0);
    const QString older = lmbas::OwnDataFolder() + QStringLiteral("/a.zip");
    const QString newer = lmbas::OwnDataFolder() + QStringLiteral("/b.zip");
    lmtest::WriteBytes(data.sysDb(), QByteArray());
    QList<maint::ZipSource> packed;
    for (const QString& name : maint::BackupDatabases())
        packed.append({name, QDir(data.path()).filePath(name)});
    ASSERT_EQ(maint::WriteZip(newer, packed, maint::ArchivePassword()), 0);
    for (const auto& [archive, day] : {std::pair{older, 1}, std::pair{newer, 2}}) {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, day), QTime(18, 0)), QFileDevice::FileModificationTime));
    }
    // The repair kept these bytes when it could not mend them.
    lmtest::WriteBytes(data.path() + QStringLiteral("/lotmark1.damaged-20261202-090000"), QByteArray());

    prompts.answer(lm::vbYes);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(repairs, 0);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Restore lotmark1.mdb from the daily archive a.zip of 12/01/2026 18:00?"));
    EXPECT_EQ(lmbas::DatabaseFault(data.sysDb(), QStringLiteral("lotmark1.mdb"), lmbas::DbCheck::Full), QString());
    EXPECT_EQ(lmtest::FileDb(data.sysDb(), false).column("SELECT count(*) FROM [General]"), QStringList{"1"});
    // The damaged bytes were kept already: not twice.
    EXPECT_EQ(QDir(data.path()).entryList({QStringLiteral("lotmark1.damaged-*")}).size(), 1);
}

// The shared form comes back after a compacting start with its company, and
// the main menu shows it.
TEST_F(StartupTest, AfterACompactingStartTheMainMenuShowsTheCompany)
{
    startServer();
    {
        lmtest::FileDb sys(data.sysDb(), false);
        ASSERT_TRUE(sys.exec("UPDATE [General] SET [CompactRuns] = 25"));
    }
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/lotmark.bak"))); // it did compact
    EXPECT_EQ(lm::Form<frmMain>()->panCO->text(), sample);
    EXPECT_FALSE(sample.isEmpty());
}

// A run count that cannot be read (no settings row) never passes the login over.
TEST_F(StartupTest, WithoutASettingsRowTheLoginIsStillAsked)
{
    startServer();
    ASSERT_NO_FATAL_FAILURE(turnSecurityOn());
    {
        lmtest::FileDb sys(data.sysDb(), false);
        ASSERT_TRUE(sys.exec("DELETE FROM [General]"));
    }
    int logins = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (lm::IsLoaded<frmLogin>() && lm::Form<frmLogin>()->isVisible()) {
            ++logins;
            lm::Form<frmLogin>()->cmdCancel_Click();
        }
    });
    watcher.start(0);
    startUntilTheEnd();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(lmbas::LoggedIn, 0);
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
    // A workstation that has dropped its connection is no longer counted.
    second.abort();
    EXPECT_TRUE(runUntil([] { return shell::ConnectedWorkstations() == 1; }, 5));
}

// Log On Again from the menu, answered by Cancel or by a log-on: the main
// menu shows again without the pointer having to pass over the frame.
TEST_F(StartupTest, LogOnAgainBringsTheMainMenuBackAfterCancelOrALogOn)
{
    startServer();
    ASSERT_NO_FATAL_FAILURE(turnSecurityOn());
    int logins = 0;
    bool cancel = false;
    QTimer watcher;
    answerLogOns(watcher, logins, [&cancel](frmLogin* login) {
        if (cancel) {
            login->cmdCancel_Click();
            return;
        }
        login->cboUserName->setEditText(QStringLiteral("OWNER"));
        login->txtPassword->setText(QStringLiteral("QUINTA"));
        login->cmdOK_Click();
    });
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    ASSERT_EQ(logins, 1);
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "Cancel" : "log-on");
        cancel = cancelled;
        lm::Form<frmMain>()->cmdMenu(shell::menu::LogOnAgain)->click();
        EXPECT_FALSE(lm::IsLoaded<frmLogin>());
        EXPECT_TRUE(runUntil(atMainMenu, 5));
    }
    EXPECT_EQ(logins, 3);
}

// The program's settings file with damage in it, started as
// "Lotmark /N /D /P 2000" and left with Exit, twice: its good lines followed
// by the 4,096 bytes of nothing a crash leaves, and a file of noise from
// which nothing can be read. The first start tells it once, by its path, in
// a message and in Fserror.log, keeps the damaged file beside it and writes
// what could be read anew; each run's own settings land in the new file.
// With nothing readable the first pass looks for the server where a new
// installation would (its TCP port, as "/D" is stored only after the link
// has chosen) and may meet the connection-error dialog once, "Force DDE
// Connection" ticked from the stored switch; its Retry, and every later
// start, talk over the local channel.
TEST_F(StartupTest, ADamagedSettingsFileIsToldOnceSetAsideAndEachRunsSettingsLand)
{
    startServer();
    becomeHost(); // "/D": the host talks to its server over the local channel
    const QByteArray lastExit = lastExitSettings();
    ASSERT_FALSE(lastExit.isEmpty());
    ASSERT_TRUE(lastExit.startsWith("[Defaults]"));
    const struct {
        const char* name;
        QByteArray bytes;
        bool readable; // its host address and options survive
    } cases[] = {
        {"good lines, then NULs", lastExit + QByteArray(4096, '\0'), true},
        {"noise", lmtest::NoiseBytes(99, 3000), false},
        // A crash in the middle of a rewrite leaves a block of zeros in
        // front of the first header: every section is still read as such.
        {"NULs before the [Defaults] header", QByteArray(2048, '\0') + lastExit, true},
    };
    shell::SetCommandLine({QStringLiteral("/N"), QStringLiteral("/D"), QStringLiteral("/P"), QStringLiteral("2000")});
    int dialogs = 0;
    QStringList dialogBoxes;
    QTimer watcher;
    answerConnectionDialogs(watcher, dialogs, dialogBoxes);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString config = dir.filePath(QStringLiteral("config%1").arg(&c - cases));
        QDir().mkpath(config);
        const QString file = QDir(config).filePath(QStringLiteral("Lotmark.ini"));
        const QString aside = file + QStringLiteral(".damaged");
        lmtest::WriteBytes(file, c.bytes);
        lm::IniSettingsStore ini(config);
        lm::ScopedSettingsStore useIni(ini);
        const int loggedBefore = int(lm::ErrorLog(data.path() + QStringLiteral("/Fserror.log")).read().size());

        int lastRuns = 0;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            prompts.clear();
            if (run == 1)
                prompts.answer(lm::vbOK);
            dialogs = 0;
            dialogBoxes.clear();
            shell::StartProgram();
            ASSERT_TRUE(runUntil(atMainMenu, 120));
            if (run == 1) {
                ASSERT_EQ(prompts.shown().size(), 1);
                EXPECT_EQ(prompts.last().title, QStringLiteral("Settings"));
                EXPECT_TRUE(prompts.last().text.contains(file)) << prompts.last().text.toStdString();
                EXPECT_TRUE(prompts.last().text.contains(aside)) << prompts.last().text.toStdString();
            } else {
                EXPECT_TRUE(prompts.shown().isEmpty());
            }
            // A readable host address is the test's server's: no dialog. Else
            // at most one, on the first start only, showing the stored switches.
            EXPECT_LE(dialogs, run == 1 && !c.readable ? 1 : 0);
            if (dialogs > 0) {
                EXPECT_EQ(dialogBoxes, (QStringList{QStringLiteral("2000"), QStringLiteral("ticked")}));
            }
            // "/D" serves from the next pass: the next start, or a Retry.
            EXPECT_EQ(lmbas::serverLink().mode(),
                      run == 1 && c.readable ? lmbas::LinkMode::Tcp : lmbas::LinkMode::Local);
            EXPECT_THROW(lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click(), ProgramEnded);
            restart();

            // Read back from the file, as the next start reads it.
            QSettings stored(file, QSettings::IniFormat);
            const int runs = stored.value(QStringLiteral("Dealer/Runs")).toInt();
            EXPECT_GT(runs, lastRuns);
            lastRuns = runs;
            EXPECT_EQ(stored.value(QStringLiteral("Options/BUDate")).toString(),
                      lm::Today().toString(QStringLiteral("MM/dd/yyyy")));
            EXPECT_EQ(stored.value(QStringLiteral("Defaults/HostPort")).toString(), QStringLiteral("2000"));
            EXPECT_EQ(stored.value(QStringLiteral("Defaults/ForceDDE")).toString(), QStringLiteral("1"));
            if (c.readable) {
                EXPECT_EQ(stored.value(QStringLiteral("Defaults/HostIP")).toString(), QStringLiteral("127.0.0.1"));
            }
            EXPECT_EQ(stored.status(), QSettings::NoError);
            EXPECT_EQ(lmtest::ReadBytes(aside), c.bytes);
            EXPECT_EQ(QDir(config).entryList({QStringLiteral("Lotmark.ini*")}, QDir::Files),
                      (QStringList{QStringLiteral("Lotmark.ini"), QStringLiteral("Lotmark.ini.damaged")}));
        }
        int logged = 0;
        const QList<lm::ErrorRecord> log = lm::ErrorLog(data.path() + QStringLiteral("/Fserror.log")).read();
        for (qsizetype i = loggedBefore; i < log.size(); ++i)
            logged += log[i].description.contains(file) ? 1 : 0;
        EXPECT_EQ(logged, 1);
    }
}

// Whatever stands under a name of the settings store (the settings file, its
// lock, the copy a write changes, that copy's lock): a pipe, a folder (empty,
// or holding what someone keeps there), a link to nowhere, a link to a file
// of no settings, an empty file as a kill leaves it. Each start reaches the
// main menu and each Exit ends, both well within the half minute an empty
// lock once held a start; what is no plain file is told once, by its path;
// where the settings cannot be stored the same message says so, and the run
// still holds what it set (the switch that picks its connection). A link's
// file of no settings is left as it is. An empty set-aside copy of a damaged
// file, which a kill at the set-aside leaves, is taken again, not kept.
TEST_F(StartupTest, WhateverStandsAtASettingsNameTheStartAndExitAreBoundedAndItIsToldOnce)
{
    startServer();
    becomeHost();
    const QByteArray lastExit = lastExitSettings();
    ASSERT_FALSE(lastExit.isEmpty());
    const QByteArray noSettings = QByteArray("\x7f" "ELF\x02\x01\x01") + QByteArray(2000, '\0');
    enum class Kind { Pipe, Folder, FolderInUse, Dangling, NoSettingsLink, Empty };
    const struct {
        Kind kind;
        const char* what;
    } kinds[] = {{Kind::Pipe, "a pipe"},
                 {Kind::Folder, "an empty folder"},
                 {Kind::FolderInUse, "a folder holding a file"},
                 {Kind::Dangling, "a link to nowhere"},
                 {Kind::NoSettingsLink, "a link to a file of no settings"},
                 {Kind::Empty, "an empty file a kill left"}};
    const char* names[] = {"Lotmark.ini", "Lotmark.ini.lock", "Lotmark.ini.lm-write", "Lotmark.ini.lm-write.lock"};
    shell::SetCommandLine({QStringLiteral("/N"), QStringLiteral("/D")});
    int dialogs = 0;
    QStringList dialogBoxes;
    QTimer watcher;
    answerConnectionDialogs(watcher, dialogs, dialogBoxes);
    lmtest::PlantedPipes pipes;
    int row = 0;
    for (const char* name : names) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(k.what) + " at " + name);
            const QString config = dir.filePath(QStringLiteral("names%1").arg(++row));
            const QString elsewhere = dir.filePath(QStringLiteral("elsewhere%1").arg(row));
            QDir().mkpath(config);
            QDir().mkpath(elsewhere);
            const QString file = QDir(config).filePath(QStringLiteral("Lotmark.ini"));
            const QString at = QDir(config).filePath(QString::fromLatin1(name));
            const QString linked = QDir(elsewhere).filePath(QStringLiteral("program.bin"));
            const bool atFile = at == file;
            if (!atFile)
                lmtest::WriteBytes(file, lastExit);
            switch (k.kind) {
            case Kind::Pipe: ASSERT_TRUE(pipes.plant(at)); break;
            case Kind::Folder: ASSERT_TRUE(QDir().mkpath(at)); break;
            case Kind::FolderInUse:
                ASSERT_TRUE(QDir().mkpath(at));
                lmtest::WriteBytes(QDir(at).filePath(QStringLiteral("kept")), "kept");
                break;
            case Kind::Dangling: ASSERT_TRUE(QFile::link(QDir(elsewhere).filePath(QStringLiteral("gone")), at)); break;
            case Kind::NoSettingsLink:
                lmtest::WriteBytes(linked, noSettings);
                ASSERT_TRUE(QFile::link(linked, at));
                break;
            case Kind::Empty: {
                lmtest::WriteBytes(at, {});
                QFile f(at);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
                break;
            }
            }
            lm::IniSettingsStore ini(config);
            lm::ScopedSettingsStore useIni(ini);
            // Told: whatever is no plain file. Stored: wherever a write can
            // take the name (a folder someone keeps things in cannot be
            // taken away, nor can anything at the settings file's own name).
            const bool told = k.kind != Kind::Empty;
            const bool stored = atFile ? k.kind == Kind::Empty : k.kind != Kind::FolderInUse;
            prompts.clear();
            if (told)
                prompts.answer(lm::vbOK);
            dialogs = 0;
            dialogBoxes.clear();
            QElapsedTimer took;
            took.start();
            shell::StartProgram();
            ASSERT_TRUE(runUntil(atMainMenu, 120));
            EXPECT_LT(took.elapsed(), 15000);
            took.restart();
            EXPECT_THROW(lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click(), ProgramEnded);
            restart();
            EXPECT_LT(took.elapsed(), 15000);
            EXPECT_FALSE(pipes.waited());
            // Once the dialog at most, where the file gave no host: its Retry
            // takes the "/D" of this run, stored or not.
            EXPECT_LE(dialogs, atFile ? 1 : 0) << dialogBoxes.join(' ').toStdString();

            ASSERT_EQ(prompts.shown().size(), told ? 1 : 0) << prompts.messages().join(u'|').toStdString();
            if (told) {
                EXPECT_EQ(prompts.last().title, QStringLiteral("Settings"));
                EXPECT_TRUE(prompts.last().text.contains(at)) << prompts.last().text.toStdString();
                EXPECT_EQ(prompts.last().text.contains(QStringLiteral("no change of them is stored")), !stored)
                    << prompts.last().text.toStdString();
            }
            if (stored) {
                QSettings back(file, QSettings::IniFormat);
                EXPECT_GT(back.value(QStringLiteral("Dealer/Runs")).toInt(), 0);
                EXPECT_EQ(back.value(QStringLiteral("Defaults/ForceDDE")).toString(), QStringLiteral("1"));
                EXPECT_EQ(back.status(), QSettings::NoError);
            } else if (!atFile) {
                EXPECT_EQ(lmtest::ReadBytes(file), lastExit);
            }
            // What the program could not take away stays as it was; a name of
            // its own is its own again.
            const QFileInfo now(at);
            if (atFile || k.kind == Kind::FolderInUse) {
                EXPECT_EQ(now.isSymLink(), k.kind == Kind::Dangling || k.kind == Kind::NoSettingsLink);
                EXPECT_EQ(now.isDir(), k.kind == Kind::Folder || k.kind == Kind::FolderInUse);
            } else {
                EXPECT_FALSE(now.isSymLink() || now.isDir());
            }
            if (k.kind == Kind::NoSettingsLink) {
                EXPECT_EQ(lmtest::ReadBytes(linked), noSettings);
            }
        }
    }

    // A kill at the set-aside left an empty copy: the next start takes its name.
    const QString config = dir.filePath(QStringLiteral("aside"));
    QDir().mkpath(config);
    const QString file = QDir(config).filePath(QStringLiteral("Lotmark.ini"));
    const QByteArray damaged = lastExit + QByteArray(4096, '\0');
    lmtest::WriteBytes(file, damaged);
    lmtest::WriteBytes(file + QStringLiteral(".damaged"), {});
    lm::IniSettingsStore ini(config);
    lm::ScopedSettingsStore useIni(ini);
    prompts.clear();
    prompts.answer(lm::vbOK);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu, 120));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.last().text.contains(file + QStringLiteral(".damaged."))) << prompts.last().text.toStdString();
    EXPECT_THROW(lm::Form<frmMain>()->cmdMenu(shell::menu::Exit)->click(), ProgramEnded);
    restart();
    EXPECT_EQ(lmtest::ReadBytes(file + QStringLiteral(".damaged")), damaged);
    EXPECT_EQ(QDir(config).entryList({QStringLiteral("Lotmark.ini*")}, QDir::Files),
              (QStringList{QStringLiteral("Lotmark.ini"), QStringLiteral("Lotmark.ini.damaged")}));
}

// A new installation: security off and nobody logged on, so the owner's
// boxes are not shown. The owner logs on with Log On Again and sets his
// password in Preferences, Security, Done, first without "Activate Security",
// then with it; between the two, a stranger at another address who never
// logged on changes none of it. The next start takes the owner's password.
TEST_F(StartupTest, TheOwnersDoneAfterLogOnAgainSavesAndAStrangerChangesNothing)
{
    startServer();
    int logins = 0;
    QStringList typed{QStringLiteral("QUINTA")}; // one a log-on, the last one again
    QTimer watcher;
    answerLogOns(watcher, logins, [&typed](frmLogin* login) {
        login->cboUserName->setEditText(QStringLiteral("OWNER"));
        login->txtPassword->setText(typed.size() > 1 ? typed.takeFirst() : typed.first());
        login->cmdOK_Click();
    });
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(logins, 0);
    auto* pref = lm::Form<frmPref>();
    pref->Form_Activate();
    EXPECT_TRUE(pref->fraSecurity->isHidden());
    lm::Unload(pref);
    lm::Form<frmMain>()->cmdMenu(shell::menu::LogOnAgain)->click();
    ASSERT_TRUE(runUntil(atMainMenu, 5));
    ASSERT_EQ(logins, 1);
    ASSERT_EQ(lmbas::CurrentUser.IsOwner, -1);

    const auto ownerRow = [this] {
        return lmtest::FileDb(server->securityDbPath(), false).rows(QStringLiteral("SELECT [GAPW], [Sec_ON] FROM [Owner]"));
    };
    QTcpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    stranger.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    ASSERT_TRUE(runUntil([&stranger] { return stranger.state() == QAbstractSocket::ConnectedState; }, 5));
    for (const bool security : {false, true}) {
        SCOPED_TRACE(security ? "Activate Security ticked" : "Activate Security left unticked");
        const QString password = security ? QStringLiteral("HOLLY2") : QStringLiteral("HOLLY1");
        pref = lm::Form<frmPref>();
        pref->Form_Activate();
        ASSERT_FALSE(pref->fraSecurity->isHidden());
        ASSERT_TRUE(pref->txtPassword(0)->isEnabled());
        QTest::keyClicks(pref->txtPassword(0), password.toLower());
        pref->chkOptions(8)->setChecked(security);
        pref->cmdDone->click();
        EXPECT_FALSE(lm::IsLoaded<frmPref>());
        QList<QVariantList> row = ownerRow();
        ASSERT_EQ(row.size(), 1);
        EXPECT_TRUE(lmserver::VerifyPassword(password, row[0][0].toString()));
        EXPECT_EQ(lmserver::XOREncription(row[0][1].toString()), QLatin1String(security ? "1" : "0"));

        stranger.write(QByteArray("SaveOwnerProfile\xA7" "EVIL1\xA7" "1\xA7"));
        ASSERT_TRUE(runUntil([&stranger] { return stranger.bytesAvailable() >= 2; }, 5));
        EXPECT_EQ(stranger.readAll(), QByteArray("NO"));
        row = ownerRow();
        ASSERT_EQ(row.size(), 1);
        EXPECT_TRUE(lmserver::VerifyPassword(password, row[0][0].toString()));
        EXPECT_FALSE(lmserver::VerifyPassword(QStringLiteral("EVIL1"), row[0][0].toString()));
        EXPECT_EQ(lmserver::XOREncription(row[0][1].toString()), QLatin1String(security ? "1" : "0"));
    }
    stranger.abort();
    EXPECT_TRUE(prompts.shown().isEmpty());

    // The next start asks for the log-on: the stranger's password is refused,
    // the owner's opens the main menu.
    restart();
    lmbas::LoggedIn = 0;
    logins = 0;
    typed = QStringList{QStringLiteral("EVIL1"), QStringLiteral("HOLLY2")};
    prompts.answer(lm::vbOK);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Invalid Password, try again!"));
    EXPECT_EQ(lmbas::CurrentUser.IsOwner, -1);
}

// Another workstation starts on the same data (its start moves the shared
// run counter on), then Backup/Restore → Done reloads the shared form here:
// the log-on, the tip and the getting-started help stay this run's, once.
TEST_F(StartupTest, AnotherWorkstationsStartThenBackupDoneAsksNoLogOnAgain)
{
    startServer();
    ASSERT_NO_FATAL_FAILURE(turnSecurityOn());
    set("Options", "Show Tips at Startup", QStringLiteral("1"));
    int logins = 0, tips = 0, backupTicks = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (lm::IsLoaded<frmLogin>() && lm::Form<frmLogin>()->isVisible()) {
            auto* login = lm::Form<frmLogin>();
            ++logins;
            login->cboUserName->setEditText(QStringLiteral("OWNER"));
            login->txtPassword->setText(QStringLiteral("QUINTA"));
            login->cmdOK_Click();
        } else if (lm::IsLoaded<frmTip>() && lm::Form<frmTip>()->isVisible()) {
            ++tips;
            lm::Form<frmTip>()->cmdOK->click();
        } else if (lm::IsLoaded<frmBackup>() && lm::Form<frmBackup>()->isVisible()) {
            // Done once the screen has closed the shared form for its work.
            if (++backupTicks % 5 == 0)
                lm::Form<frmBackup>()->SSCommand2->click();
        }
    });
    watcher.start(0);
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    ASSERT_EQ(logins, 1);
    ASSERT_EQ(tips, 1);
    ASSERT_EQ(shell::GeneralProgRuns(), 1);
    ASSERT_EQ(help.shown().count(8530), 1);

    for (int other = 0; other < 2; ++other) {
        SCOPED_TRACE(other);
        // What another workstation's start writes into the shared file.
        ASSERT_TRUE(lmtest::FileDb(data.sysDb(), false).exec("UPDATE [General] SET [ProgRuns] = [ProgRuns] + 1"));
        lm::Form<frmMain>()->cmdMenu(shell::menu::Backup)->click();
        lm::Form<mdiLM>()->activateWindow(); // as the window manager does once the screen is gone
        EXPECT_TRUE(runUntil(atMainMenu, 5));
        EXPECT_EQ(shell::GeneralProgRuns(), 2 + other); // read afresh by the reloaded shared form
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(help.shown().count(8530), 1);
    EXPECT_EQ(lmbas::ActivatedRun, 1); // the getting-started test counts this run's own starts
    EXPECT_EQ(lmbas::LoggedIn, -1);
}

// The first runs' help in its own window: above the frame after a click on
// the main menu, beside the log-on that click opens; asked for from
// Preferences, beside it; and once Preferences closes, the main menu is
// back, its frame active and the keys in the menu.
TEST_F(StartupTest, TheHelpStaysAboveTheFrameBesideItsScreensAndTheMenuTakesTheKeysBack)
{
    lm::setHelpViewer(nullptr); // the real help window
    startServer();
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    mdiLM* frame = lm::Form<mdiLM>();
    const auto helpWindow = []() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
                return w;
        return nullptr;
    };
    QWidget* help = helpWindow(); // getting started, in the first runs
    ASSERT_NE(help, nullptr);
    const auto above = [help] { return help->windowHandle()->transientParent(); };
    EXPECT_EQ(above(), frame->windowHandle());

    // A click on the menu, then Log On Again.
    frmMain* menu = lm::Form<frmMain>();
    QTest::mouseClick(menu->panCO, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(above(), frame->windowHandle());
    int ticks = 0;
    bool beside = false, overLogOn = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (lm::IsLoaded<frmLogin>() && lm::Form<frmLogin>()->isVisible() && ++ticks == 5) {
            frmLogin* logOn = lm::Form<frmLogin>();
            beside = help->isVisible() && !help->frameGeometry().intersects(logOn->frameGeometry());
            overLogOn = above() == logOn->windowHandle();
            logOn->cmdCancel_Click();
        }
    });
    watcher.start(0);
    menu->cmdMenu(shell::menu::LogOnAgain)->click();
    ASSERT_TRUE(runUntil(atMainMenu, 5));
    EXPECT_TRUE(beside);
    EXPECT_TRUE(overLogOn);
    EXPECT_EQ(above(), frame->windowHandle());

    // Utilities → Preferences (where the screen leaves room beside it) → Help → Done.
    ticks = 0;
    bool besidePreferences = false;
    QObject::disconnect(&watcher, nullptr, nullptr, nullptr);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!lm::IsLoaded<frmPref>() || !lm::Form<frmPref>()->isVisible())
            return;
        frmPref* preferences = lm::Form<frmPref>();
        if (++ticks == 1) {
            help->close();
            preferences->setGeometry(0, 0, 420, 560);
        } else if (ticks == 3) {
            preferences->cmdHelp->click();
        } else if (ticks == 8) {
            besidePreferences = help->isVisible() && !help->frameGeometry().intersects(preferences->frameGeometry());
            help->activateWindow(); // the user reads it
            QCoreApplication::processEvents();
            preferences->cmdDone->click();
        }
    });
    lm::Form<frmMain>()->MenuItem(QStringLiteral("mnuPref"))->trigger();
    ASSERT_TRUE(runUntil(atMainMenu, 5));
    watcher.stop();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(besidePreferences);
    EXPECT_EQ(QApplication::activeWindow(), frame);
    menu = lm::Form<frmMain>();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(menu->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == menu)
        << QApplication::focusWidget()->objectName().toStdString();
    lm::QuitHelp();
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
    ASSERT_NO_FATAL_FAILURE(turnSecurityOn());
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
        ASSERT_NO_FATAL_FAILURE(ownerLogsOn());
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
        {"DEVELOPER", "KESTREL",
         "The DEVELOPER log-on is off until the owner sets its password in Utilities, Preferences, Security.", "Login"},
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
        {"DEVELOPER", "DEVPW7", "", 1, 1, "JOE SMITH"}, // the developer is not remembered
    };
    shell::SetDeveloperPassword(QStringLiteral("DEVPW7"));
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

// Nothing a user writes into his own settings file logs anyone on: the
// DEVELOPER password is the server's.
TEST_F(LoginTest, TypedLettersArriveInCapitalsAndADeveloperPasswordInTheLocalSettingsLogsNobodyOn)
{
    const QString off = QStringLiteral(
        "The DEVELOPER log-on is off until the owner sets its password in Utilities, Preferences, Security.");
    const QString asHash = lmserver::HashPassword(QStringLiteral("LETMEIN1"));
    lmbas::LoggedIn = 0;
    for (const QString& kept : {QStringLiteral("LETMEIN1"), asHash}) {
        set("Defaults", "Developer Password", kept);
        auto* form = lm::Form<frmLogin>();
        EXPECT_EQ(form->cboUserName->currentText(), QStringLiteral("OWNER")); // offered first
        form->lblRequired_Click();
        EXPECT_EQ(form->cboUserName->currentText(), QStringLiteral("DEVELOPER"));
        QTest::keyClicks(form->txtPassword, QStringLiteral("letmein1"));
        EXPECT_EQ(form->txtPassword->text(), QStringLiteral("LETMEIN1"));
        prompts.answer(lm::vbOK);
        form->cmdOK_Click();
        EXPECT_EQ(lmbas::LoggedIn, 0);
        EXPECT_EQ(prompts.last().text, off);
        lm::Unload<frmLogin>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Once the owner has set one, that one logs on; the local line still does not.
    shell::SetDeveloperPassword(QStringLiteral("OTHER"));
    prompts.answer(lm::vbOK);
    login(QStringLiteral("DEVELOPER"), QStringLiteral("LETMEIN1"));
    EXPECT_EQ(lmbas::LoggedIn, 0);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Invalid Password, try again!"));
    lm::Unload<frmLogin>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    login(QStringLiteral("DEVELOPER"), QStringLiteral("OTHER"));
    EXPECT_EQ(lmbas::LoggedIn, -1);
    EXPECT_EQ(lmbas::CurrentUser.IsDeveloper, -1);
    EXPECT_EQ(get("Defaults", "Developer Password"), asHash); // nothing carried over either way
}

// The frame, the link, the shared form and the main menu: none is a screen
// an action of the user's opens.
bool programsOwnForm(const QWidget* form)
{
    const QString name = form->objectName();
    return name == QLatin1String("mdiLM") || name == QLatin1String("frmTcp") || name == QLatin1String("frmInfo")
        || name == QLatin1String("frmMain");
}

// A damaged database met at any statement of one action of each kind: the
// data layer raises it at the N-th statement after it is armed, for every N
// the action runs (a spread of them where it runs hundreds), answered Yes
// then Cancel on the repair screen, and No, with the program's own boxes.
// Each run: one question once the statement is met, whichever place caught
// its error (none where the run no longer reaches it); nothing written after
// the statement that failed; no other box after the question; after Yes no
// screen is left but the one active before the action (or the main menu),
// and it is the one up;
// after No the screens are those of before the action, the one it was
// opening never left open; the pointer is the arrow again, whatever the
// handlers ended were in the middle of. Unarmed, the same action completes,
// and a screen kept after Yes closes without reaching the closed ones.
TEST_F(StartupTest, ADamagedDatabaseMetAtAnyStatementOfAnActionAsksOnceAndEndsIt)
{
    startServer();
    // A lender of the company's deals lends in-house, so In-House Accounts
    // has an account to open.
    ASSERT_TRUE(lmtest::FileDb(data.mainDb(), false)
                    .exec(QStringLiteral("UPDATE [Vendors] SET [VendType] = 5 WHERE [Vend_ID] = (SELECT [Bank_ID] FROM "
                                         "[DealInfo] WHERE [Co_Link] = 0 AND [Bank_ID] > 0 LIMIT 1)")));
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    lm::QtPrompter own;
    lm::ScopedPrompter ownBoxes(own);

    // The hand: each step is tried at each tick until it is done; a click is
    // an event of its own, delivered as the user's is.
    std::deque<std::function<bool()>> steps;
    QTimer hand;
    int tries = 0; // of the step in front
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (steps.empty())
            return;
        if (steps.front()()) {
            steps.pop_front();
            tries = 0;
            return;
        }
        // A step that never comes would hold the test in a modal wait: the
        // run fails, and every screen goes so the waits end.
        if (++tries > 5000) {
            ADD_FAILURE() << "a step did not come about; " << steps.size() << " steps left";
            steps.clear();
            tries = 0;
            lm::Database::ArmDamageAt(0);
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !lm::IsLoaded(modal))
                modal->close();
            const QList<QWidget*> forms = lm::LoadedForms();
            for (qsizetype i = forms.size() - 1; i >= 0; --i)
                if (!programsOwnForm(forms[i]))
                    lm::Skip([&] { lm::Unload(forms[i]); });
        }
    });
    hand.start(2);
    const auto click = ClickAsAnEvent;
    // Shown, and nothing modal above it.
    const auto up = [](QWidget* w) {
        const QWidget* modal = QApplication::activeModalWidget();
        return w && w->isVisible() && (!modal || modal == w->window());
    };
    const auto upForm = [&](const char* name) { return up(lm::LoadedForm(QLatin1String(name))); };
    const auto programsOwn = programsOwnForm;
    const auto screens = [&] {
        QList<QWidget*> list;
        for (QWidget* form : lm::LoadedForms())
            if (!programsOwn(form))
                list << form;
        return list;
    };

    // What a path does while the repair screen is up, before its Cancel.
    std::function<void()> atTheRepairScreen;
    // The boxes, answered by the hand too.
    int questions = 0, repairs = 0;
    int answer = lm::vbYes;
    QPointer<QWidget> activeAtQuestion; // the screen Yes keeps
    QList<QWidget*> screensAtQuestion;  // those No keeps, but for the ones the action opened
    QStringList boxesAfter; // any other box once the question was asked
    QStringList boxesBefore; // any other box before it (or in a run with none)
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property("lmAnswered").toBool())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->setProperty("lmAnswered", true);
            if (box->windowTitle() == QLatin1String("Repair Database?")) {
                ++questions;
                activeAtQuestion = lm::ActiveForm();
                screensAtQuestion = screens();
                click(box->button(answer == lm::vbYes ? QMessageBox::Yes : QMessageBox::No));
                return;
            }
            if (questions)
                boxesAfter << box->windowTitle() + QStringLiteral(": ") + box->text();
            else
                boxesBefore << box->windowTitle() + QStringLiteral(": ") + box->text();
            QAbstractButton* button = box->defaultButton();
            if (!button)
                button = box->buttons().value(0);
            click(button);
        } else if (auto* repair = qobject_cast<frmRepair*>(modal)) {
            repair->setProperty("lmAnswered", true);
            ++repairs;
            if (atTheRepairScreen)
                atTheRepairScreen();
            click(repair->cmdCancel);
        }
    });
    boxes.start(2);
    const auto menu = [](int button) { return lm::Form<frmMain>()->cmdMenu(button); };
    const auto openFromTheMenu = [&](int button, const char* screen) {
        steps.push_back([&, button] {
            if (!atMainMenu() || QApplication::activeModalWidget())
                return false;
            click(menu(button));
            return true;
        });
        steps.push_back([&, screen] { return upForm(screen); });
    };
    const auto inventory = [] { return lm::Form<frmInvent>(); };
    const auto editor = [] { return lm::Form<frmInvEditor>(); };

    const auto press = [](QWidget* w) {
        if (w)
            QTest::mouseClick(w, Qt::LeftButton);
    };
    // The deal editor, when it is up (Form would load it).
    const auto dealEditor = []() -> frmDeals* { return lm::IsLoaded<frmDeals>() ? lm::Form<frmDeals>() : nullptr; };
    // Deal Records → Edit, the deal's Misc page, its comment typed.
    const auto editADealsComment = [&] {
        openFromTheMenu(shell::menu::DealRecords, "frmSearch");
        steps.push_back([&] { return click(lm::Form<frmSearch>()->cmdEdit), true; });
        steps.push_back([&] { return upForm("frmDeals"); });
        steps.push_back([&] {
            frmDeals* deal = dealEditor();
            deal->tabDeal->setCurrentIndex(deals::PageMisc);
            deal->txtComment->setFocus();
            // A text of its own each run, so every close has something to
            // write and the box never fills up.
            static int typed = 0;
            deal->txtComment->selectAll();
            QTest::keyClicks(deal->txtComment, QStringLiteral("SWEEP %1").arg(++typed));
            return true;
        });
    };
    // ---- Places that catch the error themselves: a grid's cell written as
    // its editor closes, a screen's own error box. Each of these rows asks
    // at every statement, and shows no box but the question.
    const QStringList askedAtEveryStatement = {
        QStringLiteral("the LA&H rate cell's write left by Tab"),
        QStringLiteral("My Website → Send Inventory Now"),
        QStringLiteral("Install Forms from the main menu"),
    };
    const auto boxSeen = [&](const char* title) {
        return std::any_of(boxesBefore.begin(), boxesBefore.end(),
                           [&](const QString& b) { return b.startsWith(QLatin1String(title) + QStringLiteral(": ")); });
    };
    // LA&H Rate Tables, a broker chosen, its term of 6 months' "7 Day
    // Retro" rate opened as a double click opens it and typed over (another figure
    // than the one shown, so each run writes).
    const auto lahGrid = [] { return lm::Form<frmLAHRates>()->dbgList; };
    const auto retroCell = [&]() -> QModelIndex {
        lm::DataGrid* grid = lahGrid();
        const lm::RecordsetModel* rows = grid->recordsetModel();
        int term = -1, retro = -1;
        for (int c = 0; c < rows->columnCount(); ++c) {
            if (rows->columnField(c) == QLatin1String("TermMos"))
                term = c;
            if (retro < 0 && rows->headerData(c, Qt::Horizontal).toString() == QLatin1String("7 Day Retro"))
                retro = c;
        }
        for (int r = 0; term >= 0 && retro >= 0 && r < rows->rowCount(); ++r)
            if (rows->index(r, term).data().toInt() == 6)
                return rows->index(r, retro);
        return {};
    };
    QPointer<QWidget> rateCell;
    const auto rateTyped = [&] {
        steps.push_back([&] {
            if (!atMainMenu() || QApplication::activeModalWidget())
                return false;
            QTimer::singleShot(0, [] { shell::OpenScreen(QStringLiteral("frmLAHRates")); });
            return true;
        });
        steps.push_back([&] { return upForm("frmLAHRates"); });
        steps.push_back([&] {
            frmLAHRates* f = lm::Form<frmLAHRates>();
            if (f->cboLAH->count() == 0)
                return false;
            f->cboLAH->setCurrentIndex(0);
            emit f->cboLAH->activated(0);
            return true;
        });
        steps.push_back([&] {
            const QModelIndex at = retroCell();
            if (!at.isValid())
                return false;
            // Opened as a double click opens it (the grid's own edit of the cell).
            lm::DataGrid* grid = lahGrid();
            grid->setFocus();
            grid->setCurrentIndex(at);
            grid->edit(at);
            return true;
        });
        steps.push_back([&] {
            auto* cell = qobject_cast<lm::FigureCell*>(lahGrid()->indexWidget(retroCell()));
            if (!cell)
                return false;
            rateCell = cell;
            QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(cell, lm::Val(cell->shown()) == 0.8 ? QStringLiteral("0.9") : QStringLiteral("0.8"));
            return true;
        });
    };
    // My Website's Transmit Data page, the site a service of the test's own
    // that takes whatever is sent.
    lmtest::SoapService site;
    site.onRequest = [&](const lmtest::SoapService::Request& r) {
        const QByteArray element = r.header("SOAPMethodName").contains("Delete") ? "m:DeleteResponse"
                                                                                  : "m:VehicleInfoResponse";
        site.answers << lmtest::SoapService::Answer{
            lmtest::SoapReply(element, {{"ServerMSG", "taken"}, {"ServerERROR", ""}, {"ServerERRORNum", "0"}})};
    };
    const auto transmitPage = [&] {
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Messages"), QStringLiteral("2"), QStringLiteral("1"));
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("SVR Timeout"), QStringLiteral("1"));
        lmtest::FileDb(data.mainDb(), false)
            .exec(QStringLiteral("UPDATE [Company] SET [WebURL] = ? WHERE [Co_ID] = 0"), {site.url()});
        boxesBefore.clear();
        openFromTheMenu(shell::menu::MyWebsite, "frmWebMain");
        steps.push_back([&] {
            lm::Form<frmWebMain>()->tabWeb->setCurrentIndex(frmWebMain::TransmitData);
            return true;
        });
    };
    // A forms disk copied into the data folder's Forms folder: one report.
    const auto formsDisk = [&] {
        const QString forms = lmbas::DataPath + QStringLiteral("/Forms");
        QDir().mkpath(forms);
        lmtest::WriteBytes(forms + QStringLiteral("/forms.dat"), "1,,0\r\nsweep.rpt,Sweep,0\r\n");
        lmtest::WriteBytes(forms + QStringLiteral("/sweep.rpt"), "sweep");
        boxesBefore.clear();
    };
    // ---- end of the places that catch the error themselves.

    // What the user does next in a reminder screen left open: nothing; the
    // screen's timer marks the month browsed to at its next tick.
    QElapsedTimer sinceTheAct;

    // ---- The deal editor whose close met the damage, and the print dialog
    // kept after Yes.
    // The deal the editor was closed on, and its comment as shown then.
    QString dealLeft, commentLeft;
    const auto noteTheDealLeft = [&] {
        dealLeft = dealEditor()->labDealNum->text().trimmed();
        commentLeft = dealEditor()->txtComment->text();
    };
    const auto storedComment = [&](const QString& deal) {
        return lmtest::FileDb(data.mainDb(), false)
            .column(QStringLiteral("SELECT [Comments] FROM [DealInfo] WHERE [Co_Link] = 0 AND [Deal_Number] = %1")
                        .arg(deal.toLongLong()))
            .value(0);
    };
    // However answered, an editor whose close met the damage stays up with its
    // typing shown (one whose close had ended before the damage is gone);
    // what the close wrote before the damage stands, and nothing more is
    // written until the user's own next close (the cause gone), which writes
    // what the editor shows. After No the list's next deal opens, and the
    // first deal's row reads back as that close left it.
    const auto theDealEditorKeptThenTheNextDeal = [&](std::function<void()> closeAgain) {
        return [&, closeAgain](int given) {
            auto expected = std::make_shared<QString>();
            auto nextDeal = std::make_shared<bool>(false);
            steps.push_back([&, closeAgain, expected] {
                if (!questions)
                    return true;
                *expected = storedComment(dealLeft);
                frmDeals* deal = dealEditor();
                if (!deal)
                    return true;
                const bool kept = deal->isVisible() && QApplication::activeModalWidget() == deal;
                EXPECT_TRUE(kept) << "the editor whose close met the damage is loaded but not up";
                if (kept) {
                    EXPECT_EQ(deal->txtComment->text(), commentLeft);
                    *expected = commentLeft;
                    QTimer::singleShot(0, closeAgain);
                }
                return true;
            });
            steps.push_back([&, given] {
                return !questions
                    || ((!dealEditor() || !dealEditor()->isVisible()) && (given == lm::vbYes || upForm("frmSearch")));
            });
            steps.push_back([&, given, expected, nextDeal] {
                if (!questions)
                    return true;
                EXPECT_EQ(storedComment(dealLeft), *expected) << "deal " << dealLeft.toStdString();
                frmSearch* list = lm::IsLoaded<frmSearch>() ? lm::Form<frmSearch>() : nullptr;
                if (given == lm::vbNo && list && list->RowCount() > 1) {
                    const int row = list->dbgDeals->currentRow();
                    list->dbgDeals->setCurrentCell(row + 1 < list->RowCount() ? row + 1 : row - 1, 0);
                    *nextDeal = true;
                    click(list->cmdEdit);
                }
                return true;
            });
            steps.push_back([&, nextDeal] {
                return !*nextDeal || (upForm("frmDeals") && dealEditor()->labDealNum->text().trimmed() != dealLeft);
            });
            steps.push_back([&, expected, nextDeal] {
                if (*nextDeal) {
                    EXPECT_EQ(storedComment(dealLeft), *expected)
                        << "deal " << dealLeft.toStdString() << " once the next deal opened";
                }
                return true;
            });
        };
    };
    lmtest::PdfCapture pdf;
    pdf.install();
    const auto pdfRemoved = qScopeGuard([&] { pdf.remove(); });
    qsizetype printedBefore = 0;
    const auto printedSince = [&] { return pdf.printed().size() > printedBefore; };
    // A print's text but for the times of day it was made at.
    const auto printedText = [](const QString& file) {
        static const QRegularExpression time(QStringLiteral("\\d{1,2}:\\d{2}(:\\d{2})?( ?[AaPp][Mm])?"));
        return reporttest::PdfPages(file).join(u'\n').replace(time, QStringLiteral("#:#"));
    };
    const auto companyShown = [] {
        const frmMain* menu = lm::Form<frmMain>();
        return menu->panCO->text() + u'|' + menu->cboCO->currentText();
    };
    const QString companyAtTheStart = companyShown();
    ASSERT_FALSE(lm::Form<frmMain>()->panCO->text().isEmpty() && lm::Form<frmMain>()->cboCO->currentText().isEmpty());
    lmtest::PlantedPipes pipe; // the cause still there as the repair screen is cancelled
    const auto printDialogOfTheAccounts = [&] {
        openFromTheMenu(shell::menu::InHouse, "frmBHPH");
        steps.push_back([&] {
            QTimer::singleShot(0, [] { lm::Form<frmBHPH>()->menuItem(QStringLiteral("mnuSummary"))->trigger(); });
            return true;
        });
        steps.push_back([&] { return upForm("frmMargin"); });
    };
    // After Yes → Cancel, the cause there until the repair screen has gone,
    // the dialog kept prints what a fresh dialog printed (the first print of
    // the path, unarmed), and the main menu its Done brings back names the
    // company.
    const auto thePrintDialogKeptPrintsAsAFreshOne = [&](int given) {
        if (given != lm::vbYes)
            return;
        auto kept = std::make_shared<bool>(false);
        steps.push_back([&, kept] {
            QFile::remove(data.mainDb() + QStringLiteral("-journal"));
            if (!questions)
                return true;
            *kept = upForm("frmMargin");
            EXPECT_TRUE(*kept) << "the print dialog was not kept";
            if (*kept) {
                printedBefore = pdf.printed().size();
                click(lm::Form<frmMargin>()->cmdPrint(1));
            }
            return true;
        });
        steps.push_back([&, kept] { return !*kept || (printedSince() && upForm("frmMargin")); });
        steps.push_back([&, kept] {
            if (*kept) {
                EXPECT_EQ(printedText(pdf.printed().last()), printedText(pdf.printed().first()));
                click(lm::Form<frmMargin>()->SSCommand1);
            }
            return true;
        });
        steps.push_back([&, kept] { return !*kept || (!lm::IsLoaded<frmMargin>() && atMainMenu()); });
        steps.push_back([&, kept] {
            if (*kept) {
                EXPECT_EQ(companyShown(), companyAtTheStart);
            }
            return true;
        });
    };
    // ----
    const struct Path {
        const char* what;
        std::function<void()> before; // steps up to the action, unarmed
        std::function<void()> act;    // the user's click, key or close, or what starts the timer's tick
        std::function<bool()> done;   // the action has gone its whole way
        const char* opening;          // the screen the action opens
        // What follows a run once its checks are done, and what it does while
        // the repair screen is up.
        std::function<void(int answer)> then = {};
        std::function<void()> atRepair = {};
    } paths[] = {
        {"Inventory from the main menu", [] {}, [&] { press(menu(shell::menu::Inventory)); },
         [&] { return upForm("frmInvent"); }, "frmInvent"},
        {"Window Stickers from the main menu (its activation skips its steps)", [] {},
         [&] { press(menu(shell::menu::WindowStickers)); }, [&] { return upForm("frmWSticker"); }, "frmWSticker"},
        {"Inventory → Edit", [&] { openFromTheMenu(shell::menu::Inventory, "frmInvent"); },
         [&] { press(inventory()->cmdEdit); }, [&] { return upForm("frmInvEditor"); }, "frmInvEditor"},
        {"In-House Accounts → Account Details", [&] { openFromTheMenu(shell::menu::InHouse, "frmBHPH"); },
         [&] { press(lm::Form<frmBHPH>()->cmdAccount); }, [&] { return upForm("frmBHPH_Edit"); }, "frmBHPH_Edit"},
        {"Billing → View Deal", [&] { openFromTheMenu(shell::menu::Billing, "frmBilling"); },
         [&] { press(lm::Form<frmBilling>()->cmdView); }, [&] { return upForm("frmDeals"); }, "frmDeals"},
        {"the vehicle editor's OK",
         [&] {
             openFromTheMenu(shell::menu::Inventory, "frmInvent");
             steps.push_back([&] { return click(inventory()->cmdEdit), true; });
             steps.push_back([&] { return upForm("frmInvEditor"); });
             steps.push_back([&] {
                 editor()->txtRetail->selectAll();
                 QTest::keyClicks(editor()->txtRetail, QStringLiteral("12345"));
                 return true;
             });
         },
         [&] { press(editor()->cmdDone); }, [&] { return !lm::IsLoaded<frmInvEditor>() && upForm("frmInvent"); },
         nullptr},
        {"the deal editor's Sales Reps tab, which saves the deal", editADealsComment,
         [&] {
             QTabBar* bar = dealEditor()->tabDeal->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(deals::PageSalesReps).center());
         },
         [&] { return dealEditor() && dealEditor()->tabDeal->currentIndex() == deals::PageSalesReps; }, nullptr},
        {"the deal editor's close box", editADealsComment, [&] { dealEditor()->close(); },
         [&] { return !dealEditor() && upForm("frmSearch"); }, nullptr},
        {"Quick Payments → Calculate Tax", [&] { openFromTheMenu(shell::menu::QuickPayments, "frmQuote"); },
         [&] { press(lm::Form<frmQuote>()->Command1(0)); }, nullptr, nullptr},
        {"a tick of the reminders' timer",
         [&] {
             steps.push_back([&] {
                 if (!atMainMenu() || QApplication::activeModalWidget())
                     return false;
                 QTimer::singleShot(0, [] { shell::OpenScreen(QStringLiteral("frmReminder")); });
                 return true;
             });
             steps.push_back([&] { return upForm("frmReminder"); });
         },
         [&] {
             sinceTheAct.start();
             lm::Form<frmReminder>()->SSMonth1->showNextMonth();
         },
         [&] { return sinceTheAct.isValid() && sinceTheAct.elapsed() > 2500; }, nullptr},
        // ---- places that catch the error themselves (askedAtEveryStatement)
        {"the LA&H rate cell's write left by Tab", rateTyped, [&] { QTest::keyClick(rateCell, Qt::Key_Tab); },
         nullptr, nullptr},
        {"My Website → Send Inventory Now", transmitPage, [&] { press(lm::Form<frmWebMain>()->cmdInventory); },
         [&] { return boxSeen("Server Message"); }, nullptr},
        {"Install Forms from the main menu", formsDisk, [&] { press(menu(shell::menu::InstallForms)); },
         [&] { return boxSeen("Note") && !lm::IsLoaded<frmInstall>() && atMainMenu(); }, "frmInstall"},
        // ---- end of those places
        // ---- A close refused by the damage, and a dialog kept after Yes.
        {"the deal editor's close box, then the next deal", editADealsComment,
         [&] {
             noteTheDealLeft();
             dealEditor()->close();
         },
         [&] { return !dealEditor() && upForm("frmSearch"); }, nullptr,
         theDealEditorKeptThenTheNextDeal([&] { dealEditor()->close(); })},
        {"the deal editor's Esc, then the next deal", editADealsComment,
         [&] {
             noteTheDealLeft();
             QTest::keyClick(dealEditor()->txtComment, Qt::Key_Escape);
         },
         [&] { return !dealEditor() && upForm("frmSearch"); }, nullptr,
         theDealEditorKeptThenTheNextDeal([&] { QTest::keyClick(dealEditor()->txtComment, Qt::Key_Escape); })},
        {"In-House Accounts → Print → Accounts Summary → Print to Printer", printDialogOfTheAccounts,
         [&] {
             printedBefore = pdf.printed().size();
             press(lm::Form<frmMargin>()->cmdPrint(1));
         },
         [&] { return printedSince() && upForm("frmMargin"); },
         nullptr, thePrintDialogKeptPrintsAsAFreshOne, [&] { pipe.plant(data.mainDb() + QStringLiteral("-journal")); }},
        // ----
    };
    // Back at the main menu: every screen closed, from the top.
    const auto backToTheMenu = [&] {
        steps.push_back([&] {
            if (QApplication::activeModalWidget() && !lm::IsLoaded(QApplication::activeModalWidget()))
                return false; // a box still waiting
            const QList<QWidget*> left = screens();
            if (!left.isEmpty()) {
                lm::Unload(left.last());
                return false;
            }
            if (!lm::IsLoaded<frmMain>())
                frmMain::ShowMenu();
            return atMainMenu();
        });
    };
    const auto runOut = [&] { return runUntil([&] { return steps.empty(); }, 120); };
    // The act, as an event of its own (a modal screen it opens holds it).
    const auto act = [&](const Path& path, bool& clicked) {
        sinceTheAct.invalidate();
        QTimer::singleShot(0, [&clicked, &path] {
            clicked = true;
            path.act();
        });
    };

    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        atTheRepairScreen = path.atRepair;
        // Its statements, counted unarmed; it completes.
        bool clicked = false;
        path.before();
        steps.push_back([&] {
            lm::Database::ArmDamageAt(std::numeric_limits<int>::max());
            act(path, clicked);
            return true;
        });
        steps.push_back([&] { return clicked && (!path.done || path.done()); });
        int settling = 0; // what the action runs once its screen is up
        steps.push_back([&] { return ++settling > 40; });
        int statements = 0;
        steps.push_back([&] {
            statements = lm::Database::StatementsSinceArmed();
            lm::Database::ArmDamageAt(0);
            return true;
        });
        // A modal screen's wait holds the test's own until it is closed.
        backToTheMenu();
        ASSERT_TRUE(runOut()) << "unarmed, the action did not complete";
        ASSERT_GT(statements, 0);
        // The boxes the action shows on its way (Install Forms' "insert the
        // disk", its closing note): no box of the damage's own.
        const QStringList boxesOfItsWay = boxesBefore;
        QList<int> ns;
        for (int n = 1; n <= statements; n += n <= 12 ? 1 : std::max(1, (statements - 12) / 12))
            ns << n;
        ns << statements;

        for (const int given : {lm::vbYes, lm::vbNo}) {
            answer = given;
            for (const int n : ns) {
                SCOPED_TRACE(QStringLiteral("%1 at statement %2 of %3")
                                 .arg(QLatin1String(given == lm::vbYes ? "Yes" : "No"))
                                 .arg(n)
                                 .arg(statements)
                                 .toStdString());
                questions = repairs = 0;
                activeAtQuestion = nullptr;
                boxesAfter.clear();
                boxesBefore.clear();
                clicked = false;
                QList<QWidget*> before;
                // The user's own click at the main menu between runs: what
                // the last run's question left (its aftermath) is over.
                steps.push_back([&] {
                    if (!atMainMenu() || QApplication::activeModalWidget())
                        return false;
                    QTest::mouseClick(lm::Form<frmMain>()->panCO, Qt::LeftButton);
                    return true;
                });
                path.before();
                steps.push_back([&] {
                    before = screens();
                    lm::Database::ArmDamageAt(n);
                    act(path, clicked);
                    return true;
                });
                // Settled: the action over, or its question answered and the
                // repair screen gone, and a few turns of events more.
                int turns = 0;
                steps.push_back([&] {
                    const bool over = questions ? (given == lm::vbNo || (repairs && !lm::IsLoaded<frmRepair>()))
                                                : clicked && (!path.done || path.done());
                    const QWidget* modal = QApplication::activeModalWidget();
                    if (!over || qobject_cast<const QMessageBox*>(modal))
                        return false;
                    return ++turns > 40;
                });
                steps.push_back([&] {
                    EXPECT_LE(questions, 1);
                    // Met, wherever the statement's error was caught: asked.
                    if (lm::Database::StatementsSinceArmed() >= n) {
                        EXPECT_EQ(questions, 1) << "the damage met was passed over";
                    }
                    if (askedAtEveryStatement.contains(QString::fromUtf8(path.what))) {
                        EXPECT_EQ(questions, 1);
                        for (const QString& box : std::as_const(boxesBefore))
                            EXPECT_TRUE(boxesOfItsWay.contains(box)) << box.toStdString();
                    }
                    if (questions) {
                        EXPECT_EQ(lm::Database::WritesSinceDamage().join(u'\n').toStdString(), std::string());
                        EXPECT_EQ(boxesAfter, QStringList());
                        const QList<QWidget*> left = screens();
                        if (given == lm::vbYes) {
                            EXPECT_TRUE(left.isEmpty() || (left.size() == 1 && left.first() == activeAtQuestion.data()))
                                << left.size() << " screens left, the first "
                                << left.value(0)->objectName().toStdString();
                            QWidget* modal = QApplication::activeModalWidget();
                            EXPECT_TRUE(modal == nullptr || modal == activeAtQuestion.data())
                                << "up: " << modal->objectName().toStdString();
                            if (left.isEmpty()) {
                                EXPECT_TRUE(atMainMenu());
                            }
                        } else {
                            // (The action may have closed a screen of its
                            // own before it met the damage: an editor's OK.)
                            QList<QWidget*> kept;
                            for (QWidget* form : screensAtQuestion)
                                if (before.contains(form))
                                    kept << form;
                            EXPECT_EQ(left, kept);
                            if (path.opening) {
                                EXPECT_FALSE(lm::LoadedForm(QLatin1String(path.opening)));
                            }
                            if (before.isEmpty()) {
                                EXPECT_TRUE(atMainMenu());
                            }
                        }
                    }
                    // Whatever the action's handlers were in the middle of,
                    // the pointer is the arrow again.
                    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
                    while (QGuiApplication::overrideCursor()) // the next run's own
                        QGuiApplication::restoreOverrideCursor();
                    lm::Database::ArmDamageAt(0);
                    return true;
                });
                if (path.then)
                    path.then(given);
                // A vehicle editor kept open closes by its OK, reaching none
                // of the screens closed.
                steps.push_back([&] {
                    if (lm::IsLoaded<frmInvEditor>() && !lm::IsLoaded<frmInvent>())
                        click(editor()->cmdDone);
                    return true;
                });
                steps.push_back([&] { return !lm::IsLoaded<frmInvEditor>() || lm::IsLoaded<frmInvent>(); });
                backToTheMenu();
                ASSERT_TRUE(runOut()) << "the run did not settle";
            }
        }
        // Unarmed again, the action completes.
        clicked = false;
        questions = 0;
        path.before();
        steps.push_back([&] {
            act(path, clicked);
            return true;
        });
        steps.push_back([&] { return clicked && (!path.done || path.done()); });
        backToTheMenu();
        ASSERT_TRUE(runOut()) << "unarmed, the action did not complete";
        EXPECT_EQ(questions, 0);
    }
}

// The host's program on the data folder, a process of its own: the files
// open and its inventory read (turn 1) until the test ends it.
int HostKeepsTheFilesOpen(lmtest::Turns& turns)
{
    lmtest::SecondProgram host(turns);
    if (!turns.next())
        return 1;
    const lm::DatabasePtr db = lm::Database::open(lmbas::MainDBPath);
    turns.report(QStringLiteral("vehicles"), db->scalar(QStringLiteral("SELECT count(*) FROM [Inventory]")));
    host.done();
    return turns.next() ? 1 : 0;
}
const bool hostKeepsTheFilesOpenRegistered = lmtest::RegisterOtherProgram("host-keeps-the-files-open", &HostKeepsTheFilesOpen);

// A workstation on the host's data folder, the host's own program running on
// it, a pipe planted as the main database's journal: each action asks once
// and ends. Inventory and Deal Records, No or Yes (the repair screen
// cancelled): the screen is never shown, no other box stands for the damage
// ("No Recorded Inventory"), the menu is back. Inventory opened with the
// files whole, then the pipe, Add New → Yes → Cancel: nothing goes on by
// itself ("Assign Stock#"), the list kept. With the pipe gone, Inventory
// lists the company's vehicles.
TEST_F(StartupTest, OnAWorkstationBesideTheHostsProgramADamagedDatabaseAsksOnceAnActionAndEndsIt)
{
    startServer();
    lmbas::SetOwnDataFolder(dir.filePath(QStringLiteral("own")));
    set("Network", "Path", data.path());
    // The other program starts where this one is: not in a folder an earlier
    // run of the program made its own and has gone since.
    QDir::setCurrent(dir.path());
    lmtest::OtherProgram host("host-keeps-the-files-open", {data.path()});
    ASSERT_TRUE(host.turn());
    ASSERT_GT(host.seen(QStringLiteral("vehicles")).toInt(), 0);
    int repairs = 0; // the repair screens shown, each cancelled
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu));
    ASSERT_FALSE(lmbas::IsHost());
    const QString journal = data.mainDb() + QStringLiteral("-journal");

    std::deque<std::function<bool()>> steps;
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (auto* repair = qobject_cast<frmRepair*>(QApplication::activeModalWidget());
            repair && repair->isVisible() && !repair->property("lmCancelled").toBool()) {
            repair->setProperty("lmCancelled", true);
            ++repairs;
            QTimer::singleShot(0, [repair = QPointer<frmRepair>(repair)] {
                if (repair)
                    QTest::mouseClick(repair->cmdCancel, Qt::LeftButton);
            });
            return;
        }
        if (!steps.empty() && steps.front()())
            steps.pop_front();
    });
    hand.start(2);
    const auto click = ClickAsAnEvent;
    const auto up = [](const char* screen) {
        QWidget* form = lm::LoadedForm(QLatin1String(screen));
        return form && form->isVisible() && QApplication::activeModalWidget() == form;
    };

    const struct {
        const char* what;
        int button;
        const char* screen;
        int answer;
        bool addNew; // the screen opened first, then Add New
    } rows[] = {
        {"Inventory, No", shell::menu::Inventory, "frmInvent", lm::vbNo, false},
        {"Deal Records, No", shell::menu::DealRecords, "frmSearch", lm::vbNo, false},
        {"Inventory, Yes and Cancel", shell::menu::Inventory, "frmInvent", lm::vbYes, false},
        {"Inventory open, Add New, Yes and Cancel", shell::menu::Inventory, "frmInvent", lm::vbYes, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        prompts.clear();
        repairs = 0;
        lmtest::PlantedPipes pipes;
        bool keptUp = false;
        int turns = 0;
        const auto plant = [&] {
            if (!pipes.plant(journal))
                ADD_FAILURE() << "no pipe";
            if (row.addNew)
                prompts.answer(lm::vbOK).input(QStringLiteral("9902")); // the sample company's warning, the stock#
            prompts.answer(row.answer);
        };
        if (row.addNew) {
            steps.push_back([&] { return click(lm::Form<frmMain>()->cmdMenu(row.button)), true; });
            steps.push_back([&] { return up(row.screen); });
            steps.push_back([&] { return plant(), click(lm::Form<frmInvent>()->cmdAdd), true; });
        } else {
            steps.push_back([&] { return plant(), click(lm::Form<frmMain>()->cmdMenu(row.button)), true; });
        }
        // Settled: the question answered and a good while of events after it.
        // (The list Add New was clicked on stays up.)
        steps.push_back([&] {
            const bool listUp = QApplication::activeModalWidget() != nullptr;
            return !prompts.shown().isEmpty() && listUp == row.addNew && repairs == (row.answer == lm::vbYes)
                && ++turns > 40;
        });
        steps.push_back([&] {
            keptUp = up(row.screen);
            QFile::remove(journal);
            if (lm::IsLoaded<frmInvent>())
                click(lm::Form<frmInvent>()->cmdDone);
            return true;
        });
        EXPECT_TRUE(runUntil([&] { return steps.empty() && atMainMenu() && !lm::LoadedForm(QLatin1String(row.screen)); }, 120));
        steps.clear();
        QStringList titles;
        for (const lm::PromptRecord& shown : prompts.shown())
            titles << shown.title;
        if (row.addNew) { // once each, before the write that met the damage
            for (const char* before : {"Warning", "Assign Stock#"}) {
                EXPECT_TRUE(titles.removeOne(QLatin1String(before))) << before;
            }
        }
        EXPECT_EQ(titles, QStringList{QStringLiteral("Repair Database?")});
        EXPECT_EQ(repairs, row.answer == lm::vbYes ? 1 : 0);
        EXPECT_EQ(keptUp, row.addNew); // a screen it was opening never shown; the list kept
        EXPECT_FALSE(pipes.waited());
    }

    // The pipe gone: Inventory lists the vehicles with the company.
    prompts.clear();
    int listed = -1;
    QString caption;
    steps.push_back([&] { return click(lm::Form<frmMain>()->cmdMenu(shell::menu::Inventory)), true; });
    steps.push_back([&] { return up("frmInvent"); });
    steps.push_back([&] {
        listed = lm::Form<frmInvent>()->dbgInvent->model()->rowCount();
        caption = lm::Form<frmInvent>()->windowTitle();
        click(lm::Form<frmInvent>()->cmdDone);
        return true;
    });
    EXPECT_TRUE(runUntil([&] { return steps.empty() && atMainMenu() && !lm::IsLoaded<frmInvent>(); }, 120));
    EXPECT_GT(listed, 0);
    EXPECT_TRUE(caption.contains(sample)) << caption.toStdString();
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(host.end());
}

} // namespace

// Backup/Restore killed midway leaves its scratch in the backup folder: the
// copies of the databases in its scratch folder, and once it writes the
// archive, the archive's part. The next start clears what no live backup
// holds there, so the folder (a USB stick, often) keeps no hidden copy of
// the dealer's data. Killed as the copies are checked, as the archive is
// begun, and as its last part is written.
TEST_F(StartupTest, TheNextStartClearsWhatAKilledBackupLeftInTheBackupFolder)
{
    startServer();
    const QString backups = dir.filePath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(backups));
    set("Options", "Backup Drive", backups);
    set("Options", "Backup Path", QString());
    const auto listing = [&backups] {
        return QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    enum class KillAt { CopiesChecked, ArchiveBegun, ArchiveWritten };
    for (const KillAt at : {KillAt::CopiesChecked, KillAt::ArchiveBegun, KillAt::ArchiveWritten}) {
        SCOPED_TRACE(int(at));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            maint::WriteBackup(
                data.path(), QDir(backups).filePath(QStringLiteral("LOTMARK.ZIP")), {true, true}, QString(),
                [at](int percent) {
                    if ((at == KillAt::ArchiveBegun && percent > 0) || (at == KillAt::ArchiveWritten && percent >= 90))
                        std::raise(SIGKILL);
                },
                [at](const QString&) {
                    if (at == KillAt::CopiesChecked)
                        std::raise(SIGKILL);
                });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the backup ended before it was killed";
        const QStringList left = listing();
        EXPECT_FALSE(left.filter(QStringLiteral(".lm-backup-")).isEmpty()) << left.join(' ').toStdString();
        if (at != KillAt::CopiesChecked) {
            EXPECT_FALSE(left.filter(QStringLiteral("LOTMARK.ZIP.part.")).isEmpty()) << left.join(' ').toStdString();
        }

        shell::StartProgram();
        ASSERT_TRUE(runUntil(atMainMenu));
        EXPECT_EQ(listing(), QStringList()) << "left by the kill: " << left.join(' ').toStdString();
        restart();
        lm::Unload<frmInfo>();
    }
}
