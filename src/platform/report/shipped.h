#pragma once
// The report definitions that come with the program and go into every new
// data folder.
#include <QString>

namespace lm::report {

// The folder holding the shipped definitions (beside the program, else the source tree).
QString ShippedReportsFolder();

// Copies every shipped definition the data folder does not hold yet (names
// compared without regard to case, so a dealer's own file is never replaced).
// Returns the number of files copied.
int InstallShippedReports(const QString& dataFolder);

// Brings the data folder's copies of the shipped definitions up to date: a
// copy that is byte for byte an earlier shipped version of its file (the list
// earlier.sha256 beside the shipped ones) is replaced by the current file, in
// one step and under the name it has there. A file the dealer changed or
// wrote matches no earlier version and is never replaced, nor is a link or
// anything but a plain file. Returns the number of files replaced.
int UpdateShippedReports(const QString& dataFolder);

} // namespace lm::report
