#pragma once
// What a user does on a grid row another program deleted while the grid still
// shows it: a click on the row's figure cell, a double click, Ctrl+A, a figure
// typed, and the cell left by Enter, by Tab or by a click on a box beside the
// grid. Whatever the grid does on the way (a notice, a reload) the keys go to
// whatever has the focus, as the user's keys do.

#include "cellmoves.h"

#include "platform/prompter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace lmtest {

enum class RowLeave { Enter, Tab, ClickAway };

struct RowLeaveCase {
    const char* name;
    RowLeave leave;
};

inline const std::vector<RowLeaveCase>& RowLeaves()
{
    static const std::vector<RowLeaveCase> leaves = {
        {"Enter", RowLeave::Enter}, {"Tab", RowLeave::Tab}, {"a click away", RowLeave::ClickAway}};
    return leaves;
}

// Where a click away from a grid lands: a box of the same window outside it
// (and outside `besides`) that a click gives the focus to (not a button,
// whose click would act).
inline QWidget* BoxBeside(const QAbstractItemView* grid, const QWidget* besides = nullptr)
{
    for (QWidget* box : grid->window()->findChildren<QWidget*>())
        if (box != grid && !grid->isAncestorOf(box) && box->isVisible() && box->isEnabled()
            && !(besides && (box == besides || besides->isAncestorOf(box) || box->isAncestorOf(besides)))
            && (box->focusPolicy() & Qt::ClickFocus) && !qobject_cast<QAbstractButton*>(box)
            && !qobject_cast<QAbstractItemView*>(box) && !qobject_cast<QTabBar*>(box))
            return box;
    return nullptr;
}

// The gone row's cell at `row`, `column` clicked and double-clicked, Ctrl+A,
// `figure` typed and the cell left. Where the grid's figures are typed into a
// box beside it, `box` is clicked after the double click. False when there is
// nowhere to click away to.
inline bool TypeIntoShownRow(QAbstractItemView* grid, int row, int column, const QString& figure, RowLeave leave,
                             QWidget* box = nullptr)
{
    QWidget* window = grid->window();
    QApplication::setActiveWindow(window);
    grid->setFocus(Qt::MouseFocusReason);
    grid->scrollTo(grid->model()->index(row, column));
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    SettleCells();
    QApplication::setActiveWindow(window); // back from a notice
    if (box) {
        QTest::mouseClick(box, Qt::LeftButton);
        SettleCells();
    }
    const auto keys = [grid] { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; };
    QTest::keyClick(keys(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keys(), figure);
    switch (leave) {
    case RowLeave::Enter: QTest::keyClick(keys(), Qt::Key_Return); break;
    case RowLeave::Tab: QTest::keyClick(keys(), Qt::Key_Tab); break;
    case RowLeave::ClickAway: {
        // A box beside the grid; on a screen with none, the grid's empty
        // area below its rows.
        if (QWidget* beside = BoxBeside(grid, box)) {
            QTest::mouseClick(beside, Qt::LeftButton);
            break;
        }
        const QPoint empty(4, grid->viewport()->height() - 4);
        if (grid->indexAt(empty).isValid())
            return false;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, empty);
        break;
    }
    }
    SettleCells();
    SettleCells();
    return true;
}

// The ways a grid's cell arrives at a row from the keys: the cell before
// the figure's clicked, Tab to the figure, then Down (onto the row below),
// Page Down or Ctrl+End (onto the last row shown). The click either stays on
// the row the user is on, or takes the cell there from another row (the
// screen as it opened, the cell where the screen put it): a grid may do on a
// change of row what it does not on a click within the row.
//
// The gone row's place is taken by another owner's new row, or (`sameOwner`)
// by a new row of the same owner holding the same figure in the column
// typed into, which only the row's other fields tell from the one shown: a
// check of the place's owner, or of the typed field alone, takes it for the
// row shown. SQLite gives a freed place again only when it was the table's
// highest, so such a row is the last one shown.
enum class RowArrive { TabDown, TabPageDown, TabEnd };

struct RowArriveCase {
    const char* name;
    RowArrive way;
    bool last;             // the gone row is the last one shown
    bool another;          // the row clicked is come to from another row
    bool sameOwner = false; // its place taken by the same owner's row of the same figure
};

