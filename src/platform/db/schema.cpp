#include "platform/db/schema.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"

#include <sqlite3.h>

namespace lm {

namespace {

// A table or field name as callers may write it, "[Deal#]", without its brackets.
QString unbracketed(const QString& name)
{
    // Only a name both opening with '[' and closing with ']' loses them: "[Deal#]" gives "Deal#",
    // while "[Deal#" stays as it is.
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    return name;
}

} // namespace

int TableDef::fieldIndex(const QString& name) const
{
    // A linear scan without regard to case, where the first match wins; -1 when none matches,
    // which field() turns into nullptr.
    const QString n = unbracketed(name);
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const FieldDef* TableDef::field(const QString& name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &fields[size_t(i)];
}

QString declaredTypeText(const FieldDef& f)
{
    // A field of a known type (nonzero) has its text rebuilt from type, size and the zero-length
    // flag; otherwise the text declared in the file is kept as read.
    return f.type ? declaredTypeText(f.type, f.size, f.allowZeroLength) : f.declaredType;
}

QString columnDefinition(const FieldDef& f, const QString& collation)
{
    QString text = Database::quoteName(f.name) + QLatin1Char(' ') + declaredTypeText(f);
    // A counter column ends here: NOT NULL, DEFAULT and COLLATE are never added to it.
    if (f.counter)
        return text + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (f.required)
        text += QStringLiteral(" NOT NULL");
    if (!f.defaultText.isEmpty())
        text += QStringLiteral(" DEFAULT ") + f.defaultText;
    if (f.type == dbText || f.type == dbMemo)
        text += QStringLiteral(" COLLATE ") + collation;
    return text;
}

QStringList Database::tableNames()
{
    // sqlite_master, sqlite_sequence and the like are the file's own tables.
    QStringList names;
    // The ESCAPE makes '_' literal, so only names that begin with "sqlite_" are left out.
    const QueryResult r = query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY name COLLATE NOCASE"));
    for (const auto& row : r.rows)
        names << row.at(0).toString();
    return names;
}

bool Database::tableExists(const QString& table)
{
    const QString n = unbracketed(table);
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {n}).toInt() > 0;
}

std::shared_ptr<const TableDef> Database::tableDef(const QString& table)
{
    const QString name = unbracketed(table);

    // A change of the schema (here or by another program) bumps its version.
    const int version = scalar(QStringLiteral("PRAGMA schema_version")).toInt();
    // Any change empties the cache of every table, not only the changed one; definitions already
    // handed out keep what they were read with.
    if (version != m_schemaVersion) {
        m_tableDefs.clear();
        m_schemaVersion = version;
    }
    const QString key = name.toLower();
    if (auto it = m_tableDefs.constFind(key); it != m_tableDefs.constEnd())
        return it.value();

    const QueryResult master = query(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {name});
    // A missing table raises dbErrItemNotFound and nothing is cached.
    if (master.isEmpty())
        throwDbError(dbErrItemNotFound, QStringLiteral("Item not found in this collection: table '%1'.").arg(name));
    const bool hasAutoIncrement =
        master.rows.front().at(1).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);

