#pragma once
// The inventory list's query: the search boxes of the list screen in, one
// SELECT of the active company's vehicles with bound values out. Typed texts
// never become SQL: each is a bound LIKE pattern or number, and the kept sort
// is checked against the table's own fields.
#include "platform/db/sqlquery.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace inventory {

// The list's search controls, named as on the screen.
struct InventSearch {
    int cboShow = 1;            // 0 Incoming, 1 In-Stock, 2 Delivered, 3 All
    int cboWR = 0;              // 0 both, 1 retail, 2 wholesale
    QString cboCar = QStringLiteral("ALL");
    int cboSTrans = 5;          // 0..4 a transmission, 5 ALL
    QString txtSStock, txtSYear, txtSMake, txtSModel, txtSVin, txtPmt;
    QString cmdPmt = QStringLiteral("<=");
    bool chkMissing = false;
    bool chkSelected = false;
};

using ListQuery = lm::SqlQuery;

// The sort kept in the settings when none is.
inline const QString kDefaultSorting = QStringLiteral(" Order By [StkDate] Asc");

// The captions of the list boxes, in index order.
QStringList ShowCaptions();
QStringList WholesaleRetailCaptions();
QStringList VehicleTypes();  // without "ALL"
QStringList Transmissions(); // "AUTO" .. "6MAN", "ALL"

// A kept sort text (" ORDER BY [STKDATE] ASC", several fields by commas)
// rebuilt from the names in `fields`; empty when it names anything else.
QString CheckedSort(const QString& sorting, const QStringList& fields);

// The list query of `company` for the search. `sorting` must have been
// checked (CheckedSort) or be empty.
ListQuery InventQuery(const QVariant& company, const InventSearch& s, const QString& sorting);


} // namespace inventory
