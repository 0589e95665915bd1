// The options read at start, the program facts and the online account.
#include "core_env.h"

#include "core/serverlink.h"

#include "platform/appversion.h"
#include "platform/settings.h"
#include "plantedpipes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

// Whatever stands under the running check's lock name (a pipe, a link to
// nowhere, an empty file a killed start left, a folder someone keeps): the
// check neither hangs nor takes it for a running copy. It is told once, by
// its path, with the settings; the copy goes on, and a second copy after it
// is still told and ends.
TEST_F(StartSettings, WhateverStandsAtTheRunningChecksLockTheCheckGoesOnAndTellsIt)
{
    enum class Plant { Pipe, Dangling, Empty, FolderInUse };
    const struct {
        const char* name;
        Plant plant;
        const char* told; // empty: nothing is
        bool checks; // a second copy is still told and ends
    } cases[] = {
        {"a pipe", Plant::Pipe, "was a pipe, and it was taken away", true},
        {"a link to nowhere", Plant::Dangling, "was a link to nowhere, and it was taken away", true},
        {"an empty file a kill left", Plant::Empty, "", true},
        {"a folder holding a file", Plant::FolderInUse, "is a folder, which could not be taken away", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        lmtest::PlantedPipes pipes;
        const QString lock = dir.filePath(QStringLiteral("lotmark.lock"));
        switch (c.plant) {
        case Plant::Pipe: ASSERT_TRUE(pipes.plant(lock)); break;
        case Plant::Dangling: ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), lock)); break;
        case Plant::Empty: {
            QFile f(lock);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
            break;
        }
        case Plant::FolderInUse: {
            ASSERT_TRUE(QDir().mkpath(lock));
            QFile f(QDir(lock).filePath(QStringLiteral("kept")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            break;
        }
        }
        lm::TakeDamagedSettingsFiles(lmbas::AppName); // what earlier cases left
        prompts.clear();
        lmbas::SetInstanceLockFile(lock);
        lmbas::Run_Check(); // goes on
        EXPECT_TRUE(prompts.shown().isEmpty());
        const QList<lm::DamagedSettingsFile> told = lm::TakeDamagedSettingsFiles(lmbas::AppName);
        if (QByteArray(c.told).isEmpty()) {
            EXPECT_TRUE(told.isEmpty());
        } else {
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told[0].path, lock);
            EXPECT_TRUE(lm::DamagedSettingsText(told[0]).contains(lock + QStringLiteral(" of LOTMARK's check")));
            EXPECT_TRUE(lm::DamagedSettingsText(told[0]).contains(QString::fromLatin1(c.told)))
                << lm::DamagedSettingsText(told[0]).toStdString();
        }
        if (c.checks) {
            prompts.answer(lm::vbOK);
            EXPECT_THROW(lmbas::Run_Check(), ProgramEnded);
            EXPECT_EQ(prompts.last().title, "NOTICE");
        } else {
            EXPECT_TRUE(QFile::exists(QDir(lock).filePath(QStringLiteral("kept"))));
        }
        EXPECT_FALSE(pipes.waited());
        lmbas::SetInstanceLockFile(QString());
    }
}
