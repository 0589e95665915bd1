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
#include "core/newdata.h"
#include "platform/basic.h"
#include "platform/report/engine.h"
#include "platform/urlopener.h"
#include "shell/screens.h"

#include <QComboBox>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTemporaryFile>
#include <filesystem>
#include <cstdio>
#include <unistd.h>

namespace bureau = accounts::bureau;

namespace {

class BureauScreen : public acctest::AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        bureau::AllowPlainHttpForTests(true);
        // Addresses meant for the browser are recorded in browser instead of launched, which lets
        // tests read them from browser.opened().
        lm::setUrlOpener(&browser);
        set("Messages", "2", "1"); // the Internet notice is not shown again
        set("Credit", "ServerURL", service.url("/cgi-bin/query.pl?"));
        set("Credit", "NU", "DLR1");
        set("Credit", "WP", "Se cret");
        set("Options", "SVR Credit", service.url("/SVRCredit.asp"));
        // Kept open so that tests can read the [Bureaus] rows the screen writes, through stored()
        // and direct queries.
        credit = lm::Database::open(folder.creditDb());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, and releases the credit database handle before the base
        // environment is torn down.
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
        // "(none)" is returned for a key that was never saved, so a test can tell a missing
        // setting from a stored empty or "False" one.
        return lm::GetSetting(lmbas::AppName, section, key, "(none)");
    }
    // The screen on the sample company's first customer (ANDERSON, JAMES A).
    frmBureau* screen(const char* id = "1")
    {
        // Set_Applicant loads the profile with the given number, so every call starts from that
        // customer's stored data.
        auto* f = lm::Form<frmBureau>();
        f->Set_Applicant(id);
        return f;
    }
    QVariant stored(const char* field, int profile = 1)
    {
        // The field name is written into the SQL text, so it is quoted as a name; the profile
        // number is bound as a parameter.
        return credit->scalar(QStringLiteral("Select %1 From [Bureaus] Where [Profile#] = ?")
                                  .arg(lm::Database::quoteName(QLatin1String(field))),
                              {profile});
    }
    // Clicks a button of the next modal dialog once it shows.
    template <class Dialog>
    void whenShown(std::function<void(Dialog*)> act)
    {
        // The zero-delay timer fires only once an event loop runs, which is inside the modal
        // dialog's own loop. whenShown must therefore be queued before the click that opens the
        // dialog. If the dialog is not loaded when the timer fires, nothing is clicked.
        QTimer::singleShot(0, [act] {
            if (lm::IsLoaded<Dialog>())
                act(lm::Form<Dialog>());
        });
    }

    // Each test gets a fresh service, so its answer queue and request list start empty.
    acctest::BureauService service;
    lm::RecordingUrlOpener browser;
    lm::DatabasePtr credit;
};

} // namespace

TEST_F(BureauScreen, NewProfileTakesTheCustomerAndTheBureauPreselection)
{
    set("Credit", "TransUnion", "0");
    auto* f = screen();
    // The sample company's first customer's name, SSN, street and zip are copied onto the new
    // profile and stored at once, as AppLast shows.
    EXPECT_EQ(f->labPID->text(), "1");
    EXPECT_EQ(f->txtFirst(0)->text(), "JAMES");
    EXPECT_EQ(f->txtLast(0)->text(), "ANDERSON");
    EXPECT_EQ(f->txtMiddle(0)->text(), "A");
    EXPECT_EQ(f->mskSS(0)->text(), "900-10-1000");
    EXPECT_EQ(f->txtStreetName->text(), "100 Maple St");
    EXPECT_EQ(f->txtZip->text(), "65804");
    // With the third bureau's setting saved as "0", only the third box starts unticked.
    EXPECT_TRUE(f->chkBureau(0)->isChecked());
    EXPECT_FALSE(f->chkBureau(2)->isChecked());
    EXPECT_EQ(stored("AppLast"), "ANDERSON");
    EXPECT_EQ(stored("TUC").toInt(), 0);
    EXPECT_TRUE(f->Command1->isEnabled());
    EXPECT_FALSE(f->txtFirst(1)->isEnabled()); // Individual: no spouse

    // Ticking a bureau is the next new profile's preselection.
    f->chkBureau(2)->click();
    // A click saves the box state as a VB-style boolean: a ticked box is stored as "-1".
    EXPECT_EQ(get("Credit", "TransUnion"), "-1");

    // Profile 0 takes no typing and cannot be sent.
    f->Set_Applicant("0");
    // Profile 0 shows empty fields and disables sending; the typed "abc" is dropped, so the field
    // stays empty.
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
    // On an Individual profile, Return in the applicant's SSN skips the disabled spouse fields and
    // lands on the street name.
    QTest::keyClick(f->mskSS(0), Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->txtStreetName);
    // Switching to the joint type and calling SetSpouse enables the spouse fields, so the same key
    // now moves to the spouse's first name.
    f->optType->setValue(1);
    f->SetSpouse();
    f->mskSS(0)->setFocus();
    QTest::keyClick(f->mskSS(0), Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->txtFirst(1));
    QTest::keyClicks(f->txtFirst(1), "mary");
    // Typed letters are upper-cased as they arrive: "mary" becomes "MARY".
    EXPECT_EQ(f->txtFirst(1)->text(), "MARY");
}

