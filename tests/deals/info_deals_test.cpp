// The shared form's deal figures: the calculations run on its files, its
// General row and the active company.
#include "core/info.h"
#include "core/lmbas.h"
#include "datafolder.h"
#include "deals/calc/profits.h"
#include "deals/calc/salestax.h"
#include "platform/currency.h"
#include "platform/db/database.h"
#include "program_env.h"

#include <QCoreApplication>

namespace {

class SharedFormDeals : public lmtest::ProgramEnv {
protected:
    void SetUp() override
    {
        ProgramEnv::SetUp();
        // If the data folder could not be set up, SetUp stops here, so the opens below never run
        // on a missing folder.
        ASSERT_NO_FATAL_FAILURE(useDataFolder(folder));
        main = lm::Database::open(folder.mainDb());
        sys = lm::Database::open(folder.sysDb());
        main->execute("Insert Into [Company] ([Co_ID], [Name], [State], [County]) "
                      "Values (3, 'THREE', 'TX', 'HARRIS'), (4, 'FOUR', 'OH', 'FRANKLIN')");
        // Company 3 is made active, so its rows and its Texas location drive the figures, while
        // company 4 is the other owner whose rows must be ignored.
        lm::SaveSetting(lmbas::AppName, "SysData", "Active Company", "3");
        // lmbas::Finance is global and a test writes CalcAmtFin into it, so TearDown puts the
        // saved values back.
        savedFinance = lmbas::Finance;
    }
    void TearDown() override
    {
        lmbas::Finance = savedFinance;
        // The form is unloaded and its deferred deletion flushed before the databases are
        // released.
        lm::Unload<frmInfo>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        sys.reset();
        ProgramEnv::TearDown();
    }

    lmtest::DataFolder folder;
    lm::DatabasePtr main, sys;
    lmbas::FinanceValues savedFinance;
};

TEST_F(SharedFormDeals, ProfitsPickUpsAndTaxesAreTheActiveCompanys)
{
    main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Stock#], [Stock#T1], [Stock#T2], [Lease], "
                  "[SellingPrice], [Allowance]) Values (3, 500, 'A100', 'T1', '0', 0, 15000, 4000), "
                  "(4, 501, 'A100', '0', '0', 0, 9000, 0)");
    main->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [ACV], [CostAdjust], [Pack]) "
                  "Values (3, 'A100', 10000, 500, 300), (3, 'T1', 3500, 0, 0), (4, 'A100', 1, 1, 1)");
    main->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [AmtDue]) Values (3, 500, 250), (3, 500, 150)");
    sys->execute("Insert Into [Taxes] ([State], [County], [SellRate]) Values ('TX', Null, 6.25), ('OH', Null, 5.5)");
    frmInfo* info = lm::Form<frmInfo>();

    deals::ProfitLabels labels;
    info->Get_Profits("500", labels);
    EXPECT_EQ(labels.labFGross, "3700.00");
    deals::ProfitLabels otherCompany;
    info->Get_Profits("501", otherCompany);
    // Deal 501 belongs to company 4, not the active company, so no gross comes back for it.
    EXPECT_TRUE(otherCompany.labFGross.isEmpty());
    // Deal 500's two company-3 P-Notes, 250 and 150, add up to 400.
    EXPECT_DOUBLE_EQ(info->PNote_Orig("500"), 400);

    // No customer: the dealer's state, Texas, not Ohio.
    deals::TaxableAmounts a;
    a.sellingPrice = 20000;
    // 6.25 % of 20000 is 1250.
    EXPECT_DOUBLE_EQ(info->GetTax("", a).toDouble(), 1250);
    // 36 payments of 300 make 10800, and 6.25 % of that is 675.00.
    EXPECT_EQ(info->GetTaxOnPmt("", 300, 36), "675.00");
}

TEST_F(SharedFormDeals, PremiumsFollowTheDealersPremiumMethod)
{
    const auto addRow = [&](int term, double sl1, double sl5, double ah1) {
        main->execute("Insert Into [LAHIns] ([Co_Link], [TermMos], [SL1], [SL5], [AH1]) Values (7, ?, ?, ?, ?)",
                      {term, sl1, sl5, ah1});
    };
    addRow(36, 1.5, 0, 3.0);
    addRow(1, 0.1, 0.55, 0.2); // the MOB rates live on the lowest term
    // The premiums are figured on this amount financed, taken from the global Finance values.
    lmbas::Finance.CalcAmtFin = 10000;
    const auto price = [] {
        double factor = 0;
        QString life, disability;
        lm::Form<frmInfo>()->Get_InsRates("7", 12, "36", 0, factor, 1, "SINGLE DECREASING", "SINGLE 14 DAY RETRO",
                                          life, disability);
        return std::make_pair(life, disability);
    };
    const auto termRates = price();
    // Option5 = -1 selects the monthly outstanding balance method, and the form is unloaded so
    // that the next price() loads a fresh one that reads the changed General row.
    sys->execute("Update [General] Set [Option5] = -1");
    lm::Unload<frmInfo>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto mobRates = price(); // on the monthly outstanding balance
    EXPECT_EQ(mobRates.first, "106.07");
    EXPECT_NE(termRates.first, mobRates.first);
    EXPECT_EQ(mobRates.second, "376.00");
}

} // namespace
