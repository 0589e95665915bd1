// The program's error policy and the mailing of the error log.
#include "core_env.h"

#include "idleprogram.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/mailer.h"

#include <QFile>
#include <functional>
#include <optional>
#include <sqlite3.h>

using namespace coretest;

namespace {

// The fixture replaces the network set-up and repair screens with counters and installs a
// recording mailer, so messages are captured instead of sent. The mailer is removed before the
// base TearDown.
class ErrorPolicy : public CoreEnv {
protected:
    void SetUp() override
    {
        CoreEnv::SetUp();
        core::hooks().ShowNetworkSetup = [this] { ++networkSetups; };
        core::hooks().ShowRepairScreen = [this] { ++repairs; };
        lm::setMailer(&mail);
    }
    void TearDown() override
    {
        lm::setMailer(nullptr);
        CoreEnv::TearDown();
    }
    static lm::RuntimeError err(int number, const char* source = "Lotmark")
    {
        // The description comes from the kit for that number. A source of "Database" marks the
        // database errors in the tests below.
        return lm::RuntimeError(number, lm::DescriptionOf(number), source);
    }

    int networkSetups = 0;
    int repairs = 0;
    lm::RecordingMailer mail;
};

const QString kNetworkQuestion = QStringLiteral(
    "The system is unable to locate your database over your network!  Make sure that the Host computer is running "
    "and that your computer is mapped to the Host!\r\rDo you wish to try to locate the database now?");

} // namespace

TEST_F(ErrorPolicy, CommonErrorsFollowTheTrackingMode)
{
    struct Case {
        const char* mode; // nullptr: nothing stored
        int answer;
    };
    // Every mode except "2", including none stored and the unknown "3", answers 2 for 53, 13 and
    // 3078. Mode "2" answers 0, and no case shows a box.
    const Case cases[] = {{nullptr, 2}, {"1", 2}, {"2", 0}, {"0", 2}, {"3", 2}};
    for (const Case& c : cases) {
        if (c.mode)
            set("Options", "Error Tracking", c.mode);
        for (int number : {53, 13, 3078})
            EXPECT_EQ(lmbas::Error_Policy(err(number)), c.answer) << (c.mode ? c.mode : "default") << " " << number;
    }
    EXPECT_TRUE(prompts.shown().isEmpty());

    // Installed in the kit: the default mode skips the statement.
    lmbas::InstallErrorPolicy();
    set("Options", "Error Tracking", "1");
    // In mode 1, the policy's answer reaches HandleError as ErrorAnswer::Next.
    EXPECT_EQ(lm::HandleError(err(53)), lm::ErrorAnswer::Next);
}

TEST_F(ErrorPolicy, LowMemoryRetriesOnceSilentlyThenTellsAndSkips)
{
    // MemErrCount is global, so it is reset to make this the first low-memory error.
    lmbas::MemErrCount = 0;
    // The first error 7 returns 1 with no box. The second shows the box, returns 2 and leaves the
    // count at 2.
    EXPECT_EQ(lmbas::Error_Policy(err(7)), 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
    prompts.answer(lm::vbOK);
    EXPECT_EQ(lmbas::Error_Policy(err(7)), 2);
    EXPECT_EQ(lmbas::MemErrCount, 2);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text, "Could not process last request due to low memory resources.\r\r"
                                   "Unloading any unnecessary applications and try again!");
    EXPECT_EQ(prompts.last().title, "Low Memory Resources");
    EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
}

TEST_F(ErrorPolicy, DatabaseNotFoundOffersTheNetworkSetup)
{
    prompts.answer(lm::vbYes);
    // Yes opens the set-up once and the policy returns 2.
    EXPECT_EQ(lmbas::Error_Policy(err(3044, "Database")), 2);
    EXPECT_EQ(networkSetups, 1);
    EXPECT_EQ(prompts.last().text, kNetworkQuestion);
    EXPECT_EQ(prompts.last().title, "Network Error");
    EXPECT_EQ(prompts.last().buttons(), lm::vbYesNo);

    prompts.answer(lm::vbNo);
    // No ends the program by throwing, without opening the set-up again.
    EXPECT_THROW(lmbas::Error_Policy(err(3044, "Database")), ProgramEnded);
    EXPECT_EQ(networkSetups, 1);
}

