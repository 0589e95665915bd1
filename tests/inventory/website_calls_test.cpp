// The website screen's calls to the dealer's site and the inventory upload,
// against a small service of the test's own on 127.0.0.1 that checks the
// bytes and answers success, a server error, garbage or nothing.
#include "website_env.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>

namespace {

using invtest::WebsiteEnv;
using Answer = lmtest::SoapService::Answer;

// Drives each of the website screen's remote calls against the fixture's local SOAP service and
// checks both the bytes posted and how the screen reacts. Each test queues server replies on
// site.answers and dialog replies on prompts before it clicks a button or calls a method; the call
// has finished when control returns, so the test then reads site.requests and prompts.shown().
// kHead and kTail frame every expected envelope, so a case spells out only its method element.
// stocksSent pulls the stock numbers out of the recorded vehicle posts, so the upload tests can
// compare what was sent, and in what order, as a plain list.
const QByteArray kHead = "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\"><SOAP:Header></SOAP:Header>"
                         "<SOAP:Body>";
const QByteArray kTail = "</SOAP:Body></SOAP:Envelope>";
// Text of every local-failure box in these tests: an HTTP error status, bytes that are not XML, a
// reply missing a field, and a time-out all show it under the title Local Error.
const QString kUnable = QStringLiteral(
    "Unable to connect to remote server!  Please make sure you have an active Internet connection and try again!");

class WebsiteCalls : public WebsiteEnv {
protected:
    // Keeps only VehicleInfo posts, so the InventoryDelete that opens an upload is skipped. A
    // vehicle post whose body has no StkNum element still adds an entry, an empty string, because
    // captured(1) of a failed match is empty.
    QStringList stocksSent() const
    {
        QStringList stocks;
        static const QRegularExpression re(QStringLiteral("<StkNum>([^<]*)</StkNum>"));
        for (const auto& r : site.requests)
            if (r.header("SOAPMethodName") == "urn:myserver/soap:Vehicle#VehicleInfo")
                stocks << re.match(QString::fromUtf8(r.body)).captured(1);
        return stocks;
    }
};

// Every call carries the same account block. The user box is trimmed and its ampersand becomes a
// plus (" R&D " gives R+D), while the password's angle brackets and quotes become entities. The
// same plus substitution turns "A & B" into "A + B" and "Cars & trucks" into "Cars + trucks".
// Markup typed into the eighth marquee is escaped, so it cannot close its own element early.
TEST_F(WebsiteCalls, EachCallPostsItsMessageWithAmpersandsAsPlusAndMarkupEscaped)
{
    frmWebMain* f = screen();
    f->txtUser->setText(" R&D ");
    f->txtPassword->setText("p<w>\"d\"");
    f->txtName->setText("A & B <MOTORS>");
    f->txtFrontText->setPlainText("Cars & trucks");
    f->txtMarquee(7)->setText("</Marquee8><Evil/>");
    const QByteArray account = "<UserName>R+D</UserName><Password>p&lt;w&gt;&quot;d&quot;</Password>";
    struct Case {
        const char* page;
        std::function<void()> start;
        QByteArray soapMethod;
        QByteArray body;
        QByteArray replyElement;
    } cases[] = {
        {"SVRUpdateDLR.asp", [f] { f->SSCommand2->click(); }, "urn:myserver/soap:Info#DealerInfo",
         kHead + "<m:DealerInfo xmlns:m=\"urn:myserver/soap:Info\">" + account
             + "<DlrName>A + B &lt;MOTORS&gt;</DlrName><Address>2150 S Glenstone Ave</Address><City>Springfield</City>"
               "<State>MO</State><ZipCode>65804</ZipCode><Phone>(417) 555-0100</Phone><FrontText>Cars + trucks"
               "</FrontText><Directions></Directions><EMail>sales@sampleautosales.example</EMail><Marquee1></Marquee1>"
               "<Marquee2></Marquee2><Marquee3></Marquee3><Marquee4></Marquee4><Marquee5></Marquee5><Marquee6>"
               "</Marquee6><Marquee7></Marquee7><Marquee8>&lt;/Marquee8&gt;&lt;Evil/&gt;</Marquee8></m:DealerInfo>"
             + kTail,
         "m:DealerInfoResponse"},
        {"SVRDeleteInventory.asp", [f] { f->IssueDeleteCMD(true); }, "urn:myserver/soap:Inventory#InventoryDelete",
         kHead + "<m:InventoryDelete xmlns:m=\"urn:myserver/soap:Inventory\">" + account + "</m:InventoryDelete>" + kTail,
         "m:DeleteResponse"},
        {"SVRPurgePhotos.asp", [f] { f->SSCommand4->click(); }, "urn:myserver/soap:Photos#PhotoDelete",
         kHead + "<m:PhotoDelete xmlns:m=\"urn:myserver/soap:Inventory\">" + account + "</m:PhotoDelete>" + kTail,
         "m:DeleteResponse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Cleared on each pass so that the single-request check sees only this case's call.
        site.requests.clear();
        // The reply's ServerMSG is entity-escaped. The box must show it decoded, as "Done &
        // dusted", while XMLreply keeps the raw escaped XML, as the last check confirms.
        answer(c.replyElement, "Done &amp; dusted");
        // OK dismisses the Server Message box that a successful call raises.
        prompts.answer(lm::vbOK);
        c.start();
        ASSERT_EQ(site.requests.size(), 1);
        const auto& r = site.requests[0];
        EXPECT_EQ(r.requestLine(), "POST /" + QByteArray(c.page) + " HTTP/1.1");
        EXPECT_EQ(r.header("Content-Type"), "text/xml");
        EXPECT_EQ(r.header("SOAPMethodName"), c.soapMethod);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(prompts.last().text, "Done & dusted");
        EXPECT_EQ(prompts.last().title, "Server Message");
        EXPECT_TRUE(f->XMLreply->toPlainText().contains("<ServerMSG>Done &amp; dusted</ServerMSG>"));
    }
}

TEST_F(WebsiteCalls, ThePurgeAnswersTheSitesLoginChallengeWithTheAccount)
{
    frmWebMain* f = screen();
    // Blank boxes send the site host's default account.
    site.answers << Answer{"", 401, false, "WWW-Authenticate: Basic realm=\"photos\"\r\n"};
    // The first reply is a 401 with a Basic challenge. The screen must resend with an
    // Authorization header built from the same account it put in the body, so two requests arrive
    // and only the second carries credentials. This DeleteResponse answers that second request.
    answer("m:DeleteResponse", "Purged");
    prompts.answer(lm::vbOK);
    f->PhotoPurge(true);
    ASSERT_EQ(site.requests.size(), 2);
    EXPECT_EQ(site.requests[0].header("Authorization"), "");
    EXPECT_EQ(site.requests[1].header("Authorization"), "Basic " + QByteArray("lmweb:wmq5913").toBase64());
    EXPECT_TRUE(site.requests[1].body.contains("<UserName>lmweb</UserName><Password>wmq5913</Password>"));
    EXPECT_EQ(prompts.last().text, "Purged");
}

TEST_F(WebsiteCalls, ServerErrorsAndLocalFailuresOfferRetryAndCancel)
{
    frmWebMain* f = screen();
    // Each case pairs a first reply with the box it must raise. A reply that has ServerERROR text
    // shows "Error#", its number, two carriage returns and the text. An HTTP 500, bytes that are
    // not XML, a reply without the ServerERROR field, and a server that never answers all end in
    // the same Local Error text.
    struct Case {
        const char* what;
        Answer answer;
        const char* title;
        QString text;
    } cases[] = {
        {"a server error",
         {lmtest::SoapReply("m:DeleteResponse",
                            {{"ServerMSG", ""}, {"ServerERROR", "Account locked"}, {"ServerERRORNum", "12 x"}})},
         "Server Error", "Error# 12 x\r\rAccount locked"},
        {"an HTML error page", {"<html><body>Internal error</body></html>", 500}, "Local Error", kUnable},
        {"garbage", {"\x01\x02 not xml <<<"}, "Local Error", kUnable},
        {"a field missing", {lmtest::SoapReply("m:DeleteResponse", {{"ServerMSG", "x"}, {"ServerERRORNum", "0"}})},
         "Local Error", kUnable},
        {"no answer within the time-out", {{}, 200, true}, "Local Error", kUnable},
    };
    // Each pass queues the failing reply and then a success, and answers Retry and then OK. So the
    // failure box is the second-to-last one shown and the success box is the last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.requests.clear();
        // Retry repeats the whole call; the second answer is a success whose
        // ServerERRORNum does not begin with a number.
        site.answers << c.answer;
        answer("m:DeleteResponse", "Deleted", "none");
        prompts.answer(lm::vbRetry).answer(lm::vbOK);
        f->IssueDeleteCMD(true);
        ASSERT_GE(prompts.shown().size(), 2);
        // Indexed from the end because prompts.shown() keeps growing across the passes; it is
        // never cleared inside the loop.
        const auto& box = prompts.shown()[prompts.shown().size() - 2];
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(prompts.last().text, "Deleted");
        ASSERT_EQ(site.requests.size(), 2);
        // Retry sends the same message again, byte for byte.
        EXPECT_EQ(site.requests[0].body, site.requests[1].body);
    }
    // Cancel ends it; without messages a failure passes silently.
    const int shown = int(prompts.shown().size());
    site.answers << Answer{"garbage"};
    prompts.answer(lm::vbCancel);
    f->IssueDeleteCMD(true);
    EXPECT_EQ(prompts.last().title, "Local Error");
    site.answers << Answer{"garbage"};
    f->IssueDeleteCMD(false);
    EXPECT_EQ(int(prompts.shown().size()), shown + 1);
}

TEST_F(WebsiteCalls, AnUploadSendsExactlyTheCompanysRetailStock)
{
    // Neither a wholesale vehicle in stock nor another company's retail one goes.
    addVehicle(0, "W1", inventory::InStock, {{"Ret/Wsl", "WHOLESALE"}});
    addVehicle(kOther, "O1", inventory::InStock, {{"Ret/Wsl", "RETAIL"}});
    // The null Year and the fractional Amt3 test formatting: the null goes out as an empty Year
    // element, and Amt3 goes out as the Payment value " 289.5", with the leading space every
    // number here gets.
    addVehicle(0, "N1", inventory::InStock, {{"Ret/Wsl", "RETAIL"}, {"Year", QVariant()}, {"Amt3", 289.5}});
    frmWebMain* f = screen();
    answer("m:DeleteResponse", "Old list gone");
    // The expected list, which skips 1029, also fixes the order: 1006 to 1028, then 1030 and 1031,
    // then N1 last. That is 26 vehicles in all.
    QStringList expected;
    for (int n = 1006; n <= 1028; ++n)
        expected << QString::number(n);
    expected << "1030" << "1031" << "N1";
    // One numbered success per vehicle, so the last box, "Vehicle 26 added", shows that the reply
    // to the final vehicle was the one displayed.
    for (int i = 0; i < expected.size(); ++i)
        answer("m:VehicleInfoResponse", "Vehicle " + QByteArray::number(i + 1) + " added");
    prompts.answer(lm::vbOK);
    f->cmdInventory->click();

    ASSERT_FALSE(site.requests.isEmpty());
    EXPECT_EQ(site.requests[0].header("SOAPMethodName"), "urn:myserver/soap:Inventory#InventoryDelete");
    EXPECT_EQ(stocksSent(), expected);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Vehicle %1 added").arg(expected.size()));
    EXPECT_EQ(prompts.last().title, "Server Message");
    // After an upload the cover panel stays visible, and the progress bar is back at 0 with its
    // maximum still equal to the vehicle count.
    EXPECT_FALSE(f->panCover->isHidden());
    EXPECT_EQ(f->ProgressBar->value(), 0);
    EXPECT_EQ(f->ProgressBar->maximum(), expected.size());

    const auto& first = site.requests[1];
    EXPECT_EQ(first.requestLine(), "POST /SVRAddInventory.asp HTTP/1.1");
    EXPECT_EQ(first.header("SOAPMethodName"), "urn:myserver/soap:Vehicle#VehicleInfo");
    // Everything before Options is compared exactly. This pins the field order, the leading spaces
    // on numbers and the default account sent when the boxes are blank.
    EXPECT_EQ(first.body.left(first.body.indexOf("<Options>")),
              kHead + "<m:VehicleInfo xmlns:m=\"urn:myserver/soap:Vehicle\"><UserName>lmweb</UserName><Password>wmq5913"
                      "</Password><StkNum>1006</StkNum><Year> 2018</Year><Make>HYUNDAI</Make><Model>SONATA</Model><Type>"
                      "4D SEDAN</Type><Color>RED</Color><Miles> 0</Miles><Doors> 4</Doors><Cylinders> 4</Cylinders><VIN>"
                      "5NPE34AF5JH628194</VIN><Retail> 13295</Retail>");
    EXPECT_TRUE(first.body.endsWith("</Options><Trans>AUTO</Trans><CarTrk>CAR</CarTrk><NU>USED</NU><Payment> 0</Payment>"
                                    "<PaymentTerms>NA</PaymentTerms></m:VehicleInfo>" + kTail));
    const QByteArray last = site.requests.last().body;
    EXPECT_TRUE(last.contains("<StkNum>N1</StkNum><Year></Year>"));
    EXPECT_TRUE(last.contains("<Payment> 289.5</Payment>"));
}

TEST_F(WebsiteCalls, AServerErrorMidwayRetriesFromTheFirstVehicleOrCancels)
{
    // Puts every company-0 vehicle whose stock number sorts after '1010' as text into InventType
    // 2, which the upload leaves out, so five vehicles remain: 1006 to 1010.
    main->execute("Update [Inventory] Set [InventType] = 2 Where [Co_Link] = 0 And [StkNum] > '1010'");
    frmWebMain* f = screen();
    const QStringList five{"1006", "1007", "1008", "1009", "1010"};
    answer("m:DeleteResponse", "gone");
    answer("m:VehicleInfoResponse", "ok");
    answer("m:VehicleInfoResponse", "ok");
    // The third vehicle gets error 7. Retry starts over from the first vehicle, so 1006 to 1008
    // are sent, followed by all five; the five "all in" replies cover that rerun.
    answer("m:VehicleInfoResponse", "", "7", "Bad VIN");
    for (int i = 0; i < 5; ++i)
        answer("m:VehicleInfoResponse", "all in");
    prompts.answer(lm::vbRetry).answer(lm::vbOK);
    f->cmdInventory->click();
    EXPECT_EQ(stocksSent(), QStringList({"1006", "1007", "1008"}) + five);
    EXPECT_EQ(prompts.shown()[0].text, "Error# 7\r\rBad VIN");
    EXPECT_EQ(prompts.shown()[0].title, "Server Error");
    EXPECT_EQ(prompts.last().text, "all in");

    // Second half: the second vehicle gets no answer, and Cancel ends the upload. 1007 is still
    // recorded because it was posted. The screen keeps its cover and resets the progress bar.
    site.requests.clear();
    answer("m:DeleteResponse", "gone");
    answer("m:VehicleInfoResponse", "ok");
    site.answers << Answer{{}, 200, true};
    prompts.answer(lm::vbCancel);
    f->cmdInventory->click();
    EXPECT_EQ(stocksSent(), QStringList({"1006", "1007"}));
    EXPECT_EQ(prompts.last().title, "Local Error");
    EXPECT_EQ(prompts.last().text, kUnable);
    EXPECT_FALSE(f->panCover->isHidden());
    EXPECT_EQ(f->ProgressBar->value(), 0);
}

TEST_F(WebsiteCalls, ACompanyWithoutRetailStockOnlyEmptiesTheSite)
{
    // With no retail vehicle left, the upload posts only InventoryDelete. No box appears, even
    // though no OK was queued.
    main->execute("Update [Inventory] Set [InventType] = 2 Where [Co_Link] = 0");
    frmWebMain* f = screen();
    answer("m:DeleteResponse", "gone");
    f->cmdInventory->click();
    ASSERT_EQ(site.requests.size(), 1);
    EXPECT_EQ(site.requests[0].header("SOAPMethodName"), "urn:myserver/soap:Inventory#InventoryDelete");
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_FALSE(f->panCover->isHidden());
}

} // namespace
