// Vehicle expenses: the entries and the cost adjustment written together,
// the rights, the expense history screen and the full editor's Expenses tab,
// and the screenshot of the expense history.
#include "inventory_env.h"
#include "otherworkstation.h"

#include "core/lmbas.h"
#include "core/info.h"
#include "inventory/expenses.h"
#include "inventory/hist.h"
#include "inventory/invedit.h"
#include "inventory/inveditor.h"
#include "platform/clock.h"
#include "platform/db/recordset.h"
#include "platform/forms.h"
#include "screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using invtest::InventoryEnv;

class Expenses : public InventoryEnv {
protected:
    // Unloads the three expense forms before the environment's own teardown, so a form a test
    // opened does not carry over into the next test.
    void TearDown() override
    {
        invtest::UnloadForms({"frmHist", "frmInvEditor", "frmInvEdit"});
        InventoryEnv::TearDown();
    }
    frmHist* history(const QString& stock)
    {
        // The history screen is fetched after the shared CurrentStkNum is set, then activated so
        // it loads that stock number's entries.
        lmbas::CurrentStkNum = stock;
        frmHist* h = lm::Form<frmHist>();
        h->Form_Activate();
        return h;
    }
    // Types `text` into a cell through the grid's own cell editor.
    static void typeInto(lm::DataGrid* grid, int row, int column, const QString& text)
    {
        const QModelIndex index = grid->model()->index(row, column);
        auto* cells = static_cast<inventory::ExpenseDelegate*>(grid->itemDelegate());
        // Runs the delegate's create, set and setModelData cycle without showing the editor, so
        // the delegate's own conversion and write are used. Date and amount cells give a line
        // edit, the description a combo box. The editor is deleted here because no view owns it.
        QWidget* editor = cells->createEditor(grid->viewport(), {}, index);
        cells->setEditorData(editor, index);
        if (auto* box = qobject_cast<QLineEdit*>(editor))
            box->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(text);
        cells->setModelData(editor, grid->model(), index);
        delete editor;
    }
    // CostAdjust is read for company 0, the field the expense total is stored in.
    double costAdjust(const QString& stock) { return vehicleField(0, stock, "CostAdjust").toDouble(); }
    // The row the last Add Expense stored.
    QVariant newest(const char* field)
    {
        // The highest rowid is taken as the newest entry.
        return main->scalar(QStringLiteral("Select [%1] From [VehicleHistory] Order By rowid Desc Limit 1").arg(field));
    }
    // Each expense grid as the user meets it, shown, with a new entry just
    // added and its date open for typing: `work` gets the grid, then the
    // screen is closed by its OK or Done.
    struct Screen {
        const char* name;
        // Takes the work to run on the grid. It opens the screen, adds an entry, runs the work,
        // then closes the screen.
        std::function<void(const std::function<void(lm::DataGrid*)>&)> withNewEntry;
    };
    static std::vector<Screen> expenseScreens()
    {
        // Activating the window and waiting for it lets key clicks and focus reach the cell
        // editors.
        const auto shown = [](QWidget* w) {
            QApplication::setActiveWindow(w);
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        };
        return {
            {"full editor's Expenses tab",
             [shown](const std::function<void(lm::DataGrid*)>& work) {
                 frmInvEditor* e = lm::Form<frmInvEditor>();
                 e->GetCar("1010");
                 e->Form_Activate();
                 e->show();
                 shown(e);
                 // Selects the Expenses tab before the add click, so the grid is on screen when
                 // its date cell opens.
                 e->tabInvent->setCurrentIndex(e->tabInvent->indexOf(e->findChild<QWidget*>("tabExpenses")));
                 e->cmdAddExp->click();
                 work(e->dbgHist);
                 e->cmdDone->click();
             }},
            {"compact editor's expense history",
             [shown](const std::function<void(lm::DataGrid*)>& work) {
                 frmInvEdit* e = lm::Form<frmInvEdit>();
                 e->Set_Car("1010", 1);
                 e->Form_Activate();
                 e->show();
                 // The history screen's work is registered with WhenShown before cmdHist is
                 // clicked, so it runs once that screen appears.
                 invtest::WhenShown("frmHist", [&] {
                     frmHist* h = lm::Form<frmHist>();
                     shown(h);
                     h->cmdAdd->click();
                     work(h->SSDBGrid1);
                     h->cmdDone->click();
                 });
                 e->cmdHist->click();
                 // Closes the compact editor with its OK button.
                 e->cmdDone(frmInvEdit::Ok)->click();
             }},
        };
    }
    // The cell editor that has the focus, once the events of its opening ran.
    static QLineEdit* openCell()
    {
        // Processing events first lets the editor opened by the add take the focus.
        QApplication::processEvents();
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }
    static void clickMiddle(QWidget* box)
    {
        // Clicks the centre of the box, putting the cursor inside the date text rather than at an
        // end.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QApplication::processEvents();
    }
    int entries(const QString& stock)
    {
        // Counts company 0's entries only, so the other company's rows with the same stock number
        // are not included.
        return countMain("Select Count(*) From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = ?", {stock});
    }
};

