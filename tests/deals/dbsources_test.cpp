/*
 * Runs the database-backed sources against a fresh data folder. DbAmortStore stores schedules per
 * deal, DbLAHRates and ReadCoverageSetup supply insurance rates and offers, and DbTaxSource,
 * DbProfitSource and DbPickUps feed tax, gross profit and amount financed. SetUp opens the
 * folder's main, system and amort files, and each test writes the rows it needs before calling the
 * calculations.
 */
#include <gtest/gtest.h>

#include "deals_support.h"
#include "datafolder.h"
#include "deals/calc/dbsources.h"
#include "platform/basic.h"

using namespace deals;

namespace {

class DealFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // A folder that failed to build stops the test before any file is opened.
        ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
        main = lm::Database::open(folder.mainDb());
        sys = lm::Database::open(folder.sysDb());
        amort = lm::Database::open(folder.amortDb());
    }

    lmtest::DataFolder folder;
    lm::DatabasePtr main, sys, amort;
};

// This is a 12,000 loan at 12 % monthly from 04/01/2024, and only the deal number and term vary.
AmortBoxes loan(const char* deal, const char* term)
{
    AmortBoxes b;
    b.txtDeal = deal;
    b.txtA_AmtFin = "12000";
    b.txtA_APR = "12";
    b.txtA_Term = term;
    b.txtPayment = "1066.19";
    b.txtDelDate = "04/01/2024";
    b.txtPmt1 = "05/01/2024";
    b.txtFreq = "Monthly";
    b.txtBalloon = "0";
    return b;
}

} // namespace

TEST_F(DealFiles, ScheduleReplacesOnlyItsOwnDealsRows)
{
    DbAmortStore store(amort);
    lmbas::FinanceValues fv;
    // The context holds the store, a 365-day basis and a today before every due date.
    AmortContext ctx{&store, 365, QDate(2024, 1, 1), {}};
    AmortBoxes first = loan("1", "12"), second = loan("2", "6");
    CalcAmort(first, fv, ctx);
    CalcAmort(second, fv, ctx); // another workstation's deal
    // The boxes are rebuilt because CalcAmort writes formatted figures back into them, so the
    // rebuild runs on the same input as the first.
    first = loan("1", "12");
    CalcAmort(first, fv, ctx); // rebuilt: replaces its own twelve rows

    const auto count = [&](int deal) {
        return amort->scalar("Select Count(*) From [Amort] Where [Deal_ID] = ?", {deal}).toInt();
    };
    EXPECT_EQ(count(1), 12);
    EXPECT_EQ(count(2), 6);
    // Deal 1's principals still add up to its 12,000 after the rebuild, so none of its first rows
    // were left behind.
    EXPECT_NEAR(amort->scalar("Select Sum([Principal]) From [Amort] Where [Deal_ID] = 1").toDouble(), 12000, 1e-6);
    const lm::QueryResult r = amort->query("Select * From [Amort] Where [Deal_ID] = 1 And [PmtNo] = 2");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.value(0, "DueDate").toDate(), QDate(2024, 6, 1));

    // A payment below 1 removes the deal's schedule and nothing else.
    AmortBoxes none = loan("2", "6");
    none.txtPayment = "0.5";
    CalcAmort(none, fv, ctx);
    EXPECT_EQ(count(2), 0);
    EXPECT_EQ(count(1), 12);
}

