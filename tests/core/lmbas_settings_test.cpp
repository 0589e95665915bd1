// The options read at start, the program facts and the online account.
#include "core_env.h"

#include "core/serverlink.h"

#include "platform/appversion.h"
#include "platform/settings.h"
#include "plantedpipes.h"
#include "secondprogram.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <tuple>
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
    // The default reply leaves SecurityOn at 0, as the later tests check.
    QByteArray ownerReply = QByteArray("\xA7" "0\xA7");
};

} // namespace

TEST_F(StartSettings, EmptyStoreGivesTheDefaults)
{
    // -1 is preset so the check below shows the read really writes 0 here.
    lmbas::OptReminders = -1;
    lmbas::GetApp_Settings();
    // With an empty store the two tip options default to -1 (on), and the six flags default to 0.
    EXPECT_EQ(lmbas::OptShowTips, -1);
    EXPECT_EQ(lmbas::OptButtonTips, -1);
    for (int flag : {lmbas::OptCompanySwitching, lmbas::OptBackupPrompt, lmbas::OptTransBeep, lmbas::OptReminders,
                     lmbas::OptVINDecoder, lmbas::OptZipCodes})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(lmbas::OptFormsDrive, "a:");
    EXPECT_EQ(lmbas::OptRateBasis, 365);
    EXPECT_EQ(lmbas::SecurityOn, 0);
    // Reading the settings sends exactly one request, for the owner profile.
    ASSERT_EQ(fake.written.size(), 1);
    EXPECT_EQ(fake.written[0], QByteArray("GetOwnerProfile\xA7"));
}

