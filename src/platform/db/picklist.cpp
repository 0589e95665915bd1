#include "platform/db/picklist.h"

#include "platform/db/search.h"
#include "platform/trappedevents.h"

#include <sqlite3.h>

#include <limits>

namespace lm {

namespace {

constexpr int kPage = 256;

qint64 idKey(const QVariant& id) { return id.toLongLong(); }

// Above every text: the range [prefix, prefix + this) holds every text that
// starts with the prefix.
const QString& kTextTop()
{
    static const QString top = QString::fromUcs4(U"\U0010FFFF", 1);
    return top;
}

} // namespace

PickListModel::PickListModel(DatabasePtr db, const QString& table, const QString& idField, const QString& orderField,
                             const QString& textSql, const QString& separator, QObject* parent)
    : QAbstractListModel(parent), m_db(std::move(db)), m_table(Database::quoteName(table)),
      m_id(Database::quoteName(idField)), m_order(Database::quoteName(orderField)), m_text(textSql),
      m_separator(separator)
{
}

void PickListModel::setBlankFirstRow(const QVariant& id)
{
    beginResetModel();
    m_blank = id;
    endResetModel();
}

void PickListModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    m_textColumn = 0;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).sql.isEmpty())
            m_textColumn = c;
    endResetModel();
}

QString PickListModel::select() const
{
    QString sql = QStringLiteral("Select %1, (%2), %3").arg(m_id, m_text, m_order);
    for (const Column& c : m_columns)
        if (!c.sql.isEmpty())
            sql += QStringLiteral(", (") + c.sql + u')';
    return sql + QStringLiteral(" From %1 ").arg(m_table);
}

PickListModel::Row PickListModel::rowFrom(const QVariantList& r) const
{
    return {r.at(0), r.at(1).toString(), r.at(2), r.mid(3)};
}

int PickListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : blankRows() + int(m_rows.size());
}

int PickListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : qMax(1, int(m_columns.size()));
}

QVariant PickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const bool blank = index.row() < blankRows();
    if (blank)
        return role == Qt::UserRole ? m_blank
                                    : (role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(QString()) : QVariant());
    if (role != Qt::UserRole && role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // An item not yet read is read as the list paints it.
    if (!m_rows.at(index.row() - blankRows()).filled
        && !ReadForThePainting<bool>([&] {
               fillAround(index.row() - blankRows());
               return true;
           }, false))
        return {};
    if (role == Qt::UserRole)
        return m_rows.at(index.row() - blankRows()).id;
    const Row& r = m_rows.at(index.row() - blankRows());
    if (index.column() == m_textColumn)
        return r.text;
    // The other columns come in the select's order, the text left out.
    const int more = index.column() - (index.column() > m_textColumn ? 1 : 0);
    return r.more.value(more).toString();
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).header;
    return QAbstractListModel::headerData(section, orientation, role);
}

bool PickListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_atEnd; }

void PickListModel::noteRead() const
{
    if (m_changes >= 0)
        return;
    m_changes = sqlite3_total_changes64(m_db->handle());
    m_version = m_db->scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

void PickListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    readRows(kPage, nullptr);
}

