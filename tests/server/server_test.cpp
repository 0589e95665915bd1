#include "serverfixture.h"

#include <QFile>

#include "platform/db/database.h"
#include "server/modlms.h"
#include "server/passwordhash.h"

using namespace lmtest;
using lm::serverlink::ReplyFramer;

namespace {

// A profile the owner saves: BOB, id 5, two reports.
const char* SaveBob = "SaveUserProfile|5|BOB|SECRET|101010101020100|Inventory.rep|Sales.rep|";

} // namespace

TEST_F(ServerTest, EveryCommandAnswersWithItsReplyBytes)
{
    auto a = ownerStation(2);
    struct Case {
        const char* request;
        const char* reply;
        ReplyFramer::Expect expect;
    };
    const Case cases[] = {
        {"GetOwnerProfile|", "|0|", ReplyFramer::Expect::Fields},
        {"GetUserProfile|5|", "N/A|", ReplyFramer::Expect::Fields},
        {"GetUserPassword|BOB|SECRET|", "N/A|", ReplyFramer::Expect::Any},
        {SaveBob, "DONE", ReplyFramer::Expect::Word},
        // No stored password ever goes out: its field is empty.
        {"GetUserProfile|5|", "BOB||101010101020100|Inventory.rep|Sales.rep|", ReplyFramer::Expect::Fields},
        {"GetUserPassword|BOB|SECRET|", "5||101010101020100|", ReplyFramer::Expect::Any},
        {"GetUserPassword|BOB|secret|", "NO", ReplyFramer::Expect::Any},
        {"GetUserPassword|OWNER|QUINTA|", "0||111111111111110|", ReplyFramer::Expect::Any},
        {"GetUserPassword|OWNER|KESTREL|", "NO", ReplyFramer::Expect::Any},
        {"UserReportAccess|5|Sales.rep|", "YES", ReplyFramer::Expect::Word},
        {"UserReportAccess|5|Payroll.rep|", "NO", ReplyFramer::Expect::Word},
        {"UserReportAccess|6|Sales.rep|", "NO", ReplyFramer::Expect::Word},
        {"SaveUserProfile|5|ROBERT||111111111111111|Payroll.rep|", "DONE", ReplyFramer::Expect::Word},
        // A blank password in a save leaves the stored one in place.
        {"GetUserPassword|ROBERT|SECRET|", "5||111111111111111|", ReplyFramer::Expect::Any},
        {"GetUserProfile|5|", "ROBERT||111111111111111|Payroll.rep|", ReplyFramer::Expect::Fields},
        {"RequestUserList|", "127.0.0.2|", ReplyFramer::Expect::Fields},
        // ROBERT, logged on, may change profiles but not the owner's.
        {"SaveOwnerProfile|HOLLY|0|", "NO", ReplyFramer::Expect::Word},
        {"GetUserPassword|OWNER|QUINTA|", "0||111111111111110|", ReplyFramer::Expect::Any},
        {"SaveOwnerProfile|HOLLY|0|", "DONE", ReplyFramer::Expect::Word},
        {"GetOwnerProfile|", "|0|", ReplyFramer::Expect::Fields},
        {"GetUserPassword|OWNER|HOLLY|", "0||111111111111110|", ReplyFramer::Expect::Any},
        {"DeleteUserProfile|5|", "DONE", ReplyFramer::Expect::Word},
        {"GetUserProfile|5|", "N/A|", ReplyFramer::Expect::Fields},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(a->ask(W(c.request), c.expect), W(c.reply));
    }
}

