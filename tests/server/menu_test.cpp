/*
 * Drives the server's menu and its helpers against a running server from the ServerTest fixture,
 * with workstations from station(n) and a local host client making up the logged-on users. A
 * ScriptedPrompter, installed for the test's scope by ScopedPrompter, takes the place of message
 * and input boxes: answers and inputs are queued before an action, and shown, last and pending
 * tell afterwards what was asked and what went unused. The tests cover the Stop Service warning
 * and its user count, Change Port and its refusals, and the Information window and its lamps. They
 * also cover settings scrambling, password hashing, bad or taken ports, and the tray-less main
 * window.
 */
#include "serverfixture.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include "platform/prompter.h"
#include "screenshot.h"
#include "server/info.h"
#include "server/modlms.h"
#include "server/tray.h"

using namespace lmtest;
using lm::serverlink::ReplyFramer;

namespace {

// Stores the value under LMServer/Defaults in the given store and returns it as a QString, so a
// test can keep what it stored.
QString Set(lm::MemorySettingsStore& s, const char* key, const char* value)
{
    s.save(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QString::fromLatin1(key), QString::fromLatin1(value));
    return QString::fromLatin1(value);
}

} // namespace

TEST_F(ServerTest, StopServiceAsksOnlyWhileUsersAreLoggedOn)
{
    // Every prompt the menu raises goes to this script while scoped lives; an answer must be
    // queued before the click that needs it.
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped(prompts);
    lmserver::ServerMenu menu(*server);
    QSignalSpy stops(&menu, &lmserver::ServerMenu::stopRequested);
    QStringList actions;
    // Separators are written as "-" so the expected list shows where the menu is split.
    for (QAction* a : menu.mnuMenu()->actions())
        actions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(actions, (QStringList{"&Stop Service", "&Change Port", "-", "&Information"}));

    // With nobody logged on, Stop Service emits stopRequested straight away and asks nothing.
    menu.mnuStop_Click();
    EXPECT_EQ(stops.count(), 1);
    EXPECT_TRUE(prompts.shown().isEmpty());

    // The workstation's own RequestUserList registers it, so one user is now logged on.
    auto a = station(2);
    ASSERT_EQ(a->ask(W("RequestUserList|"), ReplyFramer::Expect::Fields), W("127.0.0.2|"));
    // The queued No refuses the stop, so the signal count stays at 1.
    prompts.answer(lm::vbNo);
    menu.mnuStop_Click();
    EXPECT_EQ(stops.count(), 1);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Warning!  1 user is currently logged on to LOTMARK.  The session will "
                                                  "be terminated!\r\rStop service anyway?"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("STOP SERVICE TO LOTMARK?"));
    EXPECT_EQ(prompts.last().style, lm::vbCritical | lm::vbYesNo);

    // The host's local client counts as a user as well, so two are on and the warning takes its
    // plural wording.
    LocalClient host(config().localChannelName);
    ASSERT_TRUE(host.handshake());
    prompts.answer(lm::vbYes);
    menu.mnuStop_Click();
    EXPECT_EQ(stops.count(), 2);
    EXPECT_TRUE(prompts.last().text.startsWith(
        QStringLiteral("Warning!  2 users are currently logged on to LOTMARK. All sessions will be terminated!")));
}

