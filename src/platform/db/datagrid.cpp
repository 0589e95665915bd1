#include "platform/db/datagrid.h"
#include "platform/db/dberror.h"
#include "platform/gridsplit.h"

#include <QItemSelectionModel>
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

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_split(new GridSplit(this))
{
    setVerticalScrollBar(new RowScrollBar(Qt::Vertical, this));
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
    m_split->refresh();
    followDataControl();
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

} // namespace lm
