// The vehicle editor open on two programs on one data folder, each its own
// process: the other program (this test executable started again, see
// otherprogram.h) is the host, the test's program the workstation. They take
// turns as the two users did; the notices each was told are counted and the
// rows read back from the files.
#include "inventory_env.h"
#include "gonerow.h"
#include "secondprogram.h"
#include "typing.h"

#include "core/lmbas.h"
#include "inventory/expenses.h"
#include "inventory/hist.h"
#include "inventory/inveditor.h"
#include "inventory/invent.h"
#include "inventory/wsticker.h"
#include "platform/basic.h"
#include "platform/db/datagrid.h"
#include "platform/forms.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

namespace {

using lmtest::ClickOn;
using lmtest::TypeOver;

frmInvEditor* OpenEditor(const QString& stock)
{
    frmInvEditor* e = lm::Form<frmInvEditor>();
    e->GetCar(stock);
    e->show();
    QApplication::setActiveWindow(e);
    QApplication::processEvents();
    return e;
}

void ShowTab(frmInvEditor* e, int tab)
{
    e->tabInvent->setCurrentIndex(tab);
    QApplication::processEvents();
}

// The Amount cell of the first expense entry, opened and typed into, then
// Enter; false when no cell opened.
bool EnterAmount(frmInvEditor* e, const QString& text)
{
    QApplication::setActiveWindow(e); // back from a notice
    ShowTab(e, frmInvEditor::Expenses);
    lm::DataGrid* grid = e->dbgHist;
    const QModelIndex cell = grid->model()->index(0, inventory::ColAmount);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QApplication::processEvents();
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        return true;
    }
    return false;
}

double ShownAmount(frmInvEditor* e)
{
    return e->dbgHist->model()->index(0, inventory::ColAmount).data(Qt::EditRole).toDouble();
}

// The host: vehicle args[1] opened in the full editor (turn 1); a box typed
// over with args[2] on its tab, then OK (turn 2).
int HostTypesAndOk(lmtest::Turns& turns, int tab, lm::BoundTextBox* frmInvEditor::*box)
{
    lmtest::SecondProgram host(turns);
    if (!turns.next())
        return 1;
    frmInvEditor* e = OpenEditor(turns.args.value(1));
    host.done();
    if (!turns.next())
        return 1;
    ShowTab(e, tab);
    TypeOver(e->*box, turns.args.value(2));
    ClickOn(e->cmdDone);
    turns.report(QStringLiteral("open"), lm::IsLoaded(e));
    host.done();
    return turns.next() ? 1 : 0;
}
// Additional → DMV Control.
int HostStoresAControlNumber(lmtest::Turns& turns)
{
    return HostTypesAndOk(turns, frmInvEditor::Additional, &frmInvEditor::txtControl);
}
const bool hostControlRegistered = lmtest::RegisterOtherProgram("host-control", &HostStoresAControlNumber);
// General → Retail.
int HostStoresARetailPrice(lmtest::Turns& turns)
{
    return HostTypesAndOk(turns, frmInvEditor::General, &frmInvEditor::txtRetail);
}
const bool hostRetailRegistered = lmtest::RegisterOtherProgram("host-retail", &HostStoresARetailPrice);

// The host: vehicle args[1] opened in the full editor on its Expenses tab
// (turn 1); its first expense's Amount args[2] + Enter, the amount the cell shows after it
// reported (turn 2); args[2] + Enter again (turn 3); OK (turn 4).
int HostTypesAnAmountTwice(lmtest::Turns& turns)
{
    lmtest::SecondProgram host(turns);
    if (!turns.next())
        return 1;
    frmInvEditor* e = OpenEditor(turns.args.value(1));
    ShowTab(e, frmInvEditor::Expenses);
    turns.report(QStringLiteral("shown"), ShownAmount(e));
    host.done();
    host.notices.answer(lm::vbOK); // told once: its first amount is refused
    for (int i = 0; i < 2; ++i) {
        if (!turns.next())
            return 1;
        if (!EnterAmount(e, turns.args.value(2)))
            turns.fail(QStringLiteral("no Amount cell opened"));
        lmtest::SecondProgram::settle();
        turns.report(QStringLiteral("shown"), ShownAmount(e));
        host.done();
    }
    if (!turns.next())
        return 1;
    ClickOn(e->cmdDone);
    turns.report(QStringLiteral("open"), lm::IsLoaded(e));
    host.done();
    return turns.next() ? 1 : 0;
}
const bool hostAmountRegistered = lmtest::RegisterOtherProgram("host-amount", &HostTypesAnAmountTwice);

