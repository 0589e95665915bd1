// Account Details open on two programs on one data folder, each its own
// process: the other program (this test executable started again, see
// otherprogram.h) deletes an adjustment the test's program shows and adds one
// to another account through its own Adjustments page, which SQLite may put
// at the freed place. The test's program then types a figure into the gone
// row as the user did; the rows of both accounts are read back from the file.
#include "accounts_env.h"
#include "gonerow.h"
#include "secondprogram.h"
#include "typing.h"

#include "accounts/adjusts.h"
#include "accounts/closure.h"
#include "accounts/pmtsdue.h"
#include "accounts/bhph_edit1.h"
#include "platform/clock.h"
#include "platform/forms.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace accounts;

frmBHPH_Edit* OpenAccount(int deal)
{
    auto* f = lm::Form<frmBHPH_Edit>();
    f->Set_CurrentDeal(QString::number(deal));
    f->show();
    QApplication::setActiveWindow(f);
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::Adjustments);
    QApplication::processEvents();
    return f;
}

int RowShowing(QTableWidget* grid, int column, const QString& text)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, column) && grid->item(r, column)->text() == text)
            return r;
    return -1;
}

// A cell of the grid typed over through its own editor and ended by Enter.
void TypeCell(QTableWidget* grid, int row, int column, const QString& keys)
{
    grid->setCurrentCell(row, column);
    const QModelIndex at = grid->model()->index(row, column);
    if (!grid->indexWidget(at))
        grid->editItem(grid->item(row, column));
    if (auto* box = qobject_cast<QLineEdit*>(grid->indexWidget(at))) {
        box->selectAll();
        QTest::keyClicks(box, keys);
        QTest::keyClick(box, Qt::Key_Return);
    }
    lmtest::SecondProgram::settle();
}

// The other workstation: account args[1]'s Adjustments (turn 1); the row
// described args[2] → Delete → Yes → Done; account args[3] → Adjustments →
// Add New, "A ROW", amount args[4] → Done (turn 2).
int OtherDeletesAndAddsAnAdjustment(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    lm::FakeClock clock;
    clock.setNow(QDateTime(QDate(2026, 3, 15), QTime(10, 5)));
    lm::setClock(&clock);
    lmbas::OptRateBasis = 365;
    if (!turns.next())
        return 1;
    frmBHPH_Edit* f = OpenAccount(turns.args.value(1).toInt());
    other.done();
    if (!turns.next())
        return 1;
    QTableWidget* grid = f->tabAdjusts->dbgAdjusts;
    const int row = RowShowing(grid, ADescription, turns.args.value(2));
    if (row < 0)
        turns.fail(QStringLiteral("no adjustment shows ") + turns.args.value(2));
    grid->setCurrentCell(row, AAmount);
    other.notices.answer(lm::vbYes); // Delete this adjustment record?
    lmtest::ClickOn(f->tabAdjusts->SSCommand2);
    lmtest::ClickOn(f->cmdDone);
    lmtest::SecondProgram::settle();
    f = OpenAccount(turns.args.value(3).toInt());
    lmtest::ClickOn(f->tabAdjusts->SSCommand1);
    grid = f->tabAdjusts->dbgAdjusts;
    const int added = grid->rowCount() - 1;
    TypeCell(grid, added, ADescription, QStringLiteral("a row"));
    TypeCell(grid, added, AAmount, turns.args.value(4));
    lmtest::ClickOn(f->cmdDone);
    other.done();
    lm::setClock(nullptr);
    return turns.next() ? 1 : 0;
}
const bool adjustRegistered = lmtest::RegisterOtherProgram("other-adjustment", &OtherDeletesAndAddsAnAdjustment);