// While the Information window is open, Stop Service warns of as many users
// as the window shows after "Logged-on:", also just after a workstation has
// gone; with the window closed it counts the workstations as last listed.
TEST_F(ServerTest, StopServiceWarnsOfTheUsersTheInformationWindowShows)
{
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped(prompts);
    lmserver::ServerMenu menu(*server);
    // Queues a No so the stop never goes through. If the No is still unused afterwards, no warning
    // was asked, which counts as zero users, and clear keeps that answer away from later prompts.
    // Otherwise it reads N from "Warning!  N user(s) ".
    const auto warned = [&]() -> int {
        prompts.answer(lm::vbNo);
        menu.mnuStop_Click();
        if (prompts.pending() > 0) {
            prompts.clear();
            return 0;
        }
        static const QRegularExpression count(QStringLiteral("^Warning!  (\\d+) users? "));
        return count.match(prompts.last().text).captured(1).toInt();
    };
    // Reads the number after "Logged-on:" and a tab in the text the open Information window shows.
    const auto shown = [&] {
        static const QRegularExpression count(QStringLiteral("Logged-on:\t(\\d+)"));
        return count.match(menu.info()->shownText()).captured(1).toInt();
    };

    auto a = station(2);
    auto b = station(3);
    auto c = station(4);
    LocalClient host(config().localChannelName);
    ASSERT_TRUE(host.handshake());
    // Three workstations plus the host make four users, and the list reply names the three
    // workstation addresses.
    ASSERT_EQ(a->ask(W("RequestUserList|"), ReplyFramer::Expect::Fields), W("127.0.0.2|127.0.0.3|127.0.0.4|"));
    menu.mnuIP_Click();
    ASSERT_EQ(shown(), 4);
    EXPECT_EQ(warned(), 4);
    // Each pass drops one workstation, waits until the window's count falls by one, then checks
    // that the warning agrees: 4 becomes 3, then 2.
    for (std::unique_ptr<Workstation>* gone : {&b, &c}) {
        const int before = shown();
        gone->reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == before - 1; }, 5000));
        EXPECT_EQ(warned(), shown());
    }
    // With the host gone only workstation a is left, so both counts reach 1.
    host.socket.disconnectFromServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == 1; }, 5000));
    EXPECT_EQ(warned(), 1);

    // Closed, the window rebuilds no list: a workstation gone since the last
    // request is still counted.
    menu.info()->OKButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.info() == nullptr; }, 5000));
    // With the window closed, workstation d joins a: two users are warned of.
    auto d = station(5);
    EXPECT_EQ(warned(), 2);
    // d leaves, and the 100 ms wait lets the server see the disconnect; the warning still counts
    // two, as the existing comment above says.
    d.reset();
    QTest::qWait(100);
    EXPECT_EQ(warned(), 2);
}

