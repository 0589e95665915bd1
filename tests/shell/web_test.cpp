// The calls to the maker's online services against a small service of the
// test's own on 127.0.0.1, and the screens that use them.

#include "core/folders.h"
#include "core/webcall.h"
#include "shell_env.h"

#include "shell/email.h"
#include "screenshot.h"
#include "soapservice.h"
#include "streamservice.h"
#include "shell/prefs.h"
#include "shell/prefs_rules.h"
#include "shell/setup.h"
#include "shell/svrmsg.h"
#include "shell/tcp.h"
#include "shell/updates.h"

#include "platform/appversion.h"
#include "platform/db/database.h"
#include "platform/files.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace shelltest;
namespace web = core::web;

namespace {

using lmtest::SoapService;

// Wraps the fields, in order, in a SOAP response element named "m:" + method + "Response". For
// example, "SendLog" becomes m:SendLogResponse.
QByteArray Reply(const char* method, const QList<std::pair<const char*, QByteArray>>& fields)
{
    return lmtest::SoapReply("m:" + QByteArray(method) + "Response", fields);
}

// Each test talks to its own local SoapService. It records every request and answers from a queue.
class WebTest : public ShellEnv {
protected:
    void SetUp() override
    {
        // The base setup runs first, then the shared values load before any screen is opened.
        ShellEnv::SetUp();
        shell::LoadShared();
        set("Messages", "2", QStringLiteral("1")); // the Internet notice is not shown again
        set("Options", "SVR Tech", service.url("SVRTech.asp"));
        set("Options", "SVR Support", service.url("SVRSupport.asp"));
        set("Options", "SVR New Account", service.url("SVRAddUser.asp"));
        set("Options", "SVR Updates", service.url("SVRUpdates.asp"));
        set("Options", "SVR Timeout", QStringLiteral("1"));
        // Delete then insert leaves exactly one account row. The ticket and updater tests expect
        // its name ("A & B MOTORS") and corporate ID ("0000000042") in what they send.
        auto db = lm::Database::open(lmbas::MainDBPath);
        db->execute(QStringLiteral("Delete From [KPX_Server]"));
        db->execute(QStringLiteral("Insert Into [KPX_Server] ([CorpID], [UserName]) Values ('0000000042', 'A & B MOTORS')"));
    }
    // Answers are used in the order queued. The retry test queues two, and the first request gets
    // the first.
    void answer(const QByteArray& body, int status = 200) { service.answers << SoapService::Answer{body, status}; }
    frmTcp* tcp() { return lm::Form<frmTcp>(); }

    // Requests are appended to service.requests in arrival order, with request line, headers and
    // body.
    SoapService service;
};

// A successful ticket reply: empty ServerERROR, number 0. The escaped entities in ServerMSG must
// come back decoded, as "Ticket 7 received & queued <ok>". Its EndUserMSG is what a submitted
// ticket stores as the "Server Message" setting.
const QByteArray kTicketOk = Reply("SupportTicket", {{"ServerMSG", "Ticket 7 received &amp; queued &lt;ok&gt;"},
                                                      {"ServerERROR", ""},
                                                      {"ServerERRORNum", "0"},
                                                      {"EndUserMSG", "We called you back."}});

} // namespace

