/*
 * Checks the per-vehicle expense and floor-plan totals of the files object and the shared form.
 * Expenses are summed by stock number within a company and written into CostAdjust, either for one
 * vehicle or for all of them in a sync. Floor totals sum FloorBal over a lender's vehicles and
 * give the floored and available amounts. Rows under kOther with the same numbers confirm that
 * other companies are neither counted nor changed.
 */
#include <gtest/gtest.h>

#include "inventory_env.h"

#include "core/info.h"
#include "platform/basic.h"

#include <QLabel>

using lm::Currency;

namespace {

class Costs : public invtest::InventoryEnv {
protected:
    double cost(int company, const QString& stock) { return vehicleField(company, stock, "CostAdjust").toDouble(); }
};

} // namespace

TEST_F(Costs, ExpenseTotalsOnTheSampleCompany)
{
    auto f = files();
    // This 1000 under another company must not reach the company-0 total of 961.15.
    addExpense(kOther, "1003", 1000); // another company's entry of the same number
    struct Case {
        const char* stock;
        double total;
    };
    // 1003: 612.40 + 348.75; 1002 has none.
    for (const Case& c : {Case{"1001", 189}, Case{"1003", 961.15}, Case{"1002", 0}, Case{"9999", 0}})
        EXPECT_EQ(f.Get_Expense(c.stock), Currency::fromDouble(c.total)) << c.stock;
}

TEST_F(Costs, SavedTotalsRoundToCentsSynchronisedOnesDoNot)
{
    auto f = files();
    addVehicle(0, "6001", inventory::InStock, {{"CostAdjust", 99}});
    // 5.004 + 5.003 = 10.007: saving one vehicle stores 10.01, while the sync stores 10.007
    // unrounded.
    addExpense(0, "6001", 5.004);
    addExpense(0, "6001", 5.003);
    addVehicle(0, "6002", inventory::InStock, {{"CostAdjust", 77}}); // no entries
    addVehicle(kOther, "6001", inventory::InStock, {{"CostAdjust", 55}});

    // 6002 has no entries, so saving replaces its 77 with 0.
    f.Save_Expenses("6001");
    f.Save_Expenses("6002");
    EXPECT_DOUBLE_EQ(cost(0, "6001"), 10.01);
    EXPECT_DOUBLE_EQ(cost(0, "6002"), 0);

    // Overwriting every company-0 total shows the sync rewrites each vehicle, not only the new
    // ones.
    main->execute("Update [Inventory] Set [CostAdjust] = 12345 Where [Co_Link] = 0");
    f.Synchro_Costs();
    EXPECT_DOUBLE_EQ(cost(0, "6001"), 10.007);
    EXPECT_DOUBLE_EQ(cost(0, "6002"), 0);
    EXPECT_DOUBLE_EQ(cost(0, "1003"), 961.15);
    EXPECT_DOUBLE_EQ(cost(0, "1001"), 189);
    EXPECT_DOUBLE_EQ(cost(kOther, "6001"), 55);
}

TEST_F(Costs, AnEntryWithoutAmountCannotBeSummed)
{
    auto f = files();
    addVehicle(0, "6003", inventory::InStock, {{"CostAdjust", 42}});
    addExpense(0, "6003", 10);
    // An entry with a null amount makes summing that vehicle throw.
    addExpense(0, "6003", QVariant());
    EXPECT_THROW(f.Get_Expense("6003"), lm::RuntimeError);
    f.Synchro_Costs(); // this vehicle keeps its total, the others are summed
    EXPECT_DOUBLE_EQ(cost(0, "6003"), 42);
    EXPECT_DOUBLE_EQ(cost(0, "1003"), 961.15);
}

TEST_F(Costs, FloorTotalsOfALender)
{
    // The sample floors 1010 (25400) and 1016 (24900) with lender 1; a
    // delivered vehicle and one of another company count or not by company.
    addVehicle(0, "6010", inventory::Delivered, {{"FlrVend_ID", 1}, {"FloorBal", 1000}});
    // A null balance adds nothing, and the kOther row's 5000 never appears in a total.
    addVehicle(0, "6011", inventory::InStock, {{"FlrVend_ID", 1}, {"FloorBal", QVariant()}});
    addVehicle(kOther, "6012", inventory::InStock, {{"FlrVend_ID", 1}, {"FloorBal", 5000}});
    auto f = files();
    struct Case {
        const char* lender;
        const char* stock;
        double total;
    };
    // The lender is trimmed, so " 1 " matches lender 1. A lender of 0, empty or blank gives 0, and
    // the stock passed is left out, as 1010's 25400 shows.
    const Case cases[] = {
        {"1", "1010", 24900 + 1000}, // the vehicle edited is left out
        {" 1 ", "NEW", 25400 + 24900 + 1000},
        {"0", "NEW", 0},
        {"", "NEW", 0},
        {"  ", "NEW", 0},
        {"2", "NEW", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Get_FloorTot(c.lender, c.stock), Currency::fromDouble(c.total)) << c.lender << " " << c.stock;

    // Floored is the lender's total, 25400 + 24900 + 1000 = 51300; available is the limit less
    // that, 60000 - 51300 = 8700.
    const auto totals = f.Update_Floor("1", "60000");
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->floored, Currency(51300));
    EXPECT_DOUBLE_EQ(totals->available, 8700);
    // A limit below the floored total gives a negative amount, 50000 - 51300.
    EXPECT_DOUBLE_EQ(f.Update_Floor("1", "50000")->available, -1300);
    // Company 99 has no vehicles, so no totals come back.
    EXPECT_FALSE(files(99).Update_Floor("1", "50000"));
}

// The labels through the shared form: plain numbers; a company without
// vehicles leaves them as they were.
TEST_F(Costs, UpdateFloorWritesBothLabels)
{
    // Clearing all floor data leaves lender 4 with 12000 in stock and 8000 delivered, and both are
    // counted.
    main->execute("Update [Inventory] Set [FlrVend_ID] = 0, [FloorBal] = 0");
    addVehicle(0, "6020", inventory::InStock, {{"FlrVend_ID", 4}, {"FloorBal", 12000}});
    addVehicle(0, "6021", inventory::Delivered, {{"FlrVend_ID", 4}, {"FloorBal", 8000}});
    QLabel floored("x"), available("y");
    lm::Form<frmInfo>()->Update_Floor("4", "50000", &floored, &available);
    // The labels get plain numbers with no currency formatting.
    EXPECT_EQ(floored.text(), "20000");
    EXPECT_EQ(available.text(), "30000");

    main->execute("Delete From [Inventory] Where [Co_Link] = 0");
    floored.setText("x");
    lm::Form<frmInfo>()->Update_Floor("4", "50000", &floored, &available);
    EXPECT_EQ(floored.text(), "x");
}
