#pragma once
// The repair run, step for step the same in the repair program and in the
// main program's repair screen: the databases repaired and compacted one by
// one, the main database's field defaults restored and its empty fields
// filled, and a database the run left missing put back from its copy. What
// differs between the two is in RunOptions; each front end does its own
// ending (the repair program starts the main program again, the screen only
// closes).

#include <QList>
#include <QString>
#include <functional>

namespace lm {
class RuntimeError;
}

namespace repair {

class RepairEngine;
class RepairView;

struct RunOptions {
    struct Database {
        QString name;         // "lotmark" … as FIX_DB takes it
        int resetFlag = 0;    // -1: the general row's CompactRuns starts again
        int progressAfter = 0; // the progress shown after it; 0 shows none
    };
    QList<Database> databases;
    // The run is refused, with a message, when the folder holds no lotmark.mdb.
    bool checkFolder = false;
    // The second's wait after each status line.
    std::function<void()> pause;
    // The message of a failed step (other than a database in use); the run
    // goes on with the next step.
    std::function<QString(const lm::RuntimeError&)> errorText;
    // After an error's message the hourglass comes back; else the arrow stays.
    bool busyAfterError = false;
};

// The repair program's five databases (features.mdb last, without a progress
// step) and the main program's four.
QList<RunOptions::Database> ProgramDatabases();
QList<RunOptions::Database> ScreenDatabases();

// Runs the repair on the engine's folder; false when it was refused
// (checkFolder) and nothing was done.
bool Run(RepairEngine& engine, RepairView& view, const RunOptions& options);

} // namespace repair
