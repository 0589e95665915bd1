// The rows that hang on a deal: deletion, the commission row, the sold
// vehicle's miles, the notes' totals and a broker's rate table.
#include "deal_files_env.h"
#include "platform/basic.h"

#include <gtest/gtest.h>

namespace {

// Deals 900 and 901 of company 3, each with two notes, a commission row and
// an in-house account.
class DealRowsTest : public dealtest::DealFilesEnv {
protected:
    // Deal 900's notes are due 300 and 200, with 100 and Null paid. The company 4 note on the same
    // deal number shows that only company 3's rows count. The BHPH rows carry no company column,
    // only the deal number.
    void SetUp() override
    {
        DealFilesEnv::SetUp();
        main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Stock#]) Values (3, 900, 'S1'), (3, 901, 'S2')");
        main->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [AmtDue], [Amount]) Values "
                      "(3, 900, 300, 100), (3, 900, 200, Null), (3, 901, 50, 0), (4, 900, 999, 0)");
        sys->execute("Insert Into [Commissions] ([Co_ID], [Deal_ID], [Stock#]) Values (3, 900, 'S1'), (3, 901, 'S2')");
        for (const char* table : {"BHPH_Accounts", "BHPH_Payments", "BHPH_Adjusts"})
            main->execute(QString("Insert Into [%1] ([Deal#]) Values (900), (901)").arg(table));
    }
};

