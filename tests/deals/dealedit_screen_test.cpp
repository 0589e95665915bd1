// The deal editor on the sample company: each kind of deal loads as stored,
// edits are saved whole and come back, and the read-only, company and
// commission-row rules hold.
#include "modalstate.h"
#include "screens_env.h"

#include "core/info.h"
#include "deals/deal_delete.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "platform/basic.h"
#include "platform/launcher.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/settings.h"
#include "deals/calc/roll.h"
#include "deals/roll.h"
#include "records/billing.h"
#include "shell/mainmenu.h"
#include "killatsync.h"
#include "screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fields the loading works out again from the others (payment, reserve,
// add-on rate, last payment, premiums, the tab-control mirror): compared by
// their own tests, not against the stored figure.
const QStringList kWorkedOut = {"Payment", "Reserve", "Txt2", "Txt3", "LifePrem", "AHPrem"};

class DealEditor : public dealtest::ScreenEnv {
protected:
    frmDeals* open(int deal)
    {
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QString::number(deal));
        return f;
    }
    void close()
    {
        lm::Unload<frmDeals>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(lm::IsLoaded<frmDeals>());
    }
    QVariant stored(int deal, const QString& field)
    {
        return mainDb()->scalar(QStringLiteral("Select [%1] From [DealInfo] Where [Deal_Number] = ?").arg(field),
                                {deal});
    }
    static void choose(QComboBox* combo, const QString& text)
    {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // Types a stock number into the vehicle box over what it shows and leaves
    // the box with Tab, as the user does.
    static void typeVehicle(frmDeals* f, const QString& stock)
    {
        f->show();
        QApplication::setActiveWindow(f);
        f->tabDeal->setCurrentIndex(deals::PageVehicles);
        f->dbcVehicles->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        f->dbcVehicles->lineEdit()->selectAll();
        QTest::keyClicks(f->dbcVehicles->lineEdit(), stock);
        f->txtMiles(0)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    int stockType(const char* stock)
    {
        return mainDb()->scalar("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock}).toInt();
    }
    // A new pending deal with no vehicle yet.
    frmDeals* openNewDeal(int deal)
    {
        mainDb()->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [Stock#], [Buyer_ID]) "
                          "Values (0, ?, -1, '0', 1)",
                          {deal});
        return open(deal);
    }
    // What a box shows against what the row holds, by the kind of box.
    ::testing::AssertionResult shows(QWidget* w, const QVariant& value)
    {
        QString seen;
        bool same = false;
        if (auto* combo = qobject_cast<lm::DataCombo*>(w)) {
            seen = combo->BoundText().toString();
            same = seen == value.toString() || (lm::Val(seen) == lm::Val(value.toString()) && lm::IsNumeric(seen));
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            seen = check->isChecked() ? "checked" : "clear";
            same = check->isChecked() == (value.toInt() != 0);
        } else if (auto* options = qobject_cast<lm::BoundOptionSet*>(w)) {
            seen = QString::number(options->Value());
            same = options->Value() == value.toInt() || (value.isNull() && options->Value() <= 0);
        } else if (auto* date = qobject_cast<lm::BoundDateEdit*>(w)) {
            seen = date->text();
            same = value.isNull() ? date->isBlank() : date->dateValue().toDate() == value.toDate();
        } else {
            seen = w->property("text").toString();
            if (auto* combo = qobject_cast<QComboBox*>(w))
                seen = combo->currentText();
            const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong
                                || value.typeId() == QMetaType::Int;
            const bool isDate = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
            if (isDate)
                same = lm::CDate(seen) == value.toDate();
            else
                same = number ? std::abs(lm::Val(seen) - value.toDouble()) < 0.005 : seen == value.toString();
        }
        if (same)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << w->objectName().toStdString() << " shows '" << seen.toStdString()
                                             << "', the row holds '" << value.toString().toStdString() << "'";
    }
    void expectShowsRow(frmDeals* f, int deal)
    {
        const lm::QueryResult row = mainDb()->query(QStringLiteral("Select * From [DealInfo] Where [Deal_Number] = ?"), {deal});
        ASSERT_FALSE(row.isEmpty());
        for (const deals::BoundField& b : deals::DealFields()) {
            if (kWorkedOut.contains(b.field))
                continue;
            QWidget* w = f->findChild<QWidget*>(b.control);
            ASSERT_TRUE(w) << b.control.toStdString();
            EXPECT_TRUE(shows(w, row.rows.front().value(row.columnIndex(b.field)))) << "deal " << deal;
        }
    }
};

TEST_F(DealEditor, EveryKindOfSampleDealLoadsAsStored)
{
    const struct {
        int deal;
        const char* status;
        const char* type;
        int financePage;
        const char* trade1;
    } kinds[] = {{1, "Delivered", "Retail", 0, "0"}, {6, "Pending", "Retail", 0, "0"}, {8, "Quote", "Retail", 0, "0"},
                 {9, "Pending", "Retail", 1, "0"},   {10, "Delivered", "Wholesale", 0, "0"},
                 {3, "Delivered", "Retail", 0, "1031"}};
    for (const auto& d : kinds) {
        SCOPED_TRACE(d.deal);
        frmDeals* f = open(d.deal);
        EXPECT_TRUE(f->missingControls().isEmpty()) << f->missingControls().join(", ").toStdString();
        expectShowsRow(f, d.deal);
        EXPECT_EQ(f->cboStatus->currentText(), d.status);
        EXPECT_EQ(f->labStatus->text(), d.status);
        EXPECT_EQ(f->PriorStatus, d.status);
        EXPECT_EQ(f->cboRetWhsl->currentText(), d.type);
        EXPECT_EQ(f->tabFinance->currentIndex(), d.financePage);
        EXPECT_EQ(f->labStkTrade(1)->text(), d.trade1);
        EXPECT_EQ(f->tabDeal->currentIndex(), deals::PageBuyers);
        // the sold unit of a delivered deal cannot be exchanged
        EXPECT_EQ(f->dbcVehicles->isEnabled(), QString(d.status) != "Delivered");
        EXPECT_FALSE(f->Locked);
        // the payment worked out again on loading is the one stored (deal 6's
        // stored payment leaves out its pick-ups, which the payment deducts)
        if (d.deal != 6) {
            EXPECT_NEAR(lm::Val(f->txtFI_MonthlyPayment->text()), stored(d.deal, "Payment").toDouble(), 0.005);
        }
        close();
    }
}

TEST_F(DealEditor, EditsAreSavedWholeAndComeBack)
{
    frmDeals* f = open(6);
    f->txtComment->setText("CALL AFTER FIVE");
    f->txtFI_Sell->setText("15250");
    f->txtTag->setText("ABC123");
    f->txtWarrPlan->setText("GOLD");
    choose(f->cboConjunctive, "AND");
    choose(f->cboRecourse, "Yes");
    choose(f->cboRetWhsl, "Wholesale");
    f->chkASIS->setChecked(true);
    f->txtGross(0)->setText("25");
    f->cmddone(0)->click(); // OK works out the payment and closes, writing what the screen shows
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(lm::IsLoaded<frmDeals>());

    EXPECT_EQ(stored(6, "Comments").toString(), "CALL AFTER FIVE");
    EXPECT_EQ(stored(6, "SellingPrice").toDouble(), 15250);
    EXPECT_EQ(stored(6, "Txt1").toString(), "ABC123");
    EXPECT_EQ(stored(6, "WarrantyPlan").toString(), "GOLD");
    EXPECT_EQ(stored(6, "Conjunctive").toString(), "AND");
    EXPECT_EQ(stored(6, "Recourse").toInt(), -1);
    EXPECT_EQ(stored(6, "Wholesale").toInt(), -1);
    EXPECT_EQ(stored(6, "AsIs").toInt(), -1);
    EXPECT_EQ(stored(6, "ActivityDate").toDate(), lm::Today());
    EXPECT_EQ(stored(6, "Buyer_LName").toString(), "GARCIA");
    EXPECT_EQ(sysDb()->scalar("Select [Gross%1] From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 6").toDouble(), 25);
    EXPECT_EQ(lm::GetSetting(lmbas::AppName, "DealInfo", "Conjunctive"), "AND");

    f = open(6);
    expectShowsRow(f, 6);
    EXPECT_EQ(f->cboRecourse->currentText(), "Yes");
    EXPECT_EQ(f->cboRetWhsl->currentText(), "Wholesale");
    EXPECT_EQ(f->txtGross(0)->text().toDouble(), 25);
}

// A deal deleted on another workstation while the editor shows it: what was
// typed is not written on closing, the deal is said to be gone once, and
// neither it nor its commission row is made again.
TEST_F(DealEditor, ADealDeletedElsewhereIsToldOnceAndNotMadeAgain)
{
    lmbas::InstallErrorPolicy();
    frmDeals* f = open(6);
    deals::DealRows(mainDb(), sysDb(), 0).Delete_Deal("6"); // the other workstation
    f->txtComment->setText("CALL AFTER FIVE");
    f->txtGross(0)->setText("25");
    prompts.answer(lm::vbOK);
    f->cmddone(0)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lm::IsLoaded<frmDeals>());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, "Record Deleted");
    EXPECT_TRUE(prompts.last().text.startsWith("This record was deleted on another workstation"))
        << prompts.last().text.toStdString();
    EXPECT_EQ(mainDb()->scalar("Select Count(*) From [DealInfo] Where [Co_Link] = 0 And [Deal_Number] = 6").toInt(), 0);
    EXPECT_EQ(sysDb()->scalar("Select Count(*) From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 6").toInt(), 0);
}

