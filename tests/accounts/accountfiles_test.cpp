// The shared form's account routines on a data folder: the figures of an
// account, their saving one by one and all at once, the refresh date, the
// schedule rows and the repossession routines.
#include "accounts/accountsave.h"
#include "accounts_env.h"
#include "platform/prompter.h"

#include <QProgressBar>
#include <random>

namespace {

using acctest::AccountsEnv;
using accounts::AccountData;
using lm::Currency;

Currency M(double v) { return Currency::fromDouble(v); }

TEST_F(AccountsEnv, AccountFiguresFromTheFiles)
{
    info()->Get_AccountData("900", Currency(), Currency(), 300, 4);
    EXPECT_EQ(AccountData.PrinOwed, M(515));
    EXPECT_EQ(AccountData.InterestOwed, M(85));
    EXPECT_EQ(AccountData.AdjustOwed, M(30));
    EXPECT_EQ(AccountData.LatesOwed, M(25));
    EXPECT_EQ(AccountData.Balance, M(655));
    EXPECT_EQ(AccountData.NextDueDate, QDate(2026, 3, 1));
    EXPECT_EQ(AccountData.LastPmtDate, QDate(2026, 2, 1));
    EXPECT_EQ(AccountData.CurrentPO, M(525.50));
    EXPECT_EQ(AccountData.APR, 18.0);

    // Another account, with no deal and no rows, shows none of those dates.
    main->execute("Insert Into [BHPH_Accounts] ([Deal#]) Values (901)");
    info()->Get_AccountData("901", Currency(), Currency(), 0, 0);
    EXPECT_FALSE(AccountData.NextDueDate.isValid());
    EXPECT_FALSE(AccountData.LastPmtDate.isValid());
    EXPECT_FALSE(AccountData.DeliveryDate.isValid());
    EXPECT_EQ(AccountData.Balance, Currency());

    lm::Currency financed, balloon;
    QString apr, term, payment, frequency, stock = "KEEP";
    QDate first(2000, 1, 1), delivery(2000, 1, 1);
    info()->Get_DealInfo("900", financed, balloon, apr, term, payment, first, frequency, delivery, stock);
    EXPECT_EQ(financed, M(1000));
    EXPECT_EQ(term, "4");
    EXPECT_EQ(frequency, "Monthly");
    EXPECT_EQ(delivery, QDate(2025, 12, 1));
    EXPECT_EQ(first, QDate(2026, 1, 1));
    EXPECT_EQ(stock, "1001");
    info()->Get_DealInfo("999", financed, balloon, apr, term, payment, first, frequency, delivery, stock);
    EXPECT_TRUE(term.isEmpty());
    EXPECT_EQ(delivery, QDate(2025, 12, 1)); // left as passed
    EXPECT_EQ(info()->Get_Adjusts("900"), 75.0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(AccountsEnv, SavingAnAccountStoresItsFiguresAndTheLateThresholds)
{
    const QString before = accountTables();
    info()->Save_AccountData("555"); // a deal without an account
    EXPECT_EQ(accountTables(), before);

    addDeal(902, "Biweekly");
    lm::SaveSetting(lmbas::AppName, "Defaults", "Late2", "10");
    info()->Save_AccountData("900");
    info()->Save_AccountData("902");
    EXPECT_EQ(stored(900, "Balance").toDouble(), 655.0);
    EXPECT_EQ(stored(900, "NextDueDate").toString(), "2026-03-01");
    EXPECT_EQ(stored(900, "CurrentPO").toDouble(), 525.5);
    EXPECT_EQ(stored(900, "PayPeriods").toInt(), 12);
    EXPECT_EQ(stored(902, "PayPeriods").toInt(), 26);
    EXPECT_EQ(stored(900, "LateCap2").toInt(), 10);
    EXPECT_EQ(stored(900, "LatesCat2").toInt(), 1); // #3, 14 days: now over the 10-day mark
    EXPECT_TRUE(stored(902, "NextDueDate").isNull());
    EXPECT_EQ(AccountData.PayPeriods, 26);

    // Thresholds that are no number are reported, and nothing counts late.
    lm::SaveSetting(lmbas::AppName, "Defaults", "Late1", "soon");
    info()->Save_AccountData("900");
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(stored(900, "LatesCat2").toInt(), 0);
}

// A book of accounts made from a seed: schedules of 6 to 12 installments,
// payments on time, late, in parts, ahead, rows of fees only, adjustments of
// both kinds, deals of every frequency and one account without its deal.
void makeBook(lm::Database& db, int accounts)
{
    std::mt19937 rng(7);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* const frequencies[] = {"Monthly", "Weekly", "Biweekly", "Semimonthly"};
    lm::Transaction t(db);
    for (int a = 0; a < accounts; ++a) {
        const int deal = 2000 + a;
        const int term = pick(6, 12);
        const double payment = 150 + 10 * pick(0, 20);
        if (a % 17 != 5)
            db.execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [DeliveryDate], [Stock#], [APR], [Term], "
                       "[Payment], [PmtFrequency], [TaxRate2], [SellingPrice]) Values (0, ?, '2025-01-10', '1001', ?, ?, "
                       "?, ?, ?, 9000)",
                       {deal, 9.9 + pick(0, 10), QString::number(term), QString::number(payment),
                        frequencies[a % 4], a % 5 == 0 ? 500.0 : 0.0});
        db.execute("Insert Into [BHPH_Accounts] ([Deal#]) Values (?)", {deal});
        for (int k = 1; k <= term; ++k) {
            const QDate due = QDate(2025, 2, 10).addMonths(k - 1);
            const double interest = 10.0 + (term - k) * 3;
            const int how = pick(0, 9);
            QVariant received;
            double principal = 0, paidInterest = 0, lates = 0;
            if (due < QDate(2026, 2, 1) && how < 7) {
                received = due.addDays(pick(-3, 30));
                principal = how == 6 ? (payment - interest) / 2 : payment - interest;
                paidInterest = interest;
                lates = how == 5 ? 15 : 0;
            }
            db.execute("Insert Into [BHPH_Payments] ([Deal#], [Pmt#], [Due Date], [Principal Due], [Interest Due], "
                       "[Received], [Principal], [Interest], [Late Fees], [Total Amount]) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {deal, k, due, payment - interest, interest, received, principal, paidInterest, lates,
                        principal + paidInterest + lates});
            if (how == 6 && received.isValid())
                db.execute("Insert Into [BHPH_Payments] ([Deal#], [Pmt#], [Due Date], [Received], [Principal], "
                           "[Total Amount]) Values (?, ?, ?, ?, ?, ?)",
                           {deal, k, due, received.toDate().addDays(9), (payment - interest) / 2, (payment - interest) / 2});
            if (how == 4 && received.isValid())
                db.execute("Insert Into [BHPH_Payments] ([Deal#], [Pmt#], [Due Date], [Received], [Adjustments], "
                           "[Total Amount]) Values (?, 0, ?, ?, 12.5, 12.5)",
                           {deal, due, received});
        }
        for (int k = 0; k < pick(0, 3); ++k)
            db.execute("Insert Into [BHPH_Adjusts] ([Deal#], [Type], [Date], [Amount]) Values (?, ?, '2025-06-01', ?)",
                       {deal, k % 2, 20.0 + k});
    }
    t.commit();
}

TEST_F(AccountsEnv, RefreshingAllAccountsGivesEachAccountsOwnFigures)
{
    makeBook(*main, 60);
    lm::SaveSetting(lmbas::AppName, "Defaults", "Late1", "5");
    QProgressBar bar;
    QList<int> values;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { values << v; });
    prompts.answer(lm::vbOK);
    info()->Save_AllAccountData(true, &bar);
    EXPECT_EQ(prompts.last().text, "All In-House accounts have been refreshed!");
    EXPECT_EQ(prompts.last().title, "Done");
    EXPECT_FALSE(bar.isVisible());
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 100);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    // Account by account, what the one-account routine computes is what the
    // refresh stored.
    const lm::QueryResult rows = main->query("Select * From [BHPH_Accounts] Order By rowid");
    ASSERT_EQ(rows.rows.size(), 61u);
    int checked = 0;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const int deal = rows.value(i, "Deal#").toInt();
        SCOPED_TRACE(deal);
        const QString before = accountTables();
        accounts::AccountRecord saved = AccountData;
        ASSERT_TRUE(accounts::SaveAccount(main, deal, 0, accounts::CurrentRules(), saved));
        EXPECT_EQ(accountTables(), before) << "the refresh stored other figures";
        ++checked;
    }
    EXPECT_EQ(checked, 61);
    // And the figures in memory agree with the one-account arithmetic.
    for (const auto& [deal, figures] : accounts::ComputeAllAccounts(main, 0, accounts::CurrentRules())) {
        info()->Get_AccountData(QString::number(deal), Currency(),
                                Currency::fromVariant(main->scalar("Select [TaxRate2] From [DealInfo] Where [Deal_Number] = ?", {deal})),
                                main->scalar("Select [Payment] From [DealInfo] Where [Deal_Number] = ?", {deal}).toDouble(),
                                main->scalar("Select [Term] From [DealInfo] Where [Deal_Number] = ?", {deal}).toDouble());
        accounts::AccountRecord expected = figures;
        expected.PayPeriods = AccountData.PayPeriods;
        expected.NewPrin = AccountData.NewPrin;
        expected.AccruedInt = AccountData.AccruedInt;
        if (main->scalar("Select Count(*) From [DealInfo] Where [Deal_Number] = ?", {deal}).toInt() == 0)
            continue; // without a deal the caller's balloon, payment and term are those passed in
        EXPECT_TRUE(AccountData == expected) << deal;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(AccountsEnv, RefreshWithNoAccountsShowsNothing)
{
    main->execute("Delete From [BHPH_Accounts]");
    QProgressBar bar;
    info()->Save_AllAccountData(true, &bar); // no message scripted: none may show
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(AccountsEnv, DateOfTheLastRefresh)
{
    main->execute("Delete From [Security]");
    EXPECT_EQ(info()->LastBHPHRefresh(), QDate(2026, 3, 14));
    EXPECT_EQ(main->scalar("Select [Modified] From [Security]").toString(), "2026-03-14");
    info()->SaveBHPHRefresh();
    EXPECT_EQ(info()->LastBHPHRefresh(), QDate(2026, 3, 15));
    EXPECT_EQ(main->scalar("Select Count(*) From [Security]").toInt(), 1);
}

TEST_F(AccountsEnv, ScheduleRowsFromTheAmortizationAndMarkingThemPaid)
{
    auto amort = lm::Database::open(folder.amortDb());
    info()->CreatePmtSchedule("903"); // no lines: nothing added
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Payments] Where [Deal#] = 903").toInt(), 0);
    amort->execute("Insert Into [Amort] ([Deal_ID], [PmtNo], [DueDate], [Principal], [Interest]) Values "
                   "(903, 1, '2026-04-01', 250, 40), (903, 2, '2026-05-01', 255, 35), (904, 1, '2026-04-01', 1, 1)");
    info()->CreatePmtSchedule("903");
    EXPECT_EQ(main->scalar("Select Group_Concat([Pmt#] || ':' || [Due Date] || ':' || [Principal Due] || ':' || "
                           "[Interest Due] || ':' || [Total Amount], ' ') From [BHPH_Payments] Where [Deal#] = 903")
                  .toString(),
              "1:2026-04-01:250:40:0 2:2026-05-01:255:35:0");
    info()->CreatePmtSchedule("903");
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Payments] Where [Deal#] = 903").toInt(), 4);

    info()->Payment_Reg("903", "1", false);
    EXPECT_EQ(main->scalar("Select [Received] || ':' || [Principal] || ':' || [Interest] || ':' || [Total Amount] || "
                           "':' || [Late Fees] || ':' || [Adjustments] From [BHPH_Payments] Where [Deal#] = 903 "
                           "Order By rowid Limit 1")
                  .toString(),
              "2026-04-01:250:40:290:0:0");
    info()->Payment_Delete("903", "1", false);
    EXPECT_EQ(main->scalar("Select Coalesce([Received], 'none') || ':' || [Principal Due] || ':' || [Total Amount] "
                           "From [BHPH_Payments] Where [Deal#] = 903 Order By rowid Limit 1")
                  .toString(),
              "none:250:0");
    const QString before = accountTables();
    info()->Payment_Reg("903", "9", false); // no such installment: a beep, nothing written
    EXPECT_EQ(accountTables(), before);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(AccountsEnv, RepossessedVehicleGoesBackIntoStock)
{
    auto sys = lm::Database::open(folder.sysDb());
    EXPECT_TRUE(info()->Repo_Add("1001", "R1001", QDate(2026, 3, 15), "1", "SMITH", "512"));
    const lm::QueryResult car = main->query(
        "Select [InventType], [StkDate], [Options], [VIN] From [Inventory] Where [Co_Link] = 0 And [StkNum] = 'R1001'");
    ASSERT_EQ(car.rows.size(), 1u);
    EXPECT_EQ(car.value(0, "InventType").toInt(), 1);
    EXPECT_EQ(car.value(0, "StkDate").toString(), "2026-03-15");
    EXPECT_EQ(car.value(0, "Options").toString(), "REPO - SMITH [SEE DEAL# 512]");
    EXPECT_EQ(car.value(0, "VIN"),
              main->scalar("Select [VIN] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1001'"));
    EXPECT_EQ(main->scalar("Select Count(*) From [Inventory] Where [StkNum] = '1001'").toInt(), 1); // the sold row stays

    // A stock number the company does not have: false, and the DMV record of
    // the new number is still written.
    EXPECT_FALSE(info()->Repo_Add("NOPE", "R2", QDate(2026, 3, 15), "1", "SMITH", "512"));
    EXPECT_EQ(sys->scalar("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = 'R2'").toInt(), 1);

    // A write that fails is no success.
    main->execute("Create Trigger fail_here Before Insert On [Inventory] Begin Select Raise(Abort, 'disk gone'); End");
    EXPECT_FALSE(info()->Repo_Add("1002", "R1002", QDate(2026, 3, 15), "2", "BAKER", "2"));
    EXPECT_EQ(main->scalar("Select Count(*) From [Inventory] Where [StkNum] = 'R1002'").toInt(), 0);
    main->execute("Drop Trigger fail_here");

    info()->Change_StkDate("R1001", QDate(2026, 4, 1));
    EXPECT_EQ(main->scalar("Select [StkDate] From [Inventory] Where [StkNum] = 'R1001'").toString(), "2026-04-01");
}

TEST_F(AccountsEnv, PeopleAndVehicleOfTheDeal)
{
    main->execute("Update [DealInfo] Set [Rep1_ID] = 2, [CoBuyer_ID] = 4 Where [Deal_Number] = 900");
    EXPECT_EQ(info()->GetDealRep("900", 1), "2");
    EXPECT_EQ(info()->GetDealRep("900", 4), "0");
    EXPECT_EQ(info()->GetDealBuyer("900", 2), "4");
    EXPECT_EQ(info()->GetDealBuyer("999", 1), "0");
    EXPECT_EQ(info()->GetRepName("999"), "N/A");
    main->execute("Insert Into [Customers] ([Cust_ID], [Co_Link], [FirstName], [MiddleName], [Last/CoName], [City]) "
                  "Values (777, 0, 'ANN', '', 'LEE', ' AUSTIN ')");
    EXPECT_EQ(info()->ExtractCustomerInfo("777", 0), "ANN  LEE");
    EXPECT_EQ(info()->ExtractCustomerInfo("777", 6), "AUSTIN");
    EXPECT_EQ(info()->ExtractCustomerInfo("777", 11), "");
    EXPECT_EQ(info()->ExtractCustomerInfo("778", 1), "");
    EXPECT_EQ(info()->ExtractVehicleInfo("NOPE", 0), "");
    EXPECT_FALSE(info()->ExtractVehicleInfo("1001", 3).isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
