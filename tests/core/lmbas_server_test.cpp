// Requests to the server program over TCP, the local channel and a fake
// channel: the bytes sent, the replies read, the time-out question and how
// the stream is framed.
#include "core_env.h"

#include "core/serverlink.h"

#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include "localchannel.h"
#include "realwait.h"
#include <utility>

using namespace coretest;
namespace proto = lm::serverlink;

namespace {

// Turns readable test text into the bytes sent on the link, e.g. "A|B|" becomes A, FieldSepByte,
// B, FieldSepByte.
QByteArray wire(const char* text)
{
    // Test texts write the separator as '|' and the push byte as '^'.
    QByteArray b(text);
    b.replace('|', proto::FieldSepByte);
    b.replace('^', proto::PushByte);
    return b;
}

const QString kNoServer = QStringLiteral(
    "Could not communicate with the LOTMARK server!  Make sure LMServer is running on the host machine and "
    "that the network connection is available!");

// A server on 127.0.0.1 that records each request and answers from a table.
class FakeTcpServer : public QObject {
public:
    FakeTcpServer()
    {
        // Port 0 lets the system pick a free port; `port()` reads back the one it chose.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Only the latest connection is kept in `peer`.
            peer = server.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, this, [this] {
                const QByteArray bytes = peer->readAll();
                received += bytes;
                // `answer` is called once for each readyRead chunk, with that chunk only, and an
                // empty reply sends nothing, which is how a server that never answers is modelled.
                if (answer) {
                    const QByteArray reply = answer(bytes);
                    if (!reply.isEmpty()) {
                        peer->write(reply);
                        peer->flush();
                    }
                }
            });
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    QByteArray received;
    std::function<QByteArray(const QByteArray&)> answer;
};

// The host's local channel: item frames both ways.
class FakeLocalServer : public QObject {
public:
    FakeLocalServer()
    {
        name = lm::test::LocalChannelPath();
        // Any leftover socket under the same name is removed first, so `listen` can succeed.
        QLocalServer::removeServer(name);
        EXPECT_TRUE(server.listen(name));
        connect(&server, &QLocalServer::newConnection, this, [this] {
            peer = server.nextPendingConnection();
            connect(peer, &QLocalSocket::readyRead, this, [this] {
                framer.feed(peer->readAll());
                // The framer keeps partial bytes between reads and yields only whole frames; every
                // frame is recorded, but only a non-empty ClientOut frame gets a ServerOut reply.
                while (auto frame = framer.next()) {
                    frames.append(*frame);
                    if (frame->item == proto::LocalItem::ClientOut && !frame->text.isEmpty() && answer) {
                        peer->write(proto::encodeLocalFrame(proto::LocalItem::ServerOut, answer(frame->text)));
                        peer->flush();
                    }
                }
            });
        });
    }

    QString name;
    QLocalServer server;
    QLocalSocket* peer = nullptr;
    proto::LocalFramer framer;
    QList<proto::LocalFrame> frames;
    std::function<QByteArray(const QByteArray&)> answer;
};

class ServerRequests : public CoreEnv {
protected:
    void TearDown() override
    {
        // The global link is left without a channel, so no later test uses a channel object that
        // this test destroyed.
        lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp);
        CoreEnv::TearDown();
    }
    // The fake is attached in Tcp mode: its `written` holds each request, and its `responder` runs
    // on each write.
    void useFake(lmbas::FakeChannel& fake) { lmbas::serverLink().setChannel(&fake, lmbas::LinkMode::Tcp); }
};

} // namespace

