// Mark Deliveries: the due pending deals, ticks kept in the deals, the
// delivery of the ticked ones with their recap, and the read-only screen.
#include "dealrecords_env.h"
#include "deals/delv.h"
#include "platform/prompter.h"
#include "screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class MarkDeliveries : public dealtest::DealRecordsEnv {
protected:
    void SetUp() override
    {
        DealRecordsEnv::SetUp();
        clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        // Not due: no vehicle (11, and 14 and 15 as the vehicle box once kept it),
        // a date after today (12); another company's ticked pending deal (13)
        // under a buyer of its own.
        exec("Insert Into [DealInfo] ([Co_Link], [Pending], [Buyer_LName], [Stock#], [DeliveryDate]) Values "
             "(0, -1, 'NOCAR', '0', '2026-12-01'), (0, -1, 'LATER', '1013', '2026-12-20')");
        exec("Insert Into [Customers] ([Cust_ID], [Co_Link], [Last/CoName]) Values (30, 1, 'ZEBRA')");
        exec("Insert Into [DealInfo] ([Co_Link], [Pending], [Buyer_ID], [Buyer_LName], [Stock#], [DeliveryDate], [Int3]) "
             "Values (1, -1, 30, 'ZEBRA', '2001', '2026-12-01', -1)");
        exec("Insert Into [DealInfo] ([Co_Link], [Pending], [Buyer_LName], [Stock#], [DeliveryDate]) Values "
             "(0, -1, 'NONECAR', 'NONE', '2026-12-01'), (0, -1, 'BLANKCAR', '', '2026-12-01')");
    }
    frmDelv* open()
    {
        frmDelv* f = lm::Form<frmDelv>();
        f->Form_Activate();
        return f;
    }
    static QStringList listed(frmDelv* f)
    {
        QStringList deals;
        for (int row = 0; row < f->grdList->rowCount(); ++row)
            deals << f->DealAt(row);
        return deals;
    }
    int field(const char* sql, const QVariantList& params = {}) { return value(QString::fromLatin1(sql), params).toInt(); }
};

TEST_F(MarkDeliveries, TicksStayInTheDealsUntilDelivered)
{
    frmDelv* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Mark Deliveries  (SAMPLE AUTO SALES)"));
    EXPECT_EQ(listed(f), (QStringList{"6", "7", "9"})); // due and pending, earliest first
    EXPECT_EQ(f->grdList->item(1, 2)->text(), QStringLiteral("HUGHES"));
    EXPECT_EQ(f->grdList->item(1, 3)->text(), QStringLiteral("12/02/2026"));

    f->SetMark(0, true);
    f->SetMark(1, true);
    EXPECT_EQ(field("Select [Int3] From [DealInfo] Where [Deal_Number] = 6"), -1);
    lm::Unload(f);
    f = open();
    EXPECT_TRUE(f->IsMarked(0));
    EXPECT_TRUE(f->IsMarked(1));
    EXPECT_FALSE(f->IsMarked(2));

    f->cmdDeselect->click();
    EXPECT_EQ(field("Select Count(*) From [DealInfo] Where [Co_Link] = 0 And [Int3] = -1"), 0);
    f->cmdSelect->click();
    EXPECT_EQ(field("Select Count(*) From [DealInfo] Where [Co_Link] = 0 And [Int3] = -1"), 3);

    // Nothing ticked: Done just closes.
    f->cmdDeselect->click();
    f->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmDelv>());
}

// A click anywhere in a deal's Mark cell ticks it and the next one unticks
// it; a click on the small box drawn in the cell ticks once, as before. Done
// then asks about the deal ticked by the click.
TEST_F(MarkDeliveries, AClickAnywhereInTheMarkCellTicksTheDeal)
{
    frmDelv* f = open();
    f->show();
    QApplication::setActiveWindow(f);
    QTableWidget* grid = f->grdList;
    const QRect cell = grid->visualRect(grid->model()->index(1, 0));
    ASSERT_GT(cell.width(), 40);
    const QPoint rightOfTheBox(cell.right() - 4, cell.center().y());
    const QPoint onTheBox(cell.left() + 9, cell.center().y());
    const auto ticked = [&] {
        return QStringLiteral("%1 %2")
            .arg(f->IsMarked(1))
            .arg(field("Select [Int3] From [DealInfo] Where [Deal_Number] = ?", {f->DealAt(1)}));
    };
    const struct {
        QPoint at;
        const char* after; // shown tick, stored mark
    } clicks[] = {{rightOfTheBox, "1 -1"}, {rightOfTheBox, "0 0"}, {onTheBox, "1 -1"}};
    for (const auto& c : clicks) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(ticked(), c.after);
    }
    EXPECT_FALSE(f->IsMarked(0));

    prompts.answer(lm::vbNo);
    f->cmdDone->click();
    EXPECT_EQ(prompts.last().text, "You have selected 1 deal to be marked as delivered. Ok?");
    EXPECT_TRUE(lm::IsLoaded<frmDelv>());
}

