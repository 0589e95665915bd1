// Rebuilding a damaged database file from what can still be read: every
// table, index and counter the file still describes, with every row of its
// tables that can still be read, however many damaged pages lie between them.
// When not even the file's description can be read, the file starts again
// empty from the schema.
#include "repair/repairengine.h"

#include "core/schema.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"

#include <QFile>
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

QList<SchemaEntry> readableSchema(lm::Database& source)
{
    QList<SchemaEntry> out;
    lm::Statement st = source.prepare(QStringLiteral("SELECT type, name, sql, rootpage FROM sqlite_master ORDER BY rowid"));
    try {
        while (st.next())
            out << SchemaEntry{st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                               st.value(3).toLongLong()};
    } catch (const lm::RuntimeError&) {
        // What was read before the damage is still worth having.
    }
    return out;
}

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

// Copies every row of one table that can still be read. Rows keep their
// rowid, so a row read twice is written once.
void copyRows(lm::Database& source, lm::Database& target, LeafRanges& leaves, const QString& table, qint64 rootPage)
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
    lm::Statement up = source.prepare(select + QStringLiteral("ASC"));
    lm::Statement down = source.prepare(select + QStringLiteral("DESC"));
    lm::Statement write = target.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                             .arg(q, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    sqlite3_stmt* out = write.handle();
    // True when the range was read to its end.
    const auto copy = [&](sqlite3_stmt* in, qint64 from, qint64 to) {
        sqlite3_reset(in);
        sqlite3_bind_int64(in, 1, from);
        sqlite3_bind_int64(in, 2, to);
        int rc;
        while ((rc = sqlite3_step(in)) == SQLITE_ROW) {
            sqlite3_reset(out);
            for (int c = 0; c < int(columns.size()); ++c)
                sqlite3_bind_value(out, c + 1, sqlite3_column_value(in, c));
            // A row the new table refuses is lost with the damage.
            sqlite3_step(out);
        }
        sqlite3_reset(in);
        return rc == SQLITE_DONE;
    };
    for (const auto& [from, to] : leaves.of(rootPage)) {
        // A leaf damaged part way: what lies behind the damage is read from
        // the range's other end.
        if (!copy(up.handle(), from, to))
            copy(down.handle(), from, to);
    }
    sqlite3_reset(out);
}

} // namespace

bool RepairEngine::salvage(const QString& damaged, const QString& name, const QString& target)
{
    lm::DatabasePtr source;
    try {
        source = lm::Database::open(damaged);
    } catch (const lm::RuntimeError&) {
    }
    QList<SchemaEntry> schema;
    if (source)
        schema = readableSchema(*source);
    bool hasTable = false;
    for (const SchemaEntry& e : schema)
        hasTable = hasTable || e.type == u"table";
    if (!hasTable) {
        // Nothing of the file can be read: a new empty file of its kind.
        for (schema::DbFile kind : schema::allFiles())
            if (schema::fileName(kind).compare(name + QStringLiteral(".mdb"), Qt::CaseInsensitive) == 0)
                return schema::createFile(target, kind);
        return false;
    }

    LeafRanges leaves(damaged);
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
        try {
            out->execute(e.sql);
            copyRows(*source, *out, leaves, e.name, e.rootPage);
        } catch (const lm::RuntimeError&) {
            // A table that cannot be made or read is left out; the others go on.
        }
    }
    for (const SchemaEntry& e : later) {
        try {
            out->execute(e.sql);
        } catch (const lm::RuntimeError&) {
        }
    }
    // Counters go on from where they were, not from the highest row kept.
    try {
        const lm::QueryResult seq = source->query(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        for (const QVariantList& row : seq.rows)
            if (out->execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                             {row.at(1), row.at(0)}) == 0)
                out->execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                             {row.at(0), row.at(1)});
    } catch (const lm::RuntimeError&) {
    }
    transaction.commit();
    out->close();
    source->close();
    return true;
}

} // namespace repair
