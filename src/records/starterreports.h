#pragma once
// The report-menu reports that come with the program: our own definitions of
// the lists a used-car dealer expects on each tab, catalogued in Forms.
#include "platform/db/database.h"

#include <QList>
#include <QString>

namespace records {

struct StarterReport {
    const char* file;    // file name in the data folder (and in the shipped reports)
    const char* caption; // Forms.MenuCaption
    int typeSub;         // the report menu's tab: 1 Inventory, 2 Sales & Profit, 3 System, 0 Other
};

const QList<StarterReport>& StarterReports();

// Catalogues the starter reports in a data folder: a Forms row for each file
// that no row names yet and the file itself where the folder lacks it. Rows
// and files already there, with their In-Active flags and margins, stay as
// they are. One transaction for the rows; returns the number of rows added.
int InstallStarterReports(const lm::DatabasePtr& mainDb, const QString& dataFolder);

} // namespace records
