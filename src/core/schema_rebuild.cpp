#include "core/schema_rebuild.h"

#include "core/schema.h"
#include "core/schema_db.h"

#include <QStringList>

namespace lm::schema {

namespace {

// The column list of a CREATE TABLE statement, split at its commas.
// Returns false when the statement has no column list.
bool splitColumns(const QString& createSql, QString* head, QStringList* parts)
{
    const int open = createSql.indexOf(QLatin1Char('('));
    const int close = createSql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return false;
    *head = createSql.left(open);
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
    if (!endQuote.isNull()) {
        const int end = part.indexOf(endQuote, 1);
        return end < 0 ? QString() : part.mid(1, end - 1);
    }
    return part.section(QLatin1Char(' '), 0, 0);
}

bool isTableConstraint(const QString& part)
{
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
        if (!cur.trimmed().isEmpty())
            parts << cur.trimmed();
        cur.clear();
    };
    for (const QChar c : text) {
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

bool RebuildTable(SchemaDb& db, const QString& table, const ColumnEdit& edit)
{
    QString head;
    QStringList parts;
    if (!splitColumns(db.createSql(table), &head, &parts))
        return false;
    QStringList names;
    bool changed = false;
    for (QString& p : parts) {
        if (isTableConstraint(p))
            continue;
        const QString name = columnNameOf(p);
        names << quoted(name);
        const QString text = edit(name, p);
        if (text != p) {
            p = text;
            changed = true;
        }
    }
    if (!changed)
        return true;

    const QStringList indexes = db.indexSqlOf(table);
    const QVariantList seq = db.rows(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"), {table})
                                 .value(0);
    const QString temp = table + QStringLiteral("__rebuild");
    const QString cols = names.join(QStringLiteral(", "));
    if (!db.begin())
        return false;
    bool ok = db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(temp), parts.join(QStringLiteral(", "))))
              && db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoted(temp), cols, quoted(table)))
              && db.exec(QStringLiteral("DROP TABLE %1").arg(quoted(table)))
              && db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temp), quoted(table)));
    for (const QString& sql : indexes)
        ok = ok && db.exec(sql);
    if (ok && !seq.isEmpty())
        ok = db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"),
                     {seq.first().toLongLong(), table});
    if (ok)
        ok = db.commit();
    if (!ok)
        db.rollback();
    return ok;
}

} // namespace lm::schema
