// The messenger between two workstations on a real server.

#include "serverfixture.h"

#include "core/lmbas.h"
#include "core/serverlink.h"
#include "platform/prompter.h"
#include "shell/messenger.h"
#include "screenshot.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

using namespace lmtest;

TEST(MessengerRules, TheUserListDropsThisWorkstationAndAnUnendedAddress)
{
    const QString s = lmbas::FieldSep;
    struct Case {
        QString reply;
        QStringList others;
    } cases[] = {
        {"10.0.0.5" + s, {}},
        {"10.0.0.6" + s + "10.0.0.5" + s + "10.0.0.7" + s, {"10.0.0.6", "10.0.0.7"}},
        {"10.0.0.6" + s + "10.0.0.7", {"10.0.0.6"}},
        {QString(), {}},
    };
    // On a failure, the reply of the failing case is printed beside the mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(frmMessenger::OtherAddresses(c.reply, QStringLiteral("10.0.0.5")), c.others) << c.reply.toStdString();
}

TEST_F(ServerTest, TheMessengerListsTheOtherWorkstationsAndSendsToTheTickedOnesWithScreenshot)
{
    lm::SystemClock realClock;
    lm::ScopedClock useRealClock(realClock);
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter usePrompts(prompts);
    lmbas::ServerTimeOut = 5;
    // The destructor runs however the test returns, even after a failed ASSERT, so forms are
    // unloaded and the link's channel is cleared for the next test.
    struct Unlink {
        ~Unlink()
        {
            lm::UnloadAll();
            lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp);
        }
    } unlink;

    lmbas::TcpChannel tcp;
    ASSERT_TRUE(tcp.open(QStringLiteral("127.0.0.1"), server->LocalPort(), 5000, QStringLiteral("127.0.0.2")));
    lmbas::serverLink().setChannel(&tcp, lmbas::LinkMode::Tcp);
    // A slot above zero means the server has registered the link from this address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->SlotOf(QStringLiteral("127.0.0.2")) > 0; }, 5000));
    // This second workstation is the one the user list shows as 127.0.0.3.
    auto other = station(3);

    auto* m = lm::Form<frmMessenger>();
    EXPECT_EQ(m->windowTitle(), QStringLiteral("LOTMARK Messenger - {127.0.0.2}"));
    m->show();
    // Only the other workstation is listed, because the reply's entry for this workstation is
    // dropped.
    ASSERT_EQ(m->lstUsers->count(), 1);
    EXPECT_EQ(m->lstUsers->item(0)->text(), QStringLiteral("127.0.0.3"));

    // Nobody ticked: the notice, nothing sent, the box emptied.
    QTest::keyClicks(m->txtOut, QStringLiteral("lunch?"));
    EXPECT_EQ(m->txtOut->text(), QStringLiteral("LUNCH?"));
    // The answer is queued before the click, because the click shows a box that takes it.
    prompts.answer(lm::vbOK);
    m->Command1->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
    EXPECT_EQ(m->txtOut->text(), QString());

    m->lstUsers->item(0)->setCheckState(Qt::Checked);
    QTest::keyClicks(m->txtOut, QStringLiteral("lunch?"));
    lm::test::SaveScreenshot(m, QStringLiteral("messenger"));
    prompts.answer(lm::vbOK);
    m->Command1->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Message Sent!"));
    const auto push = other->next();
    ASSERT_TRUE(push.has_value());
    EXPECT_EQ(push->kind, lm::serverlink::ServerMessage::Push);
    // Field 1 is the sender and field 2 is the message text.
    const QStringList fields = lm::serverlink::splitFields(push->bytes);
    // Nobody is logged on: this computer's name, and the address the server saw.
    EXPECT_EQ(fields.value(1), m->labName->text() + QStringLiteral(" (127.0.0.2)"));
    EXPECT_FALSE(m->labName->text().isEmpty());
    EXPECT_EQ(fields.value(2), QStringLiteral("LUNCH?"));

    // The answer comes back as a box on this workstation.
    prompts.answer(lm::vbOK);
    other->send(W("Chat_Send|FRONTDESK|YES|127.0.0.2|"));
    // When no queued answer is pending, the box has been shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.pending() == 0; }, 5000));
    EXPECT_EQ(prompts.last().text, lmbas::ChatPacketText(QStringLiteral("FRONTDESK (127.0.0.3)"), QStringLiteral("YES")));
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Message From: FRONTDESK (127.0.0.3)...")));

    // Alone on the server: Refresh says so.
    other.reset();
    // Once the other station is reset, its slot returns to zero and Refresh finds nobody else.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->SlotOf(QStringLiteral("127.0.0.3")) == 0; }, 5000));
    prompts.answer(lm::vbOK);
    m->Command2->click();
    EXPECT_EQ(m->lstUsers->count(), 0);
    EXPECT_EQ(prompts.last().text, QStringLiteral("There are no other users logged on to LOTMARK!"));
}
