#include "platform/db/datagrid.h"
#include "platform/db/dberror.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

namespace lm {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void DataGrid::setDataSource(DataControl* data)
{
    m_data = data;
    delete m_model;
    m_model = new RecordsetModel(data, this);
    setModel(m_model);
    connect(data, &DataControl::Reposition, this, &DataGrid::followDataControl, Qt::UniqueConnection);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (m_syncing || !m_data || !current.isValid())
            return;
        m_syncing = true;
        try {
            m_data->moveTo(current.row());
        } catch (const DbError& e) {
            emit m_model->Error(e.number(), e.description());
        }
        m_syncing = false;
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::showSplit);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &DataGrid::showSplit);
    showSplit();
    followDataControl();
}

void DataGrid::setSplit(int columns)
{
    m_split = std::max(columns, 0);
    showSplit();
}

void DataGrid::showSplit()
{
    if (m_split == 0 || !model()) {
        if (m_splitView)
            m_splitView->hide();
        return;
    }
    if (!m_splitView) {
        m_splitView = new QTableView(this);
        m_splitView->setObjectName(QStringLiteral("dbgSplit"));
        m_splitView->setFocusPolicy(Qt::NoFocus);
        m_splitView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_splitView->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_splitView->setSelectionMode(QAbstractItemView::SingleSelection);
        m_splitView->verticalHeader()->hide();
        m_splitView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_splitView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_splitView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_splitView->setWordWrap(wordWrap());
        m_splitView->setStyleSheet(QStringLiteral("QTableView { border: none; border-right: 3px solid palette(dark); }"));
        connect(m_splitView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_splitView->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DataGrid::placeSplit);
        connect(m_splitView->horizontalHeader(), &QHeaderView::sectionClicked, horizontalHeader(),
                &QHeaderView::sectionClicked);
        connect(m_splitView, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
    }
    if (m_splitView->model() != model()) {
        m_splitView->setModel(model());
        m_splitView->setSelectionModel(selectionModel());
    }
    for (int c = 0; c < model()->columnCount(); ++c)
        m_splitView->setColumnHidden(c, c >= m_split);
    m_splitView->show();
    placeSplit();
}

void DataGrid::placeSplit()
{
    if (!m_splitView || m_splitView->isHidden() || !model())
        return;
    int width = 0;
    for (int c = 0; c < m_split && c < model()->columnCount(); ++c) {
        m_splitView->setColumnWidth(c, columnWidth(c));
        width += isColumnHidden(c) ? 0 : columnWidth(c);
    }
    // Row heights follow the grid's only where they were changed; the rest
    // share the default, so long lists cost nothing here.
    m_splitView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_splitView->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_splitView->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                             viewport()->height() + horizontalHeader()->height());
    m_splitView->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void DataGrid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    placeSplit();
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeSplit();
}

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

} // namespace lm