// A log-on finds its profile by the name typed, without blanks at its ends:
// under a name with blanks there, a built-in log-on's name, or a name another
// profile's differs from only in case or in blanks at its end, a profile
// could never log on, so none is kept.
TEST_F(ServerTest, NamesOfTheBuiltInLogOnsAndNamesTellableOnlyByCaseAreRefused)
{
    auto a = ownerStation(2);
    ASSERT_EQ(a->ask(W(SaveBob)), "DONE");
    for (const char* name : {"DEVELOPER", "owner", "Developer  ", "OWNER ", " OWNER", "\tdeveloper", "bob", "BOB  ",
                             " CLERK", "GINA ", "\tTED", "TED\t"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(a->ask(W("SaveUserProfile|6|") + name + W("|X|1|")), "NO");
        EXPECT_EQ(a->ask(W("GetUserProfile|6|"), ReplyFramer::Expect::Fields), W("N/A|"));
    }
    // His own name in another case is still his; another name is free.
    EXPECT_EQ(a->ask(W("SaveUserProfile|5|Bob||1|")), "DONE");
    EXPECT_EQ(a->ask(W("SaveUserProfile|6|BOBBY|X|1|")), "DONE");
    EXPECT_EQ(a->ask(W("GetUserPassword|Bob|SECRET|"), ReplyFramer::Expect::Any), W("5||1|"));
}

// Only a log-on that passes replaces the connection's: one refused (a wrong
// password, an unknown name, the DEVELOPER log-on still off) leaves it as it
// was, as the program keeps its user when such a log-on is cancelled.
TEST_F(ServerTest, ARefusedLogOnLeavesTheConnectionsLogOnAsItWas)
{
    auto a = ownerStation(2);
    ASSERT_EQ(a->ask(W(SaveBob)), "DONE"); // BOB may not change profiles
    ASSERT_EQ(a->ask(W("SaveOwnerProfile|HOLLY|1|")), "DONE"); // the owner is logged on here
    for (const char* refused : {"GetUserPassword|OWNER|WRONG9|", "GetUserPassword|BOB|WRONG|",
                                "GetUserPassword|NOBODY|X|", "GetUserPassword|DEVELOPER|X|"}) {
        SCOPED_TRACE(refused);
        const QByteArray reply = a->ask(W(refused));
        EXPECT_TRUE(reply == "NO" || reply == W("N/A|")) << reply.toStdString();
        EXPECT_EQ(a->ask(W("SaveUserProfile|6|ANN|X|1|")), "DONE");
        EXPECT_EQ(a->ask(W("SaveOwnerProfile||1|")), "DONE");
    }
    // One that passes does replace it.
    ASSERT_EQ(a->ask(W("GetUserPassword|BOB|SECRET|")), W("5||101010101020100|"));
    EXPECT_EQ(a->ask(W("GetUserPassword|OWNER|WRONG9|")), "NO");
    EXPECT_EQ(a->ask(W("SaveUserProfile|6|ANN|X|1|")), "NO");
    EXPECT_EQ(a->ask(W("SaveOwnerProfile||1|")), "NO");
}

TEST_F(ServerTest, ReportRowsLeftOverWithoutTheirUserAreNoProfile)
{
    auto a = ownerStation(2);
    ASSERT_EQ(a->ask(W(SaveBob)), "DONE");
    {
        auto db = lm::Database::open(server->securityDbPath());
        db->execute(QStringLiteral("DELETE FROM [Users]"));
        ASSERT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM [Reports]")).toInt(), 2);
    }
    EXPECT_EQ(a->ask(W("GetUserProfile|5|"), ReplyFramer::Expect::Fields), W("N/A|"));
}

TEST_F(ServerTest, StoredPasswordsAreSaltedHashesAndTextsAreScrambled)
{
    auto a = ownerStation(2);
    ASSERT_EQ(a->ask(W(SaveBob)), "DONE");
    ASSERT_EQ(a->ask(W("SaveUserProfile|6|ANN|SECRET|1|")), "DONE");
    auto db = lm::Database::open(server->securityDbPath());
    const auto rows = db->query(QStringLiteral("SELECT [UserName], [Password] FROM [Users] ORDER BY [ID]"));
    ASSERT_EQ(rows.rows.size(), 2u);
    const QString bobHash = rows.rows[0][1].toString();
    const QString annHash = rows.rows[1][1].toString();
    EXPECT_TRUE(bobHash.startsWith(QStringLiteral("pbkdf2$")));
    EXPECT_FALSE(bobHash.contains(QStringLiteral("SECRET")));
    EXPECT_NE(bobHash, annHash) << "the same password under two salts";
    EXPECT_NE(rows.rows[0][0].toString(), QStringLiteral("BOB"));
    EXPECT_EQ(lmserver::XOREncription(rows.rows[0][0].toString()), QStringLiteral("BOB"));
    EXPECT_TRUE(lmserver::VerifyPassword(QStringLiteral("SECRET"), bobHash));
    EXPECT_FALSE(lmserver::VerifyPassword(QStringLiteral("SECRET "), bobHash));
    // SQLite has no password: the file is its owner's alone.
    EXPECT_EQ(QFile::permissions(server->securityDbPath()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(ServerTest, WithSecurityOnOnlyCheckedLoginsMayWriteProfiles)
{
    auto owner = ownerStation(2);
    ASSERT_EQ(owner->ask(W(SaveBob)), "DONE");
    ASSERT_EQ(owner->ask(W("SaveUserProfile|7|PAM|MANAGER|000000000010000|")), "DONE");
    ASSERT_EQ(owner->ask(W("SaveOwnerProfile|HOLLY|1|")), "DONE");
    ASSERT_EQ(owner->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|1|"));

    auto b = station(3);
    // Unchecked connection: nothing is written, and it is not reported as done.
    EXPECT_EQ(b->ask(W("SaveUserProfile|5|MALLORY|X|111111111111111|")), "NO");
    EXPECT_EQ(b->ask(W("DeleteUserProfile|5|")), "NO");
    EXPECT_EQ(b->ask(W("SaveOwnerProfile|MINE|0|")), "NO");
    // A wrong password checks nothing.
    EXPECT_EQ(b->ask(W("GetUserPassword|PAM|WRONG|")), "NO");
    EXPECT_EQ(b->ask(W("DeleteUserProfile|5|")), "NO");
    // BOB lacks the Preferences right in full.
    EXPECT_EQ(b->ask(W("GetUserPassword|BOB|SECRET|")), W("5||101010101020100|"));
    EXPECT_EQ(b->ask(W("SaveUserProfile|5|MALLORY|X|111111111111111|")), "NO");
    EXPECT_EQ(b->ask(W("GetUserProfile|5|"), ReplyFramer::Expect::Fields),
              W("BOB||101010101020100|Inventory.rep|Sales.rep|"));
    // PAM holds it: profiles yes, the owner's profile no.
    EXPECT_EQ(b->ask(W("GetUserPassword|PAM|MANAGER|")), W("7||000000000010000|"));
    EXPECT_EQ(b->ask(W("SaveUserProfile|5|BOB|SECRET|101010101010101|")), "DONE");
    EXPECT_EQ(b->ask(W("SaveOwnerProfile|MINE|0|")), "NO");
    EXPECT_EQ(b->ask(W("GetUserPassword|OWNER|HOLLY|")), W("0||111111111111110|"));
    EXPECT_EQ(b->ask(W("SaveOwnerProfile||0|")), "DONE");
    // The blank password kept the owner's.
    EXPECT_EQ(b->ask(W("GetUserPassword|OWNER|HOLLY|")), W("0||111111111111110|"));
    EXPECT_EQ(b->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
}

// The DEVELOPER log-on's password is kept and checked here, beside the
// owner's, and only the owner sets it.
TEST_F(ServerTest, TheDeveloperPasswordIsTheServersAndOnlyTheOwnerSetsIt)
{
    auto owner = ownerStation(2);
    // Off (no such log-on) until it is set.
    EXPECT_EQ(owner->ask(W("GetUserPassword|DEVELOPER|KESTREL|")), W("N/A|"));
    EXPECT_EQ(owner->ask(W("SaveDeveloperPassword||")), "DONE"); // blank: nothing set
    EXPECT_EQ(owner->ask(W("GetUserPassword|DEVELOPER|KESTREL|")), W("N/A|"));
    ASSERT_EQ(owner->ask(W("SaveUserProfile|7|PAM|MANAGER|111111111111111|")), "DONE");
    ASSERT_EQ(owner->ask(W("SaveOwnerProfile|HOLLY|1|")), "DONE");

    auto b = station(3);
    const struct {
        const char* login; // checked on the connection first; "" for none
        const char* reply;
    } setters[] = {
        {"", "NO"},
        {"GetUserPassword|PAM|MANAGER|", "NO"}, // every right, still not the owner
        {"GetUserPassword|OWNER|HOLLY|", "DONE"},
    };
    for (const auto& c : setters) {
        SCOPED_TRACE(c.login);
        if (*c.login) {
            ASSERT_NE(b->ask(W(c.login)), "NO");
        }
        EXPECT_EQ(b->ask(W("SaveDeveloperPassword|DEVPW7|")), W(c.reply));
    }
    EXPECT_EQ(b->ask(W("GetUserPassword|DEVELOPER|DEVPW7|")), W("||111111111111110|"));
    EXPECT_EQ(b->ask(W("GetUserPassword|DEVELOPER|KESTREL|")), "NO");
    // The developer's log-on neither chooses its own password nor the owner's.
    ASSERT_EQ(b->ask(W("GetUserPassword|DEVELOPER|DEVPW7|")), W("||111111111111110|"));
    EXPECT_EQ(b->ask(W("SaveDeveloperPassword|MINE|")), "NO");
    EXPECT_EQ(b->ask(W("SaveOwnerProfile|MINE|1|")), "NO");
    EXPECT_EQ(b->ask(W("GetUserPassword|DEVELOPER|DEVPW7|")), W("||111111111111110|"));

    auto db = lm::Database::open(server->securityDbPath());
    const QString kept = db->scalar(QStringLiteral("SELECT [DevPW] FROM [Owner]")).toString();
    EXPECT_TRUE(kept.startsWith(QStringLiteral("pbkdf2$")));
    EXPECT_FALSE(kept.contains(QStringLiteral("DEVPW7")));
}

TEST_F(ServerTest, ASecurityDatabaseOfAnEarlierReleaseOpensWithTheDeveloperOff)
{
    server.reset();
    const QString path = dir.filePath(QStringLiteral("bfn.mdb"));
    QFile::remove(path);
    {
        auto db = lm::Database::open(path, lm::Database::OpenMode::Create);
        db->executeScript(QStringLiteral(
            "CREATE TABLE [Owner] ([GAPW] VARCHAR(100) DEFAULT '', [Sec_ON] VARCHAR(100) DEFAULT '');"
            "CREATE TABLE [Users] ([ID] INTEGER DEFAULT 0, [UserName] VARCHAR(100) DEFAULT '',"
            " [Password] VARCHAR(100) DEFAULT '', [Rights] VARCHAR(200) DEFAULT '');"
            "CREATE TABLE [Reports] ([ID] INTEGER DEFAULT 0, [ReportName] VARCHAR(100) DEFAULT '');"));
        db->execute(QStringLiteral("INSERT INTO [Owner] ([GAPW], [Sec_ON]) VALUES (?, ?)"),
                    {lmserver::HashPassword(QStringLiteral("HOLLY")), lmserver::XOREncription(QStringLiteral("0"))});
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto a = station(2);
    EXPECT_EQ(a->ask(W("GetUserPassword|OWNER|HOLLY|")), W("0||111111111111110|"));
    EXPECT_EQ(a->ask(W("GetUserPassword|DEVELOPER|DEVPW7|")), W("N/A|"));
    EXPECT_EQ(a->ask(W("SaveDeveloperPassword|DEVPW7|")), "DONE");
    EXPECT_EQ(a->ask(W("GetUserPassword|DEVELOPER|DEVPW7|")), W("||111111111111110|"));
    EXPECT_EQ(a->ask(W("GetUserPassword|OWNER|HOLLY|")), W("0||111111111111110|"));
}

TEST_F(ServerTest, IdsThatAreNoWholeNumbersChangeNothing)
{
    auto a = ownerStation(2);
    ASSERT_EQ(a->ask(W(SaveBob)), "DONE");
    ASSERT_EQ(a->ask(W("SaveUserProfile|6|ANN|X|1|a.rep|")), "DONE");
    for (const char* id : {"0 or 1=1", "5;DELETE FROM Users", "5.0", "", "99999999999"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(a->ask(W("DeleteUserProfile|") + id + W("|")), "DONE");
        EXPECT_EQ(a->ask(W("SaveUserProfile|") + id + W("|EVE|X|1|")), "DONE");
        EXPECT_EQ(a->ask(W("GetUserProfile|") + id + W("|"), ReplyFramer::Expect::Fields), W("N/A|"));
        EXPECT_EQ(a->ask(W("UserReportAccess|") + id + W("|a.rep|")), "NO");
    }
    auto db = lm::Database::open(server->securityDbPath());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM [Users]")).toInt(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM [Reports]")).toInt(), 3);
    // A name with quotes is only a name.
    EXPECT_EQ(a->ask(W("GetUserPassword|' OR ''='|X|")), W("N/A|"));
}

TEST_F(ServerTest, ARequestSplitOverReadsIsJoined)
{
    auto a = ownerStation(2);
    auto b = station(3);
    ASSERT_EQ(a->ask(W("SaveUserProfile|7|PAM|X|1|")), "DONE");
    a->send(W("GetUserProfile|"));
    ASSERT_TRUE(a->socket.waitForBytesWritten(5000));
    // Another workstation's exchange lets the server read the first half.
    EXPECT_EQ(b->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
    a->send(W("7|"));
    EXPECT_EQ(a->next(ReplyFramer::Expect::Fields)->bytes, W("PAM||1|"));
    EXPECT_EQ(a->socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(ServerTest, UnknownWordClosesAfterNextSendAndIgnoredWordsStayOpen)
{
    auto a = station(2);
    // Accepted without effect or reply: the next reply is the owner profile's.
    EXPECT_EQ(a->ask(W("RequestServerReport|RequestOwnersSalesReport|GetOwnerProfile|")), W("|0|"));
    EXPECT_EQ(a->socket.state(), QAbstractSocket::ConnectedState);
    // Lower case matches no word: no reply, then the connection ends after
    // the next completed send.
    EXPECT_EQ(a->ask(W("getuserprofile|5|GetOwnerProfile|")), W("|0|"));
    EXPECT_TRUE(a->waitClosed());
}

TEST_F(ServerTest, SlotsAreNumberedReusedByAddressAndReleasedWhenAllLeave)
{
    auto a = station(2);
    auto b = station(3);
    auto c = station(4);
    EXPECT_EQ(server->SlotOf(QStringLiteral("127.0.0.2")), 1);
    EXPECT_EQ(server->SlotOf(QStringLiteral("127.0.0.3")), 2);
    EXPECT_EQ(server->SlotOf(QStringLiteral("127.0.0.4")), 3);
    b.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->SlotOf(QStringLiteral("127.0.0.3")) == 0; }, 5000));
    // The list is rebuilt for the user list, without slot 2.
    EXPECT_EQ(a->ask(W("RequestUserList|"), ReplyFramer::Expect::Fields), W("127.0.0.2|127.0.0.4|"));
    // A rights question for no user sent behind it is answered NO, which
    // ends the open list without a pause; the NO is no later reply.
    a->send(W("RequestUserList|UserReportAccess|||"));
    a->framer.expect(ReplyFramer::Expect::Fields, 1, true, "NO");
    std::optional<lm::serverlink::ServerMessage> list;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (list = a->framer.next()).has_value(); }, 5000));
    EXPECT_EQ(list->bytes, W("127.0.0.2|127.0.0.4|"));
    EXPECT_EQ(a->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
    auto d = station(5);
    EXPECT_EQ(server->SlotOf(QStringLiteral("127.0.0.5")), 4);
    EXPECT_EQ(server->lstIPs().mid(1), (QStringList{"127.0.0.2", "127.0.0.4", "127.0.0.5"}));
    EXPECT_EQ(server->CurrentUsers(), 3);

    // An address still listed connects again: its slot takes the new connection.
    auto a2 = station(2);
    EXPECT_EQ(server->SlotOf(QStringLiteral("127.0.0.2")), 1);
    EXPECT_EQ(server->ConnectionCount(), 4);
    EXPECT_TRUE(a->waitClosed());
    EXPECT_EQ(a2->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));

    // With nobody left, the slots go and numbering starts again at 1.
    a2.reset();
    c.reset();
    d.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->CurrentUsers() == 0; }, 5000));
    EXPECT_EQ(server->ConnectionCount(), 0);
    auto e = station(6);
    EXPECT_EQ(server->SlotOf(QStringLiteral("127.0.0.6")), 1);
}