// The other workstation pays account args[1] off: its Account Details, Post
// Payments, received args[2] (ISO, which is also its today), amount args[3]
// typed and left (which spreads it), Record Payment, Done.
int OtherPaysAnAccountOff(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    const QDate received = QDate::fromString(turns.args.value(2), Qt::ISODate);
    lm::FakeClock clock;
    clock.setNow(QDateTime(received, QTime(10, 5)));
    lm::setClock(&clock);
    lmbas::OptRateBasis = 365;
    if (!turns.next())
        return 1;
    frmBHPH_Edit* f = OpenAccount(turns.args.value(1).toInt());
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
    QApplication::processEvents();
    accounts::PostPaymentsPage* p = f->tabPost;
    p->dteRcvd->setDate(received);
    p->dteRcvd_LostFocus();
    p->txtAmtRcvd->setText(turns.args.value(3));
    p->txtAmtRcvd_LostFocus();
    p->Command1->click();
    turns.report(QStringLiteral("balance"), f->labBalance->text().trimmed());
    lmtest::ClickOn(f->cmdDone);
    other.done();
    lm::setClock(nullptr);
    return turns.next() ? 1 : 0;
}
const bool payOffRegistered = lmtest::RegisterOtherProgram("other-pay-off", &OtherPaysAnAccountOff);

class TwoAccountEditors : public acctest::AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        lmbas::InstallErrorPolicy();
        lm::setPrompter(&notices);
        addDeal(901, "Monthly");
        addSchedule(901);
    }
    void TearDown() override
    {
        notices.clear();
        AccountsEnv::TearDown();
    }

    lmtest::ModalBoxPrompter notices;
};

