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
#include <QItemSelectionModel>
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

// After a row found gone or taken is told, the rows read again put another
// row where the user's was, and the first cell a view makes current of its
// own accord is one the user did not pick. So no cell is current until the
// user picks one, by a click or a key that moves the cell (from no cell, to
// the first); meanwhile a key that would type into a cell goes nowhere, and
// the focus coming back after the notice makes no cell current. Each grid
// holds it after its notice: a grid on a recordset (DataGrid) and the grids
// that keep their rows themselves.
class NoCellUntilPicked : public QObject {
public:
    explicit NoCellUntilPicked(QAbstractItemView* grid) : QObject(grid), grid_(grid) { watch(grid); }

    // Another view of the same rows and current cell (frozen columns).
    void watch(QAbstractItemView* view)
    {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }

    // No cell current from now on, until the user picks one.
    void hold()
    {
        held_ = true;
        clear();
    }
    bool holding() const { return held_ && !grid_->currentIndex().isValid(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!held_)
            return false;
        if (e->type() == QEvent::FocusIn) {
            auto* view = qobject_cast<QAbstractItemView*>(watched);
            if (!view || grid_->currentIndex().isValid())
                return false;
            // The view's own handling of the focus, then its choice undone.
            static_cast<QObject*>(view)->event(e);
            if (grid_->currentIndex().isValid())
                clear();
            return true;
        }
        if (grid_->currentIndex().isValid()) { // the screen put the cell on a row
            held_ = false;
            return false;
        }
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: held_ = false; return false;
        case QEvent::KeyPress: {
            if (RowArrival::MovesTheCell(e)) {
                held_ = false;
                return false;
            }
            // Esc and the shortcuts are the screen's.
            const auto* key = static_cast<const QKeyEvent*>(e);
            return key->key() != Qt::Key_Escape && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        }
        default: return false;
        }
    }

private:
    void clear()
    {
        grid_->setCurrentIndex(QModelIndex());
        if (grid_->selectionModel())
            grid_->selectionModel()->clearSelection();
    }

    QAbstractItemView* grid_;
    bool held_ = false;
};

} // namespace lm
