// Grids that find their rows again by their place in the table: another
// workstation deletes the row a grid shows and adds a row of another owner,
// which SQLite puts at the freed place (or, where the table's numbers are
// never given out again, leaves the place empty). A figure typed into the
// grid's row then writes nothing, the user is told, and the grid is read
// again without the row.
#include "screens_env.h"
#include "lahscreen.h"

#include "cellmoves.h"
#include "focustaking.h"
#include "gonerow.h"
#include "otherworkstation.h"

#include "deals/dealrecord.h"
#include "deals/dealedit.h"
#include "deals/lahrates.h"
#include "inventory/equip.h"
#include "platform/db/datagrid.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class GridPlaces : public dealtest::ScreenEnv {
protected:
    void otherWorkstation(const QString& file, const QString& sql)
    {
        lmtest::OtherWorkstation(file, sql);
    }
    static int rowShowing(lm::DataGrid* grid, int column, const QString& text)
    {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, column).data().toString() == text)
                return r;
        return -1;
    }
    // The grids, each with the row it shows and the other owner's row the
    // other workstation puts in its place; broker 60 is seeded first.
    struct Case {
        const char* grid;
        QString file, table;
        // The row the grid shows, added last so that its place is the
        // table's highest; the other owner's row the other workstation adds.
        QString own, others;
        std::function<lm::DataGrid*()> open;
        int findColumn;
        QString shown; // what the row shows in findColumn
        int typeColumn;
        QString typed;
        QString othersCheck; // the other owner's row, read back
        QString othersExpected;
    };
    QList<Case> gridCases()
    {
        mainDb()->executeScript(QStringLiteral(
            "Insert Into [Vendors] ([Vend_ID], [VendType], [Name], [Active]) Values (60, 1, 'ACME CREDIT INSURANCE', -1);"
            "Insert Into [LAHIns] ([Co_Link], [TermMos], [AH1]) Values (60, 12, 1.5);"));
        return {
            {"P-Note entries of deal 6", df.mainDb(), "PNotes",
             "Insert Into [PNotes] ([Co_Link], [Deal_ID], [DueDate], [AmtDue]) Values (0, 6, '2026-04-01', 77)",
             "Insert Into [PNotes] ([Co_Link], [Deal_ID], [DueDate], [AmtDue]) Values (0, 7, '2026-05-01', 500)",
             [] {
                 frmDeals* f = lm::Form<frmDeals>();
                 f->Set_CurrentDeal(QStringLiteral("6"));
                 f->show();
                 QApplication::setActiveWindow(f);
                 f->tabDeal->setCurrentIndex(deals::PagePickUps);
                 return f->dbgPmts;
             },
             1, "77.00", 1, "88", "Select [AmtDue] From [PNotes] Where [Deal_ID] = 7", "500"},
            {"LA&H rate rows of a broker", df.mainDb(), "LAHIns",
             "Insert Into [LAHIns] ([Co_Link], [TermMos], [AH1]) Values (60, 36, 3.5)",
             "Insert Into [LAHIns] ([Co_Link], [TermMos], [AH1]) Values (61, 36, 9.5)",
             [] { return dealtest::OpenRatesOf(QStringLiteral("ACME CREDIT INSURANCE"))->dbgList; },
             0, "36", 2, "4.25", "Select [AH1] From [LAHIns] Where [Co_Link] = 61", "9.5"},
            {"standard equipment list", df.featuresDb(), "MasterEquipList",
             "Insert Into [MasterEquipList] ([Type], [Item], [Abrev]) Values (0, 'ZZ WINCH', 'ZW')",
             "Insert Into [MasterEquipList] ([Type], [Item], [Abrev]) Values (1, 'ZZ HITCH', 'ZH')",
             [] {
                 frmEquip* f = lm::Form<frmEquip>();
                 f->show();
                 QApplication::setActiveWindow(f);
                 return f->dbgEquip;
             },
             0, "ZZ WINCH", 1, "WN", "Select [Abrev] From [MasterEquipList] Where [Item] = 'ZZ HITCH'", "ZH"},
        };
    }
    // Opens the cell's editor, types over what it shows and leaves it by Tab.
    static void typeCell(lm::DataGrid* grid, int row, int column, const QString& keys)
    {
        const QModelIndex at = grid->model()->index(row, column);
        grid->setFocus();
        grid->setCurrentIndex(at);
        grid->edit(at);
        QApplication::processEvents();
        QWidget* box = grid->indexWidget(at);
        ASSERT_NE(box, nullptr);
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
            spin->selectAll();
        QTest::keyClicks(box, keys);
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(GridPlaces, AFigureTypedIntoARowGoneFromItsPlaceWritesNothingAndIsTold)
{
    lmbas::InstallErrorPolicy();

    const QList<Case> cases = gridCases();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        const lm::DatabasePtr db = lm::Database::open(c.file);
        db->execute(c.own);
        const qint64 place = db->lastInsertId();
        lm::DataGrid* grid = c.open();
        const int row = rowShowing(grid, c.findColumn, c.shown);
        ASSERT_GE(row, 0);
        otherWorkstation(c.file, QStringLiteral("Delete From [%1] Where rowid = %2; %3").arg(c.table).arg(place).arg(c.others));

        const auto told = prompts.shown().size();
        prompts.answer(lm::vbOK);
        typeCell(grid, row, c.typeColumn, c.typed);
        ASSERT_EQ(prompts.shown().size(), told + 1);
        EXPECT_EQ(prompts.last().title, "Record Deleted");
        EXPECT_EQ(db->scalar(c.othersCheck).toString(), c.othersExpected);
        // Read again: the grid lists neither its old row nor the other owner's.
        EXPECT_EQ(rowShowing(grid, c.findColumn, c.shown), -1);
        EXPECT_EQ(rowShowing(grid, c.typeColumn, c.othersExpected), -1);
        unloadScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace


// A cell of a row another workstation deleted, typed in and left in each way
// the keys and the mouse allow, with message boxes that take the focus as the
// real ones do: the refusal is told once, the other owner's row stays as it
// was, and a screen still open after the notice closes at the next ✕ with
// nothing more told. Esc drops what was typed: there is nothing to refuse.
TEST_F(GridPlaces, ARowGoneFromItsPlaceIsToldOnceHoweverItsCellIsLeft)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    const QList<Case> grids = gridCases();
    using lmtest::CellLeave;
    for (const Case& g : grids) {
        for (const lmtest::CellLeaveCase& w : lmtest::CellLeaves()) {
            SCOPED_TRACE(std::string(g.grid) + ", " + w.name);
            const lm::DatabasePtr db = lm::Database::open(g.file);
            db->execute(g.own);
            const qint64 place = db->lastInsertId();
            lm::DataGrid* grid = g.open();
            QPointer<QWidget> window = grid->window();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            const int row = rowShowing(grid, g.findColumn, g.shown);
            ASSERT_GE(row, 0);
            otherWorkstation(g.file, QStringLiteral("Delete From [%1] Where rowid = %2; %3").arg(g.table).arg(place).arg(g.others));

            notices.clear();
            for (int i = 0; i < 3; ++i)
                notices.answer(lm::vbOK);
            const QModelIndex at = grid->model()->index(row, g.typeColumn);
            grid->setFocus();
            grid->setCurrentIndex(at);
            grid->edit(at);
            QApplication::processEvents();
            QWidget* box = grid->indexWidget(at);
            ASSERT_NE(box, nullptr);
            if (auto* line = qobject_cast<QLineEdit*>(box))
                line->selectAll();
            else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
                spin->selectAll();
            QTest::keyClicks(box, g.typed);
            switch (w.way) {
            case CellLeave::Tab: QTest::keyClick(box, Qt::Key_Tab); break;
            case CellLeave::Enter: QTest::keyClick(box, Qt::Key_Return); break;
            case CellLeave::ClickAway: {
                QWidget* beside = lmtest::BoxBeside(grid);
                ASSERT_NE(beside, nullptr);
                QTest::mouseClick(beside, Qt::LeftButton);
                break;
            }
            case CellLeave::Esc: QTest::keyClick(box, Qt::Key_Escape); break;
            case CellLeave::CloseBox: window->close(); break;
            }
            for (int i = 0; i < 5; ++i) {
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_EQ(notices.messages().size(), w.told) << notices.messages().join(u'|').toStdString();
            for (const lm::PromptRecord& shown : notices.shown())
                EXPECT_EQ(shown.title, "Record Deleted");
            EXPECT_EQ(db->scalar(g.othersCheck).toString(), g.othersExpected);
            // Still open: the next ✕ closes it with nothing more told.
            const auto told = notices.shown().size();
            if (window && window->isVisible()) {
                window->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(!window || !window->isVisible());
            }
            EXPECT_EQ(notices.shown().size(), told);
            unloadScreens();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            db->execute(QStringLiteral("Delete From [%1] Where rowid > %2").arg(g.table).arg(place - 1));
        }
    }
    notices.clear();
}

// The path a user takes to a row another workstation deleted (and, where the
// table gives numbers out again, gave to another owner): a click on its cell
// from another row, a double click, the figure typed and Enter. The refusal
// is told once; the figure is written into no row of either owner, and no
// cell is left in edit on a row the user did not choose.
TEST_F(GridPlaces, AFigureTypedAfterADoubleClickOnARowGoneFromItsPlaceLandsInNoRow)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    const QList<Case> grids = gridCases();
    for (const Case& g : grids) {
        SCOPED_TRACE(g.grid);
        const lm::DatabasePtr db = lm::Database::open(g.file);
        db->execute(g.own);
        const qint64 place = db->lastInsertId();
        lm::DataGrid* grid = g.open();
        QPointer<QWidget> window = grid->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        const int row = rowShowing(grid, g.findColumn, g.shown);
        ASSERT_GE(row, 0);
        grid->setFocus();
        if (grid->model()->rowCount() > 1) // the user comes from another row
            grid->setCurrentIndex(grid->model()->index(row == 0 ? 1 : 0, g.typeColumn));
        otherWorkstation(g.file, QStringLiteral("Delete From [%1] Where rowid = %2; %3").arg(g.table).arg(place).arg(g.others));
        const auto typedRows = [&] {
            return db->scalar(QStringLiteral("Select Count(*) From [%1] Where [%2] = ?")
                                  .arg(g.table, grid->recordsetModel()->columnField(g.typeColumn)),
                              {g.typed})
                .toInt();
        };
        const int before = db->scalar(QStringLiteral("Select Count(*) From [%1]").arg(g.table)).toInt();

        notices.clear();
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        const QPoint at = grid->visualRect(grid->model()->index(row, g.typeColumn)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        if (auto* line = qobject_cast<QLineEdit*>(keys))
            line->selectAll();
        QTest::keyClicks(keys, g.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(notices.messages().size(), 1) << notices.messages().join(u'|').toStdString();
        for (const lm::PromptRecord& shown : notices.shown())
            EXPECT_EQ(shown.title, "Record Deleted");
        EXPECT_EQ(db->scalar(g.othersCheck).toString(), g.othersExpected);
        EXPECT_EQ(typedRows(), 0);
        EXPECT_EQ(db->scalar(QStringLiteral("Select Count(*) From [%1]").arg(g.table)).toInt(), before);
        if (window) {
            EXPECT_FALSE(lmtest::CellInEdit(grid));
            EXPECT_EQ(rowShowing(grid, g.findColumn, g.shown), -1);
        }
        unloadScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db->execute(QStringLiteral("Delete From [%1] Where rowid > %2").arg(g.table).arg(place - 1));
    }
    notices.clear();
}
