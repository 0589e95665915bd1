// The vehicle editor's expense grid: an entry's amount reached by Shift+Tab
// from its vendor, then a key or the wheel that goes to another entry, or the
// amount typed over. After OK only the amount typed over has changed.
#include "inventory_env.h"

#include "cellmoves.h"
#include "typing.h"

#include "inventory/hist.h"
#include "inventory/inveditor.h"
#include "platform/db/datagrid.h"
#include "platform/forms.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

class ExpenseCells : public invtest::InventoryEnv {
protected:
    void TearDown() override
    {
        invtest::UnloadForms({"frmInvEditor"});
        InventoryEnv::TearDown();
    }
};

TEST_F(ExpenseCells, AnAmountChangesOnlyByTyping)
{
    const QString stock = QStringLiteral("2004");
    addVehicle(0, stock, inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}, {"CostAdjust", 360}});
    for (const lmtest::CellMoveCase& m : lmtest::CellMoves()) {
        SCOPED_TRACE(m.name);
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
    }
}

} // namespace
