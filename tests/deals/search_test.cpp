// The deal records browser: its search on the sample company, opening, adding
// and deleting deals (a deal's own trade-ins go with it, others' stay), and
// the print menu's forms.
#include "modalstate.h"
#include "strayscreens.h"
#include "killatsync.h"
#include "dealrecords_env.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "deals/search.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "records/billing.h"
#include "printdialog.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include "screenshot.h"
#include "shell/screens.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

using deals::DealSearch;

class DealRecords : public dealtest::DealRecordsEnv {
protected:
    void SetUp() override
    {
        DealRecordsEnv::SetUp();
        // Names that hold a quote and the LIKE wildcards, with deals of their own
        // (11, 12, 13), and a deal of another company under a sample buyer.
        exec("Insert Into [Customers] ([Cust_ID], [Co_Link], [Last/CoName], [FirstName]) Values "
             "(19, 0, 'O''BRIEN', 'SEAN'), (20, 0, '50% MOTORS', ''), (21, 0, '500 AUTO', '')");
        for (const int buyer : {19, 20, 21})
            exec("Insert Into [DealInfo] ([Co_Link], [Pending], [Buyer_ID], [Stock#]) Values (0, -1, ?, '0')", {buyer});
        exec("Insert Into [DealInfo] ([Co_Link], [Pending], [Buyer_ID], [Stock#]) Values (1, 0, 1, '1001')");
    }

    QList<int> found(const DealSearch& s, const QString& sort = deals::kDefaultDealSorting)
    {
        const deals::DealListQuery q = deals::DealsQuery(0, s, deals::CheckedDealSort(sort));
        QList<int> deals;
        for (const QVariantList& row : mainDb()->query(q.sql, q.params).rows)
            deals << row[1].toInt();
        return deals;
    }
    static QList<int> listed(frmSearch* f)
    {
        QList<int> deals;
        for (int i = 0; i < f->dbgDeals->rowCount(); ++i)
            deals << f->dbgDeals->item(i, 1)->text().toInt();
        return deals;
    }
    frmSearch* open()
    {
        frmSearch* f = lm::Form<frmSearch>();
        f->Form_Activate();
        return f;
    }
    QString setting(const char* key) { return lm::GetSetting(lmbas::AppName, "Deals", key, "(none)"); }

    // Prints from the print menu's entry; the text printed.
    QString printVia(frmSearch* f, const char* action)
    {
        return printOne([&] {
            lmtest::PrintTheDialogWhenShown();
            f->mnuPrint->findChild<QAction*>(QLatin1String(action))->trigger();
        });
    }
    // Everything stored of a deal: its row and its commission row.
    QString dealRows(int deal)
    {
        QStringList all;
        const lm::QueryResult rows[] = {
            mainDb()->query("Select * From [DealInfo] Where [Deal_Number] = ?", {deal}),
            sysDb()->query("Select * From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = ?", {deal})};
        for (const lm::QueryResult& r : rows)
            for (const QVariantList& row : r.rows)
                for (const QVariant& v : row)
                    all << v.toString();
        return all.join(u'|');
    }
};

