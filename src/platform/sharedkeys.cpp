#include "platform/sharedkeys.h"

#include "platform/datetext.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/schema.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QPointer>
#include <QTableView>
#include <QVariant>
#include <QTextEdit>

namespace lm {

namespace {

const char* const kProperty = "lmPassesTab";
// A box marked by HoldsAFigure.
const char* const kHoldsAFigure = "lmHoldsAFigure";

bool hiddenIn(const QAbstractItemView* view, int column)
{
    auto* table = qobject_cast<const QTableView*>(view);
    return table && table->isColumnHidden(column);
}

// A column out of the grid's reach: hidden in the view and in every view that
// shares its rows and current cell (the frozen columns of a split grid are
// hidden in its main view and shown in the view beside it).
bool isHiddenColumn(const QAbstractItemView* view, int column)
{
    if (!hiddenIn(view, column))
        return false;
    const QWidget* window = view->window();
    for (const QAbstractItemView* other : window->findChildren<const QAbstractItemView*>())
        if (other != view && other->selectionModel() == view->selectionModel() && other->isVisible()
            && !hiddenIn(other, column))
            return false;
    return true;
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

// The line edit a box is typed in: its own, or an editable drop-down's.
QLineEdit* typedEdit(QWidget* box)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->lineEdit();
    return nullptr;
}

// An amount ("0.00", "$1,895.50", "4.90%"), or with wholeNumbers a count
// ("0", "60", "112,000").
bool showsFigure(const QString& text, bool wholeNumbers)
{
    static const QRegularExpression amount(QStringLiteral("^-?\\$?[\\d,]*\\.\\d+%?$"));
    static const QRegularExpression whole(QStringLiteral("^-?\\$?\\d[\\d,]*%?$"));
    return amount.match(text).hasMatch() || (wholeNumbers && whole.match(text).hasMatch());
}

// A whole amount written as money: with a currency sign ("$11,395", "$500")
// or with thousands commas ("11,395"). No stock number or zip code is
// written so.
bool showsMoney(const QString& text)
{
    static const QRegularExpression money(QStringLiteral("^-?(\\$\\d[\\d,]*|\\d{1,3}(,\\d{3})+)$"));
    return money.match(text).hasMatch();
}

enum class Holds { Figures, Text, Dates, Unknown };

// What the field of a box that stores its text is declared to hold: a text
// field declared with a figure for its default keeps figures as text.
Holds fieldHolds(const BoundControl* bound)
{
    const DataControl* source = bound->DataSource();
    const Recordset* rs = source ? source->recordset() : nullptr;
    const int field = rs && !bound->DataField().isEmpty() ? rs->fieldIndex(bound->DataField()) : -1;
    switch (field < 0 ? 0 : rs->fieldType(field)) {
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble: return Holds::Figures;
    case dbText:
    case dbMemo: {
        bool figures = false;
        if (source->database() && !rs->updateTable().isEmpty())
            Skip([&] {
                const std::shared_ptr<const TableDef> table = source->database()->tableDef(rs->updateTable());
                const FieldDef* def = table->field(bound->DataField());
                figures = def && showsFigure(def->defaultValue.toString().trimmed(), true);
            });
        return figures ? Holds::Figures : Holds::Text;
    }
    case dbDate: return Holds::Dates;
    default: return Holds::Unknown;
    }
}

// A box is a number box by what it holds: the figures its entry rules keep it
// to, a field of figures it stores its text in, or the figure it shows. A
// text field's whole numbers are stock numbers and zip codes; a figure kept
// in one that is not declared so shows as an amount, as money or as a bare
// zero.
bool isNumberBox(QWidget* box)
{
    if (takesNumbers(box))
        return true;
    QLineEdit* edit = typedEdit(box);
    if (!edit || edit->isReadOnly())
        return false;
    if (box->property(kHoldsAFigure).toBool())
        return true;
    if (!edit->inputMask().isEmpty() || HoldsDates(box) || dynamic_cast<BoundDateEdit*>(box))
        return false;
    const QString shown = edit->text().trimmed();
    // A list's entry (a name, a stock number) shown for the id it stores.
    if (qobject_cast<DataCombo*>(box))
        return false;
    if (const auto* bound = dynamic_cast<const BoundControl*>(box); bound && bound->isTextBox()) {
        switch (fieldHolds(bound)) {
        case Holds::Figures: return true;
        case Holds::Text: return showsFigure(shown, false) || showsMoney(shown) || shown == QLatin1String("0");
        case Holds::Dates: return false;
        case Holds::Unknown: break;
        }
    }
    return showsFigure(shown, true);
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
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::FocusOut:
            // The user is at work, or the box is left: what the program
            // writes from now on is no longer the figure the box was entered on.
            if (event->type() != QEvent::FocusOut || (watched->isWidgetType() && boxOf(static_cast<QWidget*>(watched)) == entered_))
                settle();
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
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
                follow(box);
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

    // A box the focus was handed to may be filled after it came in (a pick
    // moves the focus on, then saves, waits and writes its figures): until
    // the user does something, a figure written there is selected whole as
    // if the box had been entered on it.
    void follow(QWidget* box)
    {
        settle();
        QLineEdit* edit = typedEdit(box);
        // A masked box (a date cell, a phone) places its typing itself.
        if (!edit || edit->isReadOnly() || !edit->inputMask().isEmpty())
            return;
        entered_ = box;
        const auto reselect = [this, box = QPointer<QWidget>(box), edit] {
            if (selecting_ || !box || box != entered_ || !box->hasFocus() || edit->selectedText() == edit->text()
                || !isNumberBox(box))
                return;
            selecting_ = true;
            edit->selectAll();
            selecting_ = false;
        };
        watching_ = {connect(edit, &QLineEdit::textChanged, this, reselect),
                     connect(edit, &QLineEdit::selectionChanged, this, reselect)};
    }
    void settle()
    {
        for (const QMetaObject::Connection& c : watching_)
            disconnect(c);
        watching_.clear();
        entered_ = nullptr;
    }

    QPointer<QWidget> clickedInto_; // the number box a click is bringing the focus into
    QPoint pressedAt_;
    bool mouseSelects_ = false; // the mouse is making a selection of its own
    QPointer<QWidget> entered_;     // the box entered, while the user has not acted in it
    bool selecting_ = false;
    QList<QMetaObject::Connection> watching_;
};

// Enter on a button that has the focus presses that button, never the
// window's default one (a dialog gives Enter to its default button whenever
// the focused one is not a default of its own).
class ButtonEnter : public QObject {
public:
    explicit ButtonEnter(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)) || !button->hasFocus()
            || !button->isVisible())
            return false;
        if (button->isEnabled() && !key->isAutoRepeat())
            button->click();
        return true;
    }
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
    } else if (qobject_cast<QPushButton*>(control) || qobject_cast<QToolButton*>(control)) {
        static QPointer<ButtonEnter> enter;
        if (!enter)
            enter = new ButtonEnter(qApp);
    } else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control)
               || qobject_cast<QComboBox*>(control)) {
        static QPointer<FigureEntry> figures;
        if (!figures)
            figures = new FigureEntry(qApp);
    }
}

void HoldsAFigure(QWidget* box)
{
    box->setProperty(kHoldsAFigure, true);
    GiveSharedKeys(box);
}

} // namespace lm