// Each call sends a fixed SOAP envelope to its own page. Values fill the elements in order. "&" in
// a value goes out as "+", while "<", ">" and '"' become entities. So "</Message><Evil>" cannot
// end the Message element early. Headers are Content-Type text/xml and SOAPMethodName
// "namespace#method".
TEST_F(WebTest, EachCallPostsItsEnvelopeWithMarkupEscapedAndReadsItsFields)
{
    // The running version fills the AppVersion element of the ticket and update-check envelopes.
    const QString version = web::AppVersion();
    struct Case {
        web::Call call;
        const char* page;
        QStringList values;
        QByteArray body;
        QByteArray soapMethod;
        QByteArray reply;
        const char* readField;
        const char* readValue;
    } cases[] = {
        {web::Call::SendErrorLog, "SVRTech.asp", {"A&B", "42", "x < y > \"z\""},
         "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\"><SOAP:Header></SOAP:Header><SOAP:Body>"
         "<m:SendLog xmlns:m=\"urn:myserver/soap:Error\"><UserName>A+B</UserName><UserID>42</UserID>"
         "<ErrorLOG>x &lt; y &gt; &quot;z&quot;</ErrorLOG></m:SendLog></SOAP:Body></SOAP:Envelope>",
         "urn:myserver/soap:Log#SendLog",
         Reply("SendLog", {{"ServerMSG", "Got it"}, {"ServerERROR", ""}, {"ServerERRORNum", ""}}), "ServerMSG", "Got it"},
        {web::Call::SubmitTicket, "SVRSupport.asp", {"U", "1", "</Message><Evil>", version},
         "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\"><SOAP:Header></SOAP:Header><SOAP:Body>"
         "<m:SupportTicket xmlns:m=\"urn:myserver/soap:Support\"><UserName>U</UserName><UserID>1</UserID>"
         "<Message>&lt;/Message&gt;&lt;Evil&gt;</Message><AppVersion>" + version.toUtf8() + "</AppVersion>"
         "</m:SupportTicket></SOAP:Body></SOAP:Envelope>",
         "urn:myserver/soap:Support#SupportTicket", kTicketOk, "ServerMSG", "Ticket 7 received & queued <ok>"},
        {web::Call::SetupAccount, "SVRAddUser.asp", {"N", "1 Main", "Ozark", "MO", "65721", "417-555-0100", "Sam", "LOTMARK"},
         "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\"><SOAP:Header></SOAP:Header><SOAP:Body>"
         "<m:NewAccount xmlns:m=\"urn:myserver/soap:AccountSetup\"><UserName>N</UserName><Address>1 Main</Address>"
         "<City>Ozark</City><State>MO</State><ZipCode>65721</ZipCode><Phone>417-555-0100</Phone><Contact>Sam</Contact>"
         "<AppName>LOTMARK</AppName></m:NewAccount></SOAP:Body></SOAP:Envelope>",
         "urn:myserver/soap:AccountSetup#NewAccount",
         Reply("NewAccount", {{"CorpID", "77"}, {"ServerMSG", "m"}, {"ServerERROR", ""}, {"ServerERRORNum", "0"}}),
         "CorpID", "77"},
        {web::Call::CheckUpdates, "SVRUpdates.asp", {"", "", version},
         "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\"><SOAP:Header></SOAP:Header><SOAP:Body>"
         "<m:VersionCheck xmlns:m=\"urn:myserver/soap:Support\"><UserName></UserName><UserID></UserID>"
         "<AppVersion>" + version.toUtf8() + "</AppVersion></m:VersionCheck></SOAP:Body></SOAP:Envelope>",
         "urn:myserver/soap:Support#VersionCheck",
         Reply("VersionCheck", {{"ProdVersion", "9.001"}, {"ProdNotes", "*a"}, {"ServerERROR", ""}, {"ServerERRORNum", "0"}}),
         "ProdVersion", "9.001"},
    };
    // Each case queues its reply and makes its call. takeLast removes the request, so the next
    // case checks only its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        answer(c.reply);
        // Exchange returns the reply's fields by element name, with entities decoded.
        const auto fields = web::Exchange(c.call, c.values);
        ASSERT_FALSE(service.requests.isEmpty());
        const auto& r = service.requests.takeLast();
        // The page name becomes the request path after "/".
        EXPECT_EQ(r.requestLine(), "POST /" + QByteArray(c.page) + " HTTP/1.1");
        EXPECT_EQ(r.header("Content-Type"), "text/xml");
        EXPECT_EQ(r.header("SOAPMethodName"), c.soapMethod);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(fields.value(QString::fromLatin1(c.readField)), QString::fromUtf8(c.readValue));
    }
}

