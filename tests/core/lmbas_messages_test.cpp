// System messages the user may switch off, and web links.
#include "core_env.h"

#include "core/dialog.h"

#include "platform/urlopener.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace coretest;

namespace {

// The whole notice text is compared as one string, so any change to its wording or its double
// spaces fails the tests that show it.
const QString kInternetNotice = QStringLiteral(
    "To use this feature you must have Internet access on this PC.  If you use AOL (America On Line), you must "
    "log on to your service before proceeding!");

class SystemMessages : public CoreEnv {
protected:
    // The recording opener is installed after the base setup, so every link opened during a test
    // is recorded in `opened()` and none reaches a real browser; TearDown removes it before the
    // base teardown.
    void SetUp() override
    {
        CoreEnv::SetUp();
        lm::setUrlOpener(&opener);
    }
    void TearDown() override
    {
        lm::setUrlOpener(nullptr);
        CoreEnv::TearDown();
    }
    // What the user does once the dialog is up; records what it showed.
    void whenShown(std::function<void(Dialog&)> act)
    {
        // The call under test blocks in the dialog's modal loop, so this zero-delay timer must be
        // armed before that call; it fires inside that loop, finds the dialog as the active modal
        // widget, records what it shows, then runs the action that closes it.
        QTimer::singleShot(0, [this, act] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // ASSERT here only leaves the lambda, so with no dialog the action never runs and
            // `shown` stays behind, which the later checks catch.
            ASSERT_NE(d, nullptr);
            ++shown;
            caption = d->windowTitle();
            text = d->panMSG->text();
            // `isVisibleTo` asks whether Cancel would show within the dialog, so the answer does
            // not depend on the dialog itself being mapped yet.
            cancelShown = d->cmdCancel->isVisibleTo(d);
            act(*d);
        });
    }

    // Each link that is opened is appended in order, and `setResult` decides whether an open
    // reports success.
    lm::RecordingUrlOpener opener;
    int shown = 0;
    QString caption, text;
    bool cancelShown = false;
};

} // namespace

// The first link shows the notice, and the ticked box stores "1" under the notice's number, 2, in
// the Messages group; the second link finds that entry and opens at once, so `shown` stays 1.
TEST_F(SystemMessages, TickedBoxSwitchesTheNoticeOffForLaterLinks)
{
    whenShown([](Dialog& d) {
        d.Check1->setChecked(true);
        d.OKButton->click();
    });
    lmbas::GoToWebSite("https://www.example.com/help");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, "LOTMARK SYSTEM MESSAGE");
    EXPECT_EQ(text, kInternetNotice);
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(get("Messages", "2"), "1");
    ASSERT_EQ(opener.opened().size(), 1);

    // Switched off: the browser opens at once.
    lmbas::GoToWebSite("http://www.example.com/");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(opener.opened().size(), 2);
    EXPECT_EQ(opener.opened().last(), QUrl("http://www.example.com/"));
}

// Cancel opens nothing, leaves ReturnCode at 0 and leaves entry 2 reading "0", so the notice comes
// up again for the next link.
TEST_F(SystemMessages, CancelOpensNothingAndLeavesReturnCodeZero)
{
    whenShown([](Dialog& d) { d.cmdCancel->click(); });
    lmbas::GoToWebSite("https://www.example.com/");
    EXPECT_EQ(lmbas::ReturnCode, 0);
    EXPECT_TRUE(opener.opened().isEmpty());
    EXPECT_EQ(get("Messages", "2"), "0");
}

// Esc is the notice's Cancel while Cancel is offered: the link is not opened.
// Without Cancel, Esc is the close box: the answer stays as it was.
TEST_F(SystemMessages, EscIsCancelWhereCancelIsOfferedAndTheCloseBoxElsewhere)
{
    whenShown([](Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    lmbas::GoToWebSite("https://www.example.com/");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(opener.opened().isEmpty());
    EXPECT_EQ(lmbas::ReturnCode, 0);

    // 77 acts as a marker: any write to ReturnCode by the close box would change it.
    lmbas::ReturnCode = 77;
    whenShown([](Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    // Message 1 is shown without Cancel, so Esc here acts as the close box.
    lmbas::Show_SystemMsg(1, 0);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(lmbas::ReturnCode, 77);
}

TEST_F(SystemMessages, MessageWithoutCancelAndTheCloseBox)
{
    // 77 again marks ReturnCode, showing that closing the dialog does not write it while the
    // ticked box is still stored.
    lmbas::ReturnCode = 77;
    whenShown([](Dialog& d) {
        d.Check1->setChecked(true);
        d.close();
    });
    lmbas::Show_SystemMsg(1, 0);
    EXPECT_EQ(text, "LOTMARK has been minimized to your Task Bar.");
    EXPECT_FALSE(cancelShown);
    EXPECT_EQ(lmbas::ReturnCode, 77); // the close box leaves it
    EXPECT_EQ(lmbas::DontShowAgain, 1);
    EXPECT_EQ(get("Messages", "1"), "1");

    // A fresh dialog each time: the box starts clear.
    set("Messages", "1", "0");
    // The flag starts true, so a false result proves the new dialog's box really began clear.
    bool ticked = true;
    whenShown([&](Dialog& d) {
        ticked = d.Check1->isChecked();
        d.OKButton->click();
    });
    lmbas::Show_SystemMsg(1, 0);
    EXPECT_FALSE(ticked);
    EXPECT_EQ(lmbas::ReturnCode, 0);
}

TEST_F(SystemMessages, OnlyWebAddressesOpen)
{
    set("Messages", "2", "1");
    // None of these four addresses is http or https; each one gets the connection-error box and is
    // never handed to the opener.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://example.com/"}) {
        prompts.answer(lm::vbOK);
        lmbas::GoToWebSite(address);
        EXPECT_EQ(prompts.last().text,
                  "Unable to access the Internet, please check your connection properties and retry!")
            << address;
        EXPECT_EQ(prompts.last().title, "Internet connection error");
        EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
    }
    EXPECT_TRUE(opener.opened().isEmpty());

    // A refused open gets the same error box, the fifth one.
    opener.setResult(false); // no browser could be started
    prompts.answer(lm::vbOK);
    lmbas::GoToWebSite("https://www.example.com/");
    EXPECT_EQ(prompts.shown().size(), 5);

    // An empty address shows no box at all, so the count stays at five.
    lmbas::GoToWebSite("");
    EXPECT_EQ(prompts.shown().size(), 5);
}
