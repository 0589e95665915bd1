/*
 * Provides a recordset over an SQLite file: a current position, moves, finds, bookmarks and
 * buffered edits. An editable source is a bare table or a simple one-table SELECT. It is loaded as
 * its rowids alone, each with its owner field values, and field values are read 256 rows at a time
 * by rowid into at most six kept pages, replacing the one used least lately. Any other query is
 * read whole at load into one page. Edit and AddNew fill a buffer that setValue changes; Update
 * writes it in a transaction after checking the stored row against the cached one, and Delete
 * drops the row from every parallel list at once. Observers hear resets, moves, inserts, removals
 * and changes through notify.
 */
#include "platform/db/recordset.h"
#include "platform/db/dberror.h"
#include "platform/db/rowcheck.h"
#include "platform/db/schema.h"

#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace lm {

namespace {

// Strips one pair of enclosing square brackets, so "[Order Details]" becomes "Order Details"; a
// name lacking either bracket, or shorter than two characters, comes back unchanged.
QString unbracket(const QString& name)
{
    if (name.size() >= 2 && name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))
        return name.mid(1, name.size() - 2);
    return name;
}

// Marked noreturn, so callers that need a current row can call it and go on as if it never
// returns.
[[noreturn]] void noCurrentRecord() { throwDbError(dbErrNoCurrentRecord, QStringLiteral("No current record.")); }

// Jet-style Like: * any run, ? one character, # one digit; whole text, no case.
QRegularExpression likePattern(const QString& pattern)
{
    // Anchored at both ends, so the pattern must match the whole text; literal characters are
    // escaped, so "a.b*" becomes ^a\.b.*$ and its dot matches only a dot.
    QString rx = QStringLiteral("^");
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else if (c == QLatin1Char('#'))
            rx += QStringLiteral("[0-9]");
        else
            rx += QRegularExpression::escape(QString(c));
    }
    rx += QLatin1Char('$');
    // DotMatchesEverything lets * and ? cross line breaks in long text values.
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// <0, 0, >0; `ok` false when the two cannot be compared.
int compareValues(const QVariant& a, const QVariant& b, bool& ok)
{
    ok = true;
    const int ta = a.metaType().id(), tb = b.metaType().id();
    const auto isDate = [](int t) { return t == QMetaType::QDate || t == QMetaType::QDateTime; };
    // A date on either side makes both sides date-times, a plain date taken as the start of its
    // day, so a date equals a date-time at midnight and comes before any later time that day.
    if (isDate(ta) || isDate(tb)) {
        const QDateTime da = ta == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime db = tb == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        // A side that gives no valid date-time makes the pair incomparable instead of ordering it.
        if (!da.isValid() || !db.isValid()) {
            ok = false;
            return 0;
        }
        return da < db ? -1 : (db < da ? 1 : 0);
    }
    // Without dates, text on either side compares as text without case, so the number 10 and the
    // string "9" order as "10" before "9".
    if (ta == QMetaType::QString || tb == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    // Otherwise both sides must convert to numbers; one that does not leaves the pair
    // incomparable.
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (!okA || !okB) {
        ok = false;
        return 0;
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool sameStored(const QVariant& a, const QVariant& b) { return SameStored(a, b); }

} // namespace

namespace {

// The number of ? marks in an SQL text outside quotes and brackets.
int parameterMarks(const QString& sql)
{
    int marks = 0;
    QChar closing;
    // One pass remembers the character that closes the current quoted or bracketed run; a doubled
    // quote inside a literal closes and reopens it, which keeps the count right. Example: "SELECT
    // [Q?], ?, 'x?'" counts 1.
    for (const QChar c : sql) {
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            closing = c;
        } else if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
        } else if (c == QLatin1Char('?')) {
            ++marks;
        }
    }
    return marks;
}

} // namespace

// Returns the index of the whitespace before the outermost ORDER BY, or -1; one inside
// parentheses, quotes or brackets is passed over. Example: "SELECT a FROM t ORDER BY a" gives 15,
// the space before ORDER.
int sortClauseStart(const QString& sql)
{
    // The match is tried at a whitespace character and needs at least one before ORDER, so an
    // ORDER BY at the very start of the text is not found.
    static const QRegularExpression orderBy(QStringLiteral("^\\s+ORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    QChar closing;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            closing = c;
        else if (c == QLatin1Char('['))
            closing = QLatin1Char(']');
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c.isSpace() && orderBy.match(QStringView(sql).mid(i)).hasMatch())
            return i;
    }
    return -1;
}