TEST_F(MarkDeliveries, DoneDeliversTheTickedDealsAfterTheirRecap)
{
    frmDelv* f = open();
    f->SetMark(0, true);
    f->SetMark(1, true);

    prompts.answer(lm::vbNo);
    f->cmdDone->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("You have selected 2 deals to be marked as delivered. Ok?"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Verification"));
    EXPECT_TRUE(lm::IsLoaded<frmDelv>());
    EXPECT_EQ(field("Select [Pending] From [DealInfo] Where [Deal_Number] = 6"), -1);

    f->chkRecap->setChecked(true);
    EXPECT_EQ(sysDb()->scalar("Select [Option6] From [General]").toInt(), -1);
    prompts.answer(lm::vbYes);
    const QString recap = printOne([f] { f->cmdDone->click(); });
    // Printed while still pending: exactly this company's ticked deals.
    EXPECT_TRUE(reporttest::InOrder(recap, {"GARCIA", "HUGHES"})) << recap.toStdString();
    EXPECT_FALSE(recap.contains("ZEBRA"));
    EXPECT_FALSE(recap.contains("JENKINS"));
    EXPECT_FALSE(lm::IsLoaded<frmDelv>());

    for (const int deal : {6, 7}) {
        EXPECT_EQ(field("Select [Pending] From [DealInfo] Where [Deal_Number] = ?", {deal}), 0);
        EXPECT_EQ(field("Select [Int3] From [DealInfo] Where [Deal_Number] = ?", {deal}), 0);
    }
    EXPECT_EQ(field("Select [Pending] From [DealInfo] Where [Deal_Number] = 9"), -1);
    // The units left stock on their delivery dates, the trade-in came in.
    EXPECT_EQ(field("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1006'"), 2);
    EXPECT_EQ(field("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1007'"), 2);
    EXPECT_EQ(value("Select [DelDate] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1007'").toString().left(10),
              QStringLiteral("2026-12-02"));
    EXPECT_EQ(field("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1032'"), 1);
    EXPECT_EQ(field("Select [Int3] From [DealInfo] Where [Buyer_LName] = 'ZEBRA'"), -1);
}

// Pending deals 6 (GARCIA, customer 7, due 11/20) and 7 (HUGHES, due 12/02,
// trade-in 1032) both stand on unit 1006, both ticked: deal 6 delivers it;
// deal 7 is refused naming deal 6, loses its tick and stays pending, its
// trade-in still incoming; the unit keeps deal 6's date and purchaser.
TEST_F(MarkDeliveries, AUnitDeliveredOnOneTickedDealIsRefusedToTheNext)
{
    exec("Update [DealInfo] Set [Stock#] = '1006' Where [Deal_Number] = 7");
    frmDelv* f = open();
    f->SetMark(0, true);
    f->SetMark(1, true);
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    f->cmdDone->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Note"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("The status of this deal cannot be changed to Delivered because the "
                                                  "vehicle that you are selling has already been delivered on deal #6!"));
    EXPECT_FALSE(lm::IsLoaded<frmDelv>());

    EXPECT_EQ(field("Select [Pending] From [DealInfo] Where [Deal_Number] = 6"), 0);
    EXPECT_EQ(field("Select [Pending] From [DealInfo] Where [Deal_Number] = 7"), -1);
    EXPECT_EQ(field("Select Count(*) From [DealInfo] Where [Co_Link] = 0 And [Int3] = -1"), 0);
    EXPECT_EQ(field("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1006'"), 2);
    EXPECT_EQ(value("Select [DelDate] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1006'").toString().left(10),
              QStringLiteral("2026-11-20"));
    EXPECT_EQ(sysDb()->scalar("Select [SoldTo] From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = '1006'").toInt(), 7);
    EXPECT_EQ(field("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1032'"), 0);
}

TEST_F(MarkDeliveries, WithoutTheRightTheScreenIsReadOnly)
{
    exec("Update [DealInfo] Set [Int3] = -1 Where [Deal_Number] = 6");
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.MarkDeliveries = 2;
    frmDelv* f = open();
    EXPECT_TRUE(f->windowTitle().endsWith("   [READ ONLY]"));
    EXPECT_FALSE(f->grdList->isEnabled());
    EXPECT_FALSE(f->chkRecap->isEnabled());
    prompts.answer(lm::vbOK);
    f->cmdSelect->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));
    EXPECT_EQ(field("Select Count(*) From [DealInfo] Where [Co_Link] = 0 And [Int3] = -1"), 1);
    prompts.answer(lm::vbOK);
    f->cmdDone->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));
    EXPECT_EQ(field("Select [Pending] From [DealInfo] Where [Deal_Number] = 6"), -1);
    EXPECT_EQ(field("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1006'"), 1);
    lmbas::SecurityOn = 0;
}

TEST_F(MarkDeliveries, ScreenshotOfMarkDeliveries)
{
    exec("Update [DealInfo] Set [Int3] = -1 Where [Deal_Number] = 7");
    frmDelv* f = open();
    f->show();
    lm::test::SaveScreenshot(f, "mark-deliveries");
}

} // namespace
