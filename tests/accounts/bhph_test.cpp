// The in-house accounts list on the sample company (bhph_env.h): its filters,
// its settings from one opening to the next, the payment history panel,
// deleting an account, refreshing every account and the doors it opens.
#include "accounts/bhph.h"
#include "strayscreens.h"
#include "core/listscreen.h"
#include "accounts/bhph_edit1.h"
#include "accounts/closure.h"
#include "accounts/pmtsdue.h"
#include "core/info.h"
#include "bhph_env.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "deals/delv.h"
#include "deals/search.h"
#include "platform/basic.h"
#include "screenshot.h"
#include "shell/screens.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QRadioButton>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using accounts::BHPHSearch;

// Fixture helpers that let a test compare what the accounts query returns (found) with what the
// list screen shows (listed), and read what the list saved on closing (setting).
class BHPHList : public acctest::BHPHEnv {
protected:
    // Builds the list's own query for company 0, passing the sort through CheckedBHPHSort as the
    // screen does, runs it on the main database, and returns column 1 of each row. Because of the
    // check, a sort that is not one of the list's columns comes back in account number order.
    QList<int> found(const BHPHSearch& s, const QString& sort = accounts::kDefaultBHPHSorting)
    {
        const accounts::BHPHListQuery q = accounts::AccountsQuery(0, s, accounts::CheckedBHPHSort(sort));
        QList<int> deals;
        for (const QVariantList& row : main->query(q.sql, q.params).rows)
            deals << row[1].toInt();
        return deals;
    }
    // Reads column 0 of each grid row, so the result reflects the screen's own filtering and
    // sorting after typing or combo changes, not a fresh query.
    static QList<int> listed(frmBHPH* f)
    {
        QList<int> deals;
        const QAbstractItemModel* m = f->dbgDeals->model();
        for (int r = 0; r < m->rowCount(); ++r)
            deals << m->index(r, 0).data().toInt();
        return deals;
    }
    // The tests read the grid right after this, relying on Form_Activate to fill it and apply any
    // kept settings.
    frmBHPH* open()
    {
        frmBHPH* f = lm::Form<frmBHPH>();
        f->Form_Activate();
        return f;
    }
    QString setting(const char* key) { return lm::GetSetting(lmbas::AppName, "BHPH", key, "<none>"); }
    // One row means the deal has an in-house account; deleting the account drops it to 0 while the
    // deal itself stays.
    int accountRows(int deal)
    {
        return main->scalar("Select Count(*) From [BHPH_Accounts] Where [Deal#] = ?", {deal}).toInt();
    }
};

