#pragma once
#include <QPointer>
#include <QTableView>

#include "platform/db/datacontrol.h"
#include "platform/db/recordsetmodel.h"

namespace lm {

class GridSplit;

// Grid bound to a data control: shows its rows, follows its current row and
// moves it when the user picks another row.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    void setDataSource(DataControl* data);
    DataControl* DataSource() const { return m_data; }
    RecordsetModel* recordsetModel() const { return m_model; }

    // The grid splitter (see GridSplit): the first `columns` columns stay in
    // view while the others scroll; 0 draws no split.
    void setSplit(int columns);
    int split() const;
    QTableView* splitView() const;

private:
    void followDataControl();

    QPointer<DataControl> m_data;
    RecordsetModel* m_model = nullptr;
    bool m_syncing = false;
    GridSplit* m_split;
};

} // namespace lm
