#pragma once
// A read-only list of whole rows with one selection, as the report menu and
// billing show their reports, filters, deals and forms.
#include <QStringList>

class QTableWidget;
class QWidget;

namespace records {

QTableWidget* ListGrid(QWidget* parent, const QStringList& captions);

// Widens each column to its caption and to the values of its first rows, so
// a number, a date or a VIN is never cut; the user may still resize them.
void FitColumns(QTableWidget* grid);

} // namespace records
