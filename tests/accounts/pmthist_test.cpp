// The payment history page on the account of deal 900 (accounts_env.h):
// deleting entries, registering runs of installments, the days-late
// categories and the figures shown.
#include "accounts/history.h"
#include "accounts/pmthist.h"
#include "accounts_env.h"
#include "platform/basic.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QGroupBox>
#include <QToolButton>

namespace {

using acctest::AccountsEnv;
using lm::Currency;

TEST(HistoryTexts, QuestionsAndCategories)
{
    // The question texts are compared as exact strings, spacing included.
    EXPECT_EQ(accounts::DeleteThroughQuestion(3), "Delete payment entries (1 Through  3)?  Are you sure?");
    EXPECT_EQ(accounts::DeleteFollowingQuestion(5, 37), "Delete payment entries ( 5 Through  37)?  Are you sure?");
    EXPECT_EQ(accounts::MakeCurrentQuestion(6),
              "Auto-Register payment entries (1 Through  6)?  Are you sure?\r"
              "(Warning - this action will overwrite any existing payment entries)");
    // LastInstallment gives the term, or one past it when the second argument is nonzero: 36 with
    // 500 gives 37, 36 with zero gives 36.
    EXPECT_EQ(accounts::LastInstallment(36, Currency(500)), 37);
    EXPECT_EQ(accounts::LastInstallment(36, Currency()), 36);

    const struct {
        const char* answer;
        const char* expected;
    } cases[] = {{"", "14"}, {" 30 ", "30"}, {"abc", "0"}, {"10 DAYS", "10"}};
    for (const auto& c : cases)
        EXPECT_EQ(accounts::LateCategoryAnswer(c.answer, "14"), c.expected) << c.answer;
}

// The page is built fresh for each test and loaded with deal 900's account.
class HistoryPageTest : public AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        page = std::make_unique<accounts::HistoryPage>();
        page->Update_Account(900);
    }
    void TearDown() override
    {
        page.reset();
        AccountsEnv::TearDown();
    }
    // A payment row a posting added beside the schedule.
    void post(int k, const char* received, double principal, double interest, double lates = 0)
    {
        main->execute("Insert Into [BHPH_Payments] ([Deal#], [Pmt#], [Received], [Due Date], [Principal], [Interest], "
                      "[Late Fees], [Total Amount]) Values (900, ?, ?, ?, ?, ?, ?, ?)",
                      {k, received, QDate(2026, std::max(k, 1), 1), principal, interest, lates,
                       principal + interest + lates});
    }
    void select(int pmtNo, bool added = false)
    {
        // The page is reloaded first, so rows posted since the last load can be found.
        page->Update_Account(900);
        const auto& rows = page->rows();
        for (int r = 0; r < int(rows.size()); ++r)
            if (rows[std::size_t(r)].p.pmtNo == pmtNo && rows[std::size_t(r)].added() == added) {
                page->dbgPmts->setCurrentCell(r, 0);
                return;
            }
        ADD_FAILURE() << "no row " << pmtNo;
    }
    // Every row of the account: number, received, principal, interest, total.
    QStringList entries()
    {
        QStringList out;
        const lm::QueryResult r = main->query(
            "Select [Pmt#], Coalesce([Received], '-'), [Principal], [Interest], [Total Amount], [Principal Due] "
            "From [BHPH_Payments] Where [Deal#] = 900 Order By [Pmt#], rowid");
        for (const QVariantList& row : r.rows)
            out << QStringLiteral("%1 %2 %3/%4=%5%6")
                       .arg(row[0].toInt())
                       .arg(row[1].toString().left(10))
                       .arg(row[2].toDouble())
                       .arg(row[3].toDouble())
                       .arg(row[4].toDouble())
                       .arg(row[5].toDouble() == 0 ? " added" : "");
        return out;
    }

    std::unique_ptr<accounts::HistoryPage> page;
};

