// The rules under the System Data screen and its editors: list searches,
// link checks, lookups and the years of employment.
#include "sysdata_env.h"

#include "platform/basic.h"
#include "platform/db/recordset.h"
#include "records/sysdata_lists.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace records;

namespace {

// Calls the list, lookup and link functions directly, without opening any editor.
class MasterDataRules : public recordstest::SysDataEnv {
protected:
    MasterDataRules() : SysDataEnv(false) {}

    // Returns the System Data form that carries the link checks and lookups.
    frmInfo* info() { return lm::Form<frmInfo>(); }

    void addCustomer(int id, const QString& name, const QString& city = {}, const QString& state = {},
                     const QString& zip = {})
    {
        // The name, city, state and zip are passed as bound parameters, so names with quotes or
        // percent signs go in unchanged.
        exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName], [City], [State], [ZipCode]) Values (?, ?, ?, ?, ?)"),
             {id, name, city, state, zip});
    }

    // The keys a list query gives, in its order.
    QList<qlonglong> keys(const ListQuery& q, const QString& key)
    {
        QList<qlonglong> ids;
        // The rows are read in the order the list query returns them, which is the order the tests
        // check.
        lm::Recordset rs(mainDb, q.sql, q.params);
        // Each row's key column is found by name and read as a 64-bit key.
        for (int row = 0; row < rs.RecordCount(); ++row)
            ids << rs.valueAt(row, rs.fieldIndex(key)).toLongLong();
        return ids;
    }
};

TEST_F(MasterDataRules, SearchesMatchTheFirstLettersInEitherCaseAndTakeTypedTextAsText)
{
    addCustomer(101, QStringLiteral("SMITH"));
    addCustomer(102, QStringLiteral("smalley"));
    addCustomer(103, QStringLiteral("O'BRIEN"));
    addCustomer(104, QStringLiteral("50% MOTORS"));
    addCustomer(105, QStringLiteral("500 MOTORS"));
    // A_B and AXB tell a literal underscore apart from a one-character wildcard, just as 50%
    // MOTORS and 500 MOTORS do for the percent sign.
    addCustomer(106, QStringLiteral("A_B"));
    addCustomer(107, QStringLiteral("AXB"));
    // A customer with no name at all; only the empty search returns it.
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName]) Values (108, Null)"));
    const struct {
        const char* typed;
        QList<qlonglong> rows;
    } cases[] = {
        {"SM", {101, 102}},
        {"sm", {101, 102}},
        {"O'", {103}},
        {"O'B", {103}},
        {"50%", {104}},
        {"A_", {106}},
        {"'; Delete From Customers --", {}},
        {"", {101, 102, 103, 104, 105, 106, 107, 108}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keys(SearchList(Customers, QString::fromUtf8(c.typed)), QStringLiteral("Cust_ID")), c.rows) << c.typed;
    }
    // All eight rows are still there after the searches.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [Customers]")), 8);
}

TEST_F(MasterDataRules, EveryListOpensSortedAndSearchesItsOwnColumn)
{
    // ACE AUTO with key 6 is listed before ZED MOTORS with key 5, so the full list is sorted by
    // name and not by key.
    exec(QStringLiteral("Insert Into [Company] ([Co_ID], [Name]) Values (5, 'ZED MOTORS'), (6, 'ACE AUTO')"));
    exec(QStringLiteral("Insert Into [Employees] ([Emp_ID], [Co_Link], [LName]) Values (9, 5, 'ZANE'), (8, 5, 'ABLE')"));
    exec(QStringLiteral("Insert Into [InvoiceMemos] ([Memo_ID], [Title]) Values (4, 'WE OWE'), (2, 'AS IS')"));
    exec(QStringLiteral("Insert Into [Vendors] ([Vend_ID], [VendType], [Name]) Values (60, 4, 'ACME TIRES')"));
    const struct {
        int list;
        const char* key;
        const char* typed;
        QList<qlonglong> full;
        QList<qlonglong> found;
    } cases[] = {
        {Companies, "Co_ID", "ZE", {6, 5}, {5}},
        {Employees, "Emp_ID", "AB", {8, 9}, {8}},
        {InvoiceMemos, "Memo_ID", "WE", {2, 4}, {4}},
        {Vendors, "Vend_ID", "AC", {60, 3, 20}, {60}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keys(FullList(c.list), QString::fromLatin1(c.key)), c.full) << c.list;
        EXPECT_EQ(keys(SearchList(c.list, QString::fromLatin1(c.typed)), QString::fromLatin1(c.key)), c.found) << c.list;
    }
}