// Account 900 holds SERVICE 50 (row 1), LATE CHARGE 25 (row 2) and TITLE FEE
// 30 (row 3, the table's highest). Both programs show its Adjustments. The
// other deletes a row and adds "A ROW" 55.55 to account 901: deleting TITLE
// FEE frees place 3 and the new row takes it; deleting SERVICE frees place 1,
// which SQLite does not give out again (the new row is 4). The test's program
// double-clicks the gone row's Amount, Ctrl+A, 99.99 and leaves the cell by
// Enter, Tab or a click away: "Record Deleted" once, the grid read again
// without the row and no cell in edit, and neither account's rows changed.
// The same holds where the other adds "A ROW" to account 900 itself, with
// TITLE FEE's 30: it takes place 3, TITLE FEE's owner and figure, and only
// its date and description tell it from TITLE FEE.
// The user then goes on by the keys: into the grid, Down (from no cell, to
// the first row's Date), a date typed and Enter: it is stored in that row.
TEST_F(TwoAccountEditors, AFigureTypedOnAnAdjustmentTheOtherDeletedLandsInNoRow)
{
    const struct {
        const char* gone;
        const char* taker;  // the account the other adds a row to, and its amount
        const char* figure;
        QStringList ours;   // account 900's rows afterwards, by place
        QStringList theirs; // account 901's
        int first;          // the place of the first row the grid shows then
        int shown;          // the rows the grid shows then
    } cases[] = {
        {"TITLE FEE", "901", "55.55", {"1|50|SERVICE", "2|25|LATE CHARGE"}, {"3|55.55|A ROW"}, 1, 2},
        {"SERVICE", "901", "55.55", {"2|25|LATE CHARGE", "3|30|TITLE FEE"}, {"4|55.55|A ROW"}, 2, 2},
        {"TITLE FEE", "900", "30", {"1|50|SERVICE", "2|25|LATE CHARGE", "3|30|A ROW"}, {}, 1, 3},
    };
    for (const auto& c : cases) {
        for (const lmtest::RowLeaveCase& w : lmtest::RowLeaves()) {
            SCOPED_TRACE(std::string(c.gone) + " taken by " + c.taker + ", " + w.name);
            main->execute("Delete From [BHPH_Adjusts]");
            main->execute("Insert Into [BHPH_Adjusts] (rowid, [Deal#], [Type], [Date], [Amount], [Description]) Values "
                          "(1, 900, 0, '2026-01-15', 50, 'SERVICE'), (2, 900, 1, '2026-01-20', 25, 'LATE CHARGE'), "
                          "(3, 900, 0, '2026-02-10', 30, 'TITLE FEE')");
            notices.clear();
            QPointer<frmBHPH_Edit> f = OpenAccount(900);
            QTableWidget* grid = f->tabAdjusts->dbgAdjusts;
            const int row = RowShowing(grid, ADescription, QString::fromLatin1(c.gone));
            ASSERT_GE(row, 0);
            grid->setFocus();
            grid->setCurrentCell(row == 0 ? 1 : 0, ADate); // the user comes from another row

            lmtest::OtherProgram other("other-adjustment", {folder.path(), "900", c.gone, c.taker, c.figure});
            ASSERT_TRUE(other.turn()); // its Adjustments of account 900
            ASSERT_TRUE(other.turn()); // the row deleted, one added
            EXPECT_EQ(other.seen("titles"), "Delete Record");
            EXPECT_TRUE(other.end());
            ASSERT_EQ(adjusts(900), c.ours);
            ASSERT_EQ(adjusts(901), c.theirs);

            for (int i = 0; i < 3; ++i)
                notices.answer(lm::vbOK);
            ASSERT_TRUE(lmtest::TypeIntoShownRow(grid, row, AAmount, QStringLiteral("99.99"), w.leave));
            lmtest::ExpectToldGoneOnce(notices.shown());
            EXPECT_EQ(adjusts(900), c.ours);
            EXPECT_EQ(adjusts(901), c.theirs);
            ASSERT_TRUE(f);
            EXPECT_FALSE(lmtest::CellInEdit(grid));
            EXPECT_EQ(grid->rowCount(), c.shown);
            EXPECT_EQ(RowShowing(grid, ADescription, QString::fromLatin1(c.gone)), -1);

            grid->setFocus(Qt::TabFocusReason);
            QTest::keyClick(grid, Qt::Key_Down);
            EXPECT_EQ(grid->currentRow(), 0);
            EXPECT_EQ(grid->currentColumn(), int(ADate));
            const auto keys = [grid] { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; };
            for (const QChar digit : QStringLiteral("03012026"))
                QTest::keyClick(keys(), digit.toLatin1());
            QTest::keyClick(keys(), Qt::Key_Return);
            lmtest::SettleCells();
            EXPECT_EQ(main->scalar(QStringLiteral("Select [Date] From [BHPH_Adjusts] Where rowid = ?"), {c.first})
                          .toString()
                          .left(10),
                      QStringLiteral("2026-03-01"));
            EXPECT_EQ(notices.shown().size(), 1); // nothing more said
            EXPECT_EQ(adjusts(900), c.ours);
            lm::Unload(f);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            main->execute("Delete From [BHPH_Adjusts] Where [Deal#] = 901");
        }
    }
}

