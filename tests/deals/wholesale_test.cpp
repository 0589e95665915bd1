// The wholesale wizard: the batch's rows, numbers and totals, and processing
// it into pending wholesale deals under one batch number with their
// commission rows under the numbers the deals were given.
#include "dealrecords_env.h"
#include "deals/wholesale.h"
#include "manycustomers.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/prompter.h"
#include "screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

class Wholesale : public dealtest::DealRecordsEnv {
protected:
    void SetUp() override
    {
        DealRecordsEnv::SetUp();
        clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    }
    frmWholesale* open()
    {
        frmWholesale* f = lm::Form<frmWholesale>();
        f->Form_Activate();
        return f;
    }
    void add(frmWholesale* f, const char* stock)
    {
        ASSERT_TRUE(f->FindVehicle(QString::fromLatin1(stock))) << stock;
        f->cmdAdd->click();
    }
    static QStringList column(frmWholesale* f, int c)
    {
        QStringList texts;
        for (int row = 0; row < f->dbgBatch->rowCount(); ++row)
            texts << f->dbgBatch->item(row, c)->text();
        return texts;
    }
};

TEST(WholesaleRules, NumbersAndTotals)
{
    QVector<deals::BatchRow> rows(3);
    deals::NumberBatch(rows, 100);
    EXPECT_EQ(rows[2].dealNumber, QStringLiteral("103"));
    rows[0].sell = "5000";
    rows[1].sell = "4X50"; // its leading numeric value
    rows[2].sell = "ABC";
    const deals::BatchTotals t = deals::BatchProfit(rows, "6000.00");
    EXPECT_EQ(t.sell, QStringLiteral("5004.00"));
    EXPECT_EQ(t.profit, QStringLiteral("-996.00"));
    EXPECT_EQ(deals::VehicleText(" 2019 ", "HONDA", "ACCORD"), QStringLiteral("2019 HONDA ACCORD"));
}

TEST_F(Wholesale, ABatchOfThreeBecomesThreePendingDealsOfOneBatch)
{
    // Another company's deal holds the next numbers of the table's counter.
    exec("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [Stock#]) Values (1, 50, -1, '0')");
    frmWholesale* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Wholesale Wizard  (SAMPLE AUTO SALES)"));
    EXPECT_EQ(f->labBID->text(), QStringLiteral("2"));
    EXPECT_FALSE(f->cmdProcess->isEnabled());
    // Only in-stock vehicles, the stock search from the start of the number.
    f->txtSearch->setText("101");
    EXPECT_EQ(f->dbgInvent->rowCount(), 10);
    f->txtSearch->setText("1001");
    EXPECT_EQ(f->dbgInvent->rowCount(), 0); // delivered
    f->cmdClr->click();

    add(f, "1010");
    add(f, "1011");
    add(f, "1013");
    EXPECT_EQ(column(f, 0), (QStringList{"11", "12", "13"}));
    EXPECT_EQ(column(f, 3).first(), QStringLiteral("2019 CHEVROLET SILVERADO 1500"));
    EXPECT_TRUE(f->cmdProcess->isEnabled());
    prompts.answer(lm::vbOK);
    add(f, "1010");
    EXPECT_EQ(prompts.last().text, QStringLiteral("This Vehicle Is Already In The Batch!"));
    EXPECT_EQ(f->batch().size(), 3);

    const double cost = lm::Val(f->labCost->text());
    f->SetPrice(0, "9000");
    f->SetPrice(1, "7000");
    f->SetPrice(2, "8000");
    f->cmdCalc->click();
    const QString sell = f->labSell->text();
    EXPECT_EQ(sell, QStringLiteral("24000.00"));
    // Removing the middle row renumbers and lowers the cost; the sell waits for Recalculate.
    f->dbgBatch->setCurrentCell(1, 4);
    const double removed = lm::Val(f->batch()[1].cost);
    f->cmdRemove->click();
    EXPECT_EQ(column(f, 0), (QStringList{"11", "12"}));
    EXPECT_NEAR(lm::Val(f->labCost->text()), cost - removed, 0.001);
    EXPECT_EQ(f->labSell->text(), sell);
    add(f, "1011");
    f->SetPrice(2, "7000");

    prompts.answer(lm::vbOK);
    f->cmdProcess->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("You have not yet selected a customer!"));
    EXPECT_EQ(value("Select Count(*) From [DealInfo] Where [Wholesale] = -1").toInt(), 1);

    f->ChooseBuyer(11);
    EXPECT_EQ(column(f, 1), (QStringList{"11", "11", "11"}));
    f->txtDelDate->setDate(QDate(2026, 12, 20));
    prompts.answer(lm::vbOK);
    f->cmdProcess->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("3 deal were processed and are ready for billing!"));

    const lm::QueryResult deals = mainDb()->query(
        "Select [Deal_Number], [Stock#], [SellingPrice], [COD], [Pending], [Long1], [AsIs], [Wholesale], [Buyer_ID], "
        "[Buyer_LName], [DeliveryDate] From [DealInfo] Where [Co_Link] = 0 And [Long1] = 2 Order By [Deal_Number]");
    ASSERT_EQ(deals.rows.size(), 3u);
    const char* stocks[] = {"1010", "1013", "1011"};
    const double prices[] = {9000, 8000, 7000};
    for (int i = 0; i < 3; ++i) {
        const QVariantList& d = deals.rows[i];
        EXPECT_EQ(d[0].toInt(), 51 + i); // the table's counter, not the forecast
        EXPECT_EQ(d[1].toString(), QLatin1String(stocks[i]));
        EXPECT_EQ(d[2].toDouble(), prices[i]);
        EXPECT_EQ(d[3].toDouble(), prices[i]);
        EXPECT_EQ(d[4].toInt(), -1);
        EXPECT_EQ(d[6].toInt(), -1);
        EXPECT_EQ(d[7].toInt(), -1);
        EXPECT_EQ(d[8].toInt(), 11);
        EXPECT_EQ(d[9].toString(), QStringLiteral("KELLER"));
        EXPECT_EQ(d[10].toString().left(10), QStringLiteral("2026-12-20"));
        EXPECT_EQ(sysDb()->scalar("Select [Stock#] From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = ?", {51 + i}).toString(),
                  QLatin1String(stocks[i]));
    }
    EXPECT_EQ(sysDb()->scalar("Select Count(*) From [Commissions] Where [Deal_ID] Between 11 And 13").toInt(), 0);
    // The vehicles stay in stock until the deals are delivered.
    EXPECT_EQ(value("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1010'").toInt(), 1);
    // Ready for the next batch.
    EXPECT_EQ(f->batch().size(), 0);
    EXPECT_EQ(f->labBID->text(), QStringLiteral("3"));
    EXPECT_EQ(f->labCost->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(f->cmdProcess->isEnabled());
}