TEST_F(DealRecords, SearchFindsTheCompanysDealsByEveryCriterion)
{
    struct Case {
        const char* what;
        std::function<void(DealSearch&)> set;
        QList<int> deals; // in the buyers' name order
    };
    const Case cases[] = {
        {"pending", [](DealSearch&) {}, {12, 13, 6, 7, 9, 11}},
        {"quotes", [](DealSearch& s) { s.Combo1 = 1; }, {8}},
        {"delivered", [](DealSearch& s) { s.Combo1 = 2; }, {1, 2, 3, 4, 5, 10}},
        {"all", [](DealSearch& s) { s.Combo1 = 3; }, {12, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"deal number", [](DealSearch& s) { s.Combo1 = 3; s.txtDeal = "3"; }, {3}},
        {"deal number not a number", [](DealSearch& s) { s.Combo1 = 3; s.txtDeal = "3 OR 1=1"; }, {}},
        {"batch", [](DealSearch& s) { s.Combo1 = 3; s.txtBatch = "1"; }, {10}},
        {"name in any case", [](DealSearch& s) { s.Combo1 = 3; s.txtName = "gar"; }, {6}},
        {"name with a quote", [](DealSearch& s) { s.Combo1 = 3; s.txtName = "O'B"; }, {11}},
        {"percent is a character", [](DealSearch& s) { s.Combo1 = 3; s.txtName = "50%"; }, {12}},
        {"underscore is a character", [](DealSearch& s) { s.Combo1 = 3; s.txtName = "50_"; }, {}},
        {"first name", [](DealSearch& s) { s.Combo1 = 3; s.txtFirst = "MAR"; }, {2}},
        {"city", [](DealSearch& s) { s.Combo1 = 3; s.txtCity = "NIXA"; }, {3, 8}},
        {"city and state", [](DealSearch& s) { s.txtCity = "OZ"; s.txtState = "MO"; }, {9}},
        {"stock", [](DealSearch& s) { s.Combo1 = 2; s.txtSStock = "100"; }, {1, 2, 3, 4, 5}},
        {"year", [](DealSearch& s) { s.Combo1 = 3; s.txtSYear = "2019"; }, {1, 5, 9}},
        {"make and model", [](DealSearch& s) { s.Combo1 = 3; s.txtSMake = "FORD"; s.txtSModel = "F-"; }, {3}},
        {"vin", [](DealSearch& s) { s.Combo1 = 3; s.txtSVin = "1hg"; }, {1}},
        {"delivery dates",
         [](DealSearch& s) {
             s.Combo1 = 3;
             s.dteFrom = QDate(2026, 8, 10);
             s.dteTo = QDate(2026, 8, 31);
         },
         {2, 3, 4}},
        {"from a date only", [](DealSearch& s) { s.Combo1 = 2; s.dteFrom = QDate(2026, 9, 1); }, {5, 10}},
    };
    for (const Case& c : cases) {
        DealSearch s;
        c.set(s);
        EXPECT_EQ(found(s), c.deals) << c.what;
    }
    // A kept sort is rebuilt from the list's own columns; anything else falls back.
    DealSearch all;
    all.Combo1 = 2;
    EXPECT_EQ(found(all, " order by [deal_number] desc"), (QList<int>{10, 5, 4, 3, 2, 1}));
    EXPECT_EQ(deals::CheckedDealSort(" Order By [Deal_Number]; Drop Table [DealInfo]"), deals::kDefaultDealSorting);
    EXPECT_EQ(deals::CheckedDealSort(" Order By [Password] Asc"), deals::kDefaultDealSorting);
    EXPECT_EQ(deals::MatchingCaption(6), QStringLiteral(" 6 Matching Deals"));
}

TEST_F(DealRecords, NamesOfOtherAlphabetsMatchInEitherCaseAndAPastedPageIsCut)
{
    exec("Update [Customers] Set [Last/CoName] = 'ÜNAL' Where [Cust_ID] = 19");
    exec("Update [Customers] Set [Last/CoName] = 'иванов', [City] = 'ŁÓDŹ' Where [Cust_ID] = 20");
    frmSearch* f = open();
    f->Combo1->setCurrentIndex(3);
    const struct {
        QLineEdit* box;
        const char* typed;
        QList<int> deals;
    } cases[] = {{f->txtName, "ünal", {11}}, {f->txtName, "ÜN", {11}}, {f->txtName, "ИВАНОВ", {12}},
                 {f->txtCity, "łódź", {12}}};
    for (const auto& c : cases) {
        for (QLineEdit* b : {f->txtName, f->txtCity})
            b->clear();
        lmtest::TypeText(c.box, QString::fromUtf8(c.typed));
        f->SSCommand3->click();
        EXPECT_EQ(listed(f), c.deals) << c.typed;
    }
    f->txtCity->clear();
    f->txtName->clear();
    lmtest::PasteText(f->txtName, QString(50000, u'S'));
    EXPECT_EQ(f->txtName->text().size(), 40);
    f->SSCommand3->click();
    EXPECT_EQ(listed(f), QList<int>());
}

// A stock number as long as the field holds shows whole in the list's Stock#
// column, in capitals of any width, as in the inventory list.
TEST_F(DealRecords, TheStockNumberColumnShowsTheLongestStockNumberWhole)
{
    for (const char* stock : {"MWMWMWMWMW", "WWWWWWWWWW"}) {
        SCOPED_TRACE(stock);
        exec("Delete From [Inventory] Where [StkNum] Like '%W%W'");
        exec("Delete From [DealInfo] Where [Stock#] Like '%W%W'");
        exec("Insert Into [Inventory] ([Co_Link], [StkNum], [Make]) Values (0, ?, 'FORD')", {QString::fromLatin1(stock)});
        exec("Insert Into [DealInfo] ([Co_Link], [Pending], [Buyer_ID], [Stock#]) Values (0, -1, 1, ?)",
             {QString::fromLatin1(stock)});
        frmSearch* f = open();
        f->show();
        QApplication::processEvents();
        ASSERT_EQ(f->dbgDeals->horizontalHeaderItem(3)->text(), "Stock#");
        QStringList stocks;
        for (int r = 0; r < f->dbgDeals->rowCount(); ++r)
            stocks << f->dbgDeals->item(r, 3)->text().trimmed();
        ASSERT_TRUE(stocks.contains(QLatin1String(stock))) << stocks.join(' ').toStdString();
        const int margin = f->dbgDeals->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f->dbgDeals) + 1;
        const int room = f->dbgDeals->columnWidth(3) - 2 * margin;
        EXPECT_GE(room, f->dbgDeals->fontMetrics().horizontalAdvance(QLatin1String(stock))) << room;
        lm::Unload(f);
    }
}

