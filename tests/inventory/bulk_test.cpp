/*
 * Exercises the bulk price, pack and selection changes of the files object and the completion
 * prompts of the shared info form. Each test edits rows through main, makes one call, then reads
 * columns back per company. The rows added under kOther reuse company-0 stock numbers, so the
 * checks show that only company 0 is changed.
 */
#include <gtest/gtest.h>

#include "inventory_env.h"

#include "core/info.h"
#include "platform/basic.h"


using lm::Currency;

namespace {

class BulkChanges : public invtest::InventoryEnv {
protected:
    // Reads one column of a vehicle as a number. The company defaults to 0, the one the bulk calls
    // here change.
    double field(const QString& stock, const char* name, int company = 0)
    {
        return vehicleField(company, stock, QString::fromLatin1(name)).toDouble();
    }
};

} // namespace

TEST_F(BulkChanges, MarkupPricesInStockVehiclesOnly)
{
    // A zero price and a null price both count as unpriced, so 1006 and 1007 cover the two forms.
    main->execute("Update [Inventory] Set [Retail] = 0 Where [StkNum] = '1006'");
    main->execute("Update [Inventory] Set [Retail] = Null Where [StkNum] = '1007'");
    // Same stock number under the other company with retail 0; the final check shows the markup
    // leaves it at 0.
    addVehicle(kOther, "1006", inventory::InStock, {{"ACV", 1}, {"CostAdjust", 0}, {"Retail", 0}});
    auto f = files();

    // Only unpriced vehicles: 1006 (0) and 1007 (empty); 1008 keeps 18695.
    ASSERT_TRUE(f.AutoMarkup(Currency(500), false));
    // The expected retail is two stored amounts plus the markup, e.g. 9700 + 125 + 500 = 10325.
    EXPECT_DOUBLE_EQ(field("1006", "Retail"), 9700 + 125 + 500);
    EXPECT_DOUBLE_EQ(field("1007", "Retail"), 12800 + 0 + 500);
    EXPECT_DOUBLE_EQ(field("1008", "Retail"), 18695);

    // All of them, a negative markup below cost; the pack is no part of it.
    ASSERT_TRUE(f.AutoMarkup(Currency(-100), true));
    // With the flag true, the already priced 1008 is repriced too, and a negative markup gives
    // 13900 - 100 = 13800.
    EXPECT_DOUBLE_EQ(field("1008", "Retail"), 13900 - 100);
    EXPECT_DOUBLE_EQ(field("1010", "Retail"), 27400 + 536 - 100);
    // Delivered, incoming and the other company's keep their price.
    EXPECT_DOUBLE_EQ(field("1001", "Retail"), 19095);
    EXPECT_DOUBLE_EQ(field("1032", "Retail"), 16895);
    EXPECT_DOUBLE_EQ(field("1006", "Retail", kOther), 0);
}

TEST_F(BulkChanges, PackOnInStockRetailVehiclesOnly)
{
    // Marking 1009 wholesale keeps it in stock but outside the pack, so it keeps the sample 300.
    main->execute("Update [Inventory] Set [Ret/Wsl] = 'WHOLESALE' Where [StkNum] = '1009'");
    ASSERT_TRUE(files().AutoPack(Currency(450)));
    EXPECT_DOUBLE_EQ(field("1006", "Pack"), 450);
    EXPECT_DOUBLE_EQ(field("1009", "Pack"), 300); // wholesale in stock
    EXPECT_DOUBLE_EQ(field("1032", "Pack"), 300); // incoming
    EXPECT_DOUBLE_EQ(field("1029", "Pack"), 300); // delivered
    // 24 company-0 rows carry the new pack; the delivered, incoming and wholesale rows checked
    // above are not among them.
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [Pack] = 450"), 24);
}

TEST_F(BulkChanges, AVehicleThatCannotBePricedStopsTheWholeMarkup)
{
    // A null on one vehicle makes the whole call throw, and 1006 still holds its sample price
    // afterwards.
    main->execute("Update [Inventory] Set [ACV] = Null Where [StkNum] = '1028'");
    EXPECT_THROW(files().AutoMarkup(Currency(500), true), lm::RuntimeError);
    EXPECT_DOUBLE_EQ(field("1006", "Retail"), 13295);
}

TEST_F(BulkChanges, SelectionMarksTheQueryAndClearsTheCompany)
{
    addVehicle(kOther, "1006", inventory::InStock, {{"Int1", -1}});
    main->execute("Update [Inventory] Set [Int1] = -1 Where [StkNum] In ('1001', '1032')");
    auto f = files();
    // Mode 0 ignores the query text, returns 32 and clears every company-0 mark, including those
    // set just above, while the other company's mark survives.
    EXPECT_EQ(f.Inventory_Selection(0, "ignored"), 32);
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [Int1] = -1"), 0);
    EXPECT_EQ(vehicleField(kOther, "1006", "Int1").toInt(), -1);

    // Mode -1 runs the parameterized query, marks only its rows and returns their count.
    EXPECT_EQ(f.Inventory_Selection(-1, "Select * From [Inventory] Where [Co_Link] = ? And [Make] = ?", {0, "HONDA"}),
              countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [Make] = 'HONDA'"));
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Int1] = -1 And [Make] <> 'HONDA' And [Co_Link] = 0"),
              0);
}

// The messages come from the shared form, and only when there was work.
TEST_F(BulkChanges, CompletionMessagesOnlyWithInStockVehicles)
{
    frmInfo* info = lm::Form<frmInfo>();
    // Two OK answers are queued, one for each prompt expected.
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    info->AutoMarkup(Currency(500), 0);
    info->AutoPack(Currency(300));
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].text, "Global Markup Completed!");
    EXPECT_EQ(prompts.shown()[0].title, "DONE");
    EXPECT_EQ(prompts.shown()[0].style, lm::vbInformation);
    EXPECT_EQ(prompts.shown()[1].text, "Global Pack Completed!");

    // With every row's InventType set to 2, neither call adds a prompt, so the count stays at the
    // two already shown.
    main->execute("Update [Inventory] Set [InventType] = 2");
    info->AutoMarkup(Currency(500), -1);
    info->AutoPack(Currency(300));
    EXPECT_EQ(prompts.shown().size(), 2);
}
