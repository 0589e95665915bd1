// Rebuilding a damaged database file from what can still be read: every
// table, index and counter the file still describes, with every row that
// can be read from either end of a damaged table. When not even the file's
// description can be read, the file starts again empty from the schema.
#include "repair/repairengine.h"

#include "core/schema.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"

#include <QFile>
#include <sqlite3.h>

namespace repair {

namespace {

struct SchemaEntry {
    QString type;
    QString name;
    QString sql;
};

QList<SchemaEntry> readableSchema(lm::Database& source)
{
    QList<SchemaEntry> out;
    lm::Statement st = source.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid"));
    try {
        while (st.next())
            out << SchemaEntry{st.value(0).toString(), st.value(1).toString(), st.value(2).toString()};
    } catch (const lm::RuntimeError&) {
        // What was read before the damage is still worth having.
    }
    return out;
}

// Copies the rows of one table, read in rowid order (`descending`: from the
// end), until the end or the first unreadable row. Rows keep their rowid, so
// the second pass from the other end skips the rows the first one copied.
void copyRows(lm::Database& source, lm::Database& target, const QString& table, bool descending)
{
    const QString q = lm::Database::quoteName(table);
    QStringList columns = {QStringLiteral("rowid")};
    QStringList marks = {QStringLiteral("?")};
    for (const QVariantList& row : target.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}).rows) {
        columns << lm::Database::quoteName(row.at(0).toString());
        marks << QStringLiteral("?");
    }
    lm::Statement read = source.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid %3")
                                            .arg(columns.join(QStringLiteral(", ")), q,
                                                 descending ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    lm::Statement write = target.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                             .arg(q, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    sqlite3_stmt* in = read.handle();
    sqlite3_stmt* out = write.handle();
    try {
        while (read.next()) {
            sqlite3_reset(out);
            for (int c = 0; c < int(columns.size()); ++c)
                sqlite3_bind_value(out, c + 1, sqlite3_column_value(in, c));
            // A row the new table refuses is lost with the damage.
            sqlite3_step(out);
        }
    } catch (const lm::RuntimeError&) {
        // The damaged part of the table: the rest is read from the other end.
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
        for (lm::schema::DbFile kind : lm::schema::allFiles())
            if (lm::schema::fileName(kind).compare(name + QStringLiteral(".mdb"), Qt::CaseInsensitive) == 0)
                return lm::schema::createFile(target, kind);
        return false;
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
        try {
            out->execute(e.sql);
            copyRows(*source, *out, e.name, false);
            copyRows(*source, *out, e.name, true);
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
