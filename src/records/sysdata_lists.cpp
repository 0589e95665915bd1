/*
 * Holds the five list definitions and builds the SQL the System Data screen runs from them.
 * makeLists builds the definitions once, in SysList order, and ListAt hands them out by index.
 * Every query function reads its table, fields, sort and search column from the same entry.
 * FullList returns a sorted select of the list's fields, and SearchList narrows that select
 * through lm::TypedSearch. The vendor and employee helpers are fixed tables indexed by VendType
 * and Job, together with the rule for years of employment.
 */
#include "records/sysdata_lists.h"

#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/db/search.h"

namespace records {

namespace {

// An entry's position is its SysList value, so reordering here changes which table each chooser
// item opens. Each column is given as field, caption, width in twips and look, and an empty
// caption is filled in after all five are built.
QList<ListDef> makeLists()
{
    using L = ColumnLook;
    QList<ListDef> lists;
    lists << ListDef{QStringLiteral("Companies"), QStringLiteral("Company"), QStringLiteral("Co_ID"),
                     {"Name", "Address", "City", "State", "ZipCode", "Phone", "Co_ID"},
                     QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("Company Name (Search String)"),
                     {{"Name", {}, 3500}, {"Address", {}, 3500}, {"City", {}, 2500}, {"State", {}, 800},
                      {"ZipCode", {}, 1000}, {"Phone", {}, 1400}, {"Co_ID", "ID#", 0}}};
    lists << ListDef{QStringLiteral("Employees"), QStringLiteral("Employees"), QStringLiteral("Emp_ID"),
                     {"Co_Link", "Emp_ID", "LName", "FName", "Address", "City", "State", "ZipCode", "HPhone", "StartDate"},
                     QStringLiteral("Emp_ID"), QStringLiteral("LName"), QStringLiteral("Last Name (Search String)"),
                     {{"Co_Link", "Company", 3500, L::CompanyName}, {"Emp_ID", "Emp-ID#", 1000},
                      {"LName", "Last Name", 2000}, {"FName", "First Name", 2000}, {"Address", {}, 3500},
                      {"City", {}, 2500}, {"State", {}, 800}, {"ZipCode", "Zip Code", 1000}, {"HPhone", "Phone", 1400},
                      {"StartDate", "Hired", 1200}}};
    lists << ListDef{QStringLiteral("Invoice Memos"), QStringLiteral("InvoiceMemos"), QStringLiteral("Memo_ID"),
                     {"Memo_ID", "Title"}, QStringLiteral("Memo_ID"), QStringLiteral("Title"),
                     QStringLiteral("Title (Search String)"), {{"Memo_ID", "Memo-ID#", 1200}, {"Title", {}, 8500}}};
    lists << ListDef{QStringLiteral("Vendors"), QStringLiteral("Vendors"), QStringLiteral("Vend_ID"),
                     {"VendType", "Vend_ID", "Active", "Name", "City", "State", "Phone", "Fax"},
                     QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("Vendor Name (Search String)"),
                     {{"VendType", "Vendor Type", 2300, L::VendorKind}, {"Vend_ID", "Vend-ID#", 1000},
                      {"Active", {}, 1000, L::ActiveFlag}, {"Name", {}, 4000}, {"City", {}, 2500}, {"State", {}, 800},
                      {"Phone", {}, 1400}, {"Fax", {}, 1400}}};
    lists << ListDef{QStringLiteral("Customers"), QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                     {"Cust_ID", "Int1", "Last/CoName", "FirstName", "DOB", "Address", "City", "State", "ZipCode",
                      "HPhone", "WPhone"},
                     QStringLiteral("Last/CoName"), QStringLiteral("Last/CoName"), QStringLiteral("Last Name (Search String)"),
                     {{"Cust_ID", "Cust-ID#", 1000}, {"Int1", "Active", 1000, L::ActiveFlag},
                      {"Last/CoName", "Last or Company Name", 3500}, {"FirstName", "First Name", 1500}, {"DOB", {}, 1000},
                      {"Address", {}, 2500}, {"City", {}, 2500}, {"State", {}, 800}, {"ZipCode", "Zip Code", 1000},
                      {"HPhone", "Home Phone", 1400}, {"WPhone", "Work Phone", 1400}}};
    // A column given no caption shows its field name: Companies' Name column reads Name, while
    // Co_ID keeps its own caption ID#.
    for (ListDef& l : lists)
        for (ListColumn& c : l.columns)
            if (c.caption.isEmpty())
                c.caption = c.field;
    return lists;
}

// The fields, in column order, and the table name each pass through quoteName, which matters for a
// field name such as Last/CoName.
QString selectFrom(const ListDef& l)
{
    QStringList names;
    for (const QString& f : l.fields)
        names << lm::Database::quoteName(f);
    return QStringLiteral("Select %1 from %2").arg(names.join(u','), lm::Database::quoteName(l.table));
}

} // namespace

const ListDef& ListAt(int list)
{
    // Built on first use and kept for the rest of the run, so the caption fill in makeLists
    // happens once.
    static const QList<ListDef> lists = makeLists();
    // An index outside 0 to 4 falls back to the Companies list rather than failing.
    return lists.at(list >= 0 && list < lists.size() ? list : 0);
}

QStringList ListItems()
{
    QStringList items;
    // ListCount is 5, so the chooser's items come out in SysList order and a chooser index is also
    // a list number.
    for (int i = 0; i < ListCount; ++i)
        items << ListAt(i).item;
    return items;
}

ListQuery FullList(int list)
{
    const ListDef& l = ListAt(list);
    // The sort field can differ from the search field: Employees sorts by Emp_ID but searches
    // LName. The full list has no bound values.
    return {selectFrom(l) + QStringLiteral(" Order By ") + lm::Database::quoteName(l.orderBy) + QStringLiteral(" Asc"), {}};
}

ListQuery SearchList(int list, const QString& typed)
{
    const ListDef& l = ListAt(list);
    if (typed.isEmpty())
        return {selectFrom(l), {}}; // every row, also those without a name
    ListQuery q;
    // TypedSearch builds the condition on the quoted search field and appends the typed text to
    // q.params. No Order By is added, so a search returns rows in the table's order.
    q.sql = selectFrom(l) + QStringLiteral(" Where ") + lm::TypedSearch(lm::Database::quoteName(l.searchField), typed, q.params);
    return q;
}

QStringList VendorKinds()
{
    return {QStringLiteral("Floor Plan Company"), QStringLiteral("LA&H Broker"), QStringLiteral("Lending Institute"),
            QStringLiteral("Warranty Company"),   QStringLiteral("Service Vendor"), QStringLiteral("In-House Finance"),
            QStringLiteral("Auto Ins Broker"),    QStringLiteral("GAP Ins Broker")};
}

QStringList VendorKindNames()
{
    QStringList names = VendorKinds();
    // Only indexes 6 and 7 differ: their short chooser names are spelled out for the list, and the
    // other six kinds read the same in both.
    names[6] = QStringLiteral("Auto Insurance Broker");
    names[7] = QStringLiteral("GAP Insurance Broker");
    return names;
}

int VendorPage(int kind)
{
    static const int pages[] = {0, 1, 2, 3, 4, 2, -1, -1};
    // A kind outside 0 to 7 gets page 0, the same as kind 0, and kinds 6 and 7 answer -1.
    return kind >= 0 && kind < 8 ? pages[kind] : 0;
}

QStringList JobTitles()
{
    return {QStringLiteral("System Administrator"), QStringLiteral("Sales Person"), QStringLiteral("Sales Manager"),
            QStringLiteral("Business Manager"),     QStringLiteral("Dlr Principal/Owner"), QStringLiteral("Vehicle Buyer"),
            QStringLiteral("Service"),              QStringLiteral("Other")};
}

QString EmploymentYears(const QString& start, const QString& termination, const QDate& today)
{
    const QDate from = lm::CDate(start);
    // A start that lm::CDate cannot read gives an invalid date, and the result is then empty.
    if (!from.isValid())
        return {};
    QDate to = lm::CDate(termination);
    // A missing or unreadable termination date counts up to today.
    if (!to.isValid())
        to = today;
    // Only the year and month count. An end 23 calendar months after the start gives 23 / 12 = 1,
    // and an end 5 months before the start gives -5 / 12 = 0.
    const int months = (to.year() * 12 + to.month()) - (from.year() * 12 + from.month());
    return QString::number(months / 12); // C++ division cuts toward zero
}

} // namespace records