inline const std::vector<RowArriveCase>& RowArrivals()
{
    static const std::vector<RowArriveCase> ways = {
        {"Tab, Down onto the last row", RowArrive::TabDown, true, false},
        {"Tab, Down onto a row not last", RowArrive::TabDown, false, false},
        {"Tab, Page Down", RowArrive::TabPageDown, true, false},
        {"Tab, Ctrl+End", RowArrive::TabEnd, true, false},
        {"from another row, a click, Tab, Down onto the last row", RowArrive::TabDown, true, true},
        {"from another row, a click, Tab, Down onto a row not last", RowArrive::TabDown, false, true},
        {"Tab, Down onto the last row, its place the same owner's with the same figure", RowArrive::TabDown, true,
         false, true},
        {"Tab, Ctrl+End, its place the same owner's with the same figure", RowArrive::TabEnd, true, false, true}};
    return ways;
}

// What the user types on after the notice, before picking a cell: a figure
// and Enter, then a date and Enter, each key to whatever has the focus as the
// window comes back. No cell is current, so none of it reaches a row.
inline void TypeOnAfterTheNotice(QAbstractItemView* grid)
{
    QApplication::setActiveWindow(grid->window());
    SettleCells();
    const auto keys = [grid] { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; };
    for (const char* typed : {"99.99", "12052026"}) {
        for (const char* c = typed; *c; ++c)
            QTest::keyClick(keys(), *c);
        QTest::keyClick(keys(), Qt::Key_Return);
        SettleCells();
    }
    SettleCells();
}

// The screen as the user left it before the other program's change: the
// grid's cell on a row other than `clicked` (the first, or the last when the
// first is the one clicked), so that the click takes it to another row.
inline void StartOnAnotherRow(QAbstractItemView* grid, int clicked, int column)
{
    const int start = clicked == 0 ? grid->model()->rowCount() - 1 : 0;
    grid->setCurrentIndex(grid->model()->index(start, column));
    EXPECT_NE(grid->currentIndex().row(), clicked);
    SettleCells();
}

// On row `row`, the cell before the figure's column `column` clicked, Tab,
// the key of `way` (after Ctrl+End, Left back to the figure's column),
// `figure` typed and Enter, every key to whatever has the focus, as the
// user's keys go. Where the grid's figures are typed into a box beside it,
// `box` is clicked before the typing and Ctrl+A selects what it holds.
inline void ArriveAndType(QAbstractItemView* grid, int row, int column, RowArrive way, const QString& figure,
                          QWidget* box = nullptr)
{
    QWidget* window = grid->window();
    QApplication::setActiveWindow(window);
    grid->setFocus(Qt::MouseFocusReason);
    const auto* table = qobject_cast<const QTableView*>(grid);
    int before = column - 1;
    while (table && before > 0 && table->isColumnHidden(before))
        --before;
    const QModelIndex from = grid->model()->index(row, before);
    grid->scrollTo(from);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(from).center());
    SettleCells();
    const auto keys = [grid] { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; };
    QTest::keyClick(keys(), Qt::Key_Tab);
    SettleCells();
    if (QApplication::focusWidget() != grid && !grid->isAncestorOf(QApplication::focusWidget())) {
        // A grid whose Tab goes on to the next box: its figure's cell clicked.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
        SettleCells();
    }
    switch (way) {
    case RowArrive::TabDown: QTest::keyClick(keys(), Qt::Key_Down); break;
    case RowArrive::TabPageDown: QTest::keyClick(keys(), Qt::Key_PageDown); break;
    case RowArrive::TabEnd:
        QTest::keyClick(keys(), Qt::Key_End, Qt::ControlModifier);
        SettleCells();
        for (int i = 0; i < 40 && grid->currentIndex().isValid() && grid->currentIndex().column() > column; ++i) {
            QTest::keyClick(keys(), Qt::Key_Left);
            SettleCells();
        }
        break;
    }
    SettleCells();
    QApplication::setActiveWindow(window); // back from a notice
    if (box) {
        QTest::mouseClick(box, Qt::LeftButton);
        SettleCells();
        QTest::keyClick(keys(), Qt::Key_A, Qt::ControlModifier);
    }
    for (const QChar c : figure) // each key to whatever has the focus once the one before is in
        QTest::keyClick(keys(), c.toLatin1());
    QTest::keyClick(keys(), Qt::Key_Return);
    SettleCells();
    SettleCells();
}

// What the user was told: the row gone, once, in the grid's own words.
inline void ExpectToldGoneOnce(const QList<lm::PromptRecord>& shown)
{
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().title, QStringLiteral("Record Deleted"));
    EXPECT_TRUE(shown.first().text.startsWith(QStringLiteral("This record was deleted on another workstation")))
        << shown.first().text.toStdString();
    EXPECT_TRUE(shown.first().text.endsWith(QStringLiteral("Nothing was written."))) << shown.first().text.toStdString();
}

} // namespace lmtest