TEST_F(StartSettings, FlagsAreOnOnlyForTheNumberOne)
{
    struct Case {
        const char* stored;
        int flag;
    };
    // A flag is -1 only when the stored text reads as the number 1; "1.0" and " 1 " count, while
    // "2", "-1", "0" and "yes" give 0.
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
    // The leading number is taken and rounded half to even: "365.5" gives 366 and "364.5" gives
    // 364, "abc" has no number and gives 0, and leading spaces are skipped.
    const Case cases[] = {{"360 days", 360}, {"365.5", 366}, {"364.5", 364}, {"abc", 0}, {"  360", 360}};
    for (const Case& c : cases) {
        setOption("Rate Basis", c.stored);
        // The Forms Drive option is written each round to show that it is read independently of
        // the rate basis.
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
    // A security flag that is on is stored as -1, not 1.
    EXPECT_EQ(lmbas::SecurityOn, -1);
    ownerReply = QByteArray("\xA7" "0\xA7");
    lmbas::GetApp_Settings();
    EXPECT_EQ(lmbas::SecurityOn, 0);
}

TEST(ProgramFacts, VersionAndReleaseTexts)
{
    const lm::AppVersion v = lm::appVersion();
    EXPECT_EQ(lmbas::Get_Version(), "VERSION : " + QString::number(v.major));
    // The release pads the revision to three digits, e.g. revision 7 gives "RELEASE : 007".
    EXPECT_EQ(lmbas::Get_Release(), "RELEASE : " + QString::number(v.revision).rightJustified(3, '0'));
}

TEST_F(StartSettings, DealerFactsAndSellerContact)
{
    // Each of the four values is stored under its own key in the Dealer group.
    lmbas::SaveDLR("SMITH MOTORS", "TX", "5551234567", "12");
    EXPECT_EQ(get("Dealer", "Name"), "SMITH MOTORS");
    EXPECT_EQ(get("Dealer", "State"), "TX");
    EXPECT_EQ(get("Dealer", "Phone"), "5551234567");
    EXPECT_EQ(get("Dealer", "Runs"), "12");

    const QString maker = lmbas::MyDistributor();
    // MyDistributor sets TempPath to the data folder's lm_cont.rep, and its result changes once
    // that file exists.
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

    // DEALER1 is inserted first, and that row is the one read back.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO [KPX_Server] VALUES ('DEALER1', 'C-77'), ('OTHER', 'C-1')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The database is closed before GetUserData opens the same file.
    sqlite3_close(db);
    lmbas::GetUserData(user, corp);
    EXPECT_EQ(user, "DEALER1");
    EXPECT_EQ(corp, "C-77");
}

TEST_F(StartSettings, SecondCopyIsToldAndEnds)
{
    lmbas::SetInstanceLockFile(data("lotmark.lock"));
    // The first call takes the lock and shows nothing.
    lmbas::Run_Check(); // the first copy runs on
    EXPECT_TRUE(prompts.shown().isEmpty());

    prompts.answer(lm::vbOK);
    // A second call in the same process sees the lock held, shows one NOTICE box and ends.
    EXPECT_THROW(lmbas::Run_Check(), ProgramEnded);
    EXPECT_EQ(prompts.last().text, "LOTMARK is already running!  Check near your Windows Start button in the Task Bar "
                                   "for a button to restore it.");
    EXPECT_EQ(prompts.last().title, "NOTICE");
    EXPECT_EQ(prompts.last().icon(), lm::vbInformation);
    // Clearing the lock file leaves no lock path set for later tests.
    lmbas::SetInstanceLockFile(QString());
}

namespace {

// A second copy of the program started beside the test's, a process of its
// own: its running check on the lock the test names (turn 1), its boxes
// answered OK; it reports whether the check ended it, and what it was told.
int SecondCopyStarts(lmtest::Turns& turns)
{
    // The copy records its own boxes in `notices`; `turns.next()` waits for the test's turn and
    // gives 1 when none comes.
    lmtest::SecondProgram copy(turns);
    if (!turns.next())
        return 1;
    // Argument 1 is the lock path the test passes, after the folder path at index 0.
    lmbas::SetInstanceLockFile(turns.args.value(1));
    copy.notices.answer(lm::vbOK);
    bool ended = false;
    try {
        lmbas::Run_Check();
    } catch (const lmtest::ProgramEnded&) {
        ended = true;
    }
    turns.report(QStringLiteral("ended"), ended);
    // "told" is empty when no box was shown, otherwise the last box's text.
    turns.report(QStringLiteral("told"), copy.notices.shown().isEmpty() ? QString() : copy.notices.last().text);
    copy.done();
    lmbas::SetInstanceLockFile(QString());
    return 0;
}
// The copy's entry point is registered under "second-copy" during static initialisation, so the
// test can start that program by name.
const bool secondCopyRegistered = lmtest::RegisterOtherProgram("second-copy", &SecondCopyStarts);

const char kAlreadyRunning[] =
    "LOTMARK is already running!  Check near your Windows Start button in the Task Bar for a button to restore it.";

} // namespace

// Whatever stands under the running check's lock names (the lock and the one
// beside it): a pipe, a link to nowhere, an empty file a killed start left, a
// folder someone keeps: the check neither hangs nor takes it for a running
// copy. It is told once, by its path, with the settings; the copy goes on,
// and a second copy started beside it, a program of its own, is told it is
// running and ends, also once the folder is taken away meanwhile. With both
// names held by folders no copy can be told from another: each start is told
// why and ends.
TEST_F(StartSettings, WhateverStandsAtTheRunningChecksLockTheCheckGoesOnAndTellsIt)
{
    enum class Plant { None, Pipe, Dangling, Empty, FolderInUse };
    const struct {
        const char* name;
        // `plant` is set up at the lock path and `besidePlant` at the lock path plus ".2".
        Plant plant, besidePlant;
        const char* told; // at the lock's name; empty: nothing is
        const char* toldBeside;
        bool runs; // the first copy goes on
    } cases[] = {
        {"a pipe", Plant::Pipe, Plant::None, "was a pipe, and it was taken away", "", true},
        {"a link to nowhere", Plant::Dangling, Plant::None, "was a link to nowhere, and it was taken away", "", true},
        {"an empty file a kill left", Plant::Empty, Plant::None, "", "", true},
        {"a folder holding a file", Plant::FolderInUse, Plant::None,
         "is a folder, which could not be taken away: the check goes on with ", "", true},
        {"a folder holding a file beside it", Plant::None, Plant::FolderInUse, "",
         "is a folder, which could not be taken away: the check goes on with ", true},
        {"a pipe beside it, an empty file at it", Plant::Empty, Plant::Pipe, "", "was a pipe, and it was taken away",
         true},
        {"folders holding files at both", Plant::FolderInUse, Plant::FolderInUse, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        lmtest::PlantedPipes pipes;
        const QString lock = dir.filePath(QStringLiteral("lotmark.lock"));
        // The check uses two names: the lock and this one beside it.
        const QString beside = lock + QStringLiteral(".2");
        const auto plant = [&](Plant what, const QString& at) {
            switch (what) {
            case Plant::None: break;
            case Plant::Pipe: ASSERT_TRUE(pipes.plant(at)); break;
            case Plant::Dangling: ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), at)); break;
            case Plant::Empty: {
                QFile f(at);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                // The empty file is dated a minute back; this case expects nothing to be reported
                // for it.
                ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
                break;
            }
            case Plant::FolderInUse: {
                ASSERT_TRUE(QDir().mkpath(at));
                // A file is left inside the folder, so the folder cannot be removed while it is
                // not empty.
                QFile f(QDir(at).filePath(QStringLiteral("kept")));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                break;
            }
            }
        };
        ASSERT_NO_FATAL_FAILURE(plant(c.plant, lock));
        ASSERT_NO_FATAL_FAILURE(plant(c.besidePlant, beside));
        // Reports from earlier cases are drained, so only this case's reports are read below.
        lm::TakeDamagedSettingsFiles(lmbas::AppName); // what earlier cases left
        prompts.clear();
        lmbas::SetInstanceLockFile(lock);
        // With a folder at both names, the check shows one box naming both paths and ends, reports
        // nothing in the damaged list, and leaves both folders and their files in place.
        if (!c.runs) {
            prompts.answer(lm::vbOK);
            EXPECT_THROW(lmbas::Run_Check(), ProgramEnded);
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.last().text,
                      QStringLiteral("The lock files %1 and %2 of LOTMARK's check for another running copy are a folder "
                                     "and a folder, which could not be taken away: LOTMARK cannot tell whether another "
                                     "copy of it is running, and ends.  Remove them and start LOTMARK again.")
                          .arg(lock, beside));
            EXPECT_TRUE(lm::TakeDamagedSettingsFiles(lmbas::AppName).isEmpty());
            EXPECT_TRUE(QFile::exists(QDir(lock).filePath(QStringLiteral("kept"))));
            EXPECT_TRUE(QFile::exists(QDir(beside).filePath(QStringLiteral("kept"))));
            lmbas::SetInstanceLockFile(QString());
            continue;
        }
        lmbas::Run_Check(); // goes on
        EXPECT_TRUE(prompts.shown().isEmpty());
        QList<lm::DamagedSettingsFile> told = lm::TakeDamagedSettingsFiles(lmbas::AppName);
        // For each name, the expected report text is checked, along with the other name that a
        // "goes on with" report must point to.
        for (const auto& [name, text, other] : {std::tuple{lock, c.told, beside}, std::tuple{beside, c.toldBeside, lock}}) {
            const QString at = name;
            SCOPED_TRACE(at.toStdString());
            const auto it = std::find_if(told.begin(), told.end(), [&](const auto& f) { return f.path == at; });
            if (QByteArray(text).isEmpty()) {
                EXPECT_TRUE(it == told.end());
                continue;
            }
            ASSERT_TRUE(it != told.end());
            const QString shown = lm::DamagedSettingsText(*it);
            EXPECT_TRUE(shown.contains(at + QStringLiteral(" of LOTMARK's check"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QString::fromLatin1(text))) << shown.toStdString();
            if (shown.contains(QStringLiteral("goes on with"))) {
                EXPECT_TRUE(shown.contains(QStringLiteral("goes on with %1 until it is removed.").arg(other)))
                    << shown.toStdString();
            }
            // Each matched report is removed, so the emptiness check below proves there was no
            // extra one.
            told.erase(it);
        }
        EXPECT_TRUE(told.isEmpty());

        // A second copy in this program, and one started beside it.
        prompts.answer(lm::vbOK);
        EXPECT_THROW(lmbas::Run_Check(), ProgramEnded);
        EXPECT_EQ(prompts.last().title, "NOTICE");
        EXPECT_EQ(prompts.last().text, kAlreadyRunning);
        const auto secondCopyIsToldAndEnds = [&] {
            lmtest::OtherProgram copy("second-copy", {dir.path(), lock});
            ASSERT_TRUE(copy.turn());
            EXPECT_EQ(copy.seen(QStringLiteral("ended")), "true");
            EXPECT_EQ(copy.seen(QStringLiteral("told")), kAlreadyRunning);
            EXPECT_EQ(copy.seen(QStringLiteral("notices")), "1");
            EXPECT_TRUE(copy.end());
        };
        secondCopyIsToldAndEnds();
        // A folder taken away while the first copy runs: a later copy still finds it running.
        for (const QString& name : {lock, beside}) {
            if (QFileInfo(name).isDir()) {
                EXPECT_TRUE(QFile::exists(QDir(name).filePath(QStringLiteral("kept"))));
                // After a folder is removed while the first copy runs, a new copy must still find
                // that copy running.
                ASSERT_TRUE(QDir(name).removeRecursively());
                secondCopyIsToldAndEnds();
            }
        }
        // No new report appears, so each problem was reported only on the first check.
        EXPECT_TRUE(lm::TakeDamagedSettingsFiles(lmbas::AppName).isEmpty()); // told once
        // No planted pipe was left waiting on an open that blocked.
        EXPECT_FALSE(pipes.waited());
        lmbas::SetInstanceLockFile(QString());
    }
}