TEST_F(DealEditor, ADeliveredDealIsReadOnlyForOthersThanTheOwnerWhileTheOptionIsOn)
{
    lm::SaveSetting(lmbas::AppName, "Options", "Allow Edit", "1");
    const struct {
        int deal;
        int owner;
        bool locked;
    } cases[] = {{1, 0, true}, {1, -1, false}, {6, 0, false}, {8, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deal);
        lmbas::CurrentUser.IsOwner = c.owner;
        frmDeals* f = open(c.deal);
        EXPECT_EQ(f->Locked, c.locked);
        EXPECT_EQ(f->windowTitle().endsWith("   [READ ONLY]"), c.locked);
        for (QWidget* w : {static_cast<QWidget*>(f->txtComment), static_cast<QWidget*>(f->dbcBuyers(0)),
                           static_cast<QWidget*>(f->cboStatus), static_cast<QWidget*>(f->tabFinance),
                           static_cast<QWidget*>(f->cboRep(0)), static_cast<QWidget*>(f->txtGross(0))})
            EXPECT_EQ(w->isEnabled(), !c.locked) << w->objectName().toStdString();
        // the tabs, OK and help stay usable
        EXPECT_TRUE(f->cmddone(0)->isEnabled());
        EXPECT_TRUE(f->tabDeal->isEnabled());
        const QVariant activity = stored(c.deal, "ActivityDate");
        f->txtComment->setText("CHANGED BY CODE");
        close();
        // a read-only deal is never written
        if (c.locked) {
            EXPECT_EQ(stored(c.deal, "ActivityDate"), activity);
            EXPECT_NE(stored(c.deal, "Comments").toString(), "CHANGED BY CODE");
        }
    }
    lm::SaveSetting(lmbas::AppName, "Options", "Allow Edit", "0");
    lmbas::CurrentUser.IsOwner = 0;
    EXPECT_FALSE(open(1)->Locked);
}

TEST_F(DealEditor, RightsDecideAtActivation)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.DealRecords = 2;
    frmDeals* f = open(6);
    f->Form_Activate();
    EXPECT_TRUE(f->windowTitle().startsWith("Deal Editor  ("));
    EXPECT_TRUE(f->windowTitle().endsWith("   [READ ONLY]"));
    EXPECT_FALSE(f->txtComment->isEnabled());
    close();

    // without the cost right the Sales Reps page stays shut
    lmbas::CurrentUser.DealRecords = 1;
    lmbas::CurrentUser.HideCost = 1;
    f = open(6);
    f->Form_Activate();
    EXPECT_FALSE(f->windowTitle().endsWith("   [READ ONLY]"));
    f->tabDeal->setCurrentIndex(deals::PageMisc);
    prompts.answer(lm::vbOK);
    f->tabDeal->setCurrentIndex(deals::PageSalesReps);
    EXPECT_EQ(prompts.last().title, "Access Denied");
    EXPECT_EQ(f->tabDeal->currentIndex(), deals::PageMisc);
}

TEST_F(DealEditor, ADealWithoutCommissionRowGetsExactlyOne)
{
    sysDb()->execute("Delete From [Commissions] Where [Deal_ID] = 7");
    auto count = [this] {
        return sysDb()->scalar("Select Count(*) From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 7").toInt();
    };
    open(7);
    close();
    open(7);
    close();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(sysDb()->scalar("Select [Stock#] From [Commissions] Where [Deal_ID] = 7").toString(), "1007");
    EXPECT_EQ(sysDb()->scalar("Select [Bonus$2] From [Commissions] Where [Deal_ID] = 7").toDouble(), 0);
}