TEST_F(ServerRequests, EachRequestSendsItsExactBytesOverTcpAndReadsTheReply)
{
    FakeTcpServer server;
    lmbas::TcpChannel channel;
    ASSERT_TRUE(channel.open(QStringLiteral("127.0.0.1"), server.port(), 2000));
    lmbas::serverLink().setChannel(&channel, lmbas::LinkMode::Tcp);

    QListWidget reports;
    // MultiSelection lets several reports be selected. Item 1 starts selected, so the test can
    // show that the profile reply clears selections it does not name.
    reports.setSelectionMode(QAbstractItemView::MultiSelection);
    reports.addItems({"quote.rep", "recap.rep", "amort.rep"});
    reports.item(1)->setSelected(true);

    struct Case {
        const char* expectedRequest;
        const char* reply;
        std::function<void()> call;
    };
    QString rights, id, name, password;
    bool security = false, access = false;
    lmbas::PasswordCheck check{};
    // Each case pairs the exact request bytes with the reply the server gives and the call that
    // sends it; the calls run in this order against one connection.
    const Case cases[] = {
        {"GetOwnerProfile|", "|1|", [&] { security = lmbas::SecurityIsOn(); }},
        {"GetUserPassword|BOB|SECRET|", "12||110111111111110|",
         [&] { check = lmbas::UserPassword("BOB", "SECRET", rights, id); }},
        {"GetUserProfile|12|", "BOB||110111111111110|quote.rep|", [&] {
             lmbas::GetUserProfile("12", name, password, rights, &reports);
         }},
        {"SaveUserProfile|12|BOB||110111111111110|quote.rep|", "DONE",
         [&] { lmbas::SaveUserProfile("12", "BOB", "", "110111111111110", &reports); }},
        {"DeleteUserProfile|12|", "DONE", [&] { lmbas::DeleteUserProfile("12"); }},
        {"SaveOwnerProfile|NEWPASS|0|", "DONE", [&] { lmbas::SaveOwnerProfile("NEWPASS", 0); }},
        {"UserReportAccess|12|recap.rep|", "YES", [&] { access = lmbas::ReportAccess("12", "recap.rep"); }},
    };
    // One OK is queued for the "Profile Saved!" box that follows the DONE reply to
    // SaveUserProfile.
    prompts.answer(lm::vbOK); // "Profile Saved!"
    for (const Case& c : cases) {
        server.received.clear();
        // `c` is captured by reference, which holds because each call finishes before the loop
        // moves on.
        server.answer = [&](const QByteArray&) { return wire(c.reply); };
        c.call();
        EXPECT_EQ(server.received, wire(c.expectedRequest)) << c.expectedRequest;
    }
    EXPECT_TRUE(security);
    // The reply "|1|" has an empty first field, which becomes the owner password, and 1 in the
    // second field, which turns security on.
    EXPECT_EQ(lmbas::OwnerPassword, "");
    // For the reply "12||110111111111110|", the first field gives the id 12 and the third gives
    // the rights.
    EXPECT_EQ(check, lmbas::PasswordCheck::Accepted);
    EXPECT_EQ(id, "12");
    EXPECT_EQ(name, "BOB");
    EXPECT_EQ(rights, "110111111111110");
    // The profile's report field selected its entry and cleared the earlier one.
    EXPECT_TRUE(reports.item(0)->isSelected());
    EXPECT_FALSE(reports.item(1)->isSelected());
    EXPECT_TRUE(access);
    ASSERT_EQ(prompts.messages(), QStringList{"Profile Saved!"});
    EXPECT_EQ(prompts.last().title, "Done");
    EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
}

TEST_F(ServerRequests, TheLocalChannelCarriesTheSameRequestsInItemFrames)
{
    FakeLocalServer server;
    lmbas::LocalChannel channel;
    ASSERT_TRUE(channel.open(server.name, 2000));
    lmbas::serverLink().setChannel(&channel, lmbas::LinkMode::Local);
    // The reply "0|1|" has 1 in its second field, so security reads as on.
    server.answer = [](const QByteArray&) { return wire("0|1|"); };

    EXPECT_TRUE(lmbas::SecurityIsOn());

    // The server's reply item is emptied first, then the request is written.
    ASSERT_EQ(server.frames.size(), 2);
    EXPECT_EQ(server.frames[0].item, proto::LocalItem::ServerOut);
    EXPECT_EQ(server.frames[0].text, QByteArray());
    EXPECT_EQ(server.frames[1].item, proto::LocalItem::ClientOut);
    EXPECT_EQ(server.frames[1].text, wire("GetOwnerProfile|"));

    server.answer = [](const QByteArray&) { return QByteArray("NO"); };
    EXPECT_FALSE(lmbas::ReportAccess("3", "quote.rep"));
}

