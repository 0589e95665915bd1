// The schema upgrade on a set of files of an older release, built here from
// the base fields of the shipped tables (no upgrade fields, no upgrade
// tables, the obsolete BHPH table, a 10-character Company.Dlr_Num).

#include "core/folders.h"
#include "core/check_fields.h"
#include "core/lmbas.h"
#include "core/schema.h"
#include "platform/db/database.h"
#include "filedb.h"
#include "datafolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <gtest/gtest.h>

using namespace schema;

namespace {

// Joins a file of the set onto a folder by its name from fileName(f); every test reaches a file
// only through this, so a set in any temporary folder is addressed the same way.
QString pathOf(const QString& folder, DbFile f)
{
    return QDir(folder).filePath(fileName(f));
}

// A Company.Dlr_Num of `dlrNumSize` characters; 0 leaves the field out.
void makeOlderRelease(const QString& folder, int dlrNumSize = 10)
{
    // Writes every file of the set as an older release left it: in one transaction per file, only
    // the tables of step 0, each with only its step-0 fields, so no upgrade table or upgrade field
    // exists yet. An ASSERT that fails here returns from this helper alone, and the calling test
    // then goes on with a partly built set.
    for (DbFile f : allFiles()) {
        lmtest::FileDb db(pathOf(folder, f), true);
        ASSERT_TRUE(db.isOpen());
        ASSERT_TRUE(db.begin());
        for (const TableDef& t : tables()) {
            // A table of a later step belongs to the upgrade and is skipped, as is every table of
            // another file.
            if (t.file != f || t.step != 0)
                continue;
            QList<FieldDef> base;
            // fd is taken by value, so the size set for Dlr_Num changes only this copy and never
            // the shared definition that the fresh folder and the layout checks read.
            for (FieldDef fd : t.fields) {
                if (fd.step != 0)
                    continue;
                // Dlr_Num is the one field whose old shape varies: dlrNumSize 0 leaves it out of
                // Company, any other value declares it that wide, e.g. the default 10 gives the
                // 10-character field that the upgrade is expected to widen.
                if (t.name == u"Company" && fd.name == u"Dlr_Num") {
                    if (dlrNumSize == 0)
                        continue;
                    fd.size = dlrNumSize;
                }
                base << fd;
            }
            // createTableSql gets the table's definition but the reduced field list, so the table
            // holds the old columns only; on failure the file's error text is added to the
            // message.
            ASSERT_TRUE(db.exec(createTableSql(t, base))) << db.lastError().toStdString();
        }
        ASSERT_TRUE(db.commit());
    }
    // Rows go only into the main file; the tables of the other files stay empty.
    lmtest::FileDb main(pathOf(folder, DbFile::Main), false);
    ASSERT_TRUE(main.exec("INSERT INTO Company (Co_ID, Name) VALUES (1, 'FIRST MOTORS'), (2, 'SECOND')"));
    // The values are written only when the field exists: company 1's is 10 characters, filling a
    // 10-wide field exactly, and company 2's is short, so the widening test sees both a full and a
    // short value come through.
    if (dlrNumSize > 0) {
        ASSERT_TRUE(main.exec("UPDATE Company SET Dlr_Num = CASE Co_ID WHEN 1 THEN 'D-00012345' ELSE 'X1' END"));
    }
    // Each insert lands in a different table, the obsolete BHPH among them, so after the upgrade
    // the test can tell kept rows from a dropped table.
    ASSERT_TRUE(main.exec(
        "INSERT INTO Customers ([Last/CoName], FirstName) VALUES ('SMITH', 'ANN'), ('JONES', 'BOB');"
        "INSERT INTO Inventory (Co_Link, StkNum, VIN) VALUES (1, 'A1', '1HGCV1F36KA260181');"
        "INSERT INTO BHPH (Deal_Number, Co_Link) VALUES (1, 1);"
        "INSERT INTO PNotes (Co_Link, Deal_ID, Amount) VALUES (1, 7, 25.5);"))
        << main.lastError().toStdString();
    // Deleted companies leave the counter above the highest row; it must stay there.
    ASSERT_TRUE(main.exec("INSERT INTO Company (Co_ID, Name) VALUES (9, 'GONE'); DELETE FROM Company WHERE Co_ID = 9;"));
}

// Everything a file says about itself, and its row counts: two equal dumps
// mean nothing changed.
QString dump(const QString& folder)
{
    // Yields one text per folder: for each file in allFiles order, either "<name> missing" or
    // every schema statement from sqlite_master sorted by name, each table's followed by "rows N".
    // Indexes give their statement only, so an added index, a changed column or a lost row each
    // change the text, and two dumps compare as plain strings.
    QString out;
    for (DbFile f : allFiles()) {
        // A file that is not there is named and skipped, so the dump also records which files
        // exist.
        if (!QFile::exists(pathOf(folder, f))) {
            out += fileName(f) + " missing\n";
            continue;
        }
        lmtest::FileDb db(pathOf(folder, f), false);
        for (const QVariantList& r : db.rows("SELECT name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name")) {
            out += r.value(1).toString() + '\n';
            // Only entries whose statement starts with CREATE TABLE get a row count; the table
            // name is put in brackets for the count query.
            if (r.value(1).toString().startsWith("CREATE TABLE"))
                out += QStringLiteral("rows %1\n").arg(
                    db.rows(QStringLiteral("SELECT count(*) FROM [%1]").arg(r.value(0).toString())).value(0).value(0).toInt());
        }
    }
    return out;
}

// A table's columns as the file declares them.
QStringList layout(const QString& dbPath, const QString& table)
{
    // Gives one string per column in the file's declared order: name, declared type, default text
    // and a trailing " pk" for a key column, so two equal lists mean the same columns, types,
    // defaults and keys in the same order. Each entry starts with the name and a space, which lets
    // tests find a column with a pattern such as "^Label1 ".
    lmtest::FileDb db(dbPath, false);
    QStringList out;
    for (const lm::FieldDef& c : db.columns(table))
        out << c.name + ' ' + c.declaredType + ' ' + c.defaultText + (c.primaryKey ? " pk" : "");
    return out;
}

} // namespace