TEST_F(DealEditor, AnotherCompanysRowsOfTheSameNumbersStayOut)
{
    // Company 1 uses the same stock numbers and has notes under the same deal number.
    mainDb()->execute("Insert Into [Company] ([Co_ID], [Name]) Values (1, 'OTHER LOT')");
    mainDb()->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [Make]) Values (1, '1003', 'OTHER'), "
                      "(1, '1031', 'OTHER')");
    mainDb()->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [DueDate], [AmtDue]) Values (1, 6, '2026-09-01', 99)");
    frmDeals* f = open(3);
    auto companies = [](lm::DataControl* data) {
        QList<int> seen;
        lm::Recordset* rs = data->recordset();
        for (int row = 0; rs && row < rs->RecordCount(); ++row) {
            rs->setAbsolutePosition(row);
            seen << rs->value("Co_Link").toInt();
        }
        return seen;
    };
    EXPECT_EQ(companies(f->Data3), QList<int>({0, 0}));
    close();
    f = open(6);
    EXPECT_EQ(companies(f->Data6), QList<int>({0, 0, 0}));
}

TEST_F(DealEditor, QuoteAndPendingChangeIntoEachOtherWithoutAQuestion)
{
    frmDeals* f = open(6);
    choose(f->cboStatus, "Quote");
    EXPECT_EQ(stored(6, "Pending").toInt(), -2);
    EXPECT_EQ(f->cboStatus->currentText(), "Quote");
    EXPECT_EQ(f->labStatus->text(), "Quote");
    EXPECT_EQ(f->PriorStatus, "Quote");
    choose(f->cboStatus, "Pending");
    EXPECT_EQ(stored(6, "Pending").toInt(), -1);
    // to delivered, answered No: nothing changes
    prompts.answer(lm::vbNo);
    choose(f->cboStatus, "Delivered");
    EXPECT_EQ(prompts.last().title, "Status Change");
    EXPECT_EQ(stored(6, "Pending").toInt(), -1);
    EXPECT_EQ(f->cboStatus->currentText(), "Pending");
}

TEST_F(DealEditor, DeliveringAndUndeliveringMoveTheSoldUnitAndShowTheNewStatus)
{
    frmDeals* f = open(7); // pending, with trade-in 1032
    prompts.answer(lm::vbYes);
    choose(f->cboStatus, "Delivered");
    EXPECT_EQ(prompts.last().title, "Status Change");
    EXPECT_EQ(prompts.last().text,
              "Changing the status of this deal to DELIVERED will remove the sold unit from inventory and place any "
              "trades into inventory!  Click 'Yes' to continue or 'No' to cancel.");
    EXPECT_EQ(stored(7, "Pending").toInt(), 0);
    EXPECT_EQ(stockType("1007"), 2);
    EXPECT_EQ(stockType("1032"), 1);
    EXPECT_EQ(f->cboStatus->currentText(), "Delivered");
    EXPECT_EQ(f->PriorStatus, "Delivered");
    EXPECT_FALSE(f->dbcVehicles->isEnabled());

    prompts.answer(lm::vbYes);
    choose(f->cboStatus, "Quote");
    EXPECT_EQ(stored(7, "Pending").toInt(), -2);
    EXPECT_EQ(stockType("1007"), 1);
    EXPECT_EQ(stockType("1032"), 0);
    EXPECT_EQ(f->cboStatus->currentText(), "Quote");
    EXPECT_TRUE(f->dbcVehicles->isEnabled());
}

// A vehicle may stand on several quotes and pending deals, but one deal alone
// delivers it. Unit 1001, delivered on deal 1 to customer 1 on 08/03/2026:
//   typed into quote 8, Delivered -> Yes: refused naming deal 1; deal 8 stays a
//   quote, the unit keeps its delivery date and DMV purchaser;
//   deal 8 kept delivered with it from before, back to Quote -> Yes: deal 8
//   becomes a quote, the unit stays sold to deal 1's buyer as it was.
TEST_F(DealEditor, AVehicleAnotherDealHoldsDeliveredIsNeitherDeliveredAgainNorPutBackInStock)
{
    const auto unit = [this] {
        const lm::QueryResult v =
            mainDb()->query("Select [InventType], [DelDate] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1001'");
        const QVariant soldTo = sysDb()->scalar("Select [SoldTo] From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = '1001'");
        return QStringLiteral("%1 %2 %3")
            .arg(v.value(0, "InventType").toInt())
            .arg(v.value(0, "DelDate").toString().left(10))
            .arg(soldTo.toInt());
    };
    const QString soldOnDealOne = QStringLiteral("2 2026-08-03 1");
    ASSERT_EQ(unit(), soldOnDealOne);

    frmDeals* f = open(8);
    typeVehicle(f, "1001");
    ASSERT_EQ(stored(8, "Stock#").toString(), "1001");

    prompts.answer(lm::vbYes).answer(lm::vbOK);
    choose(f->cboStatus, "Delivered");
    EXPECT_EQ(prompts.last().title, "Note");
    EXPECT_EQ(prompts.last().text, "The status of this deal cannot be changed to Delivered because the vehicle that "
                                   "you are selling has already been delivered on deal #1!");
    EXPECT_EQ(stored(8, "Pending").toInt(), -2);
    EXPECT_EQ(f->cboStatus->currentText(), "Quote");
    EXPECT_EQ(unit(), soldOnDealOne);
    close();

    mainDb()->execute("Update [DealInfo] Set [Pending] = 0 Where [Deal_Number] = 8");
    f = open(8);
    ASSERT_EQ(f->cboStatus->currentText(), "Delivered");
    prompts.answer(lm::vbYes);
    choose(f->cboStatus, "Quote");
    // The question says where the unit stays, not that it goes back into stock.
    EXPECT_EQ(prompts.last().title, "Status Change");
    EXPECT_EQ(prompts.last().text, "Changing the status of this deal back to QUOTE will remove any trades from "
                                   "inventory!  The sold unit stays delivered on deal #1.  Click 'Yes' to continue "
                                   "or 'No' to cancel.");
    EXPECT_EQ(stored(8, "Pending").toInt(), -2);
    EXPECT_EQ(f->cboStatus->currentText(), "Quote");
    EXPECT_EQ(unit(), soldOnDealOne);
    close();
    f = open(8);
    EXPECT_EQ(f->cboStatus->currentText(), "Quote");
    EXPECT_EQ(f->dbcVehicles->currentText(), "1001");
}

