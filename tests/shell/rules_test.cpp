// Small rules of the start-up path: the command-line switches, the limits of
// the connection dialogs, the version and file-date comparisons.
#include "shell/launch.h"
#include "shell/lmstart.h"
#include "shell/mdilm.h"
#include "shell/svrconfig.h"
#include "shell/svrdde.h"
#include "shell/terminate.h"
#include "shell_env.h"

#include <QLineEdit>
#include <QTest>

using namespace shelltest;

namespace {

struct SwitchCase {
    const char* commandLine;
    const char* forceDDE; // "" = not written
    const char* hostPort;
    const char* timeOut;
    bool noServer;
};

class SwitchTest : public SettingsEnv, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, StoresWhatTheSwitchesSay)
{
    const SwitchCase& c = GetParam();
    const QStringList arguments = QString::fromLatin1(c.commandLine).split(' ', Qt::SkipEmptyParts);
    shell::StoreSwitches(arguments);
    EXPECT_EQ(get("Defaults", "ForceDDE"), QString::fromLatin1(c.forceDDE));
    EXPECT_EQ(get("Defaults", "HostPort"), QString::fromLatin1(c.hostPort));
    EXPECT_EQ(get("Defaults", "TimeOut"), QString::fromLatin1(c.timeOut));
    EXPECT_EQ(shell::ReadSwitches(arguments).noServer, c.noServer);
}

// Each switch is a whole argument, "/X" or "-X" in either case; a value
// follows in the same argument or the next one and keeps its cut.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, SwitchTest,
    ::testing::Values(SwitchCase{"", "", "", "", false},
                      SwitchCase{"/p1500", "", "1500", "", false},  // lower case is found
                      SwitchCase{"/P80", "", "", "", false},        // not above 1000
                      SwitchCase{"/P12345", "", "", "", false},     // longer than four characters: no port
                      SwitchCase{"/P 1125", "", "1125", "", false}, // the value as the next argument
                      SwitchCase{"-P 1300", "", "1300", "", false},
                      SwitchCase{"/O5", "", "", "5", false},
                      SwitchCase{"/O5 /N", "", "", "5", true},
                      SwitchCase{"/O120", "", "", "12", false},
                      SwitchCase{"/O0", "", "", "", false},
                      SwitchCase{"/D", "1", "", "", false},
                      SwitchCase{"-d", "1", "", "", false},
                      SwitchCase{"/T /D", "0", "", "", false}, // /T wins
                      SwitchCase{"/n /p2000 /o9", "", "2000", "9", true},
                      // Paths are no switches, though they begin with one's letters.
                      SwitchCase{"/home/dave /data/lotmark /tmp/n /Pictures", "", "", "", false},
                      SwitchCase{"--bogus /D", "1", "", "", false}));

TEST(DialogLimits, ValuesOutsideTheRangeBecomeTheLimit)
{
    struct Case {
        const char* typed;
        int low, high;
        const char* kept;
    } cases[] = {
        {"80", 1000, 3000, "1000"}, {"5000", 1000, 3000, "3000"}, {"1125", 1000, 3000, "1125"},
        {"", 1000, 3000, "1000"},   {"1", 2, 30, "2"},            {"60", 2, 30, "30"},
        {"15", 2, 30, "15"},        {"abc", 2, 30, "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::ClampText(QString::fromLatin1(c.typed), c.low, c.high), QString::fromLatin1(c.kept))
            << c.typed;
}

class ConnectionDialogTest : public ShellEnv {};

TEST_F(ConnectionDialogTest, TcpDialogShowsThirtySecondsAndClampsWhenABoxIsLeft)
{
    auto* dialog = lm::Form<frmSvrConfig>();
    dialog->show();
    EXPECT_EQ(dialog->txtTimeOut->text(), QStringLiteral("30")); // the start-up itself waits 5
    EXPECT_EQ(dialog->txtPort->text(), QStringLiteral("1125"));
    EXPECT_FALSE(dialog->chkDDE->isEnabled()); // not the host
    auto leave = [](QWidget* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    };
    dialog->txtPort->setText(QStringLiteral("80"));
    leave(dialog->txtPort);
    dialog->txtTimeOut->setText(QStringLiteral("60"));
    leave(dialog->txtTimeOut);
    EXPECT_EQ(dialog->txtPort->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog->txtTimeOut->text(), QStringLiteral("30"));
    // Closing stores what is shown, and the next attempt's time-out follows it.
    lm::Unload(dialog);
    EXPECT_EQ(get("Defaults", "HostPort"), QStringLiteral("1000"));
    EXPECT_EQ(get("Defaults", "TimeOut"), QStringLiteral("30"));
    EXPECT_EQ(get("Defaults", "ForceDDE"), QStringLiteral("0"));
    EXPECT_EQ(lmbas::ServerTimeOut, 30);
}

TEST_F(ConnectionDialogTest, NoticesAreTallEnoughForTheirWholeText)
{
    auto* notice = lm::Form<frmTerminate>(); // not shown: showing starts the countdown
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
    lm::Unload(notice);
    const QList<QWidget*> dialogs = {lm::Form<frmSvrConfig>(), lm::Form<frmSvrDDE>()};
    for (QWidget* dialog : dialogs) {
        dialog->show();
        EXPECT_GE(dialog->height(), dialog->heightForWidth(dialog->width())) << dialog->objectName().toStdString();
    }
}

TEST(VersionCompare, ComparesMajorAndRevisionAsNumbers)
{
    struct Case {
        const char* stored;
        bool newer;
    } cases[] = {
        {"", false},      {"4.012", false}, {"4.011", false}, {"4.013", true}, {"5.000", true},
        {"10.001", true}, // a text comparison would put "10" before "4"
        {"4.100", true},  {"3.999", false}, {"4.12", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::IsNewerVersion(QString::fromLatin1(c.stored), 4, 12), c.newer) << c.stored;
    EXPECT_EQ(shell::RunningVersionText(4, 12), QStringLiteral("4.012"));
}

TEST(ClientUpdate, OnlyALaterDayCounts)
{
    const QDateTime running(QDate(2024, 5, 20), QTime(9, 0));
    EXPECT_FALSE(shell::IsLaterDay(QDateTime(QDate(2024, 5, 20), QTime(23, 0)), running)); // same day
    EXPECT_TRUE(shell::IsLaterDay(QDateTime(QDate(2024, 5, 21), QTime(1, 0)), running));
    EXPECT_TRUE(shell::IsLaterDay(QDateTime(QDate(2024, 6, 2), QTime(1, 0)), running)); // later month, earlier day
    EXPECT_TRUE(shell::IsLaterDay(QDateTime(QDate(2025, 1, 1), QTime(1, 0)), running));
    EXPECT_FALSE(shell::IsLaterDay(QDateTime(QDate(2024, 5, 19), QTime(1, 0)), running));
}

} // namespace