TEST_F(BureauScreen, AcceptedOrderIsStoredAndItsReportOpenedWithSecretsMaskedInTheLog)
{
    // The developer flag is set because this test reads the request log in txtADD.
    lmbas::CurrentUser.IsDeveloper = -1;
    auto* f = screen();
    f->txtStreetName->setText("1200 N MAIN ST");
    f->txtLast(0)->setText("ANDERSON & SONS=X");
    // Two scripted replies: the order's control key, then the reply to the status request that
    // follows an accepted order.
    service.answer("100|KEY7\r\n");
    service.answer("2");
    f->Command1->click();

    ASSERT_EQ(service.requests.size(), 2);
    const QByteArray order = service.requests[0].body;
    // The order body is form-encoded. A blank becomes "+", "&" becomes %26 and "=" becomes %3D.
    // The street line "1200 N MAIN ST" is split at its first blank into ca_house=1200 and
    // ca_street_name=N+MAIN+ST.
    EXPECT_TRUE(order.contains("&password=Se+cret&a_lname=ANDERSON+%26+SONS%3DX&a_fname=JAMES&a_mi=A"
                               "&a_ssno=900-10-1000&ca_house=1200&ca_street_name=N+MAIN+ST"))
        << order.toStdString();
    // The status request puts the same password in the query string, where a blank is %20. The key
    // "100|KEY7" is split at its bar into controlno=100 and dcontrolno_key=KEY7.
    EXPECT_EQ(service.requests[1].target(),
              "/cgi-bin/query.pl?junk=junk&mode=status&login=DLR1&password=Se%20cret&controlno=100"
              "&dcontrolno_key=KEY7");
    EXPECT_EQ(f->txtControlKey->text(), "100|KEY7");
    // The date label and the stored LastRequest take the test clock's date, not the wall clock's.
    EXPECT_EQ(lm::CDate(f->labDate->text()), QDate(2026, 3, 15));
    EXPECT_EQ(stored("Control_Key"), "100|KEY7");
    EXPECT_EQ(stored("LastRequest").toDate(), QDate(2026, 3, 15));
    ASSERT_EQ(browser.opened().size(), 1);
    // The report is opened through the URL opener with the real login and password; only the log
    // masks them.
    EXPECT_TRUE(browser.opened()[0].toString(QUrl::FullyEncoded).contains("mode=view&login=DLR1&password=Se%20cret"));

    const QString log = f->txtADD->toPlainText();
    // Neither the password nor the SSN may appear anywhere in the log. The password is replaced by
    // eight asterisks and the SSN by ***-**-****, while the encoded name stays as sent.
    EXPECT_FALSE(log.contains("cret")) << log;
    EXPECT_FALSE(log.contains("900-10-1000")) << log;
    EXPECT_TRUE(log.contains("&password=********&a_lname=ANDERSON+%26+SONS%3DX")) << log;
    EXPECT_TRUE(log.contains("&a_ssno=***-**-****")) << log;
    // The arrow line separates each logged request from the reply it got.
    EXPECT_TRUE(log.contains("---------------------------------------------------->>>\n100|KEY7")) << log;
    EXPECT_TRUE(log.contains("mode=view&login=DLR1&password=********")) << log;
}