TEST(SchemaUpgrade, OlderReleaseReachesTheCurrentLayoutAndKeepsItsRows)
{
    // Upgrades an older set as host without forcing, then holds every table that the current
    // definitions give each file against the same table in a freshly made folder.
    QTemporaryDir old;
    makeOlderRelease(old.path());
    CheckFieldsIn(old.path(), /*isHost=*/true, /*force=*/false);

    lmtest::DataFolder fresh;
    ASSERT_TRUE(fresh.ok());
    // tablesOf lists only the tables a file has now, so a table the upgrade drops is never
    // compared here; BHPH is checked by name below.
    for (DbFile f : allFiles())
        for (const TableDef* t : tablesOf(f)) {
            SCOPED_TRACE(t->name.toStdString());
            EXPECT_EQ(layout(pathOf(old.path(), f), t->name), layout(fresh.file(f), t->name));
        }

    lmtest::FileDb main(pathOf(old.path(), DbFile::Main), false);
    // BHPH has no place in the current layout and must be gone, not merely emptied.
    EXPECT_FALSE(main.hasTable("BHPH"));
    // The widened dealer number keeps every value, the rows keep their order and ids.
    EXPECT_EQ(main.column("SELECT Dlr_Num FROM Company ORDER BY Co_ID"), (QStringList{"D-00012345", "X1"}));
    EXPECT_EQ(main.column("SELECT Name FROM Company ORDER BY Co_ID"), (QStringList{"FIRST MOTORS", "SECOND"}));
    EXPECT_EQ(main.column("SELECT [Last/CoName] FROM Customers ORDER BY Cust_ID"), (QStringList{"SMITH", "JONES"}));
    EXPECT_EQ(main.column("SELECT VIN FROM Inventory"), QStringList{"1HGCV1F36KA260181"});
    EXPECT_EQ(main.column("SELECT Amount FROM PNotes"), QStringList{"25.5"});
    // Rows that existed before read an appended field's default.
    EXPECT_EQ(main.column("SELECT ifnull(County, 'null') FROM Company WHERE Co_ID = 1"), QStringList{""});
    // The counter carries on above every number used before, deleted ones included.
    ASSERT_TRUE(main.exec("INSERT INTO Company (Name) VALUES ('THIRD')"));
    // Companies 1 and 2 remain and 9 was deleted, so max(Co_ID)+1 would give 3; the new row gets
    // 10 only if the id counter from before the upgrade is carried over.
    EXPECT_EQ(main.column("SELECT max(Co_ID) FROM Company"), QStringList{"10"});
    // A row inserted after the upgrade reads the same empty County default as the rows that were
    // there before.
    EXPECT_EQ(main.column("SELECT County FROM Company WHERE Co_ID = 10"), QStringList{""});
    // No table whose name contains "rebuild" may remain once the upgrade is done.
    EXPECT_EQ(main.column("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '%rebuild%'"), QStringList{});
}