// Whatever is not a well-formed service reply fails the same way: an HTML error page, an empty
// body, a reply without ServerERROR, bytes that are not XML, or no answer in time. Each throws
// RuntimeError number 91 rather than returning partial fields.
TEST_F(WebTest, AnswersThatAreNotTheServicesAreALocalError)
{
    struct Case {
        const char* what;
        SoapService::Answer answer;
    } cases[] = {
        {"an HTML error page", {"<html><body>Internal error</body></html>", 500}},
        {"an empty page", {"", 200}},
        {"a field missing", {Reply("SupportTicket", {{"ServerMSG", "x"}, {"ServerERRORNum", "0"}}), 200}},
        {"garbage", {"\x01\x02 not xml <<<", 200}},
        {"no answer within the time-out", {{}, 200, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.answers << c.answer;
        try {
            web::Exchange(web::Call::SubmitTicket, {"u", "1", "m", "5.000"});
            // ADD_FAILURE records the miss but lets the loop try the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const lm::RuntimeError& e) {
            EXPECT_EQ(e.number(), 91);
        }
    }
    set("Options", "SVR Support", QStringLiteral("file:///etc/passwd"));
    // A file: URL also throws, even with an empty value list.
    EXPECT_THROW(web::Exchange(web::Call::SubmitTicket, {}), lm::RuntimeError);
}

TEST_F(WebTest, AReplyOverFourMegabytesIsRefusedWithoutBeingHeld)
{
    // A whole SOAP answer of 5 MB: the update check's Local Error box, nothing stored.
    set("Settings", "UpdateVersion", QStringLiteral("1.000"));
    // A SOAP reply of about 5 MB, over the 4 MB cap.
    answer(Reply("VersionCheck", {{"ProdVersion", "9.999"}, {"ProdNotes", QByteArray(5 * 1024 * 1024, 'n')},
                                  {"ServerERROR", ""}, {"ServerERRORNum", "0"}}));
    prompts.answer(lm::vbCancel);
    // The update check shows its single Local Error box, numbered 12152. UpdateVersion keeps
    // "1.000", so nothing from the oversized reply was stored.
    tcp()->CheckUpdates();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Local Error"));
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Error#  12152\r\rThe service sent a reply larger than 4 MB; it was not read."));
    EXPECT_EQ(get("Settings", "UpdateVersion"), QStringLiteral("1.000"));

    // A chunked reply that would run to 1 GB is cut off at the cap; memory stays near it.
    lmtest::ChunkedService endless(qint64(1) << 30);
    set("Options", "SVR Updates", endless.url("/SVRUpdates.asp"));
    set("Options", "SVR Timeout", QStringLiteral("20"));
    // Stays 0 if Exchange returns without throwing, which then fails the check below.
    int number = 0;
    // PeakGrowthKb measures the peak memory growth while the lambda runs. The service would stream
    // 1 GiB (1 << 30 bytes) in chunks.
    const qint64 grownKb = lmtest::PeakGrowthKb([&number] {
        try {
            web::Exchange(web::Call::CheckUpdates, {"u", "1", "5.000"});
        } catch (const lm::RuntimeError& e) {
            number = e.number();
        }
    });
    // Reading stops at the cap. Memory grows by less than 24 MiB (24 * 1024 KB), and the service
    // gets to send under 64 MiB (64 << 20 bytes) before the client stops reading.
    EXPECT_EQ(number, web::kReplyTooLarge);
    EXPECT_LT(grownKb, 24 * 1024);
    EXPECT_LT(endless.sent(), qint64(64) << 20);
}

TEST_F(WebTest, ATicketIsSentOnceTakenAndRetriedWithTheSameTextAfterARefusal)
{
    // The first reply is a refusal: ServerERRORNum 3, "Busy". It shows as a Server Error box with
    // the text "Error# 3\r\rBusy".
    answer(Reply("SupportTicket", {{"ServerMSG", ""}, {"ServerERROR", "Busy"}, {"ServerERRORNum", "3"}, {"EndUserMSG", " "}}));
    answer(kTicketOk);
    // Retry answers the error box, and OK answers the message box after the second reply.
    prompts.answer(lm::vbRetry).answer(lm::vbOK);
    QString description = QStringLiteral("Prints & stops");
    // The description is passed so it can be changed. On success it is cleared, as the check below
    // shows.
    tcp()->SubmitTicket(description, QStringLiteral("417-555-0100"), QStringLiteral("SAM"), QStringLiteral("s@x.com"));
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("Error# 3\r\rBusy"));
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("Server Error"));
    EXPECT_EQ(prompts.shown()[1].text, QStringLiteral("Ticket 7 received & queued <ok>"));
    EXPECT_EQ(prompts.shown()[1].title, QStringLiteral("Server Message"));
    EXPECT_EQ(description, QString());
    ASSERT_EQ(service.requests.size(), 2);
    // The retry resends the identical body, built once from the caller's texts.
    EXPECT_EQ(service.requests[0].body, service.requests[1].body);
    // The account's name goes out with its "&" as "+".
    EXPECT_TRUE(service.requests[1].body.contains("<UserName>A + B MOTORS</UserName><UserID>0000000042</UserID>"));
    // The message begins with a contact line of name, phone and e-mail, then CRLF. The description
    // follows, with "&" sent as "+".
    EXPECT_TRUE(service.requests[1].body.contains(
        "<Message>Contact SAM - 417-555-0100 or s@x.com - about the following...\r\nPrints + stops</Message>"));
    // EndUserMSG from the accepted reply is kept as the "Server Message" setting.
    EXPECT_EQ(get("Settings", "Server Message"), QStringLiteral("We called you back."));
}

