// The links a generated set must keep, each as a query counting the rows
// that break it.
#include "dataset.h"

#include "core/schema.h"
#include "platform/basic.h"

#include <QDir>
#include <QFile>
#include <iterator>
#include <sqlite3.h>

namespace lmbench {

namespace {

// One named check; the report puts what before the count of breaking rows.
struct Link {
    const char* what;
    const char* sql; // counts the rows that break the link
};

// A vehicle is looked up by its stock number: the company's index holds
// most rows of a set and would make every lookup a scan ("+" keeps the
// planner off it).
constexpr Link kLinks[] = {
    {"deal without its vehicle",
     "SELECT count(*) FROM DealInfo d WHERE d.[Stock#] <> '0' AND NOT EXISTS (SELECT 1 FROM Inventory i "
     "WHERE +i.Co_Link = d.Co_Link AND i.StkNum = d.[Stock#])"},
    {"deal without its trade-in",
     "SELECT count(*) FROM DealInfo d WHERE d.[Stock#T1] <> '0' AND NOT EXISTS (SELECT 1 FROM Inventory i "
     "WHERE +i.Co_Link = d.Co_Link AND i.StkNum = d.[Stock#T1])"},
    {"deal without its buyer",
     "SELECT count(*) FROM DealInfo d WHERE d.Buyer_ID NOT IN (SELECT Cust_ID FROM Customers)"},
    {"deal without its co-buyer",
     "SELECT count(*) FROM DealInfo d WHERE d.CoBuyer_ID <> 0 AND d.CoBuyer_ID NOT IN (SELECT Cust_ID FROM Customers)"},
    {"deal with an unknown vendor",
     "SELECT count(*) FROM DealInfo d WHERE EXISTS (SELECT 1 FROM (SELECT d.Bank_ID AS v UNION ALL SELECT "
     "d.Warranty_ID UNION ALL SELECT d.Trade1Lien_ID UNION ALL SELECT d.Trade2Lien_ID UNION ALL SELECT "
     "d.VendOthr_ID UNION ALL SELECT d.LAH_ID) WHERE v <> 0 AND v NOT IN (SELECT Vend_ID FROM Vendors))"},
    {"deal with a representative of another company",
     "SELECT count(*) FROM DealInfo d WHERE NOT EXISTS (SELECT 1 FROM Employees e WHERE e.Emp_ID = d.Rep1_ID "
     "AND e.Co_Link = d.Co_Link) OR (d.Rep2_ID <> 0 AND NOT EXISTS (SELECT 1 FROM Employees e WHERE "
     "e.Emp_ID = d.Rep2_ID AND e.Co_Link = d.Co_Link))"},
    {"deal with an unknown memo",
     "SELECT count(*) FROM DealInfo d WHERE d.Memo_ID <> 0 AND d.Memo_ID NOT IN (SELECT Memo_ID FROM InvoiceMemos)"},
    {"delivered vehicle without exactly one delivered deal",
     "SELECT count(*) FROM Inventory i WHERE i.InventType = 2 AND (SELECT count(*) FROM DealInfo d WHERE "
     "+d.Co_Link = i.Co_Link AND d.[Stock#] = i.StkNum AND d.Pending = 0) <> 1"},
    {"delivered deal on a vehicle not delivered",
     "SELECT count(*) FROM DealInfo d JOIN Inventory i ON +i.Co_Link = d.Co_Link AND i.StkNum = d.[Stock#] "
     "WHERE d.Pending = 0 AND i.InventType <> 2"},
    {"incoming vehicle that is no trade-in of a pending deal",
     "SELECT count(*) FROM Inventory i WHERE i.InventType = 0 AND NOT EXISTS (SELECT 1 FROM DealInfo d WHERE "
     "+d.Co_Link = i.Co_Link AND d.[Stock#T1] = i.StkNum AND d.Pending = -1)"},
    {"stock number used twice in a company",
     "SELECT count(*) FROM (SELECT 1 FROM Inventory GROUP BY Co_Link, StkNum HAVING count(*) > 1)"},
    {"vehicle of an unknown company",
     "SELECT count(*) FROM Inventory WHERE Co_Link NOT IN (SELECT Co_ID FROM Company)"},
    {"vehicle floored with an unknown vendor",
     "SELECT count(*) FROM Inventory WHERE FlrVend_ID <> 0 AND FlrVend_ID NOT IN (SELECT Vend_ID FROM Vendors)"},
    {"cost adjustments that are not the sum of the expenses",
     "SELECT count(*) FROM Inventory i WHERE abs(i.CostAdjust - (SELECT coalesce(sum(Amount), 0) FROM "
     "VehicleHistory h WHERE +h.Co_Link = i.Co_Link AND h.StkNum = i.StkNum)) > 0.011"},
    {"expense without its vehicle",
     "SELECT count(*) FROM VehicleHistory h WHERE NOT EXISTS (SELECT 1 FROM Inventory i WHERE "
     "+i.Co_Link = h.Co_Link AND i.StkNum = h.StkNum) OR h.VendorID NOT IN (SELECT Vend_ID FROM Vendors)"},
    {"note line without its deal",
     "SELECT count(*) FROM PNotes p WHERE NOT EXISTS (SELECT 1 FROM DealInfo d WHERE d.Co_Link = p.Co_Link "
     "AND d.Deal_Number = p.Deal_ID)"},
    {"account without its deal or buyer",
     "SELECT count(*) FROM BHPH_Accounts a WHERE a.[Deal#] NOT IN (SELECT Deal_Number FROM DealInfo) OR "
     "a.[Buyer 1 ID] NOT IN (SELECT Cust_ID FROM Customers)"},
    {"repossession without its vehicle",
     "SELECT count(*) FROM BHPH_Accounts a WHERE a.[BLStk#] <> '0' AND NOT EXISTS (SELECT 1 FROM Inventory i "
     "JOIN DealInfo d ON +d.Co_Link = +i.Co_Link WHERE d.Deal_Number = a.[Deal#] AND i.StkNum = a.[BLStk#])"},
    {"payment without its account",
     "SELECT count(*) FROM BHPH_Payments p WHERE p.[Deal#] NOT IN (SELECT [Deal#] FROM BHPH_Accounts)"},
    {"adjustment without its account",
     "SELECT count(*) FROM BHPH_Adjusts p WHERE p.[Deal#] NOT IN (SELECT [Deal#] FROM BHPH_Accounts)"},
    {"prospect with an unknown deal, customer or representative",
     "SELECT count(*) FROM Prospects p WHERE (p.DealID <> 0 AND p.DealID NOT IN (SELECT Deal_Number FROM "
     "DealInfo)) OR (p.CustID <> 0 AND p.CustID NOT IN (SELECT Cust_ID FROM Customers)) OR p.RepID NOT IN "
     "(SELECT Emp_ID FROM Employees)"},
    {"employee of an unknown company",
     "SELECT count(*) FROM Employees WHERE Co_Link NOT IN (SELECT Co_ID FROM Company)"},
    {"rates of a vendor that is no broker",
     "SELECT count(*) FROM LAHIns r WHERE r.Co_Link NOT IN (SELECT Vend_ID FROM Vendors WHERE VendType = 1)"},
    {"DMV entry without its vehicle",
     "SELECT count(*) FROM sys.DMVRecord r WHERE NOT EXISTS (SELECT 1 FROM Inventory i WHERE +i.Co_Link = r.Co_ID "
     "AND i.StkNum = r.[Stock#])"},
    {"DMV entry with an unknown owner, seller or buyer",
     "SELECT count(*) FROM sys.DMVRecord r WHERE (r.PrevOwner <> 0 AND r.PrevOwner NOT IN (SELECT Cust_ID FROM "
     "Customers)) OR (r.SoldTo <> 0 AND r.SoldTo NOT IN (SELECT Cust_ID FROM Customers)) OR (r.PurchFrom <> 0 "
     "AND r.PurchFrom NOT IN (SELECT Vend_ID FROM Vendors))"},
    {"sticker without its vehicle",
     "SELECT count(*) FROM sys.WSticker w WHERE NOT EXISTS (SELECT 1 FROM Inventory i WHERE +i.Co_Link = w.Co_ID "
     "AND i.StkNum = w.StkNum)"},
    {"commission without its deal",
     "SELECT count(*) FROM sys.Commissions c WHERE NOT EXISTS (SELECT 1 FROM DealInfo d WHERE d.Co_Link = c.Co_ID "
     "AND d.Deal_Number = c.Deal_ID AND d.[Stock#] = c.[Stock#])"},
    {"credit application of an unknown customer or lender",
     "SELECT count(*) FROM credit.CreditInfo c WHERE c.Cust_ID NOT IN (SELECT Cust_ID FROM Customers) OR "
     "(c.Lend_ID <> 0 AND c.Lend_ID NOT IN (SELECT Vend_ID FROM Vendors))"},
    {"credit application given twice",
     "SELECT count(*) FROM (SELECT 1 FROM credit.CreditInfo GROUP BY Cust_ID HAVING count(*) > 1)"},
    {"bureau profile of an unknown customer",
     "SELECT count(*) FROM credit.Bureaus b WHERE b.[Profile#] NOT IN (SELECT Cust_ID FROM Customers)"},
    // Leases priced as the lease page prices them from their own figures:
    // the residual value from its percentage of the MSRP and hard adds, and
    // the money-factor payment on the capitalized cost, taxes in it.
    // Cents are rounded as the program rounds them (cents(), below).
    {"lease whose residual value is not its percentage of the MSRP",
     "SELECT count(*) FROM DealInfo WHERE Lease <> 0 AND abs(ResidualValue - cents([Residual%] / 100.0 * "
     "(MSRP + HardAdds))) > 0.005"},
    {"lease whose payment is not what its own figures give",
     "SELECT count(*) FROM (SELECT Payment, Term, MFactor, ResidualValue AS rv, cents(SellingPrice + SetUpFee + "
     "SoftAdds + WarrantySell + HardAdds + GapIns + AdminFees + TitleFee + TaxFin - (COD + Allowance - PayOff1 - "
     "PayOff2 - OrigFee)) AS cap FROM DealInfo WHERE Lease <> 0 AND coalesce(Int2, 0) = 0 AND Term >= 1) "
     "WHERE abs(Payment - cents((cap - rv) / Term + (cap + rv) * MFactor)) > 0.005"},
    {"lease with no payment to make", "SELECT count(*) FROM DealInfo WHERE Lease <> 0 AND Payment <= 0"},
    // In-house accounts as the program's own routines make them.
    {"in-house deal with no payment to make",
     "SELECT count(*) FROM DealInfo d WHERE d.Payment <= 0 AND d.Bank_ID IN (SELECT Vend_ID FROM Vendors WHERE "
     "VendType = 5)"},
    // The last installment takes the cents that the rounded payment and the
    // rounded interest of every month leave; over a long term at a high rate
    // they add up to more than a dollar, so it is held to the principal left
    // rather than to the payment.
    {"in-house installment above the deal's payment",
     "SELECT count(*) FROM BHPH_Payments p JOIN DealInfo d ON d.Deal_Number = p.[Deal#] WHERE "
     "p.[Pmt#] < d.Term AND p.[Principal Due] + p.[Interest Due] > d.Payment + 0.005"},
    {"in-house last installment that is not the principal left",
     "SELECT count(*) FROM BHPH_Payments p JOIN DealInfo d ON d.Deal_Number = p.[Deal#] JOIN BHPH_Accounts a ON "
     "a.[Deal#] = p.[Deal#] WHERE p.[Pmt#] = d.Term AND Abs(p.[Principal Due] - (a.PrinTot - (SELECT "
     "coalesce(Sum(q.[Principal Due]), 0) FROM BHPH_Payments q WHERE q.[Deal#] = p.[Deal#] AND q.[Pmt#] < p.[Pmt#]))) "
     "> 0.005"},
    {"in-house schedule that does not pay off the amount financed",
     "SELECT count(*) FROM (SELECT p.[Deal#], Sum(p.[Principal Due]) AS due, Max(p.[Prev Principal]) AS financed "
     "FROM BHPH_Payments p GROUP BY p.[Deal#] HAVING Min(p.[Pmt#]) = 1 AND financed > 0 AND "
     "Abs(due - financed) > 0.005 AND Exists (SELECT 1 FROM BHPH_Payments f WHERE f.[Deal#] = p.[Deal#] AND "
     "f.[Pmt#] = 1 AND f.[Received] Is Not Null))"},
    {"account with late fees paid beyond those charged", "SELECT count(*) FROM BHPH_Accounts WHERE LatesOwed < 0"},
    {"account adjustment of an unknown type", "SELECT count(*) FROM BHPH_Adjusts WHERE Type Not In (0, 1)"},
    {"equipment description of a vehicle not in stock",
     "SELECT count(*) FROM features.Descriptions x WHERE NOT EXISTS (SELECT 1 FROM Inventory i WHERE "
     "i.StkNum = x.[Stock#] AND i.InventType <> 2)"},
};

// cents(x): x rounded to cents by the program's own rule.
void centsFunction(sqlite3_context* ctx, int, sqlite3_value** args)
{
    // A NULL argument gives NULL, and a comparison with NULL is never true, so such a row is not
    // counted as broken.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, lm::RoundHalfAway(sqlite3_value_double(args[0]), 2));
}

} // namespace

// The number of link queries; CheckAccountFigures adds one further check that is not counted here.
int LinkCheckCount()
{
    // std::size over the constexpr array, so adding a Link updates the count by itself.
    return int(std::size(kLinks));
}

// Runs every link query against the main file with the system, credit and features files attached,
// then the account-figure check, and returns one message per broken link or failed query; an empty
// list means every check passed.
QStringList CheckLinks(const QString& folder)
{
    // Messages come in the order of the attached files, then of kLinks, then of the account check.
    QStringList broken;
    const QDir dir(folder);
    // Turns a schema file into a path inside the folder, encoded for the file system.
    auto path = [&](schema::DbFile f) { return QFile::encodeName(dir.filePath(schema::fileName(f))); };
    sqlite3* db = nullptr;
    // Opened read-only: the checks only count rows.
    if (sqlite3_open_v2(path(schema::DbFile::Main).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here; closing a
        // null handle does nothing.
        sqlite3_close(db);
        return {QStringLiteral("cannot open the main database")};
    }
    // The lease checks call cents(); without this registration those queries fail to prepare and
    // are reported as errors. SQLITE_DETERMINISTIC tells SQLite that the same argument always
    // gives the same result.
    sqlite3_create_function(db, "cents", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, centsFunction, nullptr, nullptr);
    // The aliases are the schema prefixes the queries use, such as sys.DMVRecord or
    // credit.CreditInfo.
    const std::pair<const char*, schema::DbFile> attached[] = {{"sys", schema::DbFile::System},
                                                                    {"credit", schema::DbFile::Credit},
                                                                    {"features", schema::DbFile::Features}};
    for (const auto& [name, file] : attached) {
        sqlite3_stmt* st = nullptr;
        // ATTACH takes the file and the alias as bound parameters, so the path needs no quoting.
        sqlite3_prepare_v2(db, "ATTACH ? AS ?", -1, &st, nullptr);
        const QByteArray p = path(file);
        // SQLITE_TRANSIENT makes SQLite copy the path; the alias is a string literal, so
        // SQLITE_STATIC is enough for it.
        sqlite3_bind_text(st, 1, p.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name, -1, SQLITE_STATIC);
        // A file that cannot be attached is reported but does not stop the run; the queries on its
        // tables then fail to prepare and are reported one by one.
        if (sqlite3_step(st) != SQLITE_DONE)
            broken << QStringLiteral("cannot attach %1: %2").arg(QLatin1String(name), QString::fromUtf8(sqlite3_errmsg(db)));
        // The statement is finalized whether or not the attach worked, before the next one is
        // prepared.
        sqlite3_finalize(st);
    }
    // The queries run in the order of kLinks, so the report lists breaks in that order.
    for (const Link& link : kLinks) {
        sqlite3_stmt* st = nullptr;
        // A query that does not prepare, such as one naming a table that is not there, is reported
        // with SQLite's own message.
        if (sqlite3_prepare_v2(db, link.sql, -1, &st, nullptr) != SQLITE_OK) {
            broken << QStringLiteral("%1: %2").arg(QLatin1String(link.what), QString::fromUtf8(sqlite3_errmsg(db)));
        } else if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) != 0) {
            broken << QStringLiteral("%1: %2 rows").arg(QLatin1String(link.what)).arg(sqlite3_column_int64(st, 0));
        }
        // Finalizing a statement that failed to prepare, and so is still null, does nothing.
        sqlite3_finalize(st);
    }
    // Closed before the account check, which opens the main file on its own connection.
    sqlite3_close(db);
    // The account messages are appended after the link messages.
    broken << CheckAccountFigures(folder);
    return broken;
}

} // namespace lmbench
