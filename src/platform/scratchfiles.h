#pragma once
// The names the programs make for themselves in a shared folder (scratch
// folders, markers, locks, half-written files) are looked at as they are,
// never through a link: anyone who can write the folder could plant a link
// under such a name that points anywhere, and a walk, a move or a delete
// through it would reach files far from the folder.
#include <QString>

namespace lm {

// Whether `path` is itself a symbolic link (followed nowhere).
bool IsLink(const QString& path);

// Removes a link found at `path`, as a link; true when there was one.
bool RemoveLink(const QString& path);

// A real folder of its own at `path`, not a link to one.
bool IsOwnFolder(const QString& path);
// A real file of its own at `path`, not a link to one.
bool IsOwnFile(const QString& path);

// Removes the scratch folder at `path` with everything in it; a link there
// (or inside) goes as a link, and what it points at stays. A plain file of
// that name goes too. True when nothing is left under the name.
bool RemoveScratch(const QString& path);

} // namespace lm
