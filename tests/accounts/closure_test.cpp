// The closure rules, the notes' texts and the one-transaction repossession
// on the account of deal 900 (accounts_env.h; its vehicle is stock 1001).
#include "killatsync.h"
#include "accounts/closure.h"
#include "accounts_env.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using acctest::AccountsEnv;
using lm::Currency;

// StatusOf gives an unclosed account Active while the balance is above zero, and PaidInFull at
// zero or below. WriteOff and Repossess map to their statuses. A closure type with no meaning (7)
// keeps the current status.
TEST(AccountClosure, StatusFollowsClosureAndBalance)
{
    struct Case {
        int blType;
        double balance;
        int current;
        int expected;
    } const cases[] = {
        {accounts::NotClosed, 10, accounts::WrittenOff, accounts::Active},
        {accounts::NotClosed, 0, accounts::Active, accounts::PaidInFull},
        {accounts::NotClosed, -0.01, accounts::Active, accounts::PaidInFull}, // overpaid
        {accounts::WriteOff, 10, accounts::Active, accounts::WrittenOff},
        {accounts::Repossess, 0, accounts::Active, accounts::Repossession},
        {7, 10, accounts::WrittenOff, accounts::WrittenOff}, // no meaning: stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(accounts::StatusOf(c.blType, Currency::fromDouble(c.balance), c.current), c.expected)
            << c.blType << " " << c.balance;
}

// An empty answer means the prompt was cancelled, and one of only blanks is Blank. "0" or "none",
// in any case and trimmed, means no vehicle, with stock "0". Anything else is trimmed and
// upper-cased as a stock number, so "nones" is a stock.
TEST(AccountClosure, RepossessionAnswerIsReadAsTyped)
{
    struct Case {
        const char* typed;
        accounts::RepoAnswer::Kind kind;
        const char* stock;
    } const cases[] = {
        {"", accounts::RepoAnswer::Cancelled, ""},
        {"          ", accounts::RepoAnswer::Blank, ""},
        {" 0 ", accounts::RepoAnswer::NoVehicle, "0"},
        {"none", accounts::RepoAnswer::NoVehicle, "0"},
        {" NoNe ", accounts::RepoAnswer::NoVehicle, "0"},
        {"nones", accounts::RepoAnswer::Stock, "NONES"},
        {"  r12a ", accounts::RepoAnswer::Stock, "R12A"},
    };
    for (const Case& c : cases) {
        const accounts::RepoAnswer a = accounts::ReadRepoAnswer(QString::fromLatin1(c.typed));
        EXPECT_EQ(a.kind, c.kind) << c.typed;
        EXPECT_EQ(a.stock, QString::fromLatin1(c.stock)) << c.typed;
    }
}

// When the existing notes are empty or only blanks, they are replaced by the agreement line.
// Otherwise the notes are kept exactly, trailing blank included, and the line follows after CR LF.
TEST(AccountNotes, AgreementStartsOnANewLineOnlyAfterNotes)
{
    const QDate today(2026, 3, 15), by(2026, 3, 20);
    struct Case {
        const char* notes;
        accounts::Agreement kind;
        const char* expected;
    } const cases[] = {
        {"", accounts::Agreement::PartialPayment,
         "* Talked to JAMES on 03/15/2026 - customer agrees to make partial payment by 03/20/2026."},
        {"   ", accounts::Agreement::Current,
         "* Talked to JAMES on 03/15/2026 - customer agrees to make account current by 03/20/2026."},
        {"LEFT MESSAGE ", accounts::Agreement::Payoff,
         "LEFT MESSAGE \r\n* Talked to JAMES on 03/15/2026 - customer agrees to payoff loan by 03/20/2026."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accounts::AgreementNote(QString::fromLatin1(c.notes), "JAMES", today, c.kind, by),
                  QString::fromLatin1(c.expected));
}

TEST(AccountNotes, DatePastedOverTheSelectionAndPhonesShown)
{
    // The two-character selection at offset 8 ("XX") is replaced by the date with a blank on each
    // side, giving the doubled blanks. Empty text with no selection gets the bare date.
    EXPECT_EQ(accounts::PasteDate("CALL ON XX OK", 8, 2, QDate(2026, 4, 2)), "CALL ON  04/02/2026  OK");
    EXPECT_EQ(accounts::PasteDate("", 0, 0, QDate(2026, 4, 2)), "04/02/2026");
    // Only a ten-digit number is formatted; seven or eleven digits come back as typed.
    EXPECT_EQ(accounts::PhoneText("4175550200"), "(417)-555-0200");
    EXPECT_EQ(accounts::PhoneText("5550200"), "5550200");
    EXPECT_EQ(accounts::PhoneText("14175550200"), "14175550200");
}

class RepossessionFiles : public AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        // The DMV rows live in the second file, opened here beside the main one. Each repossession
        // call writes to both.
        sys = lm::Database::open(folder.sysDb());
        row = *accounts::ReadAccountRow(*main, 900);
        repo.company = 0;
        repo.oldStock = "1001";
        repo.newStock = "R900";
        repo.asOf = QDate(2026, 3, 15);
        repo.buyerId = "1";
        repo.buyerName = "ANDERSON, JAMES";
    }
    void TearDown() override
    {
        sys.reset();
        AccountsEnv::TearDown();
    }
    int vehicles(const char* stock)
    {
        return main->scalar("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock}).toInt();
    }
    int dmvRows(const char* stock)
    {
        return sys->scalar("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = ?", {stock}).toInt();
    }
    // Both files whole, to show that nothing changed.
    QString everything()
    {
        // Account tables, then every Inventory and DMVRecord value in rowid order. Any write to
        // these tables changes the text.
        QString text = accountTables();
        for (const auto& [db, table] : {std::pair{main, "Inventory"}, std::pair{sys, "DMVRecord"}}) {
            for (const QVariantList& r : db->query(QStringLiteral("Select * From [%1] Order By rowid").arg(table)).rows)
                for (const QVariant& v : r)
                    text += v.toString() + u'|';
        }
        return text;
    }

    lm::DatabasePtr sys;
    accounts::AccountRow row;
    accounts::RepoVehicle repo;
};

TEST_F(RepossessionFiles, VehicleDmvRowAndAccountLandTogether)
{
    // Added updates both the in-memory row and the stored account. The new R900 vehicle takes its
    // make from stock 1001 and its stock date from asOf. The DMV row records buyer 1 as previous
    // owner.
    EXPECT_EQ(accounts::RepossessIntoStock(main, sys, row, repo), accounts::RepoResult::Added);
    EXPECT_EQ(row.blStk, "R900");
    EXPECT_EQ(stored(900, "BLStk#").toString(), "R900");
    EXPECT_EQ(stored(900, "BLType").toInt(), accounts::Repossess);
    EXPECT_EQ(stored(900, "BLDate").toString().left(10), "2026-03-15");
    const lm::QueryResult v = main->query(
        "Select [InventType], [Make], [StkDate] From [Inventory] Where [Co_Link] = 0 And [StkNum] = 'R900'");
    ASSERT_EQ(v.rows.size(), 1);
    EXPECT_EQ(v.rows[0][0].toInt(), 1);
    EXPECT_EQ(v.rows[0][1].toString(), "HONDA");
    EXPECT_EQ(v.rows[0][2].toString().left(10), "2026-03-15");
    EXPECT_EQ(sys->scalar("Select [PrevOwner] From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = 'R900'").toInt(), 1);

    // Undone: the vehicle and its DMV row go, the stock number is "0".
    row.blType = accounts::WriteOff;
    // The undo deletes the R900 vehicle and its DMV row, leaves 1001 alone, and stores "0" as the
    // stock number with the closure type passed in.
    accounts::UndoRepossession(main, sys, 0, row);
    EXPECT_EQ(vehicles("R900"), 0);
    EXPECT_EQ(dmvRows("R900"), 0);
    EXPECT_EQ(vehicles("1001"), 1);
    EXPECT_EQ(stored(900, "BLStk#").toString(), "0");
    EXPECT_EQ(stored(900, "BLType").toInt(), accounts::WriteOff);
}

// A stock number already in use is refused as InUse, and a missing sold vehicle gives NotAdded. In
// each case the two files match the snapshot taken before.
TEST_F(RepossessionFiles, RefusedOrFailedRepossessionWritesNothing)
{
    const QString before = everything();
    repo.newStock = "1002"; // in stock already
    EXPECT_EQ(accounts::RepossessIntoStock(main, sys, row, repo), accounts::RepoResult::InUse);
    EXPECT_EQ(everything(), before);

    repo.newStock = "R900";
    repo.oldStock = "NOSUCH"; // the sold vehicle is gone
    EXPECT_EQ(accounts::RepossessIntoStock(main, sys, row, repo), accounts::RepoResult::NotAdded);
    EXPECT_EQ(everything(), before);

    // The last write fails: the vehicle and DMV row written before it go too.
    repo.oldStock = "1001";
    // The trigger makes the account update, the last write, abort. The vehicle and DMV row written
    // before it must then be rolled back, and the in-memory row restored.
    main->execute("Create Trigger [fail] Before Update On [BHPH_Accounts] Begin Select Raise(Abort, 'locked'); End");
    EXPECT_EQ(accounts::RepossessIntoStock(main, sys, row, repo), accounts::RepoResult::NotAdded);
    main->execute("Drop Trigger [fail]");
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(row.blStk, "0");
    EXPECT_EQ(row.blType, accounts::NotClosed);
}

// Account 900 paid off (installments 3 and 4 received with the last
// adjustments and late charges: every figure owed is 0) after the editor
// read it with 655.00 owing. Each write that closes it, given the row as
// read, is refused in its own transaction with nothing written; the undo of
// a repossession back to "N/A" goes through with the status the stored
// payments give (paid in full), whatever the caller passed.
TEST_F(RepossessionFiles, AClosureOfAnAccountPaidOffSinceItWasReadWritesNothing)
{
    const accounts::AccountRow read = row;
    EXPECT_EQ(accounts::StoredBalance(*main, 900), lm::Currency::fromDouble(655));
    pay(900, 3, "2026-03-01", 250, 50);
    pay(900, 4, "2026-03-10", 265, 35, 25, 30);
    EXPECT_EQ(accounts::StoredBalance(*main, 900), lm::Currency());
    const QString before = everything();

    accounts::AccountRow writeOff = read, now;
    writeOff.blType = accounts::WriteOff;
    writeOff.blDate = QDate(2026, 3, 15);
    // The save compares against the stored payments, not the balance in the row as read. It
    // reports PaidInFull and hands back the stored state, still not closed, in now.
    EXPECT_EQ(accounts::SaveAccountEdits(*main, read, writeOff, now), accounts::EditsSaved::PaidInFull);
    EXPECT_EQ(now.blType, accounts::NotClosed);
    EXPECT_EQ(everything(), before);

    accounts::AccountRow taken = read;
    EXPECT_EQ(accounts::RepossessIntoStock(main, sys, taken, repo), accounts::RepoResult::PaidInFull);
    EXPECT_EQ(taken.blType, accounts::NotClosed);
    EXPECT_EQ(everything(), before);

    // Repossessed before the payoff: the undo to a write-off keeps the vehicle.
    main->execute("Update [BHPH_Accounts] Set [BLType] = 2, [BLDate] = '2026-03-12', [BLStk#] = '0', "
                  "[Account Status] = 2 Where [Deal#] = 900");
    // Snapshot of the repossessed state, so the refused undo can be shown to change nothing.
    const QString repossessed = everything();
    accounts::AccountRow undo = *accounts::ReadAccountRow(*main, 900);
    undo.blType = accounts::WriteOff;
    // Turning a repossession into a write-off on a paid-off account is refused, and the vehicle
    // stays.
    EXPECT_FALSE(accounts::UndoRepossession(main, sys, 0, undo));
    EXPECT_EQ(everything(), repossessed);
    undo.blType = accounts::NotClosed;
    undo.blDate = QDate();
    undo.status = accounts::Active;
    // The undo back to not closed goes through. The stored status becomes PaidInFull from the
    // payments, not the Active passed here.
    EXPECT_TRUE(accounts::UndoRepossession(main, sys, 0, undo));
    EXPECT_EQ(stored(900, "Account Status").toInt(), accounts::PaidInFull);
    EXPECT_EQ(stored(900, "BLType").toInt(), accounts::NotClosed);
}

TEST_F(RepossessionFiles, UndoWithoutAVehicleRemovesNone)
{
    // A vehicle whose stock number is literally "0" sits beside an account whose BLStk# is "0",
    // meaning no vehicle. The undo must not take "0" as a stock to delete.
    main->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [InventType]) Values (0, '0', 1)");
    row.blType = accounts::NotClosed;
    accounts::UndoRepossession(main, sys, 0, row);
    EXPECT_EQ(vehicles("0"), 1);
    EXPECT_EQ(stored(900, "BLStk#").toString(), "0");
}