TEST(SchemaUpgrade, RunningItAgainChangesNothing)
{
    // Runs the upgrade once, then again without and with force; the dump, statements and row
    // counts alike, must not change between runs.
    QTemporaryDir old;
    makeOlderRelease(old.path());
    CheckFieldsIn(old.path(), true, false);
    const QString once = dump(old.path());
    CheckFieldsIn(old.path(), true, false);
    EXPECT_EQ(dump(old.path()).toStdString(), once.toStdString());
    CheckFieldsIn(old.path(), true, true);
    EXPECT_EQ(dump(old.path()).toStdString(), once.toStdString());

    // A fresh set is already current.
    lmtest::DataFolder fresh(/*withSample=*/true);
    // A freshly made folder with sample rows is already current, so one run must leave its dump as
    // it was.
    const QString before = dump(fresh.path());
    CheckFieldsIn(fresh.path(), true, false);
    EXPECT_EQ(dump(fresh.path()).toStdString(), before.toStdString());
}

TEST(SchemaUpgrade, WorkstationChangesNothingEvenWhenForced)
{
    // As a workstation (isHost false) the upgrade must leave an older set exactly as it was, even
    // when forced; the dump taken before both runs must equal the one after.
    QTemporaryDir old;
    makeOlderRelease(old.path());
    const QString before = dump(old.path());
    CheckFieldsIn(old.path(), /*isHost=*/false, false);
    CheckFieldsIn(old.path(), /*isHost=*/false, true);
    EXPECT_EQ(dump(old.path()).toStdString(), before.toStdString());
}

TEST(SchemaUpgrade, TheMarkerFieldDoesNotHideAMissingStep)
{
    // A two-column Prospects table is put into the main file before the upgrade. The run must
    // still carry out the later steps, shown by BHPH_Accounts appearing, and must leave the
    // Prospects it found with its two columns.
    QTemporaryDir old;
    makeOlderRelease(old.path());
    {
        lmtest::FileDb main(pathOf(old.path(), DbFile::Main), false);
        ASSERT_TRUE(main.exec("CREATE TABLE Prospects (ID INTEGER, LastName VARCHAR(40))"));
    }
    // The marker is there, but the tables of later steps are not: the steps run.
    CheckFieldsIn(old.path(), true, false);
    lmtest::FileDb main(pathOf(old.path(), DbFile::Main), false);
    EXPECT_TRUE(main.hasTable("BHPH_Accounts"));
    EXPECT_EQ(layout(pathOf(old.path(), DbFile::Main), "Prospects").size(), 2); // an existing table keeps its layout
}

