/*
 * Tests CStringBuilder, a growable text buffer sized in bytes at two per character. A fresh
 * builder has 2048 bytes and grows by whole BufferBump steps. raised turns a thrown
 * lm::RuntimeError into a value so each case can check its number, source and description, with
 * number 0 meaning nothing was thrown. The range cases expect the text to be unchanged after an
 * error.
 */
#include "core/strbuilder.h"
#include "platform/errorkit.h"

#include <gtest/gtest.h>

namespace {

// Runs f and returns the error it raised (number 0 when none).
template <class F>
lm::RuntimeError raised(F f)
{
    // Only lm::RuntimeError is caught here, so any other exception propagates out of the test.
    try {
        f();
    } catch (const lm::RuntimeError& e) {
        return e;
    }
    return lm::RuntimeError(0, {});
}

TEST(StringBuilder, NewInstanceIsEmptyWithDefaultBuffers)
{
    CStringBuilder sb;
    EXPECT_EQ(sb.Length(), 0);
    EXPECT_EQ(sb.Capacity(), 2048);
    EXPECT_EQ(sb.BufferBump(), 2048);
    EXPECT_TRUE(sb.ToString().isEmpty());
}

TEST(StringBuilder, AppendGrowsCapacityByWholeSteps)
{
    CStringBuilder sb;
    sb.Append(QString(1024, QChar('x')));
    EXPECT_EQ(sb.Capacity(), 2048); // 2048 bytes fit exactly
    sb.Append(QStringLiteral("y"));
    // One more character needs 2050 bytes, so capacity rises one whole step, to 4096.
    EXPECT_EQ(sb.Capacity(), 4096);
    EXPECT_EQ(sb.Length(), 1025);
    EXPECT_EQ(sb.ToString(), QString(1024, QChar('x')) + "y");

    CStringBuilder fresh;
    fresh.Append(QString(1025, QChar('z')));
    // 1025 characters are 2050 bytes from the start, which also gives 4096. An empty append
    // changes nothing.
    EXPECT_EQ(fresh.Capacity(), 4096);
    fresh.Append(QString());
    EXPECT_EQ(fresh.Length(), 1025);
}

TEST(StringBuilder, BufferBumpAndCapacityRules)
{
    CStringBuilder sb;
    // Capacity rounds up to a multiple of BufferBump, so 1 becomes 2048 while the bump is 2048.
    // Zero and negative values are ignored.
    sb.setCapacity(1);
    EXPECT_EQ(sb.Capacity(), 2048);
    sb.setCapacity(0);
    sb.setCapacity(-5);
    EXPECT_EQ(sb.Capacity(), 2048);

    // A bump of 7 is stored as 8, and zero or negative bumps are ignored.
    sb.setBufferBump(7);
    EXPECT_EQ(sb.BufferBump(), 8);
    sb.setBufferBump(0);
    sb.setBufferBump(-4);
    EXPECT_EQ(sb.BufferBump(), 8);

    // With a bump of 8, 13 rounds up to 16. EnsureCapacity keeps 16 for 10 and moves up one step,
    // to 24, for 17.
    sb.setCapacity(13);
    EXPECT_EQ(sb.Capacity(), 16);
    EXPECT_EQ(sb.EnsureCapacity(10), 16);
    EXPECT_EQ(sb.EnsureCapacity(17), 24);

    // A capacity below the text cuts it.
    sb.Append(QStringLiteral("abcdefghij")); // 20 bytes
    // 8 bytes hold four characters, so the 20-byte text is cut to "abcd".
    sb.setCapacity(8);
    EXPECT_EQ(sb.Capacity(), 8);
    EXPECT_EQ(sb.ToString(), QStringLiteral("abcd"));

    // Initialize restores both defaults and empties the text.
    sb.Initialize();
    EXPECT_EQ(sb.BufferBump(), 2048);
    EXPECT_EQ(sb.Capacity(), 2048);
    EXPECT_EQ(sb.Length(), 0);
}

TEST(StringBuilder, LengthCutsAndExtends)
{
    CStringBuilder sb;
    sb.Append(QStringLiteral("Hello, world"));
    sb.setLength(5);
    EXPECT_EQ(sb.ToString(), QStringLiteral("Hello"));
    // A negative length is ignored.
    sb.setLength(-1);
    EXPECT_EQ(sb.Length(), 5);
    // 3000 characters need at least 6000 bytes, and the first five characters are kept.
    sb.setLength(3000);
    EXPECT_EQ(sb.Length(), 3000);
    EXPECT_GE(sb.Capacity(), 6000);
    EXPECT_EQ(sb.ToString().left(5), QStringLiteral("Hello"));
    sb.setLength(0);
    EXPECT_TRUE(sb.ToString().isEmpty());
}

TEST(StringBuilder, InsertRemoveAndCharsChain)
{
    CStringBuilder sb;
    // Each call returns the builder, so calls chain. Insert at 5, the current length, appends.
    sb.Append(QStringLiteral("ACE")).Insert(1, QStringLiteral("B")).Insert(3, QStringLiteral("D")).Insert(5, QStringLiteral("F"));
    EXPECT_EQ(sb.ToString(), QStringLiteral("ABCDEF"));
    // The arguments are start and count. ">>" is taken back out, then "CD" at position 2 is
    // removed.
    sb.Insert(0, QStringLiteral(">>")).Remove(0, 2).Remove(2, 2);
    EXPECT_EQ(sb.ToString(), QStringLiteral("ABEF"));
    // Removing zero characters at the end position is allowed.
    sb.Remove(4, 0);
    EXPECT_EQ(sb.ToString(), QStringLiteral("ABEF"));

    EXPECT_EQ(sb.Chars(2), QChar('E'));
    // Only the first character of the argument is written over position 2.
    sb.setChars(2, QStringLiteral("xyz"));
    EXPECT_EQ(sb.ToString(), QStringLiteral("ABxF"));

    // Characters outside Latin-1 survive as they are.
    sb.Append(QString::fromUtf8("\u20AC"));
    EXPECT_EQ(sb.Chars(4), QChar(0x20AC));

    // Inserting into a full buffer grows it and keeps both halves.
    CStringBuilder big;
    big.Append(QString(1024, QChar('a')));
    // 1027 characters need 2054 bytes, which is one step past 2048.
    big.Insert(512, QStringLiteral("MID"));
    EXPECT_EQ(big.Capacity(), 4096);
    EXPECT_EQ(big.ToString(), QString(512, QChar('a')) + "MID" + QString(512, QChar('a')));
}

TEST(StringBuilder, ArgumentsOutOfRangeRaiseItsError)
{
    struct Case {
        const char* what;
        std::function<void(CStringBuilder&)> call;
        const char* source;
        const char* description;
    };
    const char* range = "Argument(s) out of range.";
    // Each case runs on a fresh "abc" builder. Insert at 4 is past the end, Remove(2, 2) reaches
    // one past it, and Chars at 3 equals the length.
    const Case cases[] = {
        {"insert before 0", [](CStringBuilder& s) { s.Insert(-1, "x"); }, "CStringBuilder.Insert", range},
        {"insert past end", [](CStringBuilder& s) { s.Insert(4, "x"); }, "CStringBuilder.Insert", range},
        {"remove negative start", [](CStringBuilder& s) { s.Remove(-1, 1); }, "CStringBuilder.Remove", range},
        {"remove negative length", [](CStringBuilder& s) { s.Remove(0, -1); }, "CStringBuilder.Remove", range},
        {"remove past end", [](CStringBuilder& s) { s.Remove(2, 2); }, "CStringBuilder.Remove", range},
        {"read past end", [](CStringBuilder& s) { (void)s.Chars(3); }, "CStringBuilder.Chars",
         "Tried reading character past end of buffer."},
        {"read negative", [](CStringBuilder& s) { (void)s.Chars(-1); }, "CStringBuilder.Chars",
         "Tried reading character past end of buffer."},
        {"write past end", [](CStringBuilder& s) { s.setChars(3, "q"); }, "CStringBuilder.Chars",
         "Tried assigning character past end of buffer."},
    };
    for (const Case& c : cases) {
        CStringBuilder sb;
        sb.Append(QStringLiteral("abc"));
        const lm::RuntimeError e = raised([&] { c.call(sb); });
        EXPECT_EQ(e.number(), -2147220992) << c.what;
        EXPECT_EQ(e.source(), QString::fromLatin1(c.source)) << c.what;
        EXPECT_EQ(e.description(), QString::fromLatin1(c.description)) << c.what;
        EXPECT_EQ(sb.ToString(), QStringLiteral("abc")) << c.what; // left as it was
    }
}

} // namespace
