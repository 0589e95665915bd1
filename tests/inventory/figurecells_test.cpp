// The vehicle editor's expense grid: an entry's amount reached by Shift+Tab
// from its vendor, then a key or the wheel that goes to another entry, the
// amount typed over, or a figure pasted or typed. After OK only the amount
// typed over has changed; a minus figure pasted, twenty nines or 1e308 is
// refused once.
#include "inventory_env.h"

#include "cellmoves.h"
#include "typing.h"

#include "inventory/hist.h"
#include "inventory/invedit.h"
#include "inventory/inveditor.h"
#include "platform/db/datagrid.h"
#include "platform/forms.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <cmath>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <functional>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

class ExpenseCells : public invtest::InventoryEnv {
protected:
    void TearDown() override
    {
        invtest::UnloadForms({"frmInvEditor", "frmInvEdit"});
        InventoryEnv::TearDown();
    }
};

TEST_F(ExpenseCells, AnAmountChangesOnlyByTyping)
{
    const QString stock = QStringLiteral("2004");
    addVehicle(0, stock, inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}, {"CostAdjust", 360}});
    for (const lmtest::CellMoveCase& m : lmtest::CellMoves()) {
        SCOPED_TRACE(m.name);
        const bool refused = lmtest::RefusedMove(m.move);
        if (refused)
            prompts.answer(lm::vbOK);
        const qsizetype told = prompts.shown().size();
        main->execute("Delete From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = ?", {stock});
        main->execute("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Date], [Description], [Amount]) Values "
                      "(0, ?, '2026-11-02', 'WIPERS', 20), (0, ?, '2026-11-03', 'TIRES', 300), "
                      "(0, ?, '2026-11-04', 'OIL', 40)",
                      {stock, stock, stock});
        frmInvEditor* e = lm::Form<frmInvEditor>();
        e->GetCar(stock);
        e->show();
        QApplication::setActiveWindow(e);
        e->tabInvent->setCurrentIndex(frmInvEditor::Expenses);
        lmtest::SettleCells();
        lm::DataGrid* grid = e->dbgHist;
        ASSERT_EQ(grid->model()->rowCount(), 3);
        QWidget* editor = lmtest::TabInto(grid, grid->model()->index(1, inventory::ColVendor), true);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(grid->currentIndex().column(), int(inventory::ColAmount));
        lmtest::MoveInCell(editor, m.move, QStringLiteral("310"));
        lmtest::ClickOn(e->cmdDone);
        lmtest::SettleCells();
        EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
        QList<double> expected{20, 300, 40};
        if (m.move == lmtest::CellMove::TypeOver)
            expected[1] = 310;
        EXPECT_EQ(expenseAmounts(stock), expected);
        if (refused) {
            ASSERT_EQ(prompts.shown().size(), told + 1);
            EXPECT_EQ(prompts.last().text, "Amount must be a figure from 0 to 99,999,999.99.");
            EXPECT_EQ(prompts.pending(), 0);
        } else {
            EXPECT_EQ(prompts.shown().size(), told);
        }
    }
}

// An entry's vendor, its list box opened by Tab from the amount: the wheel
// over the closed list, or Down on it, then a click on the grid's empty area
// and OK. The vendor stored is the one the entry had; only a pick from the
// dropped list changes it.
TEST_F(ExpenseCells, AVendorChangesOnlyByAPick)
{
    const QString stock = QStringLiteral("1006");
    addVehicle(0, stock, inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}});
    main->execute("Delete From [Vendors]");
    main->execute("Insert Into [Vendors] ([Vend_ID], [VendType], [Name], [Active]) Values "
                  "(5, 2, 'ACME GLASS', -1), (12, 2, 'RIVER CITY TRANSPORT', -1), (20, 2, 'ZEBRA DETAIL', -1)");
    for (const lmtest::PickWay& way : lmtest::PickWays("Z")) {
        SCOPED_TRACE(way.how);
        main->execute("Delete From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = ?", {stock});
        main->execute("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Date], [Description], [Amount], [VendorID]) "
                      "Values (0, ?, '2026-11-02', 'TOW', 85, 12)",
                      {stock});
        frmInvEditor* e = lm::Form<frmInvEditor>();
        e->GetCar(stock);
        e->show();
        QApplication::setActiveWindow(e);
        e->tabInvent->setCurrentIndex(frmInvEditor::Expenses);
        lmtest::SettleCells();
        lm::DataGrid* grid = e->dbgHist;
        ASSERT_EQ(grid->model()->rowCount(), 1);
        QWidget* editor = lmtest::TabInto(grid, grid->model()->index(0, inventory::ColAmount));
        auto* box = qobject_cast<QComboBox*>(editor);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentData().toInt(), 12);
        way.act(box);
        lmtest::SettleCells();
        const int below = grid->rowViewportPosition(0) + grid->rowHeight(0) + 20;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(grid->viewport()->width() / 2, below));
        lmtest::SettleCells();
        lmtest::ClickOn(e->cmdDone);
        lmtest::SettleCells();
        EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
        EXPECT_EQ(main->scalar("Select [VendorID] From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = ?", {stock}).toInt(),
                  way.picks ? 20 : 12);
    }
}

