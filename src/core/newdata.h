#pragma once

// The files of a new installation: the five database files made from the
// schema description, then filled with the rows every new set holds (the
// settings row, the vendors sample-data removal keeps, the default equipment
// lists, the report catalogue) and, normally, the sample company 0.

#include <QString>

namespace lm::newdata {

// The folder of the shipped rows (resources/newdata beside the program, else
// in the source tree).
QString ResourceFolder();

// True when `folder` holds a main database (name compared case-insensitively).
bool HasDatabase(const QString& folder);

// Makes the five files in `folder` (created when missing; none of the files
// may exist) and loads the shipped rows; `withSample` adds the sample company.
// On failure no file is left behind and `error` tells why.
bool CreateDataFolder(const QString& folder, bool withSample = true, QString* error = nullptr);

// Start-up: a data folder without a main database gets a new set, sample
// company included. True when the folder holds a database afterwards.
bool EnsureDataFolder(const QString& folder, QString* error = nullptr);

} // namespace lm::newdata
