// The deal editor's notes page on the sample company's deal 6, which has
// three pick-up entries (1,000.00 due, 400.00 paid): the calculation method,
// adding and deleting entries with the deal's totals written alongside, and
// the rights that guard both.
#include "screens_env.h"

#include "core/info.h"
#include "deals/deal_panels.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "records/billing.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DealNotes : public dealtest::ScreenEnv {
protected:
    frmDeals* open(int deal)
    {
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QString::number(deal));
        f->show();
        QApplication::setActiveWindow(f);
        f->tabDeal->setCurrentIndex(deals::PagePickUps);
        return f;
    }
    int entries(int deal)
    {
        return mainDb()->scalar("Select Count(*) From [PNotes] Where [Co_Link] = 0 And [Deal_ID] = ?", {deal}).toInt();
    }
    QVariant stored(int deal, const QString& field)
    {
        return mainDb()->scalar(QStringLiteral("Select [%1] From [DealInfo] Where [Deal_Number] = ?").arg(field),
                                {deal});
    }
};

TEST_F(DealNotes, PickUpsComeOffTheAmountFinancedAndTheTextsFollowTheMethod)
{
    frmDeals* f = open(6);
    ASSERT_EQ(f->SSDBOptSet1->Value(), 1);
    EXPECT_EQ(f->tabDeal->tabText(deals::PagePickUps), "&Pick-Ups");
    EXPECT_EQ(f->fraPmts->title(), "Pick-Up Payments");
    EXPECT_EQ(f->dbgPmts->model()->columnCount(), 4);
    EXPECT_EQ(f->dbgPmts->model()->headerData(3, Qt::Horizontal).toString(), "Amount Recvd");
    const double withPickUps = lm::Val(f->txtAmtFin->text());

    f->SSDBOptSet1->setValue(0);
    EXPECT_EQ(f->tabDeal->tabText(deals::PagePickUps), "&P-Note");
    EXPECT_EQ(f->cmdAddDue->text(), "&Add P-Note");
    EXPECT_EQ(f->panCalc->text(), "Use this setting to track a Promissory or side note.");
    EXPECT_EQ(f->fraPmts->title(), "Promissory Note");
    EXPECT_NEAR(lm::Val(f->txtAmtFin->text()), withPickUps + 1000, 0.005);

    f->SSDBOptSet1->setValue(1);
    EXPECT_EQ(f->cmdAddDue->text(), "&Add Pick-Up Pmt");
    EXPECT_NEAR(lm::Val(f->txtAmtFin->text()), withPickUps, 0.005);
}

TEST_F(DealNotes, AnAddedEntryIsWrittenAtOnceAndCountsWithItsAmount)
{
    frmDeals* f = open(6);
    f->cmdAddDue->click();
    EXPECT_EQ(entries(6), 4);
    // written with its company and deal, even before anything is typed
    EXPECT_EQ(mainDb()->scalar("Select Count(*) From [PNotes] Where [Deal_ID] = 6 And [Co_Link] Is Null").toInt(), 0);
    ASSERT_TRUE(f->Data6->hasCurrentRow());
    EXPECT_EQ(f->dbgPmts->currentIndex().column(), 0);
    EXPECT_EQ(f->dbgPmts->currentIndex().row(), 3);

    // an entry with nothing due counts 0; the totals and the deal row agree once the grid is left
    f->dbgPmts_LostFocus();
    EXPECT_EQ(lm::Val(f->labOrigAmt->text()), 1000);
    EXPECT_EQ(lm::Val(f->labBalance->text()), 600);

    QAbstractItemModel* grid = f->dbgPmts->model();
    ASSERT_TRUE(grid->setData(grid->index(3, 1), 250.0));
    f->dbgPmts_LostFocus();
    EXPECT_EQ(lm::Val(f->labOrigAmt->text()), 1250);
    EXPECT_EQ(lm::Val(f->labBalance->text()), 850);
    EXPECT_DOUBLE_EQ(stored(6, "PNoteOrig").toDouble(), 1250);
    EXPECT_DOUBLE_EQ(stored(6, "PNoteBal").toDouble(), 850);
}

TEST_F(DealNotes, DeletingAsksFirstAndAlwaysRefreshesTheTotals)
{
    // no entries: a beep and no question
    frmDeals* f = open(8);
    const int beeps = prompts.beeps();
    f->cmdDelPmt->click();
    EXPECT_EQ(prompts.beeps(), beeps + 1);
    lm::Unload<frmDeals>();

    f = open(6);
    prompts.answer(lm::vbNo);
    f->cmdDelPmt->click();
    EXPECT_EQ(prompts.last().text, "Delete this payment entry?  Are you sure?");
    EXPECT_EQ(prompts.last().title, "Delete Record");
    EXPECT_EQ(entries(6), 3);
    EXPECT_EQ(lm::Val(f->labOrigAmt->text()), 1000);

    // the first entry (400 due, 400 paid) goes; the deal row keeps the new totals
    prompts.answer(lm::vbYes);
    f->Data6->MoveFirst();
    f->cmdDelPmt->click();
    EXPECT_EQ(entries(6), 2);
    EXPECT_EQ(f->Data6->recordset()->RecordCount(), 2);
    EXPECT_EQ(lm::Val(f->labOrigAmt->text()), 600);
    EXPECT_EQ(lm::Val(f->labBalance->text()), 600);
    EXPECT_DOUBLE_EQ(stored(6, "PNoteOrig").toDouble(), 600);
    EXPECT_DOUBLE_EQ(stored(6, "PNoteBal").toDouble(), 600);
}

