#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/database.h"

struct sqlite3_stmt;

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

// The rows of a table or a query, with a current row, finds, bookmarks and
// editing. A recordset on a table, or on a SELECT of one table without
// grouping, joins or DISTINCT, can edit; others are read-only.
//
// Rows are read only when someone reads them. A set on one table reads the
// keys (rowids) of its rows in the source's order when it opens, and their
// fields a page at a time, a few pages kept; other queries are read whole when
// opened. So a set on one table is a set of rows, fixed when it opens:
// - RecordCount is the number of rows in the set, whole at once: the same
//   before and after MoveLast. Rows this set adds or deletes count at once;
//   rows other users add join only on Requery.
// - A row shows its fields as the file holds them when its page is read: a
//   change by another user shows once the page is read again, a row another
//   user deleted keeps its place and raises 3167 when its fields are read,
//   as a row this set deleted does, and 3168 when it is edited or saved.
// - A source without ORDER BY gives its rows in the table's own order.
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
    // The current row is one another user deleted, as far as this set has
    // read it (its page, or a save that met it gone).
    bool isDeletedElsewhere() const;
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

    // ---- bookmarks: names of the rows, good until the next Requery (3159 after it).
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
    // Starts an edit of the current row; a row another user deleted raises
    // dbErrDeletedElsewhere.
    void Edit();
    // Writes the new or edited row; the row keeps its position (a new row is
    // appended), LastModified names it. An edited row is checked against the
    // file first, in the same transaction: when another user deleted it
    // (dbErrDeletedElsewhere), or changed a field this edit changes to
    // another value since the set read the row (dbErrChangedElsewhere),
    // nothing is written, the edit ends and the row shows as stored.
    void Update();
    // The same check without writing: refused, the edit ends as Update's
    // does; otherwise it goes on. A new row has nothing to check.
    void CheckUpdate();
    void CancelUpdate();
    // Deletes the current row; there is no current row until the next move.
    // A row another user deleted, or whose place now holds another owner's
    // row (RowOwnerFields), is not deleted: dbErrDeletedElsewhere.
    void Delete();
    int EditMode() const { return m_editMode; }
    // A grid's rows: the set knows each row as it read it, every field, not
    // by its place and owner alone. At a save or a delete, a place whose row
    // differs from what the set read in a field the save does not write holds
    // another row (the row deleted, its place given to the next new row of
    // the same owner): dbErrDeletedElsewhere. Off, another user's change of
    // a field this save leaves alone stays and the save goes on, as a record
    // editor's does. Only rows whose place another of the same owner may take
    // are known so (RowOwnerFields, OwnerNamesTheRow).
    void setRowsAsRead(bool asRead) { m_rowsAsRead = asRead; }
    bool rowsAsRead() const { return m_rowsAsRead; }

    // Reads the current row again as the file holds it now (one another
    // user deleted shows as such); nothing while an edit is under way.
    void RereadCurrent();
    // Reads the rows again (same source and parameters) and goes to the first;
    // bookmarks taken before are no longer valid.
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
    // Consecutive rows of the set, from its `first` row on.
    struct Page {
        int first = 0;
        int count = 0;
        std::vector<QVariant> values; // row-major, one per column
        std::vector<char> present;    // 0 for a row no longer in the file
        quint64 used = 0;
    };
    struct Test;
    // The row being edited as the file holds it now.
    enum class Stored { Same, Changed, Gone };
    struct FindCache {
        QString sql;
        QVariantList params;
        qint64 changes = -1;
        qint64 dataVersion = -1;
        std::vector<qint64> rowids; // sorted
    };

    void load();
    void readColumns(Statement& st);
    void readAll();
    void notify(Change change, int row);
    void requireCurrent() const;
    int requireField(const QString& name) const;
    void leaveEdit();
    QVariant reserveCounter();
    // The fields of a row; null when the file no longer has it.
    const QVariant* rowValues(int row) const;
    const QVariant* currentValues() const;
    void fetchPage(Page& page, int first) const;
    void refetchRow(int row);
    Stored compareWithStored() const;
    [[noreturn]] void refuseEdit(Stored stored);
    void rowRemoved(int row);
    // The owner values of the row at `rowid` as the file holds them now;
    // empty when it holds none there.
    QVariantList storedOwner(qint64 rowid, bool* found) const;
    // The owner fields read by a statement from column `first` on.
    QVariantList ownerOf(sqlite3_stmt* h, int first) const;
    void findOwnerFields();
    bool ownerHolds(int row, const QVariantList& stored) const;
    // Rows known as read (setRowsAsRead) where their owner does not name them.
    bool rowsTellByFields() const;
    std::vector<Test> findTests(const Criteria& criteria) const;
    bool findInSql(const std::vector<Test>& tests, std::vector<qint64>& rowids);
    int findFrom(const Criteria& criteria, int start, int step);

    DatabasePtr m_db;
    QString m_source;
    QVariantList m_params;
    QString m_selectSql;   // the source; the first column is the rowid when it has one
    QString m_keySql;      // the rowids of the set, in its order
    QString m_baseSql;     // every row of the table with the set's columns, rowid first
    QString m_ownedBaseSql; // the same with the owner fields after the set's columns
    QVariantList m_baseParams; // the marks of the column list, the first of m_params
    QString m_table;       // update table
    QString m_rowTable;    // the table rows are read from by rowid, also when read-only
    std::shared_ptr<const TableDef> m_tableDef;
    bool m_hasRowid = false; // rows are read in pages by rowid
    // The fields telling whose a row is (RowOwnerFields), the values each row
    // of the set had for them when its place was read, and the SQL text that
    // reads them after the set's own columns.
    QStringList m_ownerFields;
    std::vector<QVariantList> m_owners;
    QString m_ownerColumns;

    std::vector<Column> m_columns;
    std::vector<qint64> m_rowids;  // the set's keys, when it has them
    std::vector<qint64> m_keys;    // bookmarks, rising
    int m_rowCount = 0;
    qint64 m_nextKey = 1;
    mutable std::vector<Page> m_pages;
    mutable int m_hotPage = -1;
    mutable quint64 m_useClock = 0;
    FindCache m_findCache;

    int m_pos = -1;
    bool m_deleted = false;
    bool m_noMatch = false;
    qint64 m_lastModified = 0;

    int m_editMode = dbEditNone;
    bool m_rowsAsRead = false;
    std::vector<QVariant> m_buffer;
    std::vector<bool> m_dirty;
    QVariant m_newCounter;

    void beforeMove();

    Observer m_observer;
    std::function<void()> m_moveGuard;
    bool m_inGuard = false;
};

// Where the SELECT text's own sort begins: its ORDER BY outside quotes,
// brackets and parentheses; -1 when it has none.
int sortClauseStart(const QString& sql);

} // namespace lm
