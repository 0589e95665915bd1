#include "platform/sharedkeys.h"

#include "platform/datetext.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/figurerange.h"
#include "platform/db/schema.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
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

#include <algorithm>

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

// The type of the field of figures a bound text box stores its text in; 0
// for any other box (a text field keeps its text as entered).
int figureField(QWidget* box)
{
    const auto* bound = dynamic_cast<const BoundControl*>(box);
    if (!bound || !bound->isTextBox())
        return 0;
    const DataControl* source = bound->DataSource();
    const Recordset* rs = source ? source->recordset() : nullptr;
    const int field = rs && !bound->DataField().isEmpty() ? rs->fieldIndex(bound->DataField()) : -1;
    const int type = field < 0 ? 0 : rs->fieldType(field);
    switch (type) {
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble: return type;
    default: return 0;
    }
}

// What a box that feeds a stored figure takes: what its form's entry rules
// name for it, or else what its field holds and the sums built on it carry
// (an amount of money, a rate, a whole number of its field's width). Below
// nothing only where its keys let a minus through. None for any other box.
std::optional<BoxFigures> boxFigures(QWidget* box)
{
    // A text box only: a drop-down shows an entry of its list (a name, a
    // plan) for what it stores, never the figure itself.
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (!edit || edit->isReadOnly() || !edit->inputMask().isEmpty())
        return std::nullopt;
    std::optional<BoxFigures> figures = namedFigures(box);
    if (!figures) {
        const int type = figureField(box);
        if (!type)
            return std::nullopt;
        FigureRange range = FieldRange(type);
        if (type == dbCurrency)
            range = AmountRange(true);
        else if (type == dbSingle || type == dbDouble)
            range = {-RateRange().highest, RateRange().highest, RateRange().decimals};
        figures = BoxFigures{range, {}};
    }
    if (dropsMinus(box))
        figures->range.lowest = std::max(0.0, figures->range.lowest);
    if (figures->caption.isEmpty())
        figures->caption = CaptionBeside(box);
    if (figures->caption.isEmpty())
        figures->caption = QStringLiteral("The figure");
    return figures;
}

// The text a box was entered on: the figure it shows again when what it was
// left with is refused.
const char* const kEnteredOn = "lmFigureEnteredOn";

// The box is left: a figure its range does not take, or a text that is no
// figure, is refused once, and the box shows the figure it was entered on,
// before anything that follows its leaving reads it. Left as it was entered,
// a box keeps whatever it holds.
void checkLeft(QWidget* box)
{
    const QVariant entered = box->property(kEnteredOn);
    QLineEdit* edit = typedEdit(box);
    // A box going with its screen is no box left for another.
    if (!entered.isValid() || !edit || !box->isVisible())
        return;
    const QString text = edit->text();
    if (text == entered.toString())
        return;
    const std::optional<BoxFigures> figures = boxFigures(box);
    if (!figures || text.trimmed().isEmpty())
        return;
    QString plain = text.trimmed();
    if (plain.startsWith(u'$'))
        plain.remove(0, 1);
    else if (plain.startsWith(QLatin1String("-$")))
        plain.remove(1, 1);
    const std::optional<double> figure = FigureOfText(plain);
    if (figure && figures->range.takes(*figure))
        return;
    // Put back as the user's own edit, so what follows an edit of the box
    // (its handlers of typing, its leaving) works from the figure shown.
    edit->selectAll();
    edit->insert(entered.toString());
    TellFigureRefused(box, figures->range.refusal(figures->caption));
}

// A paste into a box that feeds a stored figure: taken only when the whole
// text pasted is one figure, written plainly ("1,250.00" as 1250.00), and
// without its minus where the box's keys drop a typed one. Anything else is
// refused once and the box keeps what it held.
void pasteFigure(QWidget* box, const BoxFigures& figures)
{
    QLineEdit* edit = typedEdit(box);
    const QString pasted = QApplication::clipboard()->text();
    if (!FigureOfText(pasted)) {
        TellFigureRefused(box, figures.range.refusal(figures.caption));
        return;
    }
    QString plain = pasted.trimmed();
    plain.remove(u',');
    if (dropsMinus(box))
        plain.remove(u'-');
    edit->insert(plain);
}

class FigureEntry : public QObject {
public:
    explicit FigureEntry(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWidgetType())
            switch (event->type()) {
            case QEvent::FocusIn:
                figureEntered(boxOf(static_cast<QWidget*>(watched)), static_cast<QFocusEvent*>(event));
                break;
            case QEvent::FocusOut: {
                // A list or a menu popping up from the box does not leave it;
                // another window coming up over it may, and finds it as left.
                const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
                QWidget* box = boxOf(static_cast<QWidget*>(watched));
                if (why != Qt::PopupFocusReason)
                    checkLeft(box);
                if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason && box->property(kEnteredOn).isValid())
                    box->setProperty(kEnteredOn, QVariant());
                break;
            }
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
                    QWidget* box = boxOf(static_cast<QWidget*>(watched));
                    if (const std::optional<BoxFigures> figures = boxFigures(box)) {
                        pasteFigure(box, *figures);
                        return true;
                    }
                }
                break;
            default: break;
            }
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
    // The focus back from a window or a list above the box (a message box,
    // the box's own list) comes back to the typing it left.
    static void figureEntered(QWidget* box, const QFocusEvent* focus)
    {
        const Qt::FocusReason why = focus->reason();
        if ((why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason) && box->property(kEnteredOn).isValid())
            return;
        if (QLineEdit* edit = typedEdit(box); edit && boxFigures(box))
            box->setProperty(kEnteredOn, edit->text());
        else
            box->setProperty(kEnteredOn, QVariant());
    }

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