// With no answer the ticket is not sent, and Cancel on the Local Error box ends the attempt. The
// caller's description and the "Server Message" setting stay as they were.
TEST_F(WebTest, AFailedExchangeKeepsTheCallersTextsAndCancelEndsIt)
{
    service.answers << SoapService::Answer{{}, 200, true};
    prompts.answer(lm::vbCancel);
    QString description = QStringLiteral("Help");
    tcp()->SubmitTicket(description, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
    EXPECT_EQ(description, QStringLiteral("Help"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Local Error"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Unable to connect to remote server!  Please make sure you have an "
                                                  "active Internet connection and try again!"));
    EXPECT_EQ(get("Settings", "Server Message"), QString());
}

// Every CRLF, CR or LF becomes one space, in the caller's string too. So "one\r\ntwo" gives "one
// two", not two spaces. A non-numeric ServerERRORNum ("x") still shows ServerMSG.
TEST_F(WebTest, TheErrorLogGoesOutAsOneLine)
{
    answer(Reply("SendLog", {{"ServerMSG", "Log received"}, {"ServerERROR", ""}, {"ServerERRORNum", "x"}}));
    prompts.answer(lm::vbOK);
    QString log = QStringLiteral("one\r\ntwo\rthree\nfour");
    tcp()->SendErrorLog(log);
    EXPECT_EQ(log, QStringLiteral("one two three four"));
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_TRUE(service.requests[0].body.contains("<ErrorLOG>one two three four</ErrorLOG>"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Log received"));
}

TEST_F(WebTest, TheUpdateCheckStoresTheAnnouncedVersionAndComparesItAsANumber)
{
    const lm::AppVersion v = lm::appVersion();
    const QString running = web::AppVersion();
    // The announced version is ten majors ahead. For a running major of 5, "15.001" sorts before
    // "5…" as text ('1' < '5'), so only a numeric comparison finds it newer.
    const QString newer = QString::number(v.major + 10) + QStringLiteral(".001"); // sorts first as text
    struct Case {
        QString announced;
        bool noUpdateBox;
        bool notice;
    } cases[] = {{running, true, false}, {newer, false, true}, {QString(), true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced.toStdString());
        prompts.clear();
        answer(Reply("VersionCheck", {{"ProdVersion", c.announced.toUtf8()}, {"ProdNotes", "*Faster|internal"},
                                      {"ServerERROR", ""}, {"ServerERRORNum", "0"}}));
        // Only the cases with a no-update box queue an answer for it.
        if (c.noUpdateBox)
            prompts.answer(lm::vbOK);
        bool noticeShown = false;
        // While notice is in scope, opening frmUpdates runs the lambda, which records that the
        // notice was asked for.
        shell::ScopedScreen notice(QStringLiteral("frmUpdates"), [&] { noticeShown = true; });
        ASSERT_TRUE(shell::OpenScreen(QStringLiteral("CheckUpdates")));
        // The announced version and notes are stored whatever the outcome, even when the version
        // is empty.
        EXPECT_EQ(get("Settings", "UpdateVersion"), c.announced);
        EXPECT_EQ(get("Settings", "UpdateNotes"), QStringLiteral("*Faster|internal"));
        EXPECT_EQ(noticeShown, c.notice);
        EXPECT_EQ(prompts.messages().contains(QStringLiteral(
                      "No update is required at this time!\r\nYou have the most current version of the software!")),
                  c.noUpdateBox);
    }
}

TEST_F(WebTest, TheUpdateNoticeStartsTheUpdaterOrWaitsForANewerVersion)
{
    // Text after "|" is dropped, and a blank line goes before each later "*" item. An empty text
    // stays empty.
    EXPECT_EQ(frmUpdates::NotesText(QStringLiteral("*One*Two|remark")), QStringLiteral("*One\r\n\r\n*Two"));
    EXPECT_EQ(frmUpdates::NotesText(QString()), QString());

    // Not installed: the notice says so and the program keeps running.
    QTemporaryDir program;
    // An empty temporary folder as the binary folder leaves no updater. OK then shows the Update
    // Notification box and starts nothing.
    lmbas::SetBinaryFolder(program.path()); // the updater is found beside the binary
    prompts.answer(lm::vbOK);
    auto* notice = lm::Form<frmUpdates>();
    notice->OKButton->click();
    EXPECT_TRUE(launches.starts().isEmpty());
    EXPECT_EQ(prompts.last().title, QStringLiteral("Update Notification"));

    // Installed: started with the one argument, no shell.
    QFile updater(frmUpdates::UpdaterPath());
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.close();
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    notice->OKButton->click();
    ASSERT_EQ(launches.starts().size(), 1);
    EXPECT_EQ(launches.starts()[0].program, frmUpdates::UpdaterPath());
    // The single argument is the account's name and corporate ID joined by "|", taken from the
    // KPX_Server row.
    EXPECT_EQ(launches.starts()[0].args, QStringList{QStringLiteral("A & B MOTORS|0000000042")});
    EXPECT_FALSE(lm::IsLoaded<frmUpdates>());

    // Remind Me Later: the running version is stored, so the same announcement brings no notice.
    set("Settings", "UpdateVersion", QStringLiteral("999.001"));
    lm::Form<frmUpdates>()->CancelButton->click();
    EXPECT_EQ(get("Settings", "UpdateVersion"), web::AppVersion());
    EXPECT_FALSE(lm::IsLoaded<frmUpdates>());
    lmbas::SetBinaryFolder(QString());
}

TEST_F(WebTest, TheSupportTicketKeepsItsTextsAndTellsAnUnsentMessage)
{
    set("Options", "Support MSG", QStringLiteral("Old problem"));
    // Shown so that isVisible reflects the label's own state. The message box is filled from
    // "Support MSG", and the not-sent label is visible while that text is non-empty.
    auto* f = lm::Form<frmEmail>();
    f->show();
    EXPECT_EQ(f->Text(0), QStringLiteral("Old problem"));
    EXPECT_TRUE(f->labNotSent->isVisible());
    EXPECT_FALSE(f->Text(2).isEmpty()); // the company's phone

    // The highest blank box takes the focus.
    f->SetText(1, QString());
    // Boxes 1 and 3 are left blank. Submit names the missing fields, and the focus lands on box 3.
    f->SetText(3, QString());
    prompts.answer(lm::vbOK);
    f->cmdSubmit->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Please fill in all the fields!"));
    EXPECT_EQ(f->focusWidget(), f->txtMsg(3));

    f->SetText(1, QStringLiteral("SAM"));
    f->SetText(3, QStringLiteral("sam@example.com"));
    answer(kTicketOk);
    prompts.answer(lm::vbOK);
    // A successful submit clears the message box and hides the not-sent label.
    f->cmdSubmit->click();
    EXPECT_EQ(f->Text(0), QString());
    EXPECT_FALSE(f->labNotSent->isVisible());
    f->SetText(0, QStringLiteral("New one"));
    // Done with unsent text asks about the pending message. No still stores the text and the
    // contact for the next time.
    prompts.answer(lm::vbNo);
    f->cmdDone->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Pending Message"));
    EXPECT_EQ(get("Options", "Support MSG"), QString("New one"));
    EXPECT_EQ(get("Options", "Support Contact"), QStringLiteral("SAM"));
}

TEST_F(WebTest, ThePhoneShowsWithDashesOnlyWhenStoredAsTenDigits)
{
    // Only exactly ten digits get dashes, 3-3-4. Any other form, and an empty text, comes back
    // unchanged.
    EXPECT_EQ(frmEmail::PhoneText(QStringLiteral("4175550100")), QStringLiteral("417-555-0100"));
    EXPECT_EQ(frmEmail::PhoneText(QStringLiteral("(417) 555-0100")), QStringLiteral("(417) 555-0100"));
    EXPECT_EQ(frmEmail::PhoneText(QString()), QString());
}

TEST_F(WebTest, TheAccountScreenSavesTheRowAndStoresTheCorporateId)
{
    auto db = lm::Database::open(lmbas::MainDBPath);
    db->execute(QStringLiteral("Delete From [KPX_Server]"));
    auto* f = lm::Form<frmSetup>();
    // Opening the screen with an empty table leaves a row whose CorpID reads "0".
    EXPECT_EQ(db->scalar(QStringLiteral("Select [CorpID] From [KPX_Server]")).toString(), QStringLiteral("0"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("New Account Setup"));
    EXPECT_EQ(f->cmdSubmit->text(), QStringLiteral("&Submit"));

    struct Missing {
        QStringList texts;
        int box;
    } cases[] = {
        {{"", "a", "c", "s", "z", "555-555-5555", "p"}, 0},
        {{"n", "a", "c", "s", "z", "5555555555", "p"}, 5},
        {{"n", "a", "c", "s", "z", "(555) 555-5555", "p"}, 5},
        {{"n", "a", "c", "s", "z", "555-555-5555", " "}, 6},
        {{"n", "a", "c", "s", "z", "555-555-5555", "p"}, -1},
    };
    for (const Missing& m : cases)
        EXPECT_EQ(frmSetup::FirstMissing(m.texts).box, m.box) << m.texts.join(',').toStdString();

    f->txtName->setText(QStringLiteral("OZARK MOTORS"));
    f->txtAddress->setText(QStringLiteral("1 MAIN"));
    f->txtCity->setText(QStringLiteral("OZARK"));
    f->txtState->setText(QStringLiteral("MO"));
    f->txtZip->setText(QStringLiteral("65721"));
    f->txtPhone->setText(QStringLiteral("417-555-0100"));
    f->txtContact->setText(QStringLiteral("SAM"));
    answer(Reply("NewAccount", {{"CorpID", "0000001234"}, {"ServerMSG", "Welcome"}, {"ServerERROR", ""},
                                {"ServerERRORNum", "0"}}));
    prompts.answer(lm::vbOK);
    // Submit sends the account, shows the returned ID, and turns the button into &Done under a new
    // title. A second click saves the row and unloads the screen.
    f->cmdSubmit->click();
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_TRUE(service.requests[0].body.contains("<UserName>OZARK MOTORS</UserName>"));
    EXPECT_EQ(f->txtCorpID->text(), QStringLiteral("0000001234"));
    EXPECT_EQ(f->cmdSubmit->text(), QStringLiteral("&Done"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Account Setup"));
    f->cmdSubmit->click();
    EXPECT_FALSE(lm::IsLoaded<frmSetup>());
    EXPECT_EQ(db->scalar(QStringLiteral("Select [CorpID] || '/' || [UserName] From [KPX_Server]")).toString(),
              QStringLiteral("0000001234/OZARK MOTORS"));

    // A typed ID is kept as ten digits.
    prompts.input(QStringLiteral("1234"));
    // An ID typed at the prompt is zero-padded to ten digits: "1234" becomes "0000001234".
    lm::Form<frmSetup>()->txtCorpID_GotFocus();
    EXPECT_EQ(lm::Form<frmSetup>()->txtCorpID->text(), QStringLiteral("0000001234"));
}

TEST_F(WebTest, TheServerMessageIsShownOnceThenAsTheLastMessage)
{
    set("Settings", "Server Message", QStringLiteral("Your forms shipped."));
    auto* v = lm::Form<frmSvrMsg>();
    EXPECT_EQ(v->rtbMessage->toPlainText(), QStringLiteral("Your forms shipped."));
    v->rtbMessage->setPlainText(QStringLiteral("Your forms shipped. (noted)"));
    // Closing clears the setting, so the message is offered once. Reopening still shows the last
    // text, edits included.
    v->SSCommand1->click();
    EXPECT_EQ(get("Settings", "Server Message"), QString());
    EXPECT_EQ(lm::Form<frmSvrMsg>()->rtbMessage->toPlainText(), QStringLiteral("Your forms shipped. (noted)"));
}

TEST_F(WebTest, PreferencesSendTheCondensedErrorLog)
{
    QTemporaryDir program;
    // An empty temporary folder as the data folder has no error log yet.
    lmbas::SetOwnDataFolder(program.path());
    auto* pref = lm::Form<frmPref>();
    prompts.answer(lm::vbOK);
    pref->cmdLogSend->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("No Error Log File Was Found!"));

    // Only the dated block and its procedure line are sent, prefixed "Error Block:  ". The "noise"
    // line is left out.
    ASSERT_TRUE(lm::WriteLatin1Lines(shell::prefs::ErrorLogPath(), {QStringLiteral("12/01/2026 10:00:00 AM"),
                                                              QStringLiteral("Procedure: Get_Tax"),
                                                              QStringLiteral("noise")}));
    answer(Reply("SendLog", {{"ServerMSG", "Thanks"}, {"ServerERROR", ""}, {"ServerERRORNum", "0"}}));
    // The first OK answers the Internet Connection Required box, and the second the server's
    // reply.
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    pref->cmdLogSend->click();
    EXPECT_EQ(prompts.shown().at(prompts.shown().size() - 2).title, QStringLiteral("Internet Connection Required"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Thanks"));
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_TRUE(service.requests[0].body.contains("<ErrorLOG>Error Block:  12/01/2026 10:00:00"));
    EXPECT_FALSE(service.requests[0].body.contains("noise"));
    EXPECT_EQ(pref->panELog->text(), QStringLiteral("Ready"));
    lmbas::SetOwnDataFolder(QString());
}

TEST_F(WebTest, SupportTicketScreenshot)
{
    set("Options", "Support MSG", QStringLiteral("The bill of sale prints one line too low on our new printer."));
    set("Options", "Support Contact", QStringLiteral("SAM PARKER"));
    set("Options", "Support EMail", QStringLiteral("sam@example.com"));
    auto* f = lm::Form<frmEmail>();
    f->show();
    // Saved under the name "support-ticket", with the message, contact and e-mail settings filled
    // in.
    lm::test::SaveScreenshot(f, QStringLiteral("support-ticket"));
}
