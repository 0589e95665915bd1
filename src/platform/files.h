#pragma once
// File names that callers spell in varying case, and the Latin-1 text files
// the program shares with its data folder (network.dat, usage.dat, tips).
#include <QString>
#include <QStringList>

namespace lm {

// The existing file or folder whose name matches name (a plain name or a
// relative path, "\" or "/" separated, leading separators ignored) without
// regard to case, inside folder; the exact spelling wins over others. When
// nothing matches: the name joined to the folder as given.
QString ResolveFileCI(const QString& folder, const QString& name);

// A folder of the files the programs ship (sample data, help pages, report
// definitions): resources/<name> beside the program, else one folder up (a
// program built into a subfolder), else in the source tree; the last when none
// of them is there.
QString ShippedFolder(const QString& name);

// The lines of a Latin-1 text file (CR LF, LF or CR line ends; a last line
// end makes no extra empty line). ok (when given) is false when the file
// cannot be read, and the list is empty. Only a plain file is read (as
// ReadOwnFile reads it): a link or a pipe under the name reads as no file.
QStringList ReadLatin1Lines(const QString& path, bool* ok = nullptr);
// The whole text of a Latin-1 file ("" when unreadable).
QString ReadLatin1Text(const QString& path, bool* ok = nullptr);
// Replaces the file with the lines, each followed by lineEnd. Characters
// outside Latin-1 become "?". False when the file cannot be written.
bool WriteLatin1Lines(const QString& path, const QStringList& lines, const QString& lineEnd = QStringLiteral("\r\n"));
// Adds one line at the end of the file (creating it).
bool AppendLatin1Line(const QString& path, const QString& line, const QString& lineEnd = QStringLiteral("\r\n"));

} // namespace lm
