#pragma once
// What a user does in a grid cell that holds a figure, its editor opened by
// Tab from the cell before it: a key or the wheel that goes to another row,
// typing over the figure, or a figure no column takes brought into the box
// (a minus pasted, twenty nines typed, 1e308 pasted). Only a figure typed or
// pasted that the column takes may change what is stored; another is refused
// with one notice.

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <vector>

namespace lmtest {

enum class CellMove { Down, Up, PageDown, Wheel, TypeOver, PasteMinus, TwentyNines, PasteHuge, PasteNines };

struct CellMoveCase {
    const char* name;
    CellMove move;
};

inline const std::vector<CellMoveCase>& CellMoves()
{
    static const std::vector<CellMoveCase> moves = {{"Down", CellMove::Down},
                                                    {"Up", CellMove::Up},
                                                    {"Page Down", CellMove::PageDown},
                                                    {"wheel", CellMove::Wheel},
                                                    {"typed over", CellMove::TypeOver},
                                                    {"a minus figure pasted", CellMove::PasteMinus},
                                                    {"twenty nines typed", CellMove::TwentyNines},
                                                    {"1e308 pasted", CellMove::PasteHuge}};
    return moves;
}

// Whether the move brings a figure the column refuses: one beyond every
// column's highest, or a minus figure where the column takes none.
inline bool RefusedMove(CellMove move, bool takesMinus = false)
{
    return move == CellMove::TwentyNines || move == CellMove::PasteNines || move == CellMove::PasteHuge
        || (move == CellMove::PasteMinus && !takesMinus);
}

// Texts pasted whole into a cell or a box that holds a figure: only one that
// is a figure all through is taken (the thousands separators as the program
// writes them), and as that figure; any other is refused once.
struct PastedText {
    const char* name;
    const char* text;
    double figure; // what is stored; NaN: refused
};
inline const std::vector<PastedText>& PastedTexts()
{
    static const std::vector<PastedText> texts = {{"1,250.00", "1,250.00", 1250},
                                                  {"inf", "inf", std::nan("")},
                                                  {"nan", "nan", std::nan("")},
                                                  {"12<TAB>5", "12\t5", std::nan("")},
                                                  {"5<LF>7", "5\n7", std::nan("")},
                                                  {"0x10", "0x10", std::nan("")},
                                                  {"a second point", "1.2.3", std::nan("")}};
    return texts;
}

inline void SettleCells()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The editor of `from` opened as a double click opens it, then Tab (Shift+Tab
// when `back`): the widget that has the focus afterwards (the next cell's
// editor).
inline QWidget* TabInto(QAbstractItemView* grid, const QModelIndex& from, bool back = false)
{
    grid->setFocus();
    grid->setCurrentIndex(from);
    grid->edit(from);
    SettleCells();
    QWidget* box = grid->indexWidget(from);
    if (!box)
        return nullptr;
    if (back)
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(box, Qt::Key_Tab);
    SettleCells();
    return grid->indexWidget(grid->currentIndex());
}

// Whether a cell of the grid has its editor open (editors are children of
// the grid's viewport).
inline bool CellInEdit(const QAbstractItemView* grid)
{
    for (const QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

// `text` put on the clipboard, then Ctrl+A and Ctrl+V in the editor.
inline void PasteInto(QWidget* editor, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
}

// The move made in the editor that has the focus; typing over ends by Enter,
// as does a figure pasted (the minus one: the figure of `typed` below zero).
inline void MoveInCell(QWidget* editor, CellMove move, const QString& typed)
{
    switch (move) {
    case CellMove::Down: QTest::keyClick(editor, Qt::Key_Down); break;
    case CellMove::Up: QTest::keyClick(editor, Qt::Key_Up); break;
    case CellMove::PageDown: QTest::keyClick(editor, Qt::Key_PageDown); break;
    case CellMove::Wheel: {
        const QPointF at(editor->width() / 2.0, editor->height() / 2.0);
        QWheelEvent wheel(at, editor->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor, &wheel);
        break;
    }
    case CellMove::TypeOver:
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
            spin->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case CellMove::PasteMinus:
        PasteInto(editor, QStringLiteral("-") + QString(typed).remove(QLatin1Char('-')));
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case CellMove::TwentyNines:
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString(20, QLatin1Char('9')));
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case CellMove::PasteHuge:
        PasteInto(editor, QStringLiteral("1e308"));
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case CellMove::PasteNines:
        PasteInto(editor, QString(20, QLatin1Char('9')));
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    }
    SettleCells();
}

// A box outside the grids that feeds a stored figure, given the focus as Tab
// gives it: a figure typed over what it shows (twenty nines, or `typed`) or
// pasted over it (a minus figure: `typed` below zero; twenty nines; 1e308;
// or `pasted` when given), then the box left by Tab.
inline void MoveInBox(QLineEdit* box, CellMove move, const QString& typed, const QString& pasted = {})
{
    box->setFocus(Qt::TabFocusReason);
    SettleCells();
    if (!pasted.isEmpty()) {
        PasteInto(box, pasted);
    } else {
        switch (move) {
        case CellMove::TypeOver:
            box->selectAll();
            QTest::keyClicks(box, typed);
            break;
        case CellMove::TwentyNines:
            box->selectAll();
            QTest::keyClicks(box, QString(20, QLatin1Char('9')));
            break;
        case CellMove::PasteMinus: PasteInto(box, QStringLiteral("-") + QString(typed).remove(QLatin1Char('-'))); break;
        case CellMove::PasteHuge: PasteInto(box, QStringLiteral("1e308")); break;
        case CellMove::PasteNines: PasteInto(box, QString(20, QLatin1Char('9'))); break;
        default: break;
        }
    }
    QTest::keyClick(box, Qt::Key_Tab);
    SettleCells();
}

// The ways a pick list in a cell is worked while it is closed (two wheel
// notches over it, Down, a letter), and the one way that picks (the list
// dropped, the next entry chosen): only that one may change what is stored.
struct PickWay {
    const char* how;
    std::function<void(QComboBox*)> act;
    bool picks;
};
inline std::vector<PickWay> PickWays(const char* letter)
{
    return {
        {"two wheel notches over the closed list",
         [](QComboBox* box) {
             const QPointF at(box->width() / 2.0, box->height() / 2.0);
             for (int i = 0; i < 2; ++i) {
                 QWheelEvent e(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
                 QApplication::sendEvent(box, &e);
             }
         },
         false},
        {"Down on the closed list", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Down); }, false},
        {"a letter on the closed list", [letter](QComboBox* box) { QTest::keyClicks(box, letter); }, false},
        {"picked from the dropped list",
         [](QComboBox* box) {
             QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
             QTest::keyClick(box->view(), Qt::Key_Down);
             QTest::keyClick(box->view(), Qt::Key_Return);
         },
         true},
    };
}

} // namespace lmtest