TEST_F(ErrorPolicy, DamagedDatabaseOffersTheRepair)
{
    for (int answer : {lm::vbYes, lm::vbNo}) {
        lmbas::ReturnCode = 0;
        prompts.answer(answer);
        // Either answer returns 0 and sets ReturnCode to 3049.
        EXPECT_EQ(lmbas::Error_Policy(err(3049, "Database")), 0);
        EXPECT_EQ(lmbas::ReturnCode, 3049);
        EXPECT_EQ(prompts.last().text, "The system has detected a potential problem with one of your databases.  "
                                       "Would you like to attempt to repair it now?");
        EXPECT_EQ(prompts.last().title, "Repair Database?");
        EXPECT_EQ(prompts.last().icon(), lm::vbQuestion);
    }
    EXPECT_EQ(repairs, 1); // only the Yes

    // Without a repair screen nothing is offered and no screen is closed.
    core::hooks().ShowRepairScreen = nullptr;
    lmbas::ReturnCode = 0;
    const qsizetype shown = prompts.shown().size();
    // With no repair hook, there is no box and ReturnCode keeps its 0.
    EXPECT_EQ(lmbas::Error_Policy(err(3049, "Database")), 0);
    EXPECT_EQ(prompts.shown().size(), shown);
    EXPECT_EQ(lmbas::ReturnCode, 0);
}

