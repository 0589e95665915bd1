#pragma once
// The deal records browser's list without widgets: the search boxes in, one
// SELECT of the active company's deals with bound values out; the kept sort
// rebuilt from the list's own columns; and the browser's delete, which takes
// the deal's own trade-ins with it in one transaction.
#include "platform/db/database.h"
#include "platform/db/sqlquery.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace deals {

// The browser's search controls, named as on the screen.
struct DealSearch {
    int Combo1 = 0; // 0 Pending Deals, 1 Pending Quotes, 2 Delivered Deals, 3 All Deals
    QString txtDeal, txtBatch;
    QString txtName, txtFirst, txtCity, txtState;
    QString txtSStock, txtSYear, txtSMake, txtSModel, txtSVin;
    QDate dteFrom, dteTo; // invalid: no bound
};

using DealListQuery = lm::SqlQuery;

inline const QString kDefaultDealSorting = QStringLiteral(" Order By [Last/CoName] Asc");

// "Pending Deals", "Pending Quotes", "Delivered Deals", "All Deals".
QStringList DealsShowCaptions();
inline constexpr int kAllDeals = 3;

// The list's columns, as the query names them.
QStringList DealListColumns();

// A kept sort text rebuilt from the list's columns; the default sort when it
// names anything else or is empty.
QString CheckedDealSort(const QString& sorting);

// The sort a click on `column`'s header gives: ascending, or descending when
// the list is sorted ascending by that column now.
QString ColumnSort(const QString& column, const QString& currentSort);

// The list query of `company`. `sorting` must have come through CheckedDealSort.
// Typed texts are prefix LIKE patterns (their own % _ \ match themselves); a
// deal or batch number that is not a whole number matches no deal.
DealListQuery DealsQuery(const QVariant& company, const DealSearch& s, const QString& sorting);

// "n Matching Deals", the count written with the blank of its sign.
QString MatchingCaption(int rows);

// What the browser's delete did with the deal's trade-ins.
struct DealDeletion {
    QStringList tradesDeleted;
    QStringList tradesKept; // linked by another deal, or delivered since
};

// Deletes the company's deal with its rows (notes, commission row, account)
// and each trade-in of the deal that no other deal of the company names and
// that was not delivered, all in one transaction over both files: a failure
// keeps everything and raises.
DealDeletion DeleteDealWithTrades(const lm::DatabasePtr& mainDb, const lm::DatabasePtr& sysDb, const QVariant& company,
                                  const QString& dealNumber);

} // namespace deals