TEST_F(DealRecords, ScreenKeepsStatusSortAndLastDealAcrossOpenings)
{
    lm::SaveSetting(lmbas::AppName, "Deals", "Deals Show", "2");
    lm::SaveSetting(lmbas::AppName, "Deals", "Last Deal Number", "4");
    frmSearch* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Deal Records  (SAMPLE AUTO SALES)"));
    EXPECT_EQ(listed(f), (QList<int>{1, 2, 3, 4, 5, 10}));
    EXPECT_EQ(f->labGrid->text(), QStringLiteral(" 6 Matching Deals"));
    EXPECT_EQ(f->CurrentDeal(), QStringLiteral("4"));
    EXPECT_EQ(f->dbgDeals->item(0, 0)->text(), QStringLiteral("Delivered"));

    // Typing a deal number clears the other criteria and searches every status.
    f->txtName->setText("ZZZ");
    QTest::keyClicks(f->txtDeal, "8");
    EXPECT_TRUE(f->txtName->text().isEmpty());
    EXPECT_EQ(f->Combo1->currentIndex(), deals::kAllDeals);
    EXPECT_EQ(listed(f), QList<int>{8});
    EXPECT_EQ(f->dbgDeals->item(0, 0)->text(), QStringLiteral("Quote"));
    // Clearing it by keys does not search.
    QTest::keyClick(f->txtDeal, Qt::Key_Backspace);
    EXPECT_EQ(listed(f), QList<int>{8});
    // A date picked from the calendar clears the numbers and searches.
    f->PickDate(f->dteTo, QDate(2026, 8, 12));
    EXPECT_TRUE(f->txtDeal->text().isEmpty());
    EXPECT_EQ(listed(f), (QList<int>{1, 2}));
    f->cmdReset->click();
    EXPECT_TRUE(f->dteTo->isBlank());
    EXPECT_EQ(listed(f).size(), 13);

    // A header click sorts, a second one turns the order round; the sort survives closing.
    f->HeadClick(1);
    f->HeadClick(1);
    EXPECT_EQ(listed(f).first(), 13);
    f->FindDeal("5");
    f->cmdCancel->click();
    EXPECT_EQ(setting("Sorting"), QStringLiteral(" Order By [Deal_Number] Desc"));
    EXPECT_EQ(setting("Last Deal Number"), QStringLiteral("5"));
    EXPECT_EQ(setting("Deals Show"), QStringLiteral("3"));
    f = open();
    EXPECT_EQ(listed(f).first(), 13);
    EXPECT_EQ(f->CurrentDeal(), QStringLiteral("5"));
    // "Splitter Visible" (on by default) keeps the first three columns in view.
    auto* split = f->dbgDeals->findChild<QTableView*>(QStringLiteral("dbgSplit"));
    ASSERT_NE(split, nullptr);
    EXPECT_FALSE(split->isHidden());
    EXPECT_FALSE(split->isColumnHidden(2));
    EXPECT_TRUE(split->isColumnHidden(3));
    f->chkSplitter->setChecked(false);
    EXPECT_TRUE(split->isHidden());
    f->chkSplitter->setChecked(true);

    // A last deal that is not listed (and a blank one) leaves the list on its first row.
    lm::SaveSetting(lmbas::AppName, "Deals", "Last Deal Number", " ");
    f->Form_Activate();
    EXPECT_EQ(f->dbgDeals->currentRow(), 0);
}

// The print dialog's quote and recap print the deal the browser stands on,
// and nothing of a browser that has been closed.
TEST_F(DealRecords, ThePrintDialogReadsTheDealTheBrowserStandsOnWhileItIsOpen)
{
    frmSearch* f = open();
    ASSERT_TRUE(f->FindDeal("7"));
    EXPECT_EQ(ReadCurrentRows().browserDeal.value_or("(none)"), QStringLiteral("7"));
    lm::Unload(f);
    EXPECT_FALSE(ReadCurrentRows().browserDeal.has_value());
}