TEST_F(DealFiles, PremiumsFromTheBrokersRateRows)
{
    // Each row is broker 7's or 8's rates for one term in months.
    const auto addRow = [&](int broker, int term, double sl1, double sl5, double ah1) {
        main->execute("Insert Into [LAHIns] ([Co_Link], [TermMos], [SL1], [SL5], [AH1]) Values (?, ?, ?, ?, ?)",
                      {broker, term, sl1, sl5, ah1});
    };
    addRow(7, 37, 1.6, 0, 3.2);
    addRow(7, 36, 1.5, 0, 3.0);
    addRow(7, 1, 0.1, 0.55, 0.2); // the MOB rates live on the lowest term
    // Broker 8's much higher rates must never reach broker 7's premiums.
    addRow(8, 36, 9.9, 9.9, 9.9);
    DbLAHRates rates(main);
    lmbas::FinanceValues fv;
    fv.CalcAmtFin = 10000;
    InsuranceContext ctx{&rates, true, "TX"};
    double factor = 0;
    QString life, disability;
    InsurancePremiums("7", 12, "36", 0, factor, 1, "SINGLE DECREASING", "SINGLE 14 DAY RETRO", life, disability, fv, ctx);
    EXPECT_EQ(life, "106.07");
    EXPECT_EQ(disability, "376.00");
    // The dealer's set-up: offers and the premium method.
    CoverageSetup setup = ReadCoverageSetup(*sys);
    EXPECT_FALSE(setup.mobMethod);
    EXPECT_EQ(setup.offers.flags.AH[3], -1);
    // Option5 turns on the monthly-balance method, AH3 withdraws a disability offer, and SL1 and
    // SL5 withdraw single decreasing life.
    sys->execute("Update [General] Set [Option5] = -1, [AH3] = 0, [SL1] = 0, [SL5] = 0");
    setup = ReadCoverageSetup(*sys);
    EXPECT_TRUE(setup.mobMethod);
    EXPECT_EQ(Fill_LAHCombos(0, setup.offers), (QStringList{"NONE", "JOINT DECREASING", "SINGLE LEVEL", "JOINT LEVEL"}));
    EXPECT_FALSE(Fill_LAHCombos(1, setup.offers).contains("SINGLE 7 DAY RETRO"));

    // A broker text that is no number reaches no row.
    EXPECT_FALSE(rates.findTerm("7 OR 1=1", 36));
    EXPECT_FALSE(rates.firstRow(""));
}

TEST_F(DealFiles, TaxProfitsAndPickUpsFromTheTables)
{
    sys->execute("Insert Into [Taxes] ([State], [County], [SellRate]) Values ('OH', Null, 5.5)");
    sys->execute("Insert Into [Taxes] ([State], [County], [SellRate], [Text1], [Rate2], [Allow]) "
                 "Values ('OH', 'FRANKLIN', 1.25, '100', 1, -1)");
    main->execute("Insert Into [Customers] ([Cust_ID], [State], [County]) Values (12, 'OH', 'FRANKLIN')");
    DbTaxSource taxes(sys, main);
    // Customer 12 has a row of its own, so the fallback KY state in the context is not used.
    TaxContext tctx{&taxes, {"KY", ""}};
    TaxableAmounts a;
    a.sellingPrice = 20000;
    a.allowance = 5000;
    // 5.5 % of 20,000 + 1.25 % of 15,000 + the local 1 % of 15,000 capped at 100.
    EXPECT_DOUBLE_EQ(RetailTax("12", a, tctx).toDouble(), 1100 + 187.5 + 100);

    main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Stock#], [Stock#T1], [Stock#T2], [Lease], "
                  "[SellingPrice], [Allowance]) Values (3, 500, 'A100', 'T1', '0', 0, 15000, 4000)");
    main->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [ACV], [CostAdjust], [Pack], [InventType]) "
                  "Values (3, 'A100', 10000, 500, 300, 2)"); // already delivered
    main->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [ACV]) Values (3, 'T1', 3500)");
    main->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [ACV], [CostAdjust], [Pack]) "
                  "Values (4, 'A100', 1, 1, 1)"); // the same stock number in another company
    main->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [AmtDue]) Values (3, 500, 250), (3, 500, 150)");
    // Company 3 only; company 4's A100 row, with its figures of 1, must not count.
    DbProfitSource deals(main, 3);
    ProfitLabels labels;
    ProfitFigures("500", labels, deals);
    EXPECT_EQ(labels.labFGross, "3700.00");
    // 400 is the two pick-up notes of 250 and 150.
    EXPECT_DOUBLE_EQ(Get_AmtFin("500", deals), 15000 - 4000 - 400);
    EXPECT_DOUBLE_EQ(DbPickUps(main).totalDue("500"), 400);
    // Deal 500 belongs to company 3, so company 4's source finds no deal.
    EXPECT_FALSE(DbProfitSource(main, 4).deal("500"));
}
