#pragma once
#include <QObject>

class QTableView;

namespace lm {

// The grid splitter: the first `columns` columns of a table stay in view while
// the others scroll sideways under them (0 draws no split). It is a second
// view of the same rows at the table's left edge, sharing its model and
// selection, stacked under the table's rows, whose mask leaves it that edge;
// its header clicks and double clicks reach the table's own signals, so
// callers connect to the table once.
class GridSplit : public QObject {
    Q_OBJECT
public:
    explicit GridSplit(QTableView* table);
    void setColumns(int columns);
    int columns() const { return m_columns; }
    // The overlay, made the first time a split is asked for (else null).
    QTableView* view() const { return m_view; }
    // Lays the overlay again; the table's owner calls it when the model changes.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void place();

    QTableView* m_table;
    QTableView* m_view = nullptr;
    int m_columns = 0;
    // Where the mask of the table's rows starts (-1: no mask).
    int m_maskedFrom = -1;
    // The table is being torn down: its headers went before its model,
    // which still resets on its way out.
    bool m_gone = false;
};

// Widens each column of the table to its caption (never narrows one), now and
// whenever its model resets, which gives the columns their default width
// again. Called once the table has its model.
void FitCaptions(QTableView* table);

} // namespace lm
