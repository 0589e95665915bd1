// The credit-report service's query strings, the checks before an order and
// the exchange, against a small service of the test's own on 127.0.0.1.

#include "accounts_env.h"
#include "bureau_service.h"
#include "printers.h"
#include "streamservice.h"

#include "accounts/bureauclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace bureau = accounts::bureau;

namespace {

// Builds an Account from an address, a login and a password. The default address already ends in
// "?", so each query string is appended directly after it. The exchange tests pass the local
// service's address here instead.
bureau::Account account(const QString& url = QStringLiteral("https://credit.test/cgi-bin/query.pl?"))
{
    return {url, QStringLiteral("DLR1"), QStringLiteral("SECRET")};
}

// Builds an individual applicant with the bureau choices {true, false, true}. The orders turn
// these into a_efx=Y, a_xpn=N and a_tu=Y, and Repositories turns them into "202". The street has
// blanks at both ends, which the order trims.
bureau::Profile individual()
{
    bureau::Profile p;
    p.person[0] = {QStringLiteral("JOHN"), QStringLiteral("SMITH"), QStringLiteral("Q"), QString(),
                   QStringLiteral("123-45-6789")};
    p.street = QStringLiteral(" 1200 N MAIN ST ");
    p.city = QStringLiteral("SPRINGFIELD");
    p.state = QStringLiteral("IL");
    p.zip = QStringLiteral("62701");
    p.bureaus = {true, false, true};
    return p;
}

// Type 1 makes the request joint. On a joint request the order adds ca_ fields for person[1]. Here
// the spouse has a suffix and no middle initial, so the order has ca_gen and no ca_mi.
bureau::Profile joint()
{
    bureau::Profile p = individual();
    p.type = 1;
    p.person[1] = {QStringLiteral("MARY"), QStringLiteral("SMITH"), QString(), QStringLiteral("Jr."),
                   QStringLiteral("987-65-4321")};
    return p;
}

} // namespace

// The order string is built as the fixed head, the login and password, the applicant, the address
// split into house number and street name, the bureau flags, then the fixed tail. Empty values are
// left out: the applicant's empty suffix gives no a_gen field. The blanks trimmed from both ends
// of " 1200 N MAIN ST " leave "N MAIN ST" as the street name, sent as N+MAIN+ST.
TEST(BureauQuery, OrderCarriesEveryPartInItsOrderWithBlanksAsPlus)
{
    EXPECT_EQ(bureau::OrderString(account(), individual(), {}),
              "https://credit.test/cgi-bin/query.pl?junk=junk&mode=add&source=api&login=DLR1&password=SECRET"
              "&a_lname=SMITH&a_fname=JOHN&a_mi=Q&a_ssno=123-45-6789"
              "&ca_house=1200&ca_street_name=N+MAIN+ST&ca_city=SPRINGFIELD&ca_state=IL&ca_zip=62701"
              "&a_efx=Y&a_xpn=N&ca_xpn=N&a_tu=Y&cg_xpn=Y&cg_tu=Y&cg_efx=Y&fd_xpn=N&fd_tu=N&fd_efx=N"
              "&top=Process&bottom=Process&returncodes=2");
    // On a joint order each chosen bureau is flagged for both people (a_efx=Y&ca_efx=Y). The
    // unchosen one keeps a_xpn=N&ca_xpn=N. That pair also appears on the individual order above.
    EXPECT_EQ(bureau::OrderString(account(), joint(), {}),
              "https://credit.test/cgi-bin/query.pl?junk=junk&mode=add&source=api&login=DLR1&password=SECRET"
              "&a_lname=SMITH&a_fname=JOHN&a_mi=Q&a_ssno=123-45-6789"
              "&ca_lname=SMITH&ca_fname=MARY&ca_gen=Jr.&ca_ssno=987-65-4321"
              "&ca_house=1200&ca_street_name=N+MAIN+ST&ca_city=SPRINGFIELD&ca_state=IL&ca_zip=62701"
              "&a_efx=Y&ca_efx=Y&a_xpn=N&ca_xpn=N&a_tu=Y&ca_tu=Y&cg_xpn=Y&cg_tu=Y&cg_efx=Y&fd_xpn=N&fd_tu=N&fd_efx=N"
              "&top=Process&bottom=Process&returncodes=2");
}

