/*
 * Checks how inventory writes land in the main and system databases: adding a vehicle with its
 * default values and DMV row, refusing a stock number already taken within a company, a race with
 * a second SQLite connection that holds the write lock, UpdateDMV's "*" convention and renaming,
 * and Vehicle_Delete across six tables. VehicleWrites uses the shared InventoryEnv fixture
 * unchanged. VehicleDeletion adds helpers that count rows per table, for one company or in total,
 * and that seed one row of a stock number in each table. The deletion tests compare totals before
 * and after, so any stray deletion in either file shows up.
 */
#include <gtest/gtest.h>

#include "inventory_env.h"

#include "platform/basic.h"
#include "platform/clock.h"

#include <QFile>
#include <sqlite3.h>

using inventory::AddResult;

namespace {

class VehicleWrites : public invtest::InventoryEnv {};

// Runs raw SQL and reports SQLite's message on failure; an ASSERT inside a void helper returns
// only from the helper, so the calling test goes on.
void run(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
}

} // namespace

TEST_F(VehicleWrites, AddGivesANewVehicleItsValuesAndDmvRow)
{
    auto f = files();
    // InStock is stored as InventType 1 and the currency as Pack 300, as the map below checks.
    ASSERT_EQ(f.AddVehicle("2001", {inventory::InStock, lm::Currency(300)}), AddResult::Added);
    const lm::QueryResult r = main->query("Select * From [Inventory] Where [Co_Link] = 0 And [StkNum] = '2001'");
    ASSERT_EQ(r.rows.size(), 1u);
    // Every other column holds the default AddVehicle writes; comparing as strings matches numbers
    // and text alike.
    const QVariantMap expected{{"InventType", 1},     {"Pack", 300},       {"Miles", 0},      {"OrigMiles", 0},
                               {"Year", 0},           {"Ret/Wsl", "RETAIL"}, {"N/U", "USED"},  {"CarTrk", "CAR"},
                               {"Doors", 4},          {"Cylinders", 6},    {"Pass", 5},       {"Trans", "AUTO"},
                               {"Fuel", "GAS"},       {"AC", 0},           {"Int1", 0}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(r.value(0, it.key()).toString(), it.value().toString()) << it.key().toStdString();
    EXPECT_EQ(r.value(0, "StkDate").toDate(), lm::Today());
    EXPECT_EQ(countSys("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = '2001'"), 1);

    // The number taken is refused; another company may use it.
    EXPECT_EQ(f.AddVehicle("2001", {}), AddResult::Duplicate);
    // 1001 already belongs to company 0 in the fixture's data, so it is refused like the number
    // just added.
    EXPECT_EQ(f.AddVehicle("1001", {}), AddResult::Duplicate);
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = '2001'"), 1);
    EXPECT_EQ(countSys("Select Count(*) From [DMVRecord] Where [Stock#] = '2001'"), 1);
    EXPECT_EQ(files(kOther).AddVehicle("2001", {inventory::Incoming, {}}), AddResult::Added);
    EXPECT_EQ(vehicleField(kOther, "2001", "InventType").toInt(), inventory::Incoming);
}

// Another workstation has begun adding 3001: it has checked the number and
// holds the write lock. Ours must wait for it and then see its vehicle; the
// busy handler lets the other workstation finish while ours waits.
TEST_F(VehicleWrites, TwoWorkstationsAddingOneNumberGiveOneVehicle)
{
    // A second connection to the same main file plays the other workstation; BEGIN IMMEDIATE takes
    // the write lock, so our writes get SQLITE_BUSY until it commits.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(folder.mainDb()).constData(), &other), SQLITE_OK);
    run(other, "BEGIN IMMEDIATE");
    ASSERT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = '3001'"), 0);

    struct Other {
        sqlite3* db;
        int waits = 0;
    } state{other};
    // On the first busy callback the other connection inserts 3001 and commits, releasing the
    // lock; returning 1 makes SQLite retry, and after 100 calls returning 0 lets the busy error
    // through. AddVehicle can only answer Duplicate if it checks the number after winning the
    // lock.
    sqlite3_busy_handler(
        main->handle(),
        [](void* p, int) {
            auto* o = static_cast<Other*>(p);
            if (o->waits++ == 0) {
                sqlite3_exec(o->db, "Insert Into [Inventory] ([Co_Link], [StkNum], [InventType]) Values (0, '3001', 1)",
                             nullptr, nullptr, nullptr);
                sqlite3_exec(o->db, "COMMIT", nullptr, nullptr, nullptr);
            }
            return o->waits < 100 ? 1 : 0;
        },
        &state);
    const AddResult ours = files().AddVehicle("3001", {});
    main->setBusyTimeout(5000);
    sqlite3_close(other);

    EXPECT_GE(state.waits, 1);
    EXPECT_EQ(ours, AddResult::Duplicate);
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = '3001'"), 1);
    // The refused add leaves no DMV row in the system file either.
    EXPECT_EQ(countSys("Select Count(*) From [DMVRecord] Where [Stock#] = '3001'"), 0);
}

TEST_F(VehicleWrites, DmvRowIsAddedOnceAndEditedByStar)
{
    auto f = files();
    // A row of the same number for kOther, holding 9s, shows that every change below stays within
    // company 0.
    sys->execute("Insert Into [DMVRecord] ([Co_ID], [Stock#], [PrevOwner], [SoldTo]) Values (?, '4001', 9, 9)",
                 {kOther});
    const auto row = [&](const QString& stock) {
        return sys->query("Select * From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = ?", {stock});
    };

    // With no row present the first call adds one; the second must find it rather than add a copy.
    f.UpdateDMV("4001", "*", "*", "*", "*", "*");
    f.UpdateDMV("4001", "*", "*", "*", "*", "*");
    ASSERT_EQ(row("4001").rows.size(), 1u);

    // After the two stock numbers come PrevOwner, PurchFrom, Emp_ID and SoldTo; "*" keeps a value,
    // anything else replaces it, so the next call clears only SoldTo.
    f.UpdateDMV("4001", "*", "3", "4", "5", "6");
    f.UpdateDMV("4001", "*", "*", "*", "*", "0"); // the delivery undone
    lm::QueryResult r = row("4001");
    EXPECT_EQ(r.value(0, "PrevOwner").toInt(), 3);
    EXPECT_EQ(r.value(0, "PurchFrom").toInt(), 4);
    EXPECT_EQ(r.value(0, "Emp_ID").toInt(), 5);
    EXPECT_EQ(r.value(0, "SoldTo").toInt(), 0);

    // A new number renames an existing row; a missing row is added under the first.
    f.UpdateDMV("4001", "4002", "*", "*", "*", "*");
    EXPECT_TRUE(row("4001").isEmpty());
    EXPECT_EQ(row("4002").value(0, "PrevOwner").toInt(), 3);
    // 4003 has no row, so the row is created as 4003 and the new number 4004 is not used.
    f.UpdateDMV("4003", "4004", "*", "*", "*", "*");
    EXPECT_EQ(row("4003").rows.size(), 1u);
    EXPECT_TRUE(row("4004").isEmpty());

    // The other company's row of the same number was never touched.
    const lm::QueryResult theirs = sys->query("Select * From [DMVRecord] Where [Co_ID] = ?", {kOther});
    ASSERT_EQ(theirs.rows.size(), 1u);
    EXPECT_EQ(theirs.value(0, "Stock#").toString(), "4001");
    EXPECT_EQ(theirs.value(0, "SoldTo").toInt(), 9);
}

// The six tables that carry a stock number, with the file each lives in.
struct Carrier {
    const char* table;
    const char* company;
    const char* stock;
    bool system;
};
// Company columns are Co_Link or Co_ID and stock columns StkNum or Stock#, so each query takes its
// names from here.
const Carrier kCarriers[] = {
    {"Inventory", "Co_Link", "StkNum", false}, {"VehicleHistory", "Co_Link", "StkNum", false},
    {"WSticker", "Co_ID", "StkNum", true},     {"DMVRecord", "Co_ID", "Stock#", true},
    {"WSOpt", "Co_ID", "Stock#", true},        {"WSStd", "Co_ID", "Stock#", true},
};

class VehicleDeletion : public invtest::InventoryEnv {
protected:
    // Table and column names are formatted into the SQL; company and stock are bound values.
    int rows(const Carrier& c, int company, const QString& stock)
    {
        const QString sql = QStringLiteral("Select Count(*) From [%1] Where [%2] = ? And [%3] = ?")
                                .arg(c.table, c.company, c.stock);
        return (c.system ? sys : main)->scalar(sql, {company, stock}).toInt();
    }
    // Counts every company's rows, so a deletion that reaches beyond its vehicle lowers the total
    // by more than expected.
    int total(const Carrier& c)
    {
        return (c.system ? sys : main)->scalar(QStringLiteral("Select Count(*) From [%1]").arg(c.table)).toInt();
    }
    // One row of the stock number in every table (two sticker lines each).
    void carry(int company, const QString& stock, bool inInventory = true)
    {
        for (const Carrier& c : kCarriers) {
            if (!inInventory && QLatin1String(c.table) == QLatin1String("Inventory"))
                continue;
            // The "WSO" and "WSS" prefixes pick out WSOpt and WSStd.
            const int copies = QLatin1String(c.table).startsWith(QLatin1String("WSO"))
                        || QLatin1String(c.table).startsWith(QLatin1String("WSS"))
                    ? 2
                    : 1;
            for (int i = 0; i < copies; ++i)
                (c.system ? sys : main)
                    ->execute(QStringLiteral("Insert Into [%1] ([%2], [%3]) Values (?, ?)").arg(c.table, c.company, c.stock),
                              {company, stock});
        }
    }
};

TEST_F(VehicleDeletion, RemovesExactlyTheVehiclesRowsInBothFiles)
{
    // 1003: three expenses and no sticker row; 1010: floored, with a sticker.
    // Deal 3, which sold 1003, is gone: no deal names either.
    main->execute("Delete From [DealInfo] Where [Co_Link] = 0 And [Deal_Number] = 3");
    // Adds to the expenses the fixture already holds for 1003, bringing it to the three checked
    // below.
    addExpense(0, "1003", 20);
    for (const QString stock : {"1003", "1010"}) {
        SCOPED_TRACE(stock.toStdString());
        sys->execute("Insert Into [WSOpt] ([Co_ID], [Stock#], [Feature]) Values (0, ?, 'X')", {stock});
        sys->execute("Insert Into [WSStd] ([Co_ID], [Stock#], [Feature]) Values (0, ?, 'Y')", {stock});
        // The same number under kOther must survive the deletion untouched.
        carry(kOther, stock);
        // before holds each table's total and own the company-0 rows of this stock; afterwards
        // each total must drop by exactly own, e.g. VehicleHistory by 3 for 1003.
        std::map<QString, int> before, own;
        for (const Carrier& c : kCarriers) {
            before[c.table] = total(c);
            own[c.table] = rows(c, 0, stock);
        }
        EXPECT_EQ(own["Inventory"], 1);
        EXPECT_EQ(own["DMVRecord"], 1);
        if (stock == "1003") {
            EXPECT_EQ(own["VehicleHistory"], 3);
            EXPECT_EQ(own["WSticker"], 0);
        }

        files().Vehicle_Delete(stock);

        for (const Carrier& c : kCarriers) {
            EXPECT_EQ(rows(c, 0, stock), 0) << c.table;
            EXPECT_EQ(total(c), before[c.table] - own[c.table]) << c.table;
            EXPECT_GE(rows(c, kOther, stock), 1) << c.table;
        }
    }
}

// Whichever of a deal's slots names the vehicle, the deal keeps it whole and
// is named; the deal whose own trade-in goes does not count, nor does a deal
// of another company.
TEST_F(VehicleDeletion, AVehicleADealNamesStaysWithEveryRow)
{
    // The stock numbers fill the Stock#, Stock#T1 and Stock#T2 slots; the cases write "0" in
    // unused slots.
    struct Deal {
        int company, number;
        const char *sold, *trade1, *trade2;
    };
    const struct {
        const char* name;
        std::vector<Deal> deals;
        qlonglong own;
        // own is passed to Vehicle_Delete as the deal doing the deleting: in the fourth case deal
        // 50 trades 5001 in, so its own slot does not keep the vehicle, yet deal 51 selling it
        // does.
        qlonglong keptFor; // 0: deleted
    } cases[] = {
        {"sold on a deal", {{0, 50, "5001", "0", "0"}}, 0, 50},
        {"first trade-in", {{0, 50, "1009", "5001", "0"}}, 0, 50},
        {"second trade-in", {{0, 50, "1009", "0", "5001"}}, 0, 50},
        {"its own deal's trade-in", {{0, 50, "1009", "5001", "0"}}, 50, 0},
        {"its own deal's, sold on another", {{0, 50, "1009", "5001", "0"}, {0, 51, "5001", "0", "0"}}, 50, 51},
        {"another company's deal", {{kOther, 50, "5001", "0", "0"}}, 0, 0},
        {"no deal", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts clean: deals 50 and 51 and every row of 5001 in every company are
        // removed before seeding again.
        main->execute("Delete From [DealInfo] Where [Deal_Number] In (50, 51)");
        for (const Carrier& k : kCarriers)
            (k.system ? sys : main)
                ->execute(QStringLiteral("Delete From [%1] Where [%2] = '5001'").arg(k.table, k.stock));
        carry(0, "5001");
        for (const Deal& d : c.deals)
            main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [Stock#], [Stock#T1], "
                          "[Stock#T2]) Values (?, ?, -1, ?, ?, ?)",
                          {d.company, d.number, d.sold, d.trade1, d.trade2});
        std::map<QString, int> before;
        for (const Carrier& k : kCarriers)
            before[k.table] = rows(k, 0, "5001");
        // deleted must be true exactly when no deal keeps the vehicle, and keptFor names that
        // deal, with 0 when none does.
        const inventory::VehicleDeletion done = files().Vehicle_Delete("5001", c.own);
        EXPECT_EQ(done.deleted, c.keptFor == 0);
        EXPECT_EQ(done.keptFor, c.keptFor);
        for (const Carrier& k : kCarriers)
            EXPECT_EQ(rows(k, 0, "5001"), c.keptFor == 0 ? 0 : before[k.table]) << k.table;
    }
}

TEST_F(VehicleDeletion, NothingToDeleteChangesNothing)
{
    std::map<QString, int> before;
    for (const Carrier& c : kCarriers)
        before[c.table] = total(c);
    // A stock number with no rows must leave every table's total as it was.
    files().Vehicle_Delete("NONE");
    for (const Carrier& c : kCarriers)
        EXPECT_EQ(total(c), before[c.table]) << c.table;
}

TEST_F(VehicleDeletion, AFailingStepKeepsEveryRow)
{
    carry(0, "5001");
    // The trigger aborts any delete on WSStd, so one step fails after others may have run; every
    // table still holding its row shows the deletion is undone as a whole across both files.
    sys->executeScript("Create Trigger keep_lines Before Delete On [WSStd] Begin Select Raise(Abort, 'locked'); End;");
    EXPECT_THROW(files().Vehicle_Delete("5001"), lm::RuntimeError);
    for (const Carrier& c : kCarriers)
        EXPECT_GE(rows(c, 0, "5001"), 1) << c.table;
    // The system file is no longer attached: the next deletion works on it.
    sys->executeScript("Drop Trigger keep_lines;");
    // Once the trigger is gone the same deletion succeeds, so the failed attempt left nothing
    // behind that blocks it.
    files().Vehicle_Delete("5001");
    for (const Carrier& c : kCarriers)
        EXPECT_EQ(rows(c, 0, "5001"), 0) << c.table;
}
