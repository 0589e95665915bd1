#pragma once
// Whole-file copies of a database: a backup copy taken while the file may be
// in use, and a compacted copy. Both leave the source as it was.
#include <QList>
#include <QString>
#include <functional>

namespace lm {

class Database;
class RuntimeError;

// A complete copy of the database at `from` in the file `to`, taken through
// SQLite's online backup (a consistent database even while others use the
// file). The copy is written beside its place and renamed over it only when
// whole, so an older `to` survives a failed copy. Raises the data layer's
// errors (3024 missing, 3049 damaged, 3356 in use).
void BackupDatabaseFile(const QString& from, const QString& to);

// Complete copies of several databases, each `from` into its `to` as
// BackupDatabaseFile writes one, all read in one read transaction over the
// files attached on one connection: the copies hold one moment of them all,
// so a write over two of the files is in all of them or in none. A file that
// cannot be read is passed to `skip`, which leaves it out when it says so;
// otherwise its error is raised. The copies are scratch for this run (an
// archive's snapshot): they are not flushed to the disk.
struct BackupPair {
    QString from;
    QString to;
};
void BackupDatabaseFiles(const QList<BackupPair>& files,
                         const std::function<bool(const BackupPair&, const RuntimeError&)>& skip = {});

// A compacted copy of `db` in the new file `to` (VACUUM INTO), flushed to the
// disk before it returns. `to` must not exist.
void VacuumInto(Database& db, const QString& to);

// True when the database passes SQLite's integrity check. A file that is no
// database at all fails it too, and so does an empty file; other errors (3356
// in use) are raised. It says nothing of what the database holds: a
// well-formed database of any other program passes: whether a file is one of
// the program's own is for the program's schema to say.
// `quick` still reads every page and its cells but leaves out the checks of
// each index against its table, which take most of the time on a big file.
bool PassesIntegrityCheck(Database& db, bool quick = false);

// Whether the database file at `path` passes SQLite's quick check (as
// PassesIntegrityCheck's `quick`): empty when it does, else why not, in a few
// words. Asked on a read-only connection of its own that nothing else shares,
// so it may run on any thread beside other work: for a copy no one else has
// open, such as a backup's snapshot.
QString QuickCheckFault(const QString& path);

// Flushes a file, or a folder's list of names (after a rename), to the disk.
// False when it could not be opened or flushed.
bool SyncToDisk(const QString& path);

} // namespace lm
