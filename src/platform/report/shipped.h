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

} // namespace lm::report
