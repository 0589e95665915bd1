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
//
// A list may start with a blank row standing for no choice, and may carry more
// columns for a drop-down table (setColumns), the text being one of them.
class PickListModel : public QAbstractListModel {
    Q_OBJECT
public:
    PickListModel(DatabasePtr db, const QString& table, const QString& idField, const QString& orderField,
                  const QString& textSql, const QString& separator, QObject* parent = nullptr);

    // A column of a drop-down table: its caption and an expression over the
    // table's fields; an empty expression is the row's text.
    struct Column {
        QString header;
        QString sql;
    };

    const DatabasePtr& database() const { return m_db; }

    // A first row with an empty text and this id, before every row read.
    void setBlankFirstRow(const QVariant& id);
    // Call before the list is first read.
    void setColumns(const QList<Column>& columns);
    // The column holding the row's text (0 without setColumns).
    int textColumn() const { return m_textColumn; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // A view's search for a typed start in the text column looks in the whole
    // table, from the start row on and then from the top, and reads the pages
    // through the row it finds; other searches look among the rows read.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    // Forgets the rows read when anything was written to the file since they
    // were read (by this program or another); the next look reads them again.
    void refresh();

    // The text of the row with this id (read alone when its page is not),
    // or a null string when there is no such row.
    QString textOf(const QVariant& id) const;
    // The row read for this id, or -1.
    int rowOf(const QVariant& id) const;
    // The row of this id, its place in the list counted on the order field's
    // index: the rows above it are read in one go when they are few, and
    // otherwise only as they are shown (views measure none of them); -1 when
    // the table has no such row.
    int readThrough(const QVariant& id);
    // The id of the row whose text is `text` (case aside), or an invalid value.
    QVariant idOf(const QString& text) const;
    // Up to `limit` texts starting with `prefix` (case aside), in list order.
    QStringList startingWith(const QString& prefix, int limit) const;

private:
    struct Row {
        QVariant id; // invalid: a row above one read through, not read yet
        QString text;
        QVariant key;
        QVariantList more; // the columns other than the text
        bool filled = true; // false: read by its id and order value alone, or not at all
    };
    QString select() const;
    Row rowFrom(const QVariantList& r) const;
    // Reads up to `want` rows after those read (-1: no limit), and with `upTo`
    // none past that row; `announce` false within a reset; `keysOnly`, each
    // row's id and order value alone.
    void readRows(int want, const Row* upTo, bool announce = true, bool keysOnly = false);
    // Reads the texts of the rows read by their keys alone, and the rows not
    // read at all, around `row`.
    void fillAround(int row) const;
    // Reads the rows `first` to `last`, none of them read, counting back from
    // the first row read after them.
    void fillUnread(int first, int last) const;
    // How many rows of the list come before `row` (its id and order value).
    qint64 placeOf(const Row& row) const;
    // Rows whose text starts with (or, `whole`, is) `text`, in list order;
    // with `from`, only that row and those after it.
    QueryResult matching(const QString& text, bool whole, int limit, const Row* from = nullptr) const;
    int blankRows() const { return m_blank.isValid() ? 1 : 0; }
    void noteRead() const;
    bool changedSinceRead() const;

    DatabasePtr m_db;
    QString m_table, m_id, m_order, m_text, m_separator;
    QVariant m_blank; // the blank first row's id, when there is one
    QList<Column> m_columns;
    int m_textColumn = 0;
    mutable QVector<Row> m_rows; // texts filled in as they are shown
    mutable QHash<qint64, int> m_rowOfId;
    mutable QHash<qint64, QString> m_textCache; // rows looked up alone
    bool m_nullsDone = false; // rows without an order value come first
    bool m_atEnd = false;
    mutable qint64 m_changes = -1, m_version = -1; // the file's state when first read
};

} // namespace lm
