#include "platform/db/recordset.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace lm {

namespace {

QString unbracket(const QString& name)
{
    if (name.size() >= 2 && name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))
        return name.mid(1, name.size() - 2);
    return name;
}

[[noreturn]] void noCurrentRecord() { throwDbError(dbErrNoCurrentRecord, QStringLiteral("No current record.")); }

// Jet-style Like: * any run, ? one character, # one digit; whole text, no case.
QRegularExpression likePattern(const QString& pattern)
{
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
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// <0, 0, >0; `ok` false when the two cannot be compared.
int compareValues(const QVariant& a, const QVariant& b, bool& ok)
{
    ok = true;
    const int ta = a.metaType().id(), tb = b.metaType().id();
    const auto isDate = [](int t) { return t == QMetaType::QDate || t == QMetaType::QDateTime; };
    if (isDate(ta) || isDate(tb)) {
        const QDateTime da = ta == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime db = tb == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        if (!da.isValid() || !db.isValid()) {
            ok = false;
            return 0;
        }
        return da < db ? -1 : (db < da ? 1 : 0);
    }
    if (ta == QMetaType::QString || tb == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (!okA || !okB) {
        ok = false;
        return 0;
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

Recordset::Recordset(DatabasePtr db, const QString& source, const QVariantList& params)
    : m_db(std::move(db)), m_source(source), m_params(params)
{
    if (!m_db)
        throwDbError(dbErrClosed, QStringLiteral("Object invalid or no longer set."));
    const QString trimmed = source.trimmed();
    static const QRegularExpression selectStart(QStringLiteral("^SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!selectStart.match(trimmed).hasMatch()) {
        // A bare table name.
        m_table = unbracket(trimmed);
        if (!m_db->tableExists(m_table))
            throwDbError(dbErrNoSuchTable, QStringLiteral("Cannot find the input table or query '%1'.").arg(m_table));
        const QString t = Database::quoteName(m_table);
        m_selectSql = QStringLiteral("SELECT rowid AS [__lm_rowid], * FROM %1").arg(t);
        m_refetchSql = QStringLiteral("SELECT rowid AS [__lm_rowid], * FROM %1 WHERE rowid = ?").arg(t);
        m_hasRowid = true;
    } else {
        // A SELECT of one table, with at most a WHERE and an ORDER BY after it,
        // can edit that table's rows: the rowid is added in front of its columns.
        static const QRegularExpression simple(
            QStringLiteral("^SELECT\\s+(?!DISTINCT\\b|ALL\\b)(.+?)\\s+FROM\\s+(\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)"
                           "(\\s+(?:WHERE|ORDER)\\b.*)?\\s*;?\\s*$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression grouping(QStringLiteral("\\b(GROUP\\s+BY|UNION|HAVING|INTERSECT|EXCEPT)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto m = simple.match(trimmed);
        if (m.hasMatch() && !grouping.match(m.captured(3)).hasMatch() && m_db->tableExists(unbracket(m.captured(2)))) {
            m_table = unbracket(m.captured(2));
            const QString t = Database::quoteName(m_table);
            const QString list = m.captured(1);
            m_selectSql = QStringLiteral("SELECT %1.rowid AS [__lm_rowid], %2 FROM %1%3").arg(t, list, m.captured(3));
            m_refetchSql = QStringLiteral("SELECT %1.rowid AS [__lm_rowid], %2 FROM %1 WHERE %1.rowid = ?").arg(t, list);
            m_hasRowid = true;
        } else {
            m_selectSql = trimmed;
        }
    }
    if (m_hasRowid)
        m_tableDef = m_db->tableDef(m_table);
    load();
}

Recordset::~Recordset() = default;

void Recordset::load()
{
    Statement st = m_db->prepare(m_selectSql);
    st.bind(m_params);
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
            const char* table = sqlite3_column_table_name(h, i + first);
            const char* origin = sqlite3_column_origin_name(h, i + first);
            if (table && origin && QString::fromUtf8(table).compare(m_table, Qt::CaseInsensitive) == 0) {
                c.field = QString::fromUtf8(origin);
                anyField = true;
            }
        }
    }
    if (m_hasRowid && !anyField) {
        m_table.clear();
        m_tableDef.reset();
    }

    m_values.clear();
    m_rowids.clear();
    m_keys.clear();
    std::vector<int> types(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        types[size_t(i)] = m_columns[size_t(i)].type;
    while (st.next()) {
        if (m_hasRowid)
            m_rowids.push_back(sqlite3_column_int64(h, 0));
        for (int i = 0; i < n; ++i)
            m_values.push_back(columnValue(h, i + first, types[size_t(i)]));
        m_keys.push_back(m_nextKey++);
    }
    m_rowCount = int(m_keys.size());
    m_pos = m_rowCount > 0 ? 0 : -1;
    m_deleted = false;
    m_editMode = dbEditNone;
    m_noMatch = false;
    notify(Change::Reset, -1);
}

void Recordset::Requery()
{
    beforeMove();
    load();
}

void Recordset::beforeMove()
{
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
    if (m_observer)
        m_observer(change, row);
}

// ---- position ---------------------------------------------------------------

bool Recordset::isBOF() const { return m_rowCount == 0 || m_pos < 0; }
bool Recordset::isEOF() const { return m_rowCount == 0 || m_pos >= m_rowCount; }
bool Recordset::hasCurrentRow() const { return !m_deleted && m_pos >= 0 && m_pos < m_rowCount; }
int Recordset::AbsolutePosition() const { return hasCurrentRow() ? m_pos : -1; }

void Recordset::requireCurrent() const
{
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
    if (m_pos > m_rowCount)
        m_pos = m_rowCount;
    notify(Change::Position, m_pos);
}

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

int Recordset::findFrom(const Criteria& criteria, int start, int step) const
{
    struct Test {
        int col;
        CompareOp op;
        QVariant value;
        QRegularExpression like;
    };
    std::vector<Test> tests;
    for (const Criterion& c : criteria) {
        Test t{requireField(c.field), c.op, {}, {}};
        const int type = m_columns[size_t(t.col)].type;
        t.value = type ? toStorage(c.value, type) : c.value;
        if (c.op == CompareOp::Like)
            t.like = likePattern(c.value.toString());
        tests.push_back(std::move(t));
    }
    const size_t n = m_columns.size();
    for (int row = start; row >= 0 && row < m_rowCount; row += step) {
        bool all = true;
        for (const Test& t : tests) {
            const QVariant& v = m_values[size_t(row) * n + size_t(t.col)];
            const bool vNull = !v.isValid() || v.isNull();
            const bool cNull = !t.value.isValid() || t.value.isNull();
            bool match = false;
            if (cNull && t.op == CompareOp::Eq)
                match = vNull;
            else if (cNull && t.op == CompareOp::Ne)
                match = !vNull;
            else if (vNull || cNull)
                match = false;
            else if (t.op == CompareOp::Like)
                match = t.like.match(v.toString()).hasMatch();
            else {
                bool ok = false;
                const int cmp = compareValues(v, t.value, ok);
                if (ok) {
                    switch (t.op) {
                    case CompareOp::Eq: match = cmp == 0; break;
                    case CompareOp::Ne: match = cmp != 0; break;
                    case CompareOp::Lt: match = cmp < 0; break;
                    case CompareOp::Le: match = cmp <= 0; break;
                    case CompareOp::Gt: match = cmp > 0; break;
                    case CompareOp::Ge: match = cmp >= 0; break;
                    case CompareOp::Like: break;
                    }
                }
            }
            if (!match) {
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
    const int start = m_deleted ? m_pos : m_pos + 1;
    const int row = findFrom(criteria, std::max(start, 0), 1);
    m_noMatch = row < 0;
    if (!m_noMatch)
        setAbsolutePosition(row);
    return !m_noMatch;
}

bool Recordset::FindPrevious(const Criteria& criteria)
{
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
    for (int i = 0; i < m_rowCount; ++i) {
        if (m_keys[size_t(i)] == bookmark) {
            setAbsolutePosition(i);
            return;
        }
    }
    throwDbError(dbErrBadBookmark, QStringLiteral("Not a valid bookmark."));
}

qint64 Recordset::bookmarkAt(int row) const
{
    return row >= 0 && row < m_rowCount ? m_keys[size_t(row)] : 0;
}

// ---- fields -----------------------------------------------------------------

QString Recordset::fieldName(int index) const
{
    return index >= 0 && size_t(index) < m_columns.size() ? m_columns[size_t(index)].name : QString();
}

int Recordset::fieldIndex(const QString& name) const
{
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
    return index >= 0 && size_t(index) < m_columns.size() ? m_columns[size_t(index)].type : 0;
}

QVariant Recordset::value(int index) const
{
    if (index < 0 || size_t(index) >= m_columns.size())
        throwDbError(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
    if (m_editMode != dbEditNone)
        return m_buffer[size_t(index)];
    requireCurrent();
    return m_values[size_t(m_pos) * m_columns.size() + size_t(index)];
}

QVariant Recordset::value(const QString& name) const { return value(requireField(name)); }

QVariant Recordset::valueAt(int row, int index) const
{
    if (row < 0 || row >= m_rowCount || index < 0 || size_t(index) >= m_columns.size())
        return {};
    return m_values[size_t(row) * m_columns.size() + size_t(index)];
}

void Recordset::setValue(int index, const QVariant& v)
{
    if (index < 0 || size_t(index) >= m_columns.size())
        throwDbError(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
    if (m_editMode == dbEditNone)
        throwDbError(dbErrNoCurrentUpdate, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const Column& c = m_columns[size_t(index)];
    if (c.field.isEmpty())
        throwDbError(dbErrReadOnly, QStringLiteral("Field '%1' can't be updated.").arg(c.name));
    m_buffer[size_t(index)] = c.type ? toStorage(v, c.type) : v;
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
    const qint64 next = std::max(seq.toLongLong(), maxId) + 1;
    if (seq.isValid())
        m_db->execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {next, table});
    else
        m_db->execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, next});
    t.commit();
    return next <= INT_MAX ? QVariant(int(next)) : QVariant(qlonglong(next));
}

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
        const FieldDef* f = m_columns[i].field.isEmpty() ? nullptr : m_tableDef->field(m_columns[i].field);
        if (!f)
            continue;
        if (f->autoIncrement)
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
    const size_t n = m_columns.size();
    m_buffer.assign(m_values.begin() + std::ptrdiff_t(size_t(m_pos) * n),
                    m_values.begin() + std::ptrdiff_t(size_t(m_pos + 1) * n));
    m_dirty.assign(n, false);
    m_editMode = dbEditInProgress;
}

void Recordset::CancelUpdate()
{
    if (m_editMode == dbEditNone)
        throwDbError(dbErrNoCurrentUpdate, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const bool wasAdd = m_editMode == dbEditAdd;
    m_editMode = dbEditNone;
    m_buffer.clear();
    m_dirty.clear();
    m_newCounter = QVariant();
    if (wasAdd)
        notify(Change::EditCancelled, m_pos);
}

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
        if (f && f->autoIncrement)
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
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                                        marks.join(QStringLiteral(", ")));
        }
        m_db->execute(sql, params);
        const qint64 rowid = m_db->lastInsertId();
        // The new row joins the end of the rows; the current row stays.
        const size_t n = m_columns.size();
        m_values.resize(m_values.size() + n);
        m_rowids.push_back(rowid);
        m_keys.push_back(m_nextKey++);
        ++m_rowCount;
        m_editMode = dbEditNone;
        refetchRow(m_rowCount - 1, rowid);
        m_lastModified = m_keys.back();
        notify(Change::RowInserted, m_rowCount - 1);
    } else {
        if (!hasCurrentRow())
            noCurrentRecord();
        const qint64 rowid = m_rowids[size_t(m_pos)];
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& name : std::as_const(names))
                sets << name + QStringLiteral(" = ?");
            params << rowid;
            const int changed = m_db->execute(
                QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QStringLiteral(", "))), params);
            if (changed == 0)
                throwDbError(dbErrRecordDeleted, QStringLiteral("Record is deleted."));
        }
        m_editMode = dbEditNone;
        refetchRow(m_pos, rowid);
        m_lastModified = m_keys[size_t(m_pos)];
        notify(Change::RowChanged, m_pos);
    }
    m_buffer.clear();
    m_dirty.clear();
    m_newCounter = QVariant();
}

void Recordset::refetchRow(int row, qint64 rowid)
{
    Statement st = m_db->prepare(m_refetchSql);
    st.bind({rowid});
    const size_t n = m_columns.size();
    if (!st.next())
        return;
    for (size_t i = 0; i < n; ++i)
        m_values[size_t(row) * n + i] = columnValue(st.handle(), int(i) + 1, m_columns[i].type);
}

void Recordset::Delete()
{
    if (!Updatable())
        throwDbError(dbErrReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
    if (m_editMode != dbEditNone)
        CancelUpdate();
    requireCurrent();
    const qint64 rowid = m_rowids[size_t(m_pos)];
    m_db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoteName(m_table)), {rowid});
    const size_t n = m_columns.size();
    const auto first = m_values.begin() + std::ptrdiff_t(size_t(m_pos) * n);
    m_values.erase(first, first + std::ptrdiff_t(n));
    m_rowids.erase(m_rowids.begin() + m_pos);
    m_keys.erase(m_keys.begin() + m_pos);
    --m_rowCount;
    m_deleted = true;
    notify(Change::RowRemoved, m_pos);
}

} // namespace lm