// A stock number typed with blanks around it is the stock number itself: it
// is stored and shown trimmed, and the delivery rule sees the unit (1001,
// delivered on deal 1).
TEST_F(DealEditor, ATypedStockNumberIsTrimmedBeforeItIsLookedUpAndStored)
{
    frmDeals* f = openNewDeal(11);
    typeVehicle(f, " 1001 ");
    EXPECT_EQ(stored(11, "Stock#").toString(), "1001");
    EXPECT_EQ(f->dbcVehicles->currentText(), "1001");
    EXPECT_EQ(f->labStk->text(), "1001");

    prompts.answer(lm::vbYes).answer(lm::vbOK);
    choose(f->cboStatus, "Delivered");
    EXPECT_EQ(prompts.last().text, "The status of this deal cannot be changed to Delivered because the vehicle that "
                                   "you are selling has already been delivered on deal #1!");
    EXPECT_EQ(stored(11, "Pending").toInt(), -1);
}

// Trade-in 1032 stands on pending deal 7 (Incoming). Deal 11 sells it and
// delivers it. Delivering deal 7 then leaves 1032 delivered on deal 11 with
// no word about it; taking deal 7 back to Pending is refused for its
// delivered trade-in, and nothing moves.
TEST_F(DealEditor, ATradeInAnotherDealDeliveredStaysWithThatDeal)
{
    frmDeals* f = openNewDeal(11);
    typeVehicle(f, "1032");
    prompts.answer(lm::vbYes);
    choose(f->cboStatus, "Delivered");
    ASSERT_EQ(stored(11, "Pending").toInt(), 0);
    ASSERT_EQ(stockType("1032"), 2);
    close();

    f = open(7);
    prompts.clear();
    prompts.answer(lm::vbYes);
    choose(f->cboStatus, "Delivered");
    EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(" | ").toStdString(); // the question alone
    EXPECT_EQ(stored(7, "Pending").toInt(), 0);
    EXPECT_EQ(stockType("1007"), 2);
    EXPECT_EQ(stockType("1032"), 2);

    prompts.answer(lm::vbYes).answer(lm::vbOK);
    choose(f->cboStatus, "Pending");
    EXPECT_EQ(prompts.last().title, "Note");
    EXPECT_EQ(prompts.last().text, "The status of this deal cannot be changed because it has a trade-in that has "
                                   "been delivered!");
    EXPECT_EQ(stored(7, "Pending").toInt(), 0);
    EXPECT_EQ(f->cboStatus->currentText(), "Delivered");
    EXPECT_EQ(stockType("1007"), 2);
    EXPECT_EQ(stockType("1032"), 2);
}

TEST_F(DealEditor, ABrokerWithoutRatesIsToldAboutAndStillTakesItsPercentages)
{
    mainDb()->execute("Insert Into [Vendors] ([Vend_ID], [Co_Link], [VendType], [Name], [Active], [InsLife], [InsAH]) "
                      "Values (90, 0, 1, 'NO RATES LIFE', -1, 35, 30)");
    frmDeals* f = open(6);
    prompts.answer(lm::vbOK);
    choose(f->dbcVendors(5), "NO RATES LIFE");
    EXPECT_EQ(prompts.last().title, "Note");
    EXPECT_EQ(prompts.last().text, deals::MissingRatesMessage("NO RATES LIFE"));
    EXPECT_EQ(f->txtLife->text().toDouble(), 35);
    EXPECT_EQ(f->txtAH->text().toDouble(), 30);
    EXPECT_EQ(stored(6, "LAH_ID").toInt(), 90);
}

TEST_F(DealEditor, ChoosingALienholderPresetsItsVsiAndReserve)
{
    mainDb()->execute("Update [Vendors] Set [BnkVSI] = 45, [BnkReserve] = 75 Where [Vend_ID] = 4");
    frmDeals* f = open(6);
    f->txtVSI(0)->setText("10");
    f->txtResvPct->setText("100");
    choose(f->dbcVendors(0), "HEARTLAND CREDIT UNION");
    EXPECT_EQ(f->txtVSI(0)->text().toDouble(), 45);
    EXPECT_EQ(f->txtResvPct->text().toDouble(), 75);
    EXPECT_EQ(f->panRemind->text(), "Enter your buy rate and reserve%!");
    EXPECT_EQ(stored(6, "Bank_ID").toInt(), 4);
    EXPECT_EQ(stored(6, "Reserve%").toDouble(), 75);
}

TEST_F(DealEditor, ClosingKeepsTheCheckBoxesForTheNextOpening)
{
    frmDeals* f = open(6);
    f->Form_Activate();
    EXPECT_TRUE(f->chkDetails->isChecked()); // details show the first time
    f->chkDetails->setChecked(false);
    f->chkTaxPmt->setChecked(true);
    close();
    f = open(6);
    f->Form_Activate();
    EXPECT_FALSE(f->chkDetails->isChecked());
    EXPECT_TRUE(f->chkTaxPmt->isChecked());
    EXPECT_FALSE(f->chkTaxExclude->isChecked());
}