// A deal another workstation deleted while the list shows it: each command
// of the list on it says so with the deleted notice and reads the list
// again; none opens a screen on it, asks about it or prints it.
TEST_F(BHPHList, EveryCommandOnADealDeletedElsewhereSaysSoAndReadsTheListAgain)
{
    lmbas::InstallErrorPolicy();
    // A screen a command would wrongly open on the row is closed at once and
    // named, so the test ends either way.
    lmtest::StrayScreens stray;
    QStringList& opened = stray.opened;
    // Each command runs once, on a deal of its own that is inserted, shown, then deleted behind
    // the screen's back.
    const struct {
        const char* name;
        std::function<void(frmBHPH*)> run;
    } commands[] = {
        {"Deal", [](frmBHPH* f) { f->cmdDeal->click(); }},
        {"Account", [](frmBHPH* f) { f->cmdAccount->click(); }},
        {"Credit", [](frmBHPH* f) { f->SSCommand4->click(); }},
        {"Delete Account", [](frmBHPH* f) { f->SSCommand3->click(); }},
        {"Amortization", [](frmBHPH* f) { f->mnuAmort_Click(); }},
    };
    int n = 0;
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        // Pre-increment gives 911 to the first command and 915 to the last, so no command meets a
        // deal left over from an earlier pass.
        const int deal = 910 + ++n;
        // A sold deal (Pending 0) of company 0 with bank 20 and a payment, so the list shows it;
        // having no account row, it lists as an active deal without an account.
        main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [DeliveryDate], [Bank_ID], "
                      "[Buyer_LName], [Payment]) Values (0, ?, 0, '2026-01-10', 20, 'GONE', 199)",
                      {deal});
        frmBHPH* f = open();
        // Selecting the new deal's row makes it the list's current deal, which is what each
        // command acts on.
        core::FindListRow(f->Data1, QStringLiteral("Deal_Number"), deal);
        ASSERT_EQ(f->CurrentDeal(), QString::number(deal));
        // The row stays on screen while its deal is gone, the state every command must detect.
        main->execute("Delete From [DealInfo] Where [Deal_Number] = ?", {deal}); // the other workstation
        // Cleared so only the command's own prompts count; the single OK answers the deleted
        // notice.
        prompts.clear();
        prompts.answer(lm::vbOK);
        c.run(f);
        // Exactly one prompt: the notice, with no question about the deal shown first or after.
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Record Deleted");
        EXPECT_FALSE(listed(f).contains(deal));
        EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
        opened.clear();
        // Nothing printed, which covers the Amortization command.
        EXPECT_TRUE(printed().isEmpty());
        lm::Unload(f);
        // Flushing deferred deletes finishes the unload, so the next pass opens the list afresh
        // instead of reusing this screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(BHPHList, FiltersPickTheCompanysInHouseDeals)
{
    struct Case {
        const char* what;
        BHPHSearch search;
        QList<int> deals;
    };
    // The search's fields, as the table shows: status (0 all, 1 active, 2 paid in full, 3
    // repossession, 4 write-off), deal type (0 pending, 1 sold, 2 both), then account number,
    // last-name start and stock start. Quotes, percent signs and underscores are taken literally:
    // "O'N" finds 901, "50%" finds only 901, "%" and "_0" find nothing, and a non-numeric account
    // number finds nothing.
    const Case cases[] = {
        {"all accounts, pending and sold", {}, {4, 6, 9, 10, 900, 901}},
        {"active: status 0 and no account row", {1, 2, {}, {}, {}}, {10, 900, 901}},
        {"paid in full", {2, 2, {}, {}, {}}, {4}},
        {"repossessions", {3, 2, {}, {}, {}}, {6}},
        {"write-offs", {4, 2, {}, {}, {}}, {9}},
        {"pending only", {0, 0, {}, {}, {}}, {6, 9}},
        {"sold only", {0, 1, {}, {}, {}}, {4, 10, 900, 901}},
        {"active and sold", {1, 1, {}, {}, {}}, {10, 900, 901}},
        {"account number", {0, 2, "900", {}, {}}, {900}},
        {"another company's account number", {0, 2, "902", {}, {}}, {}},
        {"account number that is no number", {0, 2, "9' OR 1=1", {}, {}}, {}},
        {"last name start", {0, 2, {}, "AND", {}}, {900}},
        {"last name with a quote", {0, 2, {}, "O'N", {}}, {901}},
        {"last name whose wildcard matches itself", {0, 2, {}, "%", {}}, {}},
        {"stock start", {0, 2, {}, {}, "100"}, {4, 6, 900}},
        {"stock with its own percent sign", {0, 2, {}, {}, "50%"}, {901}},
        {"stock wildcard never matches others", {0, 2, {}, {}, "_0"}, {}},
    };
    // Expected lists are in ascending deal number, the default sort.
    for (const Case& c : cases)
        EXPECT_EQ(found(c.search), c.deals) << c.what;
    // A kept sort naming anything but the list's columns falls back to the account number.
    EXPECT_EQ(found({}, " ORDER BY [BUYER_LNAME] DESC"), (QList<int>{901, 10, 9, 6, 4, 900}));
    // Even a sort that begins as a valid Order By is rejected when more text follows, so the rows
    // come back by account number and DealInfo is still there to be read.
    EXPECT_EQ(found({}, " Order By 1; Drop Table [DealInfo]"), (QList<int>{4, 6, 9, 10, 900, 901}));
}

// Stored names with a non-ASCII capital and a Cyrillic lower-case name check that typed text
// matches regardless of case outside ASCII, and that a prefix such as "ИВАН" finds "иванова".
TEST_F(BHPHList, NamesOfOtherAlphabetsMatchInEitherCaseAndAPastedPageIsCut)
{
    main->execute("Update [DealInfo] Set [Buyer_LName] = 'ÜNAL' Where [Deal_Number] = 9");
    main->execute("Update [DealInfo] Set [Buyer_LName] = 'иванова' Where [Deal_Number] = 10");
    frmBHPH* f = open();
    const struct {
        const char* typed;
        QList<int> deals;
    } cases[] = {{"ünal", {9}}, {"ÜNAL", {9}}, {"ИВАН", {10}}, {"иванова", {10}}};
    for (const auto& c : cases) {
        // Cleared before each case so the filter sees only that case's text, typed key by key as a
        // user would.
        f->txtName->clear();
        lmtest::TypeText(f->txtName, QString::fromUtf8(c.typed));
        EXPECT_EQ(listed(f), c.deals) << c.typed;
    }
    f->txtName->clear();
    // A pasted 50,000 characters is cut to the field's ten; no stock number starts with ten 1s, so
    // the list empties and the count label follows.
    lmtest::PasteText(f->txtSStock, QString(50000, u'1'));
    EXPECT_EQ(f->txtSStock->text(), QString(10, u'1'));
    EXPECT_EQ(f->RowCount(), 0);
    EXPECT_EQ(f->labCount->text(), "0");
}

