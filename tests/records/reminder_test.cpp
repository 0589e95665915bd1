#include "deals/dealedit.h"
#include "inventory/inveditor.h"
#include "platform/db/boundwidgets.h"
#include "records/reminder.h"
#include "records/reminderrules.h"
#include "plantedpipes.h"
#include "reports_env.h"
#include "screenshot.h"
#include "shell/screens.h"

#include <QCalendarWidget>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using records::ReminderKind;

TEST(ReminderLines, TextsAndKindsGoBothWays)
{
    struct Case { ReminderKind kind; int n; const char* text; };
    const Case cases[] = {
        {ReminderKind::Deliveries, 1, "\u00a4 1 Delivery Scheduled "},
        {ReminderKind::Deliveries, 2, "\u00a4 2 Deliveries Scheduled"},
        {ReminderKind::FollowUps, 1, "\u00a4 1 Follow-Up Call To Make"},
        {ReminderKind::FollowUps, 3, "\u00a4 3 Follow-Up Calls To Make"},
        {ReminderKind::FloorPlans, 1, "\u00a4 1 Floor Plan Payoff To Make"},
        {ReminderKind::FloorPlans, 2, "\u00a4 2 Floor Plan Payoffs To Make"},
        {ReminderKind::TradePayoffs, 1, "\u00a4 1 Trade Payoff To Make"},
        {ReminderKind::TradePayoffs, 12, "\u00a4 12 Trade Payoffs To Make"},
        {ReminderKind::PNotes, 1, "\u00a4 1 P-Note Payment Due "},
        {ReminderKind::PNotes, 2, "\u00a4 2 P-Note Payments Due "},
        {ReminderKind::MarkDelivered, 1, "\u00a4 1 Vehicle To Mark As Delivered"},
        {ReminderKind::MarkDelivered, 4, "\u00a4 4 Vehicles To Mark As Delivered"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(records::ReminderText(c.kind, c.n), QString::fromUtf8(c.text));
        EXPECT_EQ(records::KindOfLine(QString::fromUtf8(c.text)), c.kind) << c.text;
    }
    EXPECT_EQ(records::KindOfLine(records::NoRemindersText()), ReminderKind::None);
    EXPECT_EQ(records::TargetScreen(ReminderKind::FloorPlans), QStringLiteral("frmInvEditor"));
    EXPECT_EQ(records::TargetScreen(ReminderKind::MarkDelivered), QStringLiteral("frmDelv"));
    EXPECT_EQ(records::TargetScreen(ReminderKind::PNotes), QStringLiteral("frmDeals"));
}

namespace {

// The sample company in December 2026, today the 10th: pending deals 6, 7 and 9
// delivered on 11/20, 12/02 and 12/08 (deal 8 is neither pending nor sold),
// floor plans due on 12/04 and 12/28, a paid P-note on 12/04 and an unpaid one
// on 12/18; the test adds a follow-up, trade payoffs and another company's deal.
class Reminders : public recordstest::ReportsEnv {
protected:
    void SetUp() override
    {
        ReportsEnv::SetUp();
        clock.setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        exec(QStringLiteral("UPDATE [DealInfo] SET [FollowDate] = '2026-12-15' WHERE [Deal_Number] = 3"));
        exec(QStringLiteral("UPDATE [DealInfo] SET [POGoodTil2] = '2026-12-21' WHERE [Deal_Number] = 5"));
        exec(QStringLiteral("UPDATE [DealInfo] SET [POGoodTil1] = '2026-12-21 00:00:00' WHERE [Deal_Number] = 2"));
        exec(QStringLiteral("INSERT INTO [DealInfo] ([Co_Link], [Deal_Number], [Pending], [DeliveryDate], [POGoodTil2], [FollowDate], [Stock#]) "
                            "VALUES (1, 99, -1, '2026-12-02', '2026-12-21', '2026-12-15', 'X9')"));
        // Another P-note of deal 7 on the 18th, and a text that is no date.
        exec(QStringLiteral("INSERT INTO [PNotes] ([Co_Link], [Deal_ID], [DueDate], [Amount], [AmtDue]) VALUES (0, 7, '2026-12-18', 0.5, 100)"));
        exec(QStringLiteral("UPDATE [DealInfo] SET [FollowDate] = '12/15/26' WHERE [Deal_Number] = 4"));
    }

    QStringList lines(frmReminder* r)
    {
        QStringList out;
        for (int i = 0; i < r->lstRemind->count(); ++i)
            out << r->lstRemind->item(i)->text();
        return out;
    }
    frmReminder* openOn(const QDate& day)
    {
        auto* r = lm::Form<frmReminder>();
        r->Activate();
        r->Timer1_Timer();
        r->SSMonth1->setSelectedDate(day);
        return r;
    }
    QList<QStringList> grid(frmReminder* r)
    {
        QList<QStringList> out;
        for (int i = 0; i < r->dbgRemind->rowCount(); ++i) {
            QStringList row;
            for (int c = 0; c < r->dbgRemind->columnCount(); ++c)
                row << r->dbgRemind->item(i, c)->text();
            out << row;
        }
        return out;
    }
};

QString line(ReminderKind k, int n)
{
    return records::ReminderText(k, n);
}

} // namespace

TEST_F(Reminders, MonthMarksTheDaysAndEachDayListsItsReminders)
{
    auto* r = openOn(QDate(2026, 12, 10));
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Reminders  (SAMPLE AUTO SALES)"));
    const QList<int> days = [&] {
        QList<int> d;
        for (const QDate& m : r->markedDays())
            d << m.day();
        return d;
    }();
    EXPECT_EQ(days, (QList<int>{2, 4, 8, 10, 15, 18, 21, 28}));

    struct Case { int day; QStringList lines; };
    const Case cases[] = {
        {2, {line(ReminderKind::Deliveries, 1)}},
        {4, {line(ReminderKind::FloorPlans, 1)}}, // the P-note of the 4th is paid
        {8, {line(ReminderKind::Deliveries, 1)}},
        {10, {line(ReminderKind::MarkDelivered, 3)}},
        {15, {line(ReminderKind::FollowUps, 1)}},
        {18, {line(ReminderKind::PNotes, 2)}},
        {21, {line(ReminderKind::TradePayoffs, 2)}},
        {28, {line(ReminderKind::FloorPlans, 1)}},
        {5, {records::NoRemindersText()}},
        {31, {records::NoRemindersText()}},
    };
    for (const Case& c : cases) {
        r->SSMonth1->setSelectedDate(QDate(2026, 12, c.day));
        EXPECT_EQ(lines(r), c.lines) << c.day;
        EXPECT_EQ(r->lstRemind->toolTip(), QDate(2026, 12, c.day).toString(QStringLiteral("'Reminders For 'MM/dd/yyyy")));
    }
    // Another month shown is marked on the next tick, and the chosen day listed again.
    r->SSMonth1->setCurrentPage(2027, 1);
    r->Timer1_Timer();
    ASSERT_EQ(r->markedDays().size(), 1);
    EXPECT_EQ(r->markedDays().first(), QDate(2027, 1, 2)); // deal 6's last P-note
    // Another day never shows the overdue deliveries of today.
    records::Reminders rules(mainDb, 0, QDate(2026, 12, 12));
    EXPECT_EQ(rules.count(ReminderKind::MarkDelivered, QDate(2026, 12, 10)), 0);
    EXPECT_EQ(rules.count(ReminderKind::MarkDelivered, QDate(2026, 12, 12)), 3);
}

// A pipe planted in the shared folder under the screen's layout file holds
// neither its opening (every start, with the reminders preference on) nor
// its close.
TEST_F(Reminders, APipeUnderTheLayoutFileHoldsNeitherTheOpeningNorTheClose)
{
    lmtest::PlantedPipes pipes;
    ASSERT_TRUE(pipes.plant(QDir(lmbas::DataPath).filePath(QStringLiteral("split1.lof"))));
    auto* r = openOn(QDate(2026, 12, 10));
    EXPECT_EQ(lines(r), QStringList{line(ReminderKind::MarkDelivered, 3)});
    lm::Unload(r);
    EXPECT_FALSE(pipes.waited());
}

// Browsing with the calendar's arrows: each month stays in view, is marked on
// the next tick and the chosen day is listed again.
TEST_F(Reminders, BrowsedMonthsStayInViewAndAreMarked)
{
    auto* r = openOn(QDate(2026, 12, 15));
    auto* next = r->SSMonth1->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
    auto* previous = r->SSMonth1->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    struct Step { QToolButton* arrow; int year, month; QList<QDate> marked; };
    const Step steps[] = {
        {next, 2027, 1, {QDate(2027, 1, 2)}}, // deal 6's last P-note
        {next, 2027, 2, {}},
        {previous, 2027, 1, {QDate(2027, 1, 2)}},
        {previous, 2026, 12, {QDate(2026, 12, 2), QDate(2026, 12, 4), QDate(2026, 12, 8), QDate(2026, 12, 10),
                              QDate(2026, 12, 15), QDate(2026, 12, 18), QDate(2026, 12, 21), QDate(2026, 12, 28)}},
    };
    for (const Step& s : steps) {
        s.arrow->click();
        for (int tick = 0; tick < 3; ++tick)
            r->Timer1_Timer();
        EXPECT_EQ(r->SSMonth1->yearShown(), s.year) << s.month;
        EXPECT_EQ(r->SSMonth1->monthShown(), s.month) << s.month;
        QList<QDate> marked = r->markedDays();
        std::sort(marked.begin(), marked.end());
        EXPECT_EQ(marked, s.marked) << s.month;
        // The day chosen before browsing is listed.
        EXPECT_EQ(r->SSMonth1->selectedDate(), QDate(2026, 12, 15));
        EXPECT_EQ(lines(r), QStringList{line(ReminderKind::FollowUps, 1)}) << s.month;
    }
}

// The payoff dates are kept as text, "MM/DD/YYYY" as the deal editor writes
// them or the ISO form of older rows; each form names its day. Worked out by
// hand for the sample company (the 21st keeps its two ISO rows):
//   12/22: deal 1 (Good Til 12/22/2026), deal 3 (Tag Expiration 12/22/2026),
//          deal 4 (Good Til 2026-12-22); company 1's deal 99 is not counted  -> 3
//   12/23: deal 6, both dates 12/23/2026, counted once; deal 9, its Good
//          Til typed 12232026 in the deal editor                          -> 2
//   12/24: deal 7's "12/24/26" and deal 8's "SOON" name no day             -> 0
TEST_F(Reminders, TradePayoffsMatchTheirDatesInEitherStoredForm)
{
    exec(QStringLiteral("UPDATE [DealInfo] SET [Trade1Lien_ID] = 2 WHERE [Deal_Number] = 9"));
    frmDeals* editor = lm::Form<frmDeals>();
    editor->Set_CurrentDeal(QStringLiteral("9"));
    editor->txtGoodTil1->clear();
    QTest::keyClicks(editor->txtGoodTil1, QStringLiteral("12232026"));
    editor->cmddone(0)->click();
    ASSERT_FALSE(lm::IsLoaded<frmDeals>());
    exec(QStringLiteral("UPDATE [DealInfo] SET [POGoodTil1] = '12/22/2026' WHERE [Deal_Number] = 1"));
    exec(QStringLiteral("UPDATE [DealInfo] SET [POGoodTil2] = '12/22/2026' WHERE [Deal_Number] = 3"));
    exec(QStringLiteral("UPDATE [DealInfo] SET [POGoodTil1] = '2026-12-22' WHERE [Deal_Number] = 4"));
    exec(QStringLiteral("UPDATE [DealInfo] SET [POGoodTil1] = '12/23/2026', [POGoodTil2] = '12/23/2026' WHERE [Deal_Number] = 6"));
    exec(QStringLiteral("UPDATE [DealInfo] SET [POGoodTil1] = '12/24/26' WHERE [Deal_Number] = 7"));
    exec(QStringLiteral("UPDATE [DealInfo] SET [POGoodTil2] = 'SOON' WHERE [Deal_Number] = 8"));
    exec(QStringLiteral("UPDATE [DealInfo] SET [POGoodTil1] = '12/22/2026' WHERE [Deal_Number] = 99"));
    const struct {
        int day;
        QStringList deals; // the grid's Deal# column
    } cases[] = {
        {21, {"2", "5"}}, {22, {"1", "3", "4"}}, {23, {"6", "9"}}, {24, {}},
    };
    auto* r = openOn(QDate(2026, 12, 10));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        r->SSMonth1->setSelectedDate(QDate(2026, 12, c.day));
        if (c.deals.isEmpty()) {
            EXPECT_EQ(lines(r), QStringList{records::NoRemindersText()});
            continue;
        }
        EXPECT_EQ(lines(r), QStringList{line(ReminderKind::TradePayoffs, int(c.deals.size()))});
        QStringList deals;
        for (const QStringList& row : grid(r))
            deals << row.first();
        deals.sort();
        EXPECT_EQ(deals, c.deals);
    }
    QList<int> days;
    for (const QDate& m : r->markedDays())
        days << m.day();
    std::sort(days.begin(), days.end());
    EXPECT_EQ(days, (QList<int>{2, 4, 8, 10, 15, 18, 21, 22, 23, 28}));
    // The stored texts are left as they are.
    EXPECT_EQ(mainDb->scalar(QStringLiteral("Select [POGoodTil1] From [DealInfo] Where [Deal_Number] = 1")).toString(),
              QStringLiteral("12/22/2026"));
    EXPECT_EQ(mainDb->scalar(QStringLiteral("Select [POGoodTil1] From [DealInfo] Where [Deal_Number] = 9")).toString(),
              QStringLiteral("12/23/2026"));
}