void PickListModel::readRows(int want, const Row* upTo, bool announce, bool keysOnly)
{
    noteRead();
    // Keyset pages on the order field's index: a page costs the same at the
    // list's start and at its end. Rows without an order value come first,
    // in id order, as the index holds them. Ids and order values alone are
    // read from the index itself.
    QVector<Row> page;
    const QString columns =
        keysOnly ? QStringLiteral("Select %1, Null, %2 From %3 ").arg(m_id, m_order, m_table) : select();
    auto read = [&](QString where, QVariantList params, const QString& order, int limit) {
        QString sql = columns + where + QStringLiteral(" Order By ") + order;
        if (limit >= 0)
            sql += QStringLiteral(" Limit %1").arg(limit);
        const qsizetype before = page.size();
        for (const QVariantList& r : m_db->query(sql, params).rows) {
            page.append(rowFrom(r));
            page.last().filled = !keysOnly;
        }
        return int(page.size() - before);
    };
    auto left = [&] { return want < 0 ? -1 : want - int(page.size()); };
    const bool upToNull = upTo && upTo->key.isNull();
    if (!m_nullsDone) {
        const QVariant after = m_rows.isEmpty() ? QVariant(std::numeric_limits<qint64>::min()) : m_rows.last().id;
        QString where = QStringLiteral("Where %1 Is Null And %2 > ?").arg(m_order, m_id);
        QVariantList params{after};
        if (upToNull) {
            where += QStringLiteral(" And %1 <= ?").arg(m_id);
            params << upTo->id;
        }
        const int limit = left();
        const int got = read(where, params, m_id, limit);
        m_nullsDone = !upToNull && (limit < 0 || got < limit);
    }
    if (m_nullsDone && !upToNull && left() != 0) {
        QString where;
        QVariantList params;
        if (m_rows.isEmpty() || m_rows.last().key.isNull()) {
            where = QStringLiteral("Where %1 Is Not Null").arg(m_order);
        } else {
            where = QStringLiteral("Where (%1, %2) > (?, ?)").arg(m_order, m_id);
            params << m_rows.last().key << m_rows.last().id;
        }
        if (upTo) {
            where += QStringLiteral(" And (%1, %2) <= (?, ?)").arg(m_order, m_id);
            params << upTo->key << upTo->id;
        }
        const int limit = left();
        const int got = read(where, params, m_order + QStringLiteral(", ") + m_id, limit);
        m_atEnd = !upTo && got < limit;
    }
    if (page.isEmpty())
        return;
    const int from = rowCount();
    if (announce)
        beginInsertRows({}, from, from + int(page.size()) - 1);
    for (const Row& r : page) {
        m_rowOfId.insert(idKey(r.id), int(m_rows.size()));
        m_rows.append(r);
    }
    if (announce)
        endInsertRows();
}

qint64 PickListModel::placeOf(const Row& row) const
{
    if (row.key.isNull())
        return m_db->scalar(QStringLiteral("Select Count(*) From %1 Where %2 Is Null And %3 < ?").arg(m_table, m_order, m_id),
                            {row.id})
            .toLongLong();
    // Ranges of the order field's index, which holds the id after the value.
    return m_db
        ->scalar(QStringLiteral("Select (Select Count(*) From %1 Where %2 Is Null) + (Select Count(*) From %1 Where %2 < ?) "
                                "+ (Select Count(*) From %1 Where %2 = ? And %3 < ?)")
                     .arg(m_table, m_order, m_id),
                 {row.key, row.key, row.id})
        .toLongLong();
}

int PickListModel::readThrough(const QVariant& id)
{
    if (const int row = rowOf(id); row >= 0)
        return row;
    const QueryResult r = m_db->query(QStringLiteral("Select %1, %2 From %3 Where %1 = ?").arg(m_id, m_order, m_table), {id});
    if (r.isEmpty())
        return -1;
    noteRead();
    Row target{r.rows.front().at(0), QString(), r.rows.front().at(1), {}, false};
    const qint64 place = placeOf(target);
    // A row above one read through earlier: read where it stands.
    if (place < m_rows.size()) {
        fillAround(int(place));
        return rowOf(id);
    }
    if (m_atEnd)
        return -1;
    // Rows without an order value are few, and come first.
    if (!m_nullsDone && !target.key.isNull()) {
        const Row lastNull{std::numeric_limits<qint64>::max(), QString(), QVariant(), {}, false};
        readRows(-1, &lastNull, true, true);
        m_nullsDone = true;
    }
    const qint64 above = place - m_rows.size();
    if (target.key.isNull() || above <= kPage) {
        readRows(-1, &target, true, true);
        return rowOf(id);
    }
    // The rows above it are announced unread, and read as a view shows them.
    const int from = rowCount();
    beginInsertRows({}, from, from + int(above));
    m_rows.resize(m_rows.size() + above, Row{QVariant(), QString(), QVariant(), {}, false});
    m_rowOfId.insert(idKey(target.id), int(m_rows.size()));
    m_rows.append(target);
    endInsertRows();
    return rowOf(id);
}