TEST_F(BHPHList, FirstOpeningAndTypingFollowEveryKey)
{
    frmBHPH* f = open();
    // The title carries the dealer name as the info screen shows it.
    EXPECT_EQ(f->windowTitle(), "In-House Accounts  (" + info()->txtDlrName->text() + ")");
    EXPECT_EQ(listed(f), (QList<int>{4, 6, 9, 10, 900, 901}));
    EXPECT_EQ(f->labCount->text(), "6");
    // With no kept row, the first row (deal 4 in account number order) is current.
    EXPECT_EQ(f->CurrentDeal(), "4");
    EXPECT_TRUE(f->chkSplitter->isChecked());
    // With the splitter checked the grid reports split 3; unchecking it gives 0, as the settings
    // test shows.
    EXPECT_EQ(f->dbgDeals->split(), 3);
    // Combo1 index 0 is all statuses and Combo2 index 2 is pending and sold together; Combo1 index
    // 1 is active, index 2 Paid In Full, and Combo2 index 1 sold only.
    EXPECT_EQ(f->Combo1->currentIndex(), 0);
    EXPECT_EQ(f->Combo2->currentIndex(), 2);
    EXPECT_EQ(lmbas::CallerForm, "frmBHPH");
    // The status column names the state; a deal without an account row shows none.
    EXPECT_EQ(f->dbgDeals->model()->index(1, 1).data().toString(), "Repossession");
    EXPECT_EQ(f->dbgDeals->model()->index(3, 1).data().toString(), "");

    // Typed text is upper-cased and the quote kept, so "O'" matches only 901.
    QTest::keyClicks(f->txtName, "o'");
    EXPECT_EQ(f->txtName->text(), "O'");
    EXPECT_EQ(listed(f), QList<int>{901});
    // Back to "O": still only 901. A second backspace empties the field and all six return.
    QTest::keyClick(f->txtName, Qt::Key_Backspace);
    EXPECT_EQ(listed(f), QList<int>{901});
    QTest::keyClick(f->txtName, Qt::Key_Backspace);
    EXPECT_EQ(f->RowCount(), 6);
    f->Combo1->setCurrentIndex(1);
    EXPECT_EQ(listed(f), (QList<int>{10, 900, 901}));
    // A non-numeric deal number matches nothing rather than being ignored.
    QTest::keyClicks(f->txtDeal, "x");
    EXPECT_EQ(f->RowCount(), 0);
    EXPECT_EQ(f->labCount->text(), "0");

    // Commands on an empty list beep and do nothing else.
    const int beeps = prompts.beeps();
    // All three commands need a current row; on an empty list each only beeps, three beeps in all.
    for (QPushButton* b : {f->cmdDeal, f->cmdAccount, f->SSCommand3})
        b->click();
    EXPECT_EQ(prompts.beeps(), beeps + 3);

    // Command1 resets the filters: the deal field clears, status goes back to all, and all six
    // deals show again.
    f->Command1->click();
    EXPECT_EQ(f->txtDeal->text(), "");
    EXPECT_EQ(f->Combo1->currentIndex(), 0);
    EXPECT_EQ(f->RowCount(), 6);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(BHPHList, SettingsAndSortSurviveClosing)
{
    frmBHPH* f = open();
    // Sold only, saved below as Deal Types "1".
    f->Combo2->setCurrentIndex(1);
    f->chkSplitter->setChecked(false);
    EXPECT_EQ(f->dbgDeals->split(), 0);
    // SortDir holds the last direction and the header click flips it, so presetting Desc makes
    // this click sort ascending.
    lmbas::SortDir = "Desc"; // the next header click sorts ascending
    // Column 2 sorts by last name, as the saved Sorting shows; sold only gives 900 (ANDERSON)
    // first and 901 (O'N...) last.
    f->HeadClick(2);
    EXPECT_EQ(listed(f), (QList<int>{900, 4, 10, 901}));
    f->dbgDeals->setCurrentIndex(f->dbgDeals->model()->index(2, 0));
    EXPECT_EQ(f->CurrentDeal(), "10");
    // Unloading writes the filter, sort, current deal and splitter state, checked just below.
    lm::Unload(f);
    EXPECT_EQ(setting("Sorting"), " ORDER BY [BUYER_LNAME] ASC");
    EXPECT_EQ(setting("Last Deal Number"), "10");
    EXPECT_EQ(setting("Deal Types"), "1");
    EXPECT_EQ(setting("Splitter Visible"), "0");

    // Reopening restores the sort and the current row and also sets the shared CurrentDealNum to
    // that deal.
    f = open();
    EXPECT_EQ(listed(f), (QList<int>{900, 4, 10, 901}));
    EXPECT_EQ(f->CurrentDeal(), "10");
    EXPECT_FALSE(f->chkSplitter->isChecked());
    EXPECT_EQ(lmbas::CurrentDealNum, 10);
}

// A stock number as long as the field holds shows whole in the list's Stock#
// column, in capitals of any width, as in the inventory list.
TEST_F(BHPHList, TheStockNumberColumnShowsTheLongestStockNumberWhole)
{
    // Ten characters fill the field; W is among the widest capitals, so both an average and a wide
    // stock number are measured.
    for (const char* stock : {"ABCDEFGHIJ", "WWWWWWWWWW"}) {
        SCOPED_TRACE(stock);
        main->execute("Update [DealInfo] Set [Stock#] = ? Where [Deal_Number] = 900", {stock});
        frmBHPH* f = open();
        // Showing and processing events lets the grid lay out its column widths before they are
        // measured.
        f->show();
        QApplication::processEvents();
        const QAbstractItemModel* m = f->dbgDeals->model();
        ASSERT_EQ(m->headerData(4, Qt::Horizontal).toString(), "Stock#");
        QStringList stocks;
        for (int r = 0; r < m->rowCount(); ++r)
            stocks << m->index(r, 4).data().toString().trimmed();
        ASSERT_TRUE(stocks.contains(QLatin1String(stock))) << stocks.join(' ').toStdString();
        // Qt's common item drawing insets cell text by PM_FocusFrameHMargin + 1 on each side; with
        // a metric of 2 and a 100-pixel column, room is 100 - 2*3 = 94.
        const int margin = f->dbgDeals->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f->dbgDeals) + 1;
        const int room = f->dbgDeals->columnWidth(4) - 2 * margin;
        EXPECT_GE(room, f->dbgDeals->fontMetrics().horizontalAdvance(QLatin1String(stock))) << room;
        lm::Unload(f);
    }
}