TEST_F(DealRowsTest, DeletionRemovesExactlyTheDealsRows)
{
    // The snapshot is taken before the deletion, so the loop below can compare every table of both
    // files row for row.
    const auto before = everything();

    ASSERT_TRUE(info()->Delete_Deal("900"));

    const auto after = everything();
    EXPECT_EQ(main->scalar("Select Count(*) From [DealInfo] Where [Deal_Number] = 900").toInt(), 0);
    EXPECT_EQ(main->scalar("Select Count(*) From [PNotes] Where [Deal_ID] = 900").toInt(), 1); // company 4's
    EXPECT_EQ(sys->scalar("Select Count(*) From [Commissions] Where [Deal_ID] = 900").toInt(), 0);
    for (const char* table : {"BHPH_Accounts", "BHPH_Payments", "BHPH_Adjusts"})
        EXPECT_EQ(main->scalar(QString("Select Count(*) From [%1] Where [Deal#] = 900").arg(table)).toInt(), 0);
    // Every other table of both files is as it was; the touched ones lost only those rows.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // everything() ends each row with a line feed, so the line feed count is the row count.
        // PNotes drops 2 rows, company 3's two notes on deal 900, and every other touched table
        // drops 1.
        const QString table = it.key();
        const bool touched = QStringList{"main.DealInfo", "main.PNotes", "sys.Commissions", "main.BHPH_Accounts",
                                         "main.BHPH_Payments", "main.BHPH_Adjusts"}
                                 .contains(table);
        if (!touched)
            EXPECT_EQ(after.value(table), it.value()) << table.toStdString();
        else
            EXPECT_EQ(after.value(table).count('\n'), it.value().count('\n') - (table == "main.PNotes" ? 2 : 1))
                << table.toStdString();
    }
    // Deal 901 keeps its note, so the deletion is limited to the deal number it is given.
    EXPECT_EQ(main->scalar("Select Count(*) From [PNotes] Where [Deal_ID] = 901").toInt(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Each trigger aborts one delete, one in the system file and one in the main file. The test
// expects false, exactly one recorded error and every table of both files unchanged, so the rows
// already deleted in the other file come back too.
TEST_F(DealRowsTest, AFailedDeletionKeepsTheWholeDealAndIsReported)
{
    const struct {
        bool inSystemFile;
        const char* trigger;
    } failures[] = {
        {true, "Create Trigger fail_here Before Delete On [Commissions] Begin Select Raise(Abort, 'locked'); End"},
        {false, "Create Trigger fail_here Before Delete On [BHPH_Accounts] Begin Select Raise(Abort, 'locked'); End"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.trigger);
        errors.clear();
        (f.inSystemFile ? sys : main)->execute(f.trigger);
        const auto before = everything();
        EXPECT_FALSE(info()->Delete_Deal("900"));
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(unchangedSince(before));
        (f.inSystemFile ? sys : main)->execute("Drop Trigger fail_here");
    }
}

// Deal 901 is moved to company 4. Delete_Deal still answers true, but it removes nothing, not even
// the BHPH rows, which carry no company column.
TEST_F(DealRowsTest, AnotherCompanysDealKeepsItsAccount)
{
    main->execute("Update [DealInfo] Set [Co_Link] = 4 Where [Deal_Number] = 901");
    ASSERT_TRUE(info()->Delete_Deal("901")); // not company 3's: nothing of it goes
    EXPECT_EQ(main->scalar("Select Count(*) From [DealInfo] Where [Deal_Number] = 901").toInt(), 1);
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Accounts] Where [Deal#] = 901").toInt(), 1);
}

TEST_F(DealRowsTest, CommissionRowsMilesAndNoteTotals)
{
    // Commission rows are unique per deal: the second call with another stock number adds no row
    // and keeps S3.
    info()->ChkForComm("902", "S3");
    info()->ChkForComm("902", "OTHER");
    EXPECT_EQ(sys->scalar("Select Count(*) From [Commissions] Where [Co_ID] = 3 And [Deal_ID] = 902").toInt(), 1);
    EXPECT_EQ(sys->scalar("Select [Stock#] From [Commissions] Where [Deal_ID] = 902").toString(), "S3");

    main->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [Miles]) Values (4, 'S1', 10), (3, 'S1', 10)");
    // Only the active company's row takes the new mileage. Company 4's S1 stays at 10.
    info()->Change_Miles("S1", "45210");
    EXPECT_EQ(main->scalar("Select [Miles] From [Inventory] Where [Co_Link] = 3 And [StkNum] = 'S1'").toInt(), 45210);
    EXPECT_EQ(main->scalar("Select [Miles] From [Inventory] Where [Co_Link] = 4 And [StkNum] = 'S1'").toInt(), 10);
    info()->Change_Miles("S1", "LOTS"); // the field refuses it: reported, nothing stored
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(main->scalar("Select [Miles] From [Inventory] Where [Co_Link] = 3 And [StkNum] = 'S1'").toInt(), 45210);

    struct Case {
        const char* deal;
        double due, balance;
    };
    // 900: nothing paid on one note; 901: all unpaid; 950: no notes;
    // company 4's note on 900 does not count.
    for (const Case& c : {Case{"900", 500, 400}, Case{"901", 50, 50}, Case{"950", 0, 0}}) {
        EXPECT_DOUBLE_EQ(info()->PNote_Orig(c.deal), c.due) << c.deal;
        EXPECT_DOUBLE_EQ(info()->PNote_Bal(c.deal), c.balance) << c.deal;
    }
}

TEST_F(DealRowsTest, ABrokersRateTableIsMadeOnce)
{
    // LAH_Setup answers the VB-style false and true values, not a C++ bool.
    EXPECT_EQ(info()->LAH_Setup("77"), lm::vbFalse);
    info()->Add_LAHTable("77");
    EXPECT_EQ(info()->LAH_Setup("77"), lm::vbTrue);
    // One query reads back count, lowest and highest TermMos as a single string. "85:1-85" means
    // 85 rows whose terms run from 1 to 85.
    EXPECT_EQ(main->scalar("Select Count(*) || ':' || Min([TermMos]) || '-' || Max([TermMos]) From [LAHIns] "
                           "Where [Co_Link] = 77")
                  .toString(),
              "85:1-85");
    main->execute("Insert Into [LAHIns] ([Co_Link], [TermMos]) Values (78, 36)");
    info()->Add_LAHTable("78"); // one row is a table: nothing added
    EXPECT_EQ(main->scalar("Select Count(*) From [LAHIns] Where [Co_Link] = 78").toInt(), 1);
}

} // namespace