    auto def = std::make_shared<TableDef>();
    def->name = master.rows.front().at(0).toString();
    const QueryResult cols = query(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {def->name});
    // Counted first because a column is the rowid's alias only when it alone is the key: with a
    // two-field key both have pk > 0, pkCount is 2, and neither becomes primaryKeyIndex.
    int pkCount = 0;
    for (const auto& row : cols.rows)
        pkCount += row.at(4).toInt() > 0 ? 1 : 0;
    for (const auto& row : cols.rows) {
        FieldDef f;
        f.name = row.at(0).toString();
        f.declaredType = row.at(1).toString();
        const DeclaredType t = parseDeclaredType(f.declaredType);
        f.type = t.type;
        f.size = t.size;
        f.allowZeroLength = t.allowZeroLength;
        f.required = row.at(2).toInt() != 0;
        f.defaultText = row.at(3).toString();
        f.primaryKey = row.at(4).toInt() > 0;
        // Only the declared type "INTEGER" (in any case) qualifies; "INT" does not. Such a column
        // is also the counter when the CREATE text holds AUTOINCREMENT.
        if (f.primaryKey && pkCount == 1 && f.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
            def->primaryKeyIndex = int(def->fields.size());
            if (hasAutoIncrement) {
                f.counter = true;
                def->counterIndex = int(def->fields.size());
            }
        }
        if (!f.defaultText.isEmpty()) {
            // The default is an expression of the schema (not outside input);
            // evaluate it the way an insert would.
            try {
                // The default's text is evaluated by SELECT and its result converted by
                // columnValue to the field's type, so 0, 'N/A' or an expression all give a value.
                Statement st = prepare(QStringLiteral("SELECT ") + f.defaultText);
                if (st.next())
                    f.defaultValue = columnValue(st.handle(), 0, f.type);
            } catch (const DbError& e) {
                // A damaged file is raised again; any other failure falls back to the text itself.
                if (e.number() == dbErrDamaged)
                    throw;
                QString d = f.defaultText;
                // A quoted default such as 'abc' loses its matching quotes and gives abc; text of
                // one character is kept whole.
                if (d.size() >= 2 && (d.front() == QLatin1Char('"') || d.front() == QLatin1Char('\'')) && d.back() == d.front())
                    d = d.mid(1, d.size() - 2);
                f.defaultValue = d;
            }
        }
        def->fields.push_back(std::move(f));
    }
    // Cached only once every field is built, so an exception on the way caches nothing.
    m_tableDefs.insert(key, def);
    return def;
}

namespace {

// The column list of a CREATE TABLE statement, split at its commas.
// Returns false when the statement has no column list.
bool splitColumns(const QString& createSql, QStringList* parts)
{
    // The first '(' and the last ')' bound the list, so parentheses inside it, as in CHAR(10),
    // stay inside.
    const int open = createSql.indexOf(QLatin1Char('('));
    const int close = createSql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return false;
    *parts = SplitSqlText(createSql.mid(open + 1, close - open - 1), [](QChar c) { return c == u','; });
    return true;
}

QString columnNameOf(const QString& part)
{
    if (part.isEmpty())
        return {};
    const QChar first = part.front();
    QChar endQuote;
    if (first == u'[')
        endQuote = u']';
    else if (first == u'"' || first == u'`')
        endQuote = first;
    // A quoted name runs to its closing quote, and an unclosed one gives an empty name; an
    // unquoted name runs to the first space.
    if (!endQuote.isNull()) {
        const int end = part.indexOf(endQuote, 1);
        return end < 0 ? QString() : part.mid(1, end - 1);
    }
    return part.section(QLatin1Char(' '), 0, 0);
}

bool isTableConstraint(const QString& part)
{
    // A part starting with one of these words is a table constraint, not a column: rebuildTable
    // keeps it unedited and copies nothing for it.
    const QString upper = part.toUpper();
    return upper.startsWith(u"PRIMARY KEY") || upper.startsWith(u"UNIQUE") || upper.startsWith(u"CHECK")
           || upper.startsWith(u"FOREIGN KEY") || upper.startsWith(u"CONSTRAINT");
}

} // namespace

QStringList SplitSqlText(const QString& text, const std::function<bool(QChar)>& isSeparator)
{
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString cur;
    const auto flush = [&] {
        // Each part is trimmed and empty parts are dropped, so "a,,b" gives two parts.
        if (!cur.trimmed().isEmpty())
            parts << cur.trimmed();
        cur.clear();
    };
    for (const QChar c : text) {
        // Inside quotes every character is literal until the closing one; "'it''s'" closes and
        // reopens, so the text passes through whole.
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'[')
            quote = u']';
        else if (c == u'"' || c == u'\'' || c == u'`')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && isSeparator(c)) {
            flush();
            continue;
        }
        cur += c;
    }
    flush();
    return parts;
}

