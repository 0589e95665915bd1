#pragma once
// The names the programs keep for themselves in a data folder: the
// databases and every file SQLite, the repair, the compaction and the
// backups keep beside them, the logs, the locks, the markers and scratch of
// the programs' own writes, the shared files they read by a fixed name, and
// the folders they keep there. A file brought in from outside (a forms disk)
// never takes such a name: it would replace the live data, or a lock or a
// journal that the running programs count on.
#include <QString>

namespace lmbas {

// Whether `name`, a bare name in any letter case, is one of them.
bool IsProgramOwnName(const QString& name);

} // namespace lmbas
