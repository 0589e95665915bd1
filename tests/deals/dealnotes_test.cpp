// The deal editor's notes page on the sample company's deal 6, which has
// three pick-up entries (1,000.00 due, 400.00 paid): the calculation method,
// adding and deleting entries with the deal's totals written alongside, and
// the rights that guard both.
#include "screens_env.h"

#include "deals/deal_panels.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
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