TEST_F(ServerTest, MessengerPushesFollowTheDoneAndNoneIsLost)
{
    auto a = station(2);
    auto b = station(3);
    auto c = station(4);
    const qint64 before = delayedMs;
    // Two messages to B in one read, before any send completes: both arrive.
    a->send(W("Chat_Send|FAKE NAME|hello|127.0.0.3|127.0.0.4|Chat_Send|X|again|127.0.0.3|"));
    EXPECT_EQ(a->next(ReplyFramer::Expect::Word)->bytes, "DONE");
    EXPECT_EQ(a->next(ReplyFramer::Expect::Word)->bytes, "DONE");
    // Nobody logged on: the name the workstation gives, with the address the
    // message came from.
    EXPECT_EQ(b->next()->bytes, W("^|FAKE NAME (127.0.0.2)|hello|"));
    EXPECT_EQ(b->next()->bytes, W("^|X (127.0.0.2)|again|"));
    EXPECT_EQ(c->next()->bytes, W("^|FAKE NAME (127.0.0.2)|hello|"));
    // Each message's answer waited one second.
    EXPECT_EQ(delayedMs - before, 2000);
    // No name, or only blanks and line breaks: the address alone.
    for (const char* name : {"", " \r\n "}) {
        EXPECT_EQ(a->ask(W("Chat_Send|") + QByteArray(name) + W("|quiet|127.0.0.3|")), "DONE");
        EXPECT_EQ(b->next()->bytes, W("^|127.0.0.2|quiet|")) << name;
    }
    EXPECT_EQ(a->ask(W("Chat_Send| FRONT\r\nDESK |hi|127.0.0.3|")), "DONE");
    EXPECT_EQ(b->next()->bytes, W("^|FRONT DESK (127.0.0.2)|hi|"));

    // A logged-in sender is named by its checked login; a recipient that has
    // left is skipped without an error.
    ASSERT_EQ(a->ask(W("GetUserPassword|OWNER|QUINTA|")), W("0||111111111111110|"));
    ASSERT_EQ(a->ask(W(SaveBob)), "DONE");
    ASSERT_EQ(a->ask(W("GetUserPassword|BOB|SECRET|")), W("5||101010101020100|"));
    c.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->SlotOf(QStringLiteral("127.0.0.4")) == 0; }, 5000));
    EXPECT_EQ(a->ask(W("Chat_Send|ME|hi all|127.0.0.4|127.0.0.3|127.0.0.2|")), "DONE");
    EXPECT_EQ(b->next()->bytes, W("^|BOB|hi all|"));
    // Its own address among the recipients: it receives its own message.
    EXPECT_EQ(a->next()->bytes, W("^|BOB|hi all|"));
    EXPECT_EQ(a->ask(W("Chat_Send|ME|nobody|")), "DONE");
    EXPECT_FALSE(logText().contains(QStringLiteral("ERROR")));
}

