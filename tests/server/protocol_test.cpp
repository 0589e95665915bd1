#include <gtest/gtest.h>

#include "platform/serverlink/protocol.h"

using namespace lm::serverlink;

namespace {

// Readable fixtures: '|' stands for the separator, '^' for the push byte.
QByteArray w(const char* s)
{
    QByteArray b(s);
    b.replace('|', FieldSepByte);
    b.replace('^', PushByte);
    return b;
}

QList<QByteArray> drainRequests(RequestFramer& f)
{
    QList<QByteArray> out;
    while (auto r = f.next())
        out.append(*r);
    return out;
}

} // namespace

TEST(WireFormat, RequestsAndFieldsRoundTripInLatin1)
{
    const QByteArray req = buildRequest(QStringLiteral("SaveUserProfile"),
                                        {QStringLiteral("5"), QStringLiteral("JOSÉ"), QString(), QStringLiteral("101")});
    EXPECT_EQ(req, w("SaveUserProfile|5|JOS\xC9||101|"));
    EXPECT_EQ(splitFields(req), (QStringList{"SaveUserProfile", "5", QStringLiteral("JOSÉ"), "", "101"}));
    // Text after the last separator is not a field.
    EXPECT_EQ(splitFields(w("A|B|tail")), (QStringList{"A", "B"}));
    EXPECT_TRUE(splitFields(w("noseparator")).isEmpty());
    EXPECT_EQ(buildRequest(QStringLiteral("GetOwnerProfile")), w("GetOwnerProfile|"));
    EXPECT_EQ(buildPush(QStringLiteral("10.0.0.7"), QStringLiteral("hi")), w("^|10.0.0.7|hi|"));
}

TEST(RequestFraming, JoinsSplitReadsAndSplitsJoinedOnes)
{
    struct Case {
        const char* name;
        std::vector<const char*> reads;
        std::vector<const char*> requests;
        const char* left;
    };
    const Case cases[] = {
        {"split inside the word", {"GetUser", "Profile|12|"}, {"GetUserProfile|12|"}, ""},
        {"split before the id", {"GetUserProfile|", "12|"}, {"GetUserProfile|12|"}, ""},
        {"two in one read", {"GetUserProfile|1|GetOwnerProfile|"}, {"GetUserProfile|1|", "GetOwnerProfile|"}, ""},
        {"third one half read", {"GetOwnerProfile|RequestUserList|GetUserPro"},
         {"GetOwnerProfile|", "RequestUserList|"}, "GetUserPro"},
        {"open tail up to the next word", {"SaveUserProfile|5|N|P|R|a.rep|b.rep|GetUserProfile|5|"},
         {"SaveUserProfile|5|N|P|R|a.rep|b.rep|", "GetUserProfile|5|"}, ""},
        {"open tail field still arriving", {"Chat_Send|ME|hello|127.0.0", ".2|"}, {"Chat_Send|ME|hello|127.0.0.2|"}, ""},
        {"unknown word keeps its fields", {"getuserprofile|1|GetOwnerProfile|"},
         {"getuserprofile|1|", "GetOwnerProfile|"}, ""},
        {"no separator yet", {"GetOwnerProfile"}, {}, "GetOwnerProfile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestFramer f;
        QList<QByteArray> got;
        for (const char* r : c.reads) {
            f.feed(w(r));
            got += drainRequests(f);
        }
        QList<QByteArray> want;
        for (const char* r : c.requests)
            want.append(w(r));
        EXPECT_EQ(got, want);
        EXPECT_EQ(f.pendingSize(), QByteArray(c.left).size());
    }
}

TEST(ReplyFraming, SeparatesRepliesFromPushes)
{
    struct Case {
        const char* name;
        ReplyFramer::Expect expect;
        std::vector<const char*> reads;
        std::vector<std::pair<ServerMessage::Kind, const char*>> messages;
    };
    using K = ServerMessage::Kind;
    using E = ReplyFramer::Expect;
    const Case cases[] = {
        {"bare word then push", E::Any, {"DONE^|ME|hi|"}, {{K::Reply, "DONE"}, {K::Push, "^|ME|hi|"}}},
        {"word split over reads", E::Word, {"DO", "NE"}, {{K::Reply, "DONE"}}},
        {"two words in one read", E::Word, {"DONEDONE"}, {{K::Reply, "DONE"}, {K::Reply, "DONE"}}},
        {"field reply then push", E::Fields, {"N/A|^|A|", "b|"}, {{K::Reply, "N/A|"}, {K::Push, "^|A|b|"}}},
        {"name that begins like a word", E::Fields, {"NO", "EL||1|"}, {{K::Reply, "NOEL||1|"}}},
        {"bare NO when either may come", E::Any, {"NO"}, {{K::Reply, "NO"}}},
        {"field reply split inside a field", E::Fields, {"BOB||10", "1|a.rep|"}, {{K::Reply, "BOB||101|a.rep|"}}},
        {"push alone, split", E::Any, {"^|ME|", "hello|"}, {{K::Push, "^|ME|hello|"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyFramer f;
        f.expect(c.expect);
        std::vector<std::pair<K, QByteArray>> got;
        for (const char* r : c.reads) {
            f.feed(w(r));
            while (auto m = f.next())
                got.emplace_back(m->kind, m->bytes);
        }
        std::vector<std::pair<K, QByteArray>> want;
        for (const auto& [k, b] : c.messages)
            want.emplace_back(k, w(b));
        EXPECT_EQ(got, want);
    }
}

TEST(LocalFraming, FramesSurviveAnySplitAndGarbageBreaksTheStream)
{
    const QByteArray stream = encodeLocalFrame(LocalItem::ServerOut, QByteArray(1, DDE_Hello))
                              + encodeLocalFrame(LocalItem::ClientOut, QByteArray())
                              + encodeLocalFrame(LocalItem::ClientOut, w("GetOwnerProfile|"));
    LocalFramer f;
    QList<LocalFrame> got;
    for (char c : stream) {
        f.feed(QByteArray(1, c));
        while (auto fr = f.next())
            got.append(*fr);
    }
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].item, LocalItem::ServerOut);
    EXPECT_EQ(got[0].text, QByteArray(1, DDE_Hello));
    EXPECT_TRUE(got[1].text.isEmpty());
    EXPECT_EQ(got[2].text, w("GetOwnerProfile|"));

    LocalFramer bad;
    bad.feed(QByteArray("Xgarbage"));
    EXPECT_FALSE(bad.next());
    EXPECT_TRUE(bad.broken());
}