// Keys, as a table of cases: the page shown, the box, what is typed, what it holds.
TEST_F(DealEditor, KeysFollowTheEntryRulesOfThePage)
{
    frmDeals* f = open(6);
    f->show();
    QApplication::setActiveWindow(f);
    const struct {
        int page;
        int financePage;
        QLineEdit* box;
        const char* typed;
        const char* result;
    } cases[] = {
        {deals::PageMisc, 0, f->txtComment, "call back", "CALL BACK"},
        {deals::PageMisc, 0, f->txtTag, "ab-1", "AB-1"},
        {deals::PageMisc, 0, f->txtDays, "1x5", "15"},
        {deals::PageFinance, 0, f->txtFI_APR, "7a.9", "7.9"},
        {deals::PageFinance, 0, f->txtFI_Sell, "12k500", "12500"},
        {deals::PageFinance, 1, f->txtMSRP, "2x1/0", "21/0"},
        {deals::PageVendors, 0, f->txtBuyRate, "12a.5", "12.5"},
        {deals::PageVendors, 0, f->txtVerified2, "pol7", "POL7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        f->tabDeal->setCurrentIndex(c.page);
        f->tabFinance->setCurrentIndex(c.financePage);
        if (c.page == deals::PageVendors)
            f->optVendor(c.box == f->txtBuyRate ? 0 : 2)->setChecked(true);
        c.box->clear();
        c.box->setFocus();
        QTest::keyClicks(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.result);
    }
    // the list-only combos take no typing
    f->tabDeal->setCurrentIndex(deals::PageMisc);
    f->cboRecourse->setFocus();
    const QString before = f->cboRecourse->currentText();
    QTest::keyClicks(f->cboRecourse, "y");
    EXPECT_EQ(f->cboRecourse->currentText(), before);
}

TEST_F(DealEditor, EnterMovesToTheNextFieldOfThePageAndWrapsToItsFirst)
{
    frmDeals* f = open(6);
    f->show();
    QApplication::setActiveWindow(f);
    const struct {
        int page;
        int financePage;
        const char* from;
        const char* to;
    } cases[] = {
        {deals::PageMisc, 0, "txtTag", "txtGoodTil2"},
        {deals::PageMisc, 0, "txtComment", "cboStatus"},
        {deals::PageBuyers, 0, "cboConjunctive", "dbcBuyers(0)"},
        {deals::PageFinance, 0, "txtFI_Sell", "txtFI_Allow"},
        {deals::PageFinance, 0, "txtFI_MonthlyPayment", "txtFI_Sell"},
        {deals::PageFinance, 1, "txtLPament", "txtMSRP"},
        {deals::PageSalesReps, 0, "txtBonus(2)", "cboRep(0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        f->tabDeal->setCurrentIndex(c.page);
        f->tabFinance->setCurrentIndex(c.financePage);
        QWidget* from = f->findChild<QWidget*>(c.from);
        ASSERT_TRUE(from);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        ASSERT_TRUE(QApplication::focusWidget());
        QWidget* focus = QApplication::focusWidget();
        // an editable combo's own line edit stands for the combo
        if (focus->parentWidget() && qobject_cast<QComboBox*>(focus->parentWidget()))
            focus = focus->parentWidget();
        EXPECT_EQ(focus->objectName(), c.to);
    }
}

TEST_F(DealEditor, FocusRulesOfSingleFields)
{
    frmDeals* f = open(6);
    f->show();
    QApplication::setActiveWindow(f);
    // a vendor combo taking the focus shows its slot's details
    f->tabDeal->setCurrentIndex(deals::PageVendors);
    f->dbcVendors(4)->setFocus();
    EXPECT_TRUE(f->optVendor(4)->isChecked());
    EXPECT_EQ(f->tabVend->currentIndex(), 4);
    // the L.E.V. box sets the residual mode while it has the focus; typing in it empties the excess-miles charge
    f->tabDeal->setCurrentIndex(deals::PageFinance);
    f->tabFinance->setCurrentIndex(deals::FinanceLease);
    f->txtXMiChg->setText("0.2");
    f->txtLEV->setFocus();
    EXPECT_EQ(f->LevFocus, 1);
    QTest::keyClicks(f->txtLEV, "5");
    EXPECT_EQ(f->txtXMiChg->text(), "");
    f->txtMSRP->setFocus();
    EXPECT_EQ(f->LevFocus, 0);
    // with the split set, the second rep's gross share is passed over
    f->tabDeal->setCurrentIndex(deals::PageSalesReps);
    f->chkSplit->setChecked(true);
    f->txtGross(1)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), "cboRep(2)");
}

