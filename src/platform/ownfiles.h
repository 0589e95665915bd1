#pragma once
// The files the programs write by their own names in a shared folder (the
// usage log, the error log, network.dat, screen layouts, exports, the backup
// archives' sources) are opened as files of their own, never through a link:
// anyone who can write the folder could plant a link under such a name, and
// a write through it would reach a file far from the folder, a read would
// carry that file's text into an archive. Every such open goes through here.
// The databases are not opened here: a linked database is the dealer's own.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace lm {

// Opens `file` (its name set) by its own name. A write, an append or a
// read-write open first takes away a link found under the name, so the
// program writes a file of its own there and the link's target stays as it
// was; a read-only open of a link fails. Only a plain file is opened. The
// file is opened on its descriptor, so `file` keeps no name once open: a
// caller that needs it keeps the path.
bool OpenOwnFile(QFile& file, QIODevice::OpenMode mode);

// Replaces the file at `path` with `bytes` in one step (a scratch file beside
// it renamed over the name): readers find the old text or the new, and a
// link under the name is replaced, never written through.
bool ReplaceOwnFile(const QString& path, const QByteArray& bytes);

// Removes from `folder` the scratch files of ReplaceOwnFile calls that were
// killed before their rename; one whose write is going on (here or on another
// computer sharing the folder) stays. Only the scratch of a name the program
// replaces counts: a dealer's own hidden file that merely looks like one
// stays. A link under such a name goes as a link.
void RemoveStaleOwnFileScratch(const QString& folder);

// A read-only descriptor of the plain file at `path`, never through a link
// and without waiting on a pipe; -1 when there is none. The caller closes it.
int OpenOwnFileForReading(const QString& path);
// The same for the entry `name` of the folder open on descriptor `folder`.
int OpenOwnFileForReadingAt(int folder, const QString& name);

// The bytes of the plain file at `path`, read as OpenOwnFileForReading
// opens it. ok (when given) is false when there is no such file: a link, a
// pipe, a folder or anything else under the name reads as no file at all.
QByteArray ReadOwnFile(const QString& path, bool* ok = nullptr);
// The same for the entry `name` of the folder open on descriptor `folder`.
QByteArray ReadOwnFileAt(int folder, const QString& name, bool* ok = nullptr);

} // namespace lm
