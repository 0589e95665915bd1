#include "platform/db/datagrid.h"
#include "platform/basic.h"
#include "platform/db/dberror.h"
#include "platform/entryrules.h"
#include "platform/gridsplit.h"
#include "platform/prompter.h"
#include "platform/rowarrival.h"
#include "platform/trappedevents.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace lm {

namespace {

// On a long list a key moves the value by one row, which seldom moves the
// slider by a pixel: the bar repaints when its slider moves, not with every
// value, so a key down a long list paints the rows and not the bar too.
class RowScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderValueChange && !isSliderDown() && slider() == m_painted)
            return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* e) override
    {
        m_painted = slider();
        QScrollBar::paintEvent(e);
    }

private:
    QRect slider() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    }

    QRect m_painted;
};

// See PickInCell.
class CellPick : public QObject {
public:
    explicit CellPick(QComboBox* list) : QObject(list), m_list(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // (Asked first: the list's first view() makes the drop-down, whose
        // own events come here.)
        if (watched != m_list || (e->type() != QEvent::Wheel && e->type() != QEvent::KeyPress)
            || m_list->view()->isVisible())
            return false;
        if (e->type() == QEvent::Wheel) {
            e->ignore(); // on to the grid, which scrolls
            return true;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (mods & Qt::AltModifier)
                return false; // drops the list
            [[fallthrough]];
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            key->ignore(); // the grid's: to another row
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (m_list->isEditable())
                return false; // the caret's, in the typed text
            key->ignore();
            return true;
        case Qt::Key_F4:
        case Qt::Key_Space:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: return false;
        default:
            // A list typed into takes its text; another changes only by a
            // pick, not by a search for the letters typed.
            return !m_list->isEditable() && !(mods & (Qt::ControlModifier | Qt::AltModifier))
                && !key->text().isEmpty() && key->text().at(0).isPrint();
        }
    }

private:
    QComboBox* m_list;
};

const RecordsetModel* recordsetOf(const QModelIndex& index)
{
    return qobject_cast<const RecordsetModel*>(index.model());
}

bool holdsFigure(const QModelIndex& index)
{
    const RecordsetModel* model = recordsetOf(index);
    return model && model->holdsFigure(index.column());
}

} // namespace

void PickInCell(QComboBox* list)
{
    if (!list || list->property("lmPickInCell").toBool())
        return;
    list->setProperty("lmPickInCell", true);
    new CellPick(list);
}

FigureCell::FigureCell(bool decimals, bool negative, QWidget* parent)
    : QLineEdit(parent), m_decimals(decimals), m_negative(negative)
{
    setFrame(false);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void FigureCell::showFigure(const QString& text)
{
    m_shown = text.trimmed();
    setText(m_shown);
    selectAll();
}

void FigureCell::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        e->ignore(); // the grid's: to another row
        return;
    default: break;
    }
    const QString typed = e->text();
    if (typed.size() == 1 && typed.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QString rest = text();
        int cursor = cursorPosition();
        if (hasSelectedText()) {
            rest.remove(selectionStart(), selectedText().size());
            cursor = selectionStart();
        }
        const KeyRule rule = m_negative ? KeyRule::SignedDecimal : KeyRule::Decimal;
        const QChar c = typed.at(0);
        if ((c == QLatin1Char('.') && !m_decimals) || !keyRuleAllows(rule, c, rest, cursor)) {
            e->accept(); // not a figure's key: dropped
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void FigureCell::wheelEvent(QWheelEvent* e) { e->ignore(); }

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!holdsFigure(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    const RecordsetModel* model = recordsetOf(index);
    const std::optional<FigureRange> range = model->range(index.column());
    const int type = model->fieldType(index.column());
    return new FigureCell(type != dbInteger && type != dbLong, !range || range->lowest < 0, parent);
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* cell = qobject_cast<FigureCell*>(editor)) {
        const QVariant stored = index.data(Qt::EditRole);
        cell->showFigure(stored.isNull() || !stored.isValid() ? QString() : index.data(Qt::DisplayRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* cell = qobject_cast<FigureCell*>(editor);
    if (!cell) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // A figure the column does not take, pasted or dropped as much as typed,
    // is refused and told by the model.
    if (cell->typedOver())
        model->setData(index, TypedFigure(cell->text()), Qt::EditRole);
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_noCell(new NoCellUntilPicked(this)), m_split(new GridSplit(this))
{
    setVerticalScrollBar(new RowScrollBar(Qt::Vertical, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new GridCellDelegate(this));
}

void DataGrid::setDataSource(DataControl* data)
{
    m_data = data;
    data->setRowsAsRead(true);
    delete m_model;
    m_model = new RecordsetModel(data, this);
    setModel(m_model);
    connect(data, &DataControl::Reposition, this, &DataGrid::followDataControl, Qt::UniqueConnection);
    connect(m_model, &RecordsetModel::RefusalTold, this, &DataGrid::leaveNoCellCurrent);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (m_syncing || !m_data || !current.isValid())
            return;
        m_syncing = true;
        try {
            m_data->moveTo(current.row());
        } catch (const DbError& e) {
            if (e.number() == dbErrDamaged)
                AnswerAsTheHandlerReturns(e);
            else
                emit m_model->Error(e.number(), e.description());
        }
        m_syncing = false;
    });
    m_split->refresh();
    followDataControl();
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A write that met the damage ends the key's action there: no next cell
    // opens (its editor would lose the focus to the question's box).
    QTableView::closeEditor(editor, AnErrorWaits() ? QAbstractItemDelegate::NoHint : hint);
}

void DataGrid::setSplit(int columns) { m_split->setColumns(columns); }

int DataGrid::split() const { return m_split->columns(); }

QTableView* DataGrid::splitView() const { return m_split->view(); }

void DataGrid::followDataControl()
{
    if (m_syncing || !m_data || !m_data->recordset())
        return;
    const int row = m_data->recordset()->AbsolutePosition();
    if (row < 0)
        return;
    m_syncing = true;
    selectionModel()->setCurrentIndex(m_model->index(row, std::max(currentIndex().column(), 0)),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

void DataGrid::leaveNoCellCurrent()
{
    if (QWidget* editor = indexWidget(currentIndex()); editor && state() == EditingState)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    // The frozen columns are a view of their own, which the user may pick
    // from or type into.
    if (QTableView* split = splitView(); split && split != m_watchedSplit) {
        m_watchedSplit = split;
        m_noCell->watch(split);
    }
    m_noCell->hold();
}

} // namespace lm
