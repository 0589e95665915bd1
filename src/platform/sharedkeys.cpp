#include "platform/sharedkeys.h"

#include "platform/entryrules.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QTableView>
#include <QTextEdit>

namespace lm {

namespace {

const char* const kProperty = "lmPassesTab";

bool isHiddenColumn(const QAbstractItemView* view, int column)
{
    auto* table = qobject_cast<const QTableView*>(view);
    return table && table->isColumnHidden(column);
}

// A grid whose cells take typing, as opposed to a list to pick from.
bool typesRows(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model || view->editTriggers() == QAbstractItemView::NoEditTriggers)
        return false;
    const int row = qMax(view->currentIndex().row(), 0);
    for (int c = 0; c < model->columnCount(); ++c)
        if (!isHiddenColumn(view, c) && (model->flags(model->index(row, c)) & Qt::ItemIsEditable))
            return true;
    return model->rowCount() == 0; // no row yet to tell by: taken as a grid to type in
}

// Whether the current cell is the one a Tab (forward) or Shift+Tab leaves from.
bool atEdge(const QAbstractItemView* view, bool forward)
{
    const QAbstractItemModel* model = view->model();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || model->rowCount() == 0)
        return true;
    int edgeColumn = forward ? model->columnCount() - 1 : 0;
    while (edgeColumn >= 0 && edgeColumn < model->columnCount() && isHiddenColumn(view, edgeColumn))
        edgeColumn += forward ? -1 : 1;
    const int edgeRow = forward ? model->rowCount() - 1 : 0;
    return current.row() == edgeRow && current.column() == edgeColumn;
}

class GridTabs : public QObject {
public:
    explicit GridTabs(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || resending_ || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const bool back = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if (!back && key->key() != Qt::Key_Tab)
            return false;
        QWidget* editor = nullptr;
        QAbstractItemView* view = viewOf(static_cast<QWidget*>(watched), editor);
        if (!view)
            return false;
        if (typesRows(view) && !atEdge(view, !back))
            return false; // on to the next cell, the grid's own way
        if (editor) {
            // The cell typed in keeps its text, as when Tab moves to another cell.
            if (QAbstractItemDelegate* delegate = view->itemDelegateForIndex(view->currentIndex())) {
                emit delegate->commitData(editor);
                emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
        }
        leave(view, !back);
        return true;
    }

private:
    // The grid a key belongs to (its cell editor's keys too), when it is one of ours.
    static QAbstractItemView* viewOf(QWidget* receiver, QWidget*& editor)
    {
        for (QWidget* w = receiver; w && !w->isWindow(); w = w->parentWidget()) {
            if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                if (!view->property(kProperty).toBool())
                    return nullptr;
                for (QWidget* e = receiver; e && e != view; e = e->parentWidget())
                    if (e->parentWidget() == view->viewport())
                        editor = e;
                return view;
            }
        }
        return nullptr;
    }

    // The focus goes on from the grid as from any other control.
    void leave(QAbstractItemView* view, bool forward)
    {
        const bool walksCells = view->tabKeyNavigation();
        view->setTabKeyNavigation(false);
        QKeyEvent key(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
        resending_ = true;
        QCoreApplication::sendEvent(view, &key);
        resending_ = false;
        view->setTabKeyNavigation(walksCells);
    }

    bool resending_ = false;
};

// The box a line edit belongs to: a spin box's or a drop-down's, or itself.
QWidget* boxOf(QWidget* w)
{
    QWidget* parent = w->parentWidget();
    if (parent && qobject_cast<QLineEdit*>(w) && (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)))
        return parent;
    return w;
}

bool isNumberBox(QWidget* box)
{
    static const QRegularExpression figure(QStringLiteral("^-?\\$?[\\d,]*\\.\\d+%?$"));
    if (auto* e = qobject_cast<QLineEdit*>(box))
        if (!e->isReadOnly() && e->inputMask().isEmpty() && figure.match(e->text().trimmed()).hasMatch())
            return true;
    return takesNumbers(box);
}

class FigureEntry : public QObject {
public:
    explicit FigureEntry(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (watched->isWidgetType())
                entry(boxOf(static_cast<QWidget*>(watched)), event);
            break;
        default: break;
        }
        return false;
    }

private:
    void entry(QWidget* box, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!isNumberBox(box))
                return;
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                clickedInto_ = box; // selected once the click is done
                mouseSelects_ = false;
            } else {
                selectAllText(box);
            }
            return;
        case QEvent::FocusOut:
            if (box == clickedInto_)
                clickedInto_ = nullptr;
            return;
        default: break;
        }
        if (!clickedInto_ || box != clickedInto_)
            return;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            pressedAt_ = mouse->globalPosition().toPoint();
            mouseSelects_ = mouse->modifiers() & Qt::ShiftModifier;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            mouseSelects_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            clickedInto_ = nullptr;
            const bool click =
                (mouse->globalPosition().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance();
            if (click && !mouseSelects_ && box->hasFocus())
                // After the box has placed its caret for the click.
                QMetaObject::invokeMethod(
                    this,
                    [box = QPointer<QWidget>(box)] {
                        if (box && box->hasFocus())
                            selectAllText(box);
                    },
                    Qt::QueuedConnection);
        }
    }

    QPointer<QWidget> clickedInto_; // the number box a click is bringing the focus into
    QPoint pressedAt_;
    bool mouseSelects_ = false; // the mouse is making a selection of its own
};

} // namespace

void GiveSharedKeys(QObject* control)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setTabChangesFocus(true);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setTabChangesFocus(true);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        view->setProperty(kProperty, true);
        static QPointer<GridTabs> tabs;
        if (!tabs)
            tabs = new GridTabs(qApp);
    } else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control)
               || qobject_cast<QComboBox*>(control)) {
        static QPointer<FigureEntry> figures;
        if (!figures)
            figures = new FigureEntry(qApp);
    }
}

} // namespace lm
