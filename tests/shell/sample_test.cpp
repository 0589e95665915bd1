// Removal of the sample data: the engine on the sample set, and the screen's
// confirmation and flag.
#include "maint_env.h"

#include "core/info.h"
#include "shell/remove.h"
#include "shell/sampleremoval.h"
#include "shell/shareddata.h"

using namespace mainttest;

namespace {

// Runs `sql` on the database at `db` and returns the first column of every row as integers, in the
// query's order. A query with no rows gives an empty list, so comparing the result with an exact
// list checks which ids remain and that no others do.
QList<qint64> ids(const QString& db, const QString& sql)
{
    QList<qint64> out;
    const lm::DatabasePtr d = lm::Database::open(db);
    for (const auto& row : d->query(sql).rows)
        out << row.at(0).toLongLong();
    return out;
}

} // namespace

class SampleRemoval : public MaintEnv {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the data folder and its databases exist before the extra
        // row goes in.
        MaintEnv::SetUp();
        // A dealer's own vehicle of company 1, which must stay.
        const lm::DatabasePtr main = lm::Database::open(data.mainDb());
        main->execute(QStringLiteral("Insert Into [Inventory] ([Co_Link], [StkNum]) Values (1, 'OWN1')"));
    }
};

TEST_F(SampleRemoval, OnlyTheSampleRowsGo)
{
    QStringList statuses;
    // The callback collects each step's status text, so the test can check how many steps ran and
    // which step comes first and which comes last.
    const maint::RemovalResult result = maint::RemoveSampleData(
        data.mainDb(), data.sysDb(), [&](const maint::SampleStep& s) { statuses << QString::fromLatin1(s.status); });
    EXPECT_TRUE(result.ok()) << result.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(statuses.size(), 13);
    EXPECT_EQ(statuses.first(), QStringLiteral("Deleting ...   Sample Deal Records"));
    EXPECT_EQ(statuses.last(), QStringLiteral("Deleting ...   Sample Company Records"));

    // Of the vendors, only ids 3 and 20 may remain. The ordered query keeps the comparison
    // independent of storage order.
    EXPECT_EQ(ids(data.mainDb(), QStringLiteral("Select [Vend_ID] From [Vendors] Order By [Vend_ID]")),
              (QList<qint64>{3, 20}));
    EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [Customers] Where [Cust_ID] < 19")), 0);
    EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [Company] Where [Co_ID] = 0")), 0);
    // The main database's tables name the company in Co_Link and the system database's tables in
    // Co_ID. Each failing check is tagged with its table name.
    for (const char* table : {"DealInfo", "Inventory", "Employees", "PNotes", "VehicleHistory"})
        EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [%1] Where [Co_Link] = 0").arg(QLatin1String(table))), 0)
            << table;
    for (const char* table : {"Commissions", "DMVRecord", "WSticker", "WSStd", "WSOpt"})
        EXPECT_EQ(count(data.sysDb(), QStringLiteral("Select count(*) From [%1] Where [Co_ID] = 0").arg(QLatin1String(table))), 0)
            << table;
    // The row added in SetUp belongs to company 1, so it must survive the removal of company 0's
    // rows.
    EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [Inventory] Where [StkNum] = 'OWN1'")), 1);
}

TEST_F(SampleRemoval, AMissingTableIsPassedOverButAFailingDeleteRollsItsDatabaseBack)
{
    {
        // The handles live in their own block, so they go out of scope before the removal opens
        // the same files. The dropped table exercises the missing-table path, and the trigger
        // makes every delete on Customers abort.
        const lm::DatabasePtr sys = lm::Database::open(data.sysDb());
        sys->execute(QStringLiteral("Drop Table [WSOpt]"));
        const lm::DatabasePtr main = lm::Database::open(data.mainDb());
        main->execute(QStringLiteral("Create Trigger [keep] Before Delete On [Customers] "
                                     "Begin Select Raise(Abort, 'write refused'); End"));
    }
    const maint::RemovalResult result = maint::RemoveSampleData(data.mainDb(), data.sysDb());
    // Only the main database is reported as failed: the missing WSOpt table in the system database
    // does not count as a failure.
    EXPECT_EQ(result.failed, QStringList{"lotmark.mdb"});
    // The main database is as it was, the system database's deletes went through.
    EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [DealInfo] Where [Co_Link] = 0")), 10);
    EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [Vendors]")), 15);
    EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [Company] Where [Co_ID] = 0")), 1);
    // The system database's Co_ID 0 rows are gone although the main database was rolled back, so
    // each database commits or rolls back on its own.
    EXPECT_EQ(count(data.sysDb(), QStringLiteral("Select count(*) From [DMVRecord] Where [Co_ID] = 0")), 0);
}

TEST_F(SampleRemoval, TheScreenRemovesOnlyOnYesAndClearsTheFlagOnlyWhenAllWentThrough)
{
    shell::SetGeneralPlaceScreen(1);
    const struct {
        const char* answer;
        bool removes;
    } cases[] = {{"Y", false}, {"YES ", false}, {"", false}, {"yes", true}};
    for (const auto& c : cases) {
        prompts.input(QString::fromLatin1(c.answer));
        // Form_Activate prompts, acts on the scripted answer and unloads the form whatever the
        // answer was.
        lm::Form<frmRemove>()->Form_Activate();
        EXPECT_FALSE(lm::IsLoaded<frmRemove>());
        EXPECT_EQ(prompts.last().text,
                  QStringLiteral("To remove all of the Lotmark sample data type 'YES' to confirm the action."));
        EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [Company] Where [Co_ID] = 0")),
                  c.removes ? 0 : 1)
            << c.answer;
        EXPECT_EQ(shell::GeneralPlaceScreen(), c.removes ? 0 : 1) << c.answer;
    }
}

TEST_F(SampleRemoval, TheScreenKeepsTheFlagAndSaysSoWhenADeleteFails)
{
    shell::SetGeneralPlaceScreen(1);
    {
        const lm::DatabasePtr main = lm::Database::open(data.mainDb());
        main->execute(QStringLiteral("Create Trigger [keep] Before Delete On [Vendors] "
                                     "Begin Select Raise(Abort, 'write refused'); End"));
    }
    // The OK answers the error message Remove_It shows once the Vendors delete is refused.
    prompts.answer(lm::vbOK);
    EXPECT_FALSE(lm::Form<frmRemove>()->Remove_It());
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("The sample data could not be removed from lotmark.mdb")));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Remove Sample Data"));
    EXPECT_EQ(shell::GeneralPlaceScreen(), 1);
}
