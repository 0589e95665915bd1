// The payoff calculator and the posting page, worked through their controls
// on the account of deal 900 (accounts_env.h).
#include "accounts/payoff.h"
#include "accounts/pmtsdue.h"
#include "accounts_env.h"
#include "screenshot.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QEnterEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

namespace {

using acctest::AccountsEnv;
using lm::Currency;

TEST(PayoffArithmetic, DailyInterestToTheDate)
{
    accounts::AccountRecord a;
    a.PrinOwed = Currency(1000);
    a.DailyInt = Currency::fromDouble(0.49);
    a.LastPmtDate = QDate(2026, 3, 5);
    accounts::PayoffBoxes b{"", "25.00", "0.00", ""};
    accounts::UpdatePayoff(b, a, QDate(2026, 3, 15));
    EXPECT_EQ(b.labPO, "1004.90");
    EXPECT_EQ(b.labTotPO, "1029.90");
    EXPECT_EQ(accounts::CalculatedPayoff(a, QDate(2026, 3, 5)), "1000.00");
    EXPECT_EQ(accounts::CalculatedPayoff(a, QDate(2026, 3, 1)), "998.04");
    EXPECT_EQ(accounts::CalculatedPayoff(a, QDate()), "");
}

// The payoff date typed whole, however the box was entered. Deal 900 owes
// 515.00 of principal since its last payment on 02/01/2026, at 0.25 a day;
// 25.00 of late fees and 30.00 of adjustments come on top.
TEST_F(AccountsEnv, PayoffCalculatorFollowsTheDateScreenshot)
{
    info()->Get_AccountData("900", Currency(), Currency(), 300, 4);
    auto* po = lm::Form<frmPO>();
    // What the account editor copies in.
    po->labPO->setText("525.50");
    po->labUnpaidLate->setText("25.00");
    po->labUnpaidAdjust->setText("30.00");
    po->labTotPO->setText("580.50");
    po->show();
    po->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(po));
    EXPECT_EQ(po->SSDateCombo1->text(), "03/15/2026"); // today