namespace {

// Rows read at a time: a screenful or more, few enough to read at once.
constexpr int kPageRows = 256;
// Pages kept: the current row's, a grid's and a few walked lately.
constexpr size_t kPagesKept = 6;

// The name editable queries give the rowid in their first result column; readColumns and the page
// reads skip that column.
const QString kRowidName = QStringLiteral("[__lm_rowid]");

// Prefix of the result names given to owner fields in the key query: __lm_owner0, __lm_owner1 and
// so on.
const QString kOwnerName = QStringLiteral("__lm_owner");

// A result column's name as an SQL name; any text can be quoted this way.
QString quoteResultName(const QString& name)
{
    // Doubles each inner double quote, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

// Chooses how the source is read: a bare table, or a SELECT of one existing table, gets rowid
// paging; any other SELECT is read whole. Throws when there is no database or a named table does
// not exist.
Recordset::Recordset(DatabasePtr db, const QString& source, const QVariantList& params)
    : m_db(std::move(db)), m_source(source), m_params(params)
{
    if (!m_db)
        throwDbError(dbErrClosed, QStringLiteral("Object invalid or no longer set."));
    const QString trimmed = source.trimmed();
    static const QRegularExpression selectStart(QStringLiteral("^SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    // A source not starting with SELECT is taken as a table name, bracketed or not.
    if (!selectStart.match(trimmed).hasMatch()) {
        // A bare table name.
        m_table = unbracket(trimmed);
        if (!m_db->tableExists(m_table))
            throwDbError(dbErrNoSuchTable, QStringLiteral("Cannot find the input table or query '%1'.").arg(m_table));
        m_rowTable = m_table;
        const QString t = Database::quoteName(m_table);
        findOwnerFields();
        // m_baseSql puts the rowid first and then every field; m_ownedBaseSql adds the owner
        // fields again at the end, where fetchPage and refetchRow read them after the set's own
        // columns.
        m_baseSql = QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(kRowidName, t);
        m_ownedBaseSql = QStringLiteral("SELECT rowid AS %1, *%3 FROM %2").arg(kRowidName, t, m_ownerColumns);
        m_selectSql = m_baseSql;
        // For a bare table the keys come in rowid order, each followed by its owner values.
        m_keySql = QStringLiteral("SELECT rowid%2 FROM %1 ORDER BY rowid").arg(t, m_ownerColumns);
        m_hasRowid = true;
    } else {
        // A SELECT of one table, with at most a WHERE and an ORDER BY after it,
        // can edit that table's rows: the rowid is added in front of its columns.
        static const QRegularExpression simple(
            QStringLiteral("^SELECT\\s+(?!DISTINCT\\b|ALL\\b)(.+?)\\s+FROM\\s+(\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)"
                           "(\\s+(?:WHERE|ORDER)\\b.*?)?\\s*;?\\s*$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        // The tail after the table must hold none of these words anywhere, so grouping even inside
        // a WHERE subquery sends the source down the read-whole path.
        static const QRegularExpression grouping(QStringLiteral("\\b(GROUP\\s+BY|UNION|HAVING|INTERSECT|EXCEPT)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Example: "SELECT Name, Phone FROM [Customers] WHERE City = ? ORDER BY Name" gives the
        // list "Name, Phone", the table "[Customers]" and the tail " WHERE City = ? ORDER BY
        // Name"; DISTINCT, a join or a table the file lacks takes the else branch.
        const auto m = simple.match(trimmed);
        if (m.hasMatch() && !grouping.match(m.captured(3)).hasMatch() && m_db->tableExists(unbracket(m.captured(2)))) {
            m_table = unbracket(m.captured(2));
            m_rowTable = m_table;
            const QString t = Database::quoteName(m_table);
            const QString list = m.captured(1);
            const QString rest = m.captured(3);
            findOwnerFields();
            m_baseSql = QStringLiteral("SELECT %1.rowid AS %2, %3 FROM %1").arg(t, kRowidName, list);
            m_ownedBaseSql = QStringLiteral("SELECT %1.rowid AS %2, %3%4 FROM %1").arg(t, kRowidName, list, m_ownerColumns);
            // m_selectSql keeps the source's WHERE and ORDER BY and is only prepared for its
            // columns; page reads use m_ownedBaseSql without that tail and choose their rows by
            // rowid.
            m_selectSql = m_baseSql + rest;
            // The keys in the source's order; a source that sets none takes the
            // table's, sorted here: an ORDER BY rowid would make SQLite prefer
            // an index that walks a whole company in rowid order to the one
            // that finds the few rows asked for. The owner of each row comes
            // with its key, so a place another owner's row takes later is told.
            QString owned;
            QString ownerNames;
            for (int i = 0; i < m_ownerFields.size(); ++i) {
                const QString name = quoteResultName(kOwnerName + QString::number(i));
                owned += QStringLiteral(", %1.%2 AS %3").arg(t, Database::quoteName(m_ownerFields.at(i)), name);
                ownerNames += QStringLiteral(", ") + name;
            }
            // The inner select keeps the source's column list and tail, so every ? mark keeps its
            // place; the outer one returns only the rowid and owner values for each row.
            const QString ownedSelect
                = QStringLiteral("SELECT %1.rowid AS %2%3, %4 FROM %1").arg(t, kRowidName, owned, list) + rest;
            m_keySql = QStringLiteral("SELECT %1%2 FROM (%3)").arg(kRowidName, ownerNames, ownedSelect);
            // Marks in the column list take the first parameters; the rows'
            // own reads bind those alone.
            m_baseParams = m_params.mid(0, parameterMarks(list));
            m_hasRowid = true;
        } else {
            // Run as written; with no rowid it is read whole in load().
            m_selectSql = trimmed;
        }
    }
    // The table's definition is fetched only for sources that page by rowid.
    if (m_hasRowid)
        m_tableDef = m_db->tableDef(m_table);
    load();
}

Recordset::~Recordset() = default;

// Fills m_columns from a prepared statement, skipping the leading rowid column when there is one.
// A column gets a field name, and so can be set, only when SQLite traces it to a column of m_table
// itself; expressions and other tables' columns keep an empty field.
void Recordset::readColumns(Statement& st)
{
    sqlite3_stmt* h = st.handle();
    const int first = m_hasRowid ? 1 : 0;
    const int n = st.columnCount() - first;
    m_columns.clear();
    m_columns.resize(size_t(n));
    bool anyField = false;
    for (int i = 0; i < n; ++i) {
        Column& c = m_columns[size_t(i)];
        c.name = st.columnName(i + first);
        c.type = st.columnType(i + first);
        if (m_hasRowid) {
            // These calls give a result column's source table and column, or null for an
            // expression; they need SQLite built with column metadata.
            const char* table = sqlite3_column_table_name(h, i + first);
            const char* origin = sqlite3_column_origin_name(h, i + first);
            if (table && origin && QString::fromUtf8(table).compare(m_table, Qt::CaseInsensitive) == 0) {
                c.field = QString::fromUtf8(origin);
                anyField = true;
            }
        }
    }
    // With no column from the table, the set keeps paging by rowid but forgets the table name and
    // definition that writes rely on.
    if (m_hasRowid && !anyField) {
        m_table.clear();
        m_tableDef.reset();
    }
}

// Rebuilds the set from the file: every cache and the position are cleared first, then either the
// key list or all rows are read, each row gets a new bookmark, and the position lands on the first
// row, or on none when the set is empty.
void Recordset::load()
{
    // Empty until read whole, should the reading fail.
    m_pages.clear();
    m_hotPage = -1;
    m_rowids.clear();
    m_owners.clear();
    m_keys.clear();
    m_findCache = {};
    m_rowCount = 0;
    m_pos = -1;
    m_deleted = false;
    m_editMode = dbEditNone;
    if (m_hasRowid) {
        {
            // Prepared, never run: it names the columns.
            Statement st = m_db->prepare(m_selectSql);
            readColumns(st);
        }
        Statement keys = m_db->prepare(m_keySql);
        keys.bind(m_params);
        sqlite3_stmt* h = keys.handle();
        const int owners = int(m_ownerFields.size());
        // Each key row is the rowid then one untyped value per owner field, so m_rowids[i] and
        // m_owners[i] describe the same row.
        while (keys.next()) {
            m_rowids.push_back(sqlite3_column_int64(h, 0));
            if (owners > 0) {
                QVariantList owner;
                for (int i = 0; i < owners; ++i)
                    owner << columnValue(h, i + 1, 0);
                m_owners.push_back(std::move(owner));
            }
        }
        // Keys out of order from a source with no ORDER BY of its own are sorted by rowid, through
        // an index vector so owners move with their rowids; a source's own ORDER BY is kept even
        // when it is not rowid order.
        if (!std::is_sorted(m_rowids.begin(), m_rowids.end()) && sortClauseStart(m_selectSql) < 0) {
            // Sorted with their owners.
            std::vector<size_t> order(m_rowids.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_rowids[a] < m_rowids[b]; });
            std::vector<qint64> rowids;
            std::vector<QVariantList> ownerValues;
            for (size_t i : order) {
                rowids.push_back(m_rowids[i]);
                if (owners > 0)
                    ownerValues.push_back(m_owners[i]);
            }
            m_rowids.swap(rowids);
            m_owners.swap(ownerValues);
        }
        m_rowCount = int(m_rowids.size());
    } else {
        readAll();
    }
    // Bookmarks come from m_nextKey, which load never resets, so after a Requery an old bookmark
    // matches no row and setBookmark refuses it.
    m_keys.resize(size_t(m_rowCount));
    for (qint64& key : m_keys)
        key = m_nextKey++;
    m_pos = m_rowCount > 0 ? 0 : -1;
    m_noMatch = false;
    notify(Change::Reset, -1);
}

// A query without a rowid has no way to read a row again: all its rows are
// read now, into one page that is never let go.
void Recordset::readAll()
{
    Statement st = m_db->prepare(m_selectSql);
    st.bind(m_params);
    readColumns(st);
    sqlite3_stmt* h = st.handle();
    const size_t n = m_columns.size();
    // Declared types are copied once so each value is converted by its column's type as it is
    // read.
    std::vector<int> types(n);
    for (size_t i = 0; i < n; ++i)
        types[i] = m_columns[i].type;
    Page page;
    while (st.next()) {
        for (size_t i = 0; i < n; ++i)
            page.values.push_back(columnValue(h, int(i), types[i]));
        ++page.count;
    }
    page.present.assign(size_t(page.count), 1);
    // This single page is the only source of values; rowValues never rereads it because there is
    // no rowid to read by.
    m_rowCount = page.count;
    m_pages.push_back(std::move(page));
}

void Recordset::Requery()
{
    // The move guard runs before the reload; load() then sets the edit mode to none directly, so a
    // pending edit ends without CancelUpdate's notice.
    beforeMove();
    load();
}

void Recordset::beforeMove()
{
    // Runs the guard only when there is a current row or an add in progress, and never from inside
    // itself, so a guard that moves the set does not call back in.
    if (!m_moveGuard || m_inGuard || (!hasCurrentRow() && m_editMode != dbEditAdd))
        return;
    m_inGuard = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_inGuard};
    m_moveGuard();
}

void Recordset::notify(Change change, int row)
{
    // At most one observer; with none set, changes pass silently.
    if (m_observer)
        m_observer(change, row);
}

// ---- pages ------------------------------------------------------------------

const QVariant* Recordset::rowValues(int row) const
{
    // Finds a row's cached values: the last page used is tried first, then each kept page. A
    // missing page is read into a new slot until six are kept, then into the one used least
    // lately. Returns null for a row the file no longer holds, or for a read-whole set's row
    // outside its page.
    const auto holds = [row](const Page& p) { return row >= p.first && row < p.first + p.count; };
    int index = -1;
    if (m_hotPage >= 0 && holds(m_pages[size_t(m_hotPage)])) {
        index = m_hotPage;
    } else {
        for (size_t i = 0; i < m_pages.size() && index < 0; ++i)
            if (holds(m_pages[i]))
                index = int(i);
        if (index < 0 && !m_hasRowid)
            return nullptr;
        if (index < 0) {
            // The page the row falls in replaces the one unused longest.
            if (m_pages.size() < kPagesKept) {
                m_pages.emplace_back();
                index = int(m_pages.size()) - 1;
            } else {
                index = 0;
                for (size_t i = 1; i < m_pages.size(); ++i)
                    if (m_pages[i].used < m_pages[size_t(index)].used)
                        index = int(i);
            }
            // Cleared before the read, so a read that throws does not leave a half-filled slot
            // marked as the last page used.
            m_hotPage = -1;
            // Pages start at multiples of 256: row 600 reads rows 512 to 767, or fewer at the end
            // of the set.
            fetchPage(m_pages[size_t(index)], row / kPageRows * kPageRows);
        }
    }
    Page& page = m_pages[size_t(index)];
    // Each use stamps the page with a rising clock; the lowest stamp marks the page to replace.
    page.used = ++m_useClock;
    m_hotPage = index;
    const size_t at = size_t(row - page.first);
    // A slot the read did not fill, for a row deleted or now another owner's, gives null rather
    // than old values.
    return page.present[at] ? page.values.data() + at * m_columns.size() : nullptr;
}

const QVariant* Recordset::currentValues() const
{
    requireCurrent();
    const QVariant* values = rowValues(m_pos);
    if (!values) // another user deleted it
        throwDbError(dbErrRecordDeleted, QStringLiteral("Record is deleted."));
    return values;
}

// Reads the values of up to 256 rows starting at `first`, asking for them by rowid, and puts each
// in the slot for its place in the set.
void Recordset::fetchPage(Page& page, int first) const
{
    page.count = 0; // holds nothing should the read fail
    const int count = std::min(kPageRows, m_rowCount - first);
    const qint64* keys = m_rowids.data() + first;
    // The rows come in rowid order and are put where the set has them.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // Slots are ordered by rowid so the answer, which comes back in rowid order, matches them in
    // one pass; keys already in rowid order skip the sort.
    if (!std::is_sorted(keys, keys + count))
        std::sort(order.begin(), order.end(), [keys](int a, int b) { return keys[a] < keys[b]; });
    const qint64 low = keys[order.front()];
    const qint64 high = keys[order.back()];
    // Rows close together are read as one stretch of the table, others one by one.
    const bool stretch = quint64(high) - quint64(low) < 2 * quint64(count);
    const QString rowid = Database::quoteName(m_rowTable) + QStringLiteral(".rowid");
    QString sql = m_ownedBaseSql;
    if (stretch) {
        sql += QStringLiteral(" WHERE %1 BETWEEN ? AND ? ORDER BY %1").arg(rowid);
    } else {
        sql += QStringLiteral(" WHERE %1 IN (?").arg(rowid);
        // The IN list always has 256 marks, the unused ones bound to null, which matches nothing,
        // so every such read uses the same SQL text.
        sql += QStringLiteral(",?").repeated(kPageRows - 1);
        sql += QStringLiteral(") ORDER BY %1").arg(rowid);
    }
    Statement st = m_db->prepare(sql);
    sqlite3_stmt* h = st.handle();
    int mark = 1;
    // The column list's own parameters come first, as in m_ownedBaseSql.
    for (const QVariant& p : m_baseParams)
        bindValue(h, mark++, p);
    if (stretch) {
        sqlite3_bind_int64(h, mark++, low);
        sqlite3_bind_int64(h, mark++, high);
    } else {
        for (int i = 0; i < kPageRows; ++i) {
            if (i < count)
                sqlite3_bind_int64(h, mark++, keys[order[size_t(i)]]);
            else
                sqlite3_bind_null(h, mark++);
        }
    }

    const size_t n = m_columns.size();
    // Column 0 is the rowid; at most the set's own columns are copied after it, leaving the owner
    // columns at the end to ownerOf.
    const size_t read = std::min(n, size_t(std::max(st.columnCount() - 1, 0)));
    page.values.resize(size_t(count) * n);
    page.present.assign(size_t(count), 0);
    size_t next = 0;
    // A merge of two rowid-sorted runs: a row whose rowid is no key of the page, such as a new row
    // inside a BETWEEN range, is passed over, and a key with no row leaves its slot absent.
    while (st.next()) {
        const qint64 id = sqlite3_column_int64(h, 0);
        while (next < order.size() && keys[order[next]] < id)
            ++next;
        // Every key has been matched; any further rows lie past the page.
        if (next == order.size())
            break;
        if (keys[order[next]] != id) // another user's new row
            continue;
        const size_t slot = size_t(order[next++]);
        // The place now holding another owner's row: this set's row is gone.
        if (!m_ownerFields.isEmpty() && !ownerHolds(first + int(slot), ownerOf(h, int(n) + 1)))
            continue;
        page.present[slot] = 1;
        QVariant* out = page.values.data() + slot * n;
        for (size_t c = 0; c < read; ++c)
            out[c] = columnValue(h, int(c) + 1, m_columns[c].type);
    }
    // First and count are set only after every row was read, so a read that throws leaves an empty
    // page that holds no row.
    page.first = first;
    page.count = count;
}

// Rereads the current row from the file, but not while an edit is open, so the buffer keeps what
// was entered; observers hear a changed row.
void Recordset::RereadCurrent()
{
    if (m_editMode != dbEditNone || !hasCurrentRow())
        return;
    refetchRow(m_pos);
    notify(Change::RowChanged, m_pos);
}

// Rereads one row into every kept page that holds it, reading the file once and copying the result
// to each; the slot turns absent when the file lacks the row or it now has another owner. Nothing
// happens when no kept page holds the row or the set has no rowid.
void Recordset::refetchRow(int row)
{
    const size_t n = m_columns.size();
    std::vector<QVariant> values;
    bool found = false;
    for (Page& page : m_pages) {
        if (row < page.first || row >= page.first + page.count)
            continue;
        if (!m_hasRowid)
            continue;
        if (values.empty()) {
            Statement st = m_db->prepare(m_ownedBaseSql + QStringLiteral(" WHERE %1.rowid = ?").arg(Database::quoteName(m_rowTable)));
            QVariantList params = m_baseParams;
            params << m_rowids[size_t(row)];
            st.bind(params);
            values.resize(n);
            // A missing or reowned row leaves the values null and found false, so the copy clears
            // the cached fields too.
            if (st.next() && ownerHolds(row, ownerOf(st.handle(), int(n) + 1))) {
                found = true;
                const size_t read = std::min(n, size_t(std::max(st.columnCount() - 1, 0)));
                for (size_t c = 0; c < read; ++c)
                    values[c] = columnValue(st.handle(), int(c) + 1, m_columns[c].type);
            }
        }
        const size_t at = size_t(row - page.first);
        page.present[at] = found;
        std::copy(values.begin(), values.end(), page.values.begin() + std::ptrdiff_t(at * n));
    }
}

// The row left the set: the pages after it move up one.
void Recordset::rowRemoved(int row)
{
    // A page starting past the row only moves its first row back one; its values still belong to
    // the same rows, which all moved up. The page holding the row drops that slot and so ends one
    // row earlier.
    const size_t n = m_columns.size();
    for (Page& page : m_pages) {
        if (row < page.first) {
            --page.first;
        } else if (row < page.first + page.count) {
            const size_t at = size_t(row - page.first);
            const auto from = page.values.begin() + std::ptrdiff_t(at * n);
            page.values.erase(from, from + std::ptrdiff_t(n));
            page.present.erase(page.present.begin() + std::ptrdiff_t(at));
            --page.count;
        }
    }
}

// ---- position ---------------------------------------------------------------

bool Recordset::isBOF() const { return m_rowCount == 0 || m_pos < 0; }
// The position runs from -1, before the first row, to m_rowCount, past the last; an empty set is
// at both BOF and EOF.
bool Recordset::isEOF() const { return m_rowCount == 0 || m_pos >= m_rowCount; }
// Right after a Delete there is no current row, though m_pos names the row that moved into the
// deleted one's place.
bool Recordset::hasCurrentRow() const { return !m_deleted && m_pos >= 0 && m_pos < m_rowCount; }
int Recordset::AbsolutePosition() const { return hasCurrentRow() ? m_pos : -1; }
// A current row whose page read found nothing was deleted, or given to another owner, in the file
// after the keys were read.
bool Recordset::isDeletedElsewhere() const { return hasCurrentRow() && !rowValues(m_pos); }

void Recordset::requireCurrent() const
{
    // A deleted current row throws "Record is deleted" rather than "No current record".
    if (m_deleted)
        throwDbError(dbErrRecordDeleted, QStringLiteral("Record is deleted."));
    if (!hasCurrentRow())
        noCurrentRecord();
}

void Recordset::leaveEdit()
{
    // Moving away drops an unfinished edit, as the data controls expect.
    if (m_editMode != dbEditNone)
        CancelUpdate();
}

// The order matters: the range is checked before the guard runs, the guard still sees the old row,
// and an open edit is cancelled before the position changes.
void Recordset::setAbsolutePosition(int row)
{
    if (row < 0 || row >= m_rowCount)
        noCurrentRecord();
    beforeMove();
    leaveEdit();
    m_pos = row;
    m_deleted = false;
    notify(Change::Position, m_pos);
}

void Recordset::MoveFirst()
{
    if (m_rowCount == 0)
        noCurrentRecord();
    setAbsolutePosition(0);
}

void Recordset::MoveLast()
{
    if (m_rowCount == 0)
        noCurrentRecord();
    setAbsolutePosition(m_rowCount - 1);
}

// Stepping past the last row is allowed once, to EOF: on 3 rows at position 2 MoveNext gives 3,
// and a second MoveNext throws.
void Recordset::MoveNext()
{
    if (isEOF() && !m_deleted)
        noCurrentRecord();
    beforeMove();
    leaveEdit();
    // After a Delete the position already names the row that followed.
    if (m_deleted)
        m_deleted = false;
    else
        ++m_pos;
    // The clamp keeps the position no further than EOF.
    if (m_pos > m_rowCount)
        m_pos = m_rowCount;
    notify(Change::Position, m_pos);
}

// From a deleted row's place the previous row is m_pos - 1, since m_pos names the one that
// followed; the position stops at -1, BOF.
void Recordset::MovePrevious()
{
    if (isBOF() && !m_deleted)
        noCurrentRecord();
    beforeMove();
    leaveEdit();
    m_deleted = false;
    --m_pos;
    if (m_pos < -1)
        m_pos = -1;
    notify(Change::Position, m_pos);
}

// ---- finds ------------------------------------------------------------------

struct Recordset::Test {
    // A criterion ready to check: the column's index, the operator, the value converted to the
    // column's stored type, and for Like the compiled pattern.
    int col;
    CompareOp op;
    QVariant value;
    QRegularExpression like;
};

std::vector<Recordset::Test> Recordset::findTests(const Criteria& criteria) const
{
    // Throws for a criterion naming no column; an untyped column keeps the value as given.
    std::vector<Test> tests;
    for (const Criterion& c : criteria) {
        Test t{requireField(c.field), c.op, {}, {}};
        const int type = m_columns[size_t(t.col)].type;
        t.value = type ? toStorage(c.value, type) : c.value;
        if (c.op == CompareOp::Like)
            t.like = likePattern(c.value.toString());
        tests.push_back(std::move(t));
    }
    return tests;
}

// The rows of the table that meet the tests, found by SQL; false when a test
// cannot be put as SQL with the same meaning (a column of no declared type
// compares as its values do, # matches digits only here).
bool Recordset::findInSql(const std::vector<Test>& tests, std::vector<qint64>& rowids)
{
    QStringList conditions;
    QVariantList params = m_baseParams;
    for (const Test& t : tests) {
        const Column& column = m_columns[size_t(t.col)];
        // An untyped column goes to the row-by-row check, where compareValues decides by the
        // values' own types.
        if (column.type == 0)
            return false;
        const QString name = quoteResultName(column.name);
        const bool text = column.type == dbText || column.type == dbMemo;
        const QString collate = text ? QStringLiteral(" COLLATE NOCASE") : QString();
        // A null criterion: = finds nulls, <> finds non-nulls, and every other operator finds
        // nothing, as meets() does.
        if (!t.value.isValid() || t.value.isNull()) {
            if (t.op == CompareOp::Eq)
                conditions << name + QStringLiteral(" IS NULL");
            else if (t.op == CompareOp::Ne)
                conditions << name + QStringLiteral(" IS NOT NULL");
            else
                conditions << QStringLiteral("0");
            continue;
        }
        if (t.op == CompareOp::Like) {
            const QString pattern = t.value.toString();
            if (pattern.contains(QLatin1Char('#')))
                return false;
            // Example: "A*_x?" becomes "A%\_x_"; a literal % or _ is escaped so it is not a
            // wildcard.
            QString like;
            for (const QChar c : pattern) {
                if (c == QLatin1Char('*'))
                    like += QLatin1Char('%');
                else if (c == QLatin1Char('?'))
                    like += QLatin1Char('_');
                else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
                    like += QLatin1Char('\\') + c;
                else
                    like += c;
            }
            conditions << name + QStringLiteral(" LIKE ? ESCAPE '\\'");
            params << like;
            continue;
        }
        // int(t.op) indexes this table, so the first six CompareOp values must keep the order Eq,
        // Ne, Lt, Le, Gt, Ge; text columns compare without case.
        static const char* const ops[] = {" = ?", " <> ?", " < ?", " <= ?", " > ?", " >= ?"};
        conditions << name + QLatin1String(ops[int(t.op)]) + collate;
        params << t.value;
    }
    // Conditions test the base query's result names, so expression columns can be tested too.
    // m_baseSql lacks the source's WHERE, so rows outside the set can match; findFrom keeps only
    // matches among the set's rowids.
    const QString sql = QStringLiteral("SELECT %1 FROM (%2) WHERE %3")
                            .arg(kRowidName, m_baseSql, conditions.join(QStringLiteral(" AND ")));
    // A walk of finds asks the same again and again: the answer stands until
    // the file changes.
    sqlite3* handle = m_db->handle();
    const qint64 changes = sqlite3_total_changes64(handle);
    const qint64 version = m_db->scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (m_findCache.sql == sql && m_findCache.params == params && m_findCache.changes == changes
        && m_findCache.dataVersion == version) {
        rowids = m_findCache.rowids;
        return true;
    }
    rowids.clear();
    Statement st = m_db->prepare(sql);
    st.bind(params);
    while (st.next())
        rowids.push_back(sqlite3_column_int64(st.handle(), 0));
    // Sorted so findFrom can binary-search each row's rowid.
    std::sort(rowids.begin(), rowids.end());
    m_findCache = {sql, params, changes, version, rowids};
    return true;
}

namespace {

// Tests one value row by row: null rules first, a null criterion with = or <>, then a null on
// either side failing; then Like, then an ordered compare. A pair compareValues cannot compare
// fails every operator, <> included.
bool meets(const QVariant& v, const QVariant& value, CompareOp op, const QRegularExpression& like)
{
    const bool vNull = !v.isValid() || v.isNull();
    const bool cNull = !value.isValid() || value.isNull();
    if (cNull && op == CompareOp::Eq)
        return vNull;
    if (cNull && op == CompareOp::Ne)
        return !vNull;
    if (vNull || cNull)
        return false;
    if (op == CompareOp::Like)
        return like.match(v.toString()).hasMatch();
    bool ok = false;
    const int cmp = compareValues(v, value, ok);
    if (!ok)
        return false;
    switch (op) {
    case CompareOp::Eq: return cmp == 0;
    case CompareOp::Ne: return cmp != 0;
    case CompareOp::Lt: return cmp < 0;
    case CompareOp::Le: return cmp <= 0;
    case CompareOp::Gt: return cmp > 0;
    case CompareOp::Ge: return cmp >= 0;
    case CompareOp::Like: break;
    }
    return false;
}

} // namespace

// Walks rows from `start` by `step`, 1 forward or -1 back, and returns the first that meets every
// test, or -1. With SQL the walk only looks up each rowid among the matches and reads no pages.
int Recordset::findFrom(const Criteria& criteria, int start, int step)
{
    const std::vector<Test> tests = findTests(criteria);
    std::vector<qint64> matches;
    if (m_hasRowid && findInSql(tests, matches)) {
        if (matches.empty())
            return -1;
        for (int row = start; row >= 0 && row < m_rowCount; row += step)
            if (std::binary_search(matches.begin(), matches.end(), m_rowids[size_t(row)]))
                return row;
        return -1;
    }
    // Row by row on the rows as the file holds them now, as SQL would see them.
    if (m_hasRowid) {
        // Kept pages are dropped so each row tested is read fresh.
        m_pages.clear();
        m_hotPage = -1;
    }
    for (int row = start; row >= 0 && row < m_rowCount; row += step) {
        const QVariant* values = rowValues(row);
        // Rows gone from the file are skipped.
        if (!values)
            continue;
        bool all = true;
        for (const Test& t : tests) {
            if (!meets(values[t.col], t.value, t.op, t.like)) {
                all = false;
                break;
            }
        }
        if (all)
            return row;
    }
    return -1;
}

bool Recordset::FindFirst(const Criteria& criteria)
{
    const int row = findFrom(criteria, 0, 1);
    // m_noMatch records the outcome; without a match the position stays where it was.
    m_noMatch = row < 0;
    if (!m_noMatch)
        setAbsolutePosition(row);
    return !m_noMatch;
}

bool Recordset::FindLast(const Criteria& criteria)
{
    const int row = findFrom(criteria, m_rowCount - 1, -1);
    m_noMatch = row < 0;
    if (!m_noMatch)
        setAbsolutePosition(row);
    return !m_noMatch;
}

bool Recordset::FindNext(const Criteria& criteria)
{
    // After a Delete m_pos already names the next row, so the search starts there; from BOF it
    // starts at row 0.
    const int start = m_deleted ? m_pos : m_pos + 1;
    const int row = findFrom(criteria, std::max(start, 0), 1);
    m_noMatch = row < 0;
    if (!m_noMatch)
        setAbsolutePosition(row);
    return !m_noMatch;
}

bool Recordset::FindPrevious(const Criteria& criteria)
{
    // From EOF the search starts at the last row; from BOF the start is below 0 and nothing is
    // found.
    const int start = std::min(m_pos - 1, m_rowCount - 1);
    const int row = findFrom(criteria, start, -1);
    m_noMatch = row < 0;
    if (!m_noMatch)
        setAbsolutePosition(row);
    return !m_noMatch;
}

// ---- bookmarks --------------------------------------------------------------

qint64 Recordset::Bookmark() const
{
    requireCurrent();
    return m_keys[size_t(m_pos)];
}

void Recordset::setBookmark(qint64 bookmark)
{
    // Bookmarks rise with the rows' places: deletes take some out, new rows
    // come last with higher ones.
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), bookmark);
    if (at == m_keys.end() || *at != bookmark)
        throwDbError(dbErrBadBookmark, QStringLiteral("Not a valid bookmark."));
    setAbsolutePosition(int(at - m_keys.begin()));
}

qint64 Recordset::bookmarkAt(int row) const
{
    // Zero for a row outside the set.
    return row >= 0 && row < m_rowCount ? m_keys[size_t(row)] : 0;
}

// ---- fields -----------------------------------------------------------------

QString Recordset::fieldName(int index) const
{
    return index >= 0 && size_t(index) < m_columns.size() ? m_columns[size_t(index)].name : QString();
}

int Recordset::fieldIndex(const QString& name) const
{
    // Case is ignored and brackets stripped, so "[name]" finds column "Name"; with duplicate names
    // the first wins.
    const QString n = unbracket(name);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Recordset::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throwDbError(dbErrItemNotFound, QStringLiteral("Item not found in this collection: '%1'.").arg(name));
    return i;
}

int Recordset::fieldType(int index) const
{
    // Zero means no declared type, the same value findInSql treats as untyped.
    return index >= 0 && size_t(index) < m_columns.size() ? m_columns[size_t(index)].type : 0;
}

QVariant Recordset::value(int index) const
{
    if (index < 0 || size_t(index) >= m_columns.size())
        throwDbError(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
    // During an edit or add, reads come from the buffer, so a field shows what was set before
    // Update.
    if (m_editMode != dbEditNone)
        return m_buffer[size_t(index)];
    return currentValues()[index];
}

QVariant Recordset::value(const QString& name) const { return value(requireField(name)); }

QVariant Recordset::valueAt(int row, int index) const
{
    // Unlike value(), this never throws: an out-of-range row or column, or a row gone from the
    // file, gives an invalid value, and an open edit's buffer is not consulted.
    if (row < 0 || row >= m_rowCount || index < 0 || size_t(index) >= m_columns.size())
        return {};
    const QVariant* values = rowValues(row);
    return values ? values[index] : QVariant();
}

void Recordset::setValue(int index, const QVariant& v)
{
    if (index < 0 || size_t(index) >= m_columns.size())
        throwDbError(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
    if (m_editMode == dbEditNone)
        throwDbError(dbErrNoCurrentUpdate, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const Column& c = m_columns[size_t(index)];
    // Only a column traced to a field of the table may be set.
    if (c.field.isEmpty())
        throwDbError(dbErrReadOnly, QStringLiteral("Field '%1' can't be updated.").arg(c.name));
    // Converted to the column's type now, so the edit check and Update compare and write the
    // stored form.
    m_buffer[size_t(index)] = c.type ? toStorage(v, c.type) : v;
    // Only dirty fields are written by Update and checked against other users' changes.
    m_dirty[size_t(index)] = true;
}

void Recordset::setValue(const QString& name, const QVariant& v) { setValue(requireField(name), v); }

// ---- editing ----------------------------------------------------------------

QVariant Recordset::reserveCounter()
{
    // The next counter value is claimed in the file's own sequence table inside
    // a write transaction, so no other user or recordset can take it; the row
    // itself is written only by Update.
    const QString table = m_tableDef->name;
    Transaction t(*m_db);
    const QVariant seq = m_db->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
    const qint64 maxId =
        m_db->scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(Database::quoteName(table))).toLongLong();
    // The next value passes both the sequence and the highest rowid in use. Example: seq 40 with
    // max rowid 45 gives 46.
    const qint64 next = std::max(seq.toLongLong(), maxId) + 1;
    // A table with no sequence row yet gets one.
    if (seq.isValid())
        m_db->execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {next, table});
    else
        m_db->execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, next});
    t.commit();
    return next <= INT_MAX ? QVariant(int(next)) : QVariant(qlonglong(next));
}

// Starts a new row in the buffer: an open edit is cancelled, fields take their defaults and a
// counter field its reserved value. That value is committed now, so a cancelled add still uses up
// the number. The position stays; Update appends the row at the end.
QVariant Recordset::AddNew()
{
    if (!Updatable())
        throwDbError(dbErrReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
    if (m_editMode != dbEditNone)
        CancelUpdate();
    const size_t n = m_columns.size();
    m_buffer.assign(n, QVariant());
    m_dirty.assign(n, false);
    m_newCounter = QVariant();
    if (m_tableDef->counterIndex >= 0)
        m_newCounter = reserveCounter();
    for (size_t i = 0; i < n; ++i) {
        // Columns not traced to a field stay null.
        const FieldDef* f = m_columns[i].field.isEmpty() ? nullptr : m_tableDef->field(m_columns[i].field);
        if (!f)
            continue;
        if (f->counter)
            m_buffer[i] = m_newCounter;
        else
            m_buffer[i] = f->defaultValue;
    }
    m_editMode = dbEditAdd;
    notify(Change::EditStarted, m_pos);
    return m_newCounter;
}

void Recordset::Edit()
{
    if (!Updatable())
        throwDbError(dbErrReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
    requireCurrent();
    // A row another user deleted takes no edit: whatever was meant for it
    // cannot be saved.
    const QVariant* values = rowValues(m_pos);
    if (!values)
        throwDeletedElsewhere();
    const size_t n = m_columns.size();
    // The buffer starts as the cached row, which compareWithStored later takes as what was read.
    m_buffer.assign(values, values + n);
    m_dirty.assign(n, false);
    m_editMode = dbEditInProgress;
}

void Recordset::CancelUpdate()
{
    if (m_editMode == dbEditNone)
        throwDbError(dbErrNoCurrentUpdate, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    // Only an abandoned add is announced, since views showed a new row; an abandoned edit leaves
    // the cached row as it was.
    const bool wasAdd = m_editMode == dbEditAdd;
    m_editMode = dbEditNone;
    m_buffer.clear();
    m_dirty.clear();
    m_newCounter = QVariant();
    if (wasAdd)
        notify(Change::EditCancelled, m_pos);
}

Recordset::Stored Recordset::compareWithStored() const
{
    // A field another user changed since this set read the row is theirs
    // when this edit changed it too, unless both wrote the same. The cached
    // row is what the edit started from.
    const QVariant* asRead = rowValues(m_pos);
    Statement st = m_db->prepare(m_ownedBaseSql + QStringLiteral(" WHERE %1.rowid = ?").arg(Database::quoteName(m_rowTable)));
    QVariantList keyParams = m_baseParams;
    keyParams << m_rowids[size_t(m_pos)];
    st.bind(keyParams);
    // No row under that rowid, or one whose owner values differ from those recorded for this
    // place, means this set's row is gone.
    if (!st.next() || !ownerHolds(m_pos, ownerOf(st.handle(), int(m_columns.size()) + 1)))
        return Stored::Gone;
    // With no cached row to compare to, no change can be detected, so the row counts as unchanged.
    if (!asRead)
        return Stored::Same;
    const size_t read = std::min(m_columns.size(), size_t(std::max(st.columnCount() - 1, 0)));
    const auto dirty = [this](size_t i) { return i < m_dirty.size() && m_dirty[i]; };
    if (rowsTellByFields()) {
        // Any field this save leaves alone found other than read: another row.
        for (size_t i = 0; i < read; ++i) {
            if (dirty(i) || m_columns[i].field.isEmpty())
                continue;
            if (!sameStored(columnValue(st.handle(), int(i) + 1, m_columns[i].type), asRead[i]))
                return Stored::Gone;
        }
    }
    for (size_t i = 0; i < read; ++i) {
        if (!dirty(i) || m_columns[i].field.isEmpty())
            continue;
        const QVariant stored = columnValue(st.handle(), int(i) + 1, m_columns[i].type);
        // Example: read 5, set 7; a file holding 5 or 7 is Same, one holding 6 is Changed.
        if (!sameStored(stored, asRead[i]) && !sameStored(stored, m_buffer[i]))
            return Stored::Changed;
    }
    return Stored::Same;
}

void Recordset::refuseEdit(Stored stored)
{
    // The edit ends and the row shows as the file holds it now (a deleted
    // one without fields), so the next edit starts from there.
    m_editMode = dbEditNone;
    m_buffer.clear();
    m_dirty.clear();
    refetchRow(m_pos);
    notify(Change::RowChanged, m_pos);
    if (stored == Stored::Gone)
        throwDeletedElsewhere();
    throwChangedElsewhere();
}

// Lets a caller learn before Update whether the open edit would be refused; adds are not checked,
// and a refused edit ends as refuseEdit describes.
void Recordset::CheckUpdate()
{
    if (m_editMode != dbEditInProgress)
        return;
    if (!hasCurrentRow())
        noCurrentRecord();
    const Stored stored = compareWithStored();
    if (stored != Stored::Same)
        refuseEdit(stored);
}

// An add inserts the dirty fields plus the reserved counter and appends the row; an edit writes
// only the dirty fields, and only while the stored row still agrees with the one read.
void Recordset::Update()
{
    if (m_editMode == dbEditNone)
        throwDbError(dbErrNoCurrentUpdate, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const QString table = Database::quoteName(m_table);
    QStringList names;
    QVariantList params;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (!m_dirty[i] || m_columns[i].field.isEmpty())
            continue;
        const FieldDef* f = m_tableDef->field(m_columns[i].field);
        // Counter fields are never written from the buffer; an add's reserved value is put in
        // below.
        if (f && f->counter)
            continue;
        names << Database::quoteName(m_columns[i].field);
        params << m_buffer[i];
    }

    if (m_editMode == dbEditAdd) {
        if (m_newCounter.isValid()) {
            names.prepend(Database::quoteName(m_tableDef->fields[size_t(m_tableDef->counterIndex)].name));
            params.prepend(m_newCounter);
        }
        QString sql;
        // A row with nothing set is inserted with the table's defaults.
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                                        marks.join(QStringLiteral(", ")));
        }
        qint64 rowid = 0;
        QVariantList owner;
        {
            // The insert and the owner read share one transaction, so the owner recorded is the
            // one just written.
            Transaction t(*m_db);
            m_db->execute(sql, params);
            rowid = m_db->lastInsertId();
            if (!m_ownerFields.isEmpty())
                owner = storedOwner(rowid, nullptr);
            t.commit();
        }
        if (!m_ownerFields.isEmpty())
            m_owners.push_back(owner);
        // The new row joins the end of the rows; the current row stays. Its
        // page is read when someone goes there.
        m_rowids.push_back(rowid);
        m_keys.push_back(m_nextKey++);
        ++m_rowCount;
        m_editMode = dbEditNone;
        m_lastModified = m_keys.back();
        notify(Change::RowInserted, m_rowCount - 1);
    } else {
        if (!hasCurrentRow())
            noCurrentRecord();
        // An edit with no dirty field writes nothing and skips the check, but the row is still
        // reread below.
        if (!names.isEmpty()) {
            // The row is checked against the file and written in one
            // transaction, so nothing lands in between.
            Stored stored = Stored::Gone;
            {
                Transaction t(*m_db);
                stored = compareWithStored();
                if (stored == Stored::Same) {
                    QStringList sets;
                    for (const QString& name : std::as_const(names))
                        sets << name + QStringLiteral(" = ?");
                    // The rowid is the last parameter, after the SET values.
                    params << m_rowids[size_t(m_pos)];
                    m_db->execute(
                        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QStringLiteral(", "))),
                        params);
                    // The row's own owner fields may be what was changed.
                    QVariantList owner;
                    if (!m_ownerFields.isEmpty())
                        owner = storedOwner(m_rowids[size_t(m_pos)], nullptr);
                    t.commit();
                    if (!m_ownerFields.isEmpty())
                        m_owners[size_t(m_pos)] = owner;
                }
            }
            // Refused outside the transaction's scope, so it has ended before the row is reread.
            if (stored != Stored::Same)
                refuseEdit(stored);
        }
        m_editMode = dbEditNone;
        // Reread so the cache shows what the file now holds rather than the buffer.
        refetchRow(m_pos);
        // The edited row's bookmark, like the new row's after an add.
        m_lastModified = m_keys[size_t(m_pos)];
        notify(Change::RowChanged, m_pos);
    }
    m_buffer.clear();
    m_dirty.clear();
    m_newCounter = QVariant();
}

// True only when rows are judged as read, the set has owner fields and the table is not one whose
// owner fields name the row; then unchanged fields must also match for the row to count as the
// same.
bool Recordset::rowsTellByFields() const
{
    // A table keyed by a counter never gives a row's place to another; a
    // vehicle is named by its owner fields.
    return m_rowsAsRead && !m_ownerFields.isEmpty() && !OwnerNamesTheRow(m_rowTable);
}

void Recordset::findOwnerFields()
{
    // Keeps, in order, only the owner fields the table really has, and appends ", [table].[field]"
    // for each to m_ownerColumns.
    const QStringList& owners = RowOwnerFields(m_rowTable);
    if (owners.isEmpty())
        return;
    const auto def = m_db->tableDef(m_rowTable);
    for (const QString& field : owners) {
        if (def->fieldIndex(field) < 0)
            continue;
        m_ownerFields << field;
        m_ownerColumns += QStringLiteral(", %1.%2").arg(Database::quoteName(m_rowTable), Database::quoteName(field));
    }
}

QVariantList Recordset::ownerOf(sqlite3_stmt* h, int first) const
{
    QVariantList owner;
    // Owner values are read untyped, starting at result column `first`.
    for (int i = 0; i < m_ownerFields.size(); ++i)
        owner << columnValue(h, first + i, 0);
    return owner;
}

QVariantList Recordset::storedOwner(qint64 rowid, bool* found) const
{
    // SELECT 1 keeps the owner values starting at column 1 and still returns a row when there are
    // no owner fields, so `found` tells a missing row from an empty owner.
    Statement st = m_db->prepare(
        QStringLiteral("SELECT 1%2 FROM %1 WHERE rowid = ?").arg(Database::quoteName(m_rowTable), m_ownerColumns));
    st.bind({rowid});
    const bool there = st.next();
    if (found)
        *found = there;
    return there ? ownerOf(st.handle(), 1) : QVariantList();
}

bool Recordset::ownerHolds(int row, const QVariantList& stored) const
{
    // Without owner fields any stored row holds its place; a row with no recorded owner never
    // does.
    if (m_ownerFields.isEmpty())
        return true;
    return row >= 0 && size_t(row) < m_owners.size() && SameOwner(m_owners[size_t(row)], stored);
}

// Deletes the current row from the file and from the set. In one transaction the row must still
// exist, still have this place's owner and, where rows tell by fields, still match the cached row.
// Afterwards m_pos names the following row and m_deleted marks that there is no current row until
// a move.
void Recordset::Delete()
{
    if (!Updatable())
        throwDbError(dbErrReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
    if (m_editMode != dbEditNone)
        CancelUpdate();
    requireCurrent();
    const qint64 rowid = m_rowids[size_t(m_pos)];
    bool gone = false;
    {
        // Only the row this set shows goes: the place must still hold it.
        Transaction t(*m_db);
        bool found = false;
        const QVariantList owner = storedOwner(rowid, &found);
        gone = !found || !ownerHolds(m_pos, owner) || (rowsTellByFields() && compareWithStored() == Stored::Gone);
        if (!gone) {
            m_db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoteName(m_table)), {rowid});
            t.commit();
        }
    }
    if (gone) {
        // A row already gone is reread as absent and announced before the exception.
        refetchRow(m_pos);
        notify(Change::RowChanged, m_pos);
        throwDeletedElsewhere();
    }
    // Owners, rowids, page slots and bookmarks drop the same index, so the parallel lists stay
    // aligned.
    if (!m_owners.empty())
        m_owners.erase(m_owners.begin() + m_pos);
    m_rowids.erase(m_rowids.begin() + m_pos);
    rowRemoved(m_pos);
    m_keys.erase(m_keys.begin() + m_pos);
    --m_rowCount;
    m_deleted = true;
    notify(Change::RowRemoved, m_pos);
}

} // namespace lm