// Pick-ups come off the amount financed, so adding or deleting one and then
// leaving by the close box or by Billing>> stores the payment of the new
// amount. Deal 6 at 8.99 % for 48 months, r = 0.0899 / 12:
//   financed = 13295 + 199 admin + 14.50 title + 1076.89 tax - 800 down - pick-ups
//   payment = A r / (1 - (1 + r)^-48)
TEST_F(DealNotes, APickUpAddedOrDeletedThenLeftByTheCloseBoxOrBillingStoresTheNewPayment)
{
    lmbas::CurrentUser.Billing = 1;
    lm::Unload<frmInfo>(); // the shared form of an earlier test reads its own folder's totals
    const struct {
        const char* what;
        const char* added; // amount due typed into a new entry; nullptr: the last entry (200.00) deleted
        bool billing;      // left by Billing>>, else by the close box
        double pickUps, financed, payment;
    } cases[] = {
        {"300.00 added, closed", "300", false, 1300, 12485.39, 310.64},
        {"200.00 deleted, closed", nullptr, false, 800, 12985.39, 323.08},
        {"300.00 added, Billing>>", "300", true, 1300, 12485.39, 310.64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmDeals* f = open(6);
        if (c.added) {
            f->cmdAddDue->click(); // the new entry's due date is open for typing
            QWidget* cell = QApplication::focusWidget();
            ASSERT_TRUE(cell);
            QTest::keyClicks(cell, "01152027");
            QTest::keyClick(cell, Qt::Key_Tab);
            cell = QApplication::focusWidget();
            ASSERT_TRUE(cell);
            QTest::keyClicks(cell, c.added);
        } else {
            prompts.answer(lm::vbYes);
            f->Data6->MoveLast();
            f->cmdDelPmt->click();
        }
        if (c.billing) {
            // Billing opens modally: closed as soon as it shows.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&poll] {
                if (lm::IsLoaded<frmBilling>() && lm::Form<frmBilling>()->isVisible()) {
                    poll.stop();
                    lm::Unload<frmBilling>();
                }
            });
            poll.start(0);
            f->cmddone(1)->click();
            ASSERT_FALSE(poll.isActive());
        } else {
            f->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(lm::IsLoaded<frmDeals>());
        EXPECT_NEAR(stored(6, "PNoteOrig").toDouble(), c.pickUps, 0.001);
        EXPECT_NEAR(stored(6, "Payment").toDouble(), c.payment, 0.001);

        f = open(6);
        EXPECT_NEAR(lm::Val(f->txtAmtFin->text()), c.financed, 0.001);
        EXPECT_NEAR(lm::Val(f->txtFI_MonthlyPayment->text()), c.payment, 0.001);
        lm::Unload<frmDeals>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // back to the sample's three entries for the next case
        mainDb()->execute("Delete From [PNotes] Where [Deal_ID] = 6 And [AmtDue] = 300");
        if (!c.added)
            mainDb()->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [DueDate], [AmtDue]) "
                              "Values (0, 6, '2027-01-02', 200)");
    }
}

TEST_F(DealNotes, WithoutTheDealRecordsRightNothingIsAddedOrDeleted)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.DealRecords = 0;
    frmDeals* f = open(6);
    // the read-only editor greys both buttons; the routines refuse as well
    EXPECT_FALSE(f->cmdAddDue->isEnabled());
    EXPECT_FALSE(f->cmdDelPmt->isEnabled());
    prompts.answer(lm::vbOK);
    f->cmdAddDue_Click();
    EXPECT_EQ(prompts.last().title, "Access Denied");
    prompts.answer(lm::vbOK);
    f->cmdDelPmt_Click();
    EXPECT_EQ(prompts.last().title, "Access Denied");
    EXPECT_EQ(entries(6), 3);
}

TEST(NotesGrid, ColumnsShareTheWidthAndTheLastLeavesRoomForTheScrollBar)
{
    EXPECT_EQ(deals::NoteColumnWidths(3150), (std::array<int, 4>{750, 750, 750, 375}));
}

} // namespace

namespace {

bool inGrid(frmDeals* f)
{
    QWidget* w = QApplication::focusWidget();
    return w && (w == f->dbgPmts || f->dbgPmts->isAncestorOf(w));
}

void press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
}

} // namespace

// Tab walks the entries cell by cell and goes on from the last cell of the
// last entry, writing the entry typed and the deal's totals; Shift+Tab goes
// back out from the first cell.
TEST_F(DealNotes, TabLeavesTheGridFromItsLastCellAndTheEntryIsWritten)
{
    frmDeals* f = open(6);
    f->cmdAddDue->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(inGrid(f));
    QAbstractItemModel* grid = f->dbgPmts->model();
    press(Qt::Key_Tab);
    ASSERT_EQ(f->dbgPmts->currentIndex(), grid->index(3, 1));
    QTest::keyClicks(QApplication::focusWidget(), "250");
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(f->dbgPmts->currentIndex(), grid->index(3, 3));
    EXPECT_TRUE(inGrid(f));
    press(Qt::Key_Tab);
    EXPECT_FALSE(inGrid(f));
    EXPECT_EQ(mainDb()->scalar("Select Sum([AmtDue]) From [PNotes] Where [Co_Link] = 0 And [Deal_ID] = 6").toDouble(), 1250);
    EXPECT_DOUBLE_EQ(stored(6, "PNoteOrig").toDouble(), 1250);
    EXPECT_DOUBLE_EQ(stored(6, "PNoteBal").toDouble(), 850);

    f->dbgPmts->setFocus(Qt::BacktabFocusReason);
    f->dbgPmts->setCurrentIndex(grid->index(0, 1));
    press(Qt::Key_Backtab);
    EXPECT_EQ(f->dbgPmts->currentIndex(), grid->index(0, 0));
    EXPECT_TRUE(inGrid(f));
    press(Qt::Key_Backtab);
    EXPECT_FALSE(inGrid(f));
}
