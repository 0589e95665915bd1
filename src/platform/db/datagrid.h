#pragma once
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class QComboBox;

#include "platform/db/datacontrol.h"
#include "platform/db/recordsetmodel.h"

namespace lm {

class GridSplit;
class NoCellUntilPicked;

// The editor of a grid cell that holds a figure: a box typed into as the
// screens' number boxes are. It shows the figure as the grid shows it and
// takes digits, one decimal point where the field keeps decimals, and a
// leading minus only where the field takes a figure below zero. The arrow
// keys, the Page keys and the wheel are the grid's, which moves between rows
// with them: nothing but typing changes the figure.
class FigureCell : public QLineEdit {
    Q_OBJECT
public:
    FigureCell(bool decimals, bool negative, QWidget* parent);
    // What the cell showed when it opened; the figure is written only when
    // the text typed differs from it.
    QString shown() const { return m_shown; }
    void showFigure(const QString& text);
    bool typedOver() const { return text().trimmed() != m_shown; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool m_decimals;
    bool m_negative;
    QString m_shown;
};

// Makes `list`, a grid cell's pick list, change only when the user picks: a
// click in the dropped list, or the keys that choose in it. While the list is
// closed the wheel and the keys that move (Up, Down, the Page keys, and for a
// list that is not typed into Home and End) are the grid's, and the other
// keys but those that drop the list (F4, Alt+Down, Space) are dropped from a
// list that is not typed into. Attaching twice is harmless.
void PickInCell(QComboBox* list);

// The cells of a grid on a recordset: a figure is typed into a FigureCell
// and written only when typed over, and only within the column's range
// (RecordsetModel::setRange); other cells keep the editors Qt gives them.
// Screens that give some columns editors of their own derive from it.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// Grid bound to a data control: shows its rows, follows its current row and
// moves it when the user picks another row. It knows each row as it read it
// (DataControl::setRowsAsRead). After a notice that a cell's write was
// refused for another user's work no cell is current until the user picks
// one (a click, or a key that moves the cell): the rows read again put
// another row where the refused one was, and a key typed on would land there.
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

protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void followDataControl();
    // No cell current, and none until the user picks one.
    void leaveNoCellCurrent();

    NoCellUntilPicked* m_noCell;
    QPointer<QTableView> m_watchedSplit;

    QPointer<DataControl> m_data;
    RecordsetModel* m_model = nullptr;
    bool m_syncing = false;
    GridSplit* m_split;
};

} // namespace lm
