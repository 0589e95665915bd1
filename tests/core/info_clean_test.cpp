/*
 * Tests the frmInfo steps Clean_CustDB, Clean_VendDB, Clean_EmpDB and Clean_InvDB on InfoEnv's
 * main and system databases. A row whose name is empty, spaces only or Null is deleted unless
 * another row points to it, and a linked row is renamed to an UNKNOWN placeholder instead. SetUp
 * adds two companies, makes company 1 active and empties Vendors, so only the test's own vendors
 * exist. add, nameOf and exists insert and look up rows by table, key and name field, and runAll
 * calls the four steps in order.
 */
#include "info_env.h"

namespace {

class Cleaning : public coretest::InfoEnv {
protected:
    void SetUp() override
    {
        InfoEnv::SetUp();
        addCompany(1, QStringLiteral("FIRST"));
        addCompany(2, QStringLiteral("SECOND"));
        set(QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("1"));
        exec(QStringLiteral("Delete From [Vendors]"));
    }
    // Adds a row with the given name (a Null QVariant for none); returns its key.
    int add(const char* table, const char* nameField, const QVariant& name)
    {
        // The table and field names are spliced into the SQL text, and only the name value is
        // bound.
        exec(QStringLiteral("Insert Into [%1] ([%2]) Values (?)").arg(QString::fromLatin1(table), QString::fromLatin1(nameField)),
             {name});
        return int(mainDb->lastInsertId());
    }
    QVariant nameOf(const char* table, const char* key, const char* nameField, int id)
    {
        return scalar(QStringLiteral("Select [%1] From [%2] Where [%3] = ?")
                          .arg(QString::fromLatin1(nameField), QString::fromLatin1(table), QString::fromLatin1(key)),
                      {id});
    }
    // This is true only when exactly one row has that key.
    bool exists(const char* table, const char* key, int id)
    {
        return count(QStringLiteral("Select Count(*) From [%1] Where [%2] = ?")
                         .arg(QString::fromLatin1(table), QString::fromLatin1(key)),
                     {id}) == 1;
    }
    void runAll()
    {
        frmInfo* f = info();
        f->Clean_CustDB();
        f->Clean_VendDB();
        f->Clean_EmpDB();
        f->Clean_InvDB();
    }
};

TEST_F(Cleaning, BlankRowsGoUnlessSomethingPointsToThem)
{
    // Customers.
    const int named = add("Customers", "Last/CoName", QStringLiteral("SMITH"));
    const int blanks = add("Customers", "Last/CoName", QStringLiteral("   "));
    const int nullName = add("Customers", "Last/CoName", QVariant());
    const int coBuyer = add("Customers", "Last/CoName", QStringLiteral(" "));
    const int soldTo = add("Customers", "Last/CoName", QString());
    // The deal belongs to company 2 while company 1 is active, so links must be looked for across
    // companies.
    const int deal = addDeal(2, QStringLiteral("X"), 0); // a deal of another company
    exec(QStringLiteral("Update [DealInfo] Set [CoBuyer_ID] = ? Where [Deal_Number] = ?"), {coBuyer, deal});
    // DMVRecord lives in the system database, so a link from there must also keep the customer.
    execSys(QStringLiteral("Insert Into [DMVRecord] ([Co_ID], [Stock#], [SoldTo]) Values (2, 'X', ?)"), {soldTo});

    // Vendors: one used only by an expense row, one only as floor-plan
    // vendor of another company's vehicle.
    const int expenseVendor = add("Vendors", "Name", QString());
    const int floorVendor = add("Vendors", "Name", QString());
    const int unusedVendor = add("Vendors", "Name", QStringLiteral("  "));
    exec(QStringLiteral("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [VendorID]) Values (1, 'X', ?)"), {expenseVendor});
    exec(QStringLiteral("Insert Into [Inventory] ([Co_Link], [StkNum], [FlrVend_ID]) Values (2, 'Y', ?)"), {floorVendor});
    // gapBroker is linked only through DealInfo's VendOthr_ID.
    const int gapBroker = add("Vendors", "Name", QString());
    exec(QStringLiteral("Update [DealInfo] Set [VendOthr_ID] = ? Where [Deal_Number] = ?"), {gapBroker, deal});

    // Employees: a first name alone does not make a name.
    const int firstOnly = add("Employees", "LName", QString());
    // This employee has a first name but no last name and nothing links to it, so it is expected
    // to be deleted.
    exec(QStringLiteral("Update [Employees] Set [FName] = 'ANN' Where [Emp_ID] = ?"), {firstOnly});
    const int rep = add("Employees", "LName", QVariant());
    exec(QStringLiteral("Update [DealInfo] Set [Rep2_ID] = ? Where [Deal_Number] = ?"), {rep, deal});

    // Invoice memos.
    const int memo = add("InvoiceMemos", "Title", QString());
    const int usedMemo = add("InvoiceMemos", "Title", QString());
    exec(QStringLiteral("Update [DealInfo] Set [Memo_ID] = ? Where [Deal_Number] = ?"), {usedMemo, deal});

    runAll();

    // A row with a real name is left as it was.
    EXPECT_EQ(nameOf("Customers", "Cust_ID", "Last/CoName", named).toString(), QStringLiteral("SMITH"));
    EXPECT_FALSE(exists("Customers", "Cust_ID", blanks));
    EXPECT_FALSE(exists("Customers", "Cust_ID", nullName));
    // Linked blank customers are renamed, not deleted, whether the link comes from DealInfo or
    // from DMVRecord.
    EXPECT_EQ(nameOf("Customers", "Cust_ID", "Last/CoName", coBuyer).toString(), QStringLiteral("UNKNOWN CUSTOMER"));
    EXPECT_EQ(nameOf("Customers", "Cust_ID", "Last/CoName", soldTo).toString(), QStringLiteral("UNKNOWN CUSTOMER"));

    EXPECT_EQ(nameOf("Vendors", "Vend_ID", "Name", expenseVendor).toString(), QStringLiteral("UNKNOWN VENDOR"));
    EXPECT_EQ(nameOf("Vendors", "Vend_ID", "Name", floorVendor).toString(), QStringLiteral("UNKNOWN VENDOR"));
    EXPECT_EQ(nameOf("Vendors", "Vend_ID", "Name", gapBroker).toString(), QStringLiteral("UNKNOWN VENDOR"));
    EXPECT_FALSE(exists("Vendors", "Vend_ID", unusedVendor));

    EXPECT_FALSE(exists("Employees", "Emp_ID", firstOnly));
    EXPECT_EQ(nameOf("Employees", "Emp_ID", "LName", rep).toString(), QStringLiteral("UNKNOWN EMPLOYEE"));

    // The unlinked memo goes, and the memo that a deal uses is renamed.
    EXPECT_FALSE(exists("InvoiceMemos", "Memo_ID", memo));
    EXPECT_EQ(nameOf("InvoiceMemos", "Memo_ID", "Title", usedMemo).toString(), QStringLiteral("UNKNOWN MEMO"));

    // The shared cursors are still on the active company, and the checks
    // looked rows up without opening them.
    EXPECT_EQ(info()->Data7->RecordSourceParams(), QVariantList{1});
    // Data7 still has company 1 as its parameter and no open recordset.
    EXPECT_EQ(info()->Data7->recordset(), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();

    // A second start changes nothing.
    const auto before = mainDb->query(QStringLiteral("Select [Cust_ID], [Last/CoName] From [Customers] Order By 1")).rows;
    // This is the vendor count before the second pass.
    const int vendors = count(QStringLiteral("Select Count(*) From [Vendors]"));
    runAll();
    // After renaming, no linked row is blank any more, so a second pass finds nothing to change.
    EXPECT_EQ(mainDb->query(QStringLiteral("Select [Cust_ID], [Last/CoName] From [Customers] Order By 1")).rows, before);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [Vendors]")), vendors);
}

TEST_F(Cleaning, ABlankRowIsKeptWhenItsLinksCannotBeRead)
{
    // The DMV records cannot be read: whether they name this customer is
    // unknown, so the row must not be deleted.
    const int blank = add("Customers", "Last/CoName", QString());
    // Renaming the table makes any read of DMVRecord fail.
    execSys(QStringLiteral("Alter Table [DMVRecord] Rename To [DMVRecordGone]"));
    info()->Clean_CustDB();
    EXPECT_TRUE(exists("Customers", "Cust_ID", blank));
    EXPECT_FALSE(errors.isEmpty()); // the failure was reported
}

} // namespace
