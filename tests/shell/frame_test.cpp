// The frame's one-time upgrade tasks and the main menu's buttons.
#include "core/schema_db.h"
#include "shell/mainmenu.h"
#include "shell/mdilm.h"
#include "platform/urlopener.h"
#include "shell/screens.h"
#include "shell_env.h"

#include <QPushButton>

using namespace shelltest;

namespace {

class UpgradeTaskTest : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        for (const char* name : {"Update_LAHID", "Set_RecordsActive", "Task4", "Task5", "Task6", "Task8", "Task9"}) {
            const QString n = QString::fromLatin1(name);
            shell::RegisterTask(n, [this, n] {
                ran << n;
                if (failing == n)
                    lm::Raise(3021, QStringLiteral("No current record."), QStringLiteral("Database"));
            });
        }
    }
    void TearDown() override
    {
        for (const char* name : {"Update_LAHID", "Set_RecordsActive", "Task4", "Task5", "Task6", "Task8", "Task9"})
            shell::RegisterTask(QString::fromLatin1(name), {});
        ShellEnv::TearDown();
    }
    void setTasks(int value)
    {
        schema::SchemaDb db(data.sysDb(), false);
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE [General] SET [Tasks] = ?, [PlaceScreen] = 0"), {value}));
    }
    QStringList ran;
    QString failing;
};

TEST_F(UpgradeTaskTest, ANewDatabaseRunsEveryTaskOnceInOrder)
{
    setTasks(0);
    mdiLM::RunUpgradeTasks();
    EXPECT_EQ(ran, (QStringList{"Update_LAHID", "Set_RecordsActive", "Task4", "Task5", "Task6", "Task4", "Task8",
                                "Task9"}));
    EXPECT_EQ(shell::GeneralTasks(), 10);
    EXPECT_EQ(shell::GeneralPlaceScreen(), -1);
    ran.clear();
    mdiLM::RunUpgradeTasks();
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(UpgradeTaskTest, AFailedTaskIsTriedAgainAtTheNextStart)
{
    setTasks(4);
    failing = QStringLiteral("Task5");
    lm::setErrorPolicy([](const lm::RuntimeError&) { return lm::ErrorAnswer::Next; });
    mdiLM::RunUpgradeTasks();
    EXPECT_EQ(ran, QStringList{"Task5"}); // the ones after it wait
    EXPECT_EQ(shell::GeneralTasks(), 4);

    ran.clear();
    failing.clear();
    mdiLM::RunUpgradeTasks();
    EXPECT_EQ(ran, (QStringList{"Task5", "Task6", "Task4", "Task8", "Task9"}));
    EXPECT_EQ(shell::GeneralTasks(), 10);
}

TEST_F(UpgradeTaskTest, ATaskThatPassedOverAFailedStepOfItsOwnCountsAsFailed)
{
    setTasks(8);
    shell::RegisterTask(QStringLiteral("Task9"), [this] {
        ran << QStringLiteral("Task9");
        lm::Trap([] { lm::Raise(75, {}, QStringLiteral("Lotmark")); }); // passed over inside the task
    });
    lm::setErrorPolicy([](const lm::RuntimeError&) { return lm::ErrorAnswer::Next; });
    mdiLM::RunUpgradeTasks();
    EXPECT_EQ(ran, QStringList{"Task9"});
    EXPECT_EQ(shell::GeneralTasks(), 8);
}

class MainMenuTest : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        shell::LoadShared();
    }
};

TEST_F(MainMenuTest, ButtonsOfScreensNotBuiltStayDisabledAndRegisteredOnesOpen)
{
    auto* menu = lm::Form<frmMain>();
    ASSERT_EQ(menu->cmdMenu.count(), 21);
    EXPECT_FALSE(menu->cmdMenu(0)->isEnabled()); // Inventory
    EXPECT_TRUE(menu->cmdMenu(15)->isEnabled());  // Exit
    EXPECT_TRUE(menu->cmdMenu(19)->isEnabled());  // Log On Again
    EXPECT_TRUE(menu->cmdMenu(16)->isEnabled());  // web support
    EXPECT_EQ(menu->cmdMenu(1)->text(), QStringLiteral("&Deal Records"));

    // A refused right shows the access message and leaves the menu as it was.
    int opened = 0;
    shell::RegisterScreen(QStringLiteral("frmSearch"), [&opened] { ++opened; });
    menu->EnableButtons();
    EXPECT_TRUE(menu->cmdMenu(1)->isEnabled());
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.DealRecords = 0;
    prompts.answer(lm::vbOK);
    menu->cmdMenu(1)->click();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(lm::IsLoaded<frmMain>());
    EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));

    // With the right the menu unloads itself and the screen opens.
    lmbas::CurrentUser.DealRecords = 2;
    menu->cmdMenu(1)->click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(lm::IsLoaded<frmMain>());
    shell::RegisterScreen(QStringLiteral("frmSearch"), {});
}

} // namespace

TEST_F(MainMenuTest, WebSupportOpensTheSupportSiteAndTheMenuStays)
{
    lm::RecordingUrlOpener opener;
    lm::setUrlOpener(&opener);
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Messages"), QStringLiteral("2"), QStringLiteral("1"));
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("Support Site"),
                    QStringLiteral("https://help.example.com/lotmark"));
    auto* menu = lm::Form<frmMain>();
    menu->cmdMenu(16)->click();
    lm::setUrlOpener(nullptr);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().first(), QUrl(QStringLiteral("https://help.example.com/lotmark")));
    EXPECT_TRUE(lm::IsLoaded<frmMain>());
}
