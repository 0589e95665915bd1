#pragma once
// The folders of an installation: its own data folder (what the program
// writes, and on the host the databases), the binaries' folder (never written
// to) and the shipped read-only files.

#include <QString>

namespace lmbas {

// This installation's own data folder: everything the program writes
// (network.dat, the daily archives, the error log, exports) and, on the host,
// the databases. $LOTMARK_DATA, else ~/.local/share/Lotmark/data.
QString OwnDataFolder();
void SetOwnDataFolder(const QString& folder); // tests and tools point it elsewhere

// The folder of the running binary, where the other programs are found. It is
// never written to: an installation may keep it read-only.
QString BinaryFolder();
void SetBinaryFolder(const QString& folder); // tests point it elsewhere

// A read-only file the program ships (a sound, a text): the copy in the own
// data folder when there is one, else the one beside the binary.
QString ShippedFile(const QString& name);

// How far DatabaseFault looks. Layout reads only the file's header and its
// list of tables and fields, so it costs the same on any size of file (the
// start-up); Quick and Full read every page as well (SQLite's quick check,
// or its whole integrity check with each index against its table).
enum class DbCheck { Layout, Quick, Full };

// Whether the file at `path` is a whole database of ours of the kind its
// `name` says ("lotmark.mdb", "lotmark1.mdb" ...): not missing, not empty,
// not cut short, a database, holding every table and field the schema
// upgrade cannot add, and (Quick, Full) passing SQLite's check. Rows are not
// asked for: a real file may hold no company. Empty when it is, else why
// not, in a few words ("the file is empty"). Raises what is no fault of the
// file (3356 when another program holds it locked).
QString DatabaseFault(const QString& path, const QString& name, DbCheck depth);

} // namespace lmbas