TEST_F(Reminders, LinesShowTheirRecords)
{
    struct Case { int day; QStringList columns; QList<QStringList> rows; };
    const Case cases[] = {
        {10, {"Deal#", "DelDate", "Stock#", "Customer"},
         {{"6", "11/20/2026", "1006", "GARCIA"}, {"7", "12/02/2026", "1007", "HUGHES"}, {"9", "12/08/2026", "1012", "JENKINS"}}},
        {4, {"Stock#", "Year", "Make", "Balance"}, {{"1010", "2019", "CHEVROLET", "25400"}}},
        {18, {"Deal#", "Stock#", "Customer", "Amt Due"}, {{"6", "1006", "GARCIA", "600"}, {"7", "1007", "HUGHES", "0"}}},
        {21, {"Deal#", "Stock#", "Customer", "DeliveryDate"}, {{"2", "1002", "BAKER", "08/12/2026"}, {"5", "1005", "FOSTER", "09/12/2026"}}},
        {15, {"Deal#", "Stock#", "Customer", "FollowDate"}, {{"3", "1003", "CARTER", "12/15/2026"}}},
    };
    auto* r = openOn(QDate(2026, 12, 10));
    for (const Case& c : cases) {
        r->SSMonth1->setSelectedDate(QDate(2026, 12, c.day));
        ASSERT_FALSE(r->dbgRemind->isHidden()) << c.day;
        QStringList captions;
        for (int i = 0; i < r->dbgRemind->columnCount(); ++i)
            captions << r->dbgRemind->horizontalHeaderItem(i)->text();
        EXPECT_EQ(captions, c.columns) << c.day;
        EXPECT_EQ(grid(r), c.rows) << c.day;
        EXPECT_EQ(r->dbgRemind->toolTip(), r->lstRemind->item(0)->text());
    }
    r->SSMonth1->setSelectedDate(QDate(2026, 12, 5));
    EXPECT_TRUE(r->dbgRemind->isHidden());
    EXPECT_FALSE(r->cmdGo->isEnabled());
}