TEST_F(ServerTest, LocalChannelNeedsTheHandshakeAndCarriesOnlySecurityWords)
{
    LocalClient host(config().localChannelName);
    // Before the hello, requests are not followed.
    host.request(W("GetOwnerProfile|"));
    ASSERT_TRUE(host.handshake());
    EXPECT_TRUE(server->DDELinked());
    EXPECT_EQ(server->CurrentUsers(), 1);
    // Saying hello again repeats the ack.
    EXPECT_TRUE(host.handshake());

    EXPECT_EQ(host.ask(W("GetOwnerProfile|")), W("|0|"));
    EXPECT_EQ(host.ask(W(SaveBob)), "NO"); // nobody logged on
    EXPECT_EQ(host.ask(W("GetUserPassword|OWNER|QUINTA|")), W("0||111111111111110|"));
    EXPECT_EQ(host.ask(W(SaveBob)), "DONE");
    // The same reply twice still arrives twice.
    EXPECT_EQ(host.ask(W("UserReportAccess|5|Sales.rep|")), "YES");
    EXPECT_EQ(host.ask(W("UserReportAccess|5|Sales.rep|")), "YES");
    // Messenger words and unknown words get no reply over the local channel.
    host.request(W("RequestUserList|"));
    host.request(W("Chat_Send|A|b|127.0.0.2|"));
    host.request(W("getownerprofile|"));
    EXPECT_EQ(host.ask(W("GetUserProfile|5|")), W("BOB||101010101020100|Inventory.rep|Sales.rep|"));
    // Fewer than five fields saves nothing and still answers.
    EXPECT_EQ(host.ask(W("SaveUserProfile|5|EVE|")), "DONE");
    EXPECT_EQ(host.ask(W("SaveOwnerProfile|NEWPW|")), "DONE");
    EXPECT_EQ(host.ask(W("GetUserPassword|BOB|SECRET|")), W("5||101010101020100|"));
    EXPECT_EQ(host.ask(W("GetUserPassword|OWNER|QUINTA|")), W("0||111111111111110|"));

    // The host program is not a workstation in the user list.
    auto a = station(2);
    EXPECT_EQ(a->ask(W("RequestUserList|"), ReplyFramer::Expect::Fields), W("127.0.0.2|"));
    EXPECT_EQ(server->CurrentUsers(), 2);

    // With the link gone and no workstation, the slots are released.
    host.socket.disconnectFromServer();
    a.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->CurrentUsers() == 0; }, 5000));
    EXPECT_FALSE(server->DDELinked());
    EXPECT_EQ(server->ConnectionCount(), 0);
}

