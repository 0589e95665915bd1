#include "platform/gridsplit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace lm {

GridSplit::GridSplit(QTableView* table) : QObject(table), m_table(table)
{
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()})
        connect(header, &QObject::destroyed, this, [this] { m_gone = true; });
}

void GridSplit::setColumns(int columns)
{
    m_columns = std::max(columns, 0);
    refresh();
}

void GridSplit::refresh()
{
    if (m_gone)
        return;
    QAbstractItemModel* model = m_table->model();
    if (m_columns == 0 || !model) {
        if (m_view)
            m_view->hide();
        return;
    }
    if (!m_view) {
        m_view = new QTableView(m_table);
        m_view->setObjectName(QStringLiteral("dbgSplit"));
        m_view->setFocusPolicy(Qt::NoFocus);
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_view->setSelectionBehavior(m_table->selectionBehavior());
        m_view->setSelectionMode(m_table->selectionMode());
        m_view->verticalHeader()->hide();
        m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setWordWrap(m_table->wordWrap());
        m_view->setStyleSheet(QStringLiteral("QTableView { border: none; border-right: 3px solid palette(dark); }"));
        connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_table->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_table->verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, &GridSplit::place);
        connect(m_table->horizontalHeader(), &QHeaderView::geometriesChanged, this, &GridSplit::place);
        connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, m_table->horizontalHeader(),
                &QHeaderView::sectionClicked);
        connect(m_view, &QAbstractItemView::doubleClicked, m_table, &QAbstractItemView::doubleClicked);
        m_table->installEventFilter(this);
    }
    if (m_view->model() != model) {
        m_view->setModel(model);
        m_view->setSelectionModel(m_table->selectionModel());
        connect(model, &QAbstractItemModel::modelReset, this, &GridSplit::refresh, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::layoutChanged, this, &GridSplit::refresh, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::columnsInserted, this, &GridSplit::refresh, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsInserted, this, &GridSplit::place, Qt::UniqueConnection);
    }
    for (int c = 0; c < model->columnCount(); ++c)
        m_view->setColumnHidden(c, c >= m_columns);
    m_view->show();
    place();
}

void GridSplit::place()
{
    if (m_gone || !m_view || m_view->isHidden() || !m_table->model())
        return;
    int width = 0;
    for (int c = 0; c < m_columns && c < m_table->model()->columnCount(); ++c) {
        m_view->setColumnWidth(c, m_table->columnWidth(c));
        width += m_table->isColumnHidden(c) ? 0 : m_table->columnWidth(c);
    }
    // Rows share the table's default height, so long lists cost nothing here.
    m_view->verticalHeader()->setDefaultSectionSize(m_table->verticalHeader()->defaultSectionSize());
    m_view->horizontalHeader()->setFixedHeight(m_table->horizontalHeader()->height());
    const int left = m_table->verticalHeader()->isHidden() ? 0 : m_table->verticalHeader()->width();
    m_view->setGeometry(left + m_table->frameWidth(), m_table->frameWidth(), width,
                        m_table->viewport()->height() + m_table->horizontalHeader()->height());
    m_view->verticalScrollBar()->setValue(m_table->verticalScrollBar()->value());
}

bool GridSplit::eventFilter(QObject* watched, QEvent* e)
{
    if (!m_gone && watched == m_table && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        place();
    return QObject::eventFilter(watched, e);
}

} // namespace lm
