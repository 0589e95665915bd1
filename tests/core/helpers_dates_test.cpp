/*
 * Checks the date and number helpers against a fake clock fixed at 10:00 on 15 Jan 2024 with a
 * 365-day rate basis. Covered are floor charges, ages written into a line edit, last payment dates
 * and fraction text. LastPayment also writes back through its arguments: it rewrites the first
 * date, sets Finance.PmtsPerYear and lowers the count, so each case checks those as well.
 */
#include "core_env.h"

#include "core/lmbas_helpers.h"

#include <QLineEdit>

namespace {

class DateHelpers : public coretest::CoreEnv {
protected:
    void SetUp() override
    {
        CoreEnv::SetUp();
        clock.setNow(QDateTime(QDate(2024, 1, 15), QTime(10, 0)));
        lmbas::OptRateBasis = 365;
        // A PmtsPerYear of 0 keeps any earlier value from steering LastPayment.
        lmbas::Finance.PmtsPerYear = 0;
    }
};

// Charge is amount times rate times days over 365. For example, 10000 × 8% × 30 / 365 gives
// 65.7534, which rounds to 65.75, and 5000.50 × 7.25% × 366 / 365 gives 363.53.
TEST_F(DateHelpers, FloorChargeFromTheFloorDateToToday)
{
    const struct {
        const char* amount;
        const char* rate;
        const char* date;
        double expected;
    } cases[] = {
        {"10000", "8", "12/16/2023", 65.75}, // 30 days
        {"10000", "8", "01/15/2024", 0},     // floored today
        {"10000", "8", "02/01/2024", 0},     // in the future
        {"0", "8", "12/16/2023", 0},
        {"10000", "8", "not a date", 0},
        {"5000.50", "7.25", "01/14/2023", 363.53}, // 366 days, still a 365-day year
    };
    for (const auto& c : cases) {
        const lm::Currency got = lmbas::Get_FloorChrg(QString::fromLatin1(c.amount), QString::fromLatin1(c.rate),
                                                      QString::fromLatin1(c.date));
        EXPECT_EQ(got, lm::Currency::fromDouble(c.expected)) << c.amount << " " << c.date;
    }
}

// Mode 0 gives completed years and mode 1 gives days. An unreadable or empty as-of date counts
// from today, so 12/31/2023 gives 15 days; an unreadable birth date or mode 5 writes "0".
TEST_F(DateHelpers, AgeInCompletedYearsOrDays)
{
    const struct {
        int mode;
        const char* date;
        const char* asOf;
        const char* expected;
    } cases[] = {
        {0, "06/30/1990", "06/01/2020", "29"}, // birthday not reached yet
        {0, "06/30/1990", "06/30/2020", "30"},
        {0, "6/1/1990", "06/30/2020", "30"},
        {0, "02/29/2000", "02/28/2021", "21"},
        {0, "01/01/2000", "not a date", "24"}, // today, 01/15/2024
        {1, "01/01/2024", "01/15/2024", "14"},
        {1, "12/31/2023", "", "15"},
        {0, "garbage", "01/15/2024", "0"},
        {5, "01/01/2000", "01/15/2024", "0"},
    };
    // A fresh box holds "old" each time, so an empty or unchanged result would fail the check.
    for (const auto& c : cases) {
        QLineEdit box(QStringLiteral("old"));
        QString date = QString::fromLatin1(c.date);
        lmbas::Get_Age(c.mode, date, QString::fromLatin1(c.asOf), &box);
        EXPECT_EQ(box.text(), QString::fromLatin1(c.expected)) << c.date << " " << c.asOf;
    }
    QString date = QStringLiteral("6/1/1990");
    QLineEdit box;
    lmbas::Get_Age(0, date, QStringLiteral("1/1/2000"), &box);
    // Get_Age rewrites the birth date in place into two-digit month and day.
    EXPECT_EQ(date, QStringLiteral("06/01/1990"));
}

// Semimonthly steps alternate between the 10th and the 25th, so four payments from 01/10 end on
// 02/25. Monthly steps are counted from the first date, so three payments from 01/31/2023 end on
// 03/31 rather than on a 28th.
TEST_F(DateHelpers, LastPaymentSteps)
{
    const struct {
        const char* first;
        int count;
        const char* frequency;
        int balloon;
        int basis;
        QDate expected;
        int ppy;
    } cases[] = {
        // Monthly steps count from the first date: the 31st comes back.
        {"01/31/2023", 3, "Monthly", 0, 365, QDate(2023, 3, 31), 12},
        {"01/31/2024", 2, "Monthly", 0, 365, QDate(2024, 2, 29), 12},
        {"01/31/2023", 2, "Monthly", 0, 365, QDate(2023, 2, 28), 12},
        {"01/31/2023", 36, "Monthly", 0, 365, QDate(2025, 12, 31), 12},
        {"01/10/2024", 4, "Semimonthly", 0, 365, QDate(2024, 2, 25), 24},
        {"01/31/2024", 3, "Semimonthly", 0, 365, QDate(2024, 2, 29), 24},
        {"01/10/2024", 3, "Weekly", 0, 365, QDate(2024, 1, 24), 52},
        {"01/10/2024", 3, "Weekly", 0, 360, QDate(2024, 1, 24), 52}, // 7-day weeks at any basis
        {"01/10/2024", 2, "Biweekly", 0, 365, QDate(2024, 1, 24), 26},
        // A balloon is due one period after the last regular payment.
        {"01/10/2024", 1, "Monthly", 500, 365, QDate(2024, 2, 10), 12},
        {"01/10/2024", 2, "Weekly", 500, 365, QDate(2024, 1, 24), 52},
        {"01/10/2024", 1, "Monthly", 0, 365, QDate(2024, 1, 10), 12},
        {"01/10/2024", 0, "Monthly", 0, 365, QDate(2024, 1, 10), 12},
    };
    // The basis is set for each case because one weekly case runs at 360 and still steps seven
    // days.
    for (const auto& c : cases) {
        lmbas::OptRateBasis = c.basis;
        QString first = QString::fromLatin1(c.first);
        int count = c.count;
        const QDate got = lmbas::LastPayment(first, count, QString::fromLatin1(c.frequency), lm::Currency(c.balloon));
        EXPECT_EQ(got, c.expected) << c.first << " " << c.count << " " << c.frequency;
        EXPECT_EQ(lmbas::Finance.PmtsPerYear, c.ppy) << c.frequency;
        // Without a balloon the count comes back one lower; with a balloon it is left as passed,
        // and the date moves one more period.
        EXPECT_EQ(count, c.balloon ? c.count : c.count - 1);
    }
}

TEST_F(DateHelpers, LastPaymentRewritesTheDateAndKeepsAnUnknownFrequency)
{
    lmbas::Finance.PmtsPerYear = 26;
    QString first = QStringLiteral("1/5/2024");
    int count = 2;
    // Lowercase "monthly" leaves PmtsPerYear at 26, so the two payments fall 14 days apart, from
    // 01/05 to 01/19.
    EXPECT_EQ(lmbas::LastPayment(first, count, QStringLiteral("monthly"), lm::Currency()), QDate(2024, 1, 19));
    EXPECT_EQ(lmbas::Finance.PmtsPerYear, 26);
    EXPECT_EQ(first, QStringLiteral("01/05/2024"));

    // The steps follow the payments a year kept from before, not the text.
    lmbas::Finance.PmtsPerYear = 12;
    first = QStringLiteral("01/15/2024");
    count = 4;
    EXPECT_EQ(lmbas::LastPayment(first, count, QStringLiteral("MONTHLY"), lm::Currency()), QDate(2024, 4, 15));
    lmbas::Finance.PmtsPerYear = 24;
    count = 4;
    // At 24 a year, three half-month steps from 01/15 land on 02/01, 02/15 and 03/01.
    EXPECT_EQ(lmbas::LastPayment(first, count, QString(), lm::Currency()), QDate(2024, 3, 1));
}

TEST_F(DateHelpers, Fractions)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"12+3/4", "12.75"}, {"7", "7"}, {"7.5 in", "7.5"}, {"3/4", "3.75"}, {"0+1/8", "0.125"}, {"2+1/3", "2.333333333333333"},
    };
    // A whole part after "+" adds to the fraction, so "12+3/4" gives 12.75; trailing text such as
    // " in" is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(lmbas::Get_Fraction(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
    // A zero denominator throws rather than returning a number.
    EXPECT_THROW(lmbas::Get_Fraction(QStringLiteral("1+3/0")), lm::RuntimeError);
}

} // namespace