TEST_F(ServerTest, LogIsEmptiedAtStartHoldsNoPasswordAndASecondCopyEnds)
{
    auto a = ownerStation(2);
    ASSERT_EQ(a->ask(W(SaveBob)), "DONE");
    ASSERT_EQ(a->ask(W("GetUserPassword|BOB|WRONGPW|")), "NO");
    ASSERT_EQ(a->ask(W("SaveOwnerProfile|OWNERPW|1|")), "DONE");
    a.reset();
    auto b = station(3);
    ASSERT_EQ(b->ask(W("GetUserPassword|OWNER|OWNERPW|")), W("0||111111111111110|"));
    QFile::remove(server->securityDbPath());
    // A request that fails on the database is logged, and a failed write is
    // not reported as done.
    EXPECT_EQ(b->ask(W("SaveUserProfile|9|X|ANOTHERPW|1|")), "NO");
    const QString log = logText();
    for (const char* secret : {"SECRET", "WRONGPW", "OWNERPW", "ANOTHERPW", "QUINTA"})
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;

    // A second copy ends at once and leaves the running one's log alone.
    lmserver::frmLMServer second(config());
    EXPECT_EQ(second.Start(), lmserver::frmLMServer::StartResult::AlreadyRunning);
    EXPECT_EQ(logText(), log);

    // The next run starts with an empty log.
    b.reset();
    server.reset();
    QFile f(dir.filePath(QStringLiteral("lmserver.log")));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("old run\n");
    f.close();
    startServer();
    EXPECT_FALSE(logText().contains(QStringLiteral("old run")));
}

