// Field defaults of the main database and the empty-field sweep.
#include "repair_env.h"

#include "core/schema.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <QRegularExpression>

using namespace repairtest;

namespace {

// The tables whose described defaults the first test compares after the rebuild; any of them
// missing from the file is skipped there.
const QStringList kRestoredTables = {"DealInfo", "Inventory", "Company", "Customers", "Employees", "InvoiceMemos",
                                     "VehicleHistory", "Vendors", "BHPH", "Forms", "LAHIns", "PNotes", "QSort",
                                     "Queries", "TaxTables", "ToDo"};

// Each test gets a RepairEngine over the fixture's data folder that reports into a RecordingView,
// and reaches the files directly through OtherUser connections.
class Defaults : public RepairEnv {
protected:
    // The table as an older or damaged release left it: no defaults, text
    // fields that refuse empty text, a required company link.
    void loseDefinitions(const QString& table)
    {
        OtherUser db(file("lotmark.mdb"));
        QString sql = db.value(QString("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table));
        // Strips every DEFAULT clause whose value is a quoted literal (doubled quotes inside
        // allowed) or a signed number, e.g. "[AsIs] SMALLINT DEFAULT -1" becomes "[AsIs]
        // SMALLINT".
        sql.remove(QRegularExpression(R"(\s+DEFAULT\s+('(?:[^']|'')*'|[-+]?[0-9.]+))"));
        // Every VARCHAR column gets the declared type the check further down expects, e.g.
        // "NOTEMPTY VARCHAR(40)".
        sql.replace("VARCHAR(", "NOTEMPTY VARCHAR(");
        sql.replace("[Co_Link] INTEGER", "[Co_Link] INTEGER NOT NULL");
        // sqlite_master can only be updated while writable_schema is on; it is switched off again
        // once the statement has run.
        ASSERT_TRUE(db.exec("PRAGMA writable_schema = ON"));
        sqlite3_stmt* st = nullptr;
        // The new SQL is bound rather than spliced into the statement, so its quotes need no
        // escaping.
        sqlite3_prepare_v2(db.db, "UPDATE sqlite_master SET sql = ?1 WHERE name = ?2", -1, &st, nullptr);
        const QByteArray s = sql.toUtf8(), n = table.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so s and n only need to live until the
        // bind returns.
        sqlite3_bind_text(st, 1, s.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, n.constData(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        ASSERT_TRUE(db.exec("PRAGMA writable_schema = OFF"));
    }
    // Opens the file through lm::Database, so the engine sees the schema as it is stored now.
    lm::DatabasePtr open() { return lm::Database::open(file("lotmark.mdb")); }

    // The view is declared before the engine because members are initialized in declaration order
    // and the engine is built with a reference to it.
    RecordingView view;
    repair::RepairEngine engine{data.path(), view};
};

TEST_F(Defaults, EveryDescribedDefaultIsRestoredAndEveryRowKept)
{
    // BHPH, TaxTables and ToDo of older releases are back too when a file holds them.
    ASSERT_TRUE(OtherUser(file("lotmark.mdb")).exec(
        schema::createTableSql(*schema::table(u"ToDo")).toUtf8().constData()));
    ASSERT_TRUE(OtherUser(file("lotmark.mdb")).exec("INSERT INTO [ToDo] ([Co_Link], [DoThing]) VALUES (1, 'CALL')"));
    for (const char* t : {"DealInfo", "Inventory", "Customers", "Forms", "QSort", "ToDo"})
        loseDefinitions(t);
    OtherUser before(file("lotmark.mdb"));
    // quote() keeps NULL and empty text apart, so the concatenation can be compared byte for byte
    // after the rebuild.
    const QString deals = before.value("SELECT group_concat(quote([Deal_Number]) || quote([AsIs]) || quote([Buyer_LName])) FROM [DealInfo]");
    const QString stock = before.value("SELECT group_concat(quote([StkNum]) || quote([Doors]) || quote([Retail])) FROM [Inventory]");
    // The AUTOINCREMENT counter must survive the rebuild too.
    const QString counter = before.value("SELECT seq FROM sqlite_sequence WHERE name = 'DealInfo'");
    ASSERT_NE(deals, "<null>");
    // These asserts confirm the damage is in place before the repair runs; "<null>" is what the
    // helper returns here for a NULL value.
    ASSERT_EQ(before.value("SELECT dflt_value FROM pragma_table_info('DealInfo') WHERE name = 'AsIs'"), "<null>");
    ASSERT_EQ(before.value("SELECT type FROM pragma_table_info('DealInfo') WHERE name = 'Buyer_LName'"),
              "NOTEMPTY VARCHAR(40)");
    ASSERT_EQ(before.value("SELECT \"notnull\" FROM pragma_table_info('Inventory') WHERE name = 'Co_Link'"), "1");

    // The four rebuild passes run one after another on the same open database.
    const lm::DatabasePtr db = open();
    engine.Rebuild_Defaults(*db);
    engine.Rebuild_Defaults1(*db);
    engine.Rebuild_Defaults2(*db);
    engine.Rebuild_Defaults3(*db);

    for (const QString& name : kRestoredTables) {
        if (!db->tableExists(name))
            continue;
        const auto def = db->tableDef(name);
        for (const schema::FieldDef& f : schema::table(name)->fields) {
            // Only plain fields with a described default are compared: fields with a nonzero step,
            // counter fields and fields without default text are skipped.
            if (f.step != 0 || f.counter || f.defaultText.isEmpty())
                continue;
            const lm::FieldDef* now = def->field(f.name);
            ASSERT_NE(now, nullptr) << name << "." << f.name;
            EXPECT_EQ(now->defaultText, f.defaultText) << name << "." << f.name;
            // Restored text fields must accept empty text again, undoing the NOTEMPTY type set
            // above.
            if (f.type == lm::dbText) {
                EXPECT_TRUE(now->allowZeroLength) << name << "." << f.name;
            }
        }
    }
    // The NOT NULL added to Co_Link is dropped in the restored tables.
    EXPECT_FALSE(db->tableDef("DealInfo")->field("Co_Link")->required);
    EXPECT_FALSE(db->tableDef("Inventory")->field("Co_Link")->required);
    // Fields that are not restored keep what they had.
    EXPECT_TRUE(db->tableDef("Customers")->field("Co_Link")->required);
    EXPECT_FALSE(db->tableDef("Customers")->field("Email")->allowZeroLength);
    // Closed before the file is read through a separate connection.
    db->close();

    OtherUser after(file("lotmark.mdb"));
    EXPECT_EQ(after.value("SELECT group_concat(quote([Deal_Number]) || quote([AsIs]) || quote([Buyer_LName])) FROM [DealInfo]"), deals);
    EXPECT_EQ(after.value("SELECT group_concat(quote([StkNum]) || quote([Doors]) || quote([Retail])) FROM [Inventory]"), stock);
    EXPECT_EQ(after.value("SELECT seq FROM sqlite_sequence WHERE name = 'DealInfo'"), counter);
    EXPECT_EQ(after.value("SELECT [DoThing] FROM [ToDo]"), "CALL");
    // The Co_Link index must exist exactly once after the rebuild: neither lost nor duplicated.
    EXPECT_EQ(after.value("SELECT count(*) FROM sqlite_master WHERE name = 'DealInfo_Co_Link'"), "1");
    EXPECT_EQ(after.value("PRAGMA integrity_check"), "ok");
    // A new row starts with the defaults again.
    ASSERT_TRUE(after.exec("INSERT INTO [DealInfo] ([Buyer_ID]) VALUES (0)"));
    // "-1", "Monthly" and "NO INSURANCE" come from the three restored defaults, joined by ||.
    EXPECT_EQ(after.value("SELECT [AsIs] || [PmtFrequency] || [LAHCoverage] FROM [DealInfo] WHERE rowid = last_insert_rowid()"),
              "-1MonthlyNO INSURANCE");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// rootpage is part of the compared text, so a table recreated with identical SQL would still show
// up as a change.
TEST_F(Defaults, IntactTablesAreLeftAsTheyAre)
{
    OtherUser before(file("lotmark.mdb"));
    const QString schema = before.value("SELECT group_concat(name || rootpage || sql) FROM sqlite_master");
    const lm::DatabasePtr db = open();
    engine.Rebuild_Defaults(*db);
    engine.Rebuild_Defaults3(*db);
    db->close();
    EXPECT_EQ(OtherUser(file("lotmark.mdb")).value("SELECT group_concat(name || rootpage || sql) FROM sqlite_master"),
              schema);
}

TEST_F(Defaults, SweepFillsEmptyFieldsWithTheirDefaults)
{
    {
        OtherUser db(file("lotmark.mdb"));
        // NULLs are written on purpose into fields with and without defaults.
        ASSERT_TRUE(db.exec("INSERT INTO [DealInfo] ([Deal_Number], [Co_Link], [AsIs], [DeliveryDate], [PmtFrequency]) "
                            "VALUES (9001, 0, NULL, NULL, NULL)"));
        ASSERT_TRUE(db.exec("INSERT INTO [Inventory] ([Co_Link], [StkNum], [Doors], [Retail], [StkDate]) "
                            "VALUES (0, 'N1', NULL, NULL, NULL)"));
        ASSERT_TRUE(db.exec("INSERT INTO [Customers] ([Cust_ID], [Co_Link], [Last/CoName], [SocSec], [Email], [DOB]) "
                            "VALUES (9001, 0, 'NULLMAN', NULL, NULL, NULL)"));
    }
    const lm::DatabasePtr db = open();
    // The progress value the sweep starts from; the next test shows the steps it records from
    // there.
    view.value = 40;
    engine.Null_Sweep(*db);
    db->close();

    OtherUser after(file("lotmark.mdb"));
    const struct {
        const char* sql;
        const char* value;
    } cases[] = {
        {"SELECT [AsIs] FROM [DealInfo] WHERE [Deal_Number] = 9001", "-1"},
        {"SELECT [PmtFrequency] FROM [DealInfo] WHERE [Deal_Number] = 9001", "Monthly"},
        {"SELECT [DeliveryDate] FROM [DealInfo] WHERE [Deal_Number] = 9001", "<null>"},
        {"SELECT [Doors] FROM [Inventory] WHERE [StkNum] = 'N1'", "4"},
        {"SELECT [Retail] FROM [Inventory] WHERE [StkNum] = 'N1'", "0"},
        {"SELECT [StkDate] FROM [Inventory] WHERE [StkNum] = 'N1'", "<null>"},
        {"SELECT quote([SocSec]) FROM [Customers] WHERE [Cust_ID] = 9001", "''"},
        // A text field without a default gets what a new row would: empty text.
        {"SELECT quote([Email]) FROM [Customers] WHERE [Cust_ID] = 9001", "''"},
        {"SELECT [DOB] FROM [Customers] WHERE [Cust_ID] = 9001", "<null>"},
    };
    // DeliveryDate, StkDate and DOB have no default and stay NULL; SocSec and Email become empty
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(after.value(c.sql), c.value) << c.sql;
}

TEST_F(Defaults, SweepProgressStepsFollowTheNumberOfTables)
{
    const struct {
        int tables;
        QList<int> steps;
    } cases[] = {
        {25, [] { QList<int> s; for (int p = 42; p <= 90; p += 2) s << p; return s; }()},
        {2, {100, 100}},
        {1, {40}},
    };
    for (const auto& c : cases) {
        // A separate file per case, so each database holds only the tables the case creates.
        const QString path = file(QString("sweep%1.mdb").arg(c.tables));
        {
            const lm::DatabasePtr db = lm::Database::open(path, lm::Database::OpenMode::Create);
            db->begin();
            for (int i = 0; i < c.tables; ++i) {
                // Each table gets one row whose N is NULL, so the sweep has something to fill in
                // every table.
                db->execute(QString("CREATE TABLE [T%1] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [N] SMALLINT DEFAULT 7)").arg(i));
                db->execute(QString("INSERT INTO [T%1] ([N]) VALUES (NULL)").arg(i));
            }
            db->commit();
            RecordingView steps;
            steps.value = 40;
            // A fresh engine and recorder per case, so each case records only its own steps.
            repair::RepairEngine(data.path(), steps).Null_Sweep(*db);
            EXPECT_EQ(steps.steps, c.steps) << c.tables << " tables";
            // T0 shows the sweep filled the NULL with the default 7.
            EXPECT_EQ(db->scalar("SELECT [N] FROM [T0]").toInt(), 7) << c.tables << " tables";
            db->close();
        }
    }
}

TEST_F(Defaults, SweepFillsOnlyNullsAndAFieldThatRefusesItsDefaultStopsNoOther)
{
    const lm::DatabasePtr db = lm::Database::open(file("refuse.mdb"), lm::Database::OpenMode::Create);
    // B's default 'XX' fails its own CHECK, so writing that default into B can never succeed.
    db->execute("CREATE TABLE [T] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [A] SMALLINT DEFAULT 7, "
                "[B] VARCHAR(5) DEFAULT 'XX' CHECK ([B] <> 'XX'), [C] SMALLINT DEFAULT 3, [D] DATETIME)");
    db->execute("INSERT INTO [T] ([A], [B], [C]) VALUES (NULL, NULL, NULL), (1, NULL, NULL), (NULL, 'OK', 2)");
    RecordingView view;
    repair::RepairEngine(data.path(), view).Null_Sweep(*db);
    QStringList rows;
    for (const QVariantList& r :
         db->query("SELECT quote([A]) || ' ' || quote([B]) || ' ' || quote([C]) || ' ' || quote([D]) FROM [T] ORDER BY [ID]").rows)
        rows << r.at(0).toString();
    // A and C get 7 and 3 wherever they were NULL, even in rows where B failed; B stays NULL, D
    // has no default and stays NULL, and the values 1, 'OK' and 2 are untouched.
    EXPECT_EQ(rows, QStringList({"7 NULL 3 NULL", "1 NULL 3 NULL", "7 'OK' 2 NULL"}));
    db->close();
}

TEST_F(Defaults, FieldNamesInTheirOrder)
{
    const lm::DatabasePtr db = open();
    // The names come back in the order given here, and a table with no listed names gives an empty
    // list.
    EXPECT_EQ(repair::RepairEngine::ListItemNames(*db, "ToDo"), QStringList());
    EXPECT_EQ(repair::RepairEngine::ListItemNames(*db, "CreditLink"),
              QStringList({"Co_ID", "BuyerID", "CoBuyerID", "DealID"}));
    db->close();
}

} // namespace
