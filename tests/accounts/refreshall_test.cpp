// The refresh of all in-house accounts against the refresh of one: every
// stored field of every account the same, on a generated ten-year set, and a
// deal's stock number found whatever the case it was typed in.
#include "accounts/accountsave.h"
#include "accounts_env.h"
#include "dataset.h"

#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

using acctest::AccountsEnv;

QString accountRows(lm::Database& db)
{
    QString text;
    for (const QVariantList& row : db.query(QStringLiteral("Select * From [BHPH_Accounts] Order By rowid")).rows) {
        for (const QVariant& v : row)
            text += v.toString() + u'|';
        text += u'\n';
    }
    return text;
}

accounts::AccountRules rulesOn(const QDate& today)
{
    accounts::AccountRules r;
    r.today = today;
    return r;
}

// Deal 900 (selling price 1,000.00) names a vehicle that cost 600.00 with
// 50.00 of cost adjustments and a pack of 100.00: a gross of 250.00 when the
// vehicle is found, 1,000.00 when not.
TEST_F(AccountsEnv, RefreshOfAllFindsTheDealsVehicleWhateverTheCaseOfItsStockNumber)
{
    main->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [ACV], [CostAdjust], [Pack]) "
                  "Values (0, 'AB1001', 600, 50, 100)");
    const struct {
        const char* typed;
        double gross;
    } cases[] = {{"AB1001", 250}, {"ab1001", 250}, {"aB1001", 250}, {"AB1002", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        main->execute("Update [DealInfo] Set [Stock#] = ? Where [Deal_Number] = 900", {QString::fromLatin1(c.typed)});
        accounts::AccountRecord last;
        ASSERT_EQ(accounts::SaveAllAccounts(main, 0, rulesOn(QDate(2026, 3, 15)), {}, last), 1);
        EXPECT_EQ(main->scalar("Select [GrossOrig] From [BHPH_Accounts] Where [Deal#] = 900").toDouble(), c.gross);
        const QString all = accountRows(*main);
        accounts::AccountRecord one;
        ASSERT_TRUE(accounts::SaveAccount(main, 900, 0, rulesOn(QDate(2026, 3, 15)), one));
        EXPECT_EQ(accountRows(*main), all) << "the refresh of one account stored other figures";
    }
}

// A refresh leaves an account whose stored figures are current as it is, and
// rewrites one whose figures differ in any way, even only in how they are kept.
TEST_F(AccountsEnv, RefreshRewritesOnlyAccountsWhoseStoredFiguresDiffer)
{
    const accounts::AccountRules rules = rulesOn(QDate(2026, 3, 15));
    accounts::AccountRecord last;
    ASSERT_EQ(accounts::SaveAllAccounts(main, 0, rules, {}, last), 1);
    const QString current = accountRows(*main);
    ASSERT_FALSE(main->scalar("Select [NextDueDate] From [BHPH_Accounts]").isNull());
    const auto written = [&] { return sqlite3_total_changes(main->handle()); };
    const int before = written();
    ASSERT_EQ(accounts::SaveAllAccounts(main, 0, rules, {}, last), 1);
    EXPECT_EQ(written(), before) << "a current account was written";

    const char* const stale[] = {
        "[Balance] = [Balance] + 0.0001",
        "[GrossOrig] = Null",
        "[PmtsLeft] = [PmtsLeft] + 1",
        "[NextDueDate] = [NextDueDate] || ' 00:00:00'",
        "[LateCap3] = 'x'",
    };
    for (const char* change : stale) {
        SCOPED_TRACE(change);
        main->execute(QStringLiteral("Update [BHPH_Accounts] Set ") + QLatin1String(change));
        const int changed = written();
        ASSERT_EQ(accounts::SaveAllAccounts(main, 0, rules, {}, last), 1);
        EXPECT_EQ(written(), changed + 1);
        EXPECT_EQ(accountRows(*main), current);
    }
}