    auto* edit = po->SSDateCombo1->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    const auto clickAt = [&](int character) {
        const int x = character < 0 ? edit->width() - 2
                                    : edit->fontMetrics().horizontalAdvance(edit->text().left(character)) + 3;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    };
    const struct {
        const char* how;
        std::function<void()> enter;
        const char* typed;
        const char* shown;
        const char* payoff;
        const char* total;
        int beeps = 0;
    } cases[] = {
        // 334 days: 83.50 of interest.
        {"click right of the date", [&] { clickAt(-1); }, "01012027", "01/01/2027", "598.50", "653.50"},
        // 52 days: 13.00.
        {"click on the day", [&] { clickAt(4); }, "03/25/2026", "03/25/2026", "528.00", "583.00"},
        {"Tab", [&] { QTest::keyClick(po->SSCommand1, Qt::Key_Tab); }, "02012026", "02/01/2026", "515.00", "570.00"},
        // 17 days before the last payment: 4.25 less.
        {"Ctrl+A",
         [&] {
             clickAt(1);
             QApplication::processEvents(); // the click's own selection made
             QTest::keyClick(po->SSDateCombo1, Qt::Key_End);
             QTest::keyClick(po->SSDateCombo1, Qt::Key_A, Qt::ControlModifier);
         },
         "01/15/2026", "01/15/2026", "510.75", "565.75"},
        // 333 days: 83.25.
        {"click on the month", [&] { clickAt(1); }, "12312026", "12/31/2026", "598.25", "653.25"},
        // No 30th of February: a beep, and the box keeps the date it had.
        {"click on the year", [&] { clickAt(8); }, "02302026", "12/31/2026", "598.25", "653.25", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        po->SSCommand1->setFocus();
        QApplication::processEvents();
        c.enter();
        QApplication::processEvents();
        ASSERT_TRUE(po->SSDateCombo1->hasFocus());
        const int beeps = prompts.beeps();
        QTest::keyClicks(po->SSDateCombo1, c.typed);
        EXPECT_EQ(po->SSDateCombo1->text(), c.shown);
        EXPECT_EQ(prompts.beeps() - beeps, c.beeps);
        EXPECT_EQ(po->labPO->text(), c.payoff);
        EXPECT_EQ(po->labTotPO->text(), c.total);
    }

    po->SSDateCombo1->setDate(QDate(2026, 3, 25));
    po->SSDateCombo1->clearFocus(); // pictured as before, with no box being typed in
    lm::test::SaveScreenshot(po, "payoff");
    po->SSCommand1->click();
    EXPECT_FALSE(lm::IsLoaded<frmPO>());
}

TEST_F(AccountsEnv, PostingPageListsSpreadsAndRecords)
{
    accounts::PostPaymentsPage page;
    page.Update_Account(900);
    ASSERT_EQ(page.dbgPost->rowCount(), 1);
    EXPECT_EQ(page.dbgPost->item(0, 1)->text(), "3");
    EXPECT_EQ(page.labTotDue->text(), "355.00");
    EXPECT_EQ(page.labLastPmt->text(), "02/01/2026");
    EXPECT_EQ(page.labPmt->text(), "300.00");
    EXPECT_EQ(page.txtAmtRcvd->text(), "355.00");

    // Clicking the grid without an amount is refused.
    page.txtAmtRcvd->setText("0");
    prompts.answer(lm::vbOK);
    emit page.dbgPost->cellClicked(0, 0);
    EXPECT_EQ(prompts.last().text, "You must specify an amount received!");

    page.txtAmtRcvd->setText("355");
    page.txtAmtRcvd_LostFocus();
    EXPECT_EQ(page.txtAmtRcvd->text(), "355.00");
    EXPECT_EQ(page.dbgPost->item(0, 0)->text(), "x");
    EXPECT_EQ(page.dbgPost->item(0, 8)->text(), "10.50");
    EXPECT_EQ(page.labUnapplied->text(), "0");
    EXPECT_EQ(page.dbgPost->item(0, 4)->background().color(), QColor(Qt::white));
    EXPECT_EQ(page.dbgPost->item(0, 7)->background().color(), QColor(Qt::cyan));

    // Typing principal keeps the split whole.
    page.dbgPost->item(0, 7)->setText("200");
    EXPECT_EQ(page.dbgPost->item(0, 8)->text(), "100.00");

    // A user without the in-house right cannot post.
    lmbas::SecurityOn = -1;
    prompts.answer(lm::vbOK);
    page.Command1->click();
    EXPECT_EQ(main->scalar("Select [Total Amount] From [BHPH_Payments] Where [Deal#] = 900 And [Pmt#] = 3").toDouble(), 0.0);
    lmbas::CurrentUser.InHouse = 1;
    page.Command1->click();
    EXPECT_EQ(main->scalar("Select [Principal] || '/' || [Interest] From [BHPH_Payments] Where [Deal#] = 900 And "
                           "[Pmt#] = 3")
                  .toString(),
              "200/100");
    // The page comes back for the next payment: #4 is next.
    ASSERT_EQ(page.dbgPost->rowCount(), 1);
    EXPECT_EQ(page.dbgPost->item(0, 1)->text(), "4");
    EXPECT_EQ(page.labLastPmt->text(), "03/15/2026");

    // "Show All Pmts" hides the apply columns and locks the grid.
    page.chkShowAll->click();
    EXPECT_TRUE(page.dbgPost->isColumnHidden(0));
    EXPECT_FALSE(page.dbgPost->item(0, 4)->flags() & Qt::ItemIsEditable);
    page.chkPayoff->click();
    EXPECT_FALSE(page.chkShowAll->isChecked());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(AccountsEnv, MouseOverTheGridButtonsAndAPickedDateMoveTheFocus)
{
    accounts::PostPaymentsPage page;
    page.Update_Account(900);
    page.show();
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(page.Command4, &enter);
    EXPECT_EQ(page.focusWidget(), page.Command4);
    QApplication::sendEvent(page.Command1, &enter);
    EXPECT_EQ(page.focusWidget(), page.Command1);

    // Closing the calendar on the date it dropped with stays; another date moves on to the amount.
    QCalendarWidget* calendar = page.dteRcvd->calendarWidget();
    QShowEvent dropped;
    QApplication::sendEvent(calendar, &dropped);
    emit calendar->clicked(page.dteRcvd->date());
    QApplication::processEvents();
    EXPECT_EQ(page.focusWidget(), page.Command1);
    emit calendar->clicked(page.dteRcvd->date().addDays(1));
    QApplication::processEvents();
    EXPECT_EQ(page.focusWidget(), page.txtAmtRcvd);
}

TEST_F(AccountsEnv, ReceivedBeforeTheLastPaymentIsRefused)
{
    accounts::PostPaymentsPage page;
    page.Update_Account(900);
    page.dteRcvd->setDate(QDate(2026, 1, 20));
    prompts.answer(lm::vbOK);
    page.dteRcvd_LostFocus();
    EXPECT_EQ(prompts.last().title, "NOTICE");
    EXPECT_TRUE(prompts.last().text.endsWith("greater than 02/01/2026."));
    EXPECT_EQ(page.dteRcvd->date(), QDate(2026, 2, 1));
}

TEST_F(AccountsEnv, PaymentsDueScreenshot)
{
    pay(900, 3, "2026-03-09", 250, 50);
    main->execute("Update [BHPH_Payments] Set [Received] = '2026-01-09' Where [Deal#] = 900 And [Pmt#] = 1");
    clock.setNow(QDateTime(QDate(2026, 4, 20), QTime(10, 0)));
    main->execute("Update [DealInfo] Set [SellingPrice] = 16995 Where [Deal_Number] = 900");
    accounts::PostPaymentsPage page;
    page.resize(1000, 520);
    page.Update_Account(900);
    page.chkBreak->setChecked(true);
    page.txtAmtRcvd->setText("200");
    page.txtAmtRcvd_LostFocus();
    lm::test::SaveScreenshot(&page, "payments-due");
}

} // namespace