void Database::redefineTable(const QString& table, const std::vector<FieldDef>& fields)
{
    const std::shared_ptr<const TableDef> old = tableDef(table);
    QStringList columns, common;
    for (const FieldDef& f : fields) {
        columns << columnDefinition(f);
        // Only fields the old table also has are copied; a new field takes its default in the
        // copied rows.
        if (old->field(f.name))
            common << quoteName(f.name);
    }
    replaceTable(old->name, columns, common);
}

void Database::rebuildTable(const QString& table, const ColumnEdit& edit)
{
    const QString name = tableDef(table)->name;
    QStringList parts;
    if (!splitColumns(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {name})
                          .toString(),
                      &parts))
        throwDbError(dbErrItemNotFound, QStringLiteral("Item not found in this collection: table '%1'.").arg(name));
    QStringList names;
    bool changed = false;
    // Taken by reference so the edited text replaces the part in the list passed to replaceTable.
    for (QString& p : parts) {
        if (isTableConstraint(p))
            continue;
        const QString column = columnNameOf(p);
        names << quoteName(column);
        // edit receives the column's name and its whole definition and returns the text to use;
        // returning it unchanged leaves that column as it is.
        const QString text = edit(column, p);
        if (text != p) {
            p = text;
            changed = true;
        }
    }
    // When no part changed, the table is not rebuilt.
    if (changed)
        replaceTable(name, parts, names);
}

void Database::replaceTable(const QString& name, const QStringList& columns, const QStringList& copied)
{
    const QString temp = QStringLiteral("__lm_rebuild");
    // Read before the drop, which takes the table's indexes with it; sql IS NOT NULL leaves out
    // the indexes SQLite makes itself.
    const QueryResult indexes = query(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"), {name});
    // The counter's place is read before the drop as well, to be put back under the table's name
    // afterwards.
    const QVariant seq = tableExists(QStringLiteral("sqlite_sequence"))
        ? scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name})
        : QVariant();

    // SQLite cannot change a column in place: build the new table, copy the
    // rows, swap the names, and put back the indexes and the counter's place,
    // all in one transaction.
    Transaction t(*this);
    // A table of the temporary name left in the file is dropped first, so CREATE cannot fail on
    // it.
    execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteName(temp)));
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(temp), columns.join(QStringLiteral(", "))));
    if (!copied.isEmpty()) {
        const QString list = copied.join(QStringLiteral(", "));
        // The same list on both sides: each copied column lands in the column of the same name.
        execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoteName(temp), list, quoteName(name)));
    }
    execute(QStringLiteral("DROP TABLE %1").arg(quoteName(name)));
    execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(temp), quoteName(name)));
    for (const auto& row : indexes.rows) {
        // An index on a field that is gone goes with it.
        execute(QStringLiteral("SAVEPOINT lm_index"));
        try {
            execute(row.at(0).toString());
            execute(QStringLiteral("RELEASE lm_index"));
        } catch (const DbError& e) {
            // The whole change is undone by the caller's transaction.
            if (e.number() == dbErrDamaged)
                throw;
            // ROLLBACK TO leaves the savepoint open, so it is released after.
            execute(QStringLiteral("ROLLBACK TO lm_index"));
            execute(QStringLiteral("RELEASE lm_index"));
        }
    }
    if (seq.isValid()) {
        // Deleted and then inserted, so exactly one row holds the kept counter whether or not the
        // renamed table has one.
        execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {name});
        execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {name, seq});
    }
    t.commit();
}

int Database::fieldType(const QString& table, const QString& field)
{
    // 0 for a missing table or field rather than an exception.
    if (!tableExists(table))
        return 0;
    const FieldDef* f = tableDef(table)->field(field);
    return f ? f->type : 0;
}

} // namespace lm