void PickListModel::fillUnread(int first, int last) const
{
    // Counted along the index from the nearer row read, before or after the
    // run. Unread rows all have an order value: the rows without one were
    // read before any row was read through.
    const auto read = [this](int i) { return m_rows.at(i).id.isValid(); };
    int before = first - 1, after = last + 1;
    while (before >= 0 && !read(before))
        --before;
    while (after < m_rows.size() && !read(after))
        ++after;
    const int count = last - first + 1;
    const bool down = after >= m_rows.size() || first - before <= after - last;
    QString where;
    QVariantList params;
    if (down && before >= 0 && !m_rows.at(before).key.isNull()) {
        where = QStringLiteral("Where (%1, %2) > (?, ?) Order By %1, %2").arg(m_order, m_id);
        params << m_rows.at(before).key << m_rows.at(before).id;
    } else if (down) {
        where = QStringLiteral("Where %1 Is Not Null Order By %1, %2").arg(m_order, m_id);
    } else {
        where = QStringLiteral("Where (%1, %2) < (?, ?) Order By %1 Desc, %2 Desc").arg(m_order, m_id);
        params << m_rows.at(after).key << m_rows.at(after).id;
    }
    const int skip = down ? first - before - 1 : after - last - 1;
    const QueryResult r = m_db->query(select() + where + QStringLiteral(" Limit %1 Offset %2").arg(count).arg(skip), params);
    for (int i = 0; i < count; ++i) {
        const int at = down ? first + i : last - i;
        Row& row = m_rows[at];
        if (i < int(r.rows.size())) {
            row = rowFrom(r.rows.at(i));
            m_rowOfId.insert(idKey(row.id), at);
        }
        row.filled = true; // a row gone from the file since shows empty
    }
}

void PickListModel::fillAround(int row) const
{
    // A page's worth of rows about the one asked for: a view shows its rows
    // one after another, down or up from where it stands.
    const int first = qMax(0, row - kPage / 2);
    const int last = qMin(int(m_rows.size()), first + kPage) - 1;
    const auto unread = [this](int i) { return !m_rows.at(i).filled && !m_rows.at(i).id.isValid(); };
    for (int i = first; i <= last; ++i) {
        if (!unread(i))
            continue;
        int end = i;
        while (end < last && unread(end + 1))
            ++end;
        fillUnread(i, end);
        i = end;
    }
    QVariantList ids;
    QStringList marks;
    for (int i = first; i <= last; ++i)
        if (!m_rows.at(i).filled) {
            ids << m_rows.at(i).id;
            marks << QStringLiteral("?");
        }
    if (ids.isEmpty())
        return;
    QHash<qint64, Row> read;
    for (const QVariantList& r :
         m_db->query(select() + QStringLiteral("Where %1 In (%2)").arg(m_id, marks.join(u',')), ids).rows) {
        const Row filled = rowFrom(r);
        read.insert(idKey(filled.id), filled);
    }
    for (int i = first; i <= last; ++i) {
        Row& r = m_rows[i];
        if (r.filled)
            continue;
        // A row gone from the file since shows empty, as a row whose text is Null.
        const auto found = read.constFind(idKey(r.id));
        if (found != read.constEnd()) {
            r.text = found->text;
            r.more = found->more;
        }
        r.filled = true;
    }
}

void PickListModel::refresh()
{
    m_textCache.clear();
    if (m_changes < 0)
        return;
    const bool changed = sqlite3_total_changes64(m_db->handle()) != m_changes
                         || m_db->scalar(QStringLiteral("PRAGMA data_version")).toLongLong() != m_version;
    if (!changed)
        return;
    beginResetModel();
    m_rows.clear();
    m_rowOfId.clear();
    m_nullsDone = m_atEnd = false;
    m_changes = m_version = -1;
    // The first page is read again before the views hear of the reset: a
    // combo box opens no list while its model has no rows, and nothing else
    // would read one for it.
    readRows(kPage, nullptr, false);
    endResetModel();
}

