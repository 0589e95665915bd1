// The credit-bureau request screen, its dialogs, the account setup and the
// dealer agreement, on the sample company with the credit-report service of
// the test's own on 127.0.0.1.

#include "accounts_env.h"
#include "bureau_service.h"
#include "printers.h"
#include "screenshot.h"

#include "accounts/bureau.h"
#include "accounts/cbchoice.h"
#include "accounts/cbopts.h"
#include "accounts/cbprocess.h"
#include "accounts/pdf.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/report/engine.h"
#include "platform/urlopener.h"
#include "shell/screens.h"

#include <QComboBox>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

namespace bureau = accounts::bureau;

namespace {

class BureauScreen : public acctest::AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        bureau::AllowPlainHttpForTests(true);
        lm::setUrlOpener(&browser);
        set("Messages", "2", "1"); // the Internet notice is not shown again
        set("Credit", "ServerURL", service.url("/cgi-bin/query.pl?"));
        set("Credit", "NU", "DLR1");
        set("Credit", "WP", "Se cret");
        set("Options", "SVR Credit", service.url("/SVRCredit.asp"));
        credit = lm::Database::open(folder.creditDb());
    }
    void TearDown() override
    {
        lm::setUrlOpener(nullptr);
        bureau::AllowPlainHttpForTests(false);
        credit.reset();
        AccountsEnv::TearDown();
    }
    void set(const char* section, const char* key, const QString& value)
    {
        lm::SaveSetting(lmbas::AppName, section, key, value);
    }
    QString get(const char* section, const char* key)
    {
        return lm::GetSetting(lmbas::AppName, section, key, "(none)");
    }
    // The screen on the sample company's first customer (ANDERSON, JAMES A).
    frmBureau* screen(const char* id = "1")
    {
        auto* f = lm::Form<frmBureau>();
        f->Set_Applicant(id);
        return f;
    }
    QVariant stored(const char* field, int profile = 1)
    {
        return credit->scalar(QStringLiteral("Select %1 From [Bureaus] Where [Profile#] = ?")
                                  .arg(lm::Database::quoteName(QLatin1String(field))),
                              {profile});
    }
    // Clicks a button of the next modal dialog once it shows.
    template <class Dialog>
    void whenShown(std::function<void(Dialog*)> act)
    {
        QTimer::singleShot(0, [act] {
            if (lm::IsLoaded<Dialog>())
                act(lm::Form<Dialog>());
        });
    }

    acctest::BureauService service;
    lm::RecordingUrlOpener browser;
    lm::DatabasePtr credit;
};

} // namespace

TEST_F(BureauScreen, NewProfileTakesTheCustomerAndTheBureauPreselection)
{
    set("Credit", "TransUnion", "0");
    auto* f = screen();
    EXPECT_EQ(f->labPID->text(), "1");
    EXPECT_EQ(f->txtFirst(0)->text(), "JAMES");
    EXPECT_EQ(f->txtLast(0)->text(), "ANDERSON");
    EXPECT_EQ(f->txtMiddle(0)->text(), "A");
    EXPECT_EQ(f->mskSS(0)->text(), "900-10-1000");
    EXPECT_EQ(f->txtStreetName->text(), "100 Maple St");
    EXPECT_EQ(f->txtZip->text(), "65804");
    EXPECT_TRUE(f->chkBureau(0)->isChecked());
    EXPECT_FALSE(f->chkBureau(2)->isChecked());
    EXPECT_EQ(stored("AppLast"), "ANDERSON");
    EXPECT_EQ(stored("TUC").toInt(), 0);
    EXPECT_TRUE(f->Command1->isEnabled());
    EXPECT_FALSE(f->txtFirst(1)->isEnabled()); // Individual: no spouse

    // Ticking a bureau is the next new profile's preselection.
    f->chkBureau(2)->click();
    EXPECT_EQ(get("Credit", "TransUnion"), "-1");

    // Profile 0 takes no typing and cannot be sent.
    f->Set_Applicant("0");
    EXPECT_EQ(f->txtFirst(0)->text(), "");
    EXPECT_FALSE(f->Command1->isEnabled());
    QTest::keyClicks(f->txtFirst(0), "abc");
    EXPECT_EQ(f->txtFirst(0)->text(), "");
}

