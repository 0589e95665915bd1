#include "platform/db/datacontrol.h"
#include "platform/db/boundcontrol.h"
#include "platform/db/dberror.h"
#include "platform/db/rollbackwatch.h"
#include "platform/db/storecheck.h"

#include <QRegularExpression>

namespace lm {

namespace {

// Set on a data control whose last write was rolled back with the save it
// was part of.
const char kUndone[] = "lmWriteUndone";

// The row held is the one a rolled-back write left: the file has the row as
// before it, and the check before the next write compares with that.
void readAgainIfUndone(DataControl& data, Recordset& rs)
{
    if (!data.property(kUndone).toBool())
        return;
    data.setProperty(kUndone, QVariant());
    rs.RereadCurrent();
}

// Holds a member at a value for a scope, also when an error leaves it.
template <typename T> class ScopedValue {
public:
    ScopedValue(T& slot, T value) : m_slot(slot), m_old(slot) { m_slot = value; }
    ~ScopedValue() { m_slot = m_old; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_slot;
    T m_old;
};

} // namespace

DataControl::DataControl(QObject* parent) : QObject(parent) {}

DataControl::~DataControl()
{
    // The boxes keep a guarded pointer to us; nothing to undo on their side.
    if (m_rs) {
        m_rs->setMoveGuard({});
        m_rs->setObserver({});
    }
}

void DataControl::setDatabaseName(const QString& path)
{
    m_databaseName = path;
    m_db.reset();
}

void DataControl::setDatabase(DatabasePtr db)
{
    m_db = std::move(db);
    m_databaseName = m_db ? m_db->path() : QString();
}

void DataControl::setRecordSource(const QString& source, const QVariantList& params)
{
    m_source = source;
    m_params = params;
}

bool DataControl::hasCurrentRow() const
{
    return m_rs && (m_rs->hasCurrentRow() || m_rs->EditMode() == Recordset::dbEditAdd);
}

bool DataControl::rowDeletedElsewhere() const
{
    return m_rs && m_rs->EditMode() != Recordset::dbEditAdd && m_rs->isDeletedElsewhere();
}

void DataControl::openRecordset()
{
    if (!m_db || !m_db->isOpen())
        m_db = Database::open(m_databaseName);
    auto rs = std::make_unique<Recordset>(m_db, m_source, m_params);
    if (m_rs) {
        m_rs->setMoveGuard({});
        m_rs->setObserver({});
    }
    m_rs = std::move(rs);
    m_rs->setRowsAsRead(m_rowsAsRead);
    m_rs->setMoveGuard([this] { saveBeforeLeaving(m_pendingAction); });
    m_rs->setObserver([this](Recordset::Change change, int row) { onRecordsetChange(change, row); });
}

void DataControl::setRowsAsRead(bool asRead)
{
    m_rowsAsRead = asRead;
    if (m_rs)
        m_rs->setRowsAsRead(asRead);
}

void DataControl::Refresh()
{
    if (hasCurrentRow()) // a row being added counts, also in an empty list
        saveBeforeLeaving(vbDataActionClose);
    openRecordset();
    emit rowsChanged(int(Recordset::Change::Reset), -1);
    UpdateControls();
    emit Reposition();
}

void DataControl::onRecordsetChange(Recordset::Change change, int row)
{
    switch (change) {
    case Recordset::Change::Position:
    case Recordset::Change::Reset:
        if (!m_writing) {
            UpdateControls();
            emit Reposition();
        }
        break;
    case Recordset::Change::RowChanged:
    case Recordset::Change::RowInserted:
    case Recordset::Change::EditStarted:
    case Recordset::Change::EditCancelled:
        if (!m_writing)
            UpdateControls();
        break;
    case Recordset::Change::RowRemoved:
        if (!m_writing)
            UpdateControls();
        break;
    }
    emit rowsChanged(int(change), row);
}

bool DataControl::anyChanged() const
{
    for (BoundControl* c : m_bound)
        if (c->DataChanged())
            return true;
    return false;
}

void DataControl::saveBeforeLeaving(int action)
{
    if (m_writing || !hasCurrentRow() || !anyChanged())
        return;
    bool save = true;
    emit Validate(action, &save);
    if (save) {
        // What a box cannot store (a typed date the row cannot take) is told
        // by the box, and the move refused with the typing kept, rather than
        // the write failing.
        for (BoundControl* c : m_bound)
            if (c->DataChanged() && !MayStore(dynamic_cast<QObject*>(c)))
                throwDbError(dbErrCancelled, QStringLiteral("This action was cancelled by an associated object."));
        // The move that asked goes on from where it started.
        ScopedValue leaving(m_leaving, true);
        UpdateRecord();
    } else {
        for (BoundControl* c : m_bound)
            c->setDataChanged(false);
    }
}

void DataControl::UpdateRecord()
{
    if (!m_rs)
        throwDbError(dbErrNoCurrentRecord, QStringLiteral("No current record."));
    const bool adding = m_rs->EditMode() == Recordset::dbEditAdd;
    if (!adding && !m_rs->hasCurrentRow())
        throwDbError(dbErrNoCurrentRecord, QStringLiteral("No current record."));

    QList<BoundControl*> changed;
    for (BoundControl* c : m_bound)
        if (c->DataChanged() && !c->DataField().isEmpty())
            changed << c;
    // Nothing to write unless a box changed or the code began an edit itself.
    if (changed.isEmpty() && m_rs->EditMode() == Recordset::dbEditNone)
        return;

    {
        ScopedValue writing(m_writing, true);
        try {
            if (m_rs->EditMode() == Recordset::dbEditNone) {
                readAgainIfUndone(*this, *m_rs);
                m_rs->Edit();
            }
            for (BoundControl* c : std::as_const(changed))
                m_rs->setValue(c->DataField(), c->boundValue());
            m_rs->Update();
        } catch (const DbError& e) {
            showRefusedRow(e);
            throw;
        }
        // A new row becomes the current one, as the form goes on showing it.
        if (adding && !m_leaving)
            m_rs->setBookmark(m_rs->LastModified());
    }
    // Written inside a save that may still fail: should it roll back, the
    // boxes are edits again and the row is read as stored before the next
    // write, so that write puts them in.
    if (const DatabasePtr db = m_rs->database(); !adding && db && db->inTransaction()) {
        OnRollback(*db, [self = QPointer<DataControl>(this), changed] {
            if (!self)
                return;
            self->setProperty(kUndone, true);
            for (BoundControl* c : changed)
                if (self->m_bound.contains(c))
                    c->setDataChanged(true);
        });
    }
    UpdateControls();
    if (adding && !m_leaving)
        emit Reposition();
}

void DataControl::showRefusedRow(const DbError& e)
{
    // The boxes show the row as another user left it (a deleted one empty),
    // so the next save starts from there rather than meeting the same
    // refusal, and a close after it has nothing left to write.
    if (IsRefusedForOthers(e.number())) {
        UpdateControls();
        emit Refused(e.number());
    }
}

void DataControl::CheckRecord()
{
    if (!m_rs || !m_rs->hasCurrentRow() || m_rs->EditMode() == Recordset::dbEditAdd)
        return;
    const bool began = m_rs->EditMode() == Recordset::dbEditNone;
    // A row known to be gone, with nothing for it, has nothing to check:
    // the save that found it gone has told so.
    if (began && !anyChanged() && m_rs->isDeletedElsewhere())
        return;
    ScopedValue writing(m_writing, true);
    try {
        if (began) {
            readAgainIfUndone(*this, *m_rs);
            m_rs->Edit();
        }
        for (BoundControl* c : std::as_const(m_bound))
            if (c->DataChanged() && !c->DataField().isEmpty())
                m_rs->setValue(c->DataField(), c->boundValue());
        m_rs->CheckUpdate();
    } catch (const DbError& e) {
        if (began && m_rs->EditMode() != Recordset::dbEditNone)
            m_rs->CancelUpdate();
        showRefusedRow(e);
        throw;
    }
    // The boxes keep their edits for the write.
    if (began)
        m_rs->CancelUpdate();
}

void UpdateRecords(const QList<SaveRow>& rows)
{
    // Each file's write transaction, in the order the rows name the files.
    QList<Database*> files;
    for (const SaveRow& row : rows)
        if (row.data->database() && row.data->hasCurrentRow() && !files.contains(row.data->database().get()))
            files << row.data->database().get();
    std::vector<std::unique_ptr<Transaction>> held;
    for (Database* file : std::as_const(files))
        held.push_back(std::make_unique<Transaction>(*file));
    try {
        for (const SaveRow& row : rows)
            row.data->CheckRecord();
    } catch (const DbError& e) {
        if (IsRefusedForOthers(e.number()))
            for (const SaveRow& row : rows)
                row.data->ShowStored();
        throw;
    }
    for (const SaveRow& row : rows)
        if (row.data->hasCurrentRow())
            row.data->UpdateRecord();
    for (size_t i = 0; i < held.size(); ++i) {
        try {
            held[i]->commit();
        } catch (const DbError& e) {
            if (i == 0)
                throw;
            // The files before this one keep what was written to them.
            QStringList saved, lost;
            for (const SaveRow& row : rows) {
                const qsizetype file = files.indexOf(row.data->database().get());
                if (file >= 0)
                    (size_t(file) < i ? saved : lost) << row.what;
            }
            DbError told(e.number(), QStringLiteral("Saved: %1. Not saved: %2.\r\r%3")
                                         .arg(saved.join(QStringLiteral(", ")), lost.join(QStringLiteral(", ")),
                                              e.description()));
            if (e.duringWrite())
                told.markDuringWrite();
            throw told;
        }
    }
}

void DataControl::ShowStored()
{
    if (m_rs && m_rs->EditMode() == Recordset::dbEditNone)
        m_rs->RereadCurrent();
    UpdateControls();
}

void DataControl::UpdateControls()
{
    const bool row = hasCurrentRow();
    for (BoundControl* c : m_bound) {
        QVariant v;
        if (row && !c->DataField().isEmpty()) {
            // A row another user deleted shows empty boxes; editing it is refused.
            const int i = m_rs->fieldIndex(c->DataField());
            if (i >= 0)
                v = m_rs->EditMode() != Recordset::dbEditNone ? m_rs->value(i)
                                                              : m_rs->valueAt(m_rs->AbsolutePosition(), i);
        }
        c->load(v);
    }
}

void DataControl::move(int action, void (Recordset::*step)())
{
    if (!m_rs)
        throwDbError(dbErrNoCurrentRecord, QStringLiteral("No current record."));
    ScopedValue why(m_pendingAction, action);
    (m_rs.get()->*step)();
}

void DataControl::MoveFirst() { move(vbDataActionMoveFirst, &Recordset::MoveFirst); }
void DataControl::MovePrevious() { move(vbDataActionMovePrevious, &Recordset::MovePrevious); }
void DataControl::MoveNext() { move(vbDataActionMoveNext, &Recordset::MoveNext); }
void DataControl::MoveLast() { move(vbDataActionMoveLast, &Recordset::MoveLast); }

void DataControl::moveTo(int row)
{
    if (m_rs && m_rs->AbsolutePosition() != row)
        m_rs->setAbsolutePosition(row);
}

QVariant DataControl::AddNew()
{
    if (!m_rs)
        throwDbError(dbErrNoCurrentRecord, QStringLiteral("No current record."));
    saveBeforeLeaving(vbDataActionAddNew);
    return m_rs->AddNew();
}

bool DataControl::applySort(const QString& sortText)
{
    static const QRegularExpression sortRx(QStringLiteral("^\\s*ORDER\\s+BY\\s+(.+?)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression termRx(QStringLiteral("^\\s*(\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_#$%]*)\\s*(ASC|DESC)?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = sortRx.match(sortText);
    if (!m.hasMatch())
        return false;
    if (!m_rs) {
        try {
            openRecordset();
        } catch (const DbError& e) {
            // A sort the list cannot take is refused; a damaged file is no
            // refusal of the sort, and goes up to be asked about.
            if (e.number() == dbErrDamaged)
                throw;
            return false;
        }
    }
    // Each field must be one of the list's own columns; the text that goes
    // into SQL is rebuilt from those columns' names, never copied.
    QStringList terms;
    for (const QString& part : m.captured(1).split(QLatin1Char(','))) {
        const auto t = termRx.match(part);
        if (!t.hasMatch())
            return false;
        const int col = m_rs->fieldIndex(t.captured(1));
        if (col < 0)
            return false;
        const bool desc = t.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        terms << Database::quoteName(m_rs->fieldName(col)) + (desc ? QStringLiteral(" Desc") : QStringLiteral(" Asc"));
    }
    // The record source without its sort part, as a full SELECT.
    QString base = m_source;
    const int cut = sortClauseStart(base);
    if (cut >= 0)
        base.truncate(cut);
    if (!base.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        base = QStringLiteral("Select * From ") + Database::quoteName(base.trimmed());
    const QString previous = m_source;
    m_source = base + QStringLiteral(" Order By ") + terms.join(QStringLiteral(", "));
    try {
        Refresh();
    } catch (const DbError& e) {
        m_source = previous;
        if (e.number() == dbErrDamaged)
            throw;
        Refresh();
        return false;
    }
    return true;
}

void DataControl::addBound(BoundControl* control)
{
    if (!m_bound.contains(control))
        m_bound.append(control);
}

void DataControl::removeBound(BoundControl* control) { m_bound.removeAll(control); }

} // namespace lm