TEST_F(Reminders, GoThereOpensTheDealOrVehicleOfTheLineWhenTheRightAllows)
{
    QStringList opened;
    // Each editor is read and closed from inside its own modal loop.
    auto closeDeal = [&] {
        whenModal([&] {
            opened << QStringLiteral("deal ") + lm::Form<frmDeals>()->labDealNum->text();
            lm::Unload<frmDeals>();
        });
    };
    auto closeCar = [&] {
        whenModal([&] {
            auto* e = lm::Form<frmInvEditor>();
            opened << QStringLiteral("car %1 tab %2").arg(e->StockNumber()).arg(e->tabInvent->currentIndex());
            lm::Unload<frmInvEditor>();
        });
    };
    auto* r = openOn(QDate(2026, 12, 15));
    ASSERT_TRUE(r->cmdGo->isEnabled());
    closeDeal();
    r->cmdGo->click();
    r->SSMonth1->setSelectedDate(QDate(2026, 12, 4));
    closeCar();
    r->cmdGo->click();
    r->SSMonth1->setSelectedDate(QDate(2026, 12, 18));
    r->dbgRemind->setCurrentCell(1, 0);
    closeDeal();
    r->cmdGo->click();
    EXPECT_EQ(opened, (QStringList{"deal 3", "car 1010 tab 2", "deal 7"}));
    EXPECT_EQ(r->SSMonth1->selectedDate(), QDate(2026, 12, 10)); // back on today after each

    // Mark Deliveries is one of the screens: Go There opens it by its form name.
    EXPECT_TRUE(r->cmdGo->isEnabled());
    {
        shell::ScopedScreen delv(QStringLiteral("frmDelv"), [&] { opened << QStringLiteral("deliveries"); });
        r->SSMonth1->setSelectedDate(QDate(2026, 12, 9));
        r->SSMonth1->setSelectedDate(QDate(2026, 12, 10));
        ASSERT_TRUE(r->cmdGo->isEnabled());
        r->cmdGo->click();
        EXPECT_EQ(opened.last(), QStringLiteral("deliveries"));
    }

    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.DealRecords = 0;
    r->SSMonth1->setSelectedDate(QDate(2026, 12, 15));
    prompts.answer(lm::vbOK);
    r->cmdGo->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));
    EXPECT_EQ(opened.size(), 4);
    lmbas::SecurityOn = 0;
}

TEST_F(Reminders, ScreenshotOfTheReminders)
{
    auto* r = openOn(QDate(2026, 12, 10));
    lm::test::SaveScreenshot(r, QStringLiteral("reminders"));
}
