/*
 * Checks the stock-number queries of the inventory files against the sample company 0 and against
 * company 7, which reuses stock numbers 1001 and 7001 under its own deals. Boolean checks, status
 * numbers and the texts built from deals (delivery and arrival dates, buyer, pending deposit,
 * transfer description) are read through VehicleFiles for a chosen company. A second fixture runs
 * some of the same lookups through the shared frmInfo form, with an error policy that records each
 * error number and answers Leave, so a failed lookup returns to the test instead of stopping it.
 */
#include <gtest/gtest.h>

#include "inventory_env.h"

#include "core/info.h"
#include "platform/basic.h"

#include <QLabel>

namespace {

class StockQueries : public invtest::InventoryEnv {
protected:
    void SetUp() override
    {
        InventoryEnv::SetUp();
        // Company 7 holds 7001 and the sample's 1001 under its own deals.
        addVehicle(kOther, "7001");
        // Marked Incoming, so company 7's copy of 1001 is not in stock and its status differs from
        // the sample's Delivered one.
        addVehicle(kOther, "1001", inventory::Incoming);
        // A pending deal on 7001 under company 7 only: Global_VehLinked for company "7" finds it,
        // while Vehicle_Linked on company 0 must not.
        addDeal(kOther, {{"Stock#", "7001"}, {"Pending", -1}});
    }
};

// Carriage return that opens the Get_SoldTo text and separates the two lines of a Chk_Pending
// note.
const QChar CR(13);

} // namespace