// Each value is percent-encoded before it joins the order. A name holding "&" or "=" therefore
// stays one field. A literal "+" becomes %2B, so it cannot be read back as a blank.
TEST(BureauQuery, ValuesAreEncodedSoNoneAddsAField)
{
    bureau::Profile p = individual();
    p.person[0].last = QStringLiteral("SMITH & SONS=CO");
    p.person[0].first = QStringLiteral("A+B");
    bureau::Account a = account();
    a.login = QStringLiteral("MY LOGIN");
    const QString order = bureau::OrderString(a, p, {});
    EXPECT_TRUE(order.contains("&login=MY+LOGIN&")) << order;
    EXPECT_TRUE(order.contains("&a_lname=SMITH+%26+SONS%3DCO&a_fname=A%2BB&")) << order;
    // Only the order turns blanks into "+"; the other addresses keep them as blanks (encoded).
    EXPECT_EQ(bureau::ListAddress(a),
              "https://credit.test/cgi-bin/query.pl?junk=junk&mode=list&login=MY%20LOGIN&password=SECRET");
}

// The address options come out in the order xpn, tu, efx: {1,0,1} gives cg_xpn=Y, cg_tu=N,
// cg_efx=Y. The fraud options {0,1,0} give fd_tu=Y. An empty risk model is left out. A single
// blank is kept and sent as "+".
TEST(BureauQuery, OptionsFollowTheSetup)
{
    bureau::CreditOptions o;
    o.addresses = {1, 0, 1};
    o.fraud = {0, 1, 0};
    o.risk = {QStringLiteral("RM-3"), QString(), QStringLiteral(" ")};
    const bureau::Items flags = bureau::Credit_Flags(individual(), o);
    EXPECT_EQ(bureau::Encode(flags, true),
              "a_efx=Y&a_xpn=N&ca_xpn=N&a_tu=Y&cg_xpn=Y&cg_tu=N&cg_efx=Y&fd_xpn=N&fd_tu=Y&fd_efx=N"
              "&xpn_risk_model=RM-3&efx_risk_model=+");
}

// The house number is the leading digits before the first blank. There is no number when the
// street has no blank ("1200"), when the value is 0, or when it exceeds 32767 (40000). Trailing
// letters are dropped ("12B" gives 12), and "7.6" rounds to 8.
TEST(BureauQuery, HouseNumberIsTheLeadingNumberBeforeTheFirstBlank)
{
    const struct {
        const char* street;
        const char* house;
    } cases[] = {
        {"1200 N MAIN ST", "1200"}, {"MAIN ST", ""}, {"0 MAIN ST", ""},  {"40000 MAIN ST", ""},
        {"32767 ELM", "32767"},     {"12B ELM", "12"}, {"1200", ""},      {"7.6 ELM", "8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bureau::HouseNO(QString::fromLatin1(c.street)), QString::fromLatin1(c.house)) << c.street;
}

// CheckProfile runs every check and keeps the last one that fails. With the first name and the zip
// both blank, the zip message wins because it is checked later. A clear street followed by a clear
// city reports the city. An SSN of only mask placeholders counts as blank.
TEST(BureauQuery, TheLastFailingCheckIsTheOneShown)
{
    const struct {
        std::function<void(bureau::Profile&)> change;
        const char* message;
        const char* focus;
    } cases[] = {
        {[](bureau::Profile&) {}, "", ""},
        {[](bureau::Profile& p) { p.person[0].first.clear(); }, "Applicants First Name cannot be left blank!",
         "txtFirst(0)"},
        {[](bureau::Profile& p) { p.person[0].ssn = QStringLiteral("___-__-____"); },
         "Applicants Social Security # cannot be left blank!", "mskSS(0)"},
        {[](bureau::Profile& p) { p.person[0].first.clear(); p.zip = QStringLiteral("  "); },
         "Zip Code cannot be left blank!", "txtZip"},
        {[](bureau::Profile& p) { p.street = QStringLiteral("MAIN ST"); },
         "Street address must begin with a house number!", "txtStreetName"},
        {[](bureau::Profile& p) { p.street.clear(); p.city.clear(); }, "City cannot be left blank!", "txtCity"},
        // The spouse counts only on a Joint request.
        {[](bureau::Profile& p) { p.person[1] = {}; }, "", ""},
        {[](bureau::Profile& p) { p.type = 1; p.person[1].first = QStringLiteral("ANN"); p.person[1].last = QStringLiteral("X"); },
         "Spouses Social Security # cannot be left blank!", "mskSS(1)"},
    };
    // Every case starts from a fresh individual profile, so only that case's change is in play.
    for (const auto& c : cases) {
        bureau::Profile p = individual();
        c.change(p);
        const auto failure = bureau::CheckProfile(p);
        EXPECT_EQ(failure ? failure->message : QString(), QString::fromLatin1(c.message));
        EXPECT_EQ(failure ? failure->focus : QString(), QString::fromLatin1(c.focus));
    }
}

// The stored reply is split at its first bar. "C123|K9|X" gives controlno C123 and the key "K9|X",
// whose bar is sent as %7C. A reply with no bar yields no control part. Repositories puts 2 for
// each chosen bureau and 0 otherwise. StatusValue reads the leading number after blanks, and text
// with no number gives 0.
TEST(BureauQuery, StoredReplyBecomesTheControlPartOfStatusAndView)
{
    const bureau::Account a = account();
    EXPECT_EQ(bureau::StatusString(a, QStringLiteral("C123|K9|X")),
              "https://credit.test/cgi-bin/query.pl?junk=junk&mode=status&login=DLR1&password=SECRET"
              "&controlno=C123&dcontrolno_key=K9%7CX");
    EXPECT_EQ(bureau::ViewAddress(a, QStringLiteral("C123|K9")),
              "https://credit.test/cgi-bin/query.pl?junk=junk&mode=view&login=DLR1&password=SECRET"
              "&controlno=C123&dcontrolno_key=K9&formatHTML=Y&formatPDF=N&formatXML=N&formatASCII=N");
    EXPECT_TRUE(bureau::Control_STR(QStringLiteral("Invalid login")).isEmpty());
    EXPECT_EQ(bureau::Repositories(joint()), QStringLiteral("202"));
    bureau::Profile all = joint();
    all.bureaus = {true, true, true};
    EXPECT_EQ(bureau::Repositories(all), QStringLiteral("222"));
    EXPECT_EQ(bureau::StatusValue(QStringLiteral(" 2 READY")), 2);
    EXPECT_EQ(bureau::StatusValue(QStringLiteral("PENDING")), 0);
}

// MaskedAccount swaps the password for asterisks, and MaskedProfile swaps each SSN for
// ***-**-****. The log line, built from the masked copies, holds neither the password nor the last
// four digits of either SSN.
TEST(BureauQuery, TheLogShowsNeitherPasswordNorSocialSecurityNumbers)
{
    const QString shown = bureau::ForLog(
        bureau::OrderString(bureau::MaskedAccount(account()), bureau::MaskedProfile(joint()), {}));
    EXPECT_FALSE(shown.contains("SECRET"));
    EXPECT_FALSE(shown.contains("6789"));
    EXPECT_FALSE(shown.contains("4321"));
    EXPECT_TRUE(shown.contains("&password=********&a_lname=SMITH")) << shown;
    EXPECT_TRUE(shown.contains("&a_ssno=***-**-****")) << shown;
}

class BureauExchange : public acctest::AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        // Plain http is allowed only while a test runs, because the local service has no https.
        bureau::AllowPlainHttpForTests(true);
    }
    void TearDown() override
    {
        // Switched back off before the base teardown, so the https-only rule holds outside these
        // tests.
        bureau::AllowPlainHttpForTests(false);
        AccountsEnv::TearDown();
    }
    // The local service queues the answers it is given and records every request it receives.
    acctest::BureauService service;
};

