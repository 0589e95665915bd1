// Payments due, the spread of a payment over them and its posting, on the
// account of deal 900 (accounts_env.h): installments #1 and #2 paid, #3 due
// 3/1 and #4 due 4/1 open, 515.00 principal owed at 0.25 a day since the
// last payment on 2/1, 30.00 of adjustments and 25.00 of late fees owed.
#include "accounts/accountsave.h"
#include "accounts/posting.h"
#include "accounts_env.h"

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace accounts;
using namespace accounts::post;

class Posting : public acctest::AccountsEnv {
protected:
    // The tab as the account editor shows it for the date received.
    void load(const QString& received, bool showAll = false)
    {
        const AccountRules rules = CurrentRules();
        const AccountRows rows = ReadAccountRows(main, 900, 0);
        acct.data = ComputeAccount(rows, Currency(), Currency(300), 4, rules);
        acct.payments = rows.payments;
        acct.today = rules.today;
        acct.basis = ReadPostingBasis(*main, 900);
        tab = PostingTab();
        tab.labPayment = "300.00";
        tab.labTerm = "4";
        tab.labBalloon = "0.00";
        tab.labAdjusts = lm::Format(acct.data.AdjustOwed, "#######0.00");
        tab.labLateFees = lm::Format(acct.data.LatesOwed, "#######0.00");
        tab.labLastPmt = acct.data.LastPmtDate.toString("MM/dd/yyyy");
        tab.dteRcvd = received;
        tab.chkShowAll = showAll;
        GetPmtsDue(tab, acct);
    }
    // The amount typed and the box left: the grid cleared, then spread.
    void enterAmount(const QString& amount)
    {
        ClearAllRows(tab, acct);
        tab.txtAmtRcvd = amount;
        tab.labUnapplied = PaymentTotal(tab, 4).toText();
        AutoApply(tab, acct);
    }
    QString rowText(int r) const
    {
        QStringList cells;
        for (const QString& c : tab.dbgPost.at(std::size_t(r)))
            cells << c;
        return cells.join('|');
    }
    QString payments()
    {
        return main
            ->scalar("Select Group_Concat([Pmt#] || ':' || Coalesce([Received], '-') || ':' || [Due Date] || ':' || "
                     "[Total Amount] || ':' || [Principal] || ':' || [Interest] || ':' || [Late Fees] || ':' || "
                     "[Adjustments], ' ') From (Select * From [BHPH_Payments] Where [Deal#] = 900 Order By rowid)")
            .toString();
    }

    PostingTab tab;
    PostingAccount acct;
};

TEST_F(Posting, InstallmentsDueAsOfTheDateReceived)
{
    struct Case {
        const char* received;
        bool showAll;
        QStringList rows; // Pmt#|Due Date|Balance
        const char *prinIntDue, *totalDue, *amount;
        bool editable;
    };
    const Case cases[] = {
        // #3 alone; 300 + 30 adjustments + 25 late fees.
        {"03/15/2026", false, {"3|03/01/2026|300.00"}, "300.00", "355.00", "355.00", true},
        // Before #3 falls due: the next installment all the same.
        {"02/15/2026", false, {"3|03/01/2026|300.00"}, "300.00", "355.00", "355.00", true},
        // The last installment clears the principal and 63 days of interest
        // (15.75) less what #3 takes: 515 + 15.75 - 300 = 230.75; the payoff
        // as of the date is the same 530.75.
        {"04/05/2026", false, {"3|03/01/2026|300.00", "4|04/01/2026|230.75"}, "530.75", "585.75", "585.75", true},
        // Every unpaid installment whatever its date; read-only.
        {"02/15/2026", true, {"3|03/01/2026|300.00", "4|04/01/2026|218.50"}, "518.50", "573.50", "573.50", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.received) + (c.showAll ? " all" : ""));
        load(c.received, c.showAll);
        QStringList rows;
        for (const PostRow& r : tab.dbgPost)
            rows << r[PmtNo] + '|' + r[DueDate] + '|' + r[Balance];
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(tab.labPrinIntDue, c.prinIntDue);
        EXPECT_EQ(tab.labTotDue, c.totalDue);
        EXPECT_EQ(tab.txtAmtRcvd, c.amount);
        EXPECT_EQ(tab.gridEditable, c.editable);
        EXPECT_EQ(tab.applyColumnsHidden, c.showAll);
    }
}