TEST_F(BHPHList, HistoryPanelFollowsTheRow)
{
    frmBHPH* f = open();
    f->txtDeal->setText("900");
    f->Fetch_Deals();
    // Fetch_Deals with a deal number makes that deal current, and the panel titles itself with the
    // account number.
    EXPECT_EQ(f->panHist->title(), "Payment history for account#  900");
    const QAbstractItemModel* m = f->dbgPmts->model();
    ASSERT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "Collected");
    // Row 1 is the second payment row, numbered 2.
    EXPECT_EQ(m->index(1, 0).data().toInt(), 2);
    f->txtDeal->setText("10");
    f->Fetch_Deals();
    // Deal 10 has no account, so the panel shows the no-history text and an empty grid.
    EXPECT_EQ(f->panHist->title(), "No payment history available yet for this account!");
    EXPECT_EQ(f->dbgPmts->model()->rowCount(), 0);
}

TEST_F(BHPHList, DeleteAccountAsksAndNeedsTheRight)
{
    frmBHPH* f = open();
    f->txtDeal->setText("900");
    f->Fetch_Deals();
    // SecurityOn -1 turns rights checking on; an in-house right of 2 is read-only, so reactivating
    // shows the READ ONLY suffix and deleting is refused.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.InHouse = 2;
    f->Form_Activate();
    EXPECT_TRUE(f->windowTitle().endsWith("   [READ ONLY]"));
    prompts.answer(lm::vbOK);
    f->SSCommand3->click();
    EXPECT_EQ(prompts.last().title, "Access Denied");
    EXPECT_EQ(accountRows(900), 1);

    // Right 1 allows deleting, but No still keeps the account.
    lmbas::CurrentUser.InHouse = 1;
    prompts.answer(lm::vbNo);
    f->SSCommand3->click();
    EXPECT_EQ(prompts.last().title, "Delete In-House Account");
    // Message lines are separated by carriage returns.
    EXPECT_TRUE(prompts.last().text.endsWith("\r\rDelete this account?  Are you sure?"));
    EXPECT_EQ(accountRows(900), 1);

    // Yes removes the account row together with its payments and adjustments; deal 4's account is
    // untouched.
    prompts.answer(lm::vbYes);
    f->SSCommand3->click();
    EXPECT_EQ(accountRows(900), 0);
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Payments] Where [Deal#] = 900").toInt(), 0);
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Adjusts] Where [Deal#] = 900").toInt(), 0);
    // The deal stays, listed as an active deal without an account.
    EXPECT_EQ(f->CurrentDeal(), "900");
    EXPECT_EQ(f->dbgDeals->model()->index(0, 1).data().toString(), "");
    EXPECT_EQ(accountRows(4), 1);
}

