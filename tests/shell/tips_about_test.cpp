// The tip of the day and the about box.
#include "platform/files.h"
#include "shell/about.h"
#include "shell/mainmenu.h"
#include "shell/tipofday.h"
#include "shell_env.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace shelltest;

namespace {

// The tips file is read when the form loads. The tests therefore write or remove the file before
// the first lm::Form<frmTip>() call, and unload the form before changing the file again.
class TipTest : public ShellEnv {
protected:
    // Truncate makes a shorter write fully replace an earlier file. The bytes go out raw, so each
    // test picks its own line ends. A failed open ends only this helper, as with any gtest ASSERT
    // in a void function.
    void writeTips(const QByteArray& bytes)
    {
        QFile f(data.path() + QStringLiteral("/TIPOFDAY.TXT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // lm::Form loads the form if it is not loaded, so this also opens the screen, which shows a
    // tip at once.
    QString tipShown() { return lm::Form<frmTip>()->lblTipText->text(); }
};

TEST_F(TipTest, ANewDataFolderHasTheShippedTips)
{
    // The data folder a test starts with already holds the shipped tips file: at least ten lines,
    // one of which is on show.
    const QStringList tips = lm::ReadLatin1Lines(frmTip::TipsFile());
    EXPECT_GE(tips.size(), 10);
    EXPECT_TRUE(tips.contains(tipShown()));
}

// CRLF and a lone CR both end a line. The blank line between "Third" and "Fifth" stays as an empty
// tip, while the final CRLF adds no sixth one.
TEST_F(TipTest, EveryLineIsATipWhateverItsLineEnd)
{
    writeTips("First\r\nSecond\rThird\r\n\r\nFifth\r\n");
    auto* tip = lm::Form<frmTip>();
    EXPECT_EQ(tip->Tips(), (QStringList{"First", "Second", "Third", "", "Fifth"}));
    EXPECT_TRUE(tip->Tips().contains(tipShown()));
    // PickTip turns r in [0,1) into a 1-based index int(r*5)+1. So 0.0 and 0.19 (0.95) give 1, 0.2
    // (1.0) gives 2, and 0.999 (4.995) gives 5.
    for (double r : {0.0, 0.19, 0.2, 0.999})
        EXPECT_EQ(shell::PickTip(5, r), int(r * 5) + 1);
}

TEST_F(TipTest, ASingleTipComesAfterEveryNextTip)
{
    // With one tip, Next Tip can only land on it again, three clicks running.
    writeTips("Only this one\r\n");
    auto* tip = lm::Form<frmTip>();
    for (int i = 0; i < 3; ++i) {
        tip->cmdNextTip->click();
        EXPECT_EQ(tipShown(), QStringLiteral("Only this one"));
    }
}

TEST_F(TipTest, AnEmptyFileShowsNothingAMissingOneTheShippedTipsAndNoneExplainsItself)
{
    writeTips("");
    // An empty file loads no tips, so the label is blank.
    EXPECT_EQ(tipShown(), QString());
    // Unloading makes the next lm::Form read the tips again, this time with the file gone.
    lm::Unload<frmTip>();

    QFile::remove(data.path() + QStringLiteral("/TIPOFDAY.TXT"));
    // With no file in the data folder, the tips come from the shipped "tips" folder.
    const QStringList shipped = lm::ReadLatin1Lines(lm::ShippedFolder(QStringLiteral("tips")) + QStringLiteral("/TIPOFDAY.TXT"));
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_TRUE(shipped.contains(tipShown()));
    lm::Unload<frmTip>();
    EXPECT_TRUE(frmTip::MissingText().startsWith(QStringLiteral("That the TIPOFDAY.TXT file was not found? \r\n\r\nCreate a text "
                                                     "file named TIPOFDAY.TXT using NotePad with 1 tip per line. ")));
    // An empty path loads nothing and returns false.
    EXPECT_FALSE(lm::Form<frmTip>()->LoadTips(QString()));
}

TEST_F(TipTest, TheCheckBoxStoresTheStartUpShowingAndOpeningTurnsItOnAgain)
{
    auto* tip = lm::Form<frmTip>();
    // A fresh setup stores "1". A click on the box writes "0" at once, with no OK needed.
    EXPECT_EQ(get("Options", "Show Tips at Startup"), QStringLiteral("1"));
    tip->chkLoadTipsAtStartup->click();
    EXPECT_EQ(get("Options", "Show Tips at Startup"), QStringLiteral("0"));
    tip->cmdOK->click();
    // OK unloads the form, and the next load sets the start-up option back to "1".
    EXPECT_FALSE(lm::IsLoaded<frmTip>());
    lm::Form<frmTip>();
    EXPECT_EQ(get("Options", "Show Tips at Startup"), QStringLiteral("1"));
}

class AboutTest : public ShellEnv {
protected:
    void SetUp() override
    {
        // The base setup runs first, then shell::LoadShared.
        ShellEnv::SetUp();
        shell::LoadShared();
    }
};

TEST_F(AboutTest, ShowsVersionReleaseRunsAndTheYear)
{
    auto* about = lm::Form<frmAbout>();
    // The labels are filled by Form_Activate, called directly here. The version label holds
    // Get_Version's whole text, prefix included.
    about->Form_Activate();
    EXPECT_EQ(about->labVer->text(), lmbas::Get_Version());
    EXPECT_TRUE(about->labVer->text().startsWith(QStringLiteral("VERSION : ")));
    EXPECT_TRUE(about->labRel->text().startsWith(QStringLiteral("RELEASE : ")));
    EXPECT_EQ(about->labRuns->text(), QStringLiteral("Run Number %1").arg(shell::GeneralProgRuns()));
    EXPECT_TRUE(about->panNotice->text().contains(QString::number(lm::Today().year())));
    // A single character with code 174.
    EXPECT_EQ(about->panResv->text(), QString(QChar(174)));
    EXPECT_EQ(about->labBFN->text(), lmbas::MakerName() + QStringLiteral("\n") + lmbas::MakerPhone());
    EXPECT_TRUE(about->cmdEmail->isEnabled());
}

TEST_F(AboutTest, TheProductNameTellsTheFreeMemory)
{
    // prompts.answer queues the reply for the next message box, here the free-memory box.
    prompts.answer(lm::vbOK);
    lm::Form<frmAbout>()->Label1_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Free Memory = ") + lmbas::Free_Memory());
    // Icon 0 means a plain box with no icon.
    EXPECT_EQ(prompts.last().icon(), 0);
    EXPECT_TRUE(prompts.last().text.endsWith(QLatin1Char('%')));
}

TEST_F(AboutTest, VerifyClosesTheOtherScreensAndSaysTheDatabasesAreUpToDate)
{
    // A workstation cannot upgrade: it says so.
    auto* about = lm::Form<frmAbout>();
    // On a workstation Verify only warns, with an exclamation icon, and names the data folder.
    prompts.answer(lm::vbOK);
    about->cmdVerify->click();
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("The databases in ") + data.path()
                                               + QStringLiteral(" were not brought up to date: this computer is "
                                                                "not the host.")));
    EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);

    // Making the data folder the computer's own turns it into the host, so Verify upgrades.
    // frmMain is loaded so the test can see that Verify unloads it while the about box stays.
    lmbas::SetOwnDataFolder(data.path()); // the host
    lm::Form<frmMain>();
    prompts.answer(lm::vbOK);
    about->cmdVerify->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Databases are now up to date!"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
    EXPECT_FALSE(lm::IsLoaded<frmMain>());
    EXPECT_TRUE(lm::IsLoaded<frmAbout>());
    about->cmdOK->click();
    EXPECT_FALSE(lm::IsLoaded<frmAbout>());
}

} // namespace