TEST_F(ServerRequests, NoReplyAsksRetryOrCancelAndCancelEndsTheProgram)
{
    FakeTcpServer server; // reads, never answers
    lmbas::TcpChannel channel;
    ASSERT_TRUE(channel.open(QStringLiteral("127.0.0.1"), server.port(), 2000));
    lmbas::serverLink().setChannel(&channel, lmbas::LinkMode::Tcp);
    // The time-out is 5 seconds for each wait.
    lmbas::ServerTimeOut = 5;
    // The wait starts just before midnight and must still last its 5 seconds.
    clock.setNow(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 58)));

    // The answers are used in order: Retry for the first time-out, then Cancel for the second,
    // which ends the program and shows here as ProgramEnded.
    prompts.answer(lm::vbRetry).answer(lm::vbCancel);
    const auto start = clock.monotonicMs();
    EXPECT_THROW(lmbas::ReportAccess("3", "quote.rep"), ProgramEnded);

    ASSERT_EQ(prompts.shown().size(), 2);
    for (const lm::PromptRecord& r : prompts.shown()) {
        EXPECT_EQ(r.text, kNoServer);
        EXPECT_EQ(r.title, "Connection Error");
        EXPECT_EQ(r.buttons(), lm::vbRetryCancel);
        EXPECT_EQ(r.icon(), lm::vbCritical);
    }
    // Retry sent the request again and waited a full period again.
    EXPECT_EQ(server.received, wire("UserReportAccess|3|quote.rep|UserReportAccess|3|quote.rep|"));
    // Two full waits of 5 seconds each give at least 10000 ms.
    EXPECT_GE(clock.monotonicMs() - start, 10000);
}

TEST_F(ServerRequests, RetryAfterTheTimeOutGetsTheLateReply)
{
    lmbas::FakeChannel fake;
    useFake(fake);
    int sent = 0;
    // The responder runs on each write: the first request gets nothing and times out, and the
    // resent one gets YES, so one Retry box is shown.
    fake.responder = [&](lmbas::FakeChannel& ch, const QByteArray&) {
        if (++sent == 2)
            ch.arrive("YES");
    };
    prompts.answer(lm::vbRetry);
    EXPECT_TRUE(lmbas::ReportAccess("3", "quote.rep"));
    EXPECT_EQ(prompts.shown().size(), 1);
}