// As above, the cell brought to the gone row by the keys, as the user met
// it: the Description of a row above clicked, Tab to its Amount, then Down
// (onto TITLE FEE, the last row shown; onto LATE CHARGE, with TITLE FEE
// below it), Page Down or Ctrl+End (from SERVICE onto TITLE FEE), 77.77
// typed and Enter. "Record Deleted" once, no cell current, and the 77.77 in
// no row: neither the one left nor the one the reading put under the cell.
// Deleting LATE CHARGE frees place 2, which SQLite does not give out again.
// Clicked from another row, the page as it opened (its cell on SERVICE), the
// row clicked is LATE CHARGE and the gone one TITLE FEE, the last shown or,
// with DOC FEE 40 (place 4) below it, not: place 3 is then not given out
// again and the other's row is 5. Where the other adds to account 900 itself
// "A ROW" of TITLE FEE's 30, the new row takes place 3 under TITLE FEE's
// figure: only its date and description tell it from TITLE FEE. The user
// then types 99.99 and Enter, 12052026 and Enter before picking a cell:
// none of it reaches a row.
TEST_F(TwoAccountEditors, AFigureTypedAfterTheKeysTookTheCellToAnAdjustmentTheOtherDeletedLandsInNoRow)
{
    for (const lmtest::RowArriveCase& w : lmtest::RowArrivals()) {
        SCOPED_TRACE(w.name);
        const bool docFee = w.another && !w.last;
        const char* gone = w.last || w.another ? "TITLE FEE" : "LATE CHARGE";
        const char* from = w.another || (w.last && w.way == lmtest::RowArrive::TabDown) ? "LATE CHARGE" : "SERVICE";
        const QStringList ours = w.sameOwner ? QStringList{"1|50|SERVICE", "2|25|LATE CHARGE", "3|30|A ROW"}
                                 : docFee    ? QStringList{"1|50|SERVICE", "2|25|LATE CHARGE", "4|40|DOC FEE"}
                                 : w.last    ? QStringList{"1|50|SERVICE", "2|25|LATE CHARGE"}
                                             : QStringList{"1|50|SERVICE", "3|30|TITLE FEE"};
        const QStringList theirs = w.sameOwner ? QStringList{}
                                               : QStringList{docFee ? "5|55.55|A ROW" : w.last ? "3|55.55|A ROW" : "4|55.55|A ROW"};
        const char* taker = w.sameOwner ? "900" : "901";
        const char* figure = w.sameOwner ? "30" : "55.55";
        main->execute("Delete From [BHPH_Adjusts]");
        main->execute("Insert Into [BHPH_Adjusts] (rowid, [Deal#], [Type], [Date], [Amount], [Description]) Values "
                      "(1, 900, 0, '2026-01-15', 50, 'SERVICE'), (2, 900, 1, '2026-01-20', 25, 'LATE CHARGE'), "
                      "(3, 900, 0, '2026-02-10', 30, 'TITLE FEE')");
        if (docFee)
            main->execute("Insert Into [BHPH_Adjusts] (rowid, [Deal#], [Type], [Date], [Amount], [Description]) Values "
                          "(4, 900, 0, '2026-02-20', 40, 'DOC FEE')");
        notices.clear();
        QPointer<frmBHPH_Edit> f = OpenAccount(900);
        QTableWidget* grid = f->tabAdjusts->dbgAdjusts;
        const int row = RowShowing(grid, ADescription, QString::fromLatin1(from));
        ASSERT_GE(row, 0);
        if (w.another)
            ASSERT_EQ(grid->currentRow(), 0); // where the page put the cell
        else
            grid->setCurrentCell(row, ADate); // the user is on that row already

        lmtest::OtherProgram other("other-adjustment", {folder.path(), "900", gone, taker, figure});
        ASSERT_TRUE(other.turn()); // its Adjustments of account 900
        ASSERT_TRUE(other.turn()); // the row deleted, one added
        EXPECT_EQ(other.seen("titles"), "Delete Record");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(adjusts(900), ours);
        ASSERT_EQ(adjusts(901), theirs);

        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        lmtest::ArriveAndType(grid, row, AAmount, w.way, QStringLiteral("77.77"));
        lmtest::ExpectToldGoneOnce(notices.shown());
        EXPECT_EQ(adjusts(900), ours);
        EXPECT_EQ(adjusts(901), theirs);
        ASSERT_TRUE(f);
        EXPECT_FALSE(lmtest::CellInEdit(grid));
        EXPECT_FALSE(grid->currentIndex().isValid());
        EXPECT_EQ(grid->rowCount(), int(ours.size()));
        EXPECT_EQ(RowShowing(grid, ADescription, QString::fromLatin1(gone)), -1);

        lmtest::TypeOnAfterTheNotice(grid);
        EXPECT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(adjusts(900), ours);
        EXPECT_EQ(adjusts(901), theirs);
        EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Adjusts] Where [Date] Like '2026-12-05%'").toInt(), 0);
        EXPECT_FALSE(grid->currentIndex().isValid());
        lm::Unload(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main->execute("Delete From [BHPH_Adjusts] Where [Deal#] = 901");
    }
}