// A refresh that fails part-way keeps the accounts written before the
// failure and leaves the file out of any transaction, ready for the next.
TEST_F(AccountsEnv, RefreshThatFailsPartWayKeepsTheAccountsWrittenBeforeIt)
{
    for (const int deal : {901, 902}) {
        addDeal(deal, "Monthly");
        addSchedule(deal);
    }
    main->execute("Update [BHPH_Accounts] Set [Balance] = Null");
    main->execute("Create Trigger [fail_902] Before Update On [BHPH_Accounts] When new.[Deal#] = 902 "
                  "Begin Select Raise(Abort, 'locked row'); End");
    accounts::AccountRecord last;
    EXPECT_ANY_THROW(accounts::SaveAllAccounts(main, 0, rulesOn(QDate(2026, 3, 15)), {}, last));
    EXPECT_EQ(sqlite3_get_autocommit(main->handle()), 1);
    EXPECT_NE(main->scalar("PRAGMA cache_spill").toInt(), 0);
    const auto balances = [&] {
        return main->query("Select [Deal#], [Balance] Is Not Null From [BHPH_Accounts] Order By [Deal#]").rows;
    };
    EXPECT_EQ(balances(), (std::vector<QVariantList>{{900, 1}, {901, 1}, {902, 0}}));
    main->execute("Drop Trigger [fail_902]");
    EXPECT_EQ(accounts::SaveAllAccounts(main, 0, rulesOn(QDate(2026, 3, 15)), {}, last), 3);
    EXPECT_EQ(balances(), (std::vector<QVariantList>{{900, 1}, {901, 1}, {902, 1}}));
}

// Every account of a ten-year history, some of its deals' stock numbers typed
// in another case than the vehicle's: the refresh of all stores what the
// refresh of each one by one stores.
TEST(RefreshAllAccounts, StoresWhatTheRefreshOfEachAccountStoresOnATenYearSet)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    lmbench::DatasetOptions o;
    o.years = 10;
    o.scale = 0.02;
    o.end = QDate(2026, 6, 30);
    QString error;
    ASSERT_TRUE(lmbench::GenerateDataFolder(folder, o, nullptr, &error)) << error.toStdString();
    const lm::DatabasePtr db = lm::Database::open(QDir(folder).filePath(QStringLiteral("lotmark.mdb")));
    // A letter before the stock numbers of every third account's vehicle, the
    // deal naming it in small letters.
    const QString every3rd = QStringLiteral(
        "(Select [Stock#] From [DealInfo] Where [Deal_Number] % 3 = 0 "
        "And [Deal_Number] In (Select [Deal#] From [BHPH_Accounts]))");
    ASSERT_GT(db->execute("Update [Inventory] Set [StkNum] = 'K' || [StkNum] Where [StkNum] In " + every3rd), 0);
    ASSERT_GT(db->execute("Update [DealInfo] Set [Stock#] = 'k' || [Stock#] Where [Deal_Number] % 3 = 0 "
                          "And [Deal_Number] In (Select [Deal#] From [BHPH_Accounts])"),
              0);
    const QList<QVariant> companies = [&] {
        QList<QVariant> c;
        for (const QVariantList& row : db->query("Select Distinct [Co_Link] From [DealInfo] Order By 1").rows)
            c << row[0];
        return c;
    }();
    ASSERT_GE(companies.size(), 2);
    for (const QVariant& company : companies) {
        SCOPED_TRACE(company.toInt());
        const accounts::AccountRules rules = rulesOn(QDate(2026, 7, 1));
        accounts::AccountRecord last;
        const int count = accounts::SaveAllAccounts(db, company.toInt(), rules, {}, last);
        ASSERT_GT(count, 50);
        const QString all = accountRows(*db);
        for (const QVariantList& row : db->query("Select Distinct [Deal#] From [BHPH_Accounts]").rows) {
            accounts::AccountRecord one;
            ASSERT_TRUE(accounts::SaveAccount(db, row[0].toInt(), company.toInt(), rules, one));
        }
        EXPECT_EQ(accountRows(*db), all);
    }
}

} // namespace
