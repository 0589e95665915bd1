/*
 * Pins down the platform's number, text and date conversions with tables of inputs and exact
 * results, reporting the failing input beside each mismatch. Failed conversions raise
 * RuntimeError, whose number and description are checked. One randomized test ties the number
 * patterns to RoundHalfAway so that printed and computed rounding keep agreeing.
 */
#include "platform/basic.h"
#include "platform/errorkit.h"

#include <gtest/gtest.h>

#include <random>

using namespace lm;

namespace {

struct TextNumber {
    const char* text;
    double value;
};

TEST(Val, ReadsTheLeadingNumberSkippingBlanks)
{
    // Blanks inside a number are skipped ("1 2 3" is 123), and reading stops at any other
    // character, giving 0 when nothing numeric leads. "&HFFFF" reads as -1 while "&H10000" stays
    // 65536, and "1d2" is 100.
    const TextNumber cases[] = {
        {"", 0},          {"abc", 0},        {"  42", 42},     {"42abc", 42},   {"1 2 3", 123},
        {"-7.5x", -7.5},  {"+3", 3},         {".75", 0.75},    {"1,234", 1},    {"$5", 0},
        {"1e3", 1000},    {"2.5E-1", 0.25},  {"1e", 1},        {"1d2", 100},    {"-", 0},
        {"12.34.56", 12.34}, {"\t 9\n", 9}, {"&HFF", 255},   {"&O17", 15}, {"&HFFFF", -1}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},    {"365 days", 365},
        {" Order", 0},    {"0.0001", 0.0001},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Val, TooLargeANumberIsAnOverflow)
{
    try {
        // 1e999 is beyond the double range, so reaching FAIL means Val returned.
        Val(QStringLiteral("1e999"));
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

TEST(Str, WritesALeadingBlankAndNoLeadingZero)
{
    // Non-negative values get a leading blank in place of a sign and no zero before the point. At
    // most 15 significant digits print, so 0.1 + 0.2 gives " .3", and 1e16 and 0.00001 switch to
    // the E form.
    const std::pair<double, const char*> cases[] = {
        {0.75, " .75"},   {-0.75, "-.75"},  {0, " 0"},           {1234, " 1234"},
        {1234.5, " 1234.5"}, {-3, "-3"},   {1.0 / 3, " .333333333333333"},
        {1e16, " 1E+16"}, {0.00001, " 1E-05"}, {0.1 + 0.2, " .3"},
    };
    for (const auto& [v, s] : cases)
        EXPECT_EQ(Str(v), QString::fromLatin1(s)) << v;
    EXPECT_EQ(Str(std::int64_t(-12)), QStringLiteral("-12"));
    EXPECT_EQ(Str(7), QStringLiteral(" 7"));
}

TEST(WholeNumbers, CIntAndCLngRoundHalvesToEven)
{
    // Exact halves go to the even neighbour (2.5 to 2, 3.5 to 4), and other values round to the
    // nearest (2.6 to 3).
    const std::pair<double, int> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.6, 3}, {-0.4, 0}, {32767.4, 32767},
    };
    for (const auto& [v, r] : cases) {
        EXPECT_EQ(CInt(v), r) << v;
        EXPECT_EQ(CLng(v), r) << v;
    }
    // The text is read as Val reads it, then 365.5 rounds to the even 366.
    EXPECT_EQ(CInt(QStringLiteral("365.5 days")), 366);
    EXPECT_EQ(CLng(2147483647.0), 2147483647);
}

TEST(WholeNumbers, OutOfRangeRaisesOverflow)
{
    // True only when f throws RuntimeError number 6 described as Overflow; a normal return gives
    // false.
    const auto overflows = [](auto f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.number() == 6 && e.description() == QStringLiteral("Overflow");
        }
        return false;
    };
    EXPECT_TRUE(overflows([] { CInt(32767.5); }));   // rounds to 32768
    EXPECT_TRUE(overflows([] { CInt(-32768.6); }));
    // 2147483647.5 has an odd neighbour below, so it rounds up to 2147483648, past the 32-bit
    // range.
    EXPECT_TRUE(overflows([] { CLng(2147483647.5); }));
    // -32768.4 rounds to -32768, the lowest 16-bit value, so no error is raised.
    EXPECT_NO_THROW(CInt(-32768.4));
}

TEST(WholeNumbers, IntFloorsAndFixTruncates)
{
    // Int rounds toward minus infinity, Fix toward zero.
    EXPECT_EQ(Int(-1.5), -2);
    EXPECT_EQ(Fix(-1.5), -1);
    EXPECT_EQ(Int(1.9), 1);
    EXPECT_EQ(Fix(1.9), 1);
}

struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

TEST(FormatNumber, MoneyPatternsRoundHalvesAwayFromZero)
{
    // Rounding follows the written decimal, not the binary value, so 2.675 gives 2.68. A result of
    // zero prints unsigned, and commas group thousands. A percent sign multiplies by 100 first.
    // The named formats print two places, and Currency puts a negative in parentheses.
    const FormatCase cases[] = {
        {2.675, "######0.00", "2.68"},  // held as 2.67499999...
        {1.005, "0.00", "1.01"},        // held as 1.00499999...
        {-2.675, "######0.00", "-2.68"},
        {0.125, "0.00", "0.13"},
        {-0.125, "#####0.00", "-0.13"},
        {1234.5, "######0.00", "1234.50"},
        {0, "######0.00", "0.00"},
        {-0.001, "######0.00", "0.00"}, // no "-0.00"
        {12345678.9, "######0.00", "12345678.90"}, // more digits than places
        {0.5, "#####.00", ".50"},
        {1234.5, "#######.00", "1234.50"},
        {9.995, "0.00", "10.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {999.999, "#,##0.00", "1,000.00"},
        {0.5, "#,##0.00", "0.50"},
        {25.0, "$#####0.00", "$25.00"},
        {0.4567, "####0.00%", "45.67%"},
        {1234.5, "Currency", "$1,234.50"},
        {-1234.5, "Currency", "($1,234.50)"},
        {1234.5, "Standard", "1,234.50"},
        {0.5, "Fixed", "0.50"},
        {0.25, "Percent", "25.00%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
            << c.value << " " << c.pattern;
}

TEST(FormatNumber, DigitPlacesAndLiterals)
{
    // A 0 place always prints a digit and a # place only when there is one. So 12345678 under
    // "000-00-0000" gains a leading zero, and 0 under "#" prints nothing. Extra whole digits are
    // kept, extra decimals round, and semicolons split the pattern into positive, negative and
    // zero sections.
    const FormatCase cases[] = {
        {5551234567.0, "(###)-###-####", "(555)-123-4567"},
        {123456789, "000-00-0000", "123-45-6789"},
        {12345678, "000-00-0000", "012-34-5678"},
        {3, "000", "003"},
        {1234, "000", "1234"},
        {12, "0000000000", "0000000012"},
        {123, "########", "123"},
        {0, "#", ""},
        {0, "##0", "0"},
        {12.6, "##0", "13"},
        {2, "###.", "2."},
        {0, "00.", "00."},
        {12.5, "#######.########", "12.5"},
        {12, "#######.########", "12."},
        {0.0001, "##.####", ".0001"},
        {1.23456789, "####.######", "1.234568"},
        {0.1, "0.0000", "0.1000"},
        {5, "##.###", "5."},
        {42, "\"No. \"#", "No. 42"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);\"zero\"", "zero"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
            << c.value << " " << c.pattern;
    EXPECT_EQ(Format(7, QStringLiteral("000")), QStringLiteral("007")); // whole numbers too
}

TEST(FormatNumber, WithoutPatternWritesThePlainNumber)
{
    // Without a pattern the number prints plainly, with its leading zero and no leading blank.
    EXPECT_EQ(Format(0.75), QStringLiteral("0.75"));
    EXPECT_EQ(Format(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(Format(-900.0), QStringLiteral("-900"));
    EXPECT_EQ(Format(1.0, QStringLiteral("Yes/No")), QStringLiteral("Yes"));
}

TEST(RoundHalfAway, RoundsTheWrittenDecimal)
{
    EXPECT_DOUBLE_EQ(RoundHalfAway(2.675, 2), 2.68);
    // Halves go away from zero here, unlike CInt.
    EXPECT_DOUBLE_EQ(RoundHalfAway(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(RoundHalfAway(1.0000005, 6), 1.000001);
}

// Amounts as the program makes them (stored cents and ten-thousandths, and
// their products with rates), rounded to each count of places, agree with the
// rounding of their written decimal that the number patterns print.
TEST(RoundHalfAway, AgreesWithTheWrittenDecimalForComputedAmounts)
{
    std::mt19937_64 random(44);
    std::uniform_int_distribution<long long> cents(-10'000'000'000LL, 10'000'000'000LL);
    const double rates[] = {1, 0.07, 0.0825, 1.0 / 3, 12.5 / 1200, 0.5, 0.005, 1e-4};
    const char* const patterns[] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"};
    for (int i = 0; i < 4000; ++i) {
        // Odd iterations read the integer as cents and even ones as ten-thousandths, so 123456
        // becomes 1234.56 or 12.3456.
        const double amount = static_cast<double>(cents(random)) / (i % 2 ? 100.0 : 10000.0);
        for (const double rate : rates) {
            const double x = amount * rate;
            for (int places = 0; places <= 6; ++places) {
                // Format prints x rounded to that many places, and Val reads the printed decimal
                // back.
                const double written = Val(Format(x, QString::fromLatin1(patterns[places])));
                // Any zero read back compares as 0.0, and ASSERT stops at the first mismatch among
                // the 4000 × 8 × 7 checks.
                ASSERT_EQ(RoundHalfAway(x, places), written == 0 ? 0.0 : written) << x << " at " << places;
            }
        }
    }
}

TEST(FormatDate, Patterns)
{
    // 5 March 2024 is a Tuesday, and 14:07:09 shows as 2 PM in 12-hour form.
    const QDate d(2024, 3, 5);
    const QDateTime dt(d, QTime(14, 7, 9));
    // Date codes ignore case. m and d drop leading zeros, mmm and mmmm give the short and full
    // month name, and dddd gives the weekday.
    const std::pair<const char*, const char*> dateCases[] = {
        {"mm/dd/yyyy", "03/05/2024"}, {"m/d/yyyy", "3/5/2024"}, {"m/d/yy", "3/5/24"},
        {"m/d", "3/5"},               {"MM/DD/YYYY", "03/05/2024"}, {"yyyy", "2024"},
        {"mmmm", "March"},            {"mmm", "Mar"},               {"dddd", "Tuesday"},
        {"Long Date", "Tuesday, March 5, 2024"}, {"Short Date", "3/5/2024"},
        {"mmmm d, yyyy", "March 5, 2024"},
    };
    for (const auto& [p, e] : dateCases)
        EXPECT_EQ(Format(d, QString::fromLatin1(p)), QString::fromLatin1(e)) << p;
    // mm after an hour code means minutes, not month.
    EXPECT_EQ(Format(dt, QStringLiteral("hh:mm:ss")), QStringLiteral("14:07:09"));
    EXPECT_EQ(Format(dt, QStringLiteral("mm/dd/yyyy hh:mm:ss")), QStringLiteral("03/05/2024 14:07:09"));
    EXPECT_EQ(Format(dt, QStringLiteral("h:nn AM/PM")), QStringLiteral("2:07 PM"));
    // Hour zero shows as 12, and the marker keeps the case written in the pattern.
    EXPECT_EQ(Format(QTime(0, 5), QStringLiteral("h:mm am/pm")), QStringLiteral("12:05 am"));
    EXPECT_EQ(Format(QDate(), QStringLiteral("mm/dd/yyyy")), QString());
}

TEST(FormatText, AppliesNumberAndDatePatternsToText)
{
    // Text that reads as a number takes number patterns, and text that reads as a date takes date
    // patterns.
    EXPECT_EQ(FormatText(QStringLiteral("5551234567"), QStringLiteral("(###)-###-####")), QStringLiteral("(555)-123-4567"));
    EXPECT_EQ(FormatText(QStringLiteral("123456789"), QStringLiteral("000-00-0000")), QStringLiteral("123-45-6789"));
    EXPECT_EQ(FormatText(QStringLiteral("12.5"), QStringLiteral("######0.00")), QStringLiteral("12.50"));
    EXPECT_EQ(FormatText(QStringLiteral("2024-03-05"), QStringLiteral("mm/dd/yyyy")), QStringLiteral("03/05/2024"));
    EXPECT_EQ(FormatText(QStringLiteral("N/A"), QStringLiteral("######0.00")), QStringLiteral("N/A"));
    EXPECT_EQ(FormatText(QStringLiteral("soon"), QStringLiteral("mm/dd/yyyy")), QStringLiteral("soon"));

    // Database values.
    EXPECT_EQ(Format(QVariant(), QStringLiteral("######0.00")), QString());
    // A null QVariant formats as empty, while wrapped doubles and texts format as bare ones do.
    EXPECT_EQ(Format(QVariant(2.675), QStringLiteral("######0.00")), QStringLiteral("2.68"));
    EXPECT_EQ(Format(QVariant(QDate(2024, 3, 5)), QStringLiteral("m/d/yyyy")), QStringLiteral("3/5/2024"));
    EXPECT_EQ(Format(QVariant(QStringLiteral("2024-03-05")), QStringLiteral("mm/dd/yyyy")), QStringLiteral("03/05/2024"));
}

TEST(IsNumeric, AcceptsWholeNumericTextsOnly)
{
    // The whole text, blanks aside, must be one number. A currency sign, grouping in threes,
    // parentheses and &H hex count, but a misgrouped comma or a stray point does not.
    const std::pair<const char*, bool> cases[] = {
        {"12", true},    {" 12.5 ", true}, {"-3", true},   {"$1,234.50", true}, {"(5)", true},
        {".5", true},    {"1e3", true},    {"&HFF", true}, {"", false},         {" ", false},
        {"12a", false},  {"1,23", false},  {".", false},   {"abc", false},      {"1.2.3", false},
    };
    for (const auto& [t, r] : cases)
        EXPECT_EQ(IsNumeric(QString::fromLatin1(t)), r) << t;
    // CDbl reads the same forms, treating parentheses as negative, and raises RuntimeError where
    // Val would give 0.
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("$1,234.50")), 1234.5);
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("(5)")), -5);
    EXPECT_THROW(CDbl(QStringLiteral("x")), RuntimeError);
}

TEST(IsDate, RecognisesTheDateForms)
{
    // Two-digit years up to 29 fall in the 2000s and from 30 in the 1900s, and a trailing time is
    // accepted and dropped.
    const std::pair<const char*, QDate> cases[] = {
        {"3/5/2024", QDate(2024, 3, 5)},   {"03/05/2024", QDate(2024, 3, 5)}, {"3/5/24", QDate(2024, 3, 5)},
        {"12/31/99", QDate(1999, 12, 31)}, {"1/1/29", QDate(2029, 1, 1)},     {"1/1/30", QDate(1930, 1, 1)},
        {"2024-03-05", QDate(2024, 3, 5)}, {"2024-03-05 14:07:09", QDate(2024, 3, 5)},
        {"3-5-2024", QDate(2024, 3, 5)},   {"2/29/2024", QDate(2024, 2, 29)},
        {"3/5/2024 2:07 PM", QDate(2024, 3, 5)}, {"March 5, 2024", QDate(2024, 3, 5)},
        {"5-Mar-2024", QDate(2024, 3, 5)}, {" 03/05/2024 ", QDate(2024, 3, 5)},
    };
    for (const auto& [t, d] : cases) {
        EXPECT_TRUE(IsDate(QString::fromLatin1(t))) << t;
        EXPECT_EQ(CDate(QString::fromLatin1(t)), d) << t;
    }
    // Impossible days, a bare number, a time alone and hour 25 are all rejected, and CDate then
    // returns an invalid date.
    const char* notDates[] = {"", "abc", "13/1/2024", "2/30/2024", "2/29/2023", "0/0/0000", "5", "25:00", "3/5/2024 25:00"};
    for (const char* t : notDates) {
        EXPECT_FALSE(IsDate(QString::fromLatin1(t))) << t;
        EXPECT_FALSE(CDate(QString::fromLatin1(t)).isValid()) << t;
    }
    EXPECT_EQ(CDateTime(QStringLiteral("2024-03-05 14:07:09")).time(), QTime(14, 7, 9));
}

TEST(DateArithmetic, MonthsClampToTheMonthsEnd)
{
    // The day is kept unless the target month is shorter, in which case that month's last day is
    // taken.
    EXPECT_EQ(AddMonths(QDate(2024, 1, 31), 1), QDate(2024, 2, 29));
    EXPECT_EQ(AddMonths(QDate(2023, 1, 31), 1), QDate(2023, 2, 28));
    EXPECT_EQ(AddMonths(QDate(2024, 3, 31), -1), QDate(2024, 2, 29));
    EXPECT_EQ(AddMonths(QDate(2024, 11, 15), 3), QDate(2025, 2, 15));
    EXPECT_EQ(AddYears(QDate(2024, 2, 29), 1), QDate(2025, 2, 28));
    EXPECT_FALSE(AddMonths(QDate(), 1).isValid());
}

TEST(DateArithmetic, DifferencesCountCalendarUnits)
{
    EXPECT_EQ(DateDiffDays(QDate(2024, 2, 28), QDate(2024, 3, 1)), 2);
    EXPECT_EQ(DateDiffDays(QDate(2024, 3, 1), QDate(2024, 2, 28)), -2);
    // Months and years count calendar boundaries crossed, so 31 January to 1 February is one month
    // and 31 December to 1 January is one year.
    EXPECT_EQ(DateDiffMonths(QDate(2024, 1, 31), QDate(2024, 2, 1)), 1);
    EXPECT_EQ(DateDiffMonths(QDate(2023, 12, 15), QDate(2024, 3, 1)), 3);
    EXPECT_EQ(DateDiffYears(QDate(2023, 12, 31), QDate(2024, 1, 1)), 1);
}

} // namespace