TEST_F(HistoryPageTest, ShowsTheRowsAndTheFigures)
{
    // Four installments, each shown in ten columns.
    ASSERT_EQ(page->dbgPmts->rowCount(), 4);
    ASSERT_EQ(page->dbgPmts->columnCount(), 10);
    EXPECT_EQ(page->dbgPmts->horizontalHeaderItem(4)->text(), "Received On");
    const QStringList second = {"2", "02/01/2026", "245.00", "55.00", "02/01/2026", "320.00",
                                "245.00", "55.00", "0.00", "20.00"};
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(page->dbgPmts->item(1, c)->text(), second[c]) << c;
    // Installment 3 is unpaid, so its Received On cell is empty.
    EXPECT_EQ(page->dbgPmts->item(2, 4)->text(), "");

    // Principal paid is 240 + 245 = 485, and 515 remains unpaid, 1000 in all.
    EXPECT_EQ(page->labCPrin->text(), "485.00");
    EXPECT_EQ(page->labUPrin->text(), "515.00");
    EXPECT_EQ(page->labCAdjust->text(), "20.00");
    EXPECT_EQ(page->labUnpaidAdjust->text(), "30.00");
    EXPECT_EQ(page->labUnpaidLate->text(), "25.00");
    EXPECT_EQ(page->labULate->text(), "25.00");
    EXPECT_EQ(lm::Val(page->labTotPO->text()), lm::Val(page->labPO->text()) + 55);
    EXPECT_EQ(page->labUTot->text(), page->labBalance->text());
    // Installment 3 was due on 1 March and is unpaid on the 15th: 14 days late.
    EXPECT_EQ(page->labLate(1)->text(), "14");
    // The three late categories read 0, 1 and 0: installment 3 falls in the second.
    EXPECT_EQ(page->labLate30->text() + page->labLate60->text() + page->labLate90->text(), "010");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(HistoryPageTest, DeleteCurrentEntryRemovesAPostingAndClearsAnInstallment)
{
    post(3, "2026-03-10", 100, 25);
    int changes = 0;
    // Counts accountChanged signals; only deletions that go ahead should emit one.
    QObject::connect(page.get(), &accounts::HistoryPage::accountChanged, [&changes] { ++changes; });

    select(3, true);
    // Answered No: the row stays, and five rows remain.
    prompts.answer(lm::vbNo);
    page->SSCommand3->click();
    EXPECT_EQ(prompts.last().text, "Delete this payment entry?  Are you sure?");
    EXPECT_EQ(prompts.last().title, "Delete Record");
    EXPECT_EQ(prompts.last().style, 36);
    EXPECT_EQ(entries().size(), 5);

    prompts.answer(lm::vbYes);
    page->SSCommand3->click();
    EXPECT_EQ(entries().size(), 4);

    // Deleting scheduled installment 2 clears its receipt and amounts, but the row keeps its due
    // date and principal due.
    select(2);
    prompts.answer(lm::vbYes);
    page->SSCommand3->click();
    EXPECT_EQ(entries(), QStringList({"1 2026-01-01 240/60=300", "2 - 0/0=0", "3 - 0/0=0", "4 - 0/0=0"}));
    EXPECT_EQ(main->scalar("Select [Due Date] || ' ' || [Principal Due] From [BHPH_Payments] Where [Deal#] = 900 "
                           "And [Pmt#] = 2")
                  .toString(),
              "2026-02-01 245");
    EXPECT_EQ(page->labCPrin->text(), "240.00");
    // Two signals, one for each Yes; the refused deletion sent none.
    EXPECT_EQ(changes, 2);
}

TEST_F(HistoryPageTest, DeleteRunsThroughAndFromTheSelectedInstallment)
{
    // A late-fee-only posting numbered 0, before any installment.
    post(0, "2026-01-20", 0, 0, 25); // late fees only
    post(3, "2026-03-10", 100, 25);
    select(3);
    prompts.answer(lm::vbYes);
    // mnuHDelete deletes from the first entry through the selected installment: the added rows go,
    // and installments 1 to 3 are cleared.
    page->mnuHDelete->trigger();
    EXPECT_EQ(prompts.last().text, "Delete payment entries (1 Through  3)?  Are you sure?");
    EXPECT_EQ(prompts.last().title, "Delete Records");
    EXPECT_EQ(entries(), QStringList({"1 - 0/0=0", "2 - 0/0=0", "3 - 0/0=0", "4 - 0/0=0"}));

    // With a balloon the run ends one past the term.
    main->execute("Update [DealInfo] Set [TaxRate2] = 500 Where [Deal_Number] = 900");
    pay(900, 2, "2026-02-01", 245, 55);
    pay(900, 4, "2026-04-01", 265, 35);
    select(2);
    prompts.answer(lm::vbYes);
    // mnuTDelete deletes from the selected installment through the last one, 2 through 5 here.
    page->mnuTDelete->trigger();
    EXPECT_EQ(prompts.last().text, "Delete payment entries ( 2 Through  5)?  Are you sure?");
    EXPECT_EQ(entries(), QStringList({"1 - 0/0=0", "2 - 0/0=0", "3 - 0/0=0", "4 - 0/0=0"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(HistoryPageTest, MakeCurrentOverwritesEarlierPartialPayments)
{
    // Installment 2 was paid in two parts, the first short of the principal,
    // with a late fee on the second.
    pay(900, 2, "2026-02-03", 100, 55);
    // Installment 2 gets a second, added part of 145 with a 10 late fee.
    post(2, "2026-02-10", 145, 0, 10);
    select(3);
    prompts.answer(lm::vbYes);
    // Make-current registers installments 1 through the selected 3 at their scheduled amounts,
    // replacing both parts of installment 2.
    page->mnuHMake->trigger();
    EXPECT_EQ(prompts.last().title, "Auto-Register Payments");
    EXPECT_EQ(entries(), QStringList({"1 2026-01-01 240/60=300", "2 2026-02-01 245/55=300",
                                      "3 2026-03-01 250/50=300", "4 - 0/0=0"}));
    // Principal paid: 240 + 245 + 250 = 735; the added row is gone, so four rows remain.
    EXPECT_EQ(page->labCPrin->text(), "735.00");
    EXPECT_EQ(page->dbgPmts->rowCount(), 4);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(HistoryPageTest, ChangesNeedTheRightAndTheAccountRow)
{
    const QStringList before = entries();
    select(2);
    // With security on and no in-house right, each menu action and the delete button end in Access
    // Denied.
    lmbas::SecurityOn = -1;
    for (QAction* action : {page->mnuHDelete, page->mnuTDelete, page->mnuHMake}) {
        prompts.answer(lm::vbOK);
        action->trigger();
        EXPECT_EQ(prompts.last().title, "Access Denied");
    }
    prompts.answer(lm::vbOK);
    page->SSCommand3->click();
    lmbas::CurrentUser.InHouse = 1;
    // The account deleted on another workstation: told, not only beeped at.
    main->execute("Delete From [BHPH_Accounts] Where [Deal#] = 900");
    const qsizetype told = prompts.shown().size();
    // Two OKs are queued, one for each of the two notices.
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    page->SSCommand3->click();
    page->mnuHMake->trigger();
    ASSERT_EQ(prompts.shown().size(), told + 2);
    EXPECT_EQ(prompts.last().text, "This account was deleted on another workstation. Your changes to it could not be saved.");
    EXPECT_EQ(entries(), before);
}

TEST_F(HistoryPageTest, ChangingACategoryRecountsAndIsKept)
{
    // Installment 3 is 14 days late: in the second category until it starts later.
    prompts.input("15");
    page->labLate_Click(1);
    EXPECT_EQ(prompts.last().title, "Category Change");
    EXPECT_EQ(prompts.last().defaultText, "14");
    EXPECT_EQ(page->labLate(1)->text(), "15");
    EXPECT_EQ(lm::GetSetting(lmbas::AppName, "Defaults", "Late2"), "15");
    EXPECT_EQ(page->labLate30->text() + page->labLate60->text() + page->labLate90->text(), "100");
    // An empty answer keeps the default, so the third category shows 21.
    prompts.input("");
    page->labLate_Click(2);
    EXPECT_EQ(page->labLate(2)->text(), "21");
    // "abc" is read as 0 and stored as the third category's start.
    prompts.input("abc");
    page->labLate_Click(2);
    EXPECT_EQ(lm::GetSetting(lmbas::AppName, "Defaults", "Late3"), "0");
    // Every installment due by today now counts in the third category, paid on time or not.
    EXPECT_EQ(page->labLate30->text() + page->labLate60->text() + page->labLate90->text(), "003");
}

TEST_F(HistoryPageTest, PayoffCalculatorRefusesAPaidAccount)
{
    // Installments 3 and 4 are marked paid exactly as due, and the adjustments are removed, so the
    // balance comes to 0.00.
    for (int k = 3; k <= 4; ++k)
        main->execute("Update [BHPH_Payments] Set [Received] = [Due Date], [Principal] = [Principal Due], "
                      "[Interest] = [Interest Due], [Total Amount] = [Principal Due] + [Interest Due] Where [Deal#] = 900 And [Pmt#] = ?",
                      {k});
    main->execute("Delete From [BHPH_Adjusts]");
    main->execute("Update [BHPH_Payments] Set [Adjustments] = 0");
    page->Update_Account(900);
    ASSERT_EQ(page->labBalance->text(), "0.00");
    prompts.answer(lm::vbOK);
    // Image1 opens the payoff calculator, which refuses with a notice and a single beep.
    page->Image1->click();
    EXPECT_EQ(prompts.last().text, "This account is already paid in full!");
    EXPECT_EQ(prompts.last().title, "Notice");
    EXPECT_EQ(prompts.beeps(), 1);
}

TEST_F(HistoryPageTest, DisplayOptionsFollowTheirSettings)
{
    // More details starts checked, with the details frame shown.
    EXPECT_TRUE(page->chkMore->isChecked());
    EXPECT_FALSE(page->fraDetails->isHidden());
    page->chkMore->click();
    EXPECT_TRUE(page->fraDetails->isHidden());
    page->chkSplitter->click();
    // SaveSettings stores the two unchecked boxes, and a new page reads them back unchecked.
    page->SaveSettings();
    accounts::HistoryPage again;
    EXPECT_FALSE(again.chkMore->isChecked());
    EXPECT_FALSE(again.chkSplitter->isChecked());
}

// The columns the splitter keeps in view are the grid's: drawn the same, and
// the right button there opens the history menu on that row.
TEST_F(HistoryPageTest, FrozenColumnsAreTheGridsOwn)
{
    page->resize(640, 560);
    page->show();
    // dbgSplit is the grid's child view that keeps the frozen columns in sight.
    auto* split = page->dbgPmts->findChild<QTableView*>("dbgSplit");
    ASSERT_TRUE(split && split->isVisible());
    page->dbgPmts->setCurrentCell(0, 5);
    // A cell's pixels, short of the split line drawn over the last frozen column's right edge.
    const auto picture = [](QTableView* view, const QModelIndex& index) {
        return view->viewport()->grab(view->visualRect(index).adjusted(0, 0, -4, 0)).toImage().convertToFormat(
            QImage::Format_RGB32);
    };
    // Row 2 of the first four columns must look the same in both views, pixel for pixel.
    for (int c = 0; c < 4; ++c) {
        const QModelIndex cell = split->model()->index(2, c);
        EXPECT_EQ(picture(split, cell), picture(page->dbgPmts, cell))
            << c;
    }
    const QPoint at = split->visualRect(split->model()->index(2, 1)).center();
    // A right-button event at row 2, column 1 of the frozen view makes row 2 current in the grid
    // and opens the history menu.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, split->viewport()->mapToGlobal(at));
    QApplication::sendEvent(split->viewport(), &menu);
    EXPECT_EQ(page->dbgPmts->currentRow(), 2);
    EXPECT_TRUE(page->mnuHistory->isVisible());
    // Hidden so the menu does not stay open after the test.
    page->mnuHistory->hide();
}

TEST_F(HistoryPageTest, PaymentHistoryScreenshot)
{
    // One added posting, so the screenshot shows an added row beside the schedule.
    post(3, "2026-03-10", 100, 25);
    page->resize(1000, 560);
    page->Update_Account(900);
    lm::test::SaveScreenshot(page.get(), "bhph-history");
}

} // namespace
