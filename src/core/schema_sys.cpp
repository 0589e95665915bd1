// Tables of lotmark1.mdb, the system database: the settings row, taxes, the
// DMV book, window stickers, commissions, quick quotes, warranty records.

#include "core/schema_build.h"

namespace schema::build {

namespace {

TableDef general()
{
    Table t("General", DbFile::System);
    // Tasks, ProgRuns, CompactRuns and PlaceScreen are plain integers with no default given.
    t << integer("Tasks") << integer("ProgRuns") << integer("CompactRuns") << integer("PlaceScreen")
      << flag("Option5") << flag("Option6");
    // The defaults for Label1 to Label12 in order; "Title Fees" appears twice, as Label2 and
    // Label10.
    static const char* const labels[] = {"Doc Fees", "Title Fees", "UCC Chrg", "Other Fin 1",
                                         "Other Fin 2", "VSI Prem", "Soft Adds", "Hard Adds",
                                         "Sec Deposit", "Title Fees", "Admin Fees", "Setup Fee"};
    // The label columns are streamed after t.at(5) is called, so at() decides their place rather
    // than the order of this chain.
    t.at(5);
    // The bound 12 must match the label count; i = 0 gives Label1 with "Doc Fees" and i = 11 gives
    // Label12 with "Setup Fee".
    for (int i = 0; i < 12; ++i)
        t << text("Label" + QString::number(i + 1), 15, labels[i]);
    // Every SL, JL, AH and JAH column is an integer defaulting to "-1". SL and JL run 1 to 5, AH
    // and JAH 1 to 8.
    auto offered = [](const QString& n) { return integer(n, "-1"); };
    t << range("SL", 1, 5, offered) << range("JL", 1, 5, offered) << range("AH", 1, 8, offered)
      << range("JAH", 1, 8, offered);
    return t.done();
}

TableDef taxes()
{
    Table t("Taxes", DbFile::System);
    // each() builds one column per listed name: twelve rate columns defaulting to "0", then eleven
    // flags with no default given.
    t << text("State", 2) << text("StateID", 10)
      << each({"SellRate", "LahRate", "WarrRate", "AdminRate", "TitleRate", "UCCRate", "VSIRate",
               "OtherRate", "Rate1", "GapRate", "FlatRate", "Rate2"},
              [](const QString& n) { return rate(n, "0"); })
      << text("Text1", 20)
      << each({"Sell", "Lah", "Warr", "Admin", "Title", "UCC", "VSI", "Other", "Gap", "Flat", "Allow"},
              [](const QString& n) { return flag(n); });
    // County goes through at(6) with nullptr as text()'s third argument.
    t.at(6) << text("County", 50, nullptr);
    // Taxes rows are looked up by State.
    t.index({"State"});
    return t.done();
}

TableDef dmvRecord()
{
    Table t("DMVRecord", DbFile::System);
    t << lng("Co_ID") << text("Stock#", 10) << text("Control #", 30) << lng("PrevOwner")
      << lng("PurchFrom") << lng("SoldTo") << lng("Emp_ID");
    // Index is given Co_ID and Stock# together; the four people fields are passed to lookupIndex
    // instead.
    t.index({"Co_ID", "Stock#"});
    t.lookupIndex({"PrevOwner", "PurchFrom", "SoldTo", "Emp_ID"});
    return t.done();
}

// The 28 standard-equipment slots in slot order.
const QStringList kStandardSlots = {
    "AK", "DQ", "AP", "BM", "CF", "CI", "CV", "CH", "CS", "DN", "WC", "DM", "CC", "FI",
    "fs", "HH", "HB", "IE", "IH", "IW", "LG", "MP", "PM", "RD", "rs", "RT", "TA", "VM"};

TableDef wSticker()
{
    Table t("WSticker", DbFile::System);
    // NoPrice defaults to the sales line shown when a price is hidden, and ShowPrice defaults to
    // "-1". The MPG texts default to "0".
    t << lng("Co_ID") << text("StkNum", 10) << text("Price", 20)
      << text("NoPrice", 60, "ASK SALESPERSON FOR PRICING DETAILS") << flag("ShowPrice", "-1")
      << text("Comment", 250) << text("HwyMPG", 5, "0") << text("CityMPG", 5, "0")
      << range("Std", 0, 9, [](const QString& n) { return text(n, 50); })
      << range("Opt", 0, 9, [](const QString& n) { return text(n, 50); })
      << each(kStandardSlots, [](const QString& n) { return flag(n); });
    t.index({"Co_ID", "StkNum"});
    return t.done();
}

TableDef featureLines(const QString& name)
{
    // WSOpt and WSStd are both built from this one layout: company, stock number and a
    // 100-character feature text, with no index.
    Table t(name, DbFile::System);
    t << lng("Co_ID") << text("Stock#", 10) << text("Feature", 100);
    return t.done();
}

TableDef commissions()
{
    Table t("Commissions", DbFile::System);
    // Every percentage column defaults to "0"; Rep_ID, percentages and Bonus$ each run 1 to 3.
    auto pct = [](const QString& n) { return rate(n, "0"); };
    t << lng("Co_ID") << lng("Deal_ID") << text("Stock#", 10)
      << range("Rep_ID", 1, 3, [](const QString& n) { return lng(n); })
      << range("Gross%", 1, 3, pct) << range("Warr%", 1, 3, pct) << range("Fin%", 1, 3, pct)
      << range("LAH%", 1, 3, pct) << range("Gap%", 1, 3, pct)
      << range("Bonus$", 1, 3, [](const QString& n) { return money(n, "0"); })
      << flag("Split") << money("NetProfit", "0");
    t.index({"Co_ID", "Deal_ID"});
    return t.done();
}

TableDef qQuote()
{
    Table t("QQuote", DbFile::System);
    // QQuote defaults DaysTil1 to "30", PmtFrequency to "Monthly" and LAHCoverage to "NO
    // INSURANCE". It declares no index.
    t << lng("Deal_Number") << lng("Co_Link") << money("SellingPrice") << money("Allowance")
      << money("PayOff1") << money("COD") << money("OtherFin1") << money("TaxFin") << money("TaxRate2")
      << money("LifePrem") << money("AHPrem") << text("LAHCoverage", 20, "NO INSURANCE")
      << money("WarrantySell") << rate("APR") << integer("Term") << integer("DaysTil1", "30")
      << text("PmtFrequency", 15, "Monthly") << rate("BuyRate") << money("Payment") << lng("LAH_ID");
    return t.done();
}

TableDef pcaFields()
{
    Table t("PCA_Fields", DbFile::System, 18);
    // All PCA_Fields money columns default to "0", and all its text columns pass nullptr as
    // text()'s third argument.
    auto cur = [](const QString& n) { return money(n, "0"); };
    t << lng("Deal#") << lng("TransID") << text("BLast Name", 50, nullptr) << text("BState", 5, nullptr)
      << text("CarStock#", 10, nullptr) << cur("CarCost") << integer("CarYear")
      << text("CarMake", 25, nullptr) << text("CarModel", 25, nullptr) << text("CarVIN", 25, nullptr)
      << lng("CarOdometer") << cur("SellingPrice") << date("WarrantyStart")
      << text("WarrantyVendor", 200, nullptr) << date("WarrantyExpire")
      << cur("WarrantySell") << cur("WarrantyCost") << cur("WarrantyDed") << integer("WarrantyTerm")
      << lng("WarrantyMiles") << date("CancellationDate") << flag("Cancelled")
      << text("CancelReason", 200, nullptr) << cur("AmtFinanced") << cur("APR") << integer("Term")
      << date("DeliveryDate");
    // PCA_Fields rows are looked up by deal number and transaction id.
    t.index({"Deal#", "TransID"});
    return t.done();
}

} // namespace

void addSystemTables(QList<TableDef>& out)
{
    // The nine system tables are appended in this order, with featureLines called once for each
    // window-sticker feature table.
    out << general() << taxes() << dmvRecord() << wSticker() << featureLines("WSOpt")
        << featureLines("WSStd") << commissions() << qQuote() << pcaFields();
}

} // namespace schema::build
