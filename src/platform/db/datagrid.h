#pragma once
#include <QPointer>
#include <QTableView>

#include "platform/db/datacontrol.h"
#include "platform/db/recordsetmodel.h"

namespace lm {

// Grid bound to a data control: shows its rows, follows its current row and
// moves it when the user picks another row.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    void setDataSource(DataControl* data);
    DataControl* DataSource() const { return m_data; }
    RecordsetModel* recordsetModel() const { return m_model; }

    // The split: the first `columns` columns stay in view while the others
    // scroll sideways under them (0 draws no split). The split is a second
    // view of the same rows laid over the grid's left edge; its header clicks
    // and double clicks reach the grid's own signals, so callers connect once.
    void setSplit(int columns);
    int split() const { return m_split; }
    QTableView* splitView() const { return m_splitView; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;

private:
    void followDataControl();
    void showSplit();
    void placeSplit();

    QPointer<DataControl> m_data;
    RecordsetModel* m_model = nullptr;
    bool m_syncing = false;
    int m_split = 0;
    QTableView* m_splitView = nullptr;
};

} // namespace lm
