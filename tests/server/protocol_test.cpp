/*
 * Tests the byte helpers that build and split requests and pushes, and the three framers that cut
 * a byte stream into messages: RequestFramer for requests, ReplyFramer for replies and pushes, and
 * LocalFramer for frames on the local channel. Each framing case feeds its reads one by one and
 * drains next() after every feed. It then calls next(true) to say the stream has paused and
 * collects whatever that releases. Some cases also check how many bytes are still pending.
 * Fixtures are written readably and turned into wire bytes by w().
 */
#include <gtest/gtest.h>

#include "platform/serverlink/protocol.h"

using namespace lm::serverlink;

namespace {

// Readable fixtures: '|' stands for the separator, '^' for the push byte.
QByteArray w(const char* s)
{
    QByteArray b(s);
    // Every '|' becomes the separator, so a fixture cannot hold a literal '|' or '^' as text.
    b.replace('|', FieldSepByte);
    b.replace('^', PushByte);
    return b;
}

// Takes only what is whole without a pause; a partial request stays in the framer for the next
// feed.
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
    // Each field, the empty one included, is followed by a separator, so four fields give five
    // separators. É travels as the single Latin-1 byte 0xC9.
    EXPECT_EQ(req, w("SaveUserProfile|5|JOS\xC9||101|"));
    // The empty field comes back as "", and 0xC9 decodes back to É.
    EXPECT_EQ(splitFields(req), (QStringList{"SaveUserProfile", "5", QStringLiteral("JOSÉ"), "", "101"}));
    // Text after the last separator is not a field.
    EXPECT_EQ(splitFields(w("A|B|tail")), (QStringList{"A", "B"}));
    // Without any separator there is not even a word, so the list is empty.
    EXPECT_TRUE(splitFields(w("noseparator")).isEmpty());
    // A request with no fields still ends with the separator after its word.
    EXPECT_EQ(buildRequest(QStringLiteral("GetOwnerProfile")), w("GetOwnerProfile|"));
    // A push is the push byte, the sender and the text, each followed by a separator.
    EXPECT_EQ(buildPush(QStringLiteral("10.0.0.7"), QStringLiteral("hi")), w("^|10.0.0.7|hi|"));
}

TEST(RequestFraming, JoinsSplitReadsSplitsJoinedOnesAndEndsShortOnesAtTheNextWordOrAPause)
{
    // reads are fed one per feed(), and left gives the number of bytes expected to stay pending
    // after the pause.
    struct Case {
        const char* name;
        std::vector<const char*> reads;
        std::vector<const char*> requests;   // whole as they arrive
        std::vector<const char*> afterPause; // whole once no byte came for a while
        const char* left;
    };
    // A request with an open list at its end (report names, chat recipients) is whole only when a
    // known word follows or the stream pauses. A save with too few fields is likewise cut off by
    // the next known word. An unknown word such as "getuserprofile" keeps "1" as its field,
    // because only a known word starts a new request.
    const Case cases[] = {
        {"split inside the word", {"GetUser", "Profile|12|"}, {"GetUserProfile|12|"}, {}, ""},
        {"split before the id", {"GetUserProfile|", "12|"}, {"GetUserProfile|12|"}, {}, ""},
        {"two in one read", {"GetUserProfile|1|GetOwnerProfile|"}, {"GetUserProfile|1|", "GetOwnerProfile|"}, {}, ""},
        {"third one half read", {"GetOwnerProfile|RequestUserList|GetUserPro"},
         {"GetOwnerProfile|", "RequestUserList|"}, {}, "GetUserPro"},
        {"open tail up to the next word", {"SaveUserProfile|5|N|P|R|a.rep|b.rep|GetUserProfile|5|"},
         {"SaveUserProfile|5|N|P|R|a.rep|b.rep|", "GetUserProfile|5|"}, {}, ""},
        {"open tail field still arriving", {"Chat_Send|ME|hello|127.0.0", ".2|"}, {}, {"Chat_Send|ME|hello|127.0.0.2|"}, ""},
        {"save split inside its report list", {"SaveUserProfile|5|N|P|R|a.rep|", "b.rep|"}, {},
         {"SaveUserProfile|5|N|P|R|a.rep|b.rep|"}, ""},
        {"unknown word keeps its fields", {"getuserprofile|1|GetOwnerProfile|"},
         {"getuserprofile|1|", "GetOwnerProfile|"}, {}, ""},
        // A known word never becomes a field of the request before it.
        {"short save before the next word", {"SaveUserProfile|8|A|B|GetUserProfile|8|"},
         {"SaveUserProfile|8|A|B|", "GetUserProfile|8|"}, {}, ""},
        {"short save and the next word both split", {"SaveUserProfile|8|A", "|B|GetUser", "Profile|8|"},
         {"SaveUserProfile|8|A|B|", "GetUserProfile|8|"}, {}, ""},
        {"short owner save", {"SaveOwnerProfile|NEWPW|GetOwnerProfile|"},
         {"SaveOwnerProfile|NEWPW|", "GetOwnerProfile|"}, {}, ""},
        {"short save alone is taken at the pause", {"SaveUserProfile|8|", "A|B|"}, {}, {"SaveUserProfile|8|A|B|"}, ""},
        {"a half word stays for the next request", {"SaveUserProfile|8|A|B|Get"}, {}, {"SaveUserProfile|8|A|B|"}, "Get"},
        {"no separator yet", {"GetOwnerProfile"}, {}, {}, "GetOwnerProfile"},
    };
    auto wire = [](const std::vector<const char*>& texts) {
        QList<QByteArray> out;
        for (const char* t : texts)
            out.append(w(t));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh framer per case, so no case's leftover bytes reach the next.
        RequestFramer f;
        QList<QByteArray> got;
        for (const char* r : c.reads) {
            f.feed(w(r));
            got += drainRequests(f);
        }
        EXPECT_EQ(got, wire(c.requests));
        QList<QByteArray> paused;
        // next(true) closes open tails. In the "half word" case, "Get" is not yet a known word, so
        // it stays pending: three bytes, matching left.
        while (auto r = f.next(true))
            paused.append(*r);
        EXPECT_EQ(paused, wire(c.afterPause));
        // Only the count of leftover bytes is checked, not their content.
        EXPECT_EQ(f.pendingSize(), QByteArray(c.left).size());
    }
}

