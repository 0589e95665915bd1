#pragma once
// A key that takes a grid's cell to another row (an arrow, a Page key,
// Home/End, Tab) first ends the cell being left: its editor commits, and the
// grid may read its rows again on that commit. Read again there, the rows
// shift under the key before it lands: the key goes to whatever row the
// reading put where the grid showed the one the user moved to, or, when that
// row was the last one shown, nowhere, the cell staying on the row left; and
// the row the user moved to is never found gone. A RowArrival holds such a
// reading until the key is done: the cell arrives at the row the grid showed
// when the key was pressed, and the reading its arrival sets going finds that
// row there, or gone or taken (told once, no cell current).
//
// The grid's keys are watched from the grid; a Tab in a cell's editor is the
// delegate's, which hands it on through `during` (see AdjustDelegate).

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <functional>
#include <utility>

namespace lm {

class RowArrival : public QObject {
public:
    // Install before any other filter of the grid's that must see the keys
    // first (a filter installed later runs earlier).
    explicit RowArrival(QAbstractItemView* grid) : QObject(grid), grid_(grid) { grid->installEventFilter(this); }

    // The keys that take the grid's cell to another cell.
    static bool MovesTheCell(const QEvent* e)
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<const QKeyEvent*>(e)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return true;
        default: return false;
        }
    }

    // Whether a key is on its way to another cell.
    bool moving() const { return depth_ > 0; }

    // `reread` at once, or, while a key moves the cell, when the key is done,
    // unless the arrival read the rows itself (arrived()) before.
    void whenArrived(std::function<void()> reread)
    {
        if (!moving()) {
            reread();
            return;
        }
        held_ = std::move(reread);
    }

    // The rows were read again for the row the cell arrived at: a reading
    // held for the cell left is done with it.
    void arrived() { held_ = nullptr; }

    // `handle` run for `e` as a key that may move the cell: a reading asked
    // for on the way waits until it is done.
    bool during(const QEvent* e, const std::function<bool()>& handle)
    {
        if (!MovesTheCell(e))
            return handle();
        ++depth_;
        bool done = false;
        try {
            done = handle();
        } catch (...) {
            --depth_;
            throw;
        }
        if (--depth_ == 0 && held_) {
            const std::function<void()> reread = std::move(held_);
            held_ = nullptr;
            reread();
        }
        return done;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != grid_ || moving() || !MovesTheCell(e))
            return false;
        // The grid's own handling of the key, run here so that what it sets
        // going is known to be part of the move.
        during(e, [&] { return static_cast<QObject*>(grid_)->event(e); });
        return true;
    }

private:
    QAbstractItemView* grid_;
    int depth_ = 0;
    std::function<void()> held_;
};

} // namespace lm
