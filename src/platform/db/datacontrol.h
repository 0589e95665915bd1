#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace lm {

class BoundControl;
class DbError;

// The data control of a form: a database, a record source (a table name or a
// SELECT with bound parameters), the recordset it opens on Refresh and the
// boxes bound to its fields. Moving off a row whose boxes were changed first
// emits Validate and, unless a handler clears `save`, writes the changes.
class DataControl : public QObject {
    Q_OBJECT
public:
    // Validate actions (why the row is being left).
    enum Action {
        vbDataActionCancel = 0,
        vbDataActionMoveFirst = 1,
        vbDataActionMovePrevious = 2,
        vbDataActionMoveNext = 3,
        vbDataActionMoveLast = 4,
        vbDataActionAddNew = 5,
        vbDataActionUpdate = 6,
        vbDataActionDelete = 7,
        vbDataActionFind = 8,
        vbDataActionBookmark = 9,
        vbDataActionClose = 10,
    };

    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    // The database file; opened (shared) on the next Refresh.
    void setDatabaseName(const QString& path);
    QString DatabaseName() const { return m_databaseName; }
    void setDatabase(DatabasePtr db);
    DatabasePtr database() const { return m_db; }

    void setRecordSource(const QString& source, const QVariantList& params = {});
    QString RecordSource() const { return m_source; }
    QVariantList RecordSourceParams() const { return m_params; }

    // Opens the record source anew, goes to its first row and shows it.
    void Refresh();
    // Null until the first Refresh.
    Recordset* recordset() const { return m_rs.get(); }
    // The rows are a grid's: each known as it was read (Recordset::setRowsAsRead),
    // in every recordset the control opens.
    void setRowsAsRead(bool asRead);
    bool hasCurrentRow() const;
    // The row shown is one another user deleted (Recordset::isDeletedElsewhere).
    bool rowDeletedElsewhere() const;

    // Writes the changed bound boxes into the current row now (also into a row
    // begun with AddNew) and clears their changed flags. Refused because
    // another user deleted the row or changed a field the boxes change
    // (Recordset::Update), it writes nothing and the boxes show the row as
    // stored.
    void UpdateRecord();
    // The same check of the boxes' edits against the stored row, writing
    // nothing; refused, the boxes show the row as stored, otherwise they keep
    // their edits. A row with no edits is checked for being still there.
    void CheckRecord();
    // Shows the stored row again in every bound box; their edits are dropped.
    void UpdateControls();
    // Reads the current row again from the file and shows it in every bound
    // box, their edits dropped.
    void ShowStored();
    // True when any bound box holds an edit not yet written.
    bool anyChanged() const;

    // Navigation through the data control (Validate fires first).
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();
    void moveTo(int row);
    // A new row in the bound boxes; returns its counter value (see Recordset::AddNew).
    QVariant AddNew();

    // Applies a sort kept in settings (" Order By [StkDate] Asc", several
    // fields separated by commas) after checking each field against the
    // list's own columns. Returns false and changes nothing when the text is
    // not such a sort or names a field the list does not have.
    bool applySort(const QString& sortText);

    // Called by bound boxes; a box registers itself when given this data source.
    void addBound(BoundControl* control);
    void removeBound(BoundControl* control);
    const QList<BoundControl*>& boundControls() const { return m_bound; }

signals:
    // The current row changed (also after Refresh).
    void Reposition();
    // The row is about to be left with edits in its boxes; clear *save to drop them.
    void Validate(int action, bool* save);
    // The recordset's rows changed (for grids): see Recordset::Change.
    void rowsChanged(int change, int row);
    // A write of this control's row (its bound boxes, or a grid's cell on
    // its rows) was refused for another user's work: nothing was written and
    // the refused row shows as stored. Sent before the refusal is told, so a
    // screen can show the rest of its record as stored too; a handler reads
    // nothing into the grid that met the refusal while its cell is closing.
    void Refused(int number);

private:
    void openRecordset();
    void saveBeforeLeaving(int action);
    void move(int action, void (Recordset::*step)());
    void onRecordsetChange(Recordset::Change change, int row);
    void showRefusedRow(const DbError& e);

    QString m_databaseName;
    DatabasePtr m_db;
    QString m_source;
    QVariantList m_params;
    std::unique_ptr<Recordset> m_rs;
    QList<BoundControl*> m_bound;
    int m_pendingAction = vbDataActionBookmark;
    bool m_writing = false;
    bool m_rowsAsRead = false;
    bool m_leaving = false;
};

// One row of a save that writes several: its data control and what a notice
// calls it ("the vehicle").
struct SaveRow {
    DataControl* data;
    QString what;
};

// Writes the bound boxes' edits of several data controls' current rows, on
// one file or more, as one save. Each file's write transaction is taken
// first and held to the end, and every row is checked (CheckRecord) before
// any is written: another user's change or deletion refuses the whole save
// with nothing written, and none can land between the rows. The files are
// committed in the order their rows come. Refused, every row's boxes show
// the row as stored, not only the refused one's, so the screen holds no edit
// the notice says was dropped. Should a later file's commit fail,
// its error names the rows saved and those not. Callers name the main file's
// rows first, so two saves never wait on each other's files.
void UpdateRecords(const QList<SaveRow>& rows);

} // namespace lm
