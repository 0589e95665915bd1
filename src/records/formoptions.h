#pragma once
// The rules of the form and report options screen without widgets: what the
// catalogue's grids accept and the line that tells when a file last changed.
#include <QList>
#include <QPair>
#include <QString>

namespace records {

// A menu caption of the catalogue: at most 30 characters of any kind.
bool ValidMenuCaption(const QString& text);
// A margin in inches in the pattern "##.###" (empty is allowed: it prints as 0).
bool ValidMarginText(const QString& text);

// The report menu's tabs as report types ("Report Type" value, "Catagory" text).
// The sample type (4) is shown but never offered as a choice.
const QList<QPair<int, QString>>& ReportTypes();
QList<QPair<int, QString>> ReportTypeChoices();

// "<caption> Last Modification :<date and time>" for a file of the data
// folder; empty when the file is missing.
QString LastModificationLine(const QString& caption, const QString& dataFolder, const QString& fileName);

} // namespace records
