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

// True when the folder's lotmark.mdb is empty, cut short, no database, or
// holds no Company table; false when it is whole or missing.
bool MainDatabaseDamaged(const QString& folder);

} // namespace lmbas
