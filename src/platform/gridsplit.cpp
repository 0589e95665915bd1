/*
 * Keeps a table's leading columns in view by laying a second QTableView, the overlay, inside the
 * table at its left edge, sharing the table's model, selection model and per-index delegates.
 * refresh() builds the overlay on first need and rebinds it when the model changes. place() copies
 * column widths, row height and header height across, sizes the overlay to the frozen columns and
 * masks the table's rows so the overlay shows through. The two vertical scroll bars drive each
 * other. m_gone, set once either table header is destroyed, turns every later call into a no-op.
 */
#include "platform/gridsplit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QRegion>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace lm {

namespace {

// The overlay draws, ticks and edits each cell through the delegate the table
// uses for it, so a frozen column is the table's own column. The overlay
// keeps a delegate of its own because a delegate's editor signals reach every
// view it is set on.
class TableDelegate : public QStyledItemDelegate {
public:
    TableDelegate(QTableView* table, QObject* parent) : QStyledItemDelegate(parent), m_table(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        source(index)->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return source(index)->sizeHint(option, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return source(index)->createEditor(parent, option, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        source(index)->destroyEditor(editor, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        source(index)->setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        source(index)->setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        source(index)->updateEditorGeometry(editor, option, index);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        return source(index)->editorEvent(event, model, option, index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        return source(index)->helpEvent(event, view, option, index);
    }

private:
    // The table's delegate is looked up on every call, so a delegate the table sets for a row or
    // column later still reaches the overlay's cells.
    QAbstractItemDelegate* source(const QModelIndex& index) const { return m_table->itemDelegateForIndex(index); }

    QTableView* m_table;
};

} // namespace

GridSplit::GridSplit(QTableView* table) : QObject(table), m_table(table)
{
    // Both headers are watched because whichever goes first already makes place() unsafe.
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()})
        connect(header, &QObject::destroyed, this, [this] { m_gone = true; });
}

void GridSplit::setColumns(int columns)
{
    // A negative count is treated as 0, so setColumns(-2) hides the overlay just as setColumns(0)
    // does.
    m_columns = std::max(columns, 0);
    refresh();
}

void GridSplit::refresh()
{
    if (m_gone)
        return;
    QAbstractItemModel* model = m_table->model();
    // The overlay is only hidden, never deleted. Clearing the mask lets the table draw its own
    // left columns again. Resetting m_maskedFrom to -1 makes the next place() set the mask anew.
    if (m_columns == 0 || !model) {
        if (m_view) {
            m_view->hide();
            m_table->viewport()->clearMask();
            m_maskedFrom = -1;
        }
        return;
    }
    // Everything up to the model check runs once, so these connections are never doubled.
    if (!m_view) {
        m_view = new QTableView(m_table);
        m_view->setObjectName(QStringLiteral("dbgSplit"));
        m_view->setFocusPolicy(Qt::NoFocus);
        m_view->setItemDelegate(new TableDelegate(m_table, m_view));
        m_view->setSelectionBehavior(m_table->selectionBehavior());
        m_view->setSelectionMode(m_table->selectionMode());
        // The table's own row header already sits to the left, and place() offsets the overlay by
        // its width. The overlay scrolls only through the table's bars.
        m_view->verticalHeader()->hide();
        m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setWordWrap(m_table->wordWrap());
        m_view->setStyleSheet(QStringLiteral("QTableView { border: none; border-right: 3px solid palette(dark); }"));
        // Each bar sets the other. Setting a bar to the value it already holds emits nothing, so
        // the pair does not loop.
        connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_table->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_table->verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(),
                &QAbstractSlider::setValue);
        // Any width or header geometry change in the table moves and re-masks the overlay.
        connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, &GridSplit::place);
        connect(m_table->horizontalHeader(), &QHeaderView::geometriesChanged, this, &GridSplit::place);
        connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, m_table->horizontalHeader(),
                &QHeaderView::sectionClicked);
        // Clicks on the frozen columns are the table's clicks.
        connect(m_view, &QAbstractItemView::pressed, m_table, &QAbstractItemView::pressed);
        connect(m_view, &QAbstractItemView::clicked, m_table, &QAbstractItemView::clicked);
        connect(m_view, &QAbstractItemView::doubleClicked, m_table, &QAbstractItemView::doubleClicked);
        connect(m_view, &QAbstractItemView::activated, m_table, &QAbstractItemView::activated);
        connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            emit m_table->customContextMenuRequested(
                m_table->viewport()->mapFromGlobal(m_view->viewport()->mapToGlobal(at)));
        });
        // The table's rows lie over the overlay, their mask leaving the frozen
        // columns to it: a widget with a sibling above it cannot scroll by
        // copying its pixels, so laid over the rows the overlay would make
        // every scrolled row repaint the whole grid. Copied along with the
        // rows, the overlay's own pixels move twice, so it paints itself anew.
        m_table->viewport()->raise();
        for (QScrollBar* bar : {m_table->verticalScrollBar(), m_table->horizontalScrollBar()})
            connect(bar, &QAbstractSlider::valueChanged, m_view->viewport(), qOverload<>(&QWidget::update));
        // The table's resize and show events reach eventFilter(), which re-places the overlay.
        m_table->installEventFilter(this);
    }
    if (m_view->model() != model) {
        m_view->setModel(model);
        m_view->setSelectionModel(m_table->selectionModel());
        // Resets, layout changes and new columns need refresh(), as the column hiding depends on
        // the column count; new rows only need place(). UniqueConnection keeps repeated refreshes
        // from duplicating these.
        connect(model, &QAbstractItemModel::modelReset, this, &GridSplit::refresh, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::layoutChanged, this, &GridSplit::refresh, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::columnsInserted, this, &GridSplit::refresh, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsInserted, this, &GridSplit::place, Qt::UniqueConnection);
    }
    m_view->setEditTriggers(m_table->editTriggers());
    m_view->setAlternatingRowColors(m_table->alternatingRowColors());
    m_view->setContextMenuPolicy(m_table->contextMenuPolicy());
    // With m_columns 2 and five model columns, the overlay hides columns 2, 3 and 4.
    for (int c = 0; c < model->columnCount(); ++c)
        m_view->setColumnHidden(c, c >= m_columns);
    m_view->show();
    place();
}

