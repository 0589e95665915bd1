#pragma once

// The files of a new installation: the five database files made from the
// schema description, then filled with the rows every new set holds (the
// settings row, the vendors sample-data removal keeps, the default equipment
// lists, the report catalogue) and, normally, the sample company 0.

#include <QList>
#include <QString>
#include <QStringList>

namespace newdata {

// The folder of the shipped rows (resources/newdata beside the program, else
// in the source tree).
QString ResourceFolder();

// True when `folder` holds a main database (name compared case-insensitively).
bool HasDatabase(const QString& folder);

// Makes the five files in `folder` (created when missing; none of the files
// may exist) and loads the shipped rows; `withSample` adds the sample company.
// The set is filled in StagingFolder(folder) and moved into place once whole,
// the main database last, so a set cut short never looks complete. On
// failure no file is left behind and `error` tells why.
bool CreateDataFolder(const QString& folder, bool withSample = true, QString* error = nullptr);

// The files of `folder` that belong to a data set of ours although its main
// database is gone: a database, a .bak copy of one, a daily archive.
QStringList EarlierData(const QString& folder);

// Start-up: a data folder without a main database gets a new set, sample
// company included, only when it holds nothing of a set of ours
// (EarlierData): a new set there would in time replace the copies of the
// real one, nor while a database name is a link that cannot be reached
// (UnreachableDatabaseLinks). A set that was whole but cut short while it
// was moved into place is completed, one cut short while it was filled is
// made again. True when the folder holds a database afterwards.
bool EnsureDataFolder(const QString& folder, QString* error = nullptr);

// A database name of a folder that is a link, and where the link points.
struct DatabaseLink {
    QString link;
    QString target;
};

// The database names of `folder` (in any case) that are links whose target
// cannot be reached: a disk or share not mounted. Each is still the dealer's
// database; nothing may be made in its place.
QList<DatabaseLink> UnreachableDatabaseLinks(const QString& folder);

// The dealer agreement of the credit-report service (dlragree.pdf), which a
// dealer prints before the first order: copied into `folder` when it holds no
// file of that name (in any case), so a dealer's own file is never replaced.
// Returns its path in the folder, or "" when it is not there and could not be
// copied.
QString InstallAgreement(const QString& folder);

// Where a new set is filled before it goes into `folder`, and the file there
// that tells the set is whole.
QString StagingFolder(const QString& folder);
QString FilledMark(const QString& folder);

} // namespace newdata
