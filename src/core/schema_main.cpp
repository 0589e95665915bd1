// Tables of lotmark.mdb, the main business data.
//
// Base fields come first in their shipped order; fields that the schema
// upgrade appends follow in the order of its steps, so a fresh file and an
// upgraded older file end with the same layout.

#include "core/schema_build.h"

namespace schema::build {

namespace {

// Every field here is a base field at step 0, because the table never calls at().
TableDef dealInfo()
{
    // A "0" default on a text field such as Stock# becomes the quoted literal '0'. The "-1" on
    // Pending and AsIs stays the number -1.
    Table t("DealInfo", DbFile::Main);
    // Lease and UCC pass nullptr, so a new row holds Null there. PmtFrequency, LAHCoverage and
    // Conjunctive default to quoted texts such as 'Monthly'.
    t << lng("Co_Link") << counter("Deal_Number") << integer("Pending", "-1") << date("DeliveryDate")
      << flag("Wholesale") << integer("Lease", nullptr) << flag("AsIs", "-1") << flag("Recourse")
      << lng("Long1") << lng("Buyer_ID") << lng("CoBuyer_ID") << lng("CoBuyer2_ID")
      << text("Buyer_LName", 40)
      << text("Stock#", 10, "0") << text("Stock#T1", 10, "0") << text("Stock#T2", 10, "0")
      << lng("Bank_ID") << lng("Warranty_ID") << lng("LAH_ID") << lng("Trade1Lien_ID")
      << lng("Trade2Lien_ID") << lng("VendOthr_ID")
      << lng("Rep1_ID") << lng("Rep2_ID") << lng("Rep3_ID") << lng("Memo_ID")
      << money("SellingPrice") << money("Allowance") << money("PayOff1") << money("PayOff2")
      << text("POGoodTil1", 10) << text("POGoodTil2", 10) << text("POVer1", 20) << text("POVer2", 20)
      << money("COD") << money("Deposit") << money("PNoteOrig") << money("PNoteBal")
      << money("AdminFees") << money("TitleFee") << money("UCC", nullptr) << money("VSI")
      << money("OtherFin1") << money("OtherFin2")
      << rate("TaxRate") << rate("TaxRate1") << money("TaxRate2") << rate("TaxRate3") << money("TaxRate4")
      << money("TaxFin") << rate("APR") << integer("Term") << money("Payment")
      << text("PmtFrequency", 15, "Monthly") << integer("DaysTil1", "30") << rate("BuyRate")
      << money("Reserve") << rate("Reserve%", "100") << flag("FlatResv")
      << money("LifePrem") << money("AHPrem") << rate("LifeComm%") << rate("AHComm%")
      << text("LAHCoverage", 20, "NO INSURANCE") << text("Conjunctive", 15, "AND")
      << money("WarrantySell") << money("WarrantyCost") << money("WarrantyDed")
      << integer("WarrantyTerm") << lng("WarrantyMiles")
      << text("WarrantyCode", 10) << text("WarrantyPlan", 25)
      << money("MSRP") << money("OrigFee") << rate("MFactor") << rate("Residual%") << money("ResidualValue")
      << money("HardAdds") << money("SoftAdds") << money("CentsPerMi") << money("GapIns") << money("SetUpFee")
      << date("ActivityDate") << date("FollowDate")
      << text("LastLook", 10) << text("Comments", 250) << text("StrInfo", 50)
      << text("Txt1", 10) << text("Txt2", 10) << text("Txt3", 10)
      << integer("Int1") << integer("Int2") << integer("Int3")
      << integer("BHPH_Grace") << text("BHPH_LateFee", 10, "5%") << money("BHPH_Bal");
    // Three plain indexes: DealInfo_Co_Link, DealInfo_Buyer_ID and DealInfo_Stock#. None of them
    // is listed as a lookup index.
    t.index({"Co_Link", "Buyer_ID", "Stock#"});
    // lookupIndex also appends each entry to indexes, so a fresh file gets 3 + 13 = 16 indexes.
    // The last entry makes one index over two fields, named DealInfo_Co_Link_Long1.
    t.lookupIndex({"CoBuyer_ID", "CoBuyer2_ID", "Bank_ID", "Warranty_ID", "LAH_ID", "Trade1Lien_ID",
                   "Trade2Lien_ID", "VendOthr_ID", "Rep1_ID", "Rep2_ID", "Rep3_ID", "Memo_ID",
                   // the wholesale wizard's next batch number
                   "Co_Link,Long1"});
    return t.done();
}

TableDef pNotes()
{
    Table t("PNotes", DbFile::Main);
    // Amount passes "0", which stays the literal 0 instead of the money builder's 0.00.
    t << lng("Co_Link") << lng("Deal_ID") << date("DueDate") << money("Amount", "0");
    // at(3) marks AmtDue, and any field streamed after it, as added by step 3, so AmtDue comes
    // last.
    t.at(3) << money("AmtDue", "0");
    t.index({"Co_Link", "Deal_ID"});
    return t.done();
}

TableDef lahIns()
{
    Table t("LAHIns", DbFile::Main);
    // range makes SL1 to SL5, JL1 to JL5 and AH1 to AH6. Each is a single with default 0.0000.
    t << lng("Co_Link") << integer("TermMos", "1")
      << range("SL", 1, 5, [](const QString& n) { return single(n); })
      << range("JL", 1, 5, [](const QString& n) { return single(n); })
      << range("AH", 1, 6, [](const QString& n) { return single(n); });
    // Step 4 appends JAH1 to JAH8 and then AH7 and AH8. So AH7 comes after JAH8, not after AH6.
    t.at(4) << range("JAH", 1, 8, [](const QString& n) { return single(n); })
            << single("AH7") << single("AH8");
    t.index({"Co_Link"});
    return t.done();
}

// The 28 optional-equipment slots in slot order, without `RX` (slot 20),
// which the upgrade appends.
const QStringList kOptionalSlotsShipped = {
    "AC", "IS", "AW", "ST", "AB", "4W", "EX", "CD", "CT", "OA", "DA", "HS", "LA", "PA",
    "PB", "PL", "PT", "PS", "PW", "SP", "SR", "OB", "TG", "TC", "TT", "TU", "4S"};

TableDef inventory()
{
    Table t("Inventory", DbFile::Main);
    // each puts the 27 shipped slot flags between DueDate and RS. OC to OG follow RS, and DelDate
    // closes the base fields.
    t << lng("Co_Link") << text("StkNum", 10) << lng("OrigMiles") << lng("Miles", "10")
      << integer("InventType") << date("StkDate") << money("Pack") << integer("Year", nullptr)
      << text("Make", 15) << text("Model", 15) << text("Type", 15) << text("Color", 15)
      << flag("TMU") << flag("ExcessMiles") << integer("Doors", "4") << integer("Cylinders", "6")
      << text("VIN", 17) << text("DOM", 5) << text("PrevTitle", 20) << text("TitleState", 2)
      << text("PrevOwner", 40) << money("ACV", "0") << money("CostAdjust", "0")
      << money("Retail") << money("Retail1") << text("Options", 50)
      << text("Fuel", 10, "GAS") << integer("Pass", "5") << text("Trans", 10, "AUTO")
      << text("CarTrk", 10, "CAR") << text("N/U", 10, "USED") << text("Txt1", 50) << text("Txt2", 50)
      << money("Amt1") << money("Amt2") << money("Amt3") << integer("Int1")
      << text("Ret/Wsl", 10, "RETAIL") << flag("Salvage") << lng("FlrVend_ID")
      << money("OrgFloor") << money("FloorBal") << date("FloorDate") << date("DueDate")
      << each(kOptionalSlotsShipped, [](const QString& n) { return flag(n); })
      << flag("RS") << each({"OC", "OD", "OE", "OF", "OG"}, [](const QString& n) { return flag(n); })
      << date("DelDate");
    // RX is added at step 22 as an integer, after DelDate, so it is not placed among the other
    // slot flags.
    t.at(22) << integer("RX") << text("DetailImage", 100) << integer("ImageSent");
    // Two plain indexes, Inventory_Co_Link and Inventory_StkNum. They are separate from the
    // composite lookup index Inventory_Co_Link_StkNum.
    t.index({"Co_Link", "StkNum"});
    // A vehicle is found by company and stock number, and the stock list by
    // company and status, without walking the company's ten years of rows.
    t.lookupIndex({"FlrVend_ID", "Co_Link,StkNum", "Co_Link,InventType"});
    return t.done();
}

TableDef vehicleHistory()
{
    Table t("VehicleHistory", DbFile::Main);
    t << lng("Co_Link") << text("StkNum", 10) << date("Date") << text("RefNum", 20)
      << text("Description", 50) << money("Amount") << lng("VendorID") << money("Amt1") << text("txt1", 50);
    // Plain indexes on company and stock number. VendorID is the lookup index, named
    // VehicleHistory_VendorID.
    t.index({"Co_Link", "StkNum"});
    t.lookupIndex({"VendorID"});
    return t.done();
}

TableDef company()
{
    Table t("Company", DbFile::Main);
    // Co_ID is the counter and has no default. The table declares no index.
    t << counter("Co_ID") << text("Name", 50) << text("Address", 50) << text("City", 30)
      << text("State", 2) << text("ZipCode", 10) << text("Phone", 14) << text("Fax", 14)
      << text("Dlr_Num", 25) << text("FedTax_ID", 20) << money("AdminFees") << money("Pack")
      << text("Exp1", 20) << text("Exp2", 20) << integer("Int1") << integer("ActiveCo");
    // County is step 2, so it comes after the sixteen base fields.
    t.at(2) << text("County", 30);
    // Step 24 fields pass nullptr, so they start as Null, not ''. range makes Marquee1 to Marquee8
    // with the same rule.
    t.at(24) << memo("FrontText") << memo("Directions")
             << text("WebURL", 250, nullptr) << text("WebRoot", 250, nullptr) << text("HostName", 250, nullptr)
             << text("WebUN", 75, nullptr) << text("WebPW", 75, nullptr) << text("EMail", 100, nullptr)
             << range("Marquee", 1, 8, [](const QString& n) { return text(n, 50, nullptr); });
    return t.done();
}

TableDef customers()
{
    Table t("Customers", DbFile::Main);
    t << counter("Cust_ID") << lng("Co_Link") << text("Last/CoName", 40) << text("FirstName", 20)
      << text("MiddleName", 20) << text("Address", 50) << text("City", 30) << text("State", 2)
      << text("ZipCode", 10) << text("County", 30) << text("LegalAddress", 50) << text("LegalCity", 30)
      << text("HPhone", 14) << text("WPhone", 14) << text("SocSec", 11) << text("LicenseNum", 20)
      << date("DOB") << text("Txt1", 50) << text("Txt2", 50) << flag("Int1") << money("Amt1");
    // Email defaults to Null. The base text fields default to the empty text ''.
    t.at(20) << text("Email", 100, nullptr);
    // The index name keeps the slash, Customers_Last/CoName, and createIndexSql quotes it.
    t.index({"Last/CoName"});
    return t.done();
}

TableDef employees()
{
    Table t("Employees", DbFile::Main);
    // Job defaults to 1, Active to -1 and CommRate to 25.
    t << counter("Emp_ID") << lng("Co_Link") << text("LName", 25) << text("FName", 20) << text("MName", 20)
      << text("Address", 50) << text("City", 30) << text("State", 2) << text("ZipCode", 10)
      << text("HPhone", 14) << text("SocSec", 11) << date("DOB") << integer("Job", "1")
      << flag("Active", "-1") << date("StartDate") << date("TermDate") << rate("CommRate", "25")
      << rate("FinComm%") << rate("WarrComm%") << rate("LAHComm%") << money("Cur1") << money("Cur2");
    // Co_Link is the only index.
    t.index({"Co_Link"});
    return t.done();
}

TableDef vendors()
{
    Table t("Vendors", DbFile::Main);
    // VendType defaults to 3, FloorDays to 120, and InsLife and InsAH to 40.
    t << counter("Vend_ID") << lng("Co_Link") << integer("VendType", "3") << text("Name", 50)
      << text("Address", 50) << text("City", 30) << text("State", 2) << text("ZipCode", 10)
      << text("Phone", 14) << text("Fax", 14) << text("AcctNo", 20) << text("GovCode", 20)
      << flag("Active", "-1") << text("Comment", 100) << rate("BnkReserve") << money("BnkVSI")
      << rate("InsLife", "40") << rate("InsAH", "40") << money("InsOth") << money("FloorLimit")
      << integer("FloorDays", "120") << rate("FloorInt") << money("MarkUp") << integer("ClaimCount")
      << money("CliamTot") << money("Cur1") << text("Text1", 50);
    // Vendors are indexed by VendType alone, not by company.
    t.index({"VendType"});
    return t.done();
}

TableDef invoiceMemos()
{
    Table t("InvoiceMemos", DbFile::Main);
    // range makes Line0 to Line9, ten texts of 80 characters that each default to ''.
    t << counter("Memo_ID") << lng("Co_Link") << text("Title", 50)
      << range("Line", 0, 9, [](const QString& n) { return text(n, 80); });
    t.index({"Co_Link"});
    return t.done();
}

TableDef bhphAccounts()
{
    // The table is created at step 8, so every field streamed before at(13) carries step 8, not 0.
    Table t("BHPH_Accounts", DbFile::Main, 8);
    t << lng("Deal#") << lng("Buyer 1 ID") << lng("Buyer 2 ID") << lng("Buyer 3 ID")
      << integer("Account Status") << lng("Rep 1 ID") << lng("Rep 2 ID") << lng("Rep 3 ID")
      << memo("Memo") << integer("BLType") << date("BLDate") << text("BLStk#", 10, "0");
    // Money fields made through cur default to the literal 0, not 0.00.
    auto cur = [](const QString& n) { return money(n, "0"); };
    // Step 13 appends the balance, due and count fields after BLStk#, in this order.
    t.at(13) << each({"Balance", "AdjustTot", "AdjustPaid", "AdjustOwed", "LatesTot", "LatesPaid",
                      "LatesOwed", "PrinTot", "PrinPaid", "PrinOwed", "InterestTot", "InterestPaid",
                      "InterestOwed"}, cur)
             << date("NextDueDate") << date("LastPmtDate") << integer("OddDays")
             << cur("DailyInt") << cur("CurrentPO") << cur("CurrentPrinDue") << integer("CurrentPmtNo")
             << cur("PastDue") << cur("CurrentInterestDue")
             << integer("PayPeriods") << integer("LatesCat1") << integer("LatesCat2") << integer("LatesCat3")
             << cur("TotPaid") << integer("PmtsMissed") << integer("PmtsMade") << integer("PmtsLeft")
             << cur("GrossOrig") << cur("GrossStanding")
             << integer("LateCap1") << integer("LateCap2") << integer("LateCap3");
    // Seven plain indexes whose names keep the spaces and the hash sign, such as
    // BHPH_Accounts_Buyer 1 ID.
    t.index({"Deal#", "Buyer 1 ID", "Buyer 2 ID", "Buyer 3 ID", "Rep 1 ID", "Rep 2 ID", "Rep 3 ID"});
    return t.done();
}

TableDef bhphAdjusts()
{
    // Step 9 table. Description has no default, so it starts as Null.
    Table t("BHPH_Adjusts", DbFile::Main, 9);
    t << lng("Deal#") << integer("Type") << date("Date") << money("Amount", "0")
      << text("Description", 100, nullptr);
    t.index({"Deal#"});
    return t.done();
}

TableDef bhphPayments()
{
    // Step 10 table. Its field names hold spaces and '#', which quoteName covers in both CREATE
    // statements.
    Table t("BHPH_Payments", DbFile::Main, 10);
    auto cur = [](const QString& n) { return money(n, "0"); };
    t << lng("Deal#") << integer("Pmt#") << date("Received") << date("Due Date")
      << each({"Principal Due", "Interest Due", "Total Amount", "Principal", "Late Fees", "Interest",
               "Prev Principal", "Prev Interest", "Adjustments"}, cur);
    t.index({"Deal#"});
    return t.done();
}

TableDef reports()
{
    // Step 11 table. ID# carries its only index.
    Table t("Reports", DbFile::Main, 11);
    t << lng("ID#") << date("DateFrom") << date("DateTo") << text("Desc", 100, nullptr);
    t.index({"ID#"});
    return t.done();
}

TableDef creditLink()
{
    // Step 12 table. Each of the four link fields gets its own index.
    Table t("CreditLink", DbFile::Main, 12);
    t << lng("Co_ID") << lng("BuyerID") << lng("CoBuyerID") << lng("DealID");
    t.index({"Co_ID", "BuyerID", "CoBuyerID", "DealID"});
    return t.done();
}

TableDef kpxServer()
{
    // Step 17 table. CorpID defaults to the text '0', and every other field to Null.
    Table t("KPX_Server", DbFile::Main, 17);
    t << text("CorpID", 50, "0") << text("UserName", 100, nullptr) << text("Address", 150, nullptr)
      << text("City", 50, nullptr) << text("State", 5, nullptr) << text("Zip Code", 15, nullptr)
      << text("Phone", 15, nullptr) << text("Fax", 15, nullptr) << text("Contact", 200, nullptr);
    t.index({"CorpID"});
    return t.done();
}

TableDef creditReport()
{
    // Step 19 table: a memo beside CO_ID, which is indexed.
    Table t("CreditReport", DbFile::Main, 19);
    t << lng("CO_ID") << memo("CRF");
    t.index({"CO_ID"});
    return t.done();
}

TableDef prospects()
{
    // Step 25 table. ID is the counter, and MiddleName has room for one character.
    Table t("Prospects", DbFile::Main, 25);
    auto cur = [](const QString& n) { return money(n, "0"); };
    t << counter("ID") << lng("DealID") << lng("CustID") << lng("RepID") << date("Date")
      << text("Last/CoName", 40, nullptr) << text("FirstName", 20, nullptr) << text("MiddleName", 1, nullptr)
      << text("HPhone", 14, nullptr) << text("WPhone", 14, nullptr) << cur("CashDown") << cur("Payments")
      << integer("Year") << text("Make", 15, nullptr) << text("Model", 15, nullptr)
      << cur("PriceLow") << cur("PriceHigh") << memo("VehicleNotes") << integer("TradeYR")
      << text("TradeMK", 15, nullptr) << text("TradeMO", 15, nullptr) << cur("Appraisal") << memo("TradeNotes");
    t.index({"ID", "DealID", "CustID", "RepID"});
    return t.done();
}

TableDef security()
{
    // Declares no index. Modified has no default and ScreenSaver defaults to ''.
    Table t("Security", DbFile::Main);
    t << date("Modified") << text("ScreenSaver", 50);
    return t.done();
}

TableDef forms()
{
    // Height and Width are singles with numeric defaults 11.00 and 8.50. The margins are texts
    // whose default is the quoted '0.00'.
    Table t("Forms", DbFile::Main);
    // Margins are typed inches kept as text.
    t << counter("Form_ID") << text("FileName", 50) << text("MenuCaption", 60) << integer("Type")
      << integer("TypeSub") << integer("InActive")
      << text("Top", 10, "0.00") << text("Bottom", 10, "0.00") << text("Left", 10, "0.00")
      << text("Right", 10, "0.00") << single("Height", "11.00") << single("Width", "8.50")
      << money("Cur1") << money("Cur2") << integer("Int1") << integer("Int2") << lng("Long1") << lng("Co_Link");
    // Indexed by FileName only, even though Co_Link is present.
    t.index({"FileName"});
    return t.done();
}

TableDef queries()
{
    Table t("Queries", DbFile::Main);
    // RptName is the only index.
    t << lng("Co_Link") << text("RptName", 50) << text("Field", 100) << text("Operator", 10) << text("Value", 100);
    t.index({"RptName"});
    return t.done();
}

TableDef qSort()
{
    Table t("QSort", DbFile::Main);
    // Sort defaults to Null and Order to the text 'Desc'.
    t << lng("Co_Link") << text("RptName", 50) << text("Sort", 100, nullptr) << text("Order", 10, "Desc");
    t.index({"RptName"});
    return t.done();
}

// Older tables: the upgrade deletes BHPH; the repair still restores defaults
// of all three when a file holds them.
TableDef bhph()
{
    // legacy() keeps BHPH out of tablesOf, so createFile never makes it, but table("BHPH") still
    // finds it.
    Table t("BHPH", DbFile::Main);
    t << lng("Deal_Number") << lng("Co_Link") << money("AmountDue") << money("LateDue")
      << money("Applied_Intrest") << money("Applied_Prin") << money("Applied_Late") << money("AmtRecvd")
      << text("Comment", 50);
    t.legacy();
    return t.done();
}

TableDef taxTables()
{
    Table t("TaxTables", DbFile::Main);
    t << lng("Co_Link") << text("State", 2) << text("StateID", 10) << money("Tax") << integer("TaxType")
      << text("TaxFormula", 50) << text("CountyCity", 30) << text("TaxCode", 10)
      << integer("Int1") << integer("Int2") << integer("Int3") << money("Cur1") << money("Cur2") << money("Cur3");
    // Legacy like BHPH: it is in the description but not in fresh files.
    t.legacy();
    return t.done();
}

TableDef toDo()
{
    Table t("ToDo", DbFile::Main);
    t << lng("Co_Link") << text("DoThing", 100);
    t.legacy();
    return t.done();
}

} // namespace

void addMainTables(QList<TableDef>& out)
{
    // This order becomes Main's creation order in tablesOf, which skips the three legacy tables at
    // the end. tables() appends the system and small-file lists after these.
    out << dealInfo() << pNotes() << lahIns() << inventory() << vehicleHistory() << company()
        << customers() << employees() << vendors() << invoiceMemos() << security() << forms()
        << queries() << qSort() << bhphAccounts() << bhphAdjusts() << bhphPayments() << reports()
        << creditLink() << kpxServer() << creditReport() << prospects()
        << bhph() << taxTables() << toDo();
}

} // namespace schema::build
