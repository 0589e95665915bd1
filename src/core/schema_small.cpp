// Tables of the three smaller files: credit.mdb, features.mdb, amort.mdb.

#include "core/schema_build.h"

namespace schema::build {

namespace {

// An address block: street, city, state, zip.
QList<FieldDef> address(const QString& street, const QString& city, const QString& state, const QString& zip)
{
    // Each address block adds four text columns sized 50, 30, 2 and 10. The previous, prior,
    // employer, previous-employer, relative and reference addresses are all built here, so they
    // always share these sizes.
    return {text(street, 50), text(city, 30), text(state, 2), text(zip, 10)};
}

TableDef creditInfo()
{
    // Each Bank group below uses the bounds 1 to 3, and each Creditor group uses 1 to 5. This
    // keeps the name, AC, phone and balance columns of one bank or creditor numbered alike.
    // Changing a bound means changing it in every range of that group.
    Table t("CreditInfo", DbFile::Credit);
    // Rent/own is stored "R" or "O"; the decision "P", "A" or "R".
    t << lng("Cust_ID") << text("Rent", 1) << integer("LivedYrs1") << integer("LivedMos1")
      << text("LandLordPhone", 14) << text("LandLord", 40)
      << address("PrevAddress", "PrevCity", "PrevState", "PrevZip")
      << integer("PrevYrs") << integer("PrevMos") << text("PrevRent", 1)
      << address("PriorAddress", "PriorCity", "PriorState", "PriorZip")
      << integer("PriorYrs") << integer("PriorMos") << text("PriorRent", 1)
      << text("Employer", 40) << address("EmpAdd", "EmpCity", "EmpState", "EmpZip")
      << text("EmpPhone", 14) << integer("EmpYrs") << integer("EmpMos") << text("Occupation", 30)
      << text("PrevEmployer", 40) << address("PrevEmpAdd", "PrevEmpCity", "PrevEmpState", "PrevEmpZip")
      << text("PrevEmpPhone", 14) << integer("PrevEmpYrs") << integer("PrevEmpMos") << text("PrevOccupation", 30)
      << money("AnnualSalary") << money("OtherIncome") << text("SourceOthIncome", 40) << integer("Dependents")
      << text("Relative", 40) << text("Relation", 20) << address("RelAdd", "RelCity", "RelState", "RelZip")
      << text("RelPhone", 14)
      << text("Reference", 40) << text("RefRelation", 20) << address("RefAdd", "RefCity", "RefState", "RefZip")
      << text("RefPhone", 14)
      << range("Bank", 1, 3, [](const QString& n) { return text(n, 40); })
      << range("Bank", 1, 3, [](const QString& n) { return text(n, 20); }, "AC")
      << range("Bank", 1, 3, [](const QString& n) { return text(n, 14); }, "Phone")
      << range("Bank", 1, 3, [](const QString& n) { return money(n); }, "Bal")
      << range("Creditor", 1, 5, [](const QString& n) { return text(n, 40); })
      << range("Creditor", 1, 5, [](const QString& n) { return text(n, 20); }, "AC")
      << range("Creditor", 1, 5, [](const QString& n) { return text(n, 14); }, "Phone")
      << range("Creditor", 1, 5, [](const QString& n) { return money(n); }, "InitialBal")
      << range("Creditor", 1, 5, [](const QString& n) { return money(n); }, "CurBal")
      << range("Creditor", 1, 5, [](const QString& n) { return money(n); }, "Monthly")
      << money("OtherBalances") << money("OtherMonthly") << flag("Bankrupt")
      << text("Approved", 1, "P") << date("ApprovalDate") << lng("Lend_ID")
      << text("Approval_Num", 20) << text("LoanOfficer", 30) << text("Conditions", 250);
    // These columns are streamed through t.at(1) rather than the main chain. Where they land in
    // the table is set by at(), not by their place in this source.
    t.at(1) << integer("Repo") << text("WhenRepo", 20) << text("WhenBankrupt", 20) << integer("Alimony")
            << money("AlimonyAmt") << range("LoanType", 1, 5, [](const QString& n) { return text(n, 25); });
    // CreditInfo rows are found by customer, so Cust_ID is its only index.
    t.index({"Cust_ID"});
    return t.done();
}

TableDef bureaus()
{
    // The third constructor argument is passed as it stands; Descriptions and PCA_Fields give one
    // too, other tables do not.
    Table t("Bureaus", DbFile::Credit, 14);
    // Every text column of Bureaus goes through this lambda, which passes nullptr as text()'s
    // third argument. CreditInfo instead omits that argument or gives a default string.
    auto txt = [](const QString& n, int size) { return text(n, size, nullptr); };
    // EFX, XPN and TUC default to "-1" rather than taking integer()'s plain default.
    t << lng("Profile#") << integer("BureauType") << integer("EFX", "-1") << integer("XPN", "-1")
      << integer("TUC", "-1")
      << txt("AppFirst", 20) << txt("AppLast", 40) << txt("AppMiddle", 1) << txt("AppSSN", 25)
      << txt("SpouseFirst", 20) << txt("SpouseLast", 40) << txt("SpouseMiddle", 1) << txt("SpouseSSN", 25)
      << txt("StNo", 20) << txt("StName", 40) << txt("City", 20) << txt("State", 2) << txt("Zip", 10)
      << txt("Notes", 100) << date("LastRequest");
    // These five text columns go through at(16), and Control_Key goes through at(23), instead of
    // joining the chain above.
    t.at(16) << txt("AppGen", 10) << txt("SpouseGen", 10) << txt("StType", 10) << txt("StDir", 10)
             << txt("AptNo", 10);
    t.at(23) << txt("Control_Key", 100);
    // Bureaus rows are looked up by Profile#.
    t.index({"Profile#"});
    return t.done();
}

TableDef masterEquipList()
{
    // MasterEquipList lives in features.mdb.
    Table t("MasterEquipList", DbFile::Features);
    // Items label the equipment check boxes in item order, where case and
    // hyphens do not count ("T-Tops" after "Truck Cap"); the data layer
    // registers that collation on every connection.
    FieldDef item = text("Item", 25);
    // The collation is set on the field definition before it is streamed into the table. The name
    // must match the one the data layer registers, or the Item order would not follow the
    // equipment check-box rule.
    item.collation = QStringLiteral("NOHYPHEN");
    // ID is a counter column, whose next value a table rebuild keeps.
    t << counter("ID") << integer("Type") << item << text("Abrev", 5) << integer("Selected");
    t.at(21) << text("Link", 50);
    // The index is on Type, not Item, so the Item order comes from the collation alone.
    t.index({"Type"});
    return t.done();
}

TableDef descriptions()
{
    Table t("Descriptions", DbFile::Features, 15);
    // Stock# defaults to "0"; both descriptions are memo columns, so a search box on them gets
    // lm::MaxSearchLength.
    t << text("Stock#", 10, "0") << memo("DescLong") << memo("DescShort");
    t.index({"Stock#"});
    return t.done();
}

TableDef amort()
{
    Table t("Amort", DbFile::Amort);
    // TotPmts is declared with rate(), unlike the money() columns beside it.
    t << lng("Deal_ID") << integer("PmtNo") << date("DueDate") << money("Interest") << money("Principal")
      << money("Balance") << rate("TotPmts");
    // Amort rows are read per deal, hence the Deal_ID index.
    t.index({"Deal_ID"});
    return t.done();
}

} // namespace

void addSmallFileTables(QList<TableDef>& out)
{
    // The five small-file tables are appended in this order after whatever `out` already holds;
    // nothing is cleared first.
    out << creditInfo() << bureaus() << masterEquipList() << descriptions() << amort();
}

} // namespace schema::build