TEST(ReplyFraming, SeparatesRepliesFromPushesAndJoinsOpenListsUntilAPause)
{
    using K = ServerMessage::Kind;
    using E = ReplyFramer::Expect;
    // expect gives the shape of the next reply: a bare word, fields, or either. minFields is the
    // number of fixed fields, and open says a list may follow them.
    struct Case {
        const char* name;
        E expect;
        int minFields;
        bool open;
        std::vector<const char*> reads;
        std::vector<std::pair<K, const char*>> messages;
        std::vector<const char*> afterPause;
    };
    // With Fields expected, "NO" followed by "EL||1|" is a name, not the bare word NO. With
    // minFields 3, "12|" and "|110|" join into one reply once the third separator arrives. "BOB||"
    // has only two of three fields, so even the pause releases nothing.
    const Case cases[] = {
        {"bare word then push", E::Any, 0, false, {"DONE^|ME|hi|"}, {{K::Reply, "DONE"}, {K::Push, "^|ME|hi|"}}, {}},
        {"word split over reads", E::Word, 0, false, {"DO", "NE"}, {{K::Reply, "DONE"}}, {}},
        {"two words in one read", E::Word, 0, false, {"DONEDONE"}, {{K::Reply, "DONE"}, {K::Reply, "DONE"}}, {}},
        {"field reply then push", E::Fields, 0, false, {"N/A|^|A|", "b|"}, {{K::Reply, "N/A|"}, {K::Push, "^|A|b|"}}, {}},
        {"name that begins like a word", E::Fields, 0, false, {"NO", "EL||1|"}, {{K::Reply, "NOEL||1|"}}, {}},
        {"bare NO when either may come", E::Any, 3, false, {"NO"}, {{K::Reply, "NO"}}, {}},
        {"push alone, split", E::Any, 0, false, {"^|ME|", "hello|"}, {{K::Push, "^|ME|hello|"}}, {}},
        {"fixed fields joined over reads", E::Any, 3, false, {"12|", "|110|"}, {{K::Reply, "12||110|"}}, {}},
        {"fixed count is whole at its last field", E::Fields, 2, false, {"|0|"}, {{K::Reply, "|0|"}}, {}},
        {"not found is whole at once", E::Fields, 3, true, {"N/A|"}, {{K::Reply, "N/A|"}}, {}},
        // The report names of a profile may come in a later read.
        {"profile split inside its report list", E::Fields, 3, true, {"BOB||10", "1|a.rep|", "b.rep|"}, {},
         {"BOB||101|a.rep|b.rep|"}},
        {"profile split inside a report name", E::Fields, 3, true, {"BOB||101|a.r", "ep|"}, {}, {"BOB||101|a.rep|"}},
        {"open list ends where a push begins", E::Fields, 3, true, {"BOB||1|a.rep|^|ME|hi|"},
         {{K::Reply, "BOB||1|a.rep|"}, {K::Push, "^|ME|hi|"}}, {}},
        {"fixed fields still missing at the pause", E::Fields, 3, true, {"BOB||"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyFramer f;
        // The expectation is set before any bytes arrive, because it decides how the first bytes
        // are cut.
        f.expect(c.expect, c.minFields, c.open);
        std::vector<std::pair<K, QByteArray>> got;
        for (const char* r : c.reads) {
            f.feed(w(r));
            // A push byte starts a Push message even in the middle of an open list, and that ends
            // the reply before it.
            while (auto m = f.next())
                got.emplace_back(m->kind, m->bytes);
        }
        std::vector<std::pair<K, QByteArray>> want;
        for (const auto& [k, b] : c.messages)
            want.emplace_back(k, w(b));
        EXPECT_EQ(got, want);
        QList<QByteArray> paused;
        // At the pause an open list still growing is released, e.g. "BOB||101|a.rep|b.rep|" after
        // three reads.
        while (auto m = f.next(true))
            paused.append(m->bytes);
        QList<QByteArray> wantPaused;
        for (const char* b : c.afterPause)
            wantPaused.append(w(b));
        EXPECT_EQ(paused, wantPaused);
    }
}

// The user list has no end of its own; a question answered with a bare NO
// is sent behind it. Steps: "+bytes" arrives, "P" the stream pauses, "W" the
// next request now awaits a bare word, "D" its stale reply is dropped.
TEST(ReplyFraming, AnEndMarkEndsAnOpenListAtOnceAndIsNeverTakenForTheNextReply)
{
    // steps use the prefixes explained above the test, and messages lists every message taken,
    // paused or not.
    struct Case {
        const char* name;
        std::vector<const char*> steps;
        std::vector<const char*> messages;
    };
    const Case cases[] = {
        {"list and mark in one read", {"+127.0.0.2|127.0.0.4|NO", "W", "+YES"}, {"127.0.0.2|127.0.0.4|", "YES"}},
        {"list cut inside an address", {"+127.0.0.2|127.0", "+.0.4|NO"}, {"127.0.0.2|127.0.0.4|"}},
        {"mark split over reads", {"+127.0.0.2|N", "+O", "W", "+NO"}, {"127.0.0.2|", "NO"}},
        {"a push between list and mark", {"+127.0.0.2|^|ME|hi|NO", "W", "+DONE"},
         {"127.0.0.2|", "^|ME|hi|", "DONE"}},
        // The mark late: the list was taken at the pause, the next question
        // asked; its own NO is the one after the late mark.
        {"mark after the pause and the next expect", {"+127.0.0.2|", "P", "W", "+NO", "+NO"}, {"127.0.0.2|", "NO"}},
        {"half a mark, then the stale reply dropped", {"+127.0.0.2|", "P", "+N", "W", "D", "+OYES"},
         {"127.0.0.2|", "YES"}},
        {"half a mark at the pause stays out of the list", {"+127.0.0.2|N", "P", "+O", "W", "+YES"},
         {"127.0.0.2|", "YES"}},
        // A server that answers something else: nothing is dropped on a guess.
        {"another word where the mark was owed", {"+127.0.0.2|", "P", "W", "+YES"}, {"127.0.0.2|", "YES"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyFramer f;
        // "NO" is the end mark. When it follows the open list it ends the list at once and is not
        // itself delivered.
        f.expect(ReplyFramer::Expect::Fields, 1, true, "NO");
        QList<QByteArray> got;
        for (const char* step : c.steps) {
            // Only a 'P' step drains with the pause flag; every other step drains without it.
            const bool paused = step[0] == 'P';
            if (step[0] == '+')
                f.feed(w(step + 1));
            else if (step[0] == 'W')
                f.expect(ReplyFramer::Expect::Word);
            else if (step[0] == 'D')
                f.dropStaleReply();
            while (auto m = f.next(paused))
                got.append(m->bytes);
        }
        QList<QByteArray> want;
        for (const char* m : c.messages)
            want.append(w(m));
        EXPECT_EQ(got, want);
        // No half mark or stale byte may linger once all steps are done.
        EXPECT_EQ(f.pendingSize(), 0);
    }
}

TEST(LocalFraming, FramesSurviveAnySplitAndGarbageBreaksTheStream)
{
    // Three frames: a one-byte hello, an empty body and a request.
    const QByteArray stream = encodeLocalFrame(LocalItem::ServerOut, QByteArray(1, DDE_Hello))
                              + encodeLocalFrame(LocalItem::ClientOut, QByteArray())
                              + encodeLocalFrame(LocalItem::ClientOut, w("GetOwnerProfile|"));
    LocalFramer f;
    QList<LocalFrame> got;
    // One byte per feed puts a split at every position inside each frame.
    for (char c : stream) {
        f.feed(QByteArray(1, c));
        while (auto fr = f.next())
            got.append(*fr);
    }
    // ASSERT stops the test before the indexed checks if the count is wrong.
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].item, LocalItem::ServerOut);
    EXPECT_EQ(got[0].text, QByteArray(1, DDE_Hello));
    EXPECT_TRUE(got[1].text.isEmpty());
    EXPECT_EQ(got[2].text, w("GetOwnerProfile|"));

    LocalFramer bad;
    // Bytes that do not start a frame yield no frame and leave the framer reporting broken().
    bad.feed(QByteArray("Xgarbage"));
    EXPECT_FALSE(bad.next());
    EXPECT_TRUE(bad.broken());
}
