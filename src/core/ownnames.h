#pragma once
// The names the programs keep for themselves in a data folder: the
// databases and every file SQLite, the repair, the compaction and the
// backups keep beside them, the logs, the locks, the markers and scratch of
// the programs' own writes, the shared files they read by a fixed name, and
// the folders they keep there. A file brought in from outside (a forms disk)
// never takes such a name: it would replace the live data, or a lock or a
// journal that the running programs count on.
#include <QString>
#include <QStringList>

namespace lmbas {

// Whether `name`, a bare name in any letter case, is one of them.
bool IsProgramOwnName(const QString& name);

// The folders the main program keeps in the data folder and reads and
// writes by name (the forms waiting to be installed, the pictures, the
// stored credit reports), as it makes them.
const QStringList& ProgramOwnFolders();

} // namespace lmbas