TEST_F(ServerTest, HostileInputEndsOnlyItsOwnConnection)
{
    auto a = station(2);
    auto b = station(3);
    // A request that never ends: a known word awaiting its field, then a word
    // that is no word at all. Each is cut off and its connection closed.
    for (const QByteArray& endless : {W("GetUserProfile|") + QByteArray(80 * 1024, '5'), QByteArray(80 * 1024, 'x')}) {
        auto c = station(4);
        c->send(endless);
        EXPECT_TRUE(c->waitClosed());
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("request too long from 127.0.0.4")));
    // Random bytes, separators and push bytes among them, change nothing.
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk.append(static_cast<char>((i * 7919) % 256));
    a->send(junk);
    EXPECT_EQ(b->ask(W("GetUserProfile|5|"), ReplyFramer::Expect::Fields), W("N/A|"));

    // A local client that sends no frame is dropped; the others go on.
    LocalClient broken(config().localChannelName);
    broken.socket.write("garbage that is no frame");
    EXPECT_TRUE(QTest::qWaitFor([&] { return broken.socket.state() == QLocalSocket::UnconnectedState; }, 5000));
    LocalClient host(config().localChannelName);
    ASSERT_TRUE(host.handshake());
    EXPECT_EQ(host.ask(W("GetOwnerProfile|")), W("|0|"));
    EXPECT_EQ(b->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
    auto db = lm::Database::open(server->securityDbPath());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM [Users]")).toInt(), 0);
}