TEST_F(BHPHList, RefreshAllAccountsAsksOncePerDay)
{
    // The stored figures are zeroed so a refresh is seen by recomputing them.
    main->execute("Update [BHPH_Accounts] Set [PrinOwed] = 0, [PmtsMade] = 0 Where [Deal#] = 900");
    frmBHPH* f = open();
    // Answers are queued in order: Yes to the confirmation, OK to the done message.
    prompts.answer(lm::vbYes);
    prompts.answer(lm::vbOK);
    f->SSCommand5->click();
    const auto& shown = prompts.shown();
    ASSERT_GE(shown.size(), 2);
    // The confirmation comes second to last, just before the done message.
    EXPECT_TRUE(shown[shown.size() - 2].text.startsWith("When running reports which display account balances"));
    EXPECT_EQ(shown[shown.size() - 2].title, "Refresh Accounts");
    EXPECT_EQ(prompts.last().text, "All In-House accounts have been refreshed!");
    // Recomputed figures for deal 900: 515.00 principal owed after two payments, as in the
    // reports.
    EXPECT_EQ(stored(900, "PrinOwed").toDouble(), 515);
    EXPECT_EQ(stored(900, "PmtsMade").toInt(), 2);
    EXPECT_FALSE(f->ProgressBar1->isVisible());

    // Run again on the same day: asked with the other text; No changes nothing.
    main->execute("Update [BHPH_Accounts] Set [PrinOwed] = 0 Where [Deal#] = 900");
    // On the same day the confirmation has other wording; answering No stores nothing, so
    // principal stays 0.
    prompts.answer(lm::vbNo);
    f->SSCommand5->click();
    EXPECT_TRUE(prompts.last().text.startsWith("This utility has already been run today"));
    EXPECT_EQ(stored(900, "PrinOwed").toDouble(), 0);

    // The menu's refresh runs at once.
    prompts.answer(lm::vbOK);
    // The menu item refreshes without asking, so only the done message's OK is queued.
    f->menuItem("mnuRefresh")->trigger();
    EXPECT_EQ(prompts.last().text, "All In-House accounts have been refreshed!");
    EXPECT_EQ(stored(900, "PrinOwed").toDouble(), 515);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

namespace {

// Another workstation's save: a connection of its own holding the main file's
// write lock from a thread of its own until released.
class OtherWriter {
public:
    // Opens its own SQLite connection on a new thread, takes the write lock with BEGIN IMMEDIATE,
    // writes a memo on deal 4, and commits only when released. The constructor returns only once
    // the lock is held, so whatever the test does next meets it.
    explicit OtherWriter(const QString& path)
    {
        std::promise<void> held;
        std::future<void> ready = held.get_future();
        thread_ = std::thread([this, path, &held] {
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            // Lets this connection wait up to five seconds if the main connection is writing when
            // it starts.
            sqlite3_busy_timeout(db, 5000);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // The committed memo shows later that the other workstation's save was kept, not lost.
            sqlite3_exec(db, "Update [BHPH_Accounts] Set [Memo] = 'POSTED' Where [Deal#] = 4", nullptr, nullptr, nullptr);
            held.set_value();
            release_.get_future().wait();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        ready.wait();
    }
    // Releasing on destruction lets the thread commit and be joined even when an ASSERT leaves the
    // scope early.
    ~OtherWriter() { release(); }
    void release()
    {
        // A second call returns at once: the thread was already joined, and setting the promise
        // twice would throw.
        if (!thread_.joinable())
            return;
        release_.set_value();
        thread_.join();
    }
    // Releases the lock after a while, as a save that ends does.
    void releaseSoon()
    {
        // Releases after 300 ms from a thread of its own, while the test's call is waiting for the
        // lock; joinReleaser must run before destruction, since destroying a joinable std::thread
        // terminates the program.
        releaser_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            release();
        });
    }
    void joinReleaser()
    {
        if (releaser_.joinable())
            releaser_.join();
    }

private:
    std::promise<void> release_;
    std::thread thread_, releaser_;
};

} // namespace

TEST_F(BHPHList, RefreshAllAccountsWaitsForAnotherWorkstationsSaveAndSaysSoWhenItCannot)
{
    main->execute("Update [BHPH_Accounts] Set [PrinOwed] = 0 Where [Deal#] = 900");
    // Path of the main database file, opened by the other writer as a second connection.
    const QString path = lmbas::MainDBPath;
    frmBHPH* f = open();

    // A save that ends while the refresh waits: the refresh goes on after it.
    {
        // The lock is held for 300 ms, shorter than the main connection's wait restored to 5000 ms
        // below, so the refresh waits and then succeeds.
        OtherWriter other(path);
        other.releaseSoon();
        prompts.answer(lm::vbYes).answer(lm::vbOK);
        f->SSCommand5->click();
        other.joinReleaser();
    }
    EXPECT_EQ(prompts.last().text, "All In-House accounts have been refreshed!");
    EXPECT_EQ(stored(900, "PrinOwed").toDouble(), 515);
    EXPECT_EQ(stored(4, "Memo").toString(), "POSTED");
    // A successful refresh stores today as the last refresh day.
    EXPECT_EQ(lm::Form<frmInfo>()->LastBHPHRefresh(), lm::Today());

    // A save that outlasts the wait: the refresh says it failed, offers
    // Retry, and stores neither figures nor the day of the refresh.
    main->execute("Update [BHPH_Accounts] Set [PrinOwed] = 0 Where [Deal#] = 900");
    // Security's Modified holds the last refresh day, as LastBHPHRefresh shows; moving it two days
    // back lets the test see that a failed refresh does not store today.
    main->execute("Update [Security] Set [Modified] = ?", {lm::Today().addDays(-2)});
    // A 200 ms wait is shorter than the lock is held, so every attempt fails: Yes starts, Retry
    // tries once more, Cancel stops, giving three prompts.
    main->setBusyTimeout(200);
    {
        OtherWriter other(path);
        prompts.clear();
        prompts.answer(lm::vbYes).answer(lm::vbRetry).answer(lm::vbCancel);
        f->SSCommand5->click();
        const auto& shown = prompts.shown();
        ASSERT_EQ(shown.size(), 3);
        for (int i : {1, 2}) {
            EXPECT_TRUE(shown[i].text.startsWith("The In-House accounts could not be refreshed!\r\rError 3")) << i;
            EXPECT_EQ(shown[i].title, "Refresh Accounts");
        }
        EXPECT_FALSE(f->ProgressBar1->isVisible());
    }
    // Back to the normal wait for later tests.
    main->setBusyTimeout(5000);
    EXPECT_EQ(stored(900, "PrinOwed").toDouble(), 0);
    EXPECT_EQ(lm::Form<frmInfo>()->LastBHPHRefresh(), lm::Today().addDays(-2));
}

TEST_F(BHPHList, DoorsOpenTheDealAndTheAccount)
{
    frmBHPH* f = open();
    f->txtDeal->setText("900");
    f->Fetch_Deals();
    QString shown;
    // The click returns only after the opened deal screen closes, so the zero timer runs inside
    // it, reads the deal number and unloads the screen.
    QTimer::singleShot(0, [&] {
        shown = lm::Form<frmDeals>()->labDealNum->text();
        lm::Unload<frmDeals>();
    });
    f->cmdDeal->click();
    EXPECT_EQ(lm::Val(shown), 900);
    // Opening the deal saves it as the last deal number at once, not only on closing the list.
    EXPECT_EQ(setting("Last Deal Number"), "900");

    bool opened = false;
    QTimer::singleShot(0, [&] {
        opened = lm::IsLoaded<frmBHPH_Edit>();
        lm::Unload<frmBHPH_Edit>();
    });
    // A double-click on a row opens the account editor in the same way; the list stays loaded
    // afterwards.
    emit f->dbgDeals->doubleClicked(f->dbgDeals->model()->index(0, 2));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(lm::IsLoaded<frmBHPH>());
    // The credit application is reachable from here too.
    EXPECT_TRUE(f->SSCommand4->isEnabled());
}

// A cashier with the in-house right but no access to deals reads no deal
// from here; a read-only user reads it read-only, as the main menu allows.
TEST_F(BHPHList, ViewDealNeedsTheDealRecordsRight)
{
    const struct {
        const char* rights; // In House in full; Deal Editor is the fourth digit
        bool opens;
        bool readOnly;
    } cases[] = {
        {"000000000000010", false, false},
        {"000200000000010", true, true},
        {"000100000000010", true, false},
    };
    lmbas::SecurityOn = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        // The fourth digit goes from 0 (no access) to 2 (read-only) to 1 (full).
        lmbas::Set_AccessRights(QString::fromLatin1(c.rights), QStringLiteral("CASHIER"), QStringLiteral("5"));
        frmBHPH* f = open();
        f->txtDeal->setText("900");
        f->Fetch_Deals();
        prompts.clear();
        const int beeps = prompts.beeps();
        QString caption;
        // When the deal screen should open, the timer records its title and closes it; otherwise
        // the OK answers the Access Denied notice.
        if (c.opens) {
            QTimer::singleShot(0, [&] {
                caption = lm::Form<frmDeals>()->windowTitle();
                lm::Unload<frmDeals>();
            });
        } else {
            prompts.answer(lm::vbOK);
        }
        f->cmdDeal->click();
        if (c.opens) {
            EXPECT_TRUE(caption.startsWith("Deal Editor")) << caption.toStdString();
            EXPECT_EQ(caption.endsWith("   [READ ONLY]"), c.readOnly) << caption.toStdString();
            EXPECT_TRUE(prompts.shown().isEmpty());
        } else {
            EXPECT_FALSE(lm::IsLoaded<frmDeals>());
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.last().title, "Access Denied");
            EXPECT_EQ(prompts.beeps(), beeps + 1);
        }
        // Every screen is closed so the next case's rights apply to a freshly opened list.
        unloadScreens();
    }
}

