/*
 * Drives the amortisation screen on the sample company's deal 1 and checks the schedule it writes
 * to the amort file: 60 rows whose principals add up to the amount financed read from the deal,
 * due dates from 2026-09-02 to 2031-08-02, and a zero balance after the last payment.
 */
#include "screens_env.h"

#include "deals/amort.h"
#include "deals/calc/dbsources.h"
#include "deals/calc/profits.h"
#include "platform/basic.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class ScheduleScreen : public dealtest::ScreenEnv {};

// The sample company's first deal: 60 monthly payments of 372.47 at 6.9 %,
// delivered 08/03/2026 with the first payment 30 days later.
TEST_F(ScheduleScreen, FinancedSampleDealsPrincipalsAddUpToTheAmountFinanced)
{
    const deals::DbProfitSource deals(mainDb(), 0);
    const double financed = deals::Get_AmtFin("1", deals);
    ASSERT_GT(financed, 10000);

    frmAmort* f = lm::Form<frmAmort>();
    f->txtDeal->setText("1");
    // The amount financed is typed with two decimals, as the screen's box holds it.
    f->txtA_AmtFin->setText(lm::Format(financed, "######0.00"));
    f->txtA_APR->setText("6.9");
    f->txtA_Term->setText("60");
    f->txtPayment->setText("372.47");
    f->txtBalloon->setText("0");
    f->txtDelDate->setText("08/03/2026");
    f->txtPmt1->setText("09/02/2026");
    f->txtFreq->setText("Monthly");
    lm::ShowModal(f); // builds the schedule and closes itself
    // Deleting the closed form now lets IsLoaded see that ShowModal left nothing behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lm::IsLoaded<frmAmort>());

    const lm::DatabasePtr amort = lm::Database::open(df.amortDb());
    const lm::QueryResult r = amort->query(
        "Select Count(*), Sum([Principal]), Min([DueDate]), Max([DueDate]) From [Amort] Where [Deal_ID] = 1");
    EXPECT_EQ(r.rows.front().value(0).toInt(), 60);
    EXPECT_NEAR(r.rows.front().value(1).toDouble(), financed, 0.005);
    EXPECT_EQ(r.rows.front().value(2).toString().left(10), "2026-09-02");
    // Payment 60 falls 59 months after 2026-09-02; the stored dates start with their ISO text.
    EXPECT_EQ(r.rows.front().value(3).toString().left(10), "2031-08-02");
    EXPECT_EQ(amort->scalar("Select [Balance] From [Amort] Where [Deal_ID] = 1 And [PmtNo] = 60").toDouble(), 0);
}

} // namespace