// The vehicle's prices outside the grids, in the full and the compact
// editor: a figure no price can be, typed or pasted into Retail, is refused
// once as the box is left and the box shows the price again; the price
// pasted with the thousands separators the program writes is taken. OK stores
// what the box shows. ACV takes a minus, as its keys do.
TEST_F(ExpenseCells, AVehiclesPricesTakeOnlyWhatAnAmountMayBe)
{
    const char* const words = "Retail must be a figure from -99,999,999.99 to 99,999,999.99.";
    const struct {
        const char* name;
        bool compact;
        const char* box;
        lmtest::CellMove move;
        const char* pasted;
        const char* field;
        const char* told; // nullptr: taken
        double stored;
    } cases[] = {
        {"full editor, Retail, 1e308 pasted", false, "txtRetail", lmtest::CellMove::PasteHuge, nullptr, "Retail", words,
         15495},
        {"compact editor, Retail, 1e308 pasted", true, "txtRetail", lmtest::CellMove::PasteHuge, nullptr, "Retail", words,
         15495},
        {"full editor, Retail, twenty nines typed", false, "txtRetail", lmtest::CellMove::TwentyNines, nullptr, "Retail",
         words, 15495},
        {"compact editor, Retail, 1,250.00 pasted", true, "txtRetail", lmtest::CellMove::TypeOver, "1,250.00", "Retail",
         nullptr, 1250},
        {"full editor, Retail, 5<LF>7 pasted", false, "txtRetail", lmtest::CellMove::TypeOver, "5\n7", "Retail", words,
         15495},
        {"full editor, ACV, a minus pasted", false, "txtACV", lmtest::CellMove::PasteMinus, nullptr, "ACV", nullptr, -250},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stock = QStringLiteral("P%1").arg(++n);
        addVehicle(0, stock, inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}});
        if (c.told)
            prompts.answer(lm::vbOK);
        const qsizetype told = prompts.shown().size();
        inventory::VehicleEditor* editor = nullptr;
        QPushButton* ok = nullptr;
        if (c.compact) {
            frmInvEdit* e = lm::Form<frmInvEdit>();
            e->Set_Car(stock, 1);
            e->Form_Activate();
            e->chkDetail->setChecked(true); // the costs shown
            editor = e;
            ok = e->cmdDone(frmInvEdit::Ok);
        } else {
            frmInvEditor* e = lm::Form<frmInvEditor>();
            e->GetCar(stock);
            editor = e;
            ok = e->cmdDone;
        }
        editor->show();
        QApplication::setActiveWindow(editor);
        lmtest::SettleCells();
        auto* box = editor->findChild<QLineEdit*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        const QString shown = box->text();
        lmtest::MoveInBox(box, c.move, "250", c.pasted ? QString::fromLatin1(c.pasted) : QString());
        if (c.told) {
            ASSERT_EQ(prompts.shown().size(), told + 1);
            EXPECT_EQ(prompts.last().text, c.told);
            EXPECT_EQ(prompts.last().title, "Notice");
            EXPECT_EQ(box->text(), shown);
        }
        lmtest::ClickOn(ok);
        lmtest::SettleCells();
        EXPECT_FALSE(lm::IsLoaded(editor));
        EXPECT_EQ(vehicleField(0, stock, c.field).toDouble(), c.stored);
        EXPECT_EQ(prompts.shown().size(), told + (c.told ? 1 : 0));
        EXPECT_EQ(prompts.pending(), 0);
    }
}

// The paste table of the expense grid: each text pasted whole into an
// entry's Amount, then Enter and OK. Only a text that is one figure all
// through is stored, as that figure; any other is refused once.
TEST_F(ExpenseCells, APastedAmountIsAFigureOnlyWhenTheWholeTextIsOne)
{
    const QString stock = QStringLiteral("2004");
    addVehicle(0, stock, inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}, {"CostAdjust", 20}});
    for (const lmtest::PastedText& p : lmtest::PastedTexts()) {
        SCOPED_TRACE(p.name);
        const bool refused = std::isnan(p.figure);
        if (refused)
            prompts.answer(lm::vbOK);
        const qsizetype told = prompts.shown().size();
        main->execute("Delete From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = ?", {stock});
        main->execute("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Date], [Description], [Amount]) Values "
                      "(0, ?, '2026-11-02', 'WIPERS', 20)",
                      {stock});
        frmInvEditor* e = lm::Form<frmInvEditor>();
        e->GetCar(stock);
        e->show();
        QApplication::setActiveWindow(e);
        e->tabInvent->setCurrentIndex(frmInvEditor::Expenses);
        lmtest::SettleCells();
        lm::DataGrid* grid = e->dbgHist;
        ASSERT_EQ(grid->model()->rowCount(), 1);
        QWidget* editor = lmtest::TabInto(grid, grid->model()->index(0, inventory::ColVendor), true);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(grid->currentIndex().column(), int(inventory::ColAmount));
        lmtest::PasteInto(editor, QString::fromLatin1(p.text));
        QTest::keyClick(editor, Qt::Key_Return);
        lmtest::SettleCells();
        lmtest::ClickOn(e->cmdDone);
        lmtest::SettleCells();
        EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
        EXPECT_EQ(expenseAmounts(stock), QList<double>{refused ? 20 : p.figure});
        if (refused) {
            ASSERT_EQ(prompts.shown().size(), told + 1);
            EXPECT_EQ(prompts.last().text, "Amount must be a figure from 0 to 99,999,999.99.");
        } else {
            EXPECT_EQ(prompts.shown().size(), told);
        }
    }
}

} // namespace
