#pragma once
// The repair engine: repairs and compacts the database files of a folder,
// restores the field defaults of the main database and fills its empty
// fields. The repair program's window runs it, and so can the main program's
// repair screen; each shows the engine's status and progress its own way.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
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

// A whole copy of a database from before it was damaged.
struct EarlierCopy {
    QString file;   // the copy, read when it is put in place
    QString source; // as the offer names it: "lotmark.bak", "the daily archive c.zip"
    QDateTime when;
};

// The copies of the database `name` ("lotmark1") beyond its .bak that a front
// end knows of (the main program's daily archives), each whole; a copy that
// has to be extracted first goes into the folder `scratch`.
using CopyFinder = std::function<QList<EarlierCopy>(const QString& name, const QString& scratch)>;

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
    // "Checked" is lmbas::DatabaseFault in full: a file that is empty, cut
    // short, not a database, or not one of ours counts as damaged, and never
    // goes over a .bak. A rebuild that is no repair is refused: one of a file
    // of which nothing could be read, one that is still not a whole database
    // of ours, or one that holds no rows of a table that held some in the
    // damaged file or in a good .bak from before this run (and always for
    // Company in lotmark, General in lotmark1). Then the damaged file stays in place, the .bak is
    // left alone, error 3049 says why, and OfferEarlierCopy() is due.
    void FIX_DB(const QString& name, int resetFlag);

    // After a repair refused as above: asks "Restore <name>.mdb from <the
    // newest whole copy> of <its date>?" (the .bak, or a copy the finder
    // knows); Yes keeps the damaged bytes aside when they are not kept yet
    // and puts the copy in the file's place. Nothing when no offer is due or
    // no whole copy exists. True when a copy was put in place.
    bool OfferEarlierCopy();
    // The same offer for the database `name` whatever the last repair did
    // (the start-up's way out for a file the repair could not mend, or one
    // that is missing).
    bool OfferEarlierCopy(const QString& name);
    // The newest whole earlier copy of the database `name` as a dealer reads
    // it ("lotmark1.bak of 12/01/2026 14:05"); empty when there is none.
    QString EarlierCopyText(const QString& name) const;

    // Where copies beyond the .bak are looked for; none when not set.
    void setCopyFinder(CopyFinder finder) { m_finder = std::move(finder); }

    // Whether the bytes of <folder>/<name>.mdb are already kept as one of
    // its <name>.damaged-* files: the repair has had this very file before.
    bool AlreadyKept(const QString& name) const;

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

    // Every database of the folder that is missing while a whole .bak copy
    // of it is there is put back from the copy. The names put back ("lotmark", ...).
    QStringList RestoreMissingFromBak();

    // The base names of the five databases in the order they are repaired.
    static const QStringList& DatabaseNames();

private:
    void restoreDefaults(lm::Database& db, const QStringList& tables);
    // Every whole earlier copy of the database `name`; an archive's copy is
    // extracted into `scratch`.
    QList<EarlierCopy> earlierCopies(const QString& name, const QString& scratch) const;
    // The <name>.damaged-* file that holds the bytes of <name>.mdb, or empty.
    QString keptCopyOf(const QString& name) const;
    // What a rebuild could read of a damaged file.
    struct Salvage {
        bool readable = false; // some table's description could be read
        QStringList lost;      // tables that held rows and kept none
    };
    Salvage salvage(const QString& damaged, const QString& target);

    QString m_folder;
    RepairView& m_view;
    QString m_offer; // the database whose repair was refused
    CopyFinder m_finder;
};

} // namespace repair
