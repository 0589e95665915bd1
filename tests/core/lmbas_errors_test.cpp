// The program's error policy and the mailing of the error log.
#include "core_env.h"

#include "platform/db/dberror.h"
#include "platform/mailer.h"

#include <QFile>

using namespace coretest;

namespace {

class ErrorPolicy : public CoreEnv {
protected:
    void SetUp() override
    {
        CoreEnv::SetUp();
        lmbas::ShowNetworkSetup = [this] { ++networkSetups; };
        lmbas::ShowRepairScreen = [this] { ++repairs; };
        lm::setMailer(&mail);
    }
    void TearDown() override
    {
        lmbas::ShowNetworkSetup = nullptr;
        lmbas::ShowRepairScreen = nullptr;
        lm::setMailer(nullptr);
        CoreEnv::TearDown();
    }
    static lm::RuntimeError err(int number, const char* source = "Lotmark")
    {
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
    EXPECT_EQ(lm::HandleError(err(53)), lm::ErrorAnswer::Next);
}

TEST_F(ErrorPolicy, LowMemoryRetriesOnceSilentlyThenTellsAndSkips)
{
    lmbas::MemErrCount = 0;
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
    EXPECT_EQ(lmbas::Error_Policy(err(3044, "Database")), 2);
    EXPECT_EQ(networkSetups, 1);
    EXPECT_EQ(prompts.last().text, kNetworkQuestion);
    EXPECT_EQ(prompts.last().title, "Network Error");
    EXPECT_EQ(prompts.last().buttons(), lm::vbYesNo);

    prompts.answer(lm::vbNo);
    EXPECT_THROW(lmbas::Error_Policy(err(3044, "Database")), ProgramEnded);
    EXPECT_EQ(networkSetups, 1);
}

TEST_F(ErrorPolicy, DamagedDatabaseOffersTheRepair)
{
    for (int answer : {lm::vbYes, lm::vbNo}) {
        lmbas::ReturnCode = 0;
        prompts.answer(answer);
        EXPECT_EQ(lmbas::Error_Policy(err(3049, "Database")), 0);
        EXPECT_EQ(lmbas::ReturnCode, 3049);
        EXPECT_EQ(prompts.last().text, "The system has detected a potential problem with one of your databases.  "
                                       "Would you like to attempt to repair it now?");
        EXPECT_EQ(prompts.last().title, "Repair Database?");
        EXPECT_EQ(prompts.last().icon(), lm::vbQuestion);
    }
    EXPECT_EQ(repairs, 1); // only the Yes
}

TEST_F(ErrorPolicy, FailedDatabaseWriteIsLoggedAndToldInEveryMode)
{
    const QString log = dir.path() + "/Fserror.log";
    lm::setErrorKitOptions({log, false, false}); // the kit itself would not log
    for (const char* mode : {"1", "0"}) {
        set("Options", "Error Tracking", mode);
        prompts.answer(lm::vbOK);
        EXPECT_EQ(lmbas::Error_Policy(lm::DbError(3022, "duplicate values in the index")), 2);
        EXPECT_EQ(prompts.last().text, "The last change could not be saved!\r\rError 3022: duplicate values in the index");
        EXPECT_EQ(prompts.last().title, "Database Error");
    }
    EXPECT_EQ(lm::ErrorLog(log).read().size(), 2);

    // With the kit's window on, the window tells it.
    set("Options", "Error Tracking", "2");
    EXPECT_EQ(lmbas::Error_Policy(lm::DbError(3356, "in use")), 0);
    // A read that fails, and a number that only looks like the data layer's,
    // are ordinary errors.
    set("Options", "Error Tracking", "1");
    EXPECT_EQ(lmbas::Error_Policy(lm::DbError(3078, "no such table")), 2);
    EXPECT_EQ(lmbas::Error_Policy(lm::RuntimeError(3022, "x", "Lotmark")), 2);
    EXPECT_EQ(prompts.shown().size(), 2);
}

TEST_F(ErrorPolicy, ErrorLogMail)
{
    lm::setErrorKitOptions({dir.path() + "/Fserror.log", true, false});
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
    EXPECT_EQ(sent, -1);
    ASSERT_EQ(mail.messages().size(), 1);
    const lm::MailMessage& m = mail.messages().first();
    EXPECT_EQ(m.subject, "Remote Error Report From SMITH MOTORS");
    EXPECT_EQ(m.body, "It crashed");
    EXPECT_EQ(m.to, lmbas::SupportMailbox());
    EXPECT_EQ(m.attachment, dir.path() + "/Fserror.log");
    EXPECT_EQ(m.attachmentName, "fserror.log");
    EXPECT_EQ(prompts.last().text, "The message was successfully placed in you email out box!");
    EXPECT_EQ(prompts.last().title, "Email Notification");

    mail.setResult({false, {}, "no mail program"});
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    lmbas::Mail_ErrorLog("Again", sent, "SMITH MOTORS");
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(prompts.last().text, "Unable to send email at this time! Check email configuration and try again!");
    EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
}