TEST_F(BureauScreen, EnterPassesTheSpouseOnAnIndividualProfile)
{
    auto* f = screen();
    f->show();
    f->activateWindow();
    f->mskSS(0)->setFocus();
    QTest::keyClick(f->mskSS(0), Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->txtStreetName);
    f->optType->setValue(1);
    f->SetSpouse();
    f->mskSS(0)->setFocus();
    QTest::keyClick(f->mskSS(0), Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->txtFirst(1));
    QTest::keyClicks(f->txtFirst(1), "mary");
    EXPECT_EQ(f->txtFirst(1)->text(), "MARY");
}

TEST_F(BureauScreen, AcceptedOrderIsStoredAndItsReportOpenedWithSecretsMaskedInTheLog)
{
    lmbas::CurrentUser.IsDeveloper = -1;
    auto* f = screen();
    f->txtStreetName->setText("1200 N MAIN ST");
    f->txtLast(0)->setText("ANDERSON & SONS=X");
    service.answer("C100|KEY7\r\n");
    service.answer("2");
    f->Command1->click();

    ASSERT_EQ(service.requests.size(), 2);
    const QByteArray order = service.requests[0].body;
    EXPECT_TRUE(order.contains("&password=Se+cret&a_lname=ANDERSON+%26+SONS%3DX&a_fname=JAMES&a_mi=A"
                               "&a_ssno=900-10-1000&ca_house=1200&ca_street_name=N+MAIN+ST"))
        << order.toStdString();
    EXPECT_EQ(service.requests[1].target(),
              "/cgi-bin/query.pl?junk=junk&mode=status&login=DLR1&password=Se%20cret&controlno=C100"
              "&dcontrolno_key=KEY7");
    EXPECT_EQ(f->txtControlKey->text(), "C100|KEY7");
    EXPECT_EQ(lm::CDate(f->labDate->text()), QDate(2026, 3, 15));
    EXPECT_EQ(stored("Control_Key"), "C100|KEY7");
    EXPECT_EQ(stored("LastRequest").toDate(), QDate(2026, 3, 15));
    ASSERT_EQ(browser.opened().size(), 1);
    EXPECT_TRUE(browser.opened()[0].toString(QUrl::FullyEncoded).contains("mode=view&login=DLR1&password=Se%20cret"));

    const QString log = f->txtADD->toPlainText();
    EXPECT_FALSE(log.contains("cret")) << log;
    EXPECT_FALSE(log.contains("900-10-1000")) << log;
    EXPECT_TRUE(log.contains("&password=********&a_lname=ANDERSON+%26+SONS%3DX")) << log;
    EXPECT_TRUE(log.contains("&a_ssno=***-**-****")) << log;
    EXPECT_TRUE(log.contains("---------------------------------------------------->>>\nC100|KEY7")) << log;
    EXPECT_TRUE(log.contains("mode=view&login=DLR1&password=********")) << log;
}

TEST_F(BureauScreen, ServiceErrorIsShownAndNothingStored)
{
    auto* f = screen();
    service.answer("LOGIN FAILED");
    prompts.answer(lm::vbOK);
    f->Command1->click();
    EXPECT_EQ(prompts.last().title, "Inquiry Error");
    EXPECT_EQ(prompts.last().text, "\r\n\r\nLOGIN FAILED");

    service.answer("busy", 503);
    prompts.answer(lm::vbOK);
    f->Command1->click();
    EXPECT_EQ(prompts.last().text, "The credit-report service answered with HTTP status 503.\r\n\r\nbusy");
    EXPECT_FALSE(prompts.last().text.contains("cret"));
    EXPECT_EQ(f->txtControlKey->text(), "");
    EXPECT_EQ(stored("Control_Key").toString(), "");
    EXPECT_TRUE(browser.opened().isEmpty());
}