TEST_F(BureauScreen, ServiceErrorIsShownAndNothingStored)
{
    auto* f = screen();
    service.answer("LOGIN FAILED");
    prompts.answer(lm::vbOK);
    f->Command1->click();
    // A reply that is not a control key is shown as it came, after two line breaks, under the
    // title Inquiry Error.
    EXPECT_EQ(prompts.last().title, "Inquiry Error");
    EXPECT_EQ(prompts.last().text, "\r\n\r\nLOGIN FAILED");

    service.answer("busy", 503);
    prompts.answer(lm::vbOK);
    f->Command1->click();
    // A non-200 status adds a sentence naming the code before the body. Even then the box must not
    // contain the password.
    EXPECT_EQ(prompts.last().text, "The credit-report service answered with HTTP status 503.\r\n\r\nbusy");
    EXPECT_FALSE(prompts.last().text.contains("cret"));
    // A failed order leaves the key field, the stored Control_Key and the browser untouched.
    EXPECT_EQ(f->txtControlKey->text(), "");
    EXPECT_EQ(stored("Control_Key").toString(), "");
    EXPECT_TRUE(browser.opened().isEmpty());
}

TEST_F(BureauScreen, OnlyTheServicesControlKeyReplacesTheStoredOne)
{
    set("Options", "SVR Credit", ""); // no repeat notices on the service's queue
    // The first order is a new one. Every later order on this profile finds a stored key and date,
    // so it opens the choice dialog.
    auto* f = screen();
    // The first order is taken; every later one is a repeat that asks first.
    service.answer("1|OLD");
    service.answer("2");
    f->Command1->click();
    ASSERT_EQ(stored("Control_Key"), "1|OLD");

    // One byte past the reply limit, so the reply is refused unread.
    const QByteArray oversize(bureau::kMaxReplyBytes + 1, 'x');
    const QString tooLarge = QStringLiteral("The credit-report service sent a reply larger than 4 MB; it was not read.");
    const struct {
        const char* what;
        QByteArray body;
        int status;
        QString key;     // the key stored afterwards
        QString message; // the Inquiry Error box; empty when the order was taken
        // The key is compared after percent-decoding the last request's target, so bars in it can
        // be written plainly.
        QByteArray statusKey; // the key part of the status request that follows an accepted order
    } cases[] = {
        {"a control key", "200|KEY8\r\n", 200, "200|KEY8", {}, "controlno=200&dcontrolno_key=KEY8"},
        {"a key holding bars", "  300|K|EY9|  ", 200, "300|K|EY9|", {}, "controlno=300&dcontrolno_key=K|EY9|"},
        {"an error text with a bar", "ERROR|Invalid login", 200, "300|K|EY9|", "\r\n\r\nERROR|Invalid login", {}},
        {"an HTTP status and its words", "404|Not Found", 200, "300|K|EY9|", "\r\n\r\n404|Not Found", {}},
        {"an error code and its words", "ERR1|Invalid login or password", 200, "300|K|EY9|",
         "\r\n\r\nERR1|Invalid login or password", {}},
        {"a control number with a letter", "C700|KEY", 200, "300|K|EY9|", "\r\n\r\nC700|KEY", {}},
        {"a control number with a sign", "+700|KEY", 200, "300|K|EY9|", "\r\n\r\n+700|KEY", {}},
        {"an error text with blanks", "Invalid login | try again", 200, "300|K|EY9|",
         "\r\n\r\nInvalid login | try again", {}},
        {"an HTML page", "<html><body>Error 7|retry</body></html>", 200, "300|K|EY9|",
         "\r\n\r\n<html><body>Error 7|retry</body></html>", {}},
        {"two lines", "400|KEY\r\nSERVICE DOWN", 200, "300|K|EY9|", "\r\n\r\n400|KEY\r\nSERVICE DOWN", {}},
        {"no key", "500|", 200, "300|K|EY9|", "\r\n\r\n500|", {}},
        {"no control number", "|KEY", 200, "300|K|EY9|", "\r\n\r\n|KEY", {}},
        {"a key with a failed exchange", "600|KEY", 500, "300|K|EY9|",
         "The credit-report service answered with HTTP status 500.\r\n\r\n600|KEY", {}},
        {"a reply over 4 MB", oversize, 200, "300|K|EY9|", tooLarge + "\r\n\r\n", {}},
        // The box holds the beginning of a long reply; the request log all of it.
        {"a reply of 200 KB", QByteArray("ERROR ") + QByteArray(200000 - 6, 'e'), 200, "300|K|EY9|",
         "\r\n\r\nERROR " + QString(494, u'e')
             + " ...\r\n\r\n(The reply is cut here; the request log holds all 200000 characters of it.)",
         {}},
    };
    // The cases share one screen and run in order. Each rejected case therefore expects the key
    // left by the last accepted one, "300|K|EY9|". The blanks around "  300|K|EY9|  " are trimmed,
    // and the split happens only at the first bar. Reordering the cases would change the expected
    // keys.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int opened = int(browser.opened().size());
        const int requests = int(service.requests.size());
        // Each later order is a repeat, so the choice dialog has to be answered with RequestNew
        // before anything is sent.
        whenShown<frmCBChoice>([](frmCBChoice* d) { d->cmdDone(frmCBChoice::RequestNew)->click(); });
        service.answer(c.body, c.status);
        // Only an accepted order is followed by a status request, so only then is a second reply
        // queued.
        if (c.message.isEmpty())
            service.answer("2");
        prompts.clear();
        if (!c.message.isEmpty())
            prompts.answer(lm::vbOK);
        f->Command1->click();
        EXPECT_EQ(f->txtControlKey->text(), c.key);
        EXPECT_EQ(stored("Control_Key").toString(), c.key);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.shown().isEmpty());
            // An accepted order makes two requests (order and status) and opens one browser page;
            // a rejected one makes one request and opens none.
            ASSERT_EQ(int(service.requests.size()), requests + 2);
            const QString target = QUrl::fromPercentEncoding(service.requests.last().target());
            EXPECT_TRUE(target.endsWith(QString::fromLatin1(c.statusKey))) << target.toStdString();
            EXPECT_EQ(int(browser.opened().size()), opened + 1);
        } else {
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.last().title, "Inquiry Error");
            EXPECT_EQ(prompts.last().text, c.message);
            EXPECT_EQ(int(service.requests.size()), requests + 1);
            EXPECT_EQ(int(browser.opened().size()), opened);
            // For the 200000-byte reply the box holds "ERROR " plus 494 letters, which is 500
            // characters, then " ..." and a note. The log must end with the whole reply.
            if (c.body.size() == 200000) {
                EXPECT_TRUE(f->txtADD->toPlainText().endsWith(QString::fromLatin1(c.body)));
            }
        }
    }
}

