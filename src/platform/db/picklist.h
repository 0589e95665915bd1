#pragma once
#include <QAbstractListModel>
#include <QHash>
#include <QVector>

#include "platform/db/database.h"

namespace lm {

// A long pick list (every customer, say) read from its table a page at a time
// in the order of an indexed text field, so showing a screen never reads or
// measures rows nobody looks at. Many combo boxes share one list: it is read
// once and again only after the file changed (refresh()).
//
// Display and edit roles give the row's text, Qt::UserRole its id. The text
// is `textSql`, an expression over the table's fields that starts with the
// order field's value, which `separator` ends ("[Last/CoName] || ', ' ||
// [FirstName]" and ", "): a typed start is looked up on the order field's index.
class PickListModel : public QAbstractListModel {
    Q_OBJECT
public:
    PickListModel(DatabasePtr db, const QString& table, const QString& idField, const QString& orderField,
                  const QString& textSql, const QString& separator, QObject* parent = nullptr);

    const DatabasePtr& database() const { return m_db; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Forgets the rows read when anything was written to the file since they
    // were read (by this program or another); the next look reads them again.
    void refresh();

    // The text of the row with this id (read alone when its page is not),
    // or a null string when there is no such row.
    QString textOf(const QVariant& id) const;
    // The row read for this id, or -1.
    int rowOf(const QVariant& id) const;
    // The id of the row whose text is `text` (case aside), or an invalid value.
    QVariant idOf(const QString& text) const;
    // Up to `limit` texts starting with `prefix` (case aside), in list order.
    QStringList startingWith(const QString& prefix, int limit) const;

private:
    struct Row {
        QVariant id;
        QString text;
        QVariant key;
    };
    QString select() const;
    // Rows whose text starts with (or, `whole`, is) `text`, in list order.
    QueryResult matching(const QString& text, bool whole, int limit) const;
    void noteRead() const;
    bool changedSinceRead() const;

    DatabasePtr m_db;
    QString m_table, m_id, m_order, m_text, m_separator;
    QVector<Row> m_rows;
    QHash<qint64, int> m_rowOfId;
    mutable QHash<qint64, QString> m_textCache; // rows looked up alone
    bool m_nullsDone = false; // rows without an order value come first
    bool m_atEnd = false;
    mutable qint64 m_changes = -1, m_version = -1; // the file's state when first read
};

} // namespace lm
