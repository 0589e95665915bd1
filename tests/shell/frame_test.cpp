// The frame's one-time upgrade tasks and the main menu's buttons.
#include "core/info.h"
#include "filedb.h"
#include "shell/mainmenu.h"
#include "shell/mdilm.h"
#include "platform/urlopener.h"
#include "shell/screens.h"
#include "shell_env.h"

#include <QPushButton>

using namespace shelltest;

namespace {

// Runs the upgrade tasks with a callback in place of their work, starting from a task counter
// written into the General table first.
class UpgradeTaskTest : public ShellEnv {
protected:
    // Runs the tasks due, recording each one instead of doing its work.
    void runTasks()
    {
        mdiLM::RunUpgradeTasks([this](const mdiLM::UpgradeTask& task) {
            const QString name = QString::fromLatin1(task.name);
            ran << name;
            // Raises error 3021 in the task named by failing; when failing is empty, every task
            // passes.
            if (failing == name)
                lm::Raise(3021, QStringLiteral("No current record."), QStringLiteral("Database"));
        });
    }
    void setTasks(int value)
    {
        lmtest::FileDb db(data.sysDb(), false);
        // PlaceScreen is reset to 0 so a test can see the run set it to -1.
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE [General] SET [Tasks] = ?, [PlaceScreen] = 0"), {value}));
    }
    QStringList ran;
    QString failing;
};

TEST_F(UpgradeTaskTest, ANewDatabaseRunsEveryTaskOnceInOrder)
{
    setTasks(0);
    runTasks();
    // From counter 0, all nine tasks run in this order, Task4 twice, and the counter ends at 11;
    // on a second run at 11, none is due.
    EXPECT_EQ(ran, (QStringList{"Update_LAHID", "Set_RecordsActive", "Task4", "Task5", "Task6", "Task4", "Task8",
                                "Task9", "InstallStarterReports"}));
    EXPECT_EQ(shell::GeneralTasks(), 11);
    EXPECT_EQ(shell::GeneralPlaceScreen(), -1);
    ran.clear();
    runTasks();
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(UpgradeTaskTest, AFailedTaskIsTriedAgainAtTheNextStart)
{
    setTasks(4);
    failing = QStringLiteral("Task5");
    // Next passes over the raised error, yet the run still counts Task5 as failed: it stops there
    // and keeps the counter at 4.
    lm::setErrorPolicy([](const lm::RuntimeError&) { return lm::ErrorAnswer::Next; });
    runTasks();
    EXPECT_EQ(ran, QStringList{"Task5"}); // the ones after it wait
    EXPECT_EQ(shell::GeneralTasks(), 4);

    ran.clear();
    failing.clear();
    runTasks();
    // The next run starts again at Task5, the first task due at counter 4.
    EXPECT_EQ(ran, (QStringList{"Task5", "Task6", "Task4", "Task8", "Task9", "InstallStarterReports"}));
    EXPECT_EQ(shell::GeneralTasks(), 11);
}

TEST_F(UpgradeTaskTest, ATaskThatPassedOverAFailedStepOfItsOwnCountsAsFailed)
{
    setTasks(8);
    lm::setErrorPolicy([](const lm::RuntimeError&) { return lm::ErrorAnswer::Next; });
    mdiLM::RunUpgradeTasks([this](const mdiLM::UpgradeTask& task) {
        ran << QString::fromLatin1(task.name);
        // Trap passes over error 75 inside the task; the counter stays at 8, and nothing after
        // Task9 runs.
        lm::Trap([] { lm::Raise(75, {}, QStringLiteral("Lotmark")); }); // passed over inside the task
    });
    EXPECT_EQ(ran, QStringList{"Task9"});
    EXPECT_EQ(shell::GeneralTasks(), 8);
}

TEST_F(UpgradeTaskTest, TheTasksAreTheSharedFormsOwnRoutines)
{
    // Counter 5 leaves Task6 and the tasks after it due.
    setTasks(5);
    lmtest::FileDb db(data.sysDb(), false);
    // Label3 holds X beforehand, so the value read at the end can only come from Task6.
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE [General] SET [Label3] = 'X'")));
    mdiLM::RunUpgradeTasks(); // Task6 names the third label; the shared form loads on its way
    EXPECT_TRUE(lm::IsLoaded<frmInfo>());
    EXPECT_EQ(db.column(QStringLiteral("SELECT [Label3] FROM [General]")).value(0), QStringLiteral("Ucc Chrg"));
    EXPECT_EQ(shell::GeneralTasks(), 11);
    // The last task catalogued the starter reports.
    EXPECT_EQ(lmtest::FileDb(data.mainDb(), false).column(QStringLiteral("SELECT [MenuCaption] FROM [Forms] WHERE [FileName] = 'instock.rep'")),
              QStringList{"IN-STOCK INVENTORY"});
}

class MainMenuTest : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        shell::LoadShared();
    }
};

TEST_F(MainMenuTest, ButtonsOfScreensNotBuiltStayDisabledAndBuiltOnesOpen)
{
    namespace menu = shell::menu;
    auto* form = lm::Form<frmMain>();
    // There is one button per menu entry; the loop below checks each one by index.
    ASSERT_EQ(form->cmdMenu.count(), menu::Count);
    // A button is enabled exactly when its screen has an entry in the table.
    for (int i = 0; i < menu::Count; ++i) {
        // Exit, LogOnAgain and WebSupport are enabled whatever the screen table holds.
        const bool always = i == menu::Exit || i == menu::LogOnAgain || i == menu::WebSupport;
        EXPECT_EQ(form->cmdMenu(i)->isEnabled(),
                  always || shell::HasScreen(QString::fromLatin1(shell::MenuButtonAt(i).form)))
            << i;
    }
    EXPECT_EQ(form->cmdMenu(menu::DealRecords)->text(), QStringLiteral("&Deal Records"));

    // A refused right shows the access message and leaves the menu as it was.
    int opened = 0;
    // Registers frmSearch for this scope with a counter in place of opening it; EnableButtons then
    // re-evaluates the buttons after the registration.
    shell::ScopedScreen search(QStringLiteral("frmSearch"), [&opened] { ++opened; });
    form->EnableButtons();
    EXPECT_TRUE(form->cmdMenu(menu::DealRecords)->isEnabled());
    // Security is on with right 0 for deal records; the OK queued next answers the Access Denied
    // box.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.DealRecords = 0;
    prompts.answer(lm::vbOK);
    form->cmdMenu(menu::DealRecords)->click();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(lm::IsLoaded<frmMain>());
    EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));

    // With the right the menu unloads itself and the screen opens.
    lmbas::CurrentUser.DealRecords = 2;
    form->cmdMenu(menu::DealRecords)->click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(lm::IsLoaded<frmMain>());
}

} // namespace

TEST_F(MainMenuTest, WebSupportOpensTheSupportSiteAndTheMenuStays)
{
    lm::RecordingUrlOpener opener;
    // The recorder captures the address instead of opening it; it is removed before the checks, so
    // an ASSERT that returns early does not leave the global pointing at this local.
    lm::setUrlOpener(&opener);
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Messages"), QStringLiteral("2"), QStringLiteral("1"));
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("Support Site"),
                    QStringLiteral("https://help.example.com/lotmark"));
    auto* menu = lm::Form<frmMain>();
    menu->cmdMenu(shell::menu::WebSupport)->click();
    lm::setUrlOpener(nullptr);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().first(), QUrl(QStringLiteral("https://help.example.com/lotmark")));
    EXPECT_TRUE(lm::IsLoaded<frmMain>());
}
