#pragma once
// The repair engine: repairs and compacts the database files of a folder,
// restores the field defaults of the main database and fills its empty
// fields. The repair program's window runs it, and so can the main program's
// repair screen; each shows the engine's status and progress its own way.

#include <QString>
#include <QStringList>
#include <memory>

namespace lm {
class Database;
}

namespace repair {

// What the engine tells the screen that runs it.
class RepairView {
public:
    virtual ~RepairView() = default;
    // The status line, shown at once.
    virtual void setStatus(const QString& text) = 0;
    virtual int progress() const = 0;
    virtual void setProgress(int percent) = 0;
    // Something the user must know of although the run goes on (a damaged
    // file rebuilt).
    virtual void notice(const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const QString& text);
    // The hourglass while a run works (true), the arrow again (false).
    virtual void setBusy(bool busy);
    // The progress display appears, at 0, as a run starts.
    virtual void showProgress();
};

class RepairEngine {
public:
    RepairEngine(const QString& folder, RepairView& view);

    QString folder() const { return m_folder; }
    // The folder joined to a file name, with every doubled separator made single.
    QString GetFilePath(const QString& fileName) const { return JoinFilePath(m_folder, fileName); }
    static QString JoinFilePath(const QString& folder, const QString& fileName);

    // Repairs and compacts <folder>/<name>.mdb: refused with error 3356 when
    // another program uses the file, checked, copied to <name>.bak, written
    // compacted into temp.mdb and put in the file's place by one rename, so
    // the database is never missing. A file that fails the check is rebuilt
    // from every row that can still be read, its damaged bytes kept in
    // <name>.damaged-<date>-<time>, and notice() names that file; an existing
    // .bak is left as it is (it may be the last good state), and only where
    // there is none do the damaged bytes go there too. Another program with
    // the file open, even idle, counts as using it. With `resetFlag` -1 the
    // first row of General gets CompactRuns "0". Raises lm::RuntimeError
    // at the failing step (3024 missing file, 3356 in use, ...).
    // A rebuild that keeps nothing is no repair: when it holds no rows where
    // a good .bak from before this run has some (and always for Company in
    // lotmark, General in lotmark1), the damaged file stays in place, the
    // .bak is left alone and error 3049 names the empty tables; a good .bak
    // is then offered by OfferRestoreFromBak().
    void FIX_DB(const QString& name, int resetFlag);

    // After a repair refused as above with a good .bak: asks "Restore
    // <name>.mdb from <name>.bak?"; Yes puts a copy of the .bak in the file's
    // place (the damaged bytes are already kept). Nothing when no offer is due.
    void OfferRestoreFromBak();

    // Opens <folder>/<name>.mdb for the defaults and the sweep; 3356 when
    // another program uses it, so nothing waits on its locks.
    std::shared_ptr<lm::Database> OpenDatabase(const QString& name);

    // The field defaults of the main database, one table group each: the
    // default of every field the description gives one, zero-length text
    // allowed where it is text, Co_Link of DealInfo and Inventory no longer
    // required. A table that is missing, or cannot be changed, is skipped.
    void Rebuild_Defaults(lm::Database& db);
    void Rebuild_Defaults1(lm::Database& db);
    void Rebuild_Defaults2(lm::Database& db);
    void Rebuild_Defaults3(lm::Database& db);

    // Fills every Null field of every user table with its field's default,
    // moving the progress on by table. Failures are skipped.
    void Null_Sweep(lm::Database& db);
    // The field names of a table in their order; empty on failure.
    static QStringList ListItemNames(lm::Database& db, const QString& table);

    // Every database of the folder that is missing while its .bak copy is
    // there is put back from the copy. The names put back ("lotmark", ...).
    QStringList RestoreMissingFromBak();

    // The base names of the five databases in the order they are repaired.
    static const QStringList& DatabaseNames();

private:
    void restoreDefaults(lm::Database& db, const QStringList& tables);
    bool salvage(const QString& damaged, const QString& name, const QString& target);

    QString m_folder;
    RepairView& m_view;
    QString m_bakOffer; // the database whose good .bak is to be offered
};

} // namespace repair
