#pragma once
// The swap that puts restored files in place of the data folder's own, as a
// journal that survives a crash. Before the first rename a marker listing
// every move is written; the live files go aside into ".restore-old" and the
// staged ones take their names; a rename of the marker commits the swap.
// Whoever finds the marker later (the start-up, the next restore) rolls an
// unfinished swap back and finishes a committed one, so the folder is always
// the whole old set or the whole new set.
#include <QString>
#include <QStringList>
#include <functional>

namespace maint {

// What FinishInterruptedRestore found.
enum class SwapRecovery {
    Nothing,    // no swap was cut short
    RolledBack, // the old files are back in place
    Finished,   // the restored files stay; the old ones were cleared away
    Busy,       // a restore is swapping right now (another program holds the marker)
    Failed,     // a file could not be moved back; the marker stays for the next try
};

// Rolls back or finishes a restore swap that was cut short in `dataFolder`.
// Runs before anything opens a database of the folder. Old files left aside
// by an earlier release without a marker are put back as well: they are
// never deleted unread. Once the folder is settled, a staging folder no live
// restore holds is removed (a whole copy of an archive's databases).
SwapRecovery FinishInterruptedRestore(const QString& dataFolder);

// The folder a restore extracts the archive into before the swap.
QString StagingFolder(const QString& dataFolder);

// Held by a restore from before it touches the data folder until it has
// removed its staging folder: a second restore (another workstation's) is
// refused while one runs, and FinishInterruptedRestore, which clears a
// staging folder that a restore cut short left behind, leaves a live
// restore's alone.
class StagingLock {
public:
    // Waits at most `waitMs` while another program holds it: a restore takes
    // far longer than anyone would wait before a screen that answers nothing.
    explicit StagingLock(const QString& dataFolder, int waitMs = 2000);
    ~StagingLock();
    StagingLock(const StagingLock&) = delete;
    StagingLock& operator=(const StagingLock&) = delete;

    // Another program held the lock for the whole wait.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // What stands under the lock's name when it could not be taken for that
    // ("a folder"): no restore can tell whether another one runs. Empty
    // when taken or held elsewhere.
    QString unusable() const { return m_unusable; }
    QString path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_heldElsewhere = false;
    QString m_unusable;
};

// Moves the files `names` of `staging` into `dataFolder`, each over its live
// namesake (matched in any letter case), with a database's journal set aside
// with it. True when every file is in place; false when the swap was rolled
// back (the folder as it was).
bool SwapIntoDataFolder(const QString& dataFolder, const QString& staging, const QStringList& names);

// Called before every rename and unlink of a swap and its recovery; tests
// stop a child process there.
void SetSwapStepHook(std::function<void()> hook);

} // namespace maint