TEST_F(ServerTest, ChangePortListensOnTheNewPortOrRefusesWhileUsersAreOn)
{
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped(prompts);
    lmserver::ServerMenu menu(*server);

    // A port nobody uses right now.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString freePort = QString::number(probe.serverPort());
    probe.close();

    const QString oldPort = QString::number(server->LocalPort());
    // An empty input cancels: the box offered the current port as its default, and the port stays
    // as it was.
    prompts.input(QString());
    menu.mnuPort_Click();
    EXPECT_EQ(prompts.last().defaultText, oldPort);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Port Change"));
    EXPECT_EQ(QString::number(server->LocalPort()), oldPort);

    // The input is the new port, and the OK answers the "Port Changed" box that follows.
    prompts.input(freePort);
    prompts.answer(lm::vbOK);
    menu.mnuPort_Click();
    // The new port is both saved to settings and listened on.
    EXPECT_EQ(settings.get(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Port"), QString()), freePort);
    EXPECT_EQ(QString::number(server->LocalPort()), freePort);
    EXPECT_EQ(prompts.last().text, QStringLiteral("The Listening Port has been changed to ") + freePort + QStringLiteral("."));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Port Changed"));
    // Two workstations logged on make Change Port refuse. Pending 0 shows the queued OK went to
    // the refusal box.
    auto a = station(2);
    auto b = station(3);
    prompts.answer(lm::vbOK);
    menu.mnuPort_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("All users must exit LOTMARK before you can change the Listening Port!"));
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(ServerTest, InformationWindowShowsAddressPortUsersKeySetAndLamps)
{
    lmserver::ServerMenu menu(*server);
    menu.mnuIP_Click();
    lmserver::frmInfo* info = menu.info();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(server->InfoShown);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("LOTMARK Information Server"));
    // The transfer lamp starts red before any request arrives.
    EXPECT_EQ(info->labTrans->property("lamp").toString(), QStringLiteral("red"));
    EXPECT_EQ(info->shownText(), lmserver::InfoText(QStringLiteral("127.0.0.1"), server->LocalPort(), 0, QStringLiteral("A")));

    // The transfer lamp turns green when a request arrives, red once it is answered.
    QStringList trans;
    QObject::connect(server.get(), &lmserver::frmLMServer::transLamp, [&](bool g) { trans << (g ? "green" : "red"); });
    auto a = station(2);
    EXPECT_EQ(a->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
    // Waits for at least two lamp signals, since they may arrive after the reply has been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return trans.size() >= 2; }, 5000));
    EXPECT_EQ(trans.mid(0, 2), (QStringList{"green", "red"}));
    // The connect lamp has turned green once a workstation is on.
    EXPECT_EQ(info->labConnect->property("lamp").toString(), QStringLiteral("green"));
    // UpdateInfo rebuilds the text, so the new user shows as "Logged-on:" 1.
    info->UpdateInfo();
    EXPECT_TRUE(info->shownText().contains(QStringLiteral("Logged-on:\t1")));

    info->OKButton->click();
    // The window closes asynchronously: info() goes null and InfoShown goes false once it is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.info() == nullptr; }, 5000));
    EXPECT_FALSE(server->InfoShown);
}

TEST(ServerInfo, TextsOfTheInformationWindow)
{
    // Fields are joined by CRLF with a tab after each label, and an empty address shows as
    // "Unavailable".
    EXPECT_EQ(lmserver::InfoText(QString(), 1125, 3, QStringLiteral("Custom")),
              QStringLiteral("IP Address: \tUnavailable\r\nLocal Port:\t1125\r\nLogged-on:\t3\r\nCode Set:\tCustom"));
    // The second field is padded to two digits and the third to three: 2, 0, 3 gives "2.00.003".
    // Wider numbers are kept whole: 10, 12, 345 gives "10.12.345".
    EXPECT_EQ(lmserver::VersionText(2, 0, 3), QStringLiteral("2.00.003"));
    EXPECT_EQ(lmserver::VersionText(10, 12, 345), QStringLiteral("10.12.345"));
}

TEST(ServerSettings, ScrambleKeysPortAndKeySetLetter)
{
    lm::MemorySettingsStore s;
    lm::ScopedSettingsStore scoped(s);
    // With nothing stored the port is 1125. "2000abc" gives 2000, so only the leading digits
    // count.
    EXPECT_EQ(lmserver::ListeningPort(), 1125);
    Set(s, "Port", "2000abc");
    EXPECT_EQ(lmserver::ListeningPort(), 2000);

    const QString text = QStringLiteral("ROBERT \xE9 1");
    // The scramble is its own inverse, changes non-empty text, and leaves empty text empty.
    EXPECT_EQ(lmserver::XOREncription(QString()), QString());
    EXPECT_NE(lmserver::XOREncription(text), text);
    EXPECT_EQ(lmserver::XOREncription(lmserver::XOREncription(text)), text);
    EXPECT_EQ(lmserver::CodeSetLetter(), QStringLiteral("A"));

    // Key pairing: text position i goes with key character (i mod L) + 1.
    const QString key = Set(s, "Code Key 2", "ABCDEFGHIJKLMNO");
    // Code Set 2 shows as letter "C". Counting text positions from 1 with the 15-character key,
    // position 1 uses key character (1 mod 15)+1 = 2, 'B', and position 15 uses (15 mod 15)+1 = 1,
    // 'A'.
    Set(s, "Code Set", "2");
    EXPECT_EQ(lmserver::CodeSetLetter(), QStringLiteral("C"));
    EXPECT_EQ(lmserver::XOREncription(QStringLiteral("x")).at(0).unicode(), ushort('x' ^ 'B'));
    const QString fifteen(15, QLatin1Char('x'));
    EXPECT_EQ(lmserver::XOREncription(fifteen).at(14).unicode(), ushort('x' ^ 'A'));

    // A custom code of blanks only leaves the set's key in use.
    Set(s, "Custom Code", "   ");
    EXPECT_EQ(lmserver::XOREncription(QStringLiteral("x")).at(0).unicode(), ushort('x' ^ 'B'));
    // With the two-character custom code "QZ", position 1 uses character (1 mod 2)+1 = 2, 'Z', and
    // the letter shown becomes "Custom".
    Set(s, "Custom Code", "QZ");
    EXPECT_EQ(lmserver::XOREncription(QStringLiteral("x")).at(0).unicode(), ushort('x' ^ 'Z'));
    EXPECT_EQ(lmserver::CodeSetLetter(), QStringLiteral("Custom"));
    // Set 3 stores values as they are, custom code or not.
    Set(s, "Code Set", "3");
    EXPECT_EQ(lmserver::XOREncription(text), text);
    EXPECT_EQ(lmserver::CodeSetLetter(), QStringLiteral("Custom"));
    (void)key;
}

TEST(PasswordHash, Pbkdf2MatchesKnownVectorAndVerifiesOnlyTheSamePassword)
{
    // Published PBKDF2-HMAC-SHA256 vectors (RFC 7914, and the RFC 6070 inputs
    // run with SHA-256), embedded zero bytes and a key longer than one hash included.
    const struct {
        QByteArray password, salt;
        int iterations, length;
        const char* hex;
    } vectors[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16, "89b69d0516f829893c696226650a8687"},
    };
    // Each vector's derived key is compared as hex. The password and the iteration count name the
    // vector that failed, though a password with a zero byte prints only up to that byte.
    for (const auto& v : vectors)
        EXPECT_EQ(lmserver::Pbkdf2Sha256(v.password, v.salt, v.iterations, v.length).toHex(), QByteArray(v.hex))
            << v.password.constData() << " " << v.iterations;
    // A hash stored before today verifies as it did: the stored form is unchanged.
    const QString earlier = QStringLiteral("pbkdf2$1000$AAECAwQFBgcICQoLDA0ODw==$TRkz945jZvPfPIUvjBQExRIUZCNE6SnBCEM3If5Uy0M=");
    EXPECT_TRUE(lmserver::VerifyPassword(QStringLiteral("QUINTA"), earlier));
    EXPECT_FALSE(lmserver::VerifyPassword(QStringLiteral("QUINTB"), earlier));
    // A low count keeps the hashing quick, and the count is set to 100000 afterwards for whatever
    // hashes later in the process. The stored prefix then records the 50 that was used.
    lmserver::SetPasswordHashIterations(50);
    const QString stored = lmserver::HashPassword(QStringLiteral("QUINTA"));
    lmserver::SetPasswordHashIterations(100000);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2$50$")));
    EXPECT_TRUE(lmserver::VerifyPassword(QStringLiteral("QUINTA"), stored));
    // Other case, a shorter password, a trailing blank and empty text are all rejected.
    for (const char* wrong : {"quinta", "QUINT", "QUINTA ", ""})
        EXPECT_FALSE(lmserver::VerifyPassword(QString::fromLatin1(wrong), stored)) << wrong;
    // An empty string, a bare password, zero iterations and non-numeric fields are all refused as
    // stored forms.
    for (const char* bad : {"", "QUINTA", "pbkdf2$0$AAAA$AAAA", "pbkdf2$x$y$z"})
        EXPECT_FALSE(lmserver::VerifyPassword(QStringLiteral("QUINTA"), QString::fromLatin1(bad))) << bad;
}

TEST_F(ServerTest, AStoredPortThatIsNoPortIsReportedAndTheDefaultIsUsed)
{
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped(prompts);
    QTcpServer probe;
    // The fallback default is a free port, so the server can always bind it after rejecting the
    // stored value.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    defaultPort = probe.serverPort();
    probe.close();
    messages = true;
    // Non-numeric text, a negative number, a number above 65535 and zero are each rejected.
    for (const char* stored : {"abc", "-5", "70000", "0"}) {
        SCOPED_TRACE(stored);
        // The running server is dropped first so that its port is freed and the next start reads
        // the new setting.
        server.reset();
        Set(settings, "Port", stored);
        // The OK answers the box that reports the bad port.
        prompts.answer(lm::vbOK);
        startServer();
        EXPECT_EQ(server->LocalPort(), defaultPort);
        const QString text = QStringLiteral("The stored listening port \"%1\" is not a valid port (1 to 65535); "
                                            "LMServer uses port %2.")
                                 .arg(QString::fromLatin1(stored))
                                 .arg(defaultPort);
        EXPECT_EQ(prompts.last().text, text);
        EXPECT_TRUE(logText().contains(text));
    }
}

TEST_F(ServerTest, ATakenPortIsToldAndChangePortKeepsTheOldListenerUntilTheNewOneListens)
{
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped(prompts);
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString busy = QString::number(taken.serverPort());
    const quint16 old = server->LocalPort();
    {
        lmserver::ServerMenu menu(*server);
        const QString still = QStringLiteral("  LMServer still listens on port %1.").arg(old);
        // The busy port is refused by the system, and the system's reason follows the colon before
        // the closing sentence.
        prompts.input(busy).answer(lm::vbOK);
        menu.mnuPort_Click();
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("The Listening Port could not be changed to ") + busy
                                                   + QStringLiteral(": ")))
            << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.endsWith(still));
        EXPECT_EQ(prompts.last().title, QStringLiteral("Port Change"));
        // 70000 is refused before any listen is tried, with a range message and the same closing
        // sentence.
        prompts.input(QStringLiteral("70000")).answer(lm::vbOK);
        menu.mnuPort_Click();
        EXPECT_EQ(prompts.last().text,
                  QStringLiteral("The Listening Port could not be changed to 70000: a port is a number from 1 to 65535.")
                      + still);
        EXPECT_EQ(server->LocalPort(), old);
        // The "none" default comes back, so a refused change stores no Port at all.
        EXPECT_EQ(settings.get(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Port"),
                               QStringLiteral("none")),
                  QStringLiteral("none"));
        // The old listener still answers requests after both refusals.
        auto a = station(2);
        EXPECT_EQ(a->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
    }

    // Started on a taken port, the server says so and claims no port.
    server.reset();
    messages = true;
    Set(settings, "Port", busy.toLatin1().constData());
    prompts.answer(lm::vbOK);
    server = std::make_unique<lmserver::frmLMServer>(config());
    // Start still reports Started on a taken port; LocalPort 0 shows that no port is held.
    ASSERT_EQ(server->Start(), lmserver::frmLMServer::StartResult::Started);
    EXPECT_EQ(server->LocalPort(), 0);
    const QString told = QStringLiteral("LMServer cannot listen on port ") + busy + QStringLiteral(": ");
    EXPECT_TRUE(prompts.last().text.startsWith(told)) << prompts.last().text.toStdString();
    EXPECT_TRUE(logText().contains(told));
    // The log carries the failure and no "listening on port" line.
    EXPECT_FALSE(logText().contains(QStringLiteral("listening on port")));
}