// Account 901 (deal 901, vehicle 1001) owes only its last installment,
// 265.00 of principal and 35.00 of interest due 04/01/2026, with no
// adjustment or late charge: Balance 300.00, Active. The test's program
// shows its General page. The other program, its today 04/01/2026, records
// 269.03 received that day, the exact payoff: 265.00 of principal and 31
// days since the last payment (03/01) at 0.13 a day (265.00 x 18 % / 365 =
// 0.1307), 4.03 of interest. With no principal owed nothing is owed: stored
// Balance 0.00, Account Status 1 (paid in full). The test's program, its page
// still showing 300.00 and Active, chooses Repossess, and on a fresh run
// Write-Off: one beep and one box, "This account is already paid in full!",
// the choice back to N/A, and the page then shows Balance 0.00 and Paid In
// Full. The row reads back as the other left it (Balance 0.00, status 1,
// BLType 0, BLStk# "0", no BLDate), and the inventory has no vehicle more.
TEST_F(TwoAccountEditors, AClosureOfAnAccountTheOtherPaidOffIsRefusedAsPaidInFull)
{
    const struct {
        const char* name;
        int choice;
    } closures[] = {{"Repossess", accounts::Repossess}, {"Write-Off", accounts::WriteOff}};
    for (const auto& c : closures) {
        SCOPED_TRACE(c.name);
        main->execute("Delete From [BHPH_Payments] Where [Deal#] = 901");
        addSchedule(901);
        pay(901, 1, "2026-01-01", 240, 60);
        pay(901, 2, "2026-02-01", 245, 55);
        pay(901, 3, "2026-03-01", 250, 50);
        main->execute("Update [BHPH_Accounts] Set [Balance] = 300, [Account Status] = 0, [BLType] = 0, [BLDate] = Null, "
                      "[BLStk#] = '0' Where [Deal#] = 901");
        const int vehicles = main->scalar("Select Count(*) From [Inventory]").toInt();
        notices.clear();
        QPointer<frmBHPH_Edit> f = OpenAccount(901);
        f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::General);
        QApplication::processEvents();
        ASSERT_EQ(f->labBalance->text().trimmed(), "300.00");
        ASSERT_TRUE(f->optStatus(accounts::Active)->isChecked());

        lmtest::OtherProgram other("other-pay-off", {folder.path(), "901", "2026-04-01", "269.03"});
        ASSERT_TRUE(other.turn());
        EXPECT_EQ(other.seen("notices"), "0");
        EXPECT_EQ(other.seen("balance"), "0.00");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(stored(901, "Balance").toDouble(), 0);
        ASSERT_EQ(stored(901, "Account Status").toInt(), accounts::PaidInFull);
        ASSERT_EQ(f->labBalance->text().trimmed(), "300.00"); // the screen as it read the account

        notices.answer(lm::vbOK);
        const int beeps = notices.beeps();
        QTest::mouseClick(f->SSDBOptSet1(c.choice), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(notices.messages(), QStringList{"This account is already paid in full!"});
        EXPECT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(notices.beeps(), beeps + 1);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->SSDBOptSet1(accounts::NotClosed)->isChecked());
        EXPECT_EQ(f->labBalance->text().trimmed(), "0.00");
        EXPECT_TRUE(f->optStatus(accounts::PaidInFull)->isChecked());
        EXPECT_EQ(main->scalar("Select printf('%.2f', [Balance]) || '/' || [Account Status] || '/' || [BLType] || '/' || [BLStk#] || '/' "
                               "|| Coalesce([BLDate], '-') From [BHPH_Accounts] Where [Deal#] = 901")
                      .toString(),
                  "0.00/1/0/0/-");
        EXPECT_EQ(main->scalar("Select Count(*) From [Inventory]").toInt(), vehicles);
        lm::Unload(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(stored(901, "BLType").toInt(), accounts::NotClosed);
        EXPECT_EQ(stored(901, "Account Status").toInt(), accounts::PaidInFull);
    }
}

} // namespace
