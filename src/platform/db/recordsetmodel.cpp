#include "platform/db/recordsetmodel.h"
#include "platform/db/dberror.h"
#include "platform/db/shownvalue.h"
#include "platform/trappedevents.h"

#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>

namespace lm {

RecordsetModel::RecordsetModel(DataControl* data, QObject* parent) : QAbstractTableModel(parent), m_data(data)
{
    if (m_data) {
        connect(m_data, &DataControl::rowsChanged, this, &RecordsetModel::onRowsChanged);
        m_rows = m_data->recordset() ? m_data->recordset()->RecordCount() : 0;
    }
}

void RecordsetModel::addColumn(const QString& field, const QString& caption, bool editable)
{
    beginResetModel();
    m_columns.append({field, caption.isEmpty() ? field : caption, editable, false, {}});
    endResetModel();
}

void RecordsetModel::addLookupColumn(const QString& field, const QString& caption, const QHash<QString, QString>& lookup)
{
    beginResetModel();
    m_columns.append({field, caption.isEmpty() ? field : caption, false, true, lookup});
    endResetModel();
}

QHash<QString, QString> RecordsetModel::lookupFrom(const DatabasePtr& db, const QString& sql, const QVariantList& params)
{
    QHash<QString, QString> map;
    for (const auto& row : db->query(sql, params).rows)
        if (row.size() >= 2)
            map.insert(row.at(0).toString(), row.at(1).toString());
    return map;
}

QString RecordsetModel::columnField(int column) const
{
    if (!m_columns.isEmpty())
        return column >= 0 && column < m_columns.size() ? m_columns.at(column).field : QString();
    return m_data && m_data->recordset() ? m_data->recordset()->fieldName(column) : QString();
}

int RecordsetModel::fieldType(int column) const
{
    Recordset* rs = m_data ? m_data->recordset() : nullptr;
    const int field = rs && column >= 0 && column < columnCount() ? fieldIndexOf(column) : -1;
    return field < 0 ? 0 : rs->fieldType(field);
}

bool RecordsetModel::holdsFigure(int column) const
{
    if (!m_columns.isEmpty() && column >= 0 && column < m_columns.size() && m_columns.at(column).lookup)
        return false;
    switch (fieldType(column)) {
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble: return true;
    default: return false;
    }
}

void RecordsetModel::setRange(const QString& field, const FigureRange& range) { m_ranges.insert(field.toLower(), range); }

void RecordsetModel::setLowest(const QString& field, double lowest)
{
    FigureRange range = FieldRange(dbDouble);
    range.lowest = lowest;
    setRange(field, range);
}

std::optional<FigureRange> RecordsetModel::range(int column) const
{
    if (!holdsFigure(column))
        return std::nullopt;
    const FigureRange field = FieldRange(fieldType(column));
    const auto at = m_ranges.constFind(columnField(column).toLower());
    return at == m_ranges.constEnd() ? field : at->within(field);
}


int RecordsetModel::fieldIndexOf(int column) const
{
    Recordset* rs = m_data ? m_data->recordset() : nullptr;
    if (!rs)
        return -1;
    return m_columns.isEmpty() ? column : rs->fieldIndex(m_columns.at(column).field);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_columns.isEmpty())
        return int(m_columns.size());
    return m_data && m_data->recordset() ? m_data->recordset()->fieldCount() : 0;
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    Recordset* rs = m_data ? m_data->recordset() : nullptr;
    if (!rs || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A cell not yet read is read as the grid paints it.
    const QVariant v = ReadForThePainting<QVariant>([&] { return rs->valueAt(index.row(), fieldIndexOf(index.column())); });
    if (!m_columns.isEmpty() && m_columns.at(index.column()).lookup && role == Qt::DisplayRole) {
        if (!v.isValid())
            return {};
        return m_columns.at(index.column()).map.value(v.toString());
    }
    if (!v.isValid() || v.isNull())
        return v;
    // A single-precision field keeps only about seven significant digits:
    // what the dealer typed, not the binary remainder of its storage.
    if (v.metaType().id() == QMetaType::Double && rs->fieldType(fieldIndexOf(index.column())) == dbSingle)
        return QString::number(v.toDouble(), 'g', 7).toDouble();
    if (role != Qt::DisplayRole)
        return v;
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return ShownValue(v, 0);
    if (rs->fieldType(fieldIndexOf(index.column())) == dbCurrency)
        return ShownValue(v, dbCurrency);
    return v;
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_columns.isEmpty())
        return section >= 0 && section < m_columns.size() ? m_columns.at(section).caption : QVariant();
    return columnField(section);
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    Recordset* rs = m_data ? m_data->recordset() : nullptr;
    const bool editable = m_columns.isEmpty() || m_columns.at(index.column()).editable;
    if (rs && rs->Updatable() && editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Recordset* rs = m_data ? m_data->recordset() : nullptr;
    if (!rs || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (const std::optional<FigureRange> taken = range(index.column()); taken && !value.isNull() && value.isValid()) {
        // A figure already stored stays as it is, whatever it is; a new one
        // must be one the column takes.
        bool isFigure = false;
        const double figure = value.toDouble(&isFigure);
        const QVariant stored = rs->valueAt(index.row(), fieldIndexOf(index.column()));
        if (isFigure && !taken->takes(figure) && !(stored.isValid() && !stored.isNull() && stored.toDouble() == figure)) {
            TellFigureRefused(this, taken->refusal(headerData(index.column(), Qt::Horizontal).toString()));
            return false;
        }
    }
    // Once the damage has been met, nothing more of the handler under way
    // writes: a cell's editor closing under the question's box would.
    if (AnErrorWaits())
        return false;
    try {
        m_data->moveTo(index.row());
        rs->Edit();
        rs->setValue(fieldIndexOf(index.column()), value);
        rs->Update();
    } catch (const DbError& e) {
        if (rs->EditMode() != Recordset::dbEditNone)
            rs->CancelUpdate();
        if (IsRefusedForOthers(e.number())) {
            emit m_data->Refused(e.number());
            tellRefusal(e);
            return false;
        }
        // A damaged database is the program's to ask about, once the editor's
        // commit is over (the toolkit's code around it must not be left by an
        // error).
        if (e.number() == dbErrDamaged) {
            AnswerAsTheHandlerReturns(e);
            return false;
        }
        emit Error(e.number(), e.description());
        return false;
    }
    return true;
}

void RecordsetModel::tellRefusal(const DbError& e)
{
    // Told once the cell's editor has closed and the caller's write has
    // ended, so no file stays locked while the notice waits for the user.
    // A row gone from its place leaves the grid, which is read again; a
    // field changed elsewhere already shows as stored.
    // One refusal is told once: a cell left by Tab or Enter opens the next
    // one, which the notice's box then takes the focus from, and that cell's
    // editor writes its row again. Until the grid has been read again after
    // the notice, a further refusal is the same one, refused with it untold.
    if (m_refusalTold)
        return;
    m_refusalTold = true;
    const bool gone = e.number() == dbErrDeletedElsewhere;
    QMetaObject::invokeMethod(
        this,
        [this, e, gone] {
            // The screen may close, and the grid go, while the notice is up.
            const QPointer<RecordsetModel> self(this);
            const auto told = qScopeGuard([self] {
                if (self)
                    self->m_refusalTold = false;
            });
            HandleError(e);
            if (self && gone && m_data)
                Skip([this] { m_data->Refresh(); });
            if (self)
                emit RefusalTold();
        },
        Qt::QueuedConnection);
}

void RecordsetModel::onRowsChanged(int change, int row)
{
    switch (Recordset::Change(change)) {
    case Recordset::Change::Reset:
        beginResetModel();
        m_rows = m_data && m_data->recordset() ? m_data->recordset()->RecordCount() : 0;
        endResetModel();
        break;
    case Recordset::Change::RowInserted:
        beginInsertRows({}, row, row);
        m_rows = m_data->recordset()->RecordCount();
        endInsertRows();
        break;
    case Recordset::Change::RowRemoved:
        beginRemoveRows({}, row, row);
        m_rows = m_data->recordset()->RecordCount();
        endRemoveRows();
        break;
    case Recordset::Change::RowChanged:
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
        break;
    default:
        break;
    }
}

} // namespace lm