TEST_F(BureauScreen, RepeatNoticeFollowsOnlyAnAcceptedOrder)
{
    auto* f = screen();
    f->txtControlKey->setText("C1|OLD");
    f->labDate->setText("03/01/2026");
    f->optType->setValue(1);
    f->SetSpouse();
    f->txtFirst(1)->setText("MARY");
    f->txtLast(1)->setText("ANDERSON");
    f->mskSS(1)->setText("900-10-2000");

    // A failed repeat sends no notice.
    whenShown<frmCBChoice>([](frmCBChoice* d) { d->cmdDone(frmCBChoice::RequestNew)->click(); });
    service.answer("NO CREDIT");
    prompts.answer(lm::vbOK);
    f->Command1->click();
    EXPECT_EQ(prompts.last().title, "Inquiry Error");
    EXPECT_EQ(bureau::NoticesInFlight(), 0);
    EXPECT_EQ(service.requests.size(), 1);

    // An accepted one does, with the new key and the joint bureaus.
    whenShown<frmCBChoice>([](frmCBChoice* d) {
        EXPECT_EQ(d->labInfo->text(), "This report was requested on 03/01/2026!\r\nDo you want to request a new report "
                                      "or view the old one?");
        d->cmdDone(frmCBChoice::RequestNew)->click();
    });
    service.answer("C2|NEW");
    service.answer("2");
    f->Command1->click();
    ASSERT_TRUE(service.waitFor(4));
    EXPECT_EQ(service.requests[3].requestLine(), "POST /SVRCredit.asp HTTP/1.1");
    EXPECT_TRUE(service.requests[3].body.contains("<ControlSTR>C2|NEW-222</ControlSTR>"));
}

TEST_F(BureauScreen, ChoiceAndWaitDialogsDecideWhatOpens)
{
    auto* f = screen();
    f->txtControlKey->setText("C1|K1");
    f->labDate->setText("03/01/2026");

    // View Old Report: the status is asked; "1" waits, "3" ends the wait and opens it.
    whenShown<frmCBChoice>([](frmCBChoice* d) { d->cmdDone(frmCBChoice::ViewOld)->click(); });
    service.answer("1");
    service.answer("3");
    f->Command1->click();
    EXPECT_EQ(service.requests.size(), 2);
    EXPECT_EQ(browser.opened().size(), 1);
    EXPECT_FALSE(lm::IsLoaded<frmCBProcess>());

    // Cancel in the wait opens nothing and keeps the key.
    clock.setOnAdvance([](std::int64_t) {
        if (lm::IsLoaded<frmCBProcess>())
            lm::Form<frmCBProcess>()->cmdCancel->click();
    });
    whenShown<frmCBChoice>([](frmCBChoice* d) { d->cmdDone(frmCBChoice::ViewOld)->click(); });
    service.answer("0");
    f->Command1->click();
    clock.setOnAdvance(nullptr);
    EXPECT_EQ(lmbas::ReturnCode, frmCBProcess::Cancelled);
    EXPECT_EQ(service.requests.size(), 3);
    EXPECT_EQ(browser.opened().size(), 1);
    EXPECT_EQ(f->txtControlKey->text(), "C1|K1");

    // Cancel in the choice sends nothing.
    whenShown<frmCBChoice>([](frmCBChoice* d) { d->cmdDone(frmCBChoice::Cancel)->click(); });
    f->Command1->click();
    EXPECT_EQ(service.requests.size(), 3);
}

TEST_F(BureauScreen, SendRefusesWhatCannotBeOrdered)
{
    auto* f = screen();
    f->txtFirst(0)->setText("");
    f->txtZip->setText("");
    prompts.answer(lm::vbOK);
    f->Command1->click();
    EXPECT_EQ(prompts.last().text, "Zip Code cannot be left blank!");

    for (int i = 0; i < 3; ++i)
        f->chkBureau(i)->setChecked(false);
    prompts.answer(lm::vbOK);
    f->Command1->click();
    EXPECT_EQ(prompts.last().text, "You must select at least one credit report!");

    set("Credit", "WP", " ");
    lm::Unload(f);
    f = screen();
    prompts.answer(lm::vbOK);
    f->Command1->click();
    EXPECT_TRUE(prompts.last().text.startsWith(
        "You need to setup your credit bureau account before you can request reports!\r\nPlease contact "));
    EXPECT_TRUE(service.requests.isEmpty());
}