TEST_F(Expenses, EntriesAndTheCostAdjustmentLandTogetherOrNotAtAll)
{
    inventory::ExpenseBook book(main, 0);
    addExpense(0, "1009", 100.004);
    // A non-numeric amount adds 0 to the total.
    addExpense(0, "1009", "NOT A NUMBER"); // counts 0
    addExpense(kOther, "1009", 999);      // another company's vehicle
    // Only company 0's entries are summed, so kOther's 999 is left out.
    EXPECT_EQ(book.Total("1009").toDouble(), 100.004);
    // Write runs the callback, then stores the new total. 100.004 + 50.5 = 150.504 is kept to the
    // cent as 150.5.
    const lm::Currency total = book.Write("1009", [&] { addExpense(0, "1009", 50.5); });
    EXPECT_EQ(total.toDouble(), 150.5); // to the cent
    EXPECT_EQ(costAdjust("1009"), 150.5);

    // The throw after the insert undoes both the entry and the adjustment. Entries stay at 3
    // (100.004, the text one and 50.5), and CostAdjust stays 150.5.
    EXPECT_THROW(book.Write("1009",
                            [&] {
                                addExpense(0, "1009", 10);
                                throw std::runtime_error("failed half-way");
                            }),
                 std::runtime_error);
    EXPECT_EQ(entries("1009"), 3);
    EXPECT_EQ(costAdjust("1009"), 150.5);
}

TEST_F(Expenses, RightsToChangeAndOpenExpenses)
{
    // The right fields are an inventory right, a history right and a hide-cost flag. Each case
    // gives the expected answer of the three rights checks.
    struct Case {
        bool security;
        int inventory, history, hideCost;
        bool change, editorChange, open;
    } const cases[] = {
        {false, 0, 0, 1, true, true, true}, // security off: everything
        {true, 1, 1, 0, true, true, true},  {true, 2, 1, 0, true, false, true},
        {true, 1, 2, 0, false, false, true}, {true, 1, 0, 0, false, false, false},
        {true, 1, 1, 1, true, true, false}, // costs hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.security << c.inventory << c.history << c.hideCost);
        EXPECT_EQ(inventory::MayChangeExpenses(c.security, c.history), c.change);
        EXPECT_EQ(inventory::MayChangeEditorExpenses(c.security, c.inventory, c.history), c.editorChange);
        EXPECT_EQ(inventory::MayOpenExpenses(c.security, c.history, c.hideCost), c.open);
    }
}