// A deal another workstation deleted while the list shows it: each command
// of the list on it says so with the deleted notice and reads the list
// again; none opens a screen on it, asks about it or prints it.
TEST_F(DealRecords, EveryCommandOnADealDeletedElsewhereSaysSoAndReadsTheListAgain)
{
    lmbas::InstallErrorPolicy();
    // A screen a command would wrongly open on the row is closed at once and
    // named, so the test ends either way.
    lmtest::StrayScreens stray;
    QStringList& opened = stray.opened;
    const struct {
        const char* name;
        std::function<void(frmSearch*)> run;
    } commands[] = {
        {"Edit", [](frmSearch* f) { f->cmdEdit->click(); }},
        {"Delete", [](frmSearch* f) { f->cmdDelete->click(); }},
        {"Credit", [](frmSearch* f) { f->SSCommand2->click(); }},
        {"Quote", [](frmSearch* f) { f->mnuQuote_Click(); }},
        {"Amortization", [](frmSearch* f) { f->mnuAmort_Click(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        exec("Insert Into [DealInfo] ([Co_Link], [Pending], [Buyer_ID], [Stock#], [Payment]) Values (0, -1, 1, '0', 199)");
        const QString deal = value("Select Max([Deal_Number]) From [DealInfo]").toString();
        frmSearch* f = open();
        ASSERT_TRUE(f->FindDeal(deal));
        exec("Delete From [DealInfo] Where [Deal_Number] = ?", {deal}); // the other workstation
        prompts.clear();
        prompts.answer(lm::vbOK);
        c.run(f);
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Record Deleted");
        EXPECT_FALSE(f->FindDeal(deal));
        EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
        opened.clear();
        EXPECT_TRUE(printed().isEmpty());
        lm::Unload(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DealRecords, EditAndAddOpenTheEditorOnTheDeal)
{
    frmSearch* f = open();
    ASSERT_TRUE(f->FindDeal("7"));
    QString shown;
    QTimer::singleShot(0, [&] {
        shown = lm::Form<frmDeals>()->labDealNum->text();
        lm::Unload<frmDeals>();
    });
    f->cmdEdit->click();
    EXPECT_EQ(lm::Val(shown), 7);
    EXPECT_EQ(setting("Last Deal Number"), QStringLiteral("7"));
    EXPECT_EQ(f->CurrentDeal(), QStringLiteral("7")); // back on the deal after the editor

    // Add New on "Delivered Deals" with a name that matches nothing: pending
    // list, criteria cleared, a new pending deal, the editor on it.
    f->Combo1->setCurrentIndex(2);
    f->txtName->setText("NOBODY");
    f->Fetch_Deals();
    ASSERT_EQ(f->RowCount(), 0);
    QTimer::singleShot(0, [&] {
        shown = lm::Form<frmDeals>()->labDealNum->text();
        lm::Unload<frmDeals>();
    });
    f->cmdAdd->click();
    const int added = value("Select Max([Deal_Number]) From [DealInfo]").toInt();
    EXPECT_EQ(value("Select [Pending] From [DealInfo] Where [Deal_Number] = ?", {added}).toInt(), -1);
    EXPECT_EQ(f->Combo1->currentIndex(), 0);
    EXPECT_EQ(f->CurrentDeal(), QString::number(added));
    EXPECT_EQ(lm::Val(shown), added);
    EXPECT_EQ(setting("Last Deal Number"), QString::number(added));

    // Without the right nothing is added.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.DealRecords = 2;
    prompts.answer(lm::vbOK);
    f->cmdAdd->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));
    EXPECT_EQ(value("Select Max([Deal_Number]) From [DealInfo]").toInt(), added);
    f->Form_Activate();
    EXPECT_TRUE(f->windowTitle().endsWith("   [READ ONLY]"));
    lmbas::SecurityOn = 0;
}

// Esc in the editor closes it as its close box does: what the deal shows is
// written, and the next Edit on the same browser opens a fresh editor on it.
TEST_F(DealRecords, EscClosesTheEditorAsItsCloseBoxDoesAndTheNextEditStartsAfresh)
{
    frmSearch* f = open();
    f->Combo1->setCurrentIndex(3); // all deals: 8 is a quote
    ASSERT_TRUE(f->FindDeal("8"));
    QPointer<frmDeals> first;
    QTimer::singleShot(0, [&] {
        first = lm::Form<frmDeals>();
        first->tabDeal->setCurrentIndex(deals::PageFinance);
        const int weekly = first->cboFreq->findText("Weekly");
        first->cboFreq->setCurrentIndex(weekly);
        emit first->cboFreq->activated(weekly);
        first->tabDeal->setCurrentIndex(deals::PageMisc);
        first->txtComment->setFocus();
        first->txtComment->selectAll();
        QTest::keyClicks(first->txtComment, "CALL MONDAY");
        QTest::keyClick(first->txtComment, Qt::Key_Escape);
    });
    f->cmdEdit->click();
    EXPECT_FALSE(lm::IsLoaded<frmDeals>());
    EXPECT_EQ(value("Select [Comments] From [DealInfo] Where [Deal_Number] = 8").toString(), "CALL MONDAY");
    EXPECT_EQ(value("Select [PmtFrequency] From [DealInfo] Where [Deal_Number] = 8").toString(), "Weekly");

    QString shown;
    bool fresh = false;
    QTimer::singleShot(0, [&] {
        frmDeals* again = lm::Form<frmDeals>();
        fresh = again != first;
        shown = again->labDealNum->text().trimmed() + u'/' + again->txtComment->text() + u'/'
              + again->cboFreq->currentText();
        lm::Unload(again);
    });
    f->cmdEdit->click();
    EXPECT_TRUE(fresh);
    EXPECT_EQ(shown, "8/CALL MONDAY/Weekly");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

// A close the editor's checks refuse (Esc, then its close box, with a date
// box holding what is no date) leaves the editor up and modal, Deal Records
// still waiting under it; only the close that goes through ends the wait, and
// Deal Records then takes a click again. Each step runs after the previous
// one has gone back to the editor's event loop, where an ended wait returns.
TEST_F(DealRecords, ARefusedCloseKeepsTheEditorUpAndDealRecordsWaiting)
{
    const struct {
        const char* box;
        const char* typed;
        const char* told;
    } cases[] = {
        {"txtGoodTil2", "SOON", "Tag Expiration must be a date (MM/DD/YYYY), or empty."},
        {"txtFollow", "02302027", "Follow-Up Date must be a date from 01/01/1800 to 12/31/9999."},
    };
    frmSearch* f = open();
    f->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(f->FindDeal("6"));
        QObject steps; // a step left over never outlives the case
        bool returned = false;
        QStringList seen;
        QPointer<frmDeals> editor;
        const auto state = [&] { return lmtest::ModalState(returned, editor); };
        const qsizetype told = prompts.shown().size();
        QTimer::singleShot(0, &steps, [&] {
            editor = lm::Form<frmDeals>();
            editor->tabDeal->setCurrentIndex(deals::PageMisc);
            auto* box = editor->findChild<QLineEdit*>(QString::fromLatin1(c.box));
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            prompts.answer(lm::vbOK);
            QTest::keyClick(box, Qt::Key_Escape);
            QTimer::singleShot(0, &steps, [&, box] {
                seen << state();
                prompts.answer(lm::vbOK);
                editor->close();
                QTimer::singleShot(0, &steps, [&, box] {
                    seen << state();
                    box->clear();
                    editor->cmddone(0)->click();
                });
            });
        });
        f->cmdEdit->click();
        returned = true;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(); // a step the wait no longer ran
        EXPECT_EQ(seen, QStringList({"waiting up modal", "waiting up modal"}));
        EXPECT_EQ(prompts.messages().mid(told), QStringList({c.told, c.told}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull());

        // Edit, clicked through Deal Records' window, opens the editor again.
        bool opened = false;
        QTimer::singleShot(0, &steps, [&] {
            opened = lm::IsLoaded<frmDeals>() && QApplication::activeModalWidget() == lm::Form<frmDeals>();
            lm::Unload<frmDeals>();
        });
        QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, f->cmdEdit->mapTo(f, f->cmdEdit->rect().center()));
        EXPECT_TRUE(opened);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DealRecords, DeleteTakesOnlyPendingDealsAndTheirOwnTradeIns)
{
    // Deal 7 trades in 1032 and 1031 (deal 3's trade-in); deal 9 trades in
    // 1006, which deal 6 sells.
    exec("Update [DealInfo] Set [Stock#T2] = '1031' Where [Deal_Number] = 7");
    exec("Update [DealInfo] Set [Stock#T1] = '1006' Where [Deal_Number] = 9");
    auto vehicle = [this](const char* stock) {
        return value("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {QString::fromLatin1(stock)}).toInt();
    };
    frmSearch* f = open();

    // A delivered deal is never deleted.
    f->Combo1->setCurrentIndex(2);
    ASSERT_TRUE(f->FindDeal("3"));
    prompts.answer(lm::vbOK);
    f->cmdDelete->click();
    EXPECT_TRUE(prompts.last().text.startsWith("You cannot delete a delivered deal!"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Note"));
    EXPECT_EQ(value("Select Count(*) From [DealInfo] Where [Deal_Number] = 3").toInt(), 1);

    f->Combo1->setCurrentIndex(0);
    ASSERT_TRUE(f->FindDeal("7"));
    prompts.answer(lm::vbNo);
    f->cmdDelete->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Delete this record?  Are you sure?"));
    EXPECT_EQ(value("Select Count(*) From [DealInfo] Where [Deal_Number] = 7").toInt(), 1);

    // 1032 is deal 7's alone; deal 3 names 1031 too, so it stays.
    prompts.answer(lm::vbYes);
    f->cmdDelete->click();
    EXPECT_EQ(value("Select Count(*) From [DealInfo] Where [Deal_Number] = 7").toInt(), 0);
    EXPECT_EQ(sysDb()->scalar("Select Count(*) From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 7").toInt(), 0);
    EXPECT_EQ(vehicle("1032"), 0);
    EXPECT_EQ(vehicle("1031"), 1);
    EXPECT_EQ(vehicle("1007"), 1); // the sold unit stays
    EXPECT_FALSE(listed(f).contains(7));

    // A trade-in another deal sells stays; one delivered since stays too.
    exec("Update [Inventory] Set [InventType] = 2 Where [StkNum] = '1013'");
    exec("Update [DealInfo] Set [Stock#T2] = '1013' Where [Deal_Number] = 9");
    ASSERT_TRUE(f->FindDeal("9"));
    prompts.answer(lm::vbYes);
    f->cmdDelete->click();
    EXPECT_EQ(value("Select Count(*) From [DealInfo] Where [Deal_Number] = 9").toInt(), 0);
    EXPECT_EQ(vehicle("1006"), 1);
    EXPECT_EQ(vehicle("1013"), 1);
}

TEST_F(DealRecords, DeleteIsWholeOrNothing)
{
    // The deal's row cannot go: its trade-in stays with it.
    exec("Create Trigger keep7 Before Delete On [DealInfo] When old.[Deal_Number] = 7 "
         "Begin Select Raise(Abort, 'kept'); End");
    EXPECT_THROW(deals::DeleteDealWithTrades(mainDb(), sysDb(), 0, "7"), lm::RuntimeError);
    EXPECT_EQ(value("Select Count(*) From [Inventory] Where [StkNum] = '1032'").toInt(), 1);
    EXPECT_EQ(value("Select Count(*) From [DealInfo] Where [Deal_Number] = 7").toInt(), 1);
}

// A deletion killed at each of its syncs and opened from another path: the
// deal, its commission row and its own trade-in go together or all stay.
TEST_F(DealRecords, DeleteKilledAtAnySyncIsWholeFromAnotherPath)
{
    const auto left = [](const QString& folder) {
        const lm::DatabasePtr m = lm::Database::open(QDir(folder).filePath(QStringLiteral("lotmark.mdb")));
        const lm::DatabasePtr s = lm::Database::open(QDir(folder).filePath(QStringLiteral("lotmark1.mdb")));
        return QStringList{m->scalar("Select Count(*) From [DealInfo] Where [Deal_Number] = 7").toString(),
                           s->scalar("Select Count(*) From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 7").toString(),
                           m->scalar("Select Count(*) From [Inventory] Where [StkNum] = '1032'").toString()}
            .join(u'/');
    };
    QTemporaryDir scratch;
    const auto runs = lmtest::KillAtEverySync(lmbas::DataPath, scratch.path(), [](const QString& copy) {
        deals::DeleteDealWithTrades(lm::Database::open(QDir(copy).filePath(QStringLiteral("lotmark.mdb"))),
                                    lm::Database::open(QDir(copy).filePath(QStringLiteral("lotmark1.mdb"))), 0, "7");
    }, left);
    EXPECT_TRUE(lmtest::WholeBeforeOrAfter(runs, left(lmbas::DataPath)));
    EXPECT_EQ(runs.back().state, "0/0/0");
}

TEST_F(DealRecords, PrintMenuPrintsTheCurrentDealsForms)
{
    frmSearch* f = open();
    f->Combo1->setCurrentIndex(deals::kAllDeals);
    const auto printVia = [&](const char* action) { return this->printVia(f, action); };
    ASSERT_TRUE(f->FindDeal("3"));
    QString text = printVia("mnuQuote");
    EXPECT_TRUE(reporttest::InOrder(text, {"FINANCE QUOTE", "CARTER", "Deal # 3", "26,195.00"})) << text.toStdString();

    text = printVia("mnuRecap");
    EXPECT_TRUE(reporttest::InOrder(text, {"DEAL RECAP", "Deal # 3", "CARTER", "1003"})) << text.toStdString();
    EXPECT_FALSE(text.contains("ANDERSON"));
    // The dealer's figures: the deal's net gross and the commission rates.
    EXPECT_TRUE(text.contains("Net Gross Profit")) << text.toStdString();
    EXPECT_TRUE(text.contains("5,133.85")) << text.toStdString();

    // The amortization schedule of a financed deal, worked out as the editor does.
    ASSERT_TRUE(f->FindDeal("1"));
    text = printVia("mnuAmort");
    EXPECT_TRUE(reporttest::InOrder(text, {"AMORTIZATION SCHEDULE", "ANDERSON", "Deal # 1", "372.47", "09/02/2026"}))
        << text.toStdString();
    EXPECT_EQ(lmbas::CurrentDealNum, 1);

    // A lease prints the lease quote, its Forms row added when missing;
    // amortization is for financed deals only.
    exec("Delete From [Forms] Where [FileName] = 'quote1.rep'");
    ASSERT_TRUE(f->FindDeal("9"));
    text = printVia("mnuQuote");
    EXPECT_TRUE(reporttest::InOrder(text, {"JENKINS", "Deal # 9"})) << text.toStdString();
    EXPECT_EQ(value("Select [MenuCaption] From [Forms] Where [FileName] = 'quote1.rep'").toString(), QStringLiteral("Lease Quote"));
    EXPECT_EQ(value("Select [MenuCaption] From [Forms] Where [FileName] = 'quote1.rep'").toString(), QStringLiteral("Lease Quote"));
    prompts.answer(lm::vbOK);
    f->mnuPrint->findChild<QAction*>("mnuAmort")->trigger();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Amortization Schedules can only be printed on financed deals!"));

    // Without the recap's file the dealer is told where to order it.
    QFile::remove(lmbas::GetFilePath("\\recap.rep"));
    prompts.answer(lm::vbOK);
    f->mnuPrint->findChild<QAction*>("mnuRecap")->trigger();
    EXPECT_TRUE(prompts.last().text.startsWith("The Deal Recap is a free report that you can order today!"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Deal Recap"));
}

// The schedule runs on the amount the payment was worked out on. Deal 7 made
// 1,400.00 less 200.00 cash down = 1,200.00, 2 monthly payments at 12 %,
// delivered 01/01/2027, first payment 31 days later, and a 300.00 note:
// - P-Note: the note is a debt of its own, so 1,200.00 at 609.01: interest
//   31 days x 12 % x 1,200.00 / 365 = 12.23, principal 596.78, balance
//   603.22; then 28 days on 603.22 = 5.55, and the last payment takes the
//   rest, 603.22, to 0.00.
// - Pick-Ups: the note is part of the down payment, so 900.00 at 456.76:
//   9.17 / 447.59 / 452.41; then 4.16 / 452.41 / 0.00.
TEST_F(DealRecords, TheScheduleOfADealWithANoteStartsFromTheAmountItsPaymentWasWorkedOn)
{
    exec("Update [DealInfo] Set [SellingPrice] = 1400, [COD] = 200, [PayOff1] = 0, [PayOff2] = 0, "
         "[WarrantySell] = 0, [OtherFin1] = 0, [OtherFin2] = 0, [UCC] = 0, [VSI] = 0, [Adminfees] = 0, "
         "[TitleFee] = 0, [GapIns] = 0, [TaxFin] = 0, [LifePrem] = 0, [AHPrem] = 0, [Allowance] = 0, [Deposit] = 0, "
         "[Lease] = 0, [APR] = 12, [Term] = 2, [PmtFrequency] = 'Monthly', [DeliveryDate] = '2027-01-01', "
         "[DaysTil1] = 31, [TaxRate2] = 0 Where [Deal_Number] = 7");
    exec("Delete From [PNotes] Where [Deal_ID] = 7");
    exec("Insert Into [PNotes] ([Co_Link], [Deal_ID], [DueDate], [AmtDue]) Values (0, 7, '2027-02-15', 300)");
    const struct {
        const char* method;
        int taxRate1;
        const char* payment;
        QStringList printed;
        double financed;
    } cases[] = {
        {"P-Note", 0, "609.01",
         {"1", "02/01/2027", "12.23", "596.78", "603.22", "2", "03/01/2027", "5.55", "603.22", "0.00", "Totals",
          "17.78", "1,200.00"},
         1200.00},
        {"Pick-Ups", 1, "456.76",
         {"1", "02/01/2027", "9.17", "447.59", "452.41", "2", "03/01/2027", "4.16", "452.41", "0.00", "Totals",
          "13.33", "900.00"},
         900.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        exec("Update [DealInfo] Set [TaxRate1] = ?, [Payment] = ? Where [Deal_Number] = 7",
             {c.taxRate1, QString::fromLatin1(c.payment).toDouble()});
        frmSearch* f = open();
        f->Combo1->setCurrentIndex(deals::kAllDeals);
        ASSERT_TRUE(f->FindDeal("7"));
        const QString text = printVia(f, "mnuAmort");
        QStringList expected{"AMORTIZATION SCHEDULE", "Deal # 7"};
        expected << c.printed;
        EXPECT_TRUE(reporttest::InOrder(text, expected)) << text.toStdString();
        const lm::DatabasePtr amort = lm::Database::open(df.amortDb());
        const lm::QueryResult r = amort->query("Select [Interest], [Principal], [Balance] From [Amort] "
                                               "Where [Deal_ID] = 7 Order By [PmtNo]");
        ASSERT_EQ(r.rows.size(), 2u);
        EXPECT_NEAR(r.rows[0].value(1).toDouble() + r.rows[1].value(1).toDouble(), c.financed, 0.001);
        EXPECT_EQ(r.rows[1].value(2).toDouble(), 0);
        lm::Unload<frmSearch>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A print reads the deal and never writes it: the deal's rows are the same
// before and after each print of the browser's menu and of billing.
TEST_F(DealRecords, PrintingLeavesTheDealAsItWas)
{
    using Print = std::function<QString(int)>;
    const auto fromMenu = [this](const char* action) -> Print {
        return [this, action](int deal) {
            frmSearch* f = open();
            f->Combo1->setCurrentIndex(deals::kAllDeals);
            EXPECT_TRUE(f->FindDeal(QString::number(deal)));
            return printVia(f, action);
        };
    };
    const Print fromBilling = [this](int deal) {
        frmBilling* b = lm::Form<frmBilling>();
        b->txtSearch->setText(value("Select [Buyer_LName] From [DealInfo] Where [Deal_Number] = ?", {deal}).toString());
        EXPECT_EQ(b->currentDeal(), deal);
        prompts.answer(lm::vbOK); // the form is aligned
        return printOne([b] { b->cmdPrint->click(); });
    };
    const struct {
        const char* what;
        int deal;
        Print print;
    } cases[] = {
        {"amortization of a pending deal", 7, fromMenu("mnuAmort")},
        {"amortization of a delivered deal", 1, fromMenu("mnuAmort")},
        {"finance quote", 7, fromMenu("mnuQuote")},
        {"lease quote", 9, fromMenu("mnuQuote")},
        {"deal recap", 7, fromMenu("mnuRecap")},
        {"billing's form", 7, fromBilling},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = dealRows(c.deal);
        clock.setNow(clock.now().addDays(1)); // a write would stamp another day
        const QString text = c.print(c.deal);
        EXPECT_TRUE(text.contains(QString::number(c.deal))) << text.toStdString();
        EXPECT_EQ(dealRows(c.deal), before);
        lm::Unload<frmSearch>();
        lm::Unload<frmBilling>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The lease quote prints each figure under the caption the lease page gives it.
// Deal 9 with a trade: cash down 2500.00 + net trade (3000.00 - 1200.00 payoff)
// - security deposit 450.00 = capitalized cost reduction 3850.00; the retail
// deposit (125.00) is no lease figure.
TEST_F(DealRecords, TheLeaseQuotePrintsEachFigureUnderItsOwnCaption)
{
    exec("Update [DealInfo] Set [MSRP] = 31990, [SellingPrice] = 22995, [SetUpFee] = 695, [COD] = 2500, "
         "[Allowance] = 3000, [PayOff1] = 1200, [PayOff2] = 0, [OrigFee] = 450, [Deposit] = 125 Where [Deal_Number] = 9");
    frmSearch* f = open();
    f->Combo1->setCurrentIndex(deals::kAllDeals);
    ASSERT_TRUE(f->FindDeal("9"));
    const QString text = printVia(f, "mnuQuote");
    EXPECT_TRUE(reporttest::InOrder(text, {"LEASE QUOTE", "JENKINS", "MSRP", "31,990.00", "Selling Price", "22,995.00",
                                           "Setup Fee", "695.00", "Trade Allowance", "3,000.00", "Trade Payoffs",
                                           "1,200.00", "Security Deposit", "450.00", "Capitalized Cost Reduction",
                                           "3,850.00"}))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Acquisition Fee")) << text.toStdString();
    EXPECT_FALSE(text.contains("125.00")) << text.toStdString();
}

// The lease quote gives its payment from its own printed figures. Deal 9 kept
// from the editor (money factor 0.0021, 36 payments), its taxes and fees
// capitalized:
//   gross capitalized cost = 22995 + 695 setup + 199 admin + 14.50 title + 1862.60 taxes = 25766.10
//   reduction = 2500 down - 450 deposit = 2050.00; adjusted = 23716.10
//   residual = 55 % x 31990 = 17594.50
//   depreciation = (23716.10 - 17594.50) / 36 = 170.0444, printed 170.04
//   rent charge = (23716.10 + 17594.50) x 0.0021 = 86.7523
//   payment = 170.0444 + 86.7523 = 256.80; rent charge printed 256.80 - 170.0444 = 86.76
// The recap of the lease shows the fees it capitalizes as well.
TEST_F(DealRecords, TheLeaseQuoteGivesItsPaymentFromItsPrintedFigures)
{
    frmDeals* editor = lm::Form<frmDeals>();
    editor->Set_CurrentDeal("9");
    editor->cmddone(0)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_DOUBLE_EQ(value("Select [Payment] From [DealInfo] Where [Deal_Number] = 9").toDouble(), 256.80);

    frmSearch* f = open();
    f->Combo1->setCurrentIndex(deals::kAllDeals);
    ASSERT_TRUE(f->FindDeal("9"));
    const QString text = printVia(f, "mnuQuote");
    const auto printed = [&text](const char* caption) {
        const QRegularExpression re(QRegularExpression::escape(QLatin1String(caption))
                                    + QStringLiteral("\\s+(-?[0-9,]+(\\.[0-9]+)?)"));
        const QRegularExpressionMatch m = re.match(text);
        EXPECT_TRUE(m.hasMatch()) << caption << " not in:\n" << text.toStdString();
        return QString(m.captured(1)).remove(u',').toDouble();
    };
    const struct {
        const char* caption;
        double amount;
    } figures[] = {
        {"Selling Price", 22995.00},           {"Setup Fee", 695.00},
        {"Admin. Fees", 199.00},               {"Title Fees", 14.50},
        {"Capitalized Taxes", 1862.60},        {"Gross Capitalized Cost", 25766.10},
        {"Capitalized Cost Reduction", 2050.00}, {"Adjusted Capitalized Cost", 23716.10},
        {"Residual Value", 17594.50},          {"Depreciation Per Payment", 170.04},
        {"Rent Charge Per Payment", 86.76},    {"Money Factor", 0.0021},
        {"Term", 36},                          {"PAYMENT", 256.80},
    };
    for (const auto& fig : figures)
        EXPECT_NEAR(printed(fig.caption), fig.amount, 0.0001) << fig.caption;
    // The paper's own arithmetic gives its payment.
    const double gross = printed("Selling Price") + printed("Setup Fee") + printed("Soft Adds") + printed("Hard Adds")
                         + printed("Warranty") + printed("Gap") + printed("Admin. Fees") + printed("Title Fees")
                         + printed("Capitalized Taxes");
    EXPECT_NEAR(gross, printed("Gross Capitalized Cost"), 0.001);
    const double adjusted = gross - printed("Capitalized Cost Reduction");
    EXPECT_NEAR(adjusted, printed("Adjusted Capitalized Cost"), 0.001);
    const double depreciation = (adjusted - printed("Residual Value")) / printed("Term");
    const double rent = (adjusted + printed("Residual Value")) * printed("Money Factor");
    EXPECT_NEAR(std::round((depreciation + rent) * 100) / 100, printed("PAYMENT"), 0.001);
    EXPECT_NEAR(printed("Depreciation Per Payment") + printed("Rent Charge Per Payment"), printed("PAYMENT"), 0.001);

    const QString recap = printVia(f, "mnuRecap");
    EXPECT_TRUE(reporttest::InOrder(recap, {"Title Fees", "14.50"})) << recap.toStdString();
    EXPECT_TRUE(reporttest::InOrder(recap, {"Setup Fee", "695.00"})) << recap.toStdString();
}

TEST_F(DealRecords, MainMenuOpensTheBrowser)
{
    EXPECT_TRUE(shell::HasScreen("frmSearch"));
    EXPECT_TRUE(shell::HasScreen("frmDelv"));
    EXPECT_TRUE(shell::HasScreen("frmWholesale"));
}

TEST_F(DealRecords, ScreenshotOfTheBrowser)
{
    frmSearch* f = open();
    f->Combo1->setCurrentIndex(deals::kAllDeals);
    f->FindDeal("3");
    f->show();
    lm::test::SaveScreenshot(f, "deal-records");
}

} // namespace