TEST_F(MasterDataRules, YearsOfEmploymentCountCalendarMonths)
{
    const QDate today(2026, 12, 13);
    const struct {
        const char* start;
        const char* term;
        const char* years;
    } cases[] = {
        {"12/31/2000", "01/01/2002", "1"}, // 13 month boundaries
        {"01/01/2001", "12/31/2001", "0"},
        {"12/01/2016", "", "10"},           // up to today
        {"01/15/2020", "not a date", "6"},  // an unreadable end counts as today
        {"", "01/01/2002", ""},
        {"13/45/2001", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmploymentYears(QString::fromLatin1(c.start), QString::fromLatin1(c.term), today),
                  QString::fromLatin1(c.years))
            << c.start << " " << c.term;
    }
}

TEST_F(MasterDataRules, VendorKindsShowTheirPage)
{
    // Kinds 1 to 5 have their own pages, except that kind 5 shares page 2 with kind 2; kinds 6 and
    // 7 have no page.
    const int pages[] = {0, 1, 2, 3, 4, 2, -1, -1};
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(VendorPage(kind), pages[kind]) << kind;
    // There are eight vendor kinds, one for each index checked above.
    EXPECT_EQ(VendorKinds().size(), 8);
}

TEST_F(MasterDataRules, LinkChecksFindReferencesOfAnyCompany)
{
    exec(QStringLiteral("Insert Into [Company] ([Co_ID], [Name]) Values (1, 'ONE'), (2, 'TWO'), (3, 'THREE'), (4, 'FOUR')"));
    // The deal belongs to company 2 and not to the active company, so the links found must not
    // depend on the active company.
    exec(QStringLiteral("Insert Into [DealInfo] ([Co_Link], [Buyer_ID], [CoBuyer_ID], [Rep2_ID], [Memo_ID]) Values (2, 500, 501, 70, 9)"));
    exec(QStringLiteral("Insert Into [Inventory] ([Co_Link], [StkNum], [FlrVend_ID]) Values (3, 'X1', 41)"));
    exec(QStringLiteral("Insert Into [Employees] ([Emp_ID], [Co_Link], [LName]) Values (71, 4, 'ROE')"));
    exec(QStringLiteral("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [VendorID]) Values (3, 'X1', 42)"));
    // The DMV record is written to the second database through execSys, and the checks must search
    // that database too.
    execSys(QStringLiteral("Insert Into [DMVRecord] ([Co_ID], [Stock#], [SoldTo], [Emp_ID]) Values (3, 'X1', 502, 72)"));
    frmInfo* f = info();
    const struct {
        const char* what;
        // Each case names which link check to call, through a pointer to a member of frmInfo.
        bool (frmInfo::*check)(const QString&);
        const char* id;
        bool linked;
    } cases[] = {
        {"company with a deal", &frmInfo::Company_Linked, "2", true},
        {"company with a vehicle", &frmInfo::Company_Linked, "3", true},
        {"company with only an employee", &frmInfo::Company_Linked, "4", true},
        {"company with nothing", &frmInfo::Company_Linked, "1", false},
        {"co-buyer of another company's deal", &frmInfo::Customer_Linked, "501", true},
        {"sold to in a DMV record", &frmInfo::Customer_Linked, "502", true},
        {"customer named nowhere", &frmInfo::Customer_Linked, "503", false},
        {"employee only in a DMV record", &frmInfo::Employee_Linked, "72", true},
        {"second sales person of a deal", &frmInfo::Employee_Linked, "70", true},
        {"employee named nowhere", &frmInfo::Employee_Linked, "71", false},
        {"floor-plan vendor of a vehicle", &frmInfo::Vendor_Linked, "41", true},
        {"vendor of a vehicle-history row", &frmInfo::Vendor_Linked, "42", true},
        {"vendor named nowhere", &frmInfo::Vendor_Linked, "43", false},
        {"memo of a deal", &frmInfo::Memo_Linked, "9", true},
        {"memo of no deal", &frmInfo::Memo_Linked, "10", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ((f->*c.check)(QString::fromLatin1(c.id)), c.linked) << c.what;
}

TEST_F(MasterDataRules, ZipLookupListsEachZipOfTheCityOnceAndOnlyWithTheOption)
{
    addCustomer(1, QStringLiteral("A"), QStringLiteral("SPRINGFIELD"), QStringLiteral("MO"), QStringLiteral("65804"));
    // Springfield in mixed case with the same zip must not add 65804 a second time.
    addCustomer(2, QStringLiteral("B"), QStringLiteral("Springfield"), QStringLiteral("MO"), QStringLiteral("65804"));
    addCustomer(3, QStringLiteral("C"), QStringLiteral("SPRINGFIELD"), QStringLiteral("MO"), QStringLiteral("65807"));
    // Customer 4 has no zip and customer 5 is in another state, so neither adds a zip for
    // SPRINGFIELD, MO.
    addCustomer(4, QStringLiteral("D"), QStringLiteral("SPRINGFIELD"), QStringLiteral("MO"), QString());
    addCustomer(5, QStringLiteral("E"), QStringLiteral("SPRINGFIELD"), QStringLiteral("IL"), QStringLiteral("62701"));
    addCustomer(6, QStringLiteral("F"), QStringLiteral("O'FALLON"), QStringLiteral("MO"), QStringLiteral("63366"));
    QComboBox zip;
    zip.setEditable(true);
    // KEPT shows whether a lookup left the list alone or replaced it.
    zip.addItem(QStringLiteral("KEPT"));

    lmbas::OptZipCodes = 0;
    // With the zip option off the lookup returns 0 and does not touch the list, so KEPT is still
    // its one item.
    EXPECT_EQ(info()->GetZips(&zip, QStringLiteral("SPRINGFIELD"), QStringLiteral("MO")), 0);
    EXPECT_EQ(zip.count(), 1);

    lmbas::OptZipCodes = -1;
    // With the option on, the list is replaced by the city's two distinct zips in ascending order,
    // and the edit text is left empty.
    EXPECT_EQ(info()->GetZips(&zip, QStringLiteral("SPRINGFIELD"), QStringLiteral("MO")), 2);
    EXPECT_EQ(zip.itemText(0), QStringLiteral("65804"));
    EXPECT_EQ(zip.itemText(1), QStringLiteral("65807"));
    EXPECT_EQ(zip.currentText(), QString());
    // The apostrophe in O'FALLON must still find its one zip.
    EXPECT_EQ(info()->GetZips(&zip, QStringLiteral("O'FALLON"), QStringLiteral("MO")), 1);
    EXPECT_EQ(info()->GetZips(&zip, QStringLiteral("NOWHERE"), QStringLiteral("MO")), 0);
    // A city with no customers returns 0 and leaves the list empty.
    EXPECT_EQ(zip.count(), 0);
}

TEST_F(MasterDataRules, CopyAddressFillsTheBoxesAndKeepsATypedName)
{
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName], [FirstName], [Address], [City], [State], [ZipCode],"
                        " [HPhone], [WPhone], [LegalAddress], [LegalCity], [County]) Values"
                        " (7, 'BUYER', 'BOB', '1 MAIN', 'NIXA', 'MO', '65714', '(417) 555-0101', '(417) 555-0199', '', 'OZARK', 'CHRISTIAN')"));
    QLineEdit last, address, city, state, phone, legal, legalCity, county;
    QComboBox zip;
    zip.setEditable(true);
    // Every box starts as OLD so that any box the copy writes can be seen.
    const QList<QLineEdit*> boxes{&last, &address, &city, &state, &phone, &legal, &legalCity, &county};
    for (QLineEdit* b : boxes)
        b->setText(QStringLiteral("OLD"));
    auto copy = [&](const char* id) {
        return info()->Copy_Address(QString::fromLatin1(id), &last, &address, &city, &state, &zip, &phone, &legal,
                                    &legalCity, &county);
    };

    // Customer 8 does not exist, so the copy returns false and leaves every box as it was.
    EXPECT_FALSE(copy("8"));
    for (QLineEdit* b : boxes)
        EXPECT_EQ(b->text(), QStringLiteral("OLD"));

    EXPECT_TRUE(copy("7"));
    EXPECT_EQ(last.text(), QStringLiteral("OLD")); // a name already there stays
    EXPECT_EQ(address.text(), QStringLiteral("1 MAIN"));
    EXPECT_EQ(city.text(), QStringLiteral("NIXA"));
    EXPECT_EQ(zip.currentText(), QStringLiteral("65714"));
    EXPECT_EQ(phone.text(), QStringLiteral("(417) 555-0101"));
    EXPECT_EQ(legal.text(), QString()); // empty values overwrite too
    EXPECT_EQ(legalCity.text(), QStringLiteral("OZARK"));
    EXPECT_EQ(county.text(), QStringLiteral("CHRISTIAN"));

    // A last-name box holding only the preset blank counts as empty, so the next copy fills it.
    last.setText(QStringLiteral(" "));
    EXPECT_TRUE(copy("7"));
    EXPECT_EQ(last.text(), QStringLiteral("BUYER"));
}

