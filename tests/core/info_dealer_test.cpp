/*
 * Tests how the shared info form picks and switches its company, using InfoEnv's fresh data
 * folder. It checks which company the form shows and which it falls back to, how its data cursors
 * are bound to the active company, and the company and employee pick-lists it fills. It also
 * checks how loading behaves when a database journal can't be opened. Each test reaches the form
 * through info(), which loads it whenever it isn't loaded, and InfoEnv's TearDown unloads it, so
 * every test starts from a fresh load. Errors that go through the recording error policy land in
 * errors, which most tests expect to stay empty.
 */
#include "info_env.h"
#include "plantedpipes.h"

#include "platform/db/dberror.h"
#include "platform/forms.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

using coretest::InfoEnv;

// Passes true to InfoEnv so the data folder is built with its sample content, which the first two
// tests rely on: a company that the form shows with number 0.
class SampleInfo : public InfoEnv {
protected:
    SampleInfo() : InfoEnv(true) {}
};

TEST_F(SampleInfo, WithoutASettingTheSampleCompanyIsActive)
{
    frmInfo* f = info();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("System Brain"));
    EXPECT_EQ(f->txtDlrNum->text(), QStringLiteral("0"));
    EXPECT_EQ(f->txtDlrName->text(), QStringLiteral("SAMPLE AUTO SALES"));
    EXPECT_FALSE(f->txtTask->text().isEmpty());
    // Every row Data7 returns must carry link 0, which shows the cursor is filtered on the sample
    // company rather than returning every row of the table.
    ASSERT_TRUE(f->Data7);
    // Refresh is what opens the cursor; before it the recordset is still null, as the Dealer tests
    // check.
    f->Data7->Refresh();
    for (int row = 0; row < f->Data7->recordset()->RecordCount(); ++row)
        EXPECT_EQ(f->Data7->recordset()->valueAt(row, f->Data7->recordset()->fieldIndex(QStringLiteral("Co_Link"))).toInt(), 0);
    EXPECT_TRUE(f->labDist->text().contains(QStringLiteral("Phone: ")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

// A pipe planted as the journal of either file, while this program has both
// open: loading the shared form raises the damaged-database error once, to
// the caller, and leaves it unloaded; a routine reached through it (the
// stock-number check of Add New) raises the same instead of reading a file
// that was never opened. Once the pipe is gone the next use loads it with
// the company.
TEST_F(SampleInfo, TheSharedFormIsOpenWithBothItsFilesOrNotLoaded)
{
    // Runs once for each database file, so a blocked journal of either one must be enough to stop
    // the load.
    for (const QString& database : {folder.mainDb(), folder.sysDb()}) {
        SCOPED_TRACE(database.toStdString());
        const QString journal = database + QStringLiteral("-journal");
        // The test relies on the pipe at the journal path keeping that database from opening until
        // the file is removed again.
        lmtest::PlantedPipes pipes;
        ASSERT_TRUE(pipes.plant(journal));
        // A second use shows that the failed load left nothing behind that a later call could
        // reach, and that the error is raised again rather than only the first time.
        for (int use = 0; use < 2; ++use) {
            try {
                // Dup_Stk needs the form, so info() tries to load it, and the load's error must
                // come out of this call as a thrown RuntimeError.
                info()->Dup_Stk(QStringLiteral("9902"));
                ADD_FAILURE() << "the shared form was loaded without its files";
            } catch (const lm::RuntimeError& e) {
                EXPECT_EQ(e.number(), lm::dbErrDamaged);
            }
            // The form stays unloaded after each failure, so the next info() tries a full load
            // again.
            EXPECT_FALSE(lm::IsLoaded<frmInfo>());
        }
        // The error went to the caller by exception and not through the error policy, so the
        // recorded list must still be empty.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
        // Removing the pipe is what lets the next load succeed; the ASSERT stops the loop if
        // removal fails, since every check after it would then fail too.
        ASSERT_TRUE(QFile::remove(journal));
        EXPECT_EQ(info()->txtDlrName->text(), QStringLiteral("SAMPLE AUTO SALES"));
        // A 0 result shows the stock check now runs on the opened files instead of throwing.
        EXPECT_EQ(info()->Dup_Stk(QStringLiteral("9902")), 0);
        // Unloading and flushing deferred deletes, as TearDown does, gives the next database in
        // the loop a fresh load.
        lm::Unload<frmInfo>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Three companies are inserted with ids 3, 5 and 8, not in name order. Their rows are spread so
// that each company's cursor counts differ: company 3 has one deal and no vehicle, company 5 has
// two deals and one vehicle, and company 8 has only a vehicle.
class Dealer : public InfoEnv {
protected:
    void SetUp() override
    {
        InfoEnv::SetUp();
        addCompany(3, QStringLiteral("ZEBRA MOTORS"));
        addCompany(5, QStringLiteral("ACME AUTO"));
        addCompany(8, QStringLiteral("MIDWAY CARS"));
        addDeal(3, QStringLiteral("Z1"), 0);
        addDeal(5, QStringLiteral("A1"), 0);
        // A pending deal (-1). Data7 still counts it, which is why company 5 shows two rows below.
        addDeal(5, QStringLiteral("A2"), -1);
        addVehicle(5, QStringLiteral("A1"));
        addVehicle(8, QStringLiteral("M1"));
    }
};

TEST_F(Dealer, SwitchingPointsEveryCursorAtTheNewCompany)
{
    set(QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("3"));
    frmInfo* f = info();
    EXPECT_EQ(f->txtDlrName->text(), QStringLiteral("ZEBRA MOTORS"));
    // Loading reads none of the company's rows; the cursors open on their
    // first refresh, on the active company.
    for (lm::DataControl* d : {f->Data6, f->Data7, f->Data11, f->Data12}) {
        // Loading leaves each cursor unopened but already bound by parameter to the active
        // company's id, 3 here.
        EXPECT_EQ(d->recordset(), nullptr) << d->objectName().toStdString();
        EXPECT_EQ(d->RecordSourceParams(), QVariantList{3}) << d->objectName().toStdString();
        d->Refresh();
    }
    // Data4 isn't refreshed in the loop and stays unopened.
    EXPECT_EQ(f->Data4->recordset(), nullptr);
    // One deal (Z1) for company 3; Data12 finds no vehicle for it.
    EXPECT_EQ(f->Data7->recordset()->RecordCount(), 1);
    EXPECT_EQ(f->Data12->recordset()->RecordCount(), 0);

    int menuUpdates = 0;
    // Counts calls to the menu hook, which SetDealer must call exactly once for each switch.
    core::hooks().Update_ActiveDlr = [&] { ++menuUpdates; };
    set(QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("5"));
    // SetDealer rereads the setting, now 5. The counts below show that it also re-runs the cursors
    // that are already open, with no explicit Refresh.
    f->SetDealer();
    EXPECT_EQ(menuUpdates, 1);
    EXPECT_EQ(f->txtDlrNum->text(), QStringLiteral("5"));
    EXPECT_EQ(f->txtDlrName->text(), QStringLiteral("ACME AUTO"));
    // Two rows are A1 plus the pending A2; Data12 finds company 5's only vehicle, A1.
    EXPECT_EQ(f->Data7->recordset()->RecordCount(), 2);
    EXPECT_EQ(f->Data12->recordset()->RecordCount(), 1);
    EXPECT_EQ(f->Data12->recordset()->value(QStringLiteral("StkNum")).toString(), QStringLiteral("A1"));
}

// Id 42 has no Company row. The form falls back to 3, which is the lowest id and the first
// inserted, not company 5, which comes first by name. It then writes 3 back into the setting.
TEST_F(Dealer, ACompanyThatIsGoneFallsBackToTheFirstAndTheSettingFollows)
{
    set(QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("42"));
    frmInfo* f = info();
    EXPECT_EQ(f->txtDlrNum->text(), QStringLiteral("3"));
    EXPECT_EQ(get(QStringLiteral("SysData"), QStringLiteral("Active Company")), QStringLiteral("3"));
}

TEST_F(Dealer, CompanyListsSkipTheExcludedOneInNameOrder)
{
    QComboBox combo;
    QListWidget list;
    // Each case gives the excluded id as text, the combo's names in name order, and the list's ids
    // in the same order, so row i of the list holds the id of row i of the combo. An empty id or
    // an unknown one (77) excludes nothing.
    const struct {
        const char* excluded;
        QStringList names;
        QStringList ids;
    } cases[] = {
        {"5", {"MIDWAY CARS", "ZEBRA MOTORS"}, {"8", "3"}},
        {"", {"ACME AUTO", "MIDWAY CARS", "ZEBRA MOTORS"}, {"5", "8", "3"}},
        {"77", {"ACME AUTO", "MIDWAY CARS", "ZEBRA MOTORS"}, {"5", "8", "3"}},
    };
    for (const auto& c : cases) {
        // A stale item is added before each call, so the exact match proves the combo is cleared
        // first. The list is reused too, and its exact match shows that it gets no leftovers from
        // the previous case.
        combo.addItem(QStringLiteral("stale"));
        info()->Get_Companies(QString::fromLatin1(c.excluded), &combo, &list);
        QStringList names, ids;
        for (int i = 0; i < combo.count(); ++i)
            names << combo.itemText(i);
        for (int i = 0; i < list.count(); ++i)
            ids << list.item(i)->text();
        EXPECT_EQ(names, c.names) << c.excluded;
        EXPECT_EQ(ids, c.ids) << c.excluded;
    }
}

TEST_F(Dealer, EmployeeListOffersOwnerThenCurrentStaffByFirstName)
{
    set(QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("5"));
    const char* sql = "Insert Into [Employees] ([Co_Link], [FName], [LName], [TermDate]) Values (?, ?, ?, ?)";
    // The trailing space in the first name must be trimmed, giving "WALT KING" with one space.
    exec(QString::fromLatin1(sql), {5, QStringLiteral("WALT "), QStringLiteral("KING"), QVariant()});
    exec(QString::fromLatin1(sql), {5, QStringLiteral("ANN"), QStringLiteral("LEE"), QVariant()});
    // Has a TermDate, so this employee must not be offered.
    exec(QString::fromLatin1(sql), {5, QStringLiteral("BOB"), QStringLiteral("GONE"), QDate(2023, 5, 1)});
    // Has no first name, so only the last name appears, and it sorts ahead of ANN.
    exec(QString::fromLatin1(sql), {5, QVariant(), QStringLiteral("SOLO"), QVariant()});
    // Belongs to company 3, not the active company 5, so it is left out.
    exec(QString::fromLatin1(sql), {3, QStringLiteral("CARL"), QStringLiteral("OTHER"), QVariant()});
    // Blank after trimming, so it adds no entry.
    exec(QString::fromLatin1(sql), {5, QStringLiteral("  "), QStringLiteral(" "), QVariant()});

    QComboBox combo;
    combo.setEditable(true);
    // The user's typed text must survive the refill of the items.
    combo.setEditText(QStringLiteral("TYPED NAME"));
    info()->Get_Employees(&combo);
    QStringList names;
    for (int i = 0; i < combo.count(); ++i)
        names << combo.itemText(i);
    // OWNER always comes first. Then current staff of company 5 follow by first name: the null
    // first name (SOLO) before ANN, then WALT.
    EXPECT_EQ(names, (QStringList{"OWNER", "SOLO", "ANN LEE", "WALT KING"}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("TYPED NAME"));
}

// Plain InfoEnv without the sample, so there is no Company row and therefore no active company.
TEST_F(InfoEnv, WithoutACompanyTheCompanyListsAreEmpty)
{
    // Rows that lost their company must not pass for the active company's.
    addDeal(4, QStringLiteral("X"), 0);
    // Rows with a null company link in both databases, together with the deal of company 4, which
    // doesn't exist.
    exec(QStringLiteral("Insert Into [DealInfo] ([Co_Link], [Stock#]) Values (Null, 'ORPHAN')"));
    exec(QStringLiteral("Insert Into [Inventory] ([Co_Link], [StkNum]) Values (Null, 'ORPHAN')"));
    exec(QStringLiteral("Insert Into [Employees] ([Co_Link], [FName], [LName]) Values (Null, 'NO', 'COMPANY')"));
    execSys(QStringLiteral("Insert Into [DMVRecord] ([Co_ID], [Stock#]) Values (Null, 'ORPHAN')"));
    execSys(QStringLiteral("Insert Into [WSticker] ([Co_ID], [StkNum]) Values (Null, 'ORPHAN')"));
    frmInfo* f = info();
    EXPECT_TRUE(f->txtDlrNum->text().isEmpty());
    // The company value is null rather than 0, so it matches no row, not even the ones whose link
    // is null.
    EXPECT_TRUE(f->companyValue().isNull());
    // Each cursor opens but returns no rows.
    for (lm::DataControl* d : {f->Data6, f->Data7, f->Data11, f->Data12}) {
        d->Refresh();
        ASSERT_NE(d->recordset(), nullptr) << d->objectName().toStdString();
        EXPECT_EQ(d->recordset()->RecordCount(), 0) << d->objectName().toStdString();
    }
    QComboBox combo;
    f->Get_Employees(&combo);
    // Only the fixed OWNER entry is offered; the employee with a null company is not.
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("OWNER"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

} // namespace