TEST_F(BHPHList, MainMenuOpensTheListScreenshot)
{
    EXPECT_TRUE(shell::HasScreen("frmBHPH"));
    frmBHPH* f = lm::Form<frmBHPH>();
    f->show();
    // In the default order row 4 is deal 900, which Done then saves as the last deal number.
    f->dbgDeals->setCurrentIndex(f->dbgDeals->model()->index(4, 0));
    EXPECT_EQ(f->CurrentDeal(), "900");
    lm::test::SaveScreenshot(f, "bhph");
    f->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmBHPH>());
    EXPECT_EQ(setting("Last Deal Number"), "900");
}

// The way it was met: account 6 repossessed into stock as RP1, RP1 sold on
// an in-house deal added in Deal Records and delivered by Mark Deliveries,
// then account 6 written off. RP1 stays for the deal that sold it, with its
// sticker, DMV entry and expense; that is told once, naming RP1 and the deal;
// account 6 is written off as of today and keeps no repossessed vehicle.
TEST_F(BHPHList, WritingOffAfterTheRepossessedVehicleWasSoldOnKeepsTheVehicle)
{
    // Account 6 needs installments owing for the repossession and write-off to act on.
    addSchedule(6); // account 6 owes its four installments
    frmBHPH* list = open();
    list->txtDeal->setText("6");
    list->Fetch_Deals();
    ASSERT_EQ(list->CurrentDeal(), "6");
    // Queues the step to run inside the editor the account button opens, then presses Done;
    // flushing deferred deletes lets the next click open a fresh editor.
    const auto onAccount = [&](std::function<void(frmBHPH_Edit*)> step) {
        QTimer::singleShot(0, [step] {
            auto* e = lm::Form<frmBHPH_Edit>();
            step(e);
            e->cmdDone->click();
        });
        list->cmdAccount->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The typed stock number "rp1" is stored upper-cased as RP1.
    prompts.input("rp1").answer(lm::vbOK);
    onAccount([](frmBHPH_Edit* e) { e->SSDBOptSet1(accounts::Repossess)->click(); });
    ASSERT_EQ(stored(6, "BLStk#").toString(), "RP1");
    const auto rp1 = [&](const char* sql) { return main->scalar(QString::fromLatin1(sql)).toString(); };
    // InventType goes from 1 here to 2 once the deal that sells RP1 is delivered.
    ASSERT_EQ(rp1("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = 'RP1'"), "1");
    // Its sticker and an expense of 150.00, as the vehicle editor books them.
    lm::DatabasePtr sys = lm::Database::open(folder.sysDb());
    sys->execute("Insert Into [WSticker] ([Co_ID], [StkNum]) Values (0, 'RP1')");
    main->execute("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Date], [Description], [Amount]) "
                  "Values (0, 'RP1', '2026-03-15', 'DETAIL', 150)");

    // Deal Records: Add New, RP1 to BAKER financed in house, OK.
    frmSearch* records = lm::Form<frmSearch>();
    records->Form_Activate();
    QTimer::singleShot(0, [] {
        frmDeals* d = lm::Form<frmDeals>();
        d->tabDeal->setCurrentIndex(deals::PageVehicles);
        // Moving focus and processing events runs the field's leave handling as a tab key would,
        // so the vehicle is taken before the buyer and vendor are picked.
        d->dbcVehicles->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        d->dbcVehicles->lineEdit()->selectAll();
        QTest::keyClicks(d->dbcVehicles->lineEdit(), "RP1");
        d->txtMiles(0)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        for (const auto& [box, text] : {std::pair{d->dbcBuyers(0), "BAKER, MARIA"},
                                        std::pair{d->dbcVendors(0), "IN-HOUSE FINANCE"}}) {
            const int i = box->findText(QString::fromLatin1(text));
            ASSERT_GE(i, 0) << text;
            box->setCurrentIndex(i);
            // setCurrentIndex alone does not emit activated, which is the user-pick signal the
            // screen acts on.
            emit box->activated(i);
        }
        d->cmddone(0)->click();
    });
    records->cmdAdd->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString deal = records->CurrentDeal();
    ASSERT_FALSE(lm::IsLoaded<frmDeals>());
    // Stock, buyer and bank joined into one value: RP1 sold to buyer 2 (BAKER) through bank 20.
    ASSERT_EQ(main->scalar("Select [Stock#] || '/' || [Buyer_ID] || '/' || [Bank_ID] From [DealInfo] "
                           "Where [Co_Link] = 0 And [Deal_Number] = ?", {deal}).toString(), "RP1/2/20");
    lm::Unload(records);

    // Mark Deliveries: the new deal ticked and delivered.
    frmDelv* deliveries = lm::Form<frmDelv>();
    deliveries->Form_Activate();
    ASSERT_EQ(deliveries->DealAt(0), deal);
    // Ticking the new deal and answering Yes to Done marks it delivered, so it is no longer
    // pending.
    deliveries->SetMark(0, true);
    prompts.answer(lm::vbYes);
    deliveries->cmdDone->click();
    ASSERT_EQ(main->scalar("Select [Pending] From [DealInfo] Where [Deal_Number] = ?", {deal}).toInt(), 0);
    ASSERT_EQ(rp1("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = 'RP1'"), "2");

    // Account 6 written off.
    prompts.clear();
    // Two OKs: the removal warning, then the notice that RP1 stays.
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    int status = -1;
    onAccount([&](frmBHPH_Edit* e) {
        e->SSDBOptSet1(accounts::WriteOff)->click();
        for (int i = 0; i < 4; ++i)
            if (e->optStatus(i)->isChecked())
                status = i;
    });
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown().at(0).text, "This action will remove the repossessed vehicle from inventory!");
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("The repossessed vehicle, stock# RP1, stays in your inventory: deal# %1 names it.").arg(deal));
    EXPECT_EQ(rp1("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = 'RP1'"), "1");
    EXPECT_EQ(sys->scalar("Select Count(*) From [WSticker] Where [Co_ID] = 0 And [StkNum] = 'RP1'").toInt(), 1);
    // The DMV record still names buyer 2, the deal's buyer, as SoldTo.
    EXPECT_EQ(sys->scalar("Select [SoldTo] From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = 'RP1'").toInt(), 2);
    EXPECT_EQ(rp1("Select Sum([Amount]) From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = 'RP1'").toDouble(),
              150.0);
    EXPECT_EQ(main->scalar("Select [Stock#] From [DealInfo] Where [Deal_Number] = ?", {deal}).toString(), "RP1");
    EXPECT_EQ(stored(6, "BLType").toInt(), accounts::WriteOff);
    EXPECT_EQ(stored(6, "BLDate").toString().left(10), "2026-03-15");
    // "0" means account 6 no longer points to a repossessed vehicle.
    EXPECT_EQ(stored(6, "BLStk#").toString(), "0");
    EXPECT_EQ(stored(6, "Account Status").toInt(), accounts::WrittenOff);
    EXPECT_EQ(status, accounts::WrittenOff);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// The payoff posted in the editor and Done pressed at once: the account lists