TEST_F(AccountsEnv, AccountRowIsAddedOnceWithTheDealsPeople)
{
    main->execute("Delete From [BHPH_Accounts]");
    // The first call inserts and returns true; the second finds the row and returns false, leaving
    // one row. The lists hold the buyers' and the reps' IDs. The new row starts with status 0,
    // BLType 0 and BLStk# "0".
    EXPECT_TRUE(accounts::EnsureAccountRow(*main, 900, {"1", "2", "0"}, {"3", "0", "0"}));
    EXPECT_FALSE(accounts::EnsureAccountRow(*main, 900, {"1", "2", "0"}, {"3", "0", "0"}));
    const lm::QueryResult r = main->query("Select [Buyer 1 ID], [Buyer 2 ID], [Account Status], [Rep 1 ID], "
                                          "[BLType], [BLStk#] From [BHPH_Accounts]");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toInt(), 1);
    EXPECT_EQ(r.rows[0][1].toInt(), 2);
    EXPECT_EQ(r.rows[0][2].toInt(), 0);
    EXPECT_EQ(r.rows[0][3].toInt(), 3);
    EXPECT_EQ(r.rows[0][4].toInt(), 0);
    EXPECT_EQ(r.rows[0][5].toString(), "0");
}

} // namespace

// A repossession killed at each of its syncs and opened from another path:
// the vehicle, its DMV row and the account's closure land together or not at all.
TEST_F(RepossessionFiles, KilledAtAnySyncItIsWholeFromAnotherPath)
{
    // Reads the three facts that must move together from a folder's files: the R900 vehicle count,
    // the DMV row count and the account's stock number. They are joined as "a/b/c".
    const auto landed = [](const QString& folder) {
        const lm::DatabasePtr m = lm::Database::open(QDir(folder).filePath(QStringLiteral("lotmark.mdb")));
        const lm::DatabasePtr s = lm::Database::open(QDir(folder).filePath(QStringLiteral("lotmark1.mdb")));
        return QStringList{
            m->scalar("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = 'R900'").toString(),
            s->scalar("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = 'R900'").toString(),
            m->scalar("Select [BLStk#] From [BHPH_Accounts] Where [Deal#] = 900").toString()}
            .join(u'/');
    };
    QTemporaryDir scratch;
    // The repossession runs on a copy of the files, killed at each sync in turn, and landed
    // records what each copy holds afterwards. Any result other than Added throws, so a refusal
    // cannot pass for a kill.
    const auto runs = lmtest::KillAtEverySync(folder.path(), scratch.path(), [this](const QString& copy) {
        const lm::DatabasePtr m = lm::Database::open(QDir(copy).filePath(QStringLiteral("lotmark.mdb")));
        const lm::DatabasePtr s = lm::Database::open(QDir(copy).filePath(QStringLiteral("lotmark1.mdb")));
        accounts::AccountRow account = *accounts::ReadAccountRow(*m, 900);
        if (accounts::RepossessIntoStock(m, s, account, repo) != accounts::RepoResult::Added)
            throw std::runtime_error("not added");
    }, landed);
    // Each killed run must show the whole state from before or the whole state from after. The
    // last run, never killed, must show the vehicle, the DMV row and R900 all present.
    EXPECT_TRUE(lmtest::WholeBeforeOrAfter(runs, landed(folder.path())));
    EXPECT_EQ(runs.back().state, "1/1/R900");
}