TEST_F(Posting, PartPaymentsPaidInstallmentsAndThePayoffRow)
{
    // 100.00 more on #3 in a second row: #3 is listed once, with 200.00 left.
    main->execute("Insert Into [BHPH_Payments] ([Deal#], [Pmt#], [Received], [Due Date], [Principal], [Total Amount]) "
                  "Values (900, 3, '2026-03-05', '2026-03-01', 100, 100)");
    // A row of fees only on #4's date ends the first pass but is not listed.
    main->execute("Insert Into [BHPH_Payments] ([Deal#], [Pmt#], [Received], [Due Date], [Late Fees], [Total Amount]) "
                  "Values (900, 0, '2026-03-05', '2026-04-01', 10, 10)");
    load("03/15/2026");
    ASSERT_EQ(tab.dbgPost.size(), 1u);
    EXPECT_EQ(tab.dbgPost[0][Balance], "200.00");

    // Fees posted on an installment's row do not pay the installment.
    main->execute("Update [BHPH_Payments] Set [Principal] = 50, [Late Fees] = 250, [Total Amount] = 300 "
                  "Where [Deal#] = 900 And [Pmt#] = 3 And [Received] = '2026-03-05'");
    load("03/15/2026");
    ASSERT_EQ(tab.dbgPost.size(), 1u);
    EXPECT_EQ(tab.dbgPost[0][Balance], "250.00");

    // Every installment paid, principal left: one row of the term, dated today.
    main->execute("Delete From [BHPH_Payments] Where [Pmt#] = 0 Or [Received] = '2026-03-05'");
    pay(900, 3, "2026-03-01", 250, 50);
    pay(900, 4, "2026-03-10", 200, 100); // 65.00 of principal short
    load("03/15/2026");
    ASSERT_EQ(tab.dbgPost.size(), 1u);
    EXPECT_EQ(rowText(0), "...|4|03/15/2026|65|||||");
    EXPECT_EQ(tab.txtAmtRcvd, "65");
    EXPECT_EQ(tab.labUnapplied, "0.00");

    // Nothing owed: an empty grid and nothing due.
    pay(900, 4, "2026-03-10", 265, 100);
    main->execute("Delete From [BHPH_Adjusts]");
    load("03/15/2026");
    EXPECT_TRUE(tab.dbgPost.empty());
    EXPECT_EQ(tab.labPrinIntDue + tab.labTotDue + tab.txtAmtRcvd, "0.000.000.00");
}