// The sample company: 1001-1005 delivered, 1006-1028 in stock, 1031 the
// trade-in of delivered deal 3, 1032 the incoming trade of pending deal 7,
// 1008 sold on quote 8.
TEST_F(StockQueries, FlagsOnTheSampleCompany)
{
    auto f = files();
    struct Case {
        const char* what;
        bool answer;
        bool expected;
    };
    // Every answer is computed when the array is built, before any check; `what` names the failing
    // case in the message.
    const Case cases[] = {
        {"Dup_Stk delivered", f.Dup_Stk("1001"), true},
        {"Dup_Stk incoming", f.Dup_Stk("1032"), true},
        {"Dup_Stk in stock", f.Dup_Stk("1006"), true},
        {"Dup_Stk unknown", f.Dup_Stk("9999"), false},
        {"Dup_Stk only in another company", f.Dup_Stk("7001"), false},
        {"Global_Dup_Stk that company", f.Global_Dup_Stk("7", "7001"), true},
        {"Global_Dup_Stk no company text", f.Global_Dup_Stk("", "1001"), false},
        {"IsValid_StkNum", f.IsValid_StkNum("1010"), true},
        {"Is_Instock in stock", f.Is_Instock("0", "1006"), true},
        {"Is_Instock delivered", f.Is_Instock("0", "1001"), false},
        {"Is_Instock incoming elsewhere", f.Is_Instock("7", "1001"), false},
        {"Vehicle_Linked sold", f.Vehicle_Linked("1001"), true},
        {"Vehicle_Linked trade 1", f.Vehicle_Linked("1031"), true},
        {"Vehicle_Linked no deal", f.Vehicle_Linked("1009"), false},
        {"Vehicle_Linked other company's deal", f.Vehicle_Linked("7001"), false},
        {"Global_VehLinked other company", f.Global_VehLinked("7", "7001"), true},
        {"Global_VehLinked not there", f.Global_VehLinked("7", "1031"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.what;

    EXPECT_EQ(f.Veh_Status("1001"), inventory::Delivered);
    EXPECT_EQ(f.Veh_Status("1006"), inventory::InStock);
    EXPECT_EQ(f.Veh_Status("1032"), inventory::Incoming);
    // An unknown stock number gives status 0 rather than any of the inventory statuses.
    EXPECT_EQ(f.Veh_Status("9999"), 0);
    EXPECT_EQ(files(kOther).Veh_Status("1001"), inventory::Incoming);
}

TEST_F(StockQueries, StockNumberZeroIsNeverValid)
{
    // A stored stock number "0" exists as a duplicate yet is refused as valid, with or without
    // surrounding blanks.
    addVehicle(0, "0");
    auto f = files();
    EXPECT_TRUE(f.Dup_Stk("0"));
    EXPECT_FALSE(f.IsValid_StkNum("0"));
    EXPECT_FALSE(f.IsValid_StkNum(" 0 "));
}

TEST_F(StockQueries, TradeTwoOfAQuoteIsLinked)
{
    // Pending -2 is a quote; its second trade-in, Stock#T2, still counts as linked.
    addDeal(0, {{"Stock#", "1011"}, {"Stock#T2", "1030"}, {"Pending", -2}});
    EXPECT_TRUE(files().Vehicle_Linked("1030"));
}

TEST_F(StockQueries, DealTextsOnTheSampleCompany)
{
    auto f = files();
    // Delivered deal 1 sold 1001; the pending deal 6 that sells 1006 and the
    // delivered deal 3 that took 1031 in trade give no delivery date.
    EXPECT_EQ(f.Get_DelDate("1001"), "08/03/2026");
    EXPECT_EQ(f.Get_DelDate("1006"), "");
    EXPECT_EQ(f.Get_DelDate("1031"), "");
    EXPECT_EQ(f.Get_DelDate("1032"), "12/02/2026"); // trade of pending deal 7
    EXPECT_EQ(f.Get_DelDate("9999"), "");

    EXPECT_EQ(f.Get_SoldTo("1001"), CR + QStringLiteral("ANDERSON On 08/03/2026 - Deal# (1)"));
    EXPECT_EQ(f.Get_SoldTo("1009"), "");

    EXPECT_EQ(f.Get_ArrivalDate("1032"), "12/02/2026 - See Deal# (7)");
    EXPECT_EQ(f.Get_ArrivalDate("1009"), "Unknown");
    // The new deal sets no date, so the arrival text reads Unknown but still names the deal by the
    // id the insert returned.
    const int deal = addDeal(0, {{"Stock#", "1012"}, {"Stock#T2", "1040"}, {"Pending", -1}});
    EXPECT_EQ(f.Get_ArrivalDate("1040"), QStringLiteral("Unknown - See Deal# (%1)").arg(deal));

    // The last deal on the vehicle counts, a quote without deposit as well.
    inventory::PendingNote p = f.Chk_Pending("1008");
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.note, CR + QStringLiteral("Note : IRWIN Has A $0 Deposit On This Vehicle") + CR
                          + QStringLiteral("See Deal# (8)"));
    // A later deal on 1008 replaces the quote's buyer and deposit in the note, and its id replaces
    // deal 8.
    const int later = addDeal(0, {{"Stock#", "1008"}, {"Pending", -1}, {"Buyer_LName", "MOORE"}, {"Deposit", 500}});
    EXPECT_EQ(f.Chk_Pending("1008").note, CR + QStringLiteral("Note : MOORE Has A $500 Deposit On This Vehicle") + CR
                                             + QStringLiteral("See Deal# (%1)").arg(later));
    EXPECT_FALSE(f.Chk_Pending("1009").found);
    EXPECT_EQ(f.Chk_Pending("1009").note, "");

    EXPECT_EQ(f.Get_XferFrom("0", "1001"), "2019 HONDA ACCORD 1HGCV1F36KA260181");
    EXPECT_EQ(f.Get_XferFrom("0", ""), "");
    EXPECT_EQ(f.Get_XferFrom("7", "1002"), "");
}

// Through the shared form: a deal that cannot be turned into text goes to
// the error policy and the answer stays empty; lookups see every vehicle of
// the company whatever the shared vehicle cursor was narrowed to.
class StockQueriesOnForm : public StockQueries {
protected:
    void SetUp() override
    {
        StockQueries::SetUp();
        // Each runtime error's number is kept in order; Leave lets the lookup return its empty
        // answer.
        lm::setErrorPolicy([this](const lm::RuntimeError& e) {
            errors << e.number();
            return lm::ErrorAnswer::Leave;
        });
    }
    QList<int> errors;
};

TEST_F(StockQueriesOnForm, FailedTextsAnswerEmptyThroughTheErrorPolicy)
{
    frmInfo* info = lm::Form<frmInfo>();
    // A deal with only a stock number and Pending 0; each of the two text lookups below reports
    // one error.
    addDeal(0, {{"Stock#", "1050"}, {"Pending", 0}});
    EXPECT_EQ(info->Get_SoldTo("1050"), "");
    EXPECT_EQ(info->Get_DelDate("1050"), "");
    EXPECT_EQ(errors, (QList<int>{94, 94}));

    // The shared vehicle cursor is narrowed to InventType 1 before the lookups run.
    info->Data12->setRecordSource("Select * From [Inventory] Where [Co_Link] = 0 And [InventType] = 1");
    info->Data12->Refresh();
    EXPECT_EQ(info->Dup_Stk("1001"), lm::vbTrue);
    EXPECT_EQ(info->Veh_Status("1032"), 0);
    EXPECT_EQ(info->Veh_Status("1001"), 2);

    // The label starts non-empty so both the write of the description and the clearing by an empty
    // stock number can be seen.
    QLabel label("old");
    info->Get_XferFrom("0", "1002", &label);
    EXPECT_EQ(label.text(), "2018 TOYOTA COROLLA 2T1BURHE4JC908301");
    info->Get_XferFrom("0", "", &label);
    EXPECT_EQ(label.text(), "");
}
