/*
 * Tests the form's startup maintenance routines against InfoEnv's fresh data folder. They cover
 * the counters kept in the system database's General row, the numbered Task routines that rewrite
 * deal, inventory, fee-caption and promissory-note data, the insurer and active-flag updates, and
 * the removal of old files. Every fixture starts with companies 1 and 2, with 2 active, so tests
 * can show that routines walking other companies hand the cursors back to the active one. Several
 * routines run twice to show that a second run changes nothing more.
 */
#include "info_env.h"

#include "core/lmbas_helpers.h"

#include <QFile>
#include <QLineEdit>

namespace {

class Tasks : public coretest::InfoEnv {
protected:
    void SetUp() override
    {
        InfoEnv::SetUp();
        addCompany(1, QStringLiteral("FIRST"));
        addCompany(2, QStringLiteral("SECOND"));
        set(QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("2"));
    }
    // Reads one field of the system database's General table; the name is pasted into the query,
    // so only fixed column names go in.
    QVariant general(const char* field)
    {
        return sysDb->scalar(QStringLiteral("Select [%1] From [General]").arg(QString::fromLatin1(field)));
    }
    // A vehicle's DelDate, picked by company and stock together, because the same stock number can
    // exist in both companies.
    QVariant delDate(int company, const char* stock)
    {
        return scalar(QStringLiteral("Select [DelDate] From [Inventory] Where [Co_Link] = ? And [StkNum] = ?"),
                      {company, QString::fromLatin1(stock)});
    }
    void expectNoErrors() { EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString(); }
};

TEST_F(Tasks, CountersGrowByOneAndAreSaved)
{
    frmInfo* f = info();
    // Starts from whatever the fresh folder holds, so only the increase of 2 is checked, on screen
    // and in the table.
    const int tasks = general("Tasks").toInt();
    f->Task_Add();
    f->Task_Add();
    EXPECT_EQ(f->txtTask->text(), QString::number(tasks + 2));
    EXPECT_EQ(general("Tasks").toInt(), tasks + 2);

    f->UpdateRuns();
    // The fresh folder gives ProgRuns 0, so one call leaves it at 1.
    EXPECT_EQ(general("ProgRuns").toInt(), 1);

    // The compaction counter is read again first: the compaction may have reset it.
    execSys(QStringLiteral("Update [General] Set [CompactRuns] = 7"));
    // Writing 7 directly to the table and then seeing 8 proves that CompactRuns rereads the stored
    // value instead of adding to a copy taken when the form loaded.
    f->CompactRuns();
    EXPECT_EQ(f->txtCompact->text(), QStringLiteral("8"));
    EXPECT_EQ(general("CompactRuns").toInt(), 8);
    EXPECT_EQ(general("Tasks").toInt(), tasks + 2); // other fields untouched
    expectNoErrors();
}

TEST_F(Tasks, DeliveryDatesComeFromDeliveredDealsOnly)
{
    const QDate sold(2023, 6, 1), later(2023, 7, 15);
    addVehicle(1, "SOLD");
    // QUOTED and UNSOLD start with a date, and the task must clear it, because no deal with
    // Pending 0 backs either of them.
    addVehicle(1, "QUOTED", QDate(2020, 1, 1));
    addVehicle(1, "PENDING");
    addVehicle(1, "UNSOLD", QDate(2020, 1, 1));
    addVehicle(1, "TWICE");
    // The same stock number in company 2 has no deal. Matching is by company and stock, so company
    // 1's SOLD deal must not give it a date.
    addVehicle(2, "SOLD"); // same stock number in the other company
    addDeal(1, "SOLD", 0, sold);
    addDeal(1, "QUOTED", -2, sold);
    addDeal(1, "PENDING", -1, sold);
    // Two delivered deals for TWICE; the one inserted last, with the later date, sets the
    // vehicle's date.
    addDeal(1, "TWICE", 0, sold);
    addDeal(1, "TWICE", 0, later);

    frmInfo* f = info();
    // A second run must produce the same dates.
    for (int run = 0; run < 2; ++run) {
        f->Task4();
        EXPECT_EQ(delDate(1, "SOLD").toString(), QStringLiteral("2023-06-01"));
        EXPECT_TRUE(delDate(1, "QUOTED").isNull());
        EXPECT_TRUE(delDate(1, "PENDING").isNull());
        EXPECT_TRUE(delDate(1, "UNSOLD").isNull());
        EXPECT_EQ(delDate(1, "TWICE").toString(), QStringLiteral("2023-07-15")); // the deal read last
        EXPECT_TRUE(delDate(2, "SOLD").isNull());
    }
    // It ends on the active company.
    EXPECT_EQ(f->txtDlrNum->text(), QStringLiteral("2"));
    // Task4 ends on company 2, which has one vehicle (its SOLD) and no deals, hence 1 and 0.
    EXPECT_EQ(f->Data12->recordset()->RecordCount(), 1);
    EXPECT_EQ(f->Data7->recordset()->RecordCount(), 0);
    expectNoErrors();
}

TEST_F(Tasks, DeliveryDatesStayWhenTheDealsCannotBeRead)
{
    addVehicle(1, "SOLD", QDate(2021, 3, 4));
    // Renaming the table makes every read of the deals fail.
    exec(QStringLiteral("Alter Table [DealInfo] Rename To [DealInfoGone]"));
    // Next makes the error policy skip the failing step. The stored date must survive instead of
    // being cleared as if there were no deal.
    answer = lm::ErrorAnswer::Next;
    info()->Task4();
    EXPECT_EQ(delDate(1, "SOLD").toString(), QStringLiteral("2021-03-04"));
}

TEST_F(Tasks, CoverageTextsBecomeCodesOnce)
{
    const QStringList before = {"NO INSURANCE", "JOINT LIFE & A&H", "JOINT LIFE (ONLY)", "SINGLE LIFE & A&H",
                                "SINGLE (ONLY)", " A&H (ONLY) ", "1/2", "joint life (only)", "SOMETHING ELSE"};
    // Paired by position with before. Known texts become codes even with spaces around them (" A&H
    // (ONLY) " becomes 0/2), while case must match exactly, so the lower-case text stays. Text
    // that is already a code, or is unknown, is left as it is.
    const QStringList after = {"0/0", "2/2", "2/0", "1/2", "1/0", "0/2", "1/2", "joint life (only)", "SOMETHING ELSE"};
    for (int i = 0; i < before.size(); ++i)
        exec(QStringLiteral("Insert Into [DealInfo] ([Co_Link], [LAHCoverage]) Values (?, ?)"), {1 + i % 2, before[i]});
    frmInfo* f = info();
    // The second run must find nothing left to change, because codes aren't texts it maps.
    for (int run = 0; run < 2; ++run) {
        f->Task5();
        // Deal_Number follows insertion order, so row i lines up with before[i].
        const auto rows = mainDb->query(QStringLiteral("Select [LAHCoverage] From [DealInfo] Order By [Deal_Number]"));
        ASSERT_EQ(int(rows.rows.size()), after.size());
        for (int i = 0; i < after.size(); ++i)
            EXPECT_EQ(rows.rows[size_t(i)].at(0).toString(), after[i]) << before[i].toStdString();
    }
    expectNoErrors();
}

TEST_F(Tasks, FeeCaptions)
{
    // Label1 and Label4 start with other text and end with the fixed captions, so the task writes
    // them regardless of what is stored.
    execSys(QStringLiteral("Update [General] Set [Label1] = 'X', [Label4] = 'Y', [Label7] = 'Soft Adds'"));
    info()->Task6();
    const auto row = sysDb->query(
        QStringLiteral("Select [Label1],[Label2],[Label3],[Label4],[Label5],[Label6],[Label7] From [General]"));
    EXPECT_EQ(row.rows.at(0), (QVariantList{"Doc Fees", "Title Fees", "Ucc Chrg", "Other Fin (1)", "Other Fin (2)",
                                            "VSI Prem", "Soft Adds"}));
    expectNoErrors();
}

TEST_F(Tasks, PromissoryNoteRowsAreAddedOnceEvenWhenRunTwice)
{
    const int a = addDeal(1, "A", 0);
    const int b = addDeal(2, "B", 0);
    const int c = addDeal(2, "C", 0);
    // No PNoteOrig is set on this deal, so it must get no note row.
    const int none = addDeal(2, "D", 0);
    exec(QStringLiteral("Update [DealInfo] Set [PNoteOrig] = 500 Where [Deal_Number] = ?"), {a});
    exec(QStringLiteral("Update [DealInfo] Set [PNoteOrig] = 250.5 Where [Deal_Number] = ?"), {b});
    exec(QStringLiteral("Update [DealInfo] Set [PNoteOrig] = 100 Where [Deal_Number] = ?"), {c});
    // Deal c has its note already.
    exec(QStringLiteral("Insert Into [PNotes] ([Co_Link], [Deal_ID], [AmtDue]) Values (2, ?, 100)"), {c});

    frmInfo* f = info();
    f->Task8();
    // Running twice must not add a second row for a, b or c.
    f->Task8();
    // Three rows: new ones for a and b, the one c already had, and none for the deal without a
    // note amount.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [PNotes]")), 3);
    // Each new row copies the deal's company and its PNoteOrig into AmtDue, 250.5 included without
    // rounding.
    EXPECT_EQ(scalar(QStringLiteral("Select [AmtDue] From [PNotes] Where [Co_Link] = 1 And [Deal_ID] = ?"), {a}).toDouble(), 500);
    EXPECT_EQ(scalar(QStringLiteral("Select [AmtDue] From [PNotes] Where [Co_Link] = 2 And [Deal_ID] = ?"), {b}).toDouble(), 250.5);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [PNotes] Where [Deal_ID] = ?"), {none}), 0);
    // The deal cursor is back on the active company.
    EXPECT_EQ(f->Data7->recordset()->RecordCount(), 3);
    expectNoErrors();
}

TEST_F(Tasks, PromissoryNoteRowIsAddedBesidePaymentLinesOfAnOlderRelease)
{
    // An older release kept the paid lines only; the upgrade gave them an
    // amount due of 0. The note's original amount still needs its row.
    const int d = addDeal(2, "P", 0);
    exec(QStringLiteral("Update [DealInfo] Set [PNoteOrig] = 600 Where [Deal_Number] = ?"), {d});
    // Two lines with an AmtDue of 0 already exist for the deal, so the mere presence of rows must
    // not count as an existing note.
    exec(QStringLiteral("Insert Into [PNotes] ([Co_Link], [Deal_ID], [Amount], [AmtDue]) "
                        "Values (2, ?, 200, 0), (2, ?, 0, 0)"),
         {d, d});

    frmInfo* f = info();
    f->Task8();
    f->Task8();
    const QString sum = QStringLiteral("Select Sum([AmtDue]) From [PNotes] Where [Co_Link] = 2 And [Deal_ID] = ?");
    // The total is 600 because the zero lines add nothing, so exactly one 600 row was added. A
    // count of 3 confirms that the second run added no more.
    EXPECT_EQ(scalar(sum, {d}).toDouble(), 600);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [PNotes] Where [Deal_ID] = ?"), {d}), 3);
    expectNoErrors();
}

TEST_F(Tasks, RateRowsLinkToTheFirstInsurer)
{
    exec(QStringLiteral("Delete From [Vendors]"));
    // Rate rows with links 0 and 99; both must end on the insurer.
    exec(QStringLiteral("Insert Into [LAHIns] ([Co_Link], [TermMos]) Values (0, 12), (99, 24)"));
    frmInfo* f = info();
    // There are no vendors, so the rows keep their links.
    f->Update_LAHID(); // no insurer yet: nothing changes
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [LAHIns] Where [Co_Link] = 99")), 1);

    // Type 1 marks an insurer here. Vendor 10 is type 3 and is passed over, and of 11 and 12 the
    // first, 11, is taken.
    exec(QStringLiteral("Insert Into [Vendors] ([Vend_ID], [VendType], [Name]) Values (10, 3, 'WARR'), (11, 1, 'INS A'), (12, 1, 'INS B')"));
    f->Update_LAHID();
    // Both rows are relinked, whatever link they had before.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [LAHIns] Where [Co_Link] = 11")), 2);
    expectNoErrors();
}

TEST_F(Tasks, RecordsMarkedActiveOnlyWhenThereAreVendors)
{
    exec(QStringLiteral("Delete From [Vendors]"));
    exec(QStringLiteral("Insert Into [Customers] ([Last/CoName], [Int1]) Values ('A', 0), ('B', 0)"));
    frmInfo* f = info();
    // Without any vendor the customers are left unmarked.
    f->Set_RecordsActive();
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [Customers] Where [Int1] = -1")), 0);

    exec(QStringLiteral("Insert Into [Vendors] ([Name], [Active]) Values ('V1', 0), ('V2', 0)"));
    f->Set_RecordsActive();
    // Once vendors exist, both customers and both vendors are set to -1.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [Customers] Where [Int1] = -1")), 2);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [Vendors] Where [Active] = -1")), 2);
    expectNoErrors();
}

TEST_F(Tasks, OldKitFilesRemovedFromTheDataFolder)
{
    // keep.log shares an extension with fserror.log but isn't one of the listed names, so removal
    // goes by exact name.
    for (const char* name : {"FSClient.ini", "fserror.log", "keep.log"}) {
        QFile file(folder.path() + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    lmbas::Task9();
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/FSClient.ini")));
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/fserror.log")));
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/keep.log")));
    // A second run with the files already gone must record no error.
    lmbas::Task9(); // nothing left to remove is no error
    expectNoErrors();
}

} // namespace

