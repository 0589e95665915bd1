#include "platform/db/picklist.h"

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

QString PickListModel::select() const
{
    return QStringLiteral("Select %1, (%2), %3 From %4 ").arg(m_id, m_text, m_order, m_table);
}

int PickListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant PickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return r.text;
    case Qt::UserRole: return r.id;
    default: return {};
    }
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
    noteRead();
    // Keyset pages on the order field's index: a page costs the same at the
    // list's start and at its end. Rows without an order value come first,
    // in id order, as the index holds them.
    QVector<Row> page;
    auto read = [&](const QString& where, const QVariantList& params, int limit) {
        for (const QVariantList& r : m_db->query(select() + where + QStringLiteral(" Limit %1").arg(limit), params).rows)
            page.append({r.at(0), r.at(1).toString(), r.at(2)});
    };
    if (!m_nullsDone) {
        const QVariant after = m_rows.isEmpty() ? QVariant(std::numeric_limits<qint64>::min()) : m_rows.last().id;
        read(QStringLiteral("Where %1 Is Null And %2 > ? Order By %2").arg(m_order, m_id), {after}, kPage);
        m_nullsDone = page.size() < kPage;
    }
    if (m_nullsDone && page.size() < kPage) {
        const int want = kPage - int(page.size());
        const qsizetype before = page.size();
        if (m_rows.isEmpty() || m_rows.last().key.isNull())
            read(QStringLiteral("Where %1 Is Not Null Order By %1, %2").arg(m_order, m_id), {}, want);
        else
            read(QStringLiteral("Where (%1, %2) > (?, ?) Order By %1, %2").arg(m_order, m_id),
                 {m_rows.last().key, m_rows.last().id}, want);
        m_atEnd = page.size() - before < want;
    }
    if (page.isEmpty())
        return;
    const int from = int(m_rows.size());
    beginInsertRows({}, from, from + int(page.size()) - 1);
    for (const Row& r : page) {
        m_rowOfId.insert(idKey(r.id), int(m_rows.size()));
        m_rows.append(r);
    }
    endInsertRows();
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
    endResetModel();
}

int PickListModel::rowOf(const QVariant& id) const { return m_rowOfId.value(idKey(id), -1); }

QString PickListModel::textOf(const QVariant& id) const
{
    const int row = rowOf(id);
    if (row >= 0)
        return m_rows.at(row).text;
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

QueryResult PickListModel::matching(const QString& text, bool whole, int limit) const
{
    noteRead();
    // The order field's part of the text bounds a range of its index; the
    // text is then compared within that range only.
    const QString head = m_separator.isEmpty() ? text : text.section(m_separator, 0, 0);
    const QString compared = whole ? QStringLiteral("(") + m_text + QStringLiteral(")")
                                   : QStringLiteral("substr((") + m_text + QStringLiteral("), 1, %1)").arg(text.size());
    const QString sql = select() + QStringLiteral("Where ") + m_order + QStringLiteral(" >= ? And ") + m_order
                        + QStringLiteral(" < ? And ") + compared + QStringLiteral(" = ? Collate NoCase Order By ")
                        + m_order + QStringLiteral(", ") + m_id + QStringLiteral(" Limit %1").arg(limit);
    return m_db->query(sql, {head, head + kTextTop(), text});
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

} // namespace lm
