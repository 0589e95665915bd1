// Rebuilding a damaged database file from what can still be read: every
// table, index and counter the file still describes, with every row of its
// tables that can still be read, however many damaged pages lie between them.
// When not even the file's description can be read, nothing is made.
#include "repair/repairengine.h"

#include "platform/db/database.h"
#include "platform/errorkit.h"

#include <QFile>
#include <QMap>
#include <functional>
#include <limits>
#include <set>
#include <sqlite3.h>

namespace repair {

namespace {

struct SchemaEntry {
    QString type;
    QString name;
    QString sql;
    qint64 rootPage = 0;
};

// The key ranges of a table's leaf pages, read from the file's own bytes: an
// interior page of a table's b-tree lists its children with the highest key
// each one holds. A damaged leaf then costs only its own rows, since every
// other leaf is read by a range query that starts inside it. Reading stops at
// pages that are no interior page, so a damaged interior page leaves its
// whole subtree as one range (its rows cannot be reached anyway).
class LeafRanges {
public:
    explicit LeafRanges(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        const QByteArray header = m_file.read(100);
        if (header.size() < 100)
            return;
        const int size = (quint8(header.at(16)) << 8) | quint8(header.at(17));
        m_pageSize = size == 1 ? 65536 : size;
        if (m_pageSize < 512 || (m_pageSize & (m_pageSize - 1)) != 0)
            m_pageSize = 0;
    }

    // Inclusive rowid ranges that together cover every key, in order; one
    // range for everything when the tree cannot be read.
    QList<std::pair<qint64, qint64>> of(qint64 rootPage)
    {
        std::set<qint64> bounds;
        std::set<qint64> visited;
        if (m_pageSize > 0 && rootPage > 0)
            walk(rootPage, 0, visited, bounds);
        QList<std::pair<qint64, qint64>> ranges;
        qint64 from = std::numeric_limits<qint64>::min();
        for (const qint64 bound : bounds) {
            ranges.append({from, bound});
            if (bound == std::numeric_limits<qint64>::max())
                return ranges;
            from = bound + 1;
        }
        ranges.append({from, std::numeric_limits<qint64>::max()});
        return ranges;
    }

    // Whether the table whose tree starts at `rootPage` held rows: its root
    // is an interior page, or a leaf with cells. A root that cannot be read
    // (past the end of a file cut short, or no page of a table at all) may
    // have held any number: it counts as holding rows.
    bool heldRows(qint64 rootPage)
    {
        if (m_pageSize <= 0 || rootPage <= 0 || !m_file.seek((rootPage - 1) * m_pageSize))
            return true;
        const QByteArray b = m_file.read(m_pageSize);
        if (b.size() != m_pageSize)
            return true;
        const int at = rootPage == 1 ? 100 : 0;
        constexpr quint8 kLeafTable = 0x0d;
        return quint8(b.at(at)) != kLeafTable || u16(b, at + 3) > 0;
    }

private:
    static quint32 u16(const QByteArray& b, int at) { return (quint8(b.at(at)) << 8) | quint8(b.at(at + 1)); }
    static quint32 u32(const QByteArray& b, int at) { return (u16(b, at) << 16) | u16(b, at + 2); }
    // SQLite's variable-length integer; false when it runs past the page.
    static bool varint(const QByteArray& b, int at, qint64& out)
    {
        quint64 v = 0;
        for (int i = 0; i < 9; ++i) {
            if (at + i >= b.size())
                return false;
            const quint8 c = quint8(b.at(at + i));
            if (i == 8) {
                out = qint64((v << 8) | c);
                return true;
            }
            v = (v << 7) | (c & 0x7f);
            if (!(c & 0x80)) {
                out = qint64(v);
                return true;
            }
        }
        return false;
    }

    void walk(qint64 page, int depth, std::set<qint64>& visited, std::set<qint64>& bounds)
    {
        // A damaged child pointer may point anywhere, even back up the tree.
        if (depth > 40 || !visited.insert(page).second)
            return;
        if (!m_file.seek((page - 1) * m_pageSize))
            return;
        const QByteArray b = m_file.read(m_pageSize);
        if (b.size() != m_pageSize)
            return;
        const int at = page == 1 ? 100 : 0;
        constexpr quint8 kInteriorTable = 0x05;
        if (quint8(b.at(at)) != kInteriorTable)
            return;
        const int cells = int(u16(b, at + 3));
        if (at + 12 + 2 * cells > b.size())
            return;
        for (int i = 0; i < cells; ++i) {
            const int cell = int(u16(b, at + 12 + 2 * i));
            qint64 key = 0;
            if (cell + 4 > b.size() || !varint(b, cell + 4, key))
                continue;
            walk(u32(b, cell), depth + 1, visited, bounds);
            bounds.insert(key);
        }
        walk(u32(b, at + 8), depth + 1, visited, bounds);
    }