TEST_F(Expenses, HistoryOfAVehicleWithoutEntriesNotesItAndTheFirstAddTotalsZero)
{
    // A stale adjustment with no entries behind it.
    main->execute("Update [Inventory] Set [CostAdjust] = 75 Where [Co_Link] = 0 And [StkNum] = '1009'");
    // OK is queued for the note shown when a vehicle has no entries.
    prompts.answer(lm::vbOK);
    frmHist* h = history("1009");
    EXPECT_EQ(prompts.last().text, "Stock# 1009 does not yet have any recorded expenses!  To add a record click "
                                   "then 'Add New' button.");
    EXPECT_EQ(prompts.last().title, "Note");
    EXPECT_EQ(h->windowTitle(), "Vehicle Expense History  (SAMPLE AUTO SALES)");
    EXPECT_EQ(h->SSDBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(h->labMake->text(), "");
    h->cmdAdd->click();
    // The first add totals the single blank entry, so the stale 75 becomes 0, both on screen and
    // in CostAdjust.
    EXPECT_EQ(h->labTot->text(), "0.00");
    EXPECT_EQ(costAdjust("1009"), 0);
    ASSERT_EQ(h->SSDBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(main->scalar("Select [Date] From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = '1009'").toDate(),
              lm::Today());

    // Each cell is written as soon as it is set. Description and reference are upper-cased, the
    // date text is parsed, and the total and CostAdjust follow the amount.
    typeInto(h->SSDBGrid1, 0, inventory::ColDate, "03/15/2026");
    typeInto(h->SSDBGrid1, 0, inventory::ColDescription, "new tires");
    typeInto(h->SSDBGrid1, 0, inventory::ColAmount, "412.5");
    typeInto(h->SSDBGrid1, 0, inventory::ColRefNum, "ro-7");
    const lm::QueryResult r = main->query("Select [Date], [Description], [Amount], [RefNum] From [VehicleHistory] "
                                          "Where [Co_Link] = 0 And [StkNum] = '1009'");
    EXPECT_EQ(r.rows[0].value(0).toDate(), QDate(2026, 3, 15));
    EXPECT_EQ(r.rows[0].value(1).toString(), "NEW TIRES");
    EXPECT_EQ(r.rows[0].value(2).toDouble(), 412.5);
    EXPECT_EQ(r.rows[0].value(3).toString(), "RO-7");
    EXPECT_EQ(h->labTot->text(), "412.50");
    EXPECT_EQ(costAdjust("1009"), 412.5);
}

TEST_F(Expenses, DeletingAsksFirstAndTheTotalFollows)
{
    frmHist* h = history("1001"); // one entry of 189.00
    EXPECT_EQ(h->labTot->text(), "189.00");
    EXPECT_EQ(h->labMake->text(), vehicleField(0, "1001", "Make").toString());
    // With No the entry stays. With Yes it is deleted, and the label and CostAdjust fall from
    // 189.00 to 0.
    prompts.answer(lm::vbNo);
    h->cmdDelete->click();
    EXPECT_EQ(entries("1001"), 1);
    prompts.answer(lm::vbYes);
    h->cmdDelete->click();
    EXPECT_EQ(prompts.last().text, "Delete this expense entry?  Are you sure?");
    EXPECT_EQ(prompts.last().title, "Delete Record");
    EXPECT_EQ(entries("1001"), 0);
    EXPECT_EQ(h->labTot->text(), "0.00");
    EXPECT_EQ(costAdjust("1001"), 0);
}

TEST_F(Expenses, MovingIntoAnEmptyDateCellFillsTodayAndHintsTheColumn)
{
    // Clears the stored date so the date cell is empty when it is entered below.
    main->execute("Update [VehicleHistory] Set [Date] = Null Where [Co_Link] = 0 And [StkNum] = '1001'");
    frmHist* h = history("1001");
    EXPECT_TRUE(main->scalar("Select [Date] From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = '1001'")
                    .isNull()); // opening alone writes nothing
    // Entering the vendor column shows its hint in the status panel.
    h->SSDBGrid1->setCurrentIndex(h->SSDBGrid1->model()->index(0, inventory::ColVendor));
    EXPECT_EQ(h->panStatus->text(), "<< SELECT A VENDOR >>");
    // Entering the empty date column shows the date hint and writes today's date to the database.
    h->SSDBGrid1->setCurrentIndex(h->SSDBGrid1->model()->index(0, inventory::ColDate));
    EXPECT_EQ(h->panStatus->text(), "Enter the date of the expense and then press <Tab>.");
    EXPECT_EQ(main->scalar("Select [Date] From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = '1001'").toDate(),
              lm::Today());
}

TEST_F(Expenses, ReadOnlyHistoryRefusesEveryChange)
{
    // Security is on and the history right is 2, which makes the screen read only.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.VehicleHistory = 2;
    frmHist* h = history("1003");
    EXPECT_TRUE(h->windowTitle().endsWith("   [READ ONLY]"));
    EXPECT_EQ(h->SSDBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Each change button gets an Access Denied notice instead of acting, and the 2 entries stay.
    for (QPushButton* b : {h->cmdAdd, h->cmdDelete, h->cmdAddVend}) {
        prompts.answer(lm::vbOK);
        b->click();
        EXPECT_EQ(prompts.last().title, "Access Denied");
    }
    EXPECT_EQ(entries("1003"), 2);
}

TEST_F(Expenses, EditorTabAddsAndDeletesEntriesIntoTheCostAdjustment)
{
    frmInvEditor* e = lm::Form<frmInvEditor>();
    e->GetCar("1010"); // 289 + 12 + 235
    e->Form_Activate();
    EXPECT_EQ(e->labTotExp->text(), "536.00");
    EXPECT_TRUE(e->cmdAddExp->isEnabled());
    EXPECT_TRUE(e->cmdEquip->isEnabled());
    e->cmdAddExp->click();
    // Add appends a fourth row after the three entries.
    ASSERT_EQ(e->dbgHist->model()->rowCount(), 4);
    // 64 takes the total from 536 to 600, and labAdjust and CostAdjust show the same sum.
    typeInto(e->dbgHist, 3, inventory::ColAmount, "64");
    EXPECT_EQ(e->labTotExp->text(), "600.00");
    EXPECT_EQ(e->labAdjust->text(), "600.00");
    EXPECT_EQ(costAdjust("1010"), 600);
    e->dbgHist->setCurrentIndex(e->dbgHist->model()->index(0, 0));
    prompts.answer(lm::vbYes);
    // Deleting row 0 removes the 289 entry, which leaves 600 - 289 = 311.
    e->cmdDelExp->click();
    EXPECT_EQ(e->labTotExp->text(), "311.00");
    // Done keeps 311 as the stored adjustment.
    e->cmdDone->click();
    EXPECT_EQ(costAdjust("1010"), 311);

    // The tab needs the inventory right in full as well.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 2;
    lmbas::CurrentUser.VehicleHistory = 1;
    e = lm::Form<frmInvEditor>();
    e->GetCar("1010");
    e->Form_Activate();
    // With inventory right 2 the grid takes no edits, even though the history right is 1.
    EXPECT_EQ(e->dbgHist->editTriggers(), QAbstractItemView::NoEditTriggers);
    for (QPushButton* b : {e->cmdAddExp, e->cmdDelExp}) {
        prompts.answer(lm::vbOK);
        b->click();
        EXPECT_EQ(prompts.last().title, "Access Denied");
    }
    EXPECT_EQ(entries("1010"), 3);
}

TEST_F(Expenses, TypedCellsBecomeStoredValues)
{
    using inventory::ExpenseDelegate;
    EXPECT_EQ(ExpenseDelegate::CellValue(inventory::ColDate, "12/31/2026").toDate(), QDate(2026, 12, 31));
    // An empty date mask gives a null value, not a date.
    EXPECT_TRUE(ExpenseDelegate::CellValue(inventory::ColDate, "  /  /    ").isNull());
    EXPECT_EQ(ExpenseDelegate::CellValue(inventory::ColAmount, "1,250.25").toDouble(), 1250.25);
    // A text that is no figure, or one no amount is, goes on for the range to refuse, never as 0.
    EXPECT_TRUE(std::isnan(ExpenseDelegate::CellValue(inventory::ColAmount, "ABC").toDouble()));
    // Parse failures and out-of-range figures come back as NaN, so the range check refuses them
    // instead of storing 0.
    EXPECT_TRUE(std::isnan(ExpenseDelegate::CellValue(inventory::ColAmount, "1e308").toDouble()));
    EXPECT_TRUE(std::isnan(ExpenseDelegate::CellValue(inventory::ColAmount, "5\n7").toDouble()));
    // Twenty nines parse to a finite double of 1e20, which is passed on as a number.
    EXPECT_EQ(ExpenseDelegate::CellValue(inventory::ColAmount, "99999999999999999999").toDouble(), 1e20);
    EXPECT_EQ(ExpenseDelegate::CellValue(inventory::ColDescription, "Oil change").toString(), "OIL CHANGE");
}

// A date typed after a click in the middle of the new entry's date (or of
// a date emptied first) is the whole date typed, and a date emptied is no
// date, whichever key leaves the cell; one the Stock Date could not hold, or
// half a date, is refused by name and leaves the entry as it was.
TEST_F(Expenses, DateCellClickedAndTypedStoresTheWholeDateOrRefusesIt)
{
    const QString refusal = "Date must be a date from 01/01/1990 to 12/31/9999.";
    struct Case {
        const char* typed;
        bool emptiedFirst;
        QDate stored; // invalid: no date
        bool refused;
        Qt::Key leaveBy = Qt::Key_Tab;
    } const cases[] = {
        {"12012026", false, QDate(2026, 12, 1), false},
        {"12012026", true, QDate(2026, 12, 1), false},
        {"03/04/2025", false, QDate(2025, 3, 4), false},
        {"01011985", false, lm::Today(), true}, // before any stock date
        {"02302027", false, lm::Today(), true}, // no such day
        {"120126", false, lm::Today(), true},   // half a date
        {"", true, QDate(), false},
        {"", true, QDate(), false, Qt::Key_Return},
        {"", true, QDate(), false, Qt::Key_Backtab},
    };
    for (const Screen& screen : expenseScreens()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(screen.name) + ": " + c.typed + (c.emptiedFirst ? " into an emptied date" : "")
                         + ", left by key " + std::to_string(c.leaveBy));
            // The notice count before the case, so each case checks only its own prompts.
            const int shown = int(prompts.shown().size());
            // A refused case queues OK for the Notice it is expected to raise.
            if (c.refused)
                prompts.answer(lm::vbOK);
            screen.withNewEntry([&](lm::DataGrid* grid) {
                QLineEdit* box = openCell();
                ASSERT_NE(box, nullptr);
                ASSERT_EQ(grid->currentIndex().column(), inventory::ColDate);
                // Key_Delete is the user emptying the date before clicking in it.
                if (c.emptiedFirst)
                    QTest::keyClick(box, Qt::Key_Delete);
                // The click leaves the cursor mid-text, yet the digits typed next must still form
                // the whole date.
                clickMiddle(box);
                QTest::keyClicks(box, QString::fromLatin1(c.typed));
                // Backtab is sent with Shift, as a real Shift+Tab would be.
                QTest::keyClick(box, c.leaveBy, c.leaveBy == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QApplication::processEvents();
                if (c.refused) {
                    // The cell stays open with the date selected; Esc drops it.
                    EXPECT_EQ(QApplication::focusWidget(), box);
                    EXPECT_EQ(box->selectedText(), box->displayText());
                    QTest::keyClick(box, Qt::Key_Escape);
                } else {
                    EXPECT_NE(QApplication::focusWidget(), box) << "the cell was left";
                }
            });
            // A refused date leaves today's date from the add, and an emptied date stores NULL.
            // Both are checked through toDate and isNull.
            EXPECT_EQ(newest("Date").toDate(), c.stored);
            EXPECT_EQ(newest("Date").isNull(), !c.stored.isValid());
            if (c.refused) {
                // A refusal shows exactly one notice, and an accepted date shows none.
                ASSERT_EQ(int(prompts.shown().size()), shown + 1);
                EXPECT_EQ(prompts.last().text, refusal);
                EXPECT_EQ(prompts.last().title, "Notice");
            } else {
                EXPECT_EQ(int(prompts.shown().size()), shown);
            }
        }
    }
}

// A description is stored as typed, though the list holds a longer one that
// starts with it; one picked from the list is stored as picked.
TEST_F(Expenses, DescriptionStoresWhatWasTypedOrPicked)
{
    // Gives one stored entry the description DETAIL & RECON, so the description list holds a
    // longer text that starts with the typed one.
    main->execute("Update [VehicleHistory] Set [Description] = 'DETAIL & RECON' Where rowid = "
                  "(Select Min(rowid) From [VehicleHistory])");
    for (const Screen& screen : expenseScreens()) {
        SCOPED_TRACE(screen.name);
        for (const bool pick : {false, true}) {
            screen.withNewEntry([&](lm::DataGrid* grid) {
                QLineEdit* date = openCell();
                ASSERT_NE(date, nullptr);
                // Tab leaves the date cell for the next column.
                QTest::keyClick(date, Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // past RefNum
                ASSERT_EQ(grid->currentIndex().column(), inventory::ColDescription);
                QWidget* at = QApplication::focusWidget();
                auto* combo = qobject_cast<QComboBox*>(at);
                // The focused widget can be the combo's inner line edit, so its parent is tried as
                // well.
                if (!combo && at)
                    combo = qobject_cast<QComboBox*>(at->parentWidget());
                ASSERT_NE(combo, nullptr);
                QTest::keyClicks(combo, "detail");
                if (pick) {
                    const int row = combo->findText("DETAIL & RECON");
                    ASSERT_GE(row, 0);
                    combo->showPopup();
                    combo->view()->setCurrentIndex(combo->model()->index(row, 0));
                    QTest::keyClick(combo->view(), Qt::Key_Return);
                }
                QTest::keyClick(combo, Qt::Key_Tab);
            });
            // Typed, "detail" is only upper-cased and never completed to the longer list text.
            EXPECT_EQ(newest("Description").toString(), pick ? "DETAIL & RECON" : "DETAIL");
        }
    }
}

// Another workstation deletes the entry 1008's grid shows and adds one to
// 1009, which SQLite puts at the freed place. On either expense screen of
// 1008, an amount typed into that row writes nothing there and Delete deletes
// nothing: the user is told, the grid is read again and never lists 1009's
// entry, and each vehicle's cost adjustment stays its own entries' total.
TEST_F(Expenses, AnEntryWhosePlaceAnotherVehiclesEntryTookIsNeitherListedWrittenNorDeleted)
{
    lmbas::InstallErrorPolicy();
    // Runs SQL through a separate connection to the same main database.
    const auto other = [this](const QString& sql) { lmtest::OtherWorkstation(folder.mainDb(), sql); };
    const auto total = [this](const QString& stock) {
        return main->scalar("Select Coalesce(Sum([Amount]), 0) From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = ?",
                            {stock}).toDouble();
    };
    const auto listed = [](lm::DataGrid* grid) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, inventory::ColDescription).data().toString();
        return out;
    };
    // Add Expense, typed OIL CHANGE 45; then the other workstation takes its
    // place for 1009's TIRES 300 and stores 1009's new cost.
    const auto staleEntry = [&](lm::DataGrid* grid, QPushButton* add) {
        add->click();
        if (QLineEdit* date = openCell())
            QTest::keyClick(date, Qt::Key_Escape);
        const int row = grid->currentIndex().row();
        typeInto(grid, row, inventory::ColDescription, "oil change");
        typeInto(grid, row, inventory::ColAmount, "45");
        // The entry just added holds the highest rowid.
        const qint64 place = main->scalar("Select Max(rowid) From [VehicleHistory]").toLongLong();
        EXPECT_EQ(main->scalar("Select [Description] From [VehicleHistory] Where rowid = ?", {place}).toString(),
                  "OIL CHANGE");
        // Because the deleted row had the highest rowid, SQLite gives the insert that same rowid,
        // as the next check confirms. The update then recomputes both vehicles' CostAdjust from
        // their remaining entries.
        other(QStringLiteral("Delete From [VehicleHistory] Where rowid = %1; "
                             "Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Description], [Amount]) "
                             "Values (0, '1009', 'TIRES', 300); "
                             "Update [Inventory] Set [CostAdjust] = (Select Coalesce(Sum([Amount]), 0) "
                             "From [VehicleHistory] h Where h.[Co_Link] = 0 And h.[StkNum] = [Inventory].[StkNum]) "
                             "Where [Co_Link] = 0 And [StkNum] In ('1008', '1009')")
                  .arg(place));
        EXPECT_EQ(main->scalar("Select [StkNum] From [VehicleHistory] Where rowid = ?", {place}).toString(), "1009");
        return row;
    };
    // 1009 starts with no entries, so its total is exactly what the other workstation stores.
    main->execute("Delete From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = '1009'");
    addExpense(0, "1008", 90);
    // The 1008 total the refusals below must leave unchanged.
    const double own = total("1008");

    struct Screen {
        const char* name;
        std::function<void(const std::function<void(lm::DataGrid*, QPushButton*, QPushButton*)>&)> open;
    } const screens[] = {
        {"full editor's Expenses tab",
         [](const auto& work) {
             frmInvEditor* e = lm::Form<frmInvEditor>();
             e->GetCar("1008");
             e->Form_Activate();
             e->show();
             QApplication::setActiveWindow(e);
             e->tabInvent->setCurrentIndex(e->tabInvent->indexOf(e->findChild<QWidget*>("tabExpenses")));
             work(e->dbgHist, e->cmdAddExp, e->cmdDelExp);
         }},
        {"expense history",
         [this](const auto& work) {
             frmHist* h = history("1008");
             h->show();
             QApplication::setActiveWindow(h);
             work(h->SSDBGrid1, h->cmdAdd, h->cmdDelete);
         }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        screen.open([&](lm::DataGrid* grid, QPushButton* add, QPushButton* remove) {
            const int row = staleEntry(grid, add);
            // OK is queued for the Record Deleted notice.
            prompts.answer(lm::vbOK);
            const QModelIndex amount = grid->model()->index(row, inventory::ColAmount);
            grid->setCurrentIndex(amount);
            grid->edit(amount);
            QLineEdit* box = openCell();
            ASSERT_NE(box, nullptr);
            QTest::keyClicks(box, "55");
            QTest::keyClick(box, Qt::Key_Return);
            // The notice comes once the cell's write has ended.
            QApplication::processEvents();
            // A second pass lets the notice queued after the cell's write be shown.
            QApplication::processEvents();
            ASSERT_FALSE(prompts.shown().isEmpty());
            EXPECT_EQ(prompts.last().title, "Record Deleted");
            EXPECT_FALSE(listed(grid).contains("TIRES"));
            EXPECT_FALSE(listed(grid).contains("OIL CHANGE"));
            // After the re-read the grid lists just 1008's stored entries.
            EXPECT_EQ(grid->model()->rowCount(), entries("1008"));
            EXPECT_EQ(main->scalar("Select [Amount] From [VehicleHistory] Where [StkNum] = '1009'").toDouble(), 300);
            EXPECT_EQ(costAdjust("1009"), 300);
            EXPECT_EQ(costAdjust("1008"), own);

            // Delete, confirmed, on an entry gone the same way.
            const int again = staleEntry(grid, add);
            grid->setCurrentIndex(grid->model()->index(again, inventory::ColDescription));
            // Yes confirms the delete, and OK answers the Record Deleted notice that follows.
            prompts.answer(lm::vbYes);
            prompts.answer(lm::vbOK);
            remove->click();
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(prompts.last().title, "Record Deleted");
            // 1009 keeps both TIRES entries of 300, 600 in all, so nothing of it was deleted.
            EXPECT_EQ(entries("1009"), 2);
            EXPECT_EQ(total("1009"), 600);
            EXPECT_EQ(costAdjust("1009"), 600);
            EXPECT_FALSE(listed(grid).contains("TIRES"));
            EXPECT_EQ(costAdjust("1008"), own);
            // Removes 1009's entries through the other connection, so the next screen starts from
            // the same state.
            other("Delete From [VehicleHistory] Where [StkNum] = '1009'");
        });
        // Unloads both forms between screens, so the second screen opens fresh.
        invtest::UnloadForms({"frmHist", "frmInvEditor"});
    }
}

TEST_F(Expenses, ExpenseHistoryScreenshot)
{
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0))); // the sample company's days
    frmHist* h = history("1010");
    // Sized to its size hint, so the screenshot does not depend on the window's default size.
    h->resize(h->sizeHint());
    lm::test::SaveScreenshot(h, "expense-history");
}

} // namespace