// A desktop without a system tray (the offscreen one has none): the same
// menu sits in the server's own window, shown minimised.
TEST_F(ServerTest, WithoutATrayTheServersOwnWindowCarriesTheMenu)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped(prompts);
    lmserver::ServerMenu menu(*server);
    QSignalSpy stops(&menu, &lmserver::ServerMenu::stopRequested);
    menu.Show();

    QMainWindow* window = nullptr;
    // The server's window is found among the top-level widgets by its title and must be the menu's
    // own window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("LOTMARK - Server"))
            window = qobject_cast<QMainWindow*>(w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, menu.window());
    EXPECT_TRUE(window->isMinimized());
    const QList<QAction*> bar = window->menuBar()->actions();
    // The menu bar carries exactly one entry, whose menu holds the same items as the tray menu.
    ASSERT_EQ(bar.size(), 1);
    QMenu* shown = bar.first()->menu();
    ASSERT_NE(shown, nullptr);
    // Finds a menu item by its exact text, including the '&'. A missing item fails the test and
    // returns null.
    const auto item = [shown](const char* text) -> QAction* {
        for (QAction* a : shown->actions())
            if (a->text() == QLatin1String(text))
                return a;
        ADD_FAILURE() << "no menu item " << text;
        return nullptr;
    };

    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString freePort = QString::number(probe.serverPort());
    probe.close();
    prompts.input(freePort);
    prompts.answer(lm::vbOK);
    item("&Change Port")->trigger();
    EXPECT_EQ(settings.get(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Port"), QString()), freePort);
    EXPECT_EQ(QString::number(server->LocalPort()), freePort);

    item("&Information")->trigger();
    ASSERT_NE(menu.info(), nullptr);
    EXPECT_TRUE(menu.info()->isVisible());
    EXPECT_TRUE(menu.info()->shownText().contains(QStringLiteral("Local Port:\t") + freePort));
    window->showNormal();
    lm::test::SaveScreenshot(window, QStringLiteral("server-window"));

    // Closing the window is Stop Service: with a workstation on, it asks first.
    auto a = station(2);
    ASSERT_EQ(a->ask(W("RequestUserList|"), ReplyFramer::Expect::Fields), W("127.0.0.2|"));
    prompts.answer(lm::vbNo);
    // Answered No, the close is refused, so close returns false and no stop is requested.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(stops.count(), 0);
    EXPECT_EQ(prompts.last().title, QStringLiteral("STOP SERVICE TO LOTMARK?"));
    prompts.answer(lm::vbYes);
    item("&Stop Service")->trigger();
    EXPECT_EQ(stops.count(), 1);
    // The queued Yes was used by the warning, and the stop went through.
    EXPECT_EQ(prompts.pending(), 0);
}

// The program as it runs on a desktop without a tray: Stop Service ends it
// (the program's end closes the server's window). With a workstation on, the
// question comes once, and its Yes ends the program: closing the window on
// the way out is no second Stop Service. By the menu and by the window's own
// close.
TEST_F(ServerTest, StopServiceAsksOnceAndItsYesEndsTheProgram)
{
    // Runs once through the menu and once through the window's close button.
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "closing the window" : "Menu, Stop Service");
        lm::ScriptedPrompter prompts;
        lm::ScopedPrompter scoped(prompts);
        lmserver::ServerMenu menu(*server);
        // stopRequested quits the event loop, as the running program would end.
        QObject::connect(&menu, &lmserver::ServerMenu::stopRequested, qApp, &QCoreApplication::quit);
        menu.Show();
        ASSERT_NE(menu.window(), nullptr);
        auto a = station(2);
        ASSERT_EQ(a->ask(W("RequestUserList|"), ReplyFramer::Expect::Fields), W("127.0.0.2|"));
        prompts.answer(lm::vbYes);
        // A zero-delay timer runs the action inside exec below, so the quit it leads to ends that
        // loop.
        QTimer::singleShot(0, &menu, [&menu, byClose] {
            if (byClose)
                menu.window()->close();
            else
                menu.mnuMenu()->actions().first()->trigger();
        });
        // Only a program that fails to end is ended by this.
        QTimer::singleShot(10000, qApp, &QCoreApplication::quit);
        // Returns once quit is called, either by stopRequested or by the 10-second guard.
        qApp->exec();
        // A single prompt proves that closing the window on the way out asked nothing more.
        EXPECT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, QStringLiteral("STOP SERVICE TO LOTMARK?"));
        EXPECT_TRUE(menu.stopping());
    }
}