TEST_F(BureauScreen, ReadOnlyUserCanNeitherSendNorSetUpTheAccount)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.CreditBureau = 2;
    auto* f = screen();
    EXPECT_TRUE(f->windowTitle().endsWith("   [READ ONLY]"));
    EXPECT_FALSE(f->Command1->isEnabled());
    EXPECT_FALSE(f->cmdSetup->isEnabled());
    EXPECT_FALSE(f->txtFirst(0)->isEnabled());
    f->Set_Applicant("2");
    EXPECT_FALSE(f->Command1->isEnabled());
    f->Command1_Click();
    EXPECT_TRUE(service.requests.isEmpty());
    EXPECT_FALSE(lm::IsLoaded<frmCBOpts>());
}

TEST_F(BureauScreen, AccountSetupStoresWhatItShowsAndKeepsThePasswordPrivate)
{
    QTemporaryDir config;
    lm::IniSettingsStore ini(config.path());
    lm::ScopedSettingsStore scoped(ini);
    auto* d = lm::Form<frmCBOpts>();
    EXPECT_EQ(d->txtURL->text(), bureau::LiveQueryUrl());
    EXPECT_TRUE(d->chkAddress(0)->isChecked() && d->chkAddress(2)->isChecked());
    EXPECT_FALSE(d->chkFraud(1)->isChecked());
    EXPECT_EQ(d->dbcRisk(0)->currentText(), "");
    EXPECT_EQ(d->dbcRisk(1)->count(), 6);

    QTest::keyClicks(d->txtPassword, "pass word");
    d->chkFraud(1)->setChecked(true);
    d->dbcRisk(0)->setCurrentIndex(0); // <NONE>
    d->dbcRisk(2)->setCurrentIndex(d->dbcRisk(2)->findText("Z"));
    prompts.answer(lm::vbNo);
    d->cmdDefaults->click();
    EXPECT_TRUE(d->chkFraud(1)->isChecked());
    d->cmdDone->click();

    EXPECT_EQ(get("Credit", "WP"), "PASS WORD");
    EXPECT_EQ(get("Credit", "FD-TU"), "1");
    EXPECT_EQ(get("Credit", "RS-XPN"), " ");
    EXPECT_EQ(get("Credit", "RS-EFX"), "Z");
    EXPECT_EQ(get("Credit", "CGA-EFX"), "1");
    const QString file = ini.filePath(lmbas::AppName);
    namespace fs = std::filesystem;
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(fs::status(file.toStdString()).permissions(), ownerOnly);
    // Later writes keep the file private.
    set("Credit", "NU", "DLR2");
    EXPECT_EQ(fs::status(file.toStdString()).permissions(), ownerOnly);
    // The stored blank goes as "+" in an order.
    EXPECT_TRUE(bureau::OrderString(bureau::ReadAccount(), {}, bureau::ReadOptions()).contains("&xpn_risk_model=+&"));

    d = lm::Form<frmCBOpts>();
    prompts.answer(lm::vbYes);
    d->cmdDefaults->click();
    EXPECT_FALSE(d->chkFraud(1)->isChecked());
    EXPECT_EQ(d->dbcRisk(2)->currentText(), "");
    EXPECT_EQ(d->txtPassword->text(), "PASS WORD");
    lm::Unload(d);
}