void GridSplit::place()
{
    if (m_gone || !m_view || m_view->isHidden() || !m_table->model())
        return;
    // Hidden table columns add no width. With widths 80, hidden, 60 and m_columns 3, the overlay
    // is 140 wide.
    int width = 0;
    for (int c = 0; c < m_columns && c < m_table->model()->columnCount(); ++c) {
        m_view->setColumnWidth(c, m_table->columnWidth(c));
        width += m_table->isColumnHidden(c) ? 0 : m_table->columnWidth(c);
    }
    // Rows share the table's default height, so long lists cost nothing here.
    m_view->verticalHeader()->setDefaultSectionSize(m_table->verticalHeader()->defaultSectionSize());
    m_view->horizontalHeader()->setFixedHeight(m_table->horizontalHeader()->height());
    // The overlay is as tall as the table's header plus viewport, so its own header covers the
    // table's header over the frozen columns.
    const int left = m_table->verticalHeader()->isHidden() ? 0 : m_table->verticalHeader()->width();
    m_view->setGeometry(left + m_table->frameWidth(), m_table->frameWidth(), width,
                        m_table->viewport()->height() + m_table->horizontalHeader()->height());
    // The geometry change may have moved the overlay's scroll position, so it is matched to the
    // table again.
    m_view->verticalScrollBar()->setValue(m_table->verticalScrollBar()->value());
    // The mask reaches far past the rows' edges, so it holds however they grow.
    const int from = m_view->geometry().right() + 1 - m_table->viewport()->x();
    // Setting a mask repaints the viewport, so it is set only when the edge has moved.
    if (from != m_maskedFrom) {
        m_maskedFrom = from;
        m_table->viewport()->setMask(QRegion(from, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
}

bool GridSplit::eventFilter(QObject* watched, QEvent* e)
{
    if (!m_gone && watched == m_table && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        place();
    // The event always goes on to the table.
    return QObject::eventFilter(watched, e);
}

void FitCaptions(QTableView* table)
{
    const auto fit = [table] {
        QHeaderView* header = table->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            // Sections already as wide as their caption's hint are left alone.
            if (header->sectionSize(c) < header->sectionSizeHint(c))
                header->resizeSection(c, header->sectionSizeHint(c));
        }
    };
    fit();
    // The connection's context is the table, so it ends with the table. With no model yet, the
    // columns are fitted only this once.
    if (table->model())
        QObject::connect(table->model(), &QAbstractItemModel::modelReset, table, fit);
}

} // namespace lm
