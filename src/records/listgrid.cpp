/*
 * Builds the read-only row lists that callers fill, and sizes their columns. Each table gets the
 * given captions as its header, one selected whole row at a time and no vertical header.
 */
#include "records/listgrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace records {

QTableWidget* ListGrid(QWidget* parent, const QStringList& captions)
{
    // The table starts with no rows and one column per caption; callers add the rows.
    auto* g = new QTableWidget(0, int(captions.size()), parent);
    g->setHorizontalHeaderLabels(captions);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void FitColumns(QTableWidget* grid)
{
    // A long list is measured on its first rows only.
    grid->horizontalHeader()->setResizeContentsPrecision(200);
    grid->resizeColumnsToContents();
}

} // namespace records
