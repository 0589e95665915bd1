#pragma once
// A read-only list of whole rows with one selection, as the report menu and
// billing show their reports, filters, deals and forms.
#include <QStringList>

class QTableWidget;
class QWidget;

namespace records {

QTableWidget* ListGrid(QWidget* parent, const QStringList& captions);

} // namespace records