TEST_F(MasterDataRules, BureauInfoFillsARequestFromTheCustomer)
{
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName], [FirstName], [MiddleName], [SocSec], [Address],"
                        " [City], [State], [ZipCode]) Values (7, 'BUYER', 'BOB', 'Q', '123456789', '1 MAIN', 'NIXA', 'MO', '65714')"));
    QLineEdit street, first, middle, last, ssn, city, state, zip;
    // The order of the boxes matches the order of the arguments to GetBureau_Info, and the
    // expected list below follows that order.
    const QList<QLineEdit*> boxes{&street, &first, &middle, &last, &ssn, &city, &state, &zip};
    for (QLineEdit* b : boxes)
        b->setText(QStringLiteral("OLD"));
    auto fill = [&](const char* id) {
        info()->GetBureau_Info(QString::fromLatin1(id), &street, &first, &middle, &last, &ssn, &city, &state, &zip);
    };

    // A customer who does not exist leaves every box unchanged.
    fill("8");
    for (QLineEdit* b : boxes)
        EXPECT_EQ(b->text(), QStringLiteral("OLD"));
    fill("7");
    const QStringList expected{"1 MAIN", "BOB", "Q", "BUYER", "123456789", "NIXA", "MO", "65714"};
    for (int i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->text(), expected[i]) << i;
}