// The other program's inventory list on vehicle args[1] (turn 1); Delete,
// Yes, then the list closed (turn 2).
int OtherDeletesAVehicle(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    if (!turns.next())
        return 1;
    frmInvent* list = lm::Form<frmInvent>();
    list->Form_Activate();
    list->show();
    QApplication::setActiveWindow(list);
    list->ShowVehicle(turns.args.value(1));
    turns.report(QStringLiteral("current"), list->CurrentStock());
    other.done();
    if (!turns.next())
        return 1;
    other.notices.answer(lm::vbYes); // Delete this inventory record?
    ClickOn(list->cmdDelete);
    lmtest::SecondProgram::settle();
    list->close();
    other.done();
    return turns.next() ? 1 : 0;
}
const bool deleteRegistered = lmtest::RegisterOtherProgram("other-delete-vehicle", &OtherDeletesAVehicle);

// The other program's expenses: vehicle args[1]'s Expenses tab (turn 1);
// the entry of amount args[2] → Delete Expense → Yes → OK; vehicle args[3]'s
// Expenses → Add Expense, its Amount typed args[4] and Enter → OK (turn 2).
int OtherMovesAnExpense(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    if (!turns.next())
        return 1;
    frmInvEditor* e = OpenEditor(turns.args.value(1));
    ShowTab(e, frmInvEditor::Expenses);
    other.done();
    if (!turns.next())
        return 1;
    lm::DataGrid* grid = e->dbgHist;
    int row = -1;
    for (int r = 0; r < grid->model()->rowCount() && row < 0; ++r)
        if (grid->model()->index(r, inventory::ColAmount).data(Qt::EditRole).toDouble() == turns.args.value(2).toDouble())
            row = r;
    if (row < 0)
        turns.fail(QStringLiteral("no expense of ") + turns.args.value(2));
    grid->setCurrentIndex(grid->model()->index(row, inventory::ColAmount));
    other.notices.answer(lm::vbYes); // Delete this expense entry?
    ClickOn(e->cmdDelExp);
    ClickOn(e->cmdDone);
    lmtest::SecondProgram::settle();
    e = OpenEditor(turns.args.value(3));
    ShowTab(e, frmInvEditor::Expenses);
    ClickOn(e->cmdAddExp);
    grid = e->dbgHist;
    const QModelIndex at = grid->model()->index(grid->currentIndex().row(), inventory::ColAmount);
    grid->setCurrentIndex(at);
    grid->edit(at);
    QApplication::processEvents();
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        box->selectAll();
        QTest::keyClicks(box, turns.args.value(4));
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        turns.fail(QStringLiteral("no Amount cell opened on the added entry"));
    }
    lmtest::SecondProgram::settle();
    ClickOn(e->cmdDone);
    other.done();
    return turns.next() ? 1 : 0;
}
const bool expenseMovedRegistered = lmtest::RegisterOtherProgram("other-expense-moved", &OtherMovesAnExpense);

