#include "core/lmbas_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(SortTexts, TrimedSelection)
{
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"Customers", "Select * From Customers"},
        {"select [A] From [T] Where [B] = 1 order by [A] desc", "select [A] From [T] Where [B] = 1"},
        {"Select * From [Inventory] Order By [StkDate] Asc", "Select * From [Inventory]"},
        {"[Vendors] ORDER BY [Name]", "Select * From [Vendors]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmbas::Trimed_Selection(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST(SortTexts, SortOrder)
{
    EXPECT_EQ(lmbas::Sort_Order(QStringLiteral("Select * From [Inventory]")), QString());
    EXPECT_EQ(lmbas::Sort_Order(QStringLiteral("Select * From [Inventory] Order By [StkNum] Desc")),
              QStringLiteral(" ORDER BY [STKNUM] DESC"));
}

TEST(SortTexts, ReportSortField)
{
    EXPECT_EQ(lmbas::CRWSorting(QStringLiteral("[StkNum] Asc")), QStringLiteral("+{Inventory.StkNum}"));
    EXPECT_EQ(lmbas::CRWSorting(QStringLiteral(" Order By [StkDate] desc")), QStringLiteral("-{Inventory.StkDate}"));
    EXPECT_EQ(lmbas::CRWSorting(QStringLiteral(" Order By [Make]")), QStringLiteral("{Inventory.Make}"));
    EXPECT_EQ(lmbas::CRWSorting(QStringLiteral(" Order By Make Asc")), QString());
}

} // namespace
