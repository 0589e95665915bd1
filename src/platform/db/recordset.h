#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/database.h"

namespace lm {

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge, Like };

// One condition of a Find: field, operator, value. A value that is Null with
// Eq means "Is Null", with Ne "Is Not Null". Like takes * and ? wildcards.
// Text compares without regard to case.
struct Criterion {
    QString field;
    CompareOp op = CompareOp::Eq;
    QVariant value;

    Criterion(QString f, QVariant v) : field(std::move(f)), value(std::move(v)) {}
    Criterion(QString f, CompareOp o, QVariant v) : field(std::move(f)), op(o), value(std::move(v)) {}
};
// All conditions must hold.
using Criteria = QList<Criterion>;

// The rows of a table or a query, read into memory when opened, with a current
// row, finds, bookmarks and editing. A recordset on a table, or on a SELECT of
// one table without grouping, joins or DISTINCT, can edit; others are read-only.
//
//   Recordset rs(db, "Select * From [DealInfo] Where [Co_Link] = ?", {company});
//   if (rs.FindFirst({{"Deal#", 1044}})) rs.Edit(), rs.setValue("Reserve%", 80), rs.Update();
class Recordset {
public:
    enum EditMode { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };
    // What changed, for whoever shows the rows (a data control, a grid model).
    enum class Change { Reset, RowChanged, RowInserted, RowRemoved, Position, EditStarted, EditCancelled };
    using Observer = std::function<void(Change, int row)>;

    // `source` is a table name (brackets optional) or a SELECT text whose ?
    // marks take `params` in order.
    Recordset(DatabasePtr db, const QString& source, const QVariantList& params = {});
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    DatabasePtr database() const { return m_db; }
    QString source() const { return m_source; }
    // The table edits go to; empty for a read-only recordset.
    QString updateTable() const { return m_table; }
    bool Updatable() const { return !m_table.isEmpty(); }

    // ---- position
    bool isBOF() const;
    bool isEOF() const;
    bool hasCurrentRow() const;
    int RecordCount() const { return m_rowCount; }
    int AbsolutePosition() const; // 0-based, -1 when there is no current row
    void setAbsolutePosition(int row);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    // ---- finds: on a match the row becomes current; otherwise the position stays.
    bool FindFirst(const Criteria& criteria);
    bool FindLast(const Criteria& criteria);
    bool FindNext(const Criteria& criteria);
    bool FindPrevious(const Criteria& criteria);
    bool NoMatch() const { return m_noMatch; }

    // ---- bookmarks: stable names of rows for this recordset's life.
    qint64 Bookmark() const;
    void setBookmark(qint64 bookmark);
    qint64 LastModified() const { return m_lastModified; }

    // ---- fields of the current row (or of the row being edited)
    int fieldCount() const { return int(m_columns.size()); }
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const; // case-insensitive, brackets allowed; -1 when absent
    int fieldType(int index) const;
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    void setValue(int index, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);
    bool isNull(const QString& name) const { return value(name).isNull(); }

    // Any row by position (for grids), without moving.
    QVariant valueAt(int row, int index) const;
    qint64 bookmarkAt(int row) const;

    // ---- editing
    // Starts a new row with the fields' defaults and returns its counter value
    // at once (Null when the table has no counter). The value is reserved: a
    // cancelled new row leaves a gap in the numbers, never a blank row.
    QVariant AddNew();
    void Edit();
    // Writes the new or edited row; the row keeps its position (a new row is
    // appended), LastModified names it.
    void Update();
    void CancelUpdate();
    // Deletes the current row; there is no current row until the next move.
    void Delete();
    int EditMode() const { return m_editMode; }

    // Reads the rows again (same source and parameters) and goes to the first.
    void Requery();
    void setObserver(Observer observer) { m_observer = std::move(observer); }
    // Called before the current row changes (moves, finds that hit, bookmarks,
    // Requery), while the old row is still current: a data control saves its
    // bound boxes' edits there.
    void setMoveGuard(std::function<void()> guard) { m_moveGuard = std::move(guard); }

private:
    struct Column {
        QString name;
        QString field; // the field of the update table, empty for an expression
        int type = 0;
    };

    void load();
    void notify(Change change, int row);
    void requireCurrent() const;
    int requireField(const QString& name) const;
    void leaveEdit();
    QVariant reserveCounter();
    void refetchRow(int row, qint64 rowid);
    int findFrom(const Criteria& criteria, int start, int step) const;

    DatabasePtr m_db;
    QString m_source;
    QVariantList m_params;
    QString m_selectSql;   // what load() runs; the first column is the rowid when editable
    QString m_refetchSql;  // one row by rowid, same columns
    QString m_table;       // update table
    std::shared_ptr<const TableDef> m_tableDef;
    bool m_hasRowid = false;

    std::vector<Column> m_columns;
    std::vector<QVariant> m_values; // row-major, m_columns.size() per row
    std::vector<qint64> m_rowids;
    std::vector<qint64> m_keys;     // bookmarks
    int m_rowCount = 0;
    qint64 m_nextKey = 1;

    int m_pos = -1;
    bool m_deleted = false;
    bool m_noMatch = false;
    qint64 m_lastModified = 0;

    int m_editMode = dbEditNone;
    std::vector<QVariant> m_buffer;
    std::vector<bool> m_dirty;
    QVariant m_newCounter;

    void beforeMove();

    Observer m_observer;
    std::function<void()> m_moveGuard;
    bool m_inGuard = false;
};

} // namespace lm