TEST_F(BureauExchange, EachModePostsItsQueryAsAddressAndBody)
{
    const bureau::Account a = account(service.url("/cgi-bin/query.pl?"));
    const struct {
        QString address;
        QByteArray reply;
    } modes[] = {
        {bureau::OrderString(a, individual(), {}), "C100|KEY7"},
        {bureau::StatusString(a, QStringLiteral("C100|KEY7")), "2"},
        {bureau::ViewAddress(a, QStringLiteral("C100|KEY7")), "<html>report</html>"},
        {bureau::ListAddress(a), "<html>documents</html>"},
    };
    for (const auto& m : modes) {
        service.answer(m.reply);
        // The second argument bounds the wait; the time-out case below uses 1 so a silent answer
        // ends quickly.
        const bureau::Reply r = bureau::Post(m.address, 5);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.text, QString::fromLatin1(m.reply));
        const auto& got = service.requests.last();
        // The request line carries the path and query from "/cgi-bin" on, and the body repeats the
        // whole address.
        EXPECT_EQ(got.requestLine(), "POST " + m.address.mid(m.address.indexOf("/cgi-bin")).toLatin1() + " HTTP/1.1");
        EXPECT_EQ(got.body, m.address.toLatin1());
        EXPECT_EQ(got.header("Content-Type"), "text/xml");
    }
    // Control_STR gives name and value pairs; the second pair's value is the key after the bar.
    EXPECT_EQ(bureau::Control_STR(QStringLiteral("C100|KEY7")).value(1).second, QStringLiteral("KEY7"));
}

TEST_F(BureauExchange, FailuresSayWhyWithoutTheAddress)
{
    const QString address = bureau::StatusString(account(service.url("/q?")), QStringLiteral("C1|K1"));
    service.answer("Internal trouble", 500);
    bureau::Reply r = bureau::Post(address, 5);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("The credit-report service answered with HTTP status 500."));

    service.answers << acctest::BureauService::Answer{{}, 200, true}; // silent: the time-out ends it
    r = bureau::Post(address, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("The credit-report service did not answer in time."));

    // An unreadable reply is still a successful exchange (ok is true). Only the reading of it
    // comes up empty: no control part and a status of 0.
    service.answer("\x01\x02garbage with no bar");
    r = bureau::Post(address, 5);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(bureau::Control_STR(r.text).isEmpty());
    EXPECT_EQ(bureau::StatusValue(r.text), 0);

    // Outside tests the service is reached over https only.
    bureau::AllowPlainHttpForTests(false);
    // The count taken before shows that, with plain http refused, no request reaches the service.
    // The error also leaves out the password.
    const int before = int(service.requests.size());
    r = bureau::Post(address, 5);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.contains("SECRET"));
    EXPECT_EQ(service.requests.size(), before);
}