TEST_F(Posting, TheAmountReceivedIsSpreadOverTheRows)
{
    struct Case {
        const char* amount;
        const char* row; // Apply|Pmt#|Due|Balance|Prin & Int|Adjusts|Lates|Principal|Interest
        const char* unapplied;
    };
    // Interest owed on 3/15: 42 days x 0.25 = 10.50.
    const Case cases[] = {
        {"355.00", "x|3|03/01/2026|300.00|300|30.00|25.00|289.50|10.50", "0"},
        {"100.00", "x|3|03/01/2026|300.00|100|0.00|0.00|89.50|10.50", "0"},
        {"5.00", "x|3|03/01/2026|300.00|5|0.00|0.00|0.00|5.00", "0"},
        {"400.00", "x|3|03/01/2026|300.00|345|30.00|25.00|334.50|10.50", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        load("03/15/2026");
        enterAmount(c.amount);
        EXPECT_EQ(rowText(0), c.row);
        EXPECT_EQ(tab.labUnapplied, c.unapplied);
    }

    // Two rows: the first installment whole, then the fees, then the next.
    load("04/05/2026");
    enterAmount("400.00");
    EXPECT_EQ(rowText(0), "x|3|03/01/2026|300.00|300|30.00|25.00|284.25|15.75");
    EXPECT_EQ(rowText(1), "x|4|04/01/2026|230.75|45|0.00|0.00|45.00|0.00");
    EXPECT_EQ(PaymentTotal(tab, 5), Currency(400));

    // The row button clears an applied row and gives its amount back; a
    // second press applies it again.
    ApplyRow(tab, acct, 0);
    EXPECT_EQ(tab.dbgPost[0][Apply], "...");
    EXPECT_EQ(tab.labUnapplied, "355");
    ApplyRow(tab, acct, 0);
    EXPECT_EQ(tab.dbgPost[0][Apply], "x");
    EXPECT_EQ(tab.labUnapplied, "0");

    // Principal typed by hand: the interest follows.
    tab.row = 0;
    tab.dbgPost[0][PrinInt] = "250.00";
    tab.dbgPost[0][Principal] = "100.00";
    SeeSaw(tab, Principal);
    EXPECT_EQ(tab.dbgPost[0][Interest], "150.00");
    tab.dbgPost[0][PrinInt] = "0";
    SeeSaw(tab, Interest);
    EXPECT_EQ(tab.dbgPost[0][Principal] + tab.dbgPost[0][Interest], "0.000.00");
}

TEST_F(Posting, OnePaymentOverPrincipalInterestAdjustmentsAndLateFees)
{
    load("03/15/2026");
    enterAmount("355.00");
    ASSERT_EQ(CheckPayment(tab), PostRefusal::None);
    EXPECT_EQ(WritePayment(main, 900, 0, tab, CurrentRules(), acct.basis), 1);
    // #3's own row is filled.
    EXPECT_EQ(payments(), "1:2026-01-01:2026-01-01:300:240:60:0:0 2:2026-02-01:2026-02-01:320:245:55:0:20 "
                          "3:2026-03-15:2026-03-01:355:289.5:10.5:25:30 4:-:2026-04-01:0:0:0:0:0");
    // The account's stored figures moved in the same write.
    EXPECT_EQ(stored(900, "PrinOwed").toDouble(), 225.5);
    EXPECT_EQ(stored(900, "AdjustOwed").toDouble(), 0.0);
    EXPECT_EQ(stored(900, "LatesOwed").toDouble(), 0.0);
    EXPECT_EQ(stored(900, "Balance").toDouble(), 225.5 + 74.5);
    EXPECT_EQ(stored(900, "LastPmtDate").toString(), "2026-03-15");

    // The screen then clears its grid and amount: pressing "Record Payment"
    // again on the same entry is refused and writes nothing.
    AfterPosting(tab, acct);
    const QString after = accountTables();
    EXPECT_EQ(CheckPayment(tab), PostRefusal::NoAmount);
    EXPECT_EQ(RefusalMessage(CheckPayment(tab), tab), "You must specify an amount received!");
    EXPECT_THROW(WritePayment(main, 900, 0, tab, CurrentRules(), acct.basis), lm::RuntimeError);
    EXPECT_EQ(accountTables(), after);

    // A second payment on the same installment is a row of its own; fees
    // alone are a row of installment 0 with the installment's due date.
    load("03/20/2026");
    ASSERT_EQ(tab.dbgPost.size(), 1u);
    EXPECT_EQ(tab.dbgPost[0][PmtNo], "4");
    ClearAllRows(tab, acct);
    tab.txtAmtRcvd = "12.00";
    tab.labUnapplied = "0";
    tab.labAdjusts = "12.00";
    tab.dbgPost[0][Adjusts] = "12.00";
    ASSERT_EQ(CheckPayment(tab), PostRefusal::None);
    WritePayment(main, 900, 0, tab, CurrentRules(), acct.basis);
    EXPECT_TRUE(payments().endsWith("4:-:2026-04-01:0:0:0:0:0 0:2026-03-20:2026-04-01:12:0:0:0:12"));
}

TEST_F(Posting, PaymentsThatCannotBePostedAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* what;
        std::function<void(PostingTab&)> change;
        PostRefusal refusal;
        const char* messageStart;
    };
    const Case cases[] = {
        {"unapplied left", [](PostingTab& t) { t.dbgPost[0][PrinInt] = "290"; t.labUnapplied = "10"; },
         PostRefusal::Unapplied, "The unapplied amount must be equal to zero!"},
        {"unapplied negative", [](PostingTab& t) { t.labUnapplied = "-1"; }, PostRefusal::Unapplied,
         "The unapplied amount must be equal to zero!"},
        {"late fees above owed", [](PostingTab& t) { t.dbgPost[0][Lates] = "26"; t.dbgPost[0][Adjusts] = "29"; },
         PostRefusal::LatesTooHigh, "The applied late fees cannot exceed"},
        {"adjustments above owed", [](PostingTab& t) { t.dbgPost[0][Adjusts] = "31"; t.dbgPost[0][PrinInt] = "299"; },
         PostRefusal::AdjustsTooHigh, "The applied adjustments cannot exceed"},
        {"no date", [](PostingTab& t) { t.dteRcvd = "13/45/2026"; }, PostRefusal::BadDate,
         "The date received is not a valid date!"},
        {"before the last payment", [](PostingTab& t) { t.dteRcvd = "01/31/2026"; }, PostRefusal::DateBeforeLast,
         "All payments must be posted in order"},
        // Principal and interest left unsplit: nothing would be written.
        {"nothing applied",
         [](PostingTab& t) {
             t.dbgPost[0][Principal] = t.dbgPost[0][Interest] = t.dbgPost[0][Adjusts] = t.dbgPost[0][Lates] = "0.00";
         },
         PostRefusal::NothingApplied, "Nothing of the amount received has been applied"},
    };
    const QString before = accountTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load("03/15/2026");
        enterAmount("355.00");
        c.change(tab);
        EXPECT_EQ(CheckPayment(tab), c.refusal);
        EXPECT_TRUE(RefusalMessage(c.refusal, tab).startsWith(c.messageStart))
            << RefusalMessage(c.refusal, tab).toStdString();
        EXPECT_THROW(WritePayment(main, 900, 0, tab, CurrentRules(), acct.basis), lm::RuntimeError);
        EXPECT_EQ(accountTables(), before);
    }
}

