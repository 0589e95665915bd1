// A service whose certificate is refused is told apart from one that cannot
// be reached, by each of the three services a dealer reaches over HTTPS: the
// credit-report service, the maker's web services and the dealer's website,
// against an HTTPS service of the test's own on 127.0.0.1.

#include "shell_env.h"
#include "tlsservice.h"

#include "accounts/bureau.h"
#include "accounts/bureauclient.h"
#include "core/webcall.h"
#include "inventory/webmain.h"
#include "platform/db/database.h"
#include "platform/forms.h"
#include "platform/urlopener.h"
#include "shell/tcp.h"

#include <QCoreApplication>
#include <QPushButton>

using namespace shelltest;
using lmtest::TlsService;
using Certificate = TlsService::Certificate;

namespace {

class TlsRefusal : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        ASSERT_TRUE(TlsService::error().isEmpty()) << TlsService::error().toStdString();
        set("Messages", "2", QStringLiteral("1")); // the Internet notice is not shown again
        set("Options", "SVR Timeout", QStringLiteral("5"));
        set("Credit", "NU", QStringLiteral("DLR1"));
        set("Credit", "WP", QStringLiteral("SE CRET"));
        main = lm::Database::open(lmbas::MainDBPath);
        main->execute(QStringLiteral("Delete From [KPX_Server]"));
        main->execute(QStringLiteral("Insert Into [KPX_Server] ([CorpID], [UserName]) Values ('0000000042', 'A & B')"));
        lm::setUrlOpener(&browser);
    }
    void TearDown() override
    {
        lm::UnloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lm::setUrlOpener(nullptr);
        main.reset();
        ShellEnv::TearDown();
    }

    enum class Service { Bureau, WebServices, Website };

    // What the user does to reach the service, answering its error box.
    void use(Service service, const TlsService& tls)
    {
        switch (service) {
        case Service::Bureau: {
            set("Credit", "ServerURL", tls.url("/cgi-bin/query.pl?"));
            auto* f = lm::Form<frmBureau>();
            f->Set_Applicant(QStringLiteral("1"));
            prompts.answer(lm::vbOK);
            f->Command1->click();
            break;
        }
        case Service::WebServices:
            set("Options", "SVR Updates", tls.url("/SVRUpdates.asp"));
            prompts.answer(lm::vbCancel);
            lm::Form<frmTcp>()->CheckUpdates();
            break;
        case Service::Website:
            main->execute(QStringLiteral("Update [Company] Set [WebURL] = ? Where [Co_ID] = 0"), {tls.url("/")});
            prompts.answer(lm::vbCancel);
            lm::Form<frmWebMain>()->IssueDeleteCMD(true);
            break;
        }
        lm::UnloadAll();
    }

    lm::DatabasePtr main;
    lm::RecordingUrlOpener browser;
};

} // namespace

TEST_F(TlsRefusal, ARefusedCertificateIsNamedWithItsReasonByEveryService)
{
    // The same service with a certificate the client trusts is reached: the
    // refusals below are the certificate's, not the connection's.
    {
        TlsService tls(Certificate::Trusted);
        ASSERT_TRUE(tls.ok());
        accounts::bureau::Reply r = accounts::bureau::Post(tls.url("/q?login=DLR1"), 5);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.text, QStringLiteral("C100|KEY7"));
        const core::web::Posted posted = core::web::Post(tls.url("/SVRUpdates.asp"), "m", "<x/>", 5);
        EXPECT_TRUE(posted.answered);
        ASSERT_EQ(tls.requests.size(), 2);
        EXPECT_TRUE(tls.requests[1].startsWith("POST /SVRUpdates.asp HTTP/1.1\r\n"));
    }

    const QString refused = QStringLiteral("The service's security certificate was refused, so nothing was sent: ");
    const struct {
        Certificate certificate;
        const char* why;
    } certificates[] = {
        {Certificate::SelfSigned, "The certificate is self-signed, and untrusted"},
        {Certificate::Expired, "The certificate has expired"},
        {Certificate::OtherName, "The host name did not match any of the valid hosts for this certificate"},
    };
    const struct {
        Service service;
        const char* name;
        const char* title;
        QString before; // what the box shows ahead of the description
        QString after;
    } services[] = {
        {Service::Bureau, "credit bureau", "Inquiry Error", QString(), QStringLiteral("\r\n\r\n")},
        {Service::WebServices, "web services", "Local Error", QStringLiteral("Error#  12045\r\r"), QString()},
        {Service::Website, "website", "Local Error", QStringLiteral("Error#  12045\r\r"), QString()},
    };
    for (const auto& c : certificates) {
        for (const auto& s : services) {
            SCOPED_TRACE(std::string(s.name) + " / " + c.why);
            TlsService tls(c.certificate);
            ASSERT_TRUE(tls.ok());
            prompts.clear();
            use(s.service, tls);
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.last().title, QString::fromLatin1(s.title));
            EXPECT_EQ(prompts.last().text, s.before + refused + QString::fromLatin1(c.why) + u'.' + s.after);
            EXPECT_FALSE(prompts.last().text.contains(QStringLiteral("127.0.0.1")));
            EXPECT_FALSE(prompts.last().text.contains(QStringLiteral("CRET")));
            // Nothing crossed the wire: the login and the order never left.
            EXPECT_TRUE(tls.requests.isEmpty());
        }
    }
    EXPECT_TRUE(browser.opened().isEmpty());
}
