// Values that reach the link to the server: the port of /P and the time-outs
// of the two connection dialogs. A cut port or a time-out of 0 would make
// every start fail until the settings file is edited by hand.
#include "core/hooks.h"
#include "shell/launch.h"
#include "shell/svrconfig.h"
#include "shell/svrdde.h"
#include "shell_env.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace shelltest;

class ConnectionValues : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        // Retry hands over to the start-up form, which is not tried here.
        core::hooks().ShowLaunch = [this] { ++retries; };
    }
    int retries = 0;
};

TEST_F(ConnectionValues, PortSwitchStoresAWholePortOrNothing)
{
    const struct {
        const char* commandLine;
        const char* stored; // "" = nothing stored
    } cases[] = {
        {"/P27525", ""},   // five characters: no port cut to 2752
        {"/P 27525", ""},
        {"-p 99999", ""},
        {"/P2752", "2752"},
        {"/P1001", "1001"},
        {"/P1000", ""},    // 1000 or less stores nothing either
        {"/P0999", ""},
    };
    for (const auto& c : cases) {
        set("Defaults", "HostPort", QStringLiteral("1125"));
        shell::StoreSwitches(QString::fromLatin1(c.commandLine).split(' ', Qt::SkipEmptyParts));
        EXPECT_EQ(get("Defaults", "HostPort"), *c.stored ? QString::fromLatin1(c.stored) : QStringLiteral("1125"))
            << c.commandLine;
    }
}

TEST_F(ConnectionValues, TcpDialogHoldsItsTimeOutLimitsHoweverItCloses)
{
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"abc", "2"}, {"0", "2"}, {"", "2"}, {"1", "2"}, {"45", "30"}, {"12", "12"}};
    for (const auto& c : cases) {
        const int before = retries;
        auto* dialog = lm::Form<frmSvrConfig>();
        dialog->show();
        dialog->txtTimeOut->setFocus();
        dialog->txtTimeOut->setText(QString::fromLatin1(c.typed));
        // Enter straight from the box: Retry, without the box being left first.
        QTest::keyClick(dialog->txtTimeOut, Qt::Key_Return);
        EXPECT_FALSE(lm::IsLoaded<frmSvrConfig>()) << c.typed;
        EXPECT_EQ(retries, before + 1) << c.typed;
        EXPECT_EQ(get("Defaults", "TimeOut"), QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(lmbas::ServerTimeOut, QString::fromLatin1(c.kept).toInt()) << c.typed;
        lm::UnloadAll();
    }
}

TEST_F(ConnectionValues, DdeDialogRefusesATimeOutThatIsNoWholeNumberAboveZero)
{
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"abc", false}, {"0", false}, {"", false}, {"-5", false}, {"2.5", false},
                 {"1", true},    {" 7 ", true}, {"600", true}};
    for (const auto& c : cases) {
        set("Defaults", "TimeOut", QStringLiteral("30"));
        const auto starts = launches.starts().size();
        auto* dialog = lm::Form<frmSvrDDE>();
        dialog->show();
        dialog->txtTimeOut->setText(QString::fromLatin1(c.typed));
        if (!c.accepted)
            prompts.answer(lm::vbOK);
        dialog->cmdRetry->click();
        if (c.accepted) {
            EXPECT_FALSE(lm::IsLoaded<frmSvrDDE>()) << c.typed;
            EXPECT_EQ(launches.starts().size(), starts + 1) << c.typed; // Retry starts the server
            EXPECT_EQ(get("Defaults", "TimeOut"), QString::fromLatin1(c.typed).trimmed()) << c.typed;
        } else {
            EXPECT_EQ(prompts.last().text, QStringLiteral("The Connection Timeout must be a whole number of seconds above 0!"))
                << c.typed;
            EXPECT_TRUE(lm::IsLoaded<frmSvrDDE>()) << c.typed;
            // Cancel still ends the program, and keeps the time-out it had.
            EXPECT_THROW(dialog->cmdCancel->click(), lmtest::ProgramEnded) << c.typed;
            EXPECT_EQ(get("Defaults", "TimeOut"), QStringLiteral("30")) << c.typed;
        }
        lm::UnloadAll();
    }
    EXPECT_EQ(prompts.pending(), 0);
}