class TwoPrograms : public invtest::InventoryEnv {
protected:
    // Vehicles 2003 and 2004: their expense entries by place, then their Cost Adjust.
    QStringList storedExpenses()
    {
        QStringList out;
        for (const QVariantList& r : main->query("Select rowid, [StkNum], [Amount] From [VehicleHistory] "
                                                 "Where [StkNum] In ('2003', '2004') Order By rowid")
                                         .rows)
            out << QStringLiteral("%1:%2:%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        for (const char* stock : {"2003", "2004"})
            out << QString::fromLatin1(stock) + ":" + vehicleField(0, QString::fromLatin1(stock), "CostAdjust").toString();
        return out;
    }
    void SetUp() override
    {
        InventoryEnv::SetUp();
        lmbas::InstallErrorPolicy();
        lm::setPrompter(&notices);
    }
    void TearDown() override
    {
        invtest::UnloadForms({"frmInvEditor", "frmWSticker"});
        notices.clear(); // the answers a step might have needed
        InventoryEnv::TearDown();
    }
    QVariant control(const QString& stock)
    {
        return sys->scalar("Select [Control #] From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = ?", {stock});
    }

    lmtest::ModalBoxPrompter notices;
};

// The sample's vehicle 1014 at 20,395 (1015 at 15,495) open in the full
// editor on both programs. The host stores DMV Control HOST1014 with OK. The
// workstation types Retail 19999 (16666), then DMV Control WS1014, Enter, OK:
// the DMV write as the focus leaves the box is refused, told once, and every
// box shows the stored record (Control HOST1014, Retail 20,395); the next OK
// (the General tab looked at, then the close box) closes untold, and 20,395
// stays stored.
//
// Last row: the host stores Retail 17777 instead. The workstation types
// Retail 19999, DMV Control WS1014, and leaves a DMV party box, which writes
// the DMV row as it is left; its OK is refused over the price. The notice
// says the DMV record's changes were saved, and they are: WS1014 shown and
// stored beside the host's 17,777.
TEST_F(TwoPrograms, AControlNumberRefusedOnTheWayToOkLeavesNothingTypedToStore)
{
    const struct {
        const char* stock;
        double stored; // the retail price stored at the end
        const char* retail;
        bool closeBox;
        const char* host;          // its routine
        const char* theirs;        // what it stores
        bool partyLeft;            // a DMV party box left after the control number
        const char* control;       // stored at the end
        const char* saying;        // in the notice
    } cases[] = {{"1014", 20395, "19999", false, "host-control", "HOST1014", false, "HOST1014",
                  "None of your changes were saved"},
                 {"1015", 15495, "16666", true, "host-control", "HOST1015", false, "HOST1015",
                  "None of your changes were saved"},
                 {"1014", 17777, "19999", false, "host-retail", "17777", true, "WS1014",
                  "The DMV record's changes, written as you left its party box, were saved. None of your other "
                  "changes were saved"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        SCOPED_TRACE(c.stock);
        const QString stock = QString::fromLatin1(c.stock), theirs = QString::fromLatin1(c.theirs);
        notices.clear();
        frmInvEditor* e = OpenEditor(stock);
        lmtest::OtherProgram host(c.host, {folder.path(), stock, theirs});
        ASSERT_TRUE(host.turn()); // the host's editor open on the vehicle
        ASSERT_TRUE(host.turn()); // its control number or price, OK
        EXPECT_EQ(host.seen("notices"), "0");
        EXPECT_EQ(host.seen("open"), "false");

        ShowTab(e, frmInvEditor::General);
        TypeOver(e->txtRetail, QString::fromLatin1(c.retail));
        ShowTab(e, frmInvEditor::Additional);
        TypeOver(e->txtControl, QStringLiteral("WS") + stock);
        QTest::keyClick(e->txtControl, Qt::Key_Return);
        if (c.partyLeft) {
            e->SSDBCombo1->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            ASSERT_TRUE(notices.shown().isEmpty());
            ASSERT_EQ(control(stock).toString(), QString::fromLatin1(c.control));
        }
        notices.answer(lm::vbOK);
        ClickOn(e->cmdDone);
        lmtest::SecondProgram::settle();
        ASSERT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(notices.last().title, "Record Changed");
        EXPECT_TRUE(notices.last().text.contains(QString::fromLatin1(c.saying))) << notices.last().text.toStdString();
        EXPECT_TRUE(lm::IsLoaded(e)) << "the editor closed on the notice";
        if (lm::IsLoaded(e)) {
            EXPECT_EQ(e->txtControl->text(), QString::fromLatin1(c.control));
            ShowTab(e, frmInvEditor::General);
            EXPECT_EQ(lm::Val(e->txtRetail->text()), c.stored);
            if (c.closeBox)
                e->close();
            else
                ClickOn(e->cmdDone);
            lmtest::SecondProgram::settle();
            EXPECT_FALSE(lm::IsLoaded(e));
            EXPECT_EQ(notices.shown().size(), 1);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(host.end());

        EXPECT_EQ(vehicleField(0, stock, "Retail").toDouble(), c.stored);
        EXPECT_EQ(control(stock).toString(), QString::fromLatin1(c.control));
    }
}

// Vehicle 2004 (2003) open in the full editor on both programs, Expenses tab,
// WIPERS 20.00 (300.00). The workstation stores 25 (310); the host's 30 (320)
// over the 20 it read is refused once and its cell shows 25; its 30 again is
// stored, with Cost Adjust 30.00, and its OK closes. The workstation, nothing
// typed since its own amount, closes by OK (the close box) untold, and the
// stored entry and Cost Adjust stay 30.00 (320.00).
TEST_F(TwoPrograms, AnEditorWithNothingTypedClosesOverTheOthersExpense)
{
    const struct {
        const char* stock;
        double was, ours, theirs;
        bool closeBox;
    } cases[] = {{"2004", 20, 25, 30, false}, {"2003", 300, 310, 320, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock);
        const QString stock = QString::fromLatin1(c.stock);
        addVehicle(0, stock, inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}, {"CostAdjust", c.was}});
        main->execute("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Date], [Description], [Amount]) "
                      "Values (0, ?, '2026-11-02', 'WIPERS', ?)",
                      {stock, c.was});
        notices.clear();
        frmInvEditor* e = OpenEditor(stock);
        ShowTab(e, frmInvEditor::Expenses);
        EXPECT_EQ(ShownAmount(e), c.was);
        lmtest::OtherProgram host("host-amount", {folder.path(), stock, QString::number(c.theirs)});
        ASSERT_TRUE(host.turn()); // the host's editor open on the vehicle's expenses
        EXPECT_EQ(host.seen("shown").toDouble(), c.was);

        ASSERT_TRUE(EnterAmount(e, QString::number(c.ours)));
        lmtest::SecondProgram::settle();
        EXPECT_EQ(notices.shown().size(), 0);
        EXPECT_EQ(expenseAmounts(stock), QList<double>{c.ours});

        ASSERT_TRUE(host.turn()); // its amount over the one it read
        EXPECT_EQ(host.seen("notices"), "1");
        EXPECT_EQ(host.seen("titles"), "Record Changed");
        EXPECT_EQ(host.seen("shown").toDouble(), c.ours);
        EXPECT_EQ(expenseAmounts(stock), QList<double>{c.ours});
        ASSERT_TRUE(host.turn()); // again, over the one it shows
        EXPECT_EQ(host.seen("notices"), "1");
        EXPECT_EQ(host.seen("shown").toDouble(), c.theirs);
        EXPECT_EQ(expenseAmounts(stock), QList<double>{c.theirs});
        EXPECT_EQ(vehicleField(0, stock, "CostAdjust").toDouble(), c.theirs);
        ASSERT_TRUE(host.turn()); // its OK
        EXPECT_EQ(host.seen("open"), "false");
        EXPECT_EQ(host.seen("notices"), "1");
        EXPECT_TRUE(host.end());

        if (c.closeBox)
            e->close();
        else
            ClickOn(e->cmdDone);
        lmtest::SecondProgram::settle();
        EXPECT_EQ(notices.shown().size(), 0);
        EXPECT_FALSE(lm::IsLoaded(e));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(expenseAmounts(stock), QList<double>{c.theirs});
        EXPECT_EQ(vehicleField(0, stock, "CostAdjust").toDouble(), c.theirs);
    }
}

// The sample's vehicles 1009 and 1015 (no deal sells them): Window Stickers open on the test's
// program, the inventory list on the other's on the same vehicle. The other
// deletes it (Delete, Yes). The test's program turns to the Print Sticker
// page: "Record Deleted" once, nothing listed to print; the first Esc (the
// close box) closes untold, and neither the vehicle nor its sticker is made
// again.
TEST_F(TwoPrograms, StickersOfAVehicleTheOtherDeletedTellItOnceAndCloseAtTheFirstEsc)
{
    const struct {
        const char* stock;
        const char* how;
        std::function<void(frmWSticker*)> close;
    } cases[] = {
        {"1009", "Esc", [](frmWSticker* f) { QTest::keyClick(f, Qt::Key_Escape); }},
        {"1015", "close box", [](frmWSticker* f) { f->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QString stock = QString::fromLatin1(c.stock);
        const auto rows = [&] {
            return countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock})
                   + countSys("Select Count(*) From [WSticker] Where [Co_ID] = 0 And [StkNum] = ?", {stock});
        };
        ASSERT_EQ(rows(), 2);
        ASSERT_FALSE(files().Vehicle_Linked(stock));
        lmbas::CurrentStkNum = stock;
        frmWSticker* f = lm::Form<frmWSticker>();
        f->Form_Activate();
        f->show();
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_EQ(f->StockNumber(), stock);
        lmtest::OtherProgram other("other-delete-vehicle", {folder.path(), stock});
        ASSERT_TRUE(other.turn()); // its list on the vehicle
        EXPECT_EQ(other.seen("current"), stock);
        ASSERT_TRUE(other.turn()); // Delete, Yes
        EXPECT_EQ(other.seen("titles"), "Delete Record");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(rows(), 0);

        notices.clear();
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        QApplication::setActiveWindow(f);
        f->tabInfo->setCurrentIndex(frmWSticker::Print);
        lmtest::SecondProgram::settle();
        ASSERT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(notices.last().title, "Record Deleted");
        EXPECT_EQ(f->lstPrint->count(), 0);
        c.close(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(lm::IsLoaded<frmWSticker>());
        EXPECT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(rows(), 0);
    }
}

// The inventory list open on both programs; the other deletes vehicle 1009
// (1015) through its own list. A click on the vehicle's row in the test's
// list, still showing it, tells it gone on the status line, never as
// Incoming; Edit then says "Record Deleted" once.
TEST_F(TwoPrograms, AVehicleTheOtherDeletedIsToldAsGoneOnTheStatusLine)
{
    for (const char* s : {"1009", "1015"}) {
        SCOPED_TRACE(s);
        const QString stock = QString::fromLatin1(s);
        frmInvent* list = lm::Form<frmInvent>();
        list->Form_Activate();
        list->show();
        QApplication::setActiveWindow(list);
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
        lm::Recordset* rs = list->Data0->recordset();
        int row = -1;
        for (int r = 0; r < rs->RecordCount() && row < 0; ++r)
            if (rs->valueAt(r, rs->fieldIndex(QStringLiteral("StkNum"))).toString() == stock)
                row = r;
        ASSERT_GE(row, 0);
        const int other = row == 0 ? 1 : 0;
        list->dbgInvent->setCurrentIndex(list->dbgInvent->model()->index(other, 3));
        ASSERT_NE(list->panStat->text(), stock + " is Deleted");

        lmtest::OtherProgram deleter("other-delete-vehicle", {folder.path(), stock});
        ASSERT_TRUE(deleter.turn()); // its list on the vehicle
        ASSERT_TRUE(deleter.turn()); // Delete, Yes
        EXPECT_TRUE(deleter.end());
        ASSERT_EQ(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock}), 0);

        notices.clear();
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        QApplication::setActiveWindow(list);
        lm::DataGrid* grid = list->dbgInvent;
        grid->scrollTo(grid->model()->index(row, 3));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 3)).center());
        lmtest::SecondProgram::settle();
        EXPECT_EQ(list->panStat->text(), stock + " is Deleted");
        EXPECT_EQ(notices.shown().size(), 0);
        ClickOn(list->cmdEdit);
        lmtest::SecondProgram::settle();
        ASSERT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(notices.last().title, "Record Deleted");
        EXPECT_NE(list->panStat->text(), stock + " is Incoming");
        list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Vehicle 2004's expenses OIL 15.00 (place 9001) and WIPERS 20.00 (place
