#pragma once
// A write over two files (the main file with the system file attached) is
// made whole by SQLite's super-journal: a file beside the main file that
// names both files' journals, each journal naming it in turn, all by the
// absolute path of the computer that wrote them. Another computer that
// mounts the folder elsewhere finds no file at that path, takes the write
// for committed and keeps half of it.
//
// The program's connections therefore go through a thin layer over the
// system's file layer ("lm-unix", the default once installed) that changes
// nothing but this: a super-journal named by a path that does not exist is
// looked for, under its own file name, in the folders of the databases this
// program has opened; found there, it stands for that path, and so do the
// journals it names, in that folder. Rolled back from any path, both files
// come back whole and the super-journal goes.
//
// The layer also keeps every open of the system's file layer from waiting:
// a journal, WAL, shared-memory file or super-journal that is no plain file
// (a pipe planted under its name, a link, a folder) is refused at once,
// whenever it turns up, and the read or write that met it fails; no open
// waits on a pipe or a device, whatever the name. The data layer tells the
// failure as a damaged set (Database::companionFault).

#include <string>

namespace lm {

// "<main file>-mjXXXXXX9XX", the name SQLite gives a super-journal, and no
// other file's.
bool IsSuperJournalName(const std::string& name);

// Registers the layer and makes it the default for new connections, and
// guards the system layer's opens (once).
void InstallJournalVfs();

} // namespace lm