    QFile m_file;
    int m_pageSize = 0;
};

sqlite3_stmt* prepareRaw(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// Reads the rows of `select` (a rowid range query, ascending) leaf range by
// leaf range of the tree at `rootPage`; a range that breaks off at damage is
// read from its other end with `selectDown`. `row` is called for each row read.
void readByRanges(sqlite3* source, LeafRanges& leaves, qint64 rootPage, const QString& select,
                  const QString& selectDown, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* up = prepareRaw(source, select);
    sqlite3_stmt* down = prepareRaw(source, selectDown);
    // True when the range was read to its end.
    const auto copy = [&](sqlite3_stmt* in, qint64 from, qint64 to) {
        if (!in)
            return false;
        sqlite3_reset(in);
        sqlite3_bind_int64(in, 1, from);
        sqlite3_bind_int64(in, 2, to);
        int rc;
        while ((rc = sqlite3_step(in)) == SQLITE_ROW)
            row(in);
        sqlite3_reset(in);
        return rc == SQLITE_DONE;
    };
    for (const auto& [from, to] : leaves.of(rootPage)) {
        // A leaf damaged part way: what lies behind the damage is read from
        // the range's other end.
        if (!copy(up, from, to))
            copy(down, from, to);
    }
    sqlite3_finalize(up);
    sqlite3_finalize(down);
}

// The description of every table, index, view and trigger that can still be
// read, in the file's order; the schema table is read by ranges like any
// other, so one damaged page of it costs only its own entries.
QList<SchemaEntry> readableSchema(sqlite3* source, LeafRanges& leaves)
{
    QMap<qint64, SchemaEntry> byRowid;
    const QString select = QStringLiteral("SELECT rowid, type, name, sql, rootpage FROM sqlite_master "
                                          "WHERE rowid BETWEEN ? AND ? ORDER BY rowid ");
    const auto text = [](sqlite3_stmt* st, int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    };
    readByRanges(source, leaves, 1, select + QStringLiteral("ASC"), select + QStringLiteral("DESC"),
                 [&](sqlite3_stmt* st) {
                     byRowid.insert(sqlite3_column_int64(st, 0),
                                    SchemaEntry{text(st, 1), text(st, 2), text(st, 3), sqlite3_column_int64(st, 4)});
                 });
    return byRowid.values();
}

// Copies every row of one table that can still be read; the number copied.
// Rows keep their rowid, so a row read twice is written once.
qint64 copyRows(sqlite3* source, lm::Database& target, LeafRanges& leaves, const QString& table, qint64 rootPage)
{
    const QString q = lm::Database::quoteName(table);
    QStringList columns = {QStringLiteral("rowid")};
    QStringList marks = {QStringLiteral("?")};
    for (const QVariantList& row : target.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}).rows) {
        columns << lm::Database::quoteName(row.at(0).toString());
        marks << QStringLiteral("?");
    }
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE rowid BETWEEN ? AND ? ORDER BY rowid ")
                               .arg(columns.join(QStringLiteral(", ")), q);
    lm::Statement write = target.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                             .arg(q, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    sqlite3_stmt* out = write.handle();
    qint64 copied = 0;
    readByRanges(source, leaves, rootPage, select + QStringLiteral("ASC"), select + QStringLiteral("DESC"),
                 [&](sqlite3_stmt* in) {
                     sqlite3_reset(out);
                     for (int c = 0; c < int(columns.size()); ++c)
                         sqlite3_bind_value(out, c + 1, sqlite3_column_value(in, c));
                     // A row the new table refuses is lost with the damage.
                     if (sqlite3_step(out) == SQLITE_DONE && sqlite3_changes(target.handle()) > 0)
                         ++copied;
                 });
    sqlite3_reset(out);
    return copied;
}

} // namespace

RepairEngine::Salvage RepairEngine::salvage(const QString& damaged, const QString& target)
{
    Salvage result;
    // Read as the bytes stand: the damaged file is never written to.
    sqlite3* source = nullptr;
    if (!lm::Database::companionFault(damaged).isEmpty())
        return result;
    if (sqlite3_open_v2(QFile::encodeName(damaged).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(source);
        return result;
    }
    // A file shorter than the pages its header counts is refused whole
    // otherwise; so its pages before the cut can still be read.
    sqlite3_exec(source, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    LeafRanges leaves(damaged);
    const QList<SchemaEntry> schema = readableSchema(source, leaves);
    for (const SchemaEntry& e : schema)
        result.readable = result.readable || e.type == u"table";
    if (!result.readable) {
        sqlite3_close(source);
        return result;
    }

    const lm::DatabasePtr out = lm::Database::open(target, lm::Database::OpenMode::Create);
    lm::Transaction transaction(*out);
    QList<SchemaEntry> later; // indexes, views and triggers come after the rows
    for (const SchemaEntry& e : schema) {
        if (e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || e.sql.isEmpty())
            continue;
        if (e.type != u"table") {
            later << e;
            continue;
        }
        qint64 copied = 0;
        try {
            out->execute(e.sql);
            copied = copyRows(source, *out, leaves, e.name, e.rootPage);
        } catch (const lm::RuntimeError&) {
            // A table that cannot be made or read is left out; the others go on.
        }
        if (copied == 0 && leaves.heldRows(e.rootPage))
            result.lost << e.name;
    }
    for (const SchemaEntry& e : later) {
        try {
            out->execute(e.sql);
        } catch (const lm::RuntimeError&) {
        }
    }
    // Counters go on from where they were, not from the highest row kept.
    if (sqlite3_stmt* seq = prepareRaw(source, QStringLiteral("SELECT name, seq FROM sqlite_sequence"))) {
        try {
            while (sqlite3_step(seq) == SQLITE_ROW) {
                const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(seq, 0)));
                const qint64 value = sqlite3_column_int64(seq, 1);
                if (out->execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                                 {value, table})
                    == 0)
                    out->execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, value});
            }
        } catch (const lm::RuntimeError&) {
        }
        sqlite3_finalize(seq);
    }
    transaction.commit();
    out->close();
    sqlite3_close(source);
    return result;
}

} // namespace repair