int PickListModel::rowOf(const QVariant& id) const
{
    if (m_blank.isValid() && idKey(id) == idKey(m_blank))
        return 0;
    const int row = m_rowOfId.value(idKey(id), -1);
    return row < 0 ? -1 : blankRows() + row;
}

QString PickListModel::textOf(const QVariant& id) const
{
    const int row = rowOf(id);
    if (row >= 0)
        return data(index(row, m_textColumn)).toString();
    const auto cached = m_textCache.constFind(idKey(id));
    if (cached != m_textCache.constEnd())
        return *cached;
    noteRead();
    const QueryResult r = m_db->query(select() + QStringLiteral("Where %1 = ?").arg(m_id), {id});
    // A row whose text is Null shows empty but is there.
    const QString text = r.isEmpty() ? QString() : r.rows.front().at(1).toString();
    const QString shown = r.isEmpty() ? QString() : (text.isNull() ? QStringLiteral("") : text);
    m_textCache.insert(idKey(id), shown);
    return shown;
}

QueryResult PickListModel::matching(const QString& text, bool whole, int limit, const Row* from) const
{
    noteRead();
    // Compared as the lists compare a typed text: either case, every alphabet.
    QVariantList params;
    const QString textSql = QStringLiteral("(") + m_text + QStringLiteral(")");
    const QString compared = whole ? TypedWhole(textSql, text, params) : TypedSearch(textSql, text, params);
    QString sql = select() + QStringLiteral("Where ") + compared;
    // The order field's part of the text bounds a range of its index, which
    // folds ASCII letters alone; a part with other letters is looked for along
    // the whole index, in list order, up to the rows wanted.
    const QString head = m_separator.isEmpty() ? text : text.section(m_separator, 0, 0);
    if (IsAsciiText(head)) {
        sql += QStringLiteral(" And %1 >= ? And %1 < ?").arg(m_order);
        params << head << head + kTextTop();
    }
    if (from && !from->key.isNull()) {
        sql += QStringLiteral(" And (%1, %2) >= (?, ?)").arg(m_order, m_id);
        params << from->key << from->id;
    }
    sql += QStringLiteral(" Order By %1, %2 Limit %3").arg(m_order, m_id).arg(limit);
    return m_db->query(sql, params);
}

QVariant PickListModel::idOf(const QString& text) const
{
    const QueryResult r = matching(text, true, 1);
    return r.isEmpty() ? QVariant() : r.rows.front().at(0);
}

QStringList PickListModel::startingWith(const QString& prefix, int limit) const
{
    QStringList out;
    if (prefix.isEmpty())
        return out;
    for (const QVariantList& r : matching(prefix, false, limit).rows)
        out << r.at(1).toString();
    return out;
}

QModelIndexList PickListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                     Qt::MatchFlags flags) const
{
    const QString typed = value.toString();
    if (start.column() != m_textColumn || (role != Qt::DisplayRole && role != Qt::EditRole) || hits != 1
        || (flags & (Qt::MatchTypeMask | Qt::MatchCaseSensitive | Qt::MatchRecursive)) != Qt::MatchStartsWith
        || typed.isEmpty())
        return QAbstractListModel::match(start, role, value, hits, flags);
    if (start.isValid() && start.row() >= blankRows() && !m_rows.at(start.row() - blankRows()).id.isValid())
        fillAround(start.row() - blankRows());
    const Row* from = start.isValid() && start.row() >= blankRows() ? &m_rows.at(start.row() - blankRows()) : nullptr;
    QueryResult found = matching(typed, false, 1, from);
    if (found.isEmpty() && from && (flags & Qt::MatchWrap))
        found = matching(typed, false, 1);
    if (found.isEmpty())
        return {};
    // Finding a row is reading it, as scrolling to it would.
    const int row = const_cast<PickListModel*>(this)->readThrough(found.rows.front().at(0));
    return row < 0 ? QModelIndexList() : QModelIndexList{index(row, start.column())};
}

} // namespace lm
