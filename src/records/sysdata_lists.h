#pragma once
// The five master lists of the System Data screen: their queries, search
// column and captions, their grid columns, and the small rules the record
// editors share (vendor kinds and pages, job titles, years of employment).
// No widgets here: the screens call these and show what they answer.
#include "platform/db/sqlquery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace records {

// The lists in the order of the System Data screen's chooser.
enum SysList { Companies = 0, Employees = 1, InvoiceMemos = 2, Vendors = 3, Customers = 4, ListCount = 5 };

// How a grid column shows its field.
enum class ColumnLook { Plain, CompanyName, VendorKind, ActiveFlag };

struct ListColumn {
    QString field;
    QString caption; // the field's name when none is given
    int widthTwips = 0; // 0 keeps the grid's default
    ColumnLook look = ColumnLook::Plain;
};

struct ListDef {
    QString item;          // the chooser's text and the grid's caption
    QString table;
    QString key;           // the counter that names a row
    QStringList fields;    // the list's select list, in column order
    QString orderBy;       // the field of the full list's sort
    QString searchField;
    QString searchCaption; // the search frame's caption
    QList<ListColumn> columns;
};

const ListDef& ListAt(int list);
QStringList ListItems();

// A query with its bound values.
using ListQuery = lm::SqlQuery;

// The whole list, sorted as it opens.
ListQuery FullList(int list);
// The rows whose search field begins with `typed`, in either case, in the
// table's order (every row for an empty text). The text is a bound value: quotes, % and _ are plain
// characters.
ListQuery SearchList(int list, const QString& typed);

// ---- vendors

// The kinds in VendType order, as the vendor editor's chooser shows them.
QStringList VendorKinds();
// The same kinds as the System Data list names them.
QStringList VendorKindNames();
// The page of additional information a kind shows; -1 when it shows none.
int VendorPage(int kind);

// ---- employees

// Job titles in Job order.
QStringList JobTitles();
// Years of employment as the employee editor shows them: the calendar months
// from the start to the termination date (today without one), ignoring the
// day of the month, divided by 12 and cut to a whole number; empty when the
// start is not a date.
QString EmploymentYears(const QString& start, const QString& termination, const QDate& today);

} // namespace records