TEST_F(ServerTest, AShortSaveChangesNothingAndTheRequestAfterItIsAnsweredAlone)
{
    auto a = ownerStation(2);
    ASSERT_EQ(a->ask(W("SaveUserProfile|8|ANN|PW8|000000000000001|a.rep|")), "DONE");
    struct Case {
        const char* name;
        std::vector<const char*> writes; // each its own write, a moment apart
        std::vector<const char*> replies;
    };
    const Case cases[] = {
        {"short save, then a profile read", {"SaveUserProfile|8|A|B|GetUserProfile|8|"},
         {"DONE", "ANN||000000000000001|a.rep|"}},
        {"the same split over reads", {"SaveUserProfile|8|A", "|B|GetUser", "Profile|8|"},
         {"DONE", "ANN||000000000000001|a.rep|"}},
        {"short owner save, then the owner profile", {"SaveOwnerProfile|NEWPW|GetOwnerProfile|"}, {"DONE", "|0|"}},
        {"short save with nothing after it", {"SaveUserProfile|8|", "A|B|"}, {"DONE"}},
        {"short owner save with nothing after it", {"SaveOwnerProfile|NEWPW|"}, {"DONE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* part : c.writes) {
            a->send(W(part));
            QTest::qWait(10);
        }
        for (const char* reply : c.replies)
            EXPECT_EQ(a->nextLike(W(reply)), W(reply));
    }
    // Nothing was saved: user 8 and the owner keep their passwords and rights.
    EXPECT_EQ(a->ask(W("GetUserPassword|A|B|")), W("N/A|"));
    EXPECT_EQ(a->ask(W("GetUserPassword|ANN|PW8|")), W("8||000000000000001|"));
    EXPECT_EQ(a->ask(W("GetUserPassword|OWNER|QUINTA|")), W("0||111111111111110|"));
    EXPECT_EQ(a->ask(W("GetUserPassword|OWNER|NEWPW|")), "NO");
    EXPECT_EQ(a->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
    EXPECT_EQ(a->socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(ServerTest, SaveSplitInsideItsReportListKeepsEveryReport)
{
    auto a = ownerStation(2);
    a->send(W("SaveUserProfile|5|BOB||1|a.rep|"));
    QTest::qWait(10);
    a->send(W("b.rep|c.rep|"));
    EXPECT_EQ(a->next()->bytes, "DONE");
    EXPECT_EQ(a->ask(W("GetUserProfile|5|"), ReplyFramer::Expect::Fields), W("BOB||1|a.rep|b.rep|c.rep|"));
}

TEST_F(ServerTest, WrongPasswordsOnOneConnectionDoNotStallTheOthers)
{
    auto a = ownerStation(2);
    auto b = station(3);
    ASSERT_EQ(a->ask(W(SaveBob)), "DONE");
    // Each check takes a noticeable while; twenty of them take long.
    lmserver::SetPasswordHashIterations(20000);
    ASSERT_EQ(a->ask(W("SaveUserProfile|5|BOB|SECRET|101010101020100|")), "DONE");
    QByteArray flood;
    for (int i = 0; i < 20; ++i)
        flood += W("GetUserPassword|BOB|WRONG|");
    a->send(flood);
    QTest::qWait(10);
    // The other workstation is answered while the checks go on.
    EXPECT_EQ(b->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
    EXPECT_LT(a->framer.pendingSize(), 20 * 2) << "every check was done before the other workstation's request";
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(a->next(ReplyFramer::Expect::Word)->bytes, "NO") << i;
}

// The requests after a log-on are answered with it, in order, until another
// log-on passes: one refused changes nothing.
TEST_F(ServerTest, RequestsAfterALoginInOneWriteAreAnsweredInOrderWithThatLogin)
{
    auto a = ownerStation(2);
    ASSERT_EQ(a->ask(W("SaveOwnerProfile|HOLLY|1|")), "DONE");
    ASSERT_EQ(a->ask(W("SaveUserProfile|11|ROY|ROYPW|0|")), "DONE");
    auto b = station(3);
    b->send(W("GetUserPassword|OWNER|HOLLY|SaveUserProfile|9|EVE|X|1|GetUserPassword|OWNER|WRONG|"
              "SaveUserProfile|10|EVA|X|1|GetUserPassword|ROY|ROYPW|SaveUserProfile|12|EDDA|X|1|GetOwnerProfile|"));
    for (const char* reply : {"0||111111111111110|", "DONE", "NO", "DONE", "11||0|", "NO", "|1|"})
        EXPECT_EQ(b->nextLike(W(reply)), W(reply));
    EXPECT_EQ(b->ask(W("GetUserProfile|9|"), ReplyFramer::Expect::Fields), W("EVE||1|"));
    EXPECT_EQ(b->ask(W("GetUserProfile|10|"), ReplyFramer::Expect::Fields), W("EVA||1|"));
    EXPECT_EQ(b->ask(W("GetUserProfile|12|"), ReplyFramer::Expect::Fields), W("N/A|"));
}

TEST_F(ServerTest, ChatSendAnswersAfterASecondWithoutStoppingTheServer)
{
    holdDelays = true;
    auto a = station(2);
    auto b = station(3);
    QByteArray chats;
    for (int i = 0; i < 8; ++i)
        chats += W("Chat_Send|ME|hi|127.0.0.3|");
    a->send(chats);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() == 1; }, 5000));
    // While the sender waits for its DONE, others are served.
    EXPECT_EQ(b->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
    EXPECT_EQ(a->framer.pendingSize(), 0);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !held.empty(); }, 5000)) << i;
        releaseHeld();
        EXPECT_EQ(a->next(ReplyFramer::Expect::Word)->bytes, "DONE") << i;
        EXPECT_EQ(b->next()->bytes, W("^|ME (127.0.0.2)|hi|")) << i;
    }
    EXPECT_EQ(delayedMs, 8000);
}

TEST_F(ServerTest, ARecipientNamedOftenGetsTheMessageOnceAndOneThatNeverReadsIsDropped)
{
    auto a = station(2);
    auto b = station(3);
    QByteArray many = W("Chat_Send|ME|once|");
    for (int i = 0; i < 1000; ++i)
        many += W("127.0.0.3|");
    ASSERT_EQ(a->ask(many + W("Chat_Send|ME|twice|127.0.0.3|"), ReplyFramer::Expect::Word), "DONE");
    EXPECT_EQ(a->next(ReplyFramer::Expect::Word)->bytes, "DONE");
    EXPECT_EQ(b->next()->bytes, W("^|ME (127.0.0.2)|once|"));
    EXPECT_EQ(b->next()->bytes, W("^|ME (127.0.0.2)|twice|"));

    // A workstation that reads nothing: what waits for it is bounded, and it
    // loses its connection; the others go on.
    QTcpSocket deaf;
    deaf.setReadBufferSize(16);
    deaf.bind(QHostAddress(QStringLiteral("127.0.0.4")), 0);
    deaf.connectToHost(QHostAddress::LocalHost, server->LocalPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->SlotOf(QStringLiteral("127.0.0.4")) > 0; }, 5000));
    // The word after it ends the message at once (it has no reply).
    const QByteArray big = W("Chat_Send|ME|") + QByteArray(60000, 'x') + W("|127.0.0.4|RequestServerReport|");
    int sent = 0;
    while (server->SlotOf(QStringLiteral("127.0.0.4")) > 0 && sent < 600) {
        ASSERT_EQ(a->ask(big, ReplyFramer::Expect::Word), "DONE") << sent;
        ++sent;
    }
    EXPECT_EQ(server->SlotOf(QStringLiteral("127.0.0.4")), 0) << "still connected after " << sent << " messages";
    EXPECT_TRUE(logText().contains(QStringLiteral("reads nothing was disconnected: 127.0.0.4")));
    EXPECT_EQ(b->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|0|"));
}