class DealerAgreement : public BureauScreen {
protected:
    void SetUp() override
    {
        BureauScreen::SetUp();
        ASSERT_TRUE(out.isValid());
        lm::report::setPdfFallbackFolder(out.path());
        lm::report::setPrinterProbe([] { return false; });
    }
    void TearDown() override
    {
        lm::report::setPrinterProbe(nullptr);
        lm::report::setPdfFallbackFolder(QString());
        BureauScreen::TearDown();
    }
    void writeAgreement()
    {
        QPdfWriter pdf(folder.path() + "/dlragree.pdf");
        QPainter p(&pdf);
        p.drawText(QPointF(200, 400), "DEALER AGREEMENT");
        pdf.newPage();
        p.drawText(QPointF(200, 400), "SIGNATURE");
    }
    QTemporaryDir out;
};

TEST_F(DealerAgreement, MissingFileOffersOnlyOkWhichDeclines)
{
    auto* d = lm::Form<frmPDF>();
    EXPECT_EQ(d->windowTitle(), "Missing Files");
    EXPECT_FALSE(d->cmdAnswer(frmPDF::Yes)->isVisibleTo(d));
    EXPECT_TRUE(d->cmdAnswer(frmPDF::Ok)->isVisibleTo(d));
    d->cmdAnswer(frmPDF::Ok)->click();
    EXPECT_EQ(get("Settings", "Dlr Agreement"), "False");
}

TEST_F(DealerAgreement, ConfirmedPrintOpensTheRequestScreenFromTheMenu)
{
    writeAgreement();
    ASSERT_TRUE(shell::HasScreen("frmBureau"));

    // YES, printed, but not confirmed: nothing stored, the dialog comes again.
    whenShown<frmPDF>([this](frmPDF* d) {
        EXPECT_EQ(d->windowTitle(), "Print Agreement?");
        prompts.answer(lm::vbOK).answer(lm::vbNo);
        d->cmdAnswer(frmPDF::Yes)->click();
    });
    shell::OpenScreen("frmBureau");
    EXPECT_EQ(get("Settings", "Dlr Agreement"), "(none)");
    EXPECT_EQ(prompts.last().text, "Did the agreement print correctly?");
    EXPECT_EQ(prompts.last().title, "Confirm Print");
    const QStringList printed = QDir(out.path()).entryList({"*.pdf"});
    ASSERT_EQ(printed.size(), 1);
    QPdfDocument copy;
    copy.load(out.filePath(printed[0]));
    EXPECT_EQ(copy.pageCount(), 2);

    whenShown<frmPDF>([this](frmPDF* d) {
        prompts.answer(lm::vbOK).answer(lm::vbYes);
        d->cmdAnswer(frmPDF::Yes)->click();
    });
    shell::OpenScreen("frmBureau");
    EXPECT_EQ(get("Settings", "Dlr Agreement"), "True");

    // Now the button opens the request screen on profile 0.
    bool shown = false;
    whenShown<frmBureau>([&shown](frmBureau* f) {
        shown = f->isVisible() && f->labPID->text() == "0";
        f->cmdDone->click();
    });
    shell::OpenScreen("frmBureau");
    EXPECT_TRUE(shown);
    EXPECT_EQ(credit->scalar("Select Count(*) From [Bureaus] Where [Profile#] = 0").toInt(), 1);
}

TEST_F(BureauScreen, RequestScreenScreenshot)
{
    lmbas::CurrentUser.IsDeveloper = -1;
    auto* f = screen("2");
    f->optType->setValue(1);
    f->SetSpouse();
    f->txtFirst(1)->setText("DAVID");
    f->txtLast(1)->setText("BAKER");
    f->mskSS(1)->setText("900-11-2000");
    f->txtNotes->setText("CALLED 3/14 - WANTS A REPORT FROM ALL THREE");
    f->txtControlKey->setText("C100|KEY7");
    f->labDate->setText("03/01/2026");
    f->txtADD->setPlainText("https://credit.lotmark.example/cgi-bin/testing/query.pl?junk=junk&mode=status&login=DLR1"
                            "&password=********&controlno=C100&dcontrolno_key=KEY7\n" "---------------------------------------------------->>>\n2");
    f->resize(f->sizeHint());
    lm::test::SaveScreenshot(f, "bureau");
    f->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmBureau>());
}