TEST(SchemaUpgrade, MissingCreditFileSkipsOnlyItsSteps)
{
    // With the credit file removed, the upgrade must neither recreate it nor stop: the steps of
    // Main and Features still run, as Prospects, Descriptions and the Link column of
    // MasterEquipList show.
    QTemporaryDir old;
    makeOlderRelease(old.path());
    ASSERT_TRUE(QFile::remove(pathOf(old.path(), DbFile::Credit)));
    CheckFieldsIn(old.path(), true, false);
    EXPECT_FALSE(QFile::exists(pathOf(old.path(), DbFile::Credit)));
    lmtest::FileDb main(pathOf(old.path(), DbFile::Main), false);
    EXPECT_TRUE(main.hasTable("Prospects"));
    lmtest::FileDb features(pathOf(old.path(), DbFile::Features), false);
    EXPECT_TRUE(features.hasTable("Descriptions"));
    // Link must be the last column, i.e. appended after the fields MasterEquipList already had.
    EXPECT_TRUE(layout(pathOf(old.path(), DbFile::Features), "MasterEquipList").last().startsWith("Link "));
}

TEST(SchemaUpgrade, ExistingUpgradeTablesKeepTheirLayoutAndGetLaterFields)
{
    // BHPH_Accounts and Bureaus are created beforehand with a short layout. The upgrade must keep
    // what it finds rather than replace it with the current layout: BLStk#, Buyer 1 ID and EFX
    // stay absent, while GrossStanding, LateCap3, AppGen and Control_Key are appended.
    QTemporaryDir old;
    makeOlderRelease(old.path());
    {
        // BHPH_Accounts of a release before BLStk#, and Bureaus before its later fields.
        lmtest::FileDb main(pathOf(old.path(), DbFile::Main), false);
        ASSERT_TRUE(main.exec("CREATE TABLE [BHPH_Accounts] ([Deal#] INTEGER DEFAULT 0, [Memo] LONGTEXT)"));
        lmtest::FileDb credit(pathOf(old.path(), DbFile::Credit), false);
        ASSERT_TRUE(credit.exec("CREATE TABLE [Bureaus] ([Profile#] INTEGER DEFAULT 0, [AppFirst] VARCHAR(20))"));
    }
    CheckFieldsIn(old.path(), true, false);

    const QStringList accounts = layout(pathOf(old.path(), DbFile::Main), "BHPH_Accounts");
    // Each pattern is anchored at the start and ends in a space, so it matches one column name
    // exactly and not a longer name sharing its start.
    EXPECT_TRUE(accounts.filter(QRegularExpression("^BLStk# ")).isEmpty());
    EXPECT_TRUE(accounts.filter(QRegularExpression("^Buyer 1 ID ")).isEmpty());
    EXPECT_FALSE(accounts.filter(QRegularExpression("^GrossStanding ")).isEmpty());
    EXPECT_FALSE(accounts.filter(QRegularExpression("^LateCap3 ")).isEmpty());
    lmtest::FileDb main(pathOf(old.path(), DbFile::Main), false);
    // An existing BHPH_Accounts also gets no indexes from the upgrade.
    EXPECT_TRUE(main.indexSqlOf("BHPH_Accounts").isEmpty());

    const QStringList bureaus = layout(pathOf(old.path(), DbFile::Credit), "Bureaus");
    EXPECT_TRUE(bureaus.filter(QRegularExpression("^EFX ")).isEmpty());
    EXPECT_FALSE(bureaus.filter(QRegularExpression("^AppGen ")).isEmpty());
    EXPECT_FALSE(bureaus.filter(QRegularExpression("^Control_Key ")).isEmpty());
}

