// The main program's own requests against a real server: both sides of the
// protocol agree, over TCP and over the local channel.

#include "serverfixture.h"

#include <QListWidget>

#include "core/lmbas.h"
#include "core/serverlink.h"
#include "platform/prompter.h"

using namespace lmtest;

// Drives the one shared link, lmbas::serverLink(), through steps whose order matters: each log-on
// decides what the next request may do, and the channel changes from TCP to local partway through.
TEST_F(ServerTest, MainProgramRequestsRoundTripOverTcpAndTheLocalChannel)
{
    // Replies come over real sockets: the waits end as soon as they arrive.
    lm::SystemClock realClock;
    lm::ScopedClock useRealClock(realClock);
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter usePrompts(prompts);
    // Set before any request goes out, so every wait on a reply below uses it.
    lmbas::ServerTimeOut = 5;
    // Its destructor detaches the shared link from any channel when the test leaves, including
    // through a failed ASSERT.
    struct Unlink {
        ~Unlink() { lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp); }
    } unlink;

    lmbas::TcpChannel tcp;
    ASSERT_TRUE(tcp.open(QStringLiteral("127.0.0.1"), server->LocalPort(), 5000));
    lmbas::serverLink().setChannel(&tcp, lmbas::LinkMode::Tcp);

    // A fresh server has no owner profile saved yet, so security is off and the owner password is
    // empty.
    EXPECT_FALSE(lmbas::SecurityIsOn());
    EXPECT_EQ(lmbas::OwnerPassword, QString());
    QString rights, id;
    // The owner logs on to set up profiles, as on a new installation.
    ASSERT_EQ(lmbas::UserPassword(QStringLiteral("OWNER"), QStringLiteral("QUINTA"), rights, id),
              lmbas::PasswordCheck::Accepted);

    // The selected items are the reports the profile grants: Inventory.rep and Sales.rep, not
    // Payroll.rep.
    QListWidget reports;
    reports.setSelectionMode(QAbstractItemView::MultiSelection);
    reports.addItems({"Inventory.rep", "Sales.rep", "Payroll.rep"});
    reports.item(0)->setSelected(true);
    reports.item(1)->setSelected(true);
    // Queues the OK that answers the confirmation box SaveUserProfile shows.
    prompts.answer(lm::vbOK);
    lmbas::SaveUserProfile(QStringLiteral("5"), QStringLiteral("BOB"), QStringLiteral("SECRET"),
                           QStringLiteral("101010101020100"), &reports);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Profile Saved!"));

    EXPECT_EQ(lmbas::UserPassword(QStringLiteral("BOB"), QStringLiteral("SECRET"), rights, id),
              lmbas::PasswordCheck::Accepted);
    EXPECT_EQ(id, QStringLiteral("5"));
    EXPECT_EQ(rights, QStringLiteral("101010101020100"));
    EXPECT_EQ(lmbas::UserPassword(QStringLiteral("BOB"), QStringLiteral("WRONG"), rights, id),
              lmbas::PasswordCheck::WrongPassword);
    EXPECT_EQ(lmbas::UserPassword(QStringLiteral("NOBODY"), QStringLiteral("X"), rights, id),
              lmbas::PasswordCheck::UnknownUser);

    // Only Payroll.rep is selected before reading, so the checks below prove GetUserProfile
    // replaces the selection with the stored reports.
    reports.clearSelection();
    reports.item(2)->setSelected(true);
    QString name, password;
    ASSERT_TRUE(lmbas::GetUserProfile(QStringLiteral("5"), name, password, rights, &reports));
    EXPECT_EQ(name, QStringLiteral("BOB"));
    // The stored password does not come back to the client.
    EXPECT_EQ(password, QString());
    EXPECT_TRUE(reports.item(0)->isSelected());
    EXPECT_TRUE(reports.item(1)->isSelected());
    EXPECT_FALSE(reports.item(2)->isSelected());
    EXPECT_TRUE(lmbas::ReportAccess(QStringLiteral("5"), QStringLiteral("Sales.rep")));
    EXPECT_FALSE(lmbas::ReportAccess(QStringLiteral("5"), QStringLiteral("Payroll.rep")));

    // BOB's log-on may not set the owner's profile; the owner's may.
    EXPECT_FALSE(lmbas::SaveOwnerProfile(QStringLiteral("HOLLY"), 1));
    EXPECT_FALSE(lmbas::SecurityIsOn());
    // BOB's log-on above is the current one on this link, so the owner logs on again before
    // retrying.
    ASSERT_EQ(lmbas::UserPassword(QStringLiteral("OWNER"), QStringLiteral("QUINTA"), rights, id),
              lmbas::PasswordCheck::Accepted);
    EXPECT_TRUE(lmbas::SaveOwnerProfile(QStringLiteral("HOLLY"), 1));
    // Saving the owner profile turns security on and gives the owner the password HOLLY used
    // below.
    EXPECT_TRUE(lmbas::SecurityIsOn());

    // The host's own program on the local channel: not logged in, so its
    // delete is refused.
    lmbas::LocalChannel local;
    ASSERT_TRUE(local.open(config().localChannelName, 5000));
    lmbas::serverLink().setChannel(&local, lmbas::LinkMode::Local);
    // The test waits for the server to acknowledge the hello before any request on the local
    // channel; WaitWithEvents polls acknowledged() until it holds or the limit of 5 passes.
    lmbas::serverLink().sendHello();
    ASSERT_TRUE(lm::WaitWithEvents(5, [] { return lmbas::serverLink().acknowledged(); }));
    EXPECT_TRUE(lmbas::ReportAccess(QStringLiteral("5"), QStringLiteral("Inventory.rep")));
    lmbas::DeleteUserProfile(QStringLiteral("5"));
    // The refused delete leaves profile 5 in place; a null list means no selection is filled.
    EXPECT_TRUE(lmbas::GetUserProfile(QStringLiteral("5"), name, password, rights, nullptr));
    EXPECT_EQ(lmbas::UserPassword(QStringLiteral("OWNER"), QStringLiteral("HOLLY"), rights, id),
              lmbas::PasswordCheck::Accepted);
    // After the owner logs on with the new password, the same delete goes through.
    lmbas::DeleteUserProfile(QStringLiteral("5"));
    EXPECT_FALSE(lmbas::GetUserProfile(QStringLiteral("5"), name, password, rights, nullptr));
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QLatin1Char('\n')).toStdString();
}