TEST_F(MasterDataRules, CreditSaveKeepsOneReportPerCompany)
{
    QTextEdit report;
    report.setPlainText(QStringLiteral("FIRST"));
    // The report is saved under the company whose number txtDlrNum shows.
    info()->CreditSave(&report);
    report.setPlainText(QStringLiteral("SECOND"));
    info()->CreditSave(&report);
    const QVariant company = static_cast<qlonglong>(lm::Val(info()->txtDlrNum->text()));
    // Saving twice leaves one row for the company, holding the later text.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [CreditReport] Where [CO_ID] = ?"), {company}), 1);
    EXPECT_EQ(scalar(QStringLiteral("Select [CRF] From [CreditReport] Where [CO_ID] = ?"), {company}).toString(),
              QStringLiteral("SECOND"));
    exec(QStringLiteral("Insert Into [CreditReport] ([CO_ID], [CRF]) Values (99, 'OTHER')"));
    // Saving again does not touch the row that belongs to company 99.
    info()->CreditSave(&report);
    EXPECT_EQ(scalar(QStringLiteral("Select [CRF] From [CreditReport] Where [CO_ID] = 99")).toString(), QStringLiteral("OTHER"));
}

TEST_F(MasterDataRules, CompanyNamesAndBrokerCount)
{
    exec(QStringLiteral("Insert Into [Company] ([Co_ID], [Name]) Values (5, 'ZED MOTORS')"));
    EXPECT_EQ(info()->GetCoName(QStringLiteral("5")), QStringLiteral("ZED MOTORS"));
    // An unknown company gives an empty name.
    EXPECT_EQ(info()->GetCoName(QStringLiteral("6")), QString());
    EXPECT_EQ(info()->LAH_Count(), 1); // the broker every new data folder has
    // Deleting the VendType 1 vendors brings the count to 0, so LAH_Count counts the vendors of
    // that type.
    exec(QStringLiteral("Delete From [Vendors] Where [VendType] = 1"));
    EXPECT_EQ(info()->LAH_Count(), 0);
}

} // namespace