namespace {

// Everything written to the process's standard error while it lives, the
// programs it starts included.
class StderrCapture {
public:
    StderrCapture()
    {
        // The temporary file takes everything written to descriptor 2 until restore(). Child
        // processes inherit that descriptor, so their output lands here too.
        file_.open();
        // Flushing first sends text already buffered in stderr to the old target rather than into
        // the capture.
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(file_.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        // Restoring first flushes stderr and stops writing to the file, so the read sees
        // everything and nothing more is added afterwards.
        restore();
        QFile f(file_.fileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    void restore()
    {
        // saved_ is -1 once restored, so calling it from both text() and the destructor undoes the
        // redirection only once.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace

TEST_F(BureauScreen, NoLoginOrPasswordReachesStandardErrorWhenTheBrowserCannotOpen)
{
    // Without an opener the code takes the real launch path, which this test drives through a fake
    // xdg-open on PATH.
    lm::setUrlOpener(nullptr); // the real browser launch
    set("Credit", "WP", "SECRETPW");
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    struct Case {
        const char* what;
        const char* launcher; // the script put on the path as xdg-open; none when empty
        int boxes;            // "Unable to access the Internet" boxes shown
    } cases[] = {
        {"no launcher", "", 2},
        {"a launcher that fails",
         "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\n"
         "echo \"$1\" >> \"${0%/*}/opened\"\nexit 3\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(bin.filePath("xdg-open"));
        QFile::remove(bin.filePath("opened"));
        // With no script, PATH holds only the empty temporary folder, so no launcher is found. Two
        // boxes are expected, one for the report and one for the document list.
        if (*c.launcher) {
            QFile script(bin.filePath("xdg-open"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(c.launcher);
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH is replaced, not extended, so no real launcher on the machine can be found; the
        // original is restored after each case.
        qputenv("PATH", bin.path().toLocal8Bit());
        errors.clear();
        prompts.clear();
        for (int i = 0; i < c.boxes; ++i)
            prompts.answer(lm::vbOK);
        QByteArray written;
        {
            StderrCapture capture;
            // A fresh screen per case, and LastRequest cleared, so each order is a first one and
            // no choice dialog appears.
            lm::Unload<frmBureau>();
            credit->execute("Update [Bureaus] Set [LastRequest] = Null"); // each row a first order
            auto* f = screen();
            service.answer("100|KEY7");
            service.answer("2");
            f->Command1->click(); // the ordered report opens in the browser
            f->cmdList->click();  // and the document list
            if (*c.launcher) {
                // The launcher runs on its own: wait until it has been and gone.
                auto launches = [&bin] {
                    QFile opened(bin.filePath("opened"));
                    return opened.open(QIODevice::ReadOnly) ? opened.readAll().count('\n') : 0;
                };
                // The script writes one line per launch into "opened". The loop waits up to 100 ×
                // 50 ms = 5 s for two lines, then a further 100 ms so that the script's stderr
                // output lands in the capture.
                for (int waited = 0; waited < 100 && launches() < 2; ++waited)
                    QThread::msleep(50);
                QThread::msleep(100);
            }
            // Ends the capture while the launcher's output is already written, before PATH and
            // stderr go back to normal.
            written = capture.text();
        }
        qputenv("PATH", path);
        EXPECT_EQ(int(prompts.shown().size()), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(prompts.last().title, "Internet connection error");
        }
        if (*c.launcher) {
            // The browser is given the address, login and password, as it must be.
            QFile opened(bin.filePath("opened"));
            ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
            const QByteArray addresses = opened.readAll();
            // The failing launcher still received both addresses with the login and password; the
            // checks below ask only that none of it reached stderr or the error list.
            EXPECT_TRUE(addresses.contains("mode=view&login=DLR1&password=SECRETPW")) << addresses.toStdString();
            EXPECT_TRUE(addresses.contains("mode=list&login=DLR1&password=SECRETPW")) << addresses.toStdString();
        }
        EXPECT_FALSE(written.contains("SECRETPW")) << written.toStdString();
        EXPECT_FALSE(written.contains("DLR1")) << written.toStdString();
        for (const QString& e : errors)
            EXPECT_FALSE(e.contains("SECRETPW")) << e.toStdString();
    }
}

TEST_F(BureauScreen, RepeatNoticeFollowsOnlyAnAcceptedOrder)
{
    auto* f = screen();
    // A stored key and date make the next send a repeat, so the choice dialog comes up.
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
    // NoticesInFlight stays 0 and only the order reached the service: a rejected repeat posts no
    // notice.
    EXPECT_EQ(bureau::NoticesInFlight(), 0);
    EXPECT_EQ(service.requests.size(), 1);

    // An accepted one does, with the new key and the joint bureaus.
    whenShown<frmCBChoice>([](frmCBChoice* d) {
        EXPECT_EQ(d->labInfo->text(), "This report was requested on 03/01/2026!\r\nDo you want to request a new report "
                                      "or view the old one?");
        d->cmdDone(frmCBChoice::RequestNew)->click();
    });
    service.answer("2|NEW");
    service.answer("2");
    f->Command1->click();
    // The notice is posted without waiting, so the requests are counted after letting events run.
    // The four are: the failed order, the new order, its status request and the notice.
    ASSERT_TRUE(service.waitFor(4));
    EXPECT_EQ(service.requests[3].requestLine(), "POST /SVRCredit.asp HTTP/1.1");
    // The notice carries the new key, not the old "C1|OLD".
    EXPECT_TRUE(service.requests[3].body.contains("<ControlSTR>2|NEW-222</ControlSTR>"));
}

TEST_F(BureauScreen, ChoiceAndWaitDialogsDecideWhatOpens)
{
    auto* f = screen();
    f->txtControlKey->setText("C1|K1");
    f->labDate->setText("03/01/2026");

    // View Old Report: the status is asked; "1" waits, "3" ends the wait and opens it.
    whenShown<frmCBChoice>([](frmCBChoice* d) { d->cmdDone(frmCBChoice::ViewOld)->click(); });
    // The status replies are consumed in order. "1" keeps the wait going, and "3" ends it and
    // opens the old report.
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
    // One status request was sent, answered "0", then the wait was cancelled. Nothing opens and
    // the key stays.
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
    // Both first name and zip are blank, but the zip message is the one shown.
    prompts.answer(lm::vbOK);
    f->Command1->click();
    EXPECT_EQ(prompts.last().text, "Zip Code cannot be left blank!");

    for (int i = 0; i < 3; ++i)
        f->chkBureau(i)->setChecked(false);
    prompts.answer(lm::vbOK);
    f->Command1->click();
    EXPECT_EQ(prompts.last().text, "You must select at least one credit report!");

    set("Credit", "WP", " ");
    // The blank password is read when the screen loads, so the screen is reloaded after changing
    // the setting.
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
    // With security on and this CreditBureau level, the screen is read-only: sending, setup and
    // typing are all disabled.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.CreditBureau = 2;
    auto* f = screen();
    EXPECT_TRUE(f->windowTitle().endsWith("   [READ ONLY]"));
    EXPECT_FALSE(f->Command1->isEnabled());
    EXPECT_FALSE(f->cmdSetup->isEnabled());
    EXPECT_FALSE(f->txtFirst(0)->isEnabled());
    f->Set_Applicant("2");
    EXPECT_FALSE(f->Command1->isEnabled());
    // The handler is called directly because a disabled button ignores click(). It must refuse on
    // its own, sending nothing and not opening the setup dialog.
    f->Command1_Click();
    EXPECT_TRUE(service.requests.isEmpty());
    EXPECT_FALSE(lm::IsLoaded<frmCBOpts>());
}

TEST_F(BureauScreen, AccountSetupStoresWhatItShowsAndKeepsThePasswordPrivate)
{
    QTemporaryDir config;
    // Settings go to an INI file in a temporary folder for this test, so the file's permissions
    // can be checked.
    lm::IniSettingsStore ini(config.path());
    lm::ScopedSettingsStore scoped(ini);
    auto* d = lm::Form<frmCBOpts>();
    EXPECT_EQ(d->txtURL->text(), bureau::LiveQueryUrl());
    EXPECT_TRUE(d->chkAddress(0)->isChecked() && d->chkAddress(2)->isChecked());
    EXPECT_FALSE(d->chkFraud(1)->isChecked());
    EXPECT_EQ(d->dbcRisk(0)->currentText(), "");
    // Each risk-model list holds 6 entries, and the first risk list starts with no text.
    EXPECT_EQ(d->dbcRisk(1)->count(), 6);

    QTest::keyClicks(d->txtPassword, "pass word");
    d->chkFraud(1)->setChecked(true);
    d->dbcRisk(0)->setCurrentIndex(0); // <NONE>
    d->dbcRisk(2)->setCurrentIndex(d->dbcRisk(2)->findText("Z"));
    // Declining the defaults question keeps what was chosen, so the fraud box stays ticked.
    prompts.answer(lm::vbNo);
    d->cmdDefaults->click();
    EXPECT_TRUE(d->chkFraud(1)->isChecked());
    d->cmdDone->click();

    // The typed password is stored upper-cased.
    EXPECT_EQ(get("Credit", "WP"), "PASS WORD");
    EXPECT_EQ(get("Credit", "FD-TU"), "1");
    // Choosing <NONE> stores a single blank, which an order sends form-encoded as "+".
    EXPECT_EQ(get("Credit", "RS-XPN"), " ");
    EXPECT_EQ(get("Credit", "RS-EFX"), "Z");
    EXPECT_EQ(get("Credit", "CGA-EFX"), "1");
    const QString file = ini.filePath(lmbas::AppName);
    namespace fs = std::filesystem;
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    // The file holding the password is readable and writable by its owner only, and a later write
    // keeps it that way.
    EXPECT_EQ(fs::status(file.toStdString()).permissions(), ownerOnly);
    // Later writes keep the file private.
    set("Credit", "NU", "DLR2");
    EXPECT_EQ(fs::status(file.toStdString()).permissions(), ownerOnly);
    // The stored blank goes as "+" in an order.
    EXPECT_TRUE(bureau::OrderString(bureau::ReadAccount(), {}, bureau::ReadOptions()).contains("&xpn_risk_model=+&"));

    // Reopening shows the saved choices. Accepting the defaults resets the options but keeps the
    // password.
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
        // An ASSERT in SetUp only leaves SetUp, so a failed temporary folder still reaches the
        // test body.
        ASSERT_TRUE(out.isValid());
        lm::report::setPdfFallbackFolder(out.path());
        // With no printer found, printing falls back to a PDF written into out, where the tests
        // look for it.
        lm::report::setPrinterProbe([] { return false; });
    }
    void TearDown() override
    {
        lm::report::setPrinterProbe(nullptr);
        lm::report::setPdfFallbackFolder(QString());
        BureauScreen::TearDown();
    }
    // The dealer's own agreement, of two pages, under the name given.
    void writeAgreement(const QString& name)
    {
        // The painter is declared after the writer, so it is destroyed first and the two-page file
        // is complete when the function returns.
        QPdfWriter pdf(folder.path() + "/" + name);
        QPainter p(&pdf);
        p.drawText(QPointF(200, 400), "DEALER AGREEMENT");
        pdf.newPage();
        p.drawText(QPointF(200, 400), "SIGNATURE");
    }
    QTemporaryDir out;
};

TEST_F(DealerAgreement, MissingFileOffersOnlyOkWhichDeclines)
{
    // A data folder that cannot take the shipped agreement: a folder of that name is in its way.
    QFile::remove(folder.path() + "/dlragree.pdf");
    // A folder named like the agreement blocks copying the shipped file into the data folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir("dlragree.pdf"));
    auto* d = lm::Form<frmPDF>();
    EXPECT_EQ(d->windowTitle(), "Missing Files");
    EXPECT_FALSE(d->cmdAnswer(frmPDF::Yes)->isVisibleTo(d));
    EXPECT_TRUE(d->cmdAnswer(frmPDF::Ok)->isVisibleTo(d));
    // With the file missing only OK is offered, and it stores the agreement setting as "False".
    d->cmdAnswer(frmPDF::Ok)->click();
    EXPECT_EQ(get("Settings", "Dlr Agreement"), "False");
}

TEST_F(DealerAgreement, OurAgreementComesWithEveryDataFolderButNeverOverTheDealersOwn)
{
    QFile shipped(QDir(newdata::ResourceFolder()).filePath("dlragree.pdf"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray ours = shipped.readAll();
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(shipped.fileName()), QPdfDocument::Error::None);
    // The shipped agreement has one page. The dealer's own file has two, which is how the dialog
    // later shows it loaded that file.
    EXPECT_EQ(pdf.pageCount(), 1);
    const QString path = folder.path() + "/dlragree.pdf";
    auto bytes = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A new data folder holds it.
    EXPECT_EQ(bytes(path), ours);

    // A folder made before it shipped gets it when the dialog needs it.
    QFile::remove(path);
    auto* d = lm::Form<frmPDF>();
    EXPECT_EQ(d->windowTitle(), "Print Agreement?");
    EXPECT_EQ(bytes(path), ours);
    lm::Unload(d);

    // The dealer's own file, under any case of the name, stays as it is.
    QFile::remove(path);
    writeAgreement("DLRAGREE.PDF");
    const QByteArray own = bytes(folder.path() + "/DLRAGREE.PDF");
    d = lm::Form<frmPDF>();
    EXPECT_EQ(d->windowTitle(), "Print Agreement?");
    EXPECT_EQ(d->Pdf->pageCount(), 2);
    lm::Unload(d);
    EXPECT_EQ(bytes(folder.path() + "/DLRAGREE.PDF"), own);
    // Opening the dialog over an upper-case name must not copy the shipped file beside it.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DealerAgreement, ConfirmedPrintOpensTheRequestScreenFromTheMenu)
{
    // A data folder made before the agreement shipped.
    QFile::remove(folder.path() + "/dlragree.pdf");
    ASSERT_TRUE(shell::HasScreen("frmBureau"));

    // YES, printed, but not confirmed: nothing stored, the dialog comes again.
    whenShown<frmPDF>([this](frmPDF* d) {
        EXPECT_EQ(d->windowTitle(), "Print Agreement?");
        // Two prompts are answered in order: an OK box, then No to "Did the agreement print
        // correctly?", which leaves the setting unstored.
        prompts.answer(lm::vbOK).answer(lm::vbNo);
        d->cmdAnswer(frmPDF::Yes)->click();
    });
    shell::OpenScreen("frmBureau");
    EXPECT_EQ(get("Settings", "Dlr Agreement"), "(none)");
    EXPECT_EQ(prompts.last().text, "Did the agreement print correctly?");
    EXPECT_EQ(prompts.last().title, "Confirm Print");
    // With no printer, the print went to exactly one PDF in the fallback folder, holding the
    // shipped one-page agreement.
    const QStringList printed = QDir(out.path()).entryList({"*.pdf"});
    ASSERT_EQ(printed.size(), 1);
    QPdfDocument copy;
    copy.load(out.filePath(printed[0]));
    EXPECT_EQ(copy.pageCount(), 1);

    whenShown<frmPDF>([this](frmPDF* d) {
        prompts.answer(lm::vbOK).answer(lm::vbYes);
        d->cmdAnswer(frmPDF::Yes)->click();
    });
    shell::OpenScreen("frmBureau");
    // Answering Yes to the confirmation stores "True", so the next OpenScreen skips the agreement
    // dialog.
    EXPECT_EQ(get("Settings", "Dlr Agreement"), "True");

    // Now the button opens the request screen on profile 0.
    bool shown = false;
    whenShown<frmBureau>([&shown](frmBureau* f) {
        // The screen opens on profile 0. Closing it with cmdDone lets OpenScreen return, and
        // exactly one profile 0 row exists.
        shown = f->isVisible() && f->labPID->text() == "0";
        f->cmdDone->click();
    });
    shell::OpenScreen("frmBureau");
    EXPECT_TRUE(shown);
    EXPECT_EQ(credit->scalar("Select Count(*) From [Bureaus] Where [Profile#] = 0").toInt(), 1);
}

TEST_F(DealerAgreement, PrintsOnTheChosenPrinterOnItsOwnPaperWhenTheComputerHasNoDefaultPrinter)
{
    // A saved printer choice exists while the computer has no default printer; the probe reports
    // only that name as present.
    lm::report::SaveChosenPrinter({QStringLiteral("Office Laser"), 1});
    lm::report::setPrinterProbe([](const QString& name) { return name == QLatin1String("Office Laser"); });
    QStringList received;
    const QString printed = out.filePath(QStringLiteral("office laser.pdf"));
    // The factory records which printer was asked for and turns the job into a PDF file, so the
    // printed pages can be checked.
    lm::report::setPrinterFactory([&](const lm::report::PrinterTarget& t) {
        received << t.name;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(printed);
        return p;
    });
    auto* d = lm::Form<frmPDF>();
    prompts.answer(lm::vbYes);
    d->cmdAnswer(frmPDF::Yes)->click();
    lm::report::setPrinterFactory(nullptr);

    EXPECT_EQ(received, QStringList{QStringLiteral("Office Laser")});
    // Printed, not saved: the one question asked is whether it printed.
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("*.pdf")}), QStringList{QStringLiteral("office laser.pdf")});
    EXPECT_EQ(prompts.last().text, QStringLiteral("Did the agreement print correctly?"));
    EXPECT_EQ(get("Settings", "Dlr Agreement"), "True");
    QPdfDocument copy;
    ASSERT_EQ(copy.load(printed), QPdfDocument::Error::None);
    EXPECT_EQ(copy.pageCount(), 1);
    // 612 × 792 points is 8.5 × 11 inches at 72 points per inch: the agreement printed on its own
    // letter-size paper, not the printer's.
    EXPECT_NEAR(copy.pagePointSize(0).width(), 612, 1); // the agreement's own letter paper
    EXPECT_NEAR(copy.pagePointSize(0).height(), 792, 1);
}

TEST_F(BureauScreen, RequestScreenScreenshot)
{
    // As in the logging test, the developer flag is set; the log text is filled in by hand below.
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
    // The screenshot is taken at the size the layout asks for, so it does not depend on any
    // earlier window size.
    f->resize(f->sizeHint());
    lm::test::SaveScreenshot(f, "bureau");
    f->cmdDone->click();
    // cmdDone unloads the screen as well as hiding it.
    EXPECT_FALSE(lm::IsLoaded<frmBureau>());
}