// After a status choice the focus goes to "Days From Delivery", on its page,
// whatever the choice came to.
TEST_F(DealEditor, AStatusChoiceLeadsToDaysFromDelivery)
{
    const struct {
        const char* chosen;
        int answer; // 0: no question
        const char* shown;
    } cases[] = {
        {"Quote", 0, "Quote"},
        {"Quote", 0, "Quote"}, // the status already shown
        {"Delivered", lm::vbNo, "Quote"},
        {"Pending", 0, "Pending"},
    };
    frmDeals* f = open(6);
    f->show();
    QApplication::setActiveWindow(f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        f->tabDeal->setCurrentIndex(deals::PageBuyers);
        f->cboStatus->setFocus(Qt::MouseFocusReason);
        if (c.answer)
            prompts.answer(c.answer);
        // chosen from the open list with the mouse
        f->cboStatus->showPopup();
        QAbstractItemView* list = f->cboStatus->view();
        const QModelIndex item = list->model()->index(f->cboStatus->findText(c.chosen), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(f->cboStatus->currentText(), c.shown);
        EXPECT_EQ(f->tabDeal->currentIndex(), deals::PageMisc);
        EXPECT_EQ(f->focusWidget(), f->txtDays) << (f->focusWidget() ? f->focusWidget()->objectName().toStdString() : "none");
    }
}

// With "Details" cleared, the cover hides every detail column of the sales
// people (headings, percentages, bonus, commission) at any size of the
// window, and Tab goes from person to person.
TEST_F(DealEditor, DetailsOffCoversTheCommissionColumnsAtEverySizeScreenshot)
{
    frmDeals* f = open(3);
    f->show();
    QApplication::setActiveWindow(f);
    f->tabDeal->setCurrentIndex(deals::PageSalesReps);
    ASSERT_TRUE(f->chkDetails->isChecked());
    QTest::mouseClick(f->chkDetails, Qt::LeftButton);
    ASSERT_FALSE(f->chkDetails->isChecked());

    QWidget* frame = f->txtGross(0)->parentWidget();
    QList<QWidget*> details;
    for (QLabel* heading : frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (QStringList{"Gross%", "Warr%", "Fin%", "LA&H%", "Gap%", "Bonus$", "Commission"}.contains(heading->text()))
            details << heading;
    ASSERT_EQ(details.size(), 7);
    for (int row = 0; row < 3; ++row)
        details << f->txtGross(row) << f->txtWarr(row) << f->txtFin(row) << f->txtLAH(row) << f->txtGap(row)
                << f->txtBonus(row) << f->labComm(row);
    const auto seenAt = [&](QWidget* w, QPoint p) { return frame->childAt(w->mapTo(frame, p)); };
    for (const QSize size : {f->size(), f->size() + QSize(320, 160)}) {
        SCOPED_TRACE(size.width());
        f->resize(size);
        QCoreApplication::processEvents();
        for (QWidget* w : details) {
            const QRect r = w->rect().adjusted(1, 1, -1, -1);
            for (const QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()})
                EXPECT_EQ(seenAt(w, p), f->panCover) << w->objectName().toStdString() << " " << p.x() << "," << p.y();
        }
        for (int row = 0; row < 3; ++row)
            EXPECT_NE(seenAt(f->cboRep(row), f->cboRep(row)->rect().center()), f->panCover) << row;
    }
    lm::test::SaveScreenshot(f, QStringLiteral("deals-salesreps-details-off"));

    f->cboRep(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(f->cboRep(1)->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == f->cboRep(1))
        << QApplication::focusWidget()->objectName().toStdString();

    // Details on again: nothing is covered, and Tab reaches the percentages.
    QTest::mouseClick(f->chkDetails, Qt::LeftButton);
    EXPECT_FALSE(f->panCover->isVisible());
    f->cboRep(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->txtGross(0));
}

// Names and numbers shown whole: the sold vehicle's and the trade's VIN, the
// buyers' two phone numbers one a line, and the roll's row name "Trade Allowance".
TEST_F(DealEditor, NamesAndNumbersAreShownWhole)
{
    frmDeals* f = open(3);
    f->show();
    const auto linesFit = [](QLabel* label) {
        const QStringList lines = label->text().split(u'\n');
        const QRect room = label->contentsRect();
        bool fit = lines.size() * label->fontMetrics().lineSpacing() <= room.height();
        for (const QString& line : lines)
            fit = fit && label->fontMetrics().horizontalAdvance(line) <= room.width();
        return fit;
    };
    const struct {
        int page;
        QLabel* label;
        QStringList lines;
    } cases[] = {
        {deals::PageVehicles, f->labVIN(0), {"1FTEW1EP5HF613186"}},
        {deals::PageVehicles, f->labVIN(1), {"1G1JC5SH4G5472803"}},
        {deals::PageBuyers, f->labPhones(0), {"(417) 555-0202", "(417) 555-0302"}},
        {deals::PageBuyers, f->labPhones(1), {"(417) 555-0203", "(417) 555-0303"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        f->tabDeal->setCurrentIndex(c.page);
        QCoreApplication::processEvents();
        const QStringList lines = c.label->text().split(u'\n');
        ASSERT_EQ(lines.size(), c.lines.size()) << c.label->text().toStdString();
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.lines[i])) << lines[i].toStdString();
        EXPECT_TRUE(linesFit(c.label)) << c.label->text().toStdString() << " in " << c.label->contentsRect().width()
                                       << "x" << c.label->contentsRect().height();
    }

    f->tabDeal->setCurrentIndex(deals::PageFinance);
    int room = 0, needed = -1;
    QTimer::singleShot(0, [&] {
        frmRoll* r = lm::Form<frmRoll>();
        QCoreApplication::processEvents();
        QTableWidgetItem* item = r->grdRoll->item(deals::RollAllowance, 0);
        const int margin = r->grdRoll->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, r->grdRoll) + 1;
        needed = r->grdRoll->fontMetrics().horizontalAdvance(item->text()) + 2 * margin;
        room = r->grdRoll->visualItemRect(item).width();
        EXPECT_EQ(item->text(), "Trade Allowance");
        r->cmdCancel->click();
    });
    f->cmdRoll->click();
    EXPECT_GE(room, needed);
}

TEST_F(DealEditor, TheReminderShowsOneAndAHalfSecondsFirstThenTwo)
{
    frmDeals* f = open(6);
    f->Show_Reminder(3);
    EXPECT_EQ(f->panRemind->text(), "Enter any payoff information!");
    EXPECT_FALSE(f->panREM->isHidden());
    EXPECT_EQ(f->Timer1->interval(), 1500);
    f->Timer1_Timer();
    EXPECT_TRUE(f->panREM->isHidden());
    EXPECT_EQ(f->Timer1->interval(), 2000);
    f->Show_Reminder(9); // no text of its own: the last one stays
    EXPECT_EQ(f->panRemind->text(), "Enter any payoff information!");
}

TEST_F(DealEditor, RateSheetsShowOnlyWhenTheirFileIsThereAndOpenInTheViewer)
{
    lm::RecordingLauncher launcher;
    lm::setLauncher(&launcher);
    QFile pdf(QDir(df.path()).filePath("aprrates.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    frmDeals* f = open(6);
    f->tabDeal->setCurrentIndex(deals::PageFinance);
    EXPECT_FALSE(f->cmdRates(0)->isHidden());
    f->tabDeal->setCurrentIndex(deals::PageVendors);
    EXPECT_TRUE(f->cmdRates(0)->isHidden());
    EXPECT_TRUE(f->cmdRates(1)->isHidden()); // no warrates.pdf
    f->cmdRates_Click(0);
    f->cmdRates_Click(1);
    ASSERT_EQ(launcher.starts().size(), 1);
    EXPECT_EQ(launcher.starts().front().args, QStringList{pdf.fileName()});
    lm::setLauncher(nullptr);
}

TEST_F(DealEditor, ScreenshotOfEachTab)
{
    frmDeals* f = open(3);
    f->show();
    const char* const names[] = {"buyers", "vehicles", "vendors", "finance", "pickups", "salesreps", "misc"};
    for (int page = 0; page < deals::PageCount; ++page) {
        f->tabDeal->setCurrentIndex(page);
        lm::test::SaveScreenshot(f, QStringLiteral("deals-%1").arg(QLatin1String(names[page])));
    }
    close();
    f = open(9); // a lease
    f->show();
    f->tabDeal->setCurrentIndex(deals::PageFinance);
    lm::test::SaveScreenshot(f, QStringLiteral("deals-lease"));
    close();
    f = open(6); // pending, with pick-up payments
    f->show();
    f->tabDeal->setCurrentIndex(deals::PagePickUps);
    lm::test::SaveScreenshot(f, QStringLiteral("deals-pickups"));
    f->tabDeal->setCurrentIndex(deals::PageVehicles);
    f->dbcVehicles->showPopup();
    QCoreApplication::processEvents();
    lm::test::SaveScreenshotWithPopup(f, f->dbcVehicles->view()->window(), QStringLiteral("deals-vehicle-list"));
    f->dbcVehicles->hidePopup();
}

} // namespace

// A save cut short at any write leaves the deal and its commission row as they
// were; a whole save writes both. The child process is killed from inside the
// database at the deal row, the commission row or the commit.
TEST_F(DealEditor, ASaveKilledAtAnyWriteLeavesTheDealAndItsCommissionsWhole)
{
    const auto figures = [&] {
        const lm::QueryResult c =
            sysDb()->query("Select [Gross%1], [NetProfit] From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 6");
        return QStringList{QString::number(stored(6, "SellingPrice").toDouble()),
                           QString::number(c.value(0, "Gross%1").toDouble()),
                           QString::number(c.value(0, "NetProfit").toDouble())}
            .join(u'/');
    };
    const char* const killPoints[] = {"DealInfo", "Commissions", "commit"};
    for (const char* point : killPoints) {
        SCOPED_TRACE(point);
        frmDeals* f = open(6); // opened before the fork: no transaction is held across it
        const QString before = figures();
        const pid_t child = fork();
        if (child == 0) {
            sqlite3* db = f->Data1->database()->handle();
            static const char* table = nullptr;
            table = point;
            if (QLatin1String(point) == QLatin1String("commit")) {
                sqlite3_commit_hook(db, [](void*) { std::raise(SIGKILL); return 0; }, nullptr);
            } else {
                // The commission row is written through the deal's connection, its file attached.
                sqlite3_update_hook(
                    db,
                    [](void*, int, const char*, const char* written, sqlite3_int64) {
                        if (QLatin1String(written) == QLatin1String(table))
                            std::raise(SIGKILL);
                    },
                    nullptr);
            }
            f->txtFI_Sell->setText("17777");
            f->txtGross(0)->setText("33");
            f->SaveDeal();
            _exit(3); // never reached when the kill came
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(figures(), before);
        close();
    }
    frmDeals* f = open(6);
    f->txtFI_Sell->setText("17777");
    f->txtGross(0)->setText("33");
    // The Sales Reps page works the payment and the profits out and keeps
    // them, as closing does, so the close has nothing more to write.
    f->tabDeal->setCurrentIndex(deals::PageSalesReps);
    ASSERT_TRUE(f->SaveDeal());
    const QString shownNet = f->labNGross->text();
    close();
    EXPECT_EQ(figures(), QStringLiteral("17777/33/") + QString::number(lm::Val(shownNet)));
}

// The same save killed at each of its syncs on one workstation and opened
// from another that mounts the folder at another path: the deal and its
// commission row are both as they were or both as saved.
TEST_F(DealEditor, ASaveKilledAtAnySyncIsWholeFromAnotherPath)
{
    const auto figures = [](const QString& folder) {
        const lm::DatabasePtr main = lm::Database::open(QDir(folder).filePath(QStringLiteral("lotmark.mdb")));
        const lm::DatabasePtr sys = lm::Database::open(QDir(folder).filePath(QStringLiteral("lotmark1.mdb")));
        const lm::QueryResult c =
            sys->query("Select [Gross%1], [NetProfit] From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 6");
        return QStringList{main->scalar("Select [SellingPrice] From [DealInfo] Where [Deal_Number] = 6").toString(),
                           c.value(0, "Gross%1").toString(), c.value(0, "NetProfit").toString()}
            .join(u'/');
    };
    // Opening the deal writes its commission row when it has none, a write
    // of its own before the save: done here first, so each run's save is
    // the only write over both files.
    open(6);
    close();
    QTemporaryDir scratch;
    const auto runs = lmtest::KillAtEverySync(lmbas::DataPath, scratch.path(), [this](const QString& folder) {
        lm::UnloadAll();
        lm::Unload<frmInfo>();
        lmbas::DataPath = folder;
        lmbas::MainDBPath = QDir(folder).filePath(QStringLiteral("lotmark.mdb"));
        lmbas::SysDBPath = QDir(folder).filePath(QStringLiteral("lotmark1.mdb"));
        frmDeals* f = open(6);
        f->txtFI_Sell->setText("17777");
        f->txtGross(0)->setText("33");
        if (!f->SaveDeal())
            throw std::runtime_error("not saved");
    }, figures);
    EXPECT_TRUE(lmtest::WholeBeforeOrAfter(runs, figures(lmbas::DataPath)));
    EXPECT_TRUE(runs.back().state.startsWith(QStringLiteral("17777/33/")));
}

// Billing>> works on a locked delivered deal too; without the right the user
// is told and stays; otherwise the editor closes writing its rows, billing
// opens on the deal, and View Deal comes back to it.
TEST_F(DealEditor, BillingOpensOnTheDealAndViewDealComesBackScreenshot)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Billing = 0;
    frmDeals* f = open(1);
    f->LockIt();
    ASSERT_TRUE(f->cmddone(1)->isEnabled());
    prompts.answer(lm::vbOK);
    f->cmddone(1)->click();
    EXPECT_EQ(prompts.last().title, "Access Denied");
    EXPECT_TRUE(lm::IsLoaded<frmDeals>());
    EXPECT_FALSE(lm::IsLoaded<frmBilling>());
    close();

    lmbas::CurrentUser.Billing = 1;
    lmbas::CurrentUser.DealRecords = 1; // View Deal needs the deal right
    f = open(6);
    f->txtComment->setText("BILL IT");
    int shownDeal = -1;
    bool editorGone = false;
    int reopened = -1;
    // Saving pauses with events running, so each step waits for its window to be up.
    const auto whenShown = [](auto isUp, std::function<void()> step) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, isUp, step] {
            if (!isUp())
                return;
            poll->stop();
            poll->deleteLater();
            step();
        });
        poll->start(0);
    };
    whenShown([] { return lm::IsLoaded<frmBilling>() && lm::Form<frmBilling>()->isVisible(); }, [&] {
        editorGone = !lm::IsLoaded<frmDeals>();
        frmBilling* billing = lm::Form<frmBilling>();
        shownDeal = billing->currentDeal();
        lm::test::SaveScreenshot(billing, QStringLiteral("billing-from-deal"));
        whenShown([] { return lm::IsLoaded<frmDeals>() && lm::Form<frmDeals>()->isVisible(); }, [&] {
            reopened = int(lm::Val(lm::Form<frmDeals>()->labDealNum->text()));
            lm::Unload<frmDeals>();
        });
        billing->cmdView->click();
    });
    // A step that never comes must fail the test, not hang it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "a window never came up";
        lm::UnloadAll();
    });
    guard.start(20000);
    f->cmddone(1)->click();
    guard.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editorGone);
    EXPECT_EQ(shownDeal, 6);
    EXPECT_EQ(reopened, 6);
    EXPECT_FALSE(lm::IsLoaded<frmBilling>());
    EXPECT_EQ(stored(6, "Comments").toString(), "BILL IT");
}