TEST_F(Wholesale, TheBuyerBoxListsEveryCustomerByNameAndTypingOrChoosingFindsOneFarDown)
{
    lmtest::AddManyCustomers(mainDb());
    frmWholesale* f = open();
    QComboBox* box = f->dbcCust;
    // The blank row (no buyer), the customer without a name, then by name.
    const QStringList first{"", "", "AAMCO", "ANDERSON", "BAKER", "CARTER"};
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ(box->itemText(i), first[i]) << i;
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_LE(box->count(), 1 + 256) << "one page read to open";
    // It drops down as a headed table that tells two buyers of one name apart.
    auto* table = qobject_cast<QTableView*>(box->view());
    ASSERT_TRUE(table);
    QStringList headers;
    for (int col = 0; col < box->model()->columnCount(); ++col)
        headers << box->model()->headerData(col, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Cust_ID", "Last/CoName", "Phone", "Address", "City", "State", "ZipCode"}));
    EXPECT_EQ(box->model()->index(4, 2).data().toString(), QStringLiteral("(417) 555-0201")); // BAKER's home phone
    for (int col = 0; col < headers.size(); ++col)
        EXPECT_GE(table->columnWidth(col), table->fontMetrics().horizontalAdvance(box->model()->index(4, col).data().toString()))
            << col;

    // A name's start typed into the closed box, from the current row on and
    // then from the top; typed again after a pause, a new search.
    const struct {
        const char* typed;
        const char* shown;
        int id;
    } typed[] = {{"kel", "KELLER", 11}, {"MAYS2", "MAYS200", 200}, {"re", "REYES", 18}, {"zu", "ZUBER", 500},
                 {"an", "ANDERSON", 1}, {"mays29", "MAYS290", 110}};
    QApplication::setActiveWindow(f);
    box->setFocus();
    for (const auto& t : typed) {
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(box, QString::fromLatin1(t.typed));
        EXPECT_EQ(box->currentText(), QLatin1String(t.shown)) << t.typed;
    }
    add(f, "1010");
    EXPECT_EQ(column(f, 1), (QStringList{"110"}));
    f->SetPrice(0, "9000");
    prompts.answer(lm::vbOK);
    f->cmdProcess->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("1 deal were processed and are ready for billing!"));

    // Chosen by id beyond the rows read.
    f->ChooseBuyer(101);
    EXPECT_EQ(box->currentText(), QStringLiteral("MAYS299"));
    add(f, "1011");
    EXPECT_EQ(column(f, 1), (QStringList{"101"}));
    f->SetPrice(0, "7000");
    prompts.answer(lm::vbOK);
    f->cmdProcess->click();
    const lm::QueryResult deals = mainDb()->query(
        "Select [Stock#], [Buyer_ID], [Buyer_LName], [SellingPrice] From [DealInfo] Where [Wholesale] = -1 "
        "And [Stock#] In ('1010', '1011') Order By [Stock#]");
    ASSERT_EQ(deals.rows.size(), 2u);
    EXPECT_EQ(deals.rows[0], (QVariantList{"1010", 110, "MAYS290", 9000}));
    EXPECT_EQ(deals.rows[1], (QVariantList{"1011", 101, "MAYS299", 7000}));
    lm::Unload(f);

    // A name changed since is shown at the next opening.
    exec("Update [Customers] Set [Last/CoName] = 'AABY' Where [Cust_ID] = 500");
    f = open();
    EXPECT_EQ(f->dbcCust->itemText(2), QStringLiteral("AABY"));
}

TEST_F(Wholesale, LeavingWithAnUnprocessedBatchAsksFirst)
{
    frmWholesale* f = open();
    add(f, "1010");
    prompts.answer(lm::vbNo);
    f->cmdDone->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("You have an un-processed batch that will be lost!  Leave anyway?"));
    EXPECT_TRUE(lm::IsLoaded<frmWholesale>());
    prompts.answer(lm::vbYes);
    f->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmWholesale>());
}

TEST_F(Wholesale, ScreenshotOfTheWizard)
{
    frmWholesale* f = lm::Form<frmWholesale>();
    f->show(); // activated as it shows, then the batch is made
    f->ChooseBuyer(11);
    add(f, "1010");
    add(f, "1013");
    f->SetPrice(0, "9000");
    f->SetPrice(1, "8000");
    f->cmdCalc->click();
    lm::test::SaveScreenshot(f, "wholesale");
    f->dbcCust->showPopup();
    lm::test::SaveScreenshotWithPopup(f, f->dbcCust->view()->window(), "wholesale-buyers");
    f->dbcCust->hidePopup();
    prompts.answer(lm::vbYes); // the batch is left unprocessed
}

} // namespace
