// The credit application's arithmetic and its table of boxes, without widgets.
#include "accounts/credit_rules.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// TotalAnnual adds salary and other income into the annual figure, and divides it by 12 for the
// monthly one. It sums the six monthly and the six current amounts. CalcRatio divides obligations
// by monthly income, using the rounded figures: 100 / 833.33 gives 12.00%. Text counts by its
// leading number ("1,000" is 1, "x" is 0). Zero income shows 0.00%, and a negative income gives a
// negative ratio.
TEST(CreditTotals, IncomeObligationsAndRatio)
{
    const struct {
        const char* salary;
        const char* other;
        std::array<const char*, 6> monthly;
        std::array<const char*, 6> current;
        const char* annual;
        const char* moIncome;
        const char* oblig;
        const char* debt;
        const char* ratio;
    } cases[] = {
        {"24000", "0", {"450"}, {"9000"}, "24000.00", "2000.00", "450.00", "9000.00", "22.50%"},
        // Five creditors and the other debts all count.
        {"30000", "6000", {"100", "50", "25", "25", "50", "200"}, {"1000", "2500.5", "", "", "", "99.5"},
         "36000.00", "3000.00", "450.00", "3600.00", "15.00%"},
        // No income: the ratio shows zero rather than dividing by it.
        {"", "", {"300"}, {"1200"}, "0.00", "0.00", "300.00", "1200.00", "0.00%"},
        {"0", "0", {}, {}, "0.00", "0.00", "0.00", "0.00", "0.00%"},
        // The ratio is of the two-decimal figures shown.
        {"10000", "", {"100"}, {}, "10000.00", "833.33", "100.00", "0.00", "12.00%"},
        // A text counts by the number it begins with.
        {"12000abc", "x", {"1,000"}, {}, "12000.00", "1000.00", "1.00", "0.00", "0.10%"},
        {"-1200", "0", {"50"}, {}, "-1200.00", "-100.00", "50.00", "0.00", "-50.00%"},
    };
    for (const auto& c : cases) {
        credit::TotalsBoxes b;
        b.txtSalary = QString::fromLatin1(c.salary);
        b.txtOthIncome = QString::fromLatin1(c.other);
        for (int k = 0; k < 6; ++k) {
            b.txtMonthly[k] = QString::fromLatin1(c.monthly[k]);
            b.txtCurrent[k] = QString::fromLatin1(c.current[k]);
        }
        credit::TotalAnnual(b);
        credit::CalcRatio(b);
        SCOPED_TRACE(c.salary);
        EXPECT_EQ(b.labTotIncome, QString::fromLatin1(c.annual));
        EXPECT_EQ(b.labMoIncome, QString::fromLatin1(c.moIncome));
        EXPECT_EQ(b.labTotOblig, QString::fromLatin1(c.oblig));
        EXPECT_EQ(b.labTotDebt, QString::fromLatin1(c.debt));
        EXPECT_EQ(b.labRatio, QString::fromLatin1(c.ratio));
    }
}

// Each control name appears once, and each field appears once within its source (customer or
// application). The first eight entries fix the order Enter follows from the name onward. Every
// Enter stop comes before the first entry that is not one. The txtFields entry maps its indexes 0
// and 1 to controls 7 and 0, with maximum lengths 2 and 1. An unknown control name gives nullptr.
TEST(CreditBoxes, OneBoxPerFieldAndTheEnterRunStartsWithTheName)
{
    QSet<QString> controls;
    QSet<QString> fields;
    for (const credit::FieldSpec& f : credit::Fields()) {
        EXPECT_FALSE(controls.contains(QLatin1String(f.control))) << f.control;
        const QString key = (f.source == credit::Source::Customer ? QStringLiteral("C.") : QStringLiteral("A."))
            + QLatin1String(f.field);
        EXPECT_FALSE(fields.contains(key)) << f.field;
        controls << QLatin1String(f.control);
        fields << key;
    }
    const QList<credit::FieldSpec>& all = credit::Fields();
    const char* first[] = {"txtLast", "txtFirst", "txtMiddle", "dteDOB", "mskSocSec", "mskHomePhone", "txtFields",
                           "txtAddress1"};
    for (int k = 0; k < 8; ++k)
        EXPECT_STREQ(all[k].control, first[k]);
    // Nothing Enter can reach follows the boxes it passes over.
    bool past = false;
    for (const credit::FieldSpec& f : all) {
        if (!f.enterStop)
            past = true;
        else
            EXPECT_FALSE(past) << f.control;
    }
    const credit::FieldSpec* dependents = credit::FindField(QStringLiteral("txtFields"));
    ASSERT_TRUE(dependents);
    EXPECT_EQ(credit::ControlIndex(*dependents, 0), 7);
    EXPECT_EQ(credit::ControlIndex(*dependents, 1), 0);
    EXPECT_EQ(credit::MaxLength(*dependents, 0), 2);
    EXPECT_EQ(credit::MaxLength(*dependents, 1), 1);
    EXPECT_EQ(credit::FindField(QStringLiteral("txtNoSuchBox")), nullptr);
}

} // namespace