// View Deal hands the billing screen over to the editor: a close its checks
// refuse (Esc, then the close box) leaves the editor up and modal with the
// hand-over still waiting under it; after the close that goes through, the
// main menu answers a click. Each step runs after the previous one has gone
// back to the editor's event loop, where an ended wait returns.
TEST_F(DealEditor, ARefusedCloseAfterViewDealKeepsTheEditorModalAndTheMenuAnswers)
{
    QObject steps; // a step left over never outlives the test
    bool returned = false;
    QStringList seen;
    QPointer<frmDeals> editor;
    const auto state = [&] { return lmtest::ModalState(returned, editor); };
    QTimer::singleShot(0, &steps, [&] {
        frmBilling* billing = lm::Form<frmBilling>();
        billing->ShowDeal(6);
        QTimer::singleShot(0, &steps, [&] {
            editor = lm::Form<frmDeals>();
            editor->tabDeal->setCurrentIndex(deals::PageMisc);
            editor->txtGoodTil2->setFocus();
            QTest::keyClicks(editor->txtGoodTil2, "SOON");
            prompts.answer(lm::vbOK);
            QTest::keyClick(editor->txtGoodTil2, Qt::Key_Escape);
            QTimer::singleShot(0, &steps, [&] {
                seen << state();
                prompts.answer(lm::vbOK);
                editor->close();
                QTimer::singleShot(0, &steps, [&] {
                    seen << state();
                    editor->txtGoodTil2->clear();
                    editor->cmddone(0)->click();
                });
            });
        });
        billing->cmdView->click();
    });
    lm::ShowModal<frmBilling>();
    returned = true;
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // a step the wait no longer ran
    EXPECT_EQ(seen, QStringList({"waiting up modal", "waiting up modal"}));
    EXPECT_EQ(prompts.messages(), QStringList(2, "Tag Expiration must be a date (MM/DD/YYYY), or empty."));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lm::IsLoaded<frmDeals>());

    // The menu's Billing button, clicked through its window, opens billing again.
    frmMain* menu = lm::Form<frmMain>();
    menu->show();
    bool opened = false;
    QTimer::singleShot(0, &steps, [&] {
        QWidget* billing = lm::LoadedForm(QStringLiteral("frmBilling"));
        opened = billing && QApplication::activeModalWidget() == billing;
        lm::Unload(billing);
    });
    QPushButton* button = menu->cmdMenu(shell::menu::Billing);
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, button->mapTo(menu, button->rect().center()));
    EXPECT_TRUE(opened);
}

