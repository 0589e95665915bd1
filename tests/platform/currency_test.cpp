/*
 * Checks Currency, a fixed-point amount held as a whole count of ten-thousandths (its raw value),
 * against plain doubles. The tests cover exact sums, half-to-even rounding when converting or
 * multiplying, errors when a result leaves the 64-bit range, text parsing and printing, rounding
 * to cents, and comparisons. Failures are observed through errorNumber, which turns a thrown
 * RuntimeError into its number.
 */
#include "platform/currency.h"
#include "platform/basic.h"
#include "platform/errorkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace lm;

namespace {

// Runs f and gives the number of the RuntimeError it throws, or 0 when it returns normally; any
// other exception passes out of the helper and fails the test.
int errorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(Currency, SumsOfCentsAreExact)
{
    // Ten thousand dimes make exactly 1000 dollars, which floating point misses.
    Currency total;
    // The same sum in doubles picks up binary rounding error and ends away from 1000.0. The
    // Currency total is 10000 steps of raw 1000, exactly raw 10,000,000.
    double drift = 0;
    for (int i = 0; i < 10000; ++i) {
        total += Currency::fromDouble(0.1);
        drift += 0.1;
    }
    EXPECT_EQ(total, Currency(1000));
    EXPECT_NE(drift, 1000.0);
    EXPECT_EQ(Currency::fromDouble(0.1) + Currency::fromDouble(0.2), Currency::fromDouble(0.3));
}

TEST(Currency, ConversionFromDoubleRoundsTheFourthDecimalHalfToEven)
{
    // Traces: 1.23456 scales to 12345.6 and rounds to 12346; 0.00005 gives 0.5, which goes to the
    // even 0; 0.00015 gives 1.5, which goes to 2; -1.99999 gives -19999.9 and rounds to -20000.
    const std::pair<double, std::int64_t> cases[] = {
        {1.23456, 12346}, {1.23454, 12345}, {0.00005, 0}, {0.00015, 2}, {-0.00015, -2}, {2.5, 25000}, {-1.99999, -20000},
    };
    for (const auto& [v, raw] : cases)
        EXPECT_EQ(Currency::fromDouble(v).raw(), raw) << v;
}

TEST(Currency, ProductsRoundHalfToEvenAndQuotientsAreFloating)
{
    // 0.0005 * 0.1 = 0.00005 -> 0.0000 (even); 0.0015 * 0.1 = 0.00015 -> 0.0002.
    EXPECT_EQ((Currency::fromRaw(5) * Currency::fromRaw(1000)).raw(), 0);
    EXPECT_EQ((Currency::fromRaw(15) * Currency::fromRaw(1000)).raw(), 2);
    EXPECT_EQ(Currency(3) * 4, Currency(12));
    EXPECT_EQ(Currency::fromDouble(10.5) * 0.5, Currency::fromDouble(5.25));
    // Dividing two Currency values yields a plain double, so 10 / 4 is 2.5 with no rounding to
    // ten-thousandths.
    EXPECT_DOUBLE_EQ(Currency(10) / Currency(4), 2.5);
    EXPECT_EQ(errorNumber([] { (void)(Currency(1) / Currency()); }), 11);
}

TEST(Currency, OverflowRaisesError6)
{
    // This is the largest raw value, so adding one raw unit or doubling it no longer fits in an
    // int64. Likewise 1e16 scaled by 10000 is 1e20, past the int64 limit near 9.2e18, and NaN has
    // no integer value.
    const Currency big = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(errorNumber([&] { (void)(big + Currency::fromRaw(1)); }), 6);
    EXPECT_EQ(errorNumber([&] { (void)(big * 2); }), 6);
    EXPECT_EQ(errorNumber([] { (void)Currency::fromDouble(1e16); }), 6);
    EXPECT_EQ(errorNumber([] { (void)Currency::fromDouble(std::nan("")); }), 6);
}

TEST(Currency, TextForms)
{
    EXPECT_EQ(Currency::fromDouble(1234.5).toText(), QStringLiteral("1234.5"));
    EXPECT_EQ(Currency(900).toText(), QStringLiteral("900"));
    EXPECT_EQ(Currency::fromDouble(-0.25).toText(), QStringLiteral("-0.25"));
    EXPECT_EQ(Currency().toText(), QStringLiteral("0"));
    // str() gives a sign column, a space for amounts that are not negative, and drops the zero
    // before the decimal point.
    EXPECT_EQ(Currency::fromDouble(0.25).str(), QStringLiteral(" .25"));
    EXPECT_EQ(Currency::fromDouble(-0.25).str(), QStringLiteral("-.25"));

    // fromText takes a dollar sign, thousands commas, surrounding spaces and parentheses for a
    // negative amount, and rejects trailing words with error 13. fromVal instead reads the leading
    // number and ignores the rest.
    EXPECT_EQ(Currency::fromText(QStringLiteral("$1,234.56")), Currency::fromDouble(1234.56));
    EXPECT_EQ(Currency::fromText(QStringLiteral(" (12.50) ")), Currency::fromDouble(-12.5));
    EXPECT_EQ(errorNumber([] { (void)Currency::fromText(QStringLiteral("12 dollars")); }), 13);
    EXPECT_EQ(Currency::fromVal(QStringLiteral("12 dollars")), Currency(12));
    EXPECT_EQ(Currency::fromVariant(QVariant()), Currency());
    EXPECT_EQ(Currency::fromVariant(QVariant(QString())), Currency());
    EXPECT_EQ(Currency::fromVariant(QVariant(7)), Currency(7));
    EXPECT_EQ(Currency::fromVariant(QVariant(2.675)).raw(), 26750);
}

TEST(Currency, CentsRoundHalvesAwayFromZero)
{
    EXPECT_EQ(Currency::cents(2.675), Currency::fromDouble(2.68));
    EXPECT_EQ(Currency::cents(-2.675), Currency::fromDouble(-2.68));
    EXPECT_EQ(Currency::cents(0.125), Currency::fromDouble(0.13));
    // Raw 12350 is 1.2350, which rounds away from zero to 1.24 (raw 12400); raw 12349 rounds down
    // to 1.23.
    EXPECT_EQ(Currency::fromRaw(12350).roundedToCents().raw(), 12400);
    EXPECT_EQ(Currency::fromRaw(-12350).roundedToCents().raw(), -12400);
    EXPECT_EQ(Currency::fromRaw(12349).roundedToCents().raw(), 12300);
    EXPECT_EQ(Format(Currency::fromDouble(2.675), QStringLiteral("######0.00")), QStringLiteral("2.68"));
}

// Amounts as the program makes them convert to the ten-thousandth their
// written decimal gives, halves to even.
TEST(Currency, FromDoubleTakesTheWrittenDecimal)
{
    std::mt19937_64 random(44);
    std::uniform_int_distribution<long long> raw(-100'000'000'000'000LL, 100'000'000'000'000LL);
    const double rates[] = {1, 0.07, 1.0 / 3, 12.5 / 1200, 0.5, 1e-4, 1e-5};
    for (int i = 0; i < 20000; ++i) {
        const double amount = static_cast<double>(raw(random)) / (i % 2 ? 10000.0 : 100.0 * 10000.0);
        for (const double rate : rates) {
            const double x = amount * rate;
            // The expected raw value comes from the six-place decimal text of x × kScale.
            // std::nearbyint then rounds it to nearest, sending halves to even under the default
            // rounding mode.
            const double written = Val(Format(x * Currency::kScale, QStringLiteral("0.000000")));
            ASSERT_EQ(Currency::fromDouble(x).raw(), static_cast<long long>(std::nearbyint(written))) << x;
        }
    }
}

TEST(Currency, Comparisons)
{
    EXPECT_LT(Currency::fromDouble(-0.0001), Currency());
    EXPECT_GT(Currency(1), Currency::fromDouble(0.9999));
    EXPECT_EQ(-Currency(5), Currency(-5));
    EXPECT_TRUE(Currency().isZero());
}

} // namespace