TEST_F(ServerRequests, StreamFraming)
{
    lmbas::FakeChannel fake;
    useFake(fake);
    QString rights, id;

    // The rest of a reply comes with the next read, a moment later.
    QByteArray rest;
    // While a reply is awaited, each advance of the fake clock delivers whatever is held in
    // `rest`, so the second part arrives on a later read.
    clock.setOnAdvance([&](std::int64_t) {
        if (!rest.isEmpty())
            fake.arrive(std::exchange(rest, QByteArray()));
    });

    // A reply split inside a field is joined before it is read.
    fake.responder = [&](lmbas::FakeChannel& ch, const QByteArray&) {
        // "12||1101" followed by "11111111110|" must be joined before fields are split; the rights
        // then read as 110111111111110.
        ch.arrive(wire("12||1101"));
        rest = wire("11111111110|");
    };
    EXPECT_EQ(lmbas::UserPassword("BOB", "PW", rights, id), lmbas::PasswordCheck::Accepted);
    EXPECT_EQ(rights, "110111111111110");

    // Split right after a separator: still one reply.
    fake.responder = [&](lmbas::FakeChannel& ch, const QByteArray&) {
        // The first part ends exactly on a separator, so a reader that stopped there would lose
        // the empty field and the rights.
        ch.arrive(wire("12|"));
        rest = wire("|110111111111110|");
    };
    EXPECT_EQ(lmbas::UserPassword("BOB", "PW", rights, id), lmbas::PasswordCheck::Accepted);
    EXPECT_EQ(id, "12");
    EXPECT_EQ(rights, "110111111111110");

    // A push in the same read as the reply is split off and shown; the
    // reply still reaches its request.
    fake.responder = [&](lmbas::FakeChannel& ch, const QByteArray&) { ch.arrive(wire("DONE^|FRONT DESK|Call me|")); };
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    lmbas::SaveUserProfile("12", "BOB", "", "110111111111110", nullptr);
    // The push box is shown from the event loop after the request returns, so events are run
    // before counting boxes.
    lm::WaitWithEvents(0.1);
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].text, "Profile Saved!");
    const lm::PromptRecord& push = prompts.shown()[1];
    // The push text is built as "Message From: " + sender + "..." + 17 spaces + "\r\r" + message.
    EXPECT_EQ(push.text, "Message From: FRONT DESK..." + QString(17, ' ') + "\r\rCall me");
    EXPECT_EQ(push.title, "LOTMARK MESSENGER");
    EXPECT_EQ(push.icon(), lm::vbInformation);
    EXPECT_TRUE(lm::msgSystemModal(push.style));

    // A push before the reply does not end the wait.
    fake.responder = [&](lmbas::FakeChannel& ch, const QByteArray&) { ch.arrive(wire("^|HOST|Hello|0|1|")); };
    prompts.answer(lm::vbOK);
    EXPECT_TRUE(lmbas::SecurityIsOn());
    lm::WaitWithEvents(0.1);
    EXPECT_EQ(prompts.messages().last(), "Message From: HOST..." + QString(17, ' ') + "\r\rHello");
}

TEST_F(ServerRequests, AProfileReplySplitInsideItsReportListKeepsEveryReport)
{
    lmbas::FakeChannel fake;
    useFake(fake);
    QByteArray rest;
    clock.setOnAdvance([&](std::int64_t) {
        if (!rest.isEmpty())
            fake.arrive(std::exchange(rest, QByteArray()));
    });
    // The profile reply is cut after "a.rep|", and "c.rep|" comes on the next read; every other
    // request gets YES.
    fake.responder = [&](lmbas::FakeChannel& ch, const QByteArray& request) {
        if (request.startsWith("GetUserProfile")) {
            ch.arrive(wire("BOB||101|a.rep|"));
            rest = wire("c.rep|");
        } else {
            ch.arrive("YES");
        }
    };
    QListWidget reports;
    reports.setSelectionMode(QAbstractItemView::MultiSelection);
    reports.addItems({"a.rep", "b.rep", "c.rep"});
    QString name, password, rights;
    EXPECT_TRUE(lmbas::GetUserProfile("12", name, password, rights, &reports));
    EXPECT_EQ(name, "BOB");
    EXPECT_EQ(rights, "101");
    // The report field named a.rep and c.rep, so items 0 and 2 are selected and b.rep is not.
    EXPECT_TRUE(reports.item(0)->isSelected());
    EXPECT_FALSE(reports.item(1)->isSelected());
    EXPECT_TRUE(reports.item(2)->isSelected());
    // The next request reads its own reply.
    EXPECT_TRUE(lmbas::ReportAccess("12", "a.rep"));
    // The hook captures locals of this test, so it is cleared before they go.
    clock.setOnAdvance({});
}