// A file another program holds (3356) is a failed save only when a change met
// it: a compaction refused or a read kept waiting saved nothing.
TEST_F(ErrorPolicy, FileInUseIsToldAsAFailedSaveOnlyWhenAChangeMetIt)
{
    const QString path = dir.path() + "/lotmark.mdb";
    const lm::DatabasePtr db = lm::Database::open(path, lm::Database::OpenMode::Create);
    db->execute("CREATE TABLE [Rows] ([ID] INTEGER PRIMARY KEY, [Text] TEXT)");
    // A busy timeout of 0 makes a locked file fail at once instead of waiting.
    db->setBusyTimeout(0);
    // Returns the DbError the statement throws, or nothing if it succeeds. Other exception types
    // pass through.
    const auto caught = [](const std::function<void()>& statement) -> std::optional<lm::DbError> {
        try {
            statement();
        } catch (const lm::DbError& e) {
            return e;
        }
        return std::nullopt;
    };

    std::optional<lm::DbError> refused;
    {
        lmtest::IdleProgram other(path);
        ASSERT_TRUE(other.holding());
        // The idle program holds the file while sole use is demanded, and the block releases it
        // before the next step.
        refused = caught([&] { db->requireSoleUse(); });
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // An exclusive transaction on a separate connection makes both the read and the write below
    // meet a locked file. It is rolled back once both errors are caught.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::optional<lm::DbError> read = caught([&] { db->execute("SELECT count(*) FROM [Rows]"); });
    const std::optional<lm::DbError> write = caught([&] { db->execute("INSERT INTO [Rows] ([Text]) VALUES ('x')"); });
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    struct Case {
        const char* what;
        // Held by reference; the optionals are locals that outlive the loop.
        const std::optional<lm::DbError>& error;
        bool told;
    };
    const Case cases[] = {{"refused sole use", refused, false}, {"read", read, false}, {"write", write, true}};
    set("Options", "Error Tracking", "1");
    for (const Case& c : cases) {
        ASSERT_TRUE(c.error.has_value()) << c.what;
        EXPECT_EQ(c.error->number(), 3356) << c.what;
        const qsizetype before = prompts.shown().size();
        if (c.told)
            prompts.answer(lm::vbOK);
        // All three carry 3356 and get 2 in mode 1, but only the write shows a box, answered with
        // OK.
        EXPECT_EQ(lmbas::Error_Policy(*c.error), 2) << c.what;
        EXPECT_EQ(prompts.shown().size(), before + (c.told ? 1 : 0)) << c.what;
        if (c.told) {
            EXPECT_EQ(prompts.last().title, "Database Error");
        }
    }
}

TEST_F(ErrorPolicy, FailedDatabaseWriteIsLoggedAndToldInEveryMode)
{
    // The log in the fixture folder collects what Error_Policy itself writes.
    const QString log = dir.path() + "/Fserror.log";
    lm::setErrorKitOptions({log, false, false}); // the kit itself would not log
    for (const char* mode : {"1", "0"}) {
        set("Options", "Error Tracking", mode);
        prompts.answer(lm::vbOK);
        // In modes 1 and 0, a failed write shows its number and message and returns 2, leaving one
        // log entry per mode.
        EXPECT_EQ(lmbas::Error_Policy(lm::DbError(3022, "duplicate values in the index")), 2);
        EXPECT_EQ(prompts.last().text, "The last change could not be saved!\r\rError 3022: duplicate values in the index");
        EXPECT_EQ(prompts.last().title, "Database Error");
    }
    EXPECT_EQ(lm::ErrorLog(log).read().size(), 2);

    // With the kit's window on, the window tells it.
    set("Options", "Error Tracking", "2");
    // Mode 2 returns 0 with no box, leaving the telling to the kit's window.
    EXPECT_EQ(lmbas::Error_Policy(lm::DbError(3356, "in use")), 0);
    // A read that fails, and a number that only looks like the data layer's,
    // are ordinary errors.
    set("Options", "Error Tracking", "1");
    EXPECT_EQ(lmbas::Error_Policy(lm::DbError(3078, "no such table")), 2);
    EXPECT_EQ(lmbas::Error_Policy(lm::RuntimeError(3022, "x", "Lotmark")), 2);
    // Neither error above added a box; the two shown came from the write loop.
    EXPECT_EQ(prompts.shown().size(), 2);
}

// A move a form refused has been told by the form's box: the statement is
// skipped without a word, even where the error window would show errors.
TEST_F(ErrorPolicy, AMoveTheFormRefusedIsPassedOverInEveryMode)
{
    for (const char* mode : {"0", "1", "2"}) {
        set("Options", "Error Tracking", mode);
        // dbErrCancelled gets 2 with no box, even in mode 2, where other errors get 0.
        EXPECT_EQ(lmbas::Error_Policy(lm::DbError(lm::dbErrCancelled, "cancelled")), 2) << mode;
    }
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(ErrorPolicy, ErrorLogMail)
{
    lm::setErrorKitOptions({dir.path() + "/Fserror.log", true, false});
    // Starting at 7 shows that a No resets the count to 0.
    int sent = 7;
    prompts.answer(lm::vbNo);
    lmbas::Mail_ErrorLog("It crashed", sent, "SMITH MOTORS");
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(mail.messages().isEmpty());
    EXPECT_EQ(prompts.last().text, "To use this feature you must have Email access on this PC.  If you use AOL "
                                   "(America On Line), you must log on to your service before proceeding!\r\r"
                                   "Click 'Yes' to proceed or 'No' to cancel ...");
    EXPECT_EQ(prompts.last().title, "Email Instructions");

    prompts.answer(lm::vbYes).answer(lm::vbOK);
    lmbas::Mail_ErrorLog("It crashed", sent, "SMITH MOTORS");
    // Yes and then OK queue one message, and sent becomes -1.
    EXPECT_EQ(sent, -1);
    ASSERT_EQ(mail.messages().size(), 1);
    const lm::MailMessage& m = mail.messages().first();
    EXPECT_EQ(m.subject, "Remote Error Report From SMITH MOTORS");
    EXPECT_EQ(m.body, "It crashed");
    EXPECT_EQ(m.to, lmbas::SupportMailbox());
    EXPECT_EQ(m.attachment, dir.path() + "/Fserror.log");
    // The attachment is named in lower case whatever the log file's own case.
    EXPECT_EQ(m.attachmentName, "fserror.log");
    EXPECT_EQ(prompts.last().text, "The message was successfully placed in you email out box!");
    EXPECT_EQ(prompts.last().title, "Email Notification");

    // A link planted under the log's name sends nothing of what it points at.
    ASSERT_TRUE(QFile::link(dir.path() + "/private.txt", dir.path() + "/Fserror.log"));
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    lmbas::Mail_ErrorLog("It crashed", sent, "SMITH MOTORS");
    // The message still goes out; only the attachment is dropped.
    ASSERT_EQ(mail.messages().size(), 2);
    EXPECT_EQ(mail.messages().last().attachment, QString());

    // A failed send puts sent back to 0 and shows a warning box.
    mail.setResult({false, {}, "no mail program"});
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    lmbas::Mail_ErrorLog("Again", sent, "SMITH MOTORS");
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(prompts.last().text, "Unable to send email at this time! Check email configuration and try again!");
    EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
}