TEST_F(ServerTest, AChangedScramblingKeyHoldsFromTheNextRequest)
{
    auto a = ownerStation(2);
    ASSERT_EQ(a->ask(W(SaveBob)), "DONE");
    settings.save(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Custom Code"), QStringLiteral("QZ"));
    EXPECT_NE(a->ask(W("GetUserProfile|5|"), ReplyFramer::Expect::Fields),
              W("BOB||101010101020100|Inventory.rep|Sales.rep|"));
    settings.removeKey(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Custom Code"));
    EXPECT_EQ(a->ask(W("GetUserProfile|5|"), ReplyFramer::Expect::Fields),
              W("BOB||101010101020100|Inventory.rep|Sales.rep|"));
}

// Who may write what is the same with security on and off: a connection
// from another address that never logged on is a stranger, not a user. The
// owner's password, the security switch and the DEVELOPER password are the
// OWNER log-on's alone; profiles are also his who holds the Preferences
// right in full (the DEVELOPER holds every right). A refusal is NO and
// changes no row.
TEST_F(ServerTest, WritesAreTheCheckedLogOnsWhetherSecurityIsOnOrOff)
{
    auto admin = ownerStation(2);
    enum Who { Nobody, Clerk, Manager, Owner, Developer };
    const struct {
        Who who;
        const char* logOn; // on the connection first
        const char* as;
        bool ownerWrites;
        bool profileWrites;
    } users[] = {
        {Nobody, "", "", false, false},
        {Clerk, "GetUserPassword|CLERK|CLERKPW|", "8||111111111121110|", false, false},
        {Manager, "GetUserPassword|PAM|MANAGER|", "7||000000000010000|", false, true},
        {Owner, "GetUserPassword|OWNER|HOLLY|", "0||111111111111110|", true, true},
        {Developer, "GetUserPassword|DEVELOPER|DEVPW7|", "||111111111111110|", false, true},
    };
    auto db = lm::Database::open(server->securityDbPath());
    const auto owner = [&db] {
        const auto rows = db->query(QStringLiteral("SELECT [GAPW], [Sec_ON], [DevPW] FROM [Owner]")).rows;
        return rows.size() == 1 ? rows.front() : QVariantList();
    };
    const auto userName = [&db](int id) {
        return lmserver::XOREncription(
            db->scalar(QStringLiteral("SELECT [UserName] FROM [Users] WHERE [ID] = ?"), {id}).toString());
    };
    for (const bool on : {false, true}) {
        for (const auto& u : users) {
            SCOPED_TRACE(std::string(on ? "security on, " : "security off, ") + (*u.logOn ? u.logOn : "no log-on"));
            // The same rows before each case, written by the owner's connection.
            const QByteArray flag = on ? "1" : "0";
            ASSERT_EQ(admin->ask(W("SaveOwnerProfile|HOLLY|") + flag + W("|")), "DONE");
            ASSERT_EQ(admin->ask(W("SaveDeveloperPassword|DEVPW7|")), "DONE");
            ASSERT_EQ(admin->ask(W(SaveBob)), "DONE");
            ASSERT_EQ(admin->ask(W("SaveUserProfile|7|PAM|MANAGER|000000000010000|")), "DONE");
            ASSERT_EQ(admin->ask(W("SaveUserProfile|8|CLERK|CLERKPW|111111111121110|")), "DONE");
            ASSERT_EQ(admin->ask(W("GetOwnerProfile|"), ReplyFramer::Expect::Fields), W("|") + flag + W("|"));

            auto b = station(3);
            if (*u.logOn) {
                ASSERT_EQ(b->ask(W(u.logOn)), W(u.as));
            }
            const QByteArray other = on ? "0" : "1";
            EXPECT_EQ(b->ask(W("SaveOwnerProfile|EVIL1|") + other + W("|")), u.ownerWrites ? "DONE" : "NO");
            EXPECT_EQ(b->ask(W("SaveDeveloperPassword|EVIL2|")), u.ownerWrites ? "DONE" : "NO");
            EXPECT_EQ(b->ask(W("SaveUserProfile|5|MALLORY|EVIL3|111111111111111|")), u.profileWrites ? "DONE" : "NO");
            EXPECT_EQ(b->ask(W("DeleteUserProfile|8|")), u.profileWrites ? "DONE" : "NO");

            const QVariantList row = owner();
            ASSERT_EQ(row.size(), 3);
            EXPECT_EQ(lmserver::VerifyPassword(QStringLiteral("EVIL1"), row[0].toString()), u.ownerWrites);
            EXPECT_EQ(lmserver::VerifyPassword(QStringLiteral("HOLLY"), row[0].toString()), !u.ownerWrites);
            EXPECT_EQ(lmserver::XOREncription(row[1].toString()), QString::fromLatin1(u.ownerWrites ? other : flag));
            EXPECT_EQ(lmserver::VerifyPassword(QStringLiteral("EVIL2"), row[2].toString()), u.ownerWrites);
            EXPECT_EQ(lmserver::VerifyPassword(QStringLiteral("DEVPW7"), row[2].toString()), !u.ownerWrites);
            EXPECT_EQ(userName(5), u.profileWrites ? QStringLiteral("MALLORY") : QStringLiteral("BOB"));
            EXPECT_EQ(userName(8), u.profileWrites ? QString() : QStringLiteral("CLERK"));
            // The dealer's own password opens the main menu unless the owner himself changed it.
            auto c = station(4);
            EXPECT_EQ(c->ask(W("GetUserPassword|OWNER|HOLLY|")), u.ownerWrites ? "NO" : W("0||111111111111110|"));
        }
    }
}