// under "Paid In Full".
TEST_F(BHPHList, APayoffListsTheAccountAsPaidInFull)
{
    frmBHPH* f = open();
    f->txtDeal->setText("900");
    f->Fetch_Deals();
    int status = -1;
    QTimer::singleShot(0, [&] {
        auto* e = lm::Form<frmBHPH_Edit>();
        // Posting is done on the editor's Post Payments page; the LostFocus calls below stand in
        // for leaving each field.
        e->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
        accounts::PostPaymentsPage* p = e->tabPost;
        p->dteRcvd->setDate(QDate(2026, 3, 15));
        p->dteRcvd_LostFocus();
        // Payoff fills the amount: 515.00 principal + 42 days × 0.25 = 10.50 + 30.00 adjustments +
        // 25.00 late fees = 580.50.
        p->chkPayoff->click();
        // 515.00 of principal, 42 days at 0.25, 30.00 of adjustments, 25.00 of late fees.
        EXPECT_EQ(p->txtAmtRcvd->text(), "580.50");
        p->txtAmtRcvd_LostFocus();
        // Command1 posts the payoff, which should tick the Paid In Full status before Done.
        p->Command1->click();
        for (int i = 0; i < 4; ++i)
            if (e->optStatus(i)->isChecked())
                status = i;
        e->cmdDone->click();
    });
    emit f->dbgDeals->doubleClicked(f->dbgDeals->model()->index(0, 2));
    EXPECT_EQ(status, accounts::PaidInFull);
    EXPECT_EQ(main->scalar("Select [Account Status] From [BHPH_Accounts] Where [Deal#] = 900").toInt(),
              accounts::PaidInFull);
    EXPECT_EQ(main->scalar("Select [Balance] From [BHPH_Accounts] Where [Deal#] = 900").toDouble(), 0.0);

    f->txtDeal->clear();
    // Paid In Full now lists deal 900 beside deal 4, already paid off in the sample data.
    f->Combo1->setCurrentIndex(2); // "Paid In Full"
    f->Fetch_Deals();
    EXPECT_EQ(listed(f), (QList<int>{4, 900}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

} // namespace