// A charge deleted after it was paid leaves its amount owed below zero: a
// payment that applies nothing to it is taken; any amount applied is refused.
TEST_F(Posting, FeesOwedBelowZeroRefuseOnlyWhatIsAppliedToThem)
{
    struct Case {
        const char *latesOwed, *adjustsOwed, *lates, *adjusts;
        PostRefusal refusal;
    };
    const Case cases[] = {
        {"-25.00", "30.00", "0.00", "0.00", PostRefusal::None},
        {"-25.00", "30.00", "0.01", "0.00", PostRefusal::LatesTooHigh},
        {"25.00", "-5.00", "0.00", "0.00", PostRefusal::None},
        {"25.00", "-5.00", "0.00", "0.01", PostRefusal::AdjustsTooHigh},
        {"25.00", "30.00", "25.01", "0.00", PostRefusal::LatesTooHigh},
        {"25.00", "30.00", "25.00", "30.00", PostRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latesOwed) + " " + c.adjustsOwed + " " + c.lates + " " + c.adjusts);
        load("03/15/2026");
        tab.labLateFees = c.latesOwed;
        tab.labAdjusts = c.adjustsOwed;
        enterAmount("300.00");
        PostRow& row = tab.dbgPost[0];
        row[Lates] = c.lates;
        row[Adjusts] = c.adjusts;
        tab.txtAmtRcvd = (Currency(300) + Currency::fromVal(c.lates) + Currency::fromVal(c.adjusts)).toText();
        tab.labUnapplied = PaymentTotal(tab, 4).toText();
        EXPECT_EQ(CheckPayment(tab), c.refusal);
    }
}

TEST_F(Posting, APosterKilledInTheMiddleLeavesTheAccountAsItWas)
{
    load("04/05/2026");
    enterAmount("585.75"); // both open installments, the adjustments and the late fees
    ASSERT_EQ(CheckPayment(tab), PostRefusal::None);
    const QString before = accountTables();
    const pid_t child = fork();
    if (child == 0) {
        // Killed when the account's figures are written, after both payment rows.
        sqlite3_create_function(
            main->handle(), "kill_here", 0, SQLITE_UTF8, nullptr,
            [](sqlite3_context*, int, sqlite3_value**) { std::raise(SIGKILL); }, nullptr, nullptr);
        main->execute("Create Temp Trigger kill_here After Update On main.[BHPH_Accounts] Begin Select kill_here(); End");
        WritePayment(main, 900, 0, tab, CurrentRules(), acct.basis);
        _exit(3); // never reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(accountTables(), before);
    EXPECT_EQ(WritePayment(main, 900, 0, tab, CurrentRules(), acct.basis), 2);
    EXPECT_EQ(stored(900, "Balance").toDouble(), 0.0);
}

} // namespace