// Price, rate and term typed into a deal, OK, and the deal opened again: what is
// stored is what the screen shows, and both are the figures worked by hand.
// Retail and cash deals:
//   amount financed = price + admin 199.00 + title 14.50 + tax - allowance - cash down
//   payment = A r / (1 - (1 + r)^-48), r = 7.5 % / 12
//   reserve = 100 % x (48 x payment - 48 x payment at the buy rate), rounded once
//   front gross = price - (cost + pack) - (allowance - trade's cost); total = front + reserve
//   commission = Gross% x front + bonus; net profit = total - commissions
// The lease (deal 9, gross cap 24000, money factor 0.0025, 36 months):
//   cap reduction = 2500 down - 450 security deposit = 2050.00
//   net cap = 24000 + 695 setup + 199 admin + 14.50 title + 1862.60 taxes - 2050 = 24721.10
//   residual = 55 % x 31990 MSRP = 17594.50
//   payment = (24721.10 - 17594.50) / 36 + (24721.10 + 17594.50) x 0.0025 = 197.961 + 105.789 = 303.75
//   reserve = 100 % x (36 x 303.75 - 36 x 197.96 at buy rate 0) = 3808.44
//   front = 24000 - (17300 + 300 pack) = 6400.00; rep without a plan: no commission
// The in-house deal (deal 6 given the in-house lender, whose reserve is 0 %):
//   amount financed = 18000 + 199 + 14.50 + 1076.89 taxes - 800 down - 1000 pick-ups = 17490.39
//   payment at 7.5 % for 48 = 422.90; reserve 0.00
//   front = 18000 - (9700 + 125 + 300 pack) = 7875.00; its commission row pays nothing
TEST_F(DealEditor, TypedTermsAreStoredAsShownAndAsWorkedByHandForEveryKindOfDeal)
{
    enum Kind { Retail, Lease, InHouse };
    const struct {
        int deal;
        Kind kind;
        const char* name;
        double financed, payment, reserve, front, total, commission, net;
    } deals[] = {
        // 18000 - 7800 trade - 1000 down + 199 + 14.50 + 769.10 tax; buy rate 3.99; cost 12800 + 300 pack, trade 7800
        {7, Retail, "retail finance with a trade", 10182.60, 246.20, 784.14, 4900.00, 5684.14, 0.00, 5684.14},
        // 18000 + 199 + 14.50 + 1433.30 tax, no lender (buy rate 0); cost 13100 + 300 pack; 25 % of 4600 + 50
        {4, Retail, "cash deal given terms", 19646.80, 475.04, 3155.03, 4600.00, 7755.03, 1200.00, 6555.03},
        {9, Lease, "lease", 24721.10, 303.75, 3808.44, 6400.00, 10208.44, 0.00, 10208.44},
        {6, InHouse, "in-house", 17490.39, 422.90, 0.00, 7875.00, 7875.00, 0.00, 7875.00},
    };
    for (const auto& d : deals) {
        SCOPED_TRACE(d.name);
        const bool lease = d.kind == Lease;
        frmDeals* f = open(d.deal);
        if (lease) {
            f->txtGCap->setText("24000");
            f->txtMFact->setText("0.0025");
            f->txtLTerm->setText("36");
        } else {
            if (d.kind == InHouse)
                choose(f->dbcVendors(0), "IN-HOUSE FINANCE");
            f->txtFI_Sell->setText("18000");
            f->txtFI_APR->setText("7.5");
            f->txtFI_Term->setText("48");
        }
        f->cmddone(0)->click(); // OK works out the figures and closes, writing them
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(lm::IsLoaded<frmDeals>());

        EXPECT_NEAR(stored(d.deal, "Payment").toDouble(), d.payment, 0.001);
        EXPECT_NEAR(stored(d.deal, "Reserve").toDouble(), d.reserve, 0.001);
        EXPECT_NEAR(sysDb()->scalar("Select [NetProfit] From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = ?", {d.deal}).toDouble(),
                    d.net, 0.001);
        if (lease) {
            EXPECT_NEAR(stored(d.deal, "ResidualValue").toDouble(), 17594.50, 0.001);
        }
        if (d.kind == InHouse) {
            EXPECT_EQ(stored(d.deal, "Bank_ID").toInt(), 20);
        }

        f = open(d.deal);
        EXPECT_EQ(f->ImgInHouse->isVisibleTo(f), d.kind == InHouse);
        EXPECT_NEAR(lm::Val(lease ? f->labNetCap->text() : f->txtAmtFin->text()), d.financed, 0.001);
        EXPECT_NEAR(lm::Val(lease ? f->txtLPament->text() : f->txtFI_MonthlyPayment->text()), d.payment, 0.001);
        f->tabDeal->setCurrentIndex(deals::PageSalesReps);
        EXPECT_NEAR(lm::Val(f->labFin->text()), d.reserve, 0.001);
        EXPECT_NEAR(lm::Val(f->labFGross->text()), d.front, 0.001);
        EXPECT_NEAR(lm::Val(f->labTGross->text()), d.total, 0.001);
        EXPECT_NEAR(lm::Val(f->labComm(0)->text()), d.commission, 0.001);
        EXPECT_NEAR(lm::Val(f->labNGross->text()), d.net, 0.001);
        close();
        // opened and closed untouched: the files hold the same figures
        EXPECT_NEAR(stored(d.deal, "Reserve").toDouble(), d.reserve, 0.001);
    }
}