// A reply of exactly kMaxReplyBytes is read whole. One byte more is refused outright, with the
// text left empty rather than cut short.
TEST_F(BureauExchange, AReplyIsReadUpToFourMegabytesAndNoFurther)
{
    const QString address = bureau::StatusString(account(service.url("/q?")), QStringLiteral("C1|K1"));
    service.answer(QByteArray(bureau::kMaxReplyBytes, '7'));
    bureau::Reply r = bureau::Post(address, 10);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.text.size(), bureau::kMaxReplyBytes);

    service.answer(QByteArray(bureau::kMaxReplyBytes + 1, '7'));
    r = bureau::Post(address, 10);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_EQ(r.error, QStringLiteral("The credit-report service sent a reply larger than 4 MB; it was not read."));

    // A chunked reply that would run to 1 GB: cut off at the cap, memory stays near it.
    lmtest::ChunkedService endless(qint64(1) << 30);
    const QString streamed = bureau::StatusString(account(endless.url("/q?")), QStringLiteral("1|K1"));
    // PeakGrowthKb reports how far memory grows while the post runs. The 24 MB bound and the
    // under-64 MB sent by the service show that reading stops near the cap instead of taking the
    // whole stream.
    const qint64 grownKb = lmtest::PeakGrowthKb([&r, &streamed] { r = bureau::Post(streamed, 20); });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_EQ(r.error, QStringLiteral("The credit-report service sent a reply larger than 4 MB; it was not read."));
    EXPECT_LT(grownKb, 24 * 1024);
    EXPECT_LT(endless.sent(), qint64(64) << 20);
}

// CBNotify posts a SOAP envelope to the address saved as the "SVR Credit" setting. The user name
// and ID come from the KPX_Server row, with "&" in the name sent as "+". It returns before the
// post ends, hence the waitFor.
TEST_F(BureauExchange, NoticePostsTheEnvelopeWithoutWaiting)
{
    // The table is emptied first, so the envelope can only carry the one row inserted next.
    main->execute("Delete From [KPX_Server]");
    main->execute("Insert Into [KPX_Server] ([CorpID], [UserName]) Values ('0000000042', 'A & B MOTORS')");
    lm::SaveSetting(lmbas::AppName, "Options", "SVR Credit", service.url("/SVRCredit.asp"));
    bureau::CBNotify(QStringLiteral("C100|KEY7-222"));
    ASSERT_TRUE(service.waitFor(1));
    const auto& got = service.requests.last();
    EXPECT_EQ(got.requestLine(), "POST /SVRCredit.asp HTTP/1.1");
    EXPECT_EQ(got.header("SOAPMethodName"), "urn:myserver/soap:Credit#CreditRequest");
    EXPECT_EQ(got.body, "<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\"><SOAP:Header></SOAP:Header>"
                        "<SOAP:Body><m:CreditRequest xmlns:m=\"urn:myserver/soap:Credit\"><UserName>A + B MOTORS"
                        "</UserName><UserID>0000000042</UserID><ControlSTR>C100|KEY7-222</ControlSTR>"
                        "</m:CreditRequest></SOAP:Body></SOAP:Envelope>");
}

// NoticesInFlight counts notices still running. The loop drives the event loop in 50 ms steps
// until the count is zero or 60 seconds pass. A count of zero then shows that the endless reply
// was abandoned at the cap.
TEST_F(BureauExchange, TheRepeatOrderNoticeReadsNoMoreOfItsReplyThanAnyOtherCall)
{
    // A notice service that would answer with 1 GB.
    lmtest::ChunkedService endless(qint64(1) << 30);
    lm::SaveSetting(lmbas::AppName, "Options", "SVR Credit", endless.url("/SVRCredit.asp"));
    const qint64 grownKb = lmtest::PeakGrowthKb([] {
        bureau::CBNotify(QStringLiteral("C100|KEY7-222"));
        QElapsedTimer bound;
        bound.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        while (bureau::NoticesInFlight() > 0 && bound.elapsed() < 60000);
    });
    EXPECT_EQ(bureau::NoticesInFlight(), 0);
    EXPECT_LT(grownKb, 24 * 1024);
    EXPECT_LT(endless.sent(), qint64(64) << 20);
}