TEST_F(ServerRequests, RepliesThatMeanNoOrNothing)
{
    lmbas::FakeChannel fake;
    useFake(fake);
    QByteArray reply;
    fake.responder = [&](lmbas::FakeChannel& ch, const QByteArray&) { ch.arrive(reply); };
    QString rights = "OLD", id = "OLD";

    reply = wire("N/A|");
    // An N/A reply means an unknown user: the id takes the text N/A and the rights are cleared.
    EXPECT_EQ(lmbas::UserPassword("NOBODY", "PW", rights, id), lmbas::PasswordCheck::UnknownUser);
    EXPECT_EQ(id, "N/A");
    EXPECT_EQ(rights, "");

    reply = "NO";
    // A bare "NO" means a wrong password, and the rights are cleared again.
    EXPECT_EQ(lmbas::UserPassword("BOB", "WRONG", rights, id), lmbas::PasswordCheck::WrongPassword);
    EXPECT_EQ(rights, "");

    QListWidget reports;
    reports.setSelectionMode(QAbstractItemView::MultiSelection);
    reports.addItems({"quote.rep", "recap.rep"});
    reports.item(0)->setSelected(true);
    QString name = "X", password = "X";
    reply = wire("N/A|");
    // N/A for a profile returns false, empties name, password and rights, and clears the list's
    // selection.
    EXPECT_FALSE(lmbas::GetUserProfile("99", name, password, rights, &reports));
    EXPECT_EQ(name + password + rights, "");
    EXPECT_FALSE(reports.item(0)->isSelected());

    // Anything but the exact word is a refusal, and no message.
    for (const char* r : {"NO", "yes", "YES|", "DONE"}) {
        // Only the bare word YES grants access; lower case, a trailing separator or another word
        // all refuse without any box.
        reply = wire(r);
        EXPECT_FALSE(lmbas::ReportAccess("1", "quote.rep")) << r;
    }
    reply = "FAILED";
    // FAILED is not DONE, so no "Profile Saved!" box is shown, and none is queued.
    lmbas::SaveUserProfile("1", "BOB", "", "000000000000000", nullptr);
    EXPECT_TRUE(prompts.shown().isEmpty());

    // With 0 in the second field, security is off.
    reply = wire("|0|");
    EXPECT_FALSE(lmbas::SecurityIsOn());
}

TEST_F(ServerRequests, SeparatorsTypedIntoFieldsCannotAddFields)
{
    lmbas::FakeChannel fake;
    useFake(fake);
    fake.responder = [](lmbas::FakeChannel& ch, const QByteArray&) { ch.arrive("DONE"); };
    prompts.answer(lm::vbOK);
    const QString sep(proto::FieldSep);
    // The two separators typed into the name are dropped, so "EVE" and "111111111111111" join into
    // one field and the request keeps its field count.
    lmbas::SaveUserProfile("7", "EVE" + sep + sep + "111111111111111", "PW", "000000000000001", nullptr);
    ASSERT_EQ(fake.written.size(), 1);
    EXPECT_EQ(fake.written[0], wire("SaveUserProfile|7|EVE111111111111111|PW|000000000000001|"));
}

TEST_F(ServerRequests, OnlyTheServerClosingCountsAsALostLink)
{
    FakeTcpServer server;
    lmbas::TcpChannel channel;
    ASSERT_TRUE(channel.open(QStringLiteral("127.0.0.1"), server.port(), 2000));
    lmbas::serverLink().setChannel(&channel, lmbas::LinkMode::Tcp);
    int lost = 0;
    // `guard` is the connection's context, so the lambda is disconnected when the test ends and
    // cannot touch `lost` afterwards.
    QObject guard; // ends the connection with the test
    QObject::connect(&lmbas::serverLink(), &lmbas::ServerLink::linkLost, &guard, [&] { ++lost; });

    lmtest::WaitFor([&] { return server.peer != nullptr; }, 1);
    ASSERT_NE(server.peer, nullptr);
    // The server ends the connection, which must raise `linkLost` exactly once.
    server.peer->disconnectFromHost();
    lmtest::WaitFor([&] { return lost > 0; }, 5);
    EXPECT_EQ(lost, 1);

    ASSERT_TRUE(channel.open(QStringLiteral("127.0.0.1"), server.port(), 2000));
    // Reopening and then closing from this side must not raise `linkLost`, so after a second of
    // events the count is still 1.
    channel.close();
    lm::WaitWithEvents(1);
    EXPECT_EQ(lost, 1);
}