// 9003, the table's highest), 2003's TIRES 300.00 (place 9002), open in the
// full editor on both programs. The other deletes WIPERS and adds 55.55 to
// 2003, at place 9003; each vehicle's Cost Adjust becomes its entries' sum.
// The test's program, its grid still showing WIPERS, double-clicks its
// Amount, Ctrl+A, types 99.99 and leaves the cell by Enter, Tab or a click
// away: "Record Deleted" once, neither vehicle's entries nor Cost Adjust
// changed, no cell in edit, the grid read again with OIL alone.
TEST_F(TwoPrograms, AnAmountTypedOnAnExpenseTheOtherDeletedLandsInNoEntry)
{
    addVehicle(0, "2004", inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}, {"CostAdjust", 35}});
    addVehicle(0, "2003", inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}, {"CostAdjust", 300}});
    const auto stored = [this] { return storedExpenses(); };
    const QStringList after = {"9001:2004:15", "9002:2003:300", "9003:2003:55.55", "2003:355.55", "2004:15"};
    for (const lmtest::RowLeaveCase& w : lmtest::RowLeaves()) {
        SCOPED_TRACE(w.name);
        main->executeScript("Delete From [VehicleHistory] Where [StkNum] In ('2003', '2004'); "
                            "Insert Into [VehicleHistory] (rowid, [Co_Link], [StkNum], [Date], [Description], [Amount]) Values "
                            "(9001, 0, '2004', '2026-11-01', 'OIL', 15), (9002, 0, '2003', '2026-11-01', 'TIRES', 300), "
                            "(9003, 0, '2004', '2026-11-02', 'WIPERS', 20); "
                            "Update [Inventory] Set [CostAdjust] = 35 Where [StkNum] = '2004'; "
                            "Update [Inventory] Set [CostAdjust] = 300 Where [StkNum] = '2003'");
        notices.clear();
        QPointer<frmInvEditor> e = OpenEditor("2004");
        ShowTab(e, frmInvEditor::Expenses);
        lm::DataGrid* grid = e->dbgHist;
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount() && row < 0; ++r)
            if (grid->model()->index(r, inventory::ColAmount).data(Qt::EditRole).toDouble() == 20)
                row = r;
        ASSERT_GE(row, 0);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row == 0 ? 1 : 0, inventory::ColDescription));

        lmtest::OtherProgram other("other-expense-moved", {folder.path(), "2004", "20", "2003", "55.55"});
        ASSERT_TRUE(other.turn()); // its editor on 2004's expenses
        ASSERT_TRUE(other.turn()); // WIPERS deleted, 2003's entry added
        EXPECT_EQ(other.seen("titles"), "Delete Record");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(stored(), after);

        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        ASSERT_TRUE(lmtest::TypeIntoShownRow(grid, row, inventory::ColAmount, QStringLiteral("99.99"), w.leave));
        lmtest::ExpectToldGoneOnce(notices.shown());
        EXPECT_EQ(stored(), after);
        ASSERT_TRUE(e);
        EXPECT_FALSE(lmtest::CellInEdit(grid));
        EXPECT_EQ(grid->model()->rowCount(), 1);
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// As above, the cell brought to WIPERS by the keys: OIL's Description
// clicked, Tab to its Amount, then Down (onto WIPERS, the last entry shown;
// with BELTS 25.00 below it, at place 9004, the new entry takes place 9005),
// Page Down or Ctrl+End (Left then to the Amount), 77.77 typed and Enter:
// "Record Deleted" once, no entry nor Cost Adjust changed, no cell in edit
// and none current. Where the other adds 2004 itself an entry of WIPERS'
// 20.00, it takes place 9003 (2004's Cost Adjust 35 again): only its date
// and description tell it from WIPERS. The user then types 99.99 and Enter,
// 12052026 and Enter before picking a cell: none of it reaches an entry.
TEST_F(TwoPrograms, AnAmountTypedAfterTheKeysTookTheCellToAnExpenseTheOtherDeletedLandsInNoEntry)
{
    addVehicle(0, "2004", inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}, {"CostAdjust", 35}});
    addVehicle(0, "2003", inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}, {"CostAdjust", 300}});
    const auto stored = [this] { return storedExpenses(); };
    for (const lmtest::RowArriveCase& w : lmtest::RowArrivals()) {
        SCOPED_TRACE(w.name);
        main->executeScript("Delete From [VehicleHistory] Where [StkNum] In ('2003', '2004'); "
                            "Insert Into [VehicleHistory] (rowid, [Co_Link], [StkNum], [Date], [Description], [Amount]) Values "
                            "(9001, 0, '2004', '2026-11-01', 'OIL', 15), (9002, 0, '2003', '2026-11-01', 'TIRES', 300), "
                            "(9003, 0, '2004', '2026-11-02', 'WIPERS', 20); "
                            "Update [Inventory] Set [CostAdjust] = 35 Where [StkNum] = '2004'; "
                            "Update [Inventory] Set [CostAdjust] = 300 Where [StkNum] = '2003'");
        if (!w.last)
            main->executeScript("Insert Into [VehicleHistory] (rowid, [Co_Link], [StkNum], [Date], [Description], [Amount]) "
                                "Values (9004, 0, '2004', '2026-11-03', 'BELTS', 25); "
                                "Update [Inventory] Set [CostAdjust] = 60 Where [StkNum] = '2004'");
        const QStringList after = w.sameOwner ? QStringList{"9001:2004:15", "9002:2003:300", "9003:2004:20", "2003:300", "2004:35"}
                                  : w.last    ? QStringList{"9001:2004:15", "9002:2003:300", "9003:2003:55.55", "2003:355.55", "2004:15"}
                                              : QStringList{"9001:2004:15", "9002:2003:300", "9004:2004:25", "9005:2003:55.55",
                                                            "2003:355.55", "2004:40"};
        const QStringList args = w.sameOwner ? QStringList{folder.path(), "2004", "20", "2004", "20"}
                                             : QStringList{folder.path(), "2004", "20", "2003", "55.55"};
        notices.clear();
        QPointer<frmInvEditor> e = OpenEditor("2004");
        ShowTab(e, frmInvEditor::Expenses);
        lm::DataGrid* grid = e->dbgHist;
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount() && row < 0; ++r)
            if (grid->model()->index(r, inventory::ColAmount).data(Qt::EditRole).toDouble() == 20)
                row = r;
        ASSERT_GE(row, 1);
        ASSERT_EQ(row == grid->model()->rowCount() - 1, w.last);
        if (w.another)
            lmtest::StartOnAnotherRow(grid, row - 1, inventory::ColAmount);

        lmtest::OtherProgram other("other-expense-moved", args);
        ASSERT_TRUE(other.turn()); // its editor on 2004's expenses
        ASSERT_TRUE(other.turn()); // WIPERS deleted, an entry added
        EXPECT_TRUE(other.end());
        ASSERT_EQ(stored(), after);

        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        lmtest::ArriveAndType(grid, row - 1, inventory::ColAmount, w.way, QStringLiteral("77.77"));
        lmtest::ExpectToldGoneOnce(notices.shown());
        EXPECT_EQ(stored(), after);
        ASSERT_TRUE(e);
        EXPECT_FALSE(lmtest::CellInEdit(grid));
        EXPECT_FALSE(grid->currentIndex().isValid());

        lmtest::TypeOnAfterTheNotice(grid);
        EXPECT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(stored(), after);
        EXPECT_EQ(main->scalar("Select Count(*) From [VehicleHistory] Where [Date] Like '2026-12-05%' Or [Amount] = 99.99")
                      .toInt(),
                  0);
        ASSERT_TRUE(e);
        EXPECT_FALSE(grid->currentIndex().isValid());
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
