#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <optional>

#include "platform/db/datacontrol.h"
#include "platform/db/figurerange.h"

namespace lm {

class DbError;

// The rows of a data control's recordset as a table for a grid. Columns are
// fields; a lookup column shows the text that goes with the stored value (an
// id shown as a name). Cells of editable columns write through the recordset.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(DataControl* data, QObject* parent = nullptr);

    // With no columns added, every field of the recordset is a column.
    void addColumn(const QString& field, const QString& caption = {}, bool editable = true);
    // `lookup` maps a stored value (as text) to the text shown.
    void addLookupColumn(const QString& field, const QString& caption, const QHash<QString, QString>& lookup);
    // A lookup table from a query whose first column is the stored value and
    // whose second is the text shown.
    static QHash<QString, QString> lookupFrom(const DatabasePtr& db, const QString& sql, const QVariantList& params = {});
    QString columnField(int column) const;
    // Whether the column's field holds a figure (a whole number, money or
    // a decimal), which a cell takes only as typed.
    bool holdsFigure(int column) const;
    // The column's field type (DbType), 0 for none.
    int fieldType(int column) const;
    // The figures the field takes (lm::RateRange, lm::AmountRange ...): one
    // outside them, however it came into the cell, is refused, told once
    // (lm::TellFigureRefused, by the column's caption) and nothing is written.
    // Every figure column takes at most what its field holds.
    void setRange(const QString& field, const FigureRange& range);
    // The lowest figure the field takes, the highest being what the field holds.
    void setLowest(const QString& field, double lowest);
    // The figures the column takes; nullopt for a column of no figure.
    std::optional<FigureRange> range(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // A cell's value could not be written. Refusals for another user's work
    // (the row deleted or the field changed elsewhere) are told by the error
    // kit instead, and a deleted row's grid is read again.
    void Error(int number, const QString& description);
    // A refusal for another user's work has been told (and a deleted row's
    // rows read again).
    void RefusalTold();

private:
    struct Column {
        QString field;
        QString caption;
        bool editable = true;
        bool lookup = false;
        QHash<QString, QString> map;
    };
    int fieldIndexOf(int column) const;
    void tellRefusal(const DbError& e);
    void onRowsChanged(int change, int row);

    QPointer<DataControl> m_data;
    QList<Column> m_columns;
    QHash<QString, FigureRange> m_ranges; // by field name in lower case
    int m_rows = 0;
    // A refusal is waiting to be told or being told (see tellRefusal).
    bool m_refusalTold = false;
};

} // namespace lm
