// The options read at start, the program facts and the online account.
#include "core_env.h"

#include "core/serverlink.h"

#include "platform/appversion.h"

#include <QFile>
#include <sqlite3.h>

using namespace coretest;

namespace {

class StartSettings : public CoreEnv {
protected:
    void SetUp() override
    {
        CoreEnv::SetUp();
        // The owner profile says security is off unless a test says otherwise.
        fake.responder = [this](lmbas::FakeChannel& ch, const QByteArray&) { ch.arrive(ownerReply); };
        lmbas::serverLink().setChannel(&fake, lmbas::LinkMode::Tcp);
    }
    void TearDown() override
    {
        lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp);
        CoreEnv::TearDown();
    }
    void setOption(const char* key, const char* value) { set("Options", key, value); }

    lmbas::FakeChannel fake;
    QByteArray ownerReply = QByteArray("\xA7" "0\xA7");
};

} // namespace

TEST_F(StartSettings, EmptyStoreGivesTheDefaults)
{
    lmbas::OptReminders = -1;
    lmbas::GetApp_Settings();
    EXPECT_EQ(lmbas::OptShowTips, -1);
    EXPECT_EQ(lmbas::OptButtonTips, -1);
    for (int flag : {lmbas::OptCompanySwitching, lmbas::OptBackupPrompt, lmbas::OptTransBeep, lmbas::OptReminders,
                     lmbas::OptVINDecoder, lmbas::OptZipCodes})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(lmbas::OptFormsDrive, "a:");
    EXPECT_EQ(lmbas::OptRateBasis, 365);
    EXPECT_EQ(lmbas::SecurityOn, 0);
    ASSERT_EQ(fake.written.size(), 1);
    EXPECT_EQ(fake.written[0], QByteArray("GetOwnerProfile\xA7"));
}

TEST_F(StartSettings, FlagsAreOnOnlyForTheNumberOne)
{
    struct Case {
        const char* stored;
        int flag;
    };
    const Case cases[] = {{"1", -1}, {"1.0", -1}, {" 1 ", -1}, {"2", 0}, {"-1", 0}, {"0", 0}, {"yes", 0}};
    for (const Case& c : cases) {
        setOption("Transaction Beep", c.stored);
        lmbas::GetApp_Settings();
        EXPECT_EQ(lmbas::OptTransBeep, c.flag) << c.stored;
    }
}

TEST_F(StartSettings, RateBasisIsTheLeadingNumberRoundedHalfToEven)
{
    struct Case {
        const char* stored;
        int basis;
    };
    const Case cases[] = {{"360 days", 360}, {"365.5", 366}, {"364.5", 364}, {"abc", 0}, {"  360", 360}};
    for (const Case& c : cases) {
        setOption("Rate Basis", c.stored);
        setOption("Forms Drive", "B:");
        lmbas::GetApp_Settings();
        EXPECT_EQ(lmbas::OptRateBasis, c.basis) << c.stored;
        EXPECT_EQ(lmbas::OptFormsDrive, "B:");
    }
}

TEST_F(StartSettings, SecurityComesFromTheOwnerProfile)
{
    ownerReply = QByteArray("\xA7" "1\xA7");
    lmbas::GetApp_Settings();
    EXPECT_EQ(lmbas::SecurityOn, -1);
    ownerReply = QByteArray("\xA7" "0\xA7");
    lmbas::GetApp_Settings();
    EXPECT_EQ(lmbas::SecurityOn, 0);
}

TEST(ProgramFacts, VersionAndReleaseTexts)
{
    const lm::AppVersion v = lm::appVersion();
    EXPECT_EQ(lmbas::Get_Version(), "VERSION : " + QString::number(v.major));
    EXPECT_EQ(lmbas::Get_Release(), "RELEASE : " + QString::number(v.revision).rightJustified(3, '0'));
}

TEST_F(StartSettings, DealerFactsAndSellerContact)
{
    lmbas::SaveDLR("SMITH MOTORS", "TX", "5551234567", "12");
    EXPECT_EQ(get("Dealer", "Name"), "SMITH MOTORS");
    EXPECT_EQ(get("Dealer", "State"), "TX");
    EXPECT_EQ(get("Dealer", "Phone"), "5551234567");
    EXPECT_EQ(get("Dealer", "Runs"), "12");

    const QString maker = lmbas::MyDistributor();
    EXPECT_EQ(lmbas::TempPath, data("lm_cont.rep"));
    QFile marker(data("lm_cont.rep"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_NE(lmbas::MyDistributor(), maker);
}

TEST_F(StartSettings, OnlineAccountIsTheFirstRowOrLeftUnchanged)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(data("lotmark.mdb")).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE [KPX_Server] ([UserName] TEXT, [CorpID] TEXT)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    QString user = "KEEP", corp = "KEEP";
    lmbas::GetUserData(user, corp);
    EXPECT_EQ(user + corp, "KEEPKEEP");

    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO [KPX_Server] VALUES ('DEALER1', 'C-77'), ('OTHER', 'C-1')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    lmbas::GetUserData(user, corp);
    EXPECT_EQ(user, "DEALER1");
    EXPECT_EQ(corp, "C-77");
}

TEST_F(StartSettings, SecondCopyIsToldAndEnds)
{
    lmbas::SetInstanceLockFile(data("lotmark.lock"));
    lmbas::Run_Check(); // the first copy runs on
    EXPECT_TRUE(prompts.shown().isEmpty());

    prompts.answer(lm::vbOK);
    EXPECT_THROW(lmbas::Run_Check(), ProgramEnded);
    EXPECT_EQ(prompts.last().text, "LOTMARK is already running!  Check near your Windows Start button in the Task Bar "
                                   "for a button to restore it.");
    EXPECT_EQ(prompts.last().title, "NOTICE");
    EXPECT_EQ(prompts.last().icon(), lm::vbInformation);
    lmbas::SetInstanceLockFile(QString());
}