TEST(SchemaUpgrade, DealerNumberWidensOnlyFromTenCharacters)
{
    struct Case {
        int oldSize; // 0: the field is missing
        QString want;
    };
    // Only the old 10-character width becomes VARCHAR(25); 20 and 25 stay as they are, and a
    // missing Dlr_Num is added as VARCHAR(25).
    const Case cases[] = {{10, "VARCHAR(25)"}, {20, "VARCHAR(20)"}, {25, "VARCHAR(25)"}, {0, "VARCHAR(25)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldSize);
        // Each case builds its set in its own temporary folder, so no case sees another's files.
        QTemporaryDir old;
        makeOlderRelease(old.path(), c.oldSize);
        CheckFieldsIn(old.path(), true, false);
        lmtest::FileDb main(pathOf(old.path(), DbFile::Main), false);
        QString declared;
        for (const lm::FieldDef& col : main.columns("Company"))
            if (col.name == u"Dlr_Num")
                declared = col.declaredType;
        EXPECT_EQ(declared.toStdString(), c.want.toStdString());
        // With oldSize 0 the builder writes no dealer numbers, so there are no values to compare.
        if (c.oldSize != 0) {
            EXPECT_EQ(main.column("SELECT Dlr_Num FROM Company ORDER BY Co_ID"), (QStringList{"D-00012345", "X1"}));
        }
    }
}

TEST(SchemaUpgrade, CheckFieldsUpgradesTheDataFolderOnTheHostOnly)
{
    // Check_Fields works on the global DataPath and on the program's own folder, so both are saved
    // first and put back at the end. With the own folder set to an empty folder, the call with -1
    // must leave the set unchanged; with the own folder set to the data folder, the call with 0
    // must upgrade it.
    QTemporaryDir old, workstation;
    makeOlderRelease(old.path());
    const QString savedPath = lmbas::DataPath;
    const QString savedProgram = lmbas::OwnDataFolder();
    lmbas::DataPath = old.path();

    lmbas::SetOwnDataFolder(workstation.path()); // no lotmark.mdb beside the program
    const QString before = dump(old.path());
    lmbas::Check_Fields(-1);
    EXPECT_EQ(dump(old.path()).toStdString(), before.toStdString());

    lmbas::SetOwnDataFolder(old.path());
    lmbas::Check_Fields(0);
    lmtest::FileDb main(pathOf(old.path(), DbFile::Main), false);
    EXPECT_FALSE(main.hasTable("BHPH"));
    EXPECT_TRUE(main.hasTable("Prospects"));

    lmbas::DataPath = savedPath;
    lmbas::SetOwnDataFolder(savedProgram);
}

// The verify buttons say "Databases are now up to date!" only when the
// upgrade ran on every file; otherwise they name what was left.
TEST(SchemaUpgrade, TheNoticeNamesWhatTheUpgradeCouldNotReach)
{
    // With the features file removed, a forced host run reports exactly that path as missing and
    // UpgradeNotice names it in one sentence, while the other files are still upgraded. A
    // workstation run gets the not-the-host notice naming the folder, and a current folder gives
    // an empty notice.
    QTemporaryDir old;
    makeOlderRelease(old.path());
    ASSERT_TRUE(QFile::remove(pathOf(old.path(), DbFile::Features)));
    const UpgradeOutcome missing = CheckFieldsIn(old.path(), true, true);
    EXPECT_EQ(missing.missing, QStringList{pathOf(old.path(), DbFile::Features)});
    EXPECT_EQ(UpgradeNotice(missing).toStdString(),
              ("The database " + pathOf(old.path(), DbFile::Features)
               + " was not found; it was not brought up to date.").toStdString());
    EXPECT_TRUE(lmtest::FileDb(pathOf(old.path(), DbFile::Main), false).hasTable("Prospects")); // the others were

    const UpgradeOutcome workstation = CheckFieldsIn(old.path(), false, true);
    EXPECT_EQ(UpgradeNotice(workstation).toStdString(),
              ("The databases in " + old.path()
               + " were not brought up to date: this computer is not the host.  Verify them on the host, the "
                 "computer that holds them.").toStdString());

    lmtest::DataFolder current;
    ASSERT_TRUE(current.ok());
    EXPECT_TRUE(UpgradeNotice(CheckFieldsIn(current.path(), true, true)).isEmpty());
}

// A file that another user holds locked keeps its older layout this time and
// costs one short wait, not one a statement; the next run upgrades it.
TEST(SchemaUpgrade, LockedFileIsLeftForTheNextRun)
{
    // A second connection holds an exclusive transaction on the system file and the lock wait is
    // cut to 20 ms, so the run meets the lock quickly. It must report that file alone as locked
    // and none as missing, still upgrade the main file, and leave General without Label1; once the
    // lock is released, the next run adds Label1.
    QTemporaryDir old;
    makeOlderRelease(old.path());
    // UpgradeLockWaitMs is global, so its value is saved here and restored at the end.
    const int savedWait = UpgradeLockWaitMs;
    UpgradeLockWaitMs = 20;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(pathOf(old.path(), DbFile::System).toUtf8().constData(), &other, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const UpgradeOutcome locked = CheckFieldsIn(old.path(), true, false);
    EXPECT_EQ(locked.locked, QStringList{pathOf(old.path(), DbFile::System)});
    EXPECT_TRUE(locked.missing.isEmpty());
    lmtest::FileDb main(pathOf(old.path(), DbFile::Main), false);
    EXPECT_TRUE(main.hasTable("Prospects"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(layout(pathOf(old.path(), DbFile::System), "General").filter(QRegularExpression("^Label1 ")).isEmpty());

    CheckFieldsIn(old.path(), true, false);
    EXPECT_FALSE(layout(pathOf(old.path(), DbFile::System), "General").filter(QRegularExpression("^Label1 ")).isEmpty());
    UpgradeLockWaitMs = savedWait;
}

// The link checks of the start-up cleaning look rows up by these fields;
// files of this release skip the upgrade's steps, yet gain the indexes.
TEST(SchemaUpgrade, LookupIndexesAreAddedWhereMissingAndServeTheLinkChecks)
{
    // Starts from a current folder with sample rows and drops three lookup indexes. A workstation
    // run must not add them back; a host run must, and each group of fields is then checked
    // through the plan SQLite gives for an OR of equality tests on them.
    lmtest::DataFolder current(/*withSample=*/true);
    ASSERT_TRUE(current.ok());
    {
        lmtest::FileDb main(current.mainDb(), false);
        ASSERT_TRUE(main.exec("DROP INDEX [DealInfo_CoBuyer_ID]; DROP INDEX [VehicleHistory_VendorID]"));
        lmtest::FileDb sys(current.sysDb(), false);
        ASSERT_TRUE(sys.exec("DROP INDEX [DMVRecord_SoldTo]"));
    }
    CheckFieldsIn(current.path(), /*isHost=*/false, false);
    EXPECT_TRUE(lmtest::FileDb(current.mainDb(), false).createSql("DealInfo_CoBuyer_ID").isEmpty());

    CheckFieldsIn(current.path(), /*isHost=*/true, false);
    struct Check {
        DbFile file;
        const char* table;
        QStringList fields;
    };
    // Each entry groups the fields of one table that one link check tests together.
    const Check checks[] = {
        {DbFile::Main, "DealInfo", {"Buyer_ID", "CoBuyer_ID", "CoBuyer2_ID"}},
        {DbFile::System, "DMVRecord", {"PrevOwner", "PurchFrom", "SoldTo"}},
        {DbFile::Main, "DealInfo", {"Bank_ID", "Warranty_ID", "LAH_ID", "Trade1Lien_ID", "Trade2Lien_ID", "VendOthr_ID"}},
        {DbFile::Main, "VehicleHistory", {"VendorID"}},
        {DbFile::Main, "Inventory", {"FlrVend_ID"}},
        {DbFile::System, "DMVRecord", {"Emp_ID"}},
        {DbFile::Main, "DealInfo", {"Rep1_ID", "Rep2_ID", "Rep3_ID"}},
        {DbFile::Main, "DealInfo", {"Memo_ID"}},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.fields.join(", ").toStdString());
        lmtest::FileDb db(current.file(c.file), false);
        QStringList tests;
        for (const QString& f : c.fields)
            tests << lm::Database::quoteName(f) + " = 7";
        const QList<QVariantList> plan =
            db.rows("EXPLAIN QUERY PLAN SELECT 1 FROM " + lm::Database::quoteName(c.table) + " WHERE " + tests.join(" OR ") + " LIMIT 1");
        ASSERT_FALSE(plan.isEmpty());
        // The fourth column of an EXPLAIN QUERY PLAN row is its detail text; SCAN there means the
        // table or a whole index is read through rather than searched, so every term of the OR
        // must be served by an index.
        for (const QVariantList& row : plan)
            EXPECT_FALSE(row.value(3).toString().startsWith("SCAN")) << row.value(3).toString().toStdString();
    }
}
