#pragma once
// The in-house accounts list without widgets: the search boxes in, one SELECT
// of the active company's deals financed in house (with their account's
// status) with bound values out; the kept sort rebuilt from the list's own
// columns; the texts the list shows and asks with; and the report files of
// its print menu.
#include "platform/db/sqlquery.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace accounts {

// The list's search controls, named as on the screen.
struct BHPHSearch {
    int Combo1 = 0; // 0 All Accounts, 1 Active, 2 Paid In Full, 3 Repossessions, 4 Write-Offs
    int Combo2 = 2; // 0 View Pending Only, 1 View Sold Only, 2 View Pending & Sold
    QString txtDeal, txtName, txtSStock;
};

using BHPHListQuery = lm::SqlQuery;

inline const QString kDefaultBHPHSorting = QStringLiteral(" Order By [Deal#] Asc");

QStringList AccountStatusCaptions(); // Combo1
QStringList DealTypeCaptions();      // Combo2
inline constexpr int kAllDealTypes = 2;
// The account states by StatID (0 Active ... 3 Write-Off).
QStringList StatusNames();

// The list's columns, as the query names them.
QStringList BHPHListColumns();

// A kept sort text rebuilt from the list's columns; the default sort when it
// names anything else or is empty.
QString CheckedBHPHSort(const QString& sorting);

// The list query of `company`. `sorting` must have come through
// CheckedBHPHSort. The account number is a bound whole number (other text
// matches no deal); the name and stock number are bound prefix patterns whose
// own % _ \ match themselves.
BHPHListQuery AccountsQuery(const QVariant& company, const BHPHSearch& s, const QString& sorting);

// The payment history's rows of one deal.
BHPHListQuery HistoryQuery(int deal);
// The history panel's caption for `rows` payment rows of `deal`.
QString HistoryCaption(int rows, const QString& deal);

// The question of "Refresh Accounts": whether it has run today decides.
QString RefreshQuestion(const QDate& lastRefresh, const QDate& today);
// The warning before an account is deleted.
QString DeleteAccountWarning();

// One entry of the print menu: its submenu (0 all accounts, 1 customer
// reports), caption, object name, report file and the caption handed over.
struct ReportItem {
    int submenu;
    const char* item;
    const char* name;
    const char* file;
    const char* caption;
};
const std::vector<ReportItem>& ReportItems();
inline constexpr char kAmortFile[] = "amort.rep";

} // namespace accounts
