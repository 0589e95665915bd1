// The deal editor's buyer, vehicle and vendor slots on the sample company:
// what a choice fills in and keeps, the vehicle list while it is down, two
// trade-ins with their payoffs, and what each vendor link presets.
#include "screens_env.h"

#include "core/info.h"
#include "deals/deal_links.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QScrollBar>
#include <QTableView>
#include <QTabWidget>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DealSlots : public dealtest::ScreenEnv {
protected:
    frmDeals* open(int deal)
    {
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QString::number(deal));
        return f;
    }
    // Shown and active, on the page, so the focus moves as a user sees it.
    frmDeals* shown(int deal, int page)
    {
        frmDeals* f = open(deal);
        f->show();
        QApplication::setActiveWindow(f);
        f->tabDeal->setCurrentIndex(page);
        return f;
    }
    void reopen(int deal)
    {
        lm::Unload<frmDeals>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        open(deal);
    }
    static void choose(QComboBox* combo, const QString& text)
    {
        // A long list is read as the user scrolls down to the name.
        int i = combo->findText(text);
        while (i < 0 && combo->model()->canFetchMore({})) {
            combo->model()->fetchMore({});
            i = combo->findText(text);
        }
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // The control that has the focus; an editable combo's own line edit stands for the combo.
    static QString focused(QWidget* form)
    {
        QWidget* w = form->focusWidget();
        if (w && w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()))
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }
    static QStringList items(QComboBox* combo)
    {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    }
    static void leave(QWidget* w)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
    // A click as the user makes it: the mouse on the tab's label, or on the combo's arrow.
    static void clickTab(QTabWidget* tabs, int page)
    {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
        QCoreApplication::processEvents();
    }
    static void clickArrow(QComboBox* combo)
    {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.subControls = QStyle::SC_All;
        const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
        QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.center());
        QCoreApplication::processEvents();
    }
    static void clearText(QComboBox* combo)
    {
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    }
    QVariant stored(int deal, const QString& field)
    {
        return mainDb()->scalar(QStringLiteral("Select [%1] From [DealInfo] Where [Deal_Number] = ?").arg(field),
                                {deal});
    }
};

TEST_F(DealSlots, ChoosingABuyerFillsTheSlotAndClearingItLeavesNone)
{
    frmDeals* f = open(6);
    choose(f->dbcBuyers(1), "BAKER, MARIA");
    EXPECT_EQ(f->labBID(1)->text(), "2");
    EXPECT_EQ(f->labAddress(1)->text(), "237 Oak Ave, Springfield, MO 65807");
    EXPECT_TRUE(f->labPhones(1)->text().contains("(417) 555-0201")) << f->labPhones(1)->text().toStdString();
    EXPECT_TRUE(f->labPhones(1)->text().contains("(417) 555-0301")) << f->labPhones(1)->text().toStdString();

    // The buyer's slot names the deal in the header.
    choose(f->dbcBuyers(0), "ANDERSON, JAMES");
    EXPECT_EQ(f->labLName->text(), "ANDERSON");
    EXPECT_EQ(f->labAddress(0)->text(), "100 Maple St, Springfield, MO 65804");

    clearText(f->dbcBuyers(1));
    EXPECT_EQ(f->labBID(1)->text(), "0");
    EXPECT_EQ(f->dbcBuyers(1)->currentText(), "NONE");
    EXPECT_TRUE(f->labAddress(1)->text().isEmpty());
    EXPECT_TRUE(f->labPhones(1)->text().isEmpty());

    ASSERT_TRUE(f->SaveDeal());
    EXPECT_EQ(stored(6, "Buyer_ID").toInt(), 1);
    EXPECT_EQ(stored(6, "CoBuyer_ID").toInt(), 0);
    EXPECT_EQ(stored(6, "Buyer_LName").toString(), "ANDERSON");
}

TEST_F(DealSlots, ABuyerComboTakesKeysOnlyWhileItsListIsDown)
{
    frmDeals* f = open(6);
    lm::DataCombo* combo = f->dbcBuyers(1);
    QTest::keyClick(combo, Qt::Key_B);
    EXPECT_EQ(combo->currentText(), "NONE");
    EXPECT_FALSE(f->ListOpen);

    combo->showPopup();
    EXPECT_TRUE(f->ListOpen);
    EXPECT_EQ(combo->lineEdit()->selectedText(), "NONE"); // typing replaces the whole text
    combo->hidePopup();
    EXPECT_FALSE(f->ListOpen);
}

TEST_F(DealSlots, TheVehicleListHoldsTheInStockVehiclesOnlyWhileItIsDown)
{
    frmDeals* f = open(6);
    EXPECT_EQ(items(f->dbcVehicles), QStringList{"1006"});

    f->dbcVehicles->showPopup();
    const QStringList inStock = items(f->dbcVehicles);
    EXPECT_TRUE(inStock.contains("1009"));
    EXPECT_FALSE(inStock.contains("1001")) << "a delivered vehicle";
    EXPECT_FALSE(inStock.contains("1032")) << "an incoming trade";
    EXPECT_EQ(f->dbcVehicles->currentText(), "1006");
    // The open list is fitted to its new rows and keeps them.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->dbcVehicles->view()->isVisible());
    EXPECT_EQ(items(f->dbcVehicles), inStock);

    f->dbcVehicles->hidePopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(items(f->dbcVehicles), QStringList{"1006"});
}

// Each list drops down as a headed table of the columns that tell two Bakers
// or two silver sedans apart, each column wide enough for what it shows, the
// whole table in view; a row clicked anywhere fills the box with its one
// column, and the deal keeps the row's id.
TEST_F(DealSlots, EachListDropsDownWithItsColumnsHeadedAndWideEnoughToRead)
{
    frmDeals* f = shown(6, deals::PageBuyers);
    const struct {
        int page;
        lm::DataCombo* combo;
        QStringList headers;
        QStringList row; // the chosen row as the list shows it
        int shownColumn;
        const char* field;
        const char* stored;
    } cases[] = {
        {deals::PageBuyers, f->dbcBuyers(1), {"Cust ID#", "Customer", "Address", "City", "State", "ZipCode"},
         {"2", "BAKER, MARIA", "237 Oak Ave", "Springfield", "MO", "65807"}, 1, "CoBuyer_ID", "2"},
        {deals::PageVehicles, f->dbcVehicles, {"Stock#", "Year", "Make", "Model", "VIN"},
         {"1009", "2017", "VOLKSWAGEN", "JETTA", "3VWC57BU1HM865797"}, 0, "Stock#", "1009"},
        {deals::PageVendors, f->dbcVendors(0), {"ID#", "Name", "Phone"},
         {"4", "HEARTLAND CREDIT UNION", "(417) 555-0404"}, 1, "Bank_ID", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers.join(u' ').toStdString());
        f->tabDeal->setCurrentIndex(c.page);
        c.combo->setFocus();
        c.combo->showPopup();
        QCoreApplication::processEvents();
        auto* table = qobject_cast<QTableView*>(c.combo->view());
        ASSERT_TRUE(table);
        ASSERT_TRUE(table->isVisible());
        QAbstractItemModel* list = table->model();
        EXPECT_FALSE(table->horizontalHeader()->isHidden());
        QStringList headers;
        for (int col = 0; col < list->columnCount(); ++col)
            headers << list->headerData(col, Qt::Horizontal).toString();
        EXPECT_EQ(headers, c.headers);
        // The row, read as far as the list goes.
        int row = -1;
        for (;;) {
            for (int r = 0; r < list->rowCount() && row < 0; ++r)
                if (list->index(r, c.shownColumn).data().toString() == c.row.at(c.shownColumn))
                    row = r;
            if (row >= 0 || !list->canFetchMore({}))
                break;
            list->fetchMore({});
        }
        ASSERT_GE(row, 0);
        for (int col = 0; col < c.row.size(); ++col) {
            EXPECT_EQ(list->index(row, col).data().toString(), c.row.at(col)) << col;
            const int needed = table->fontMetrics().horizontalAdvance(c.row.at(col)) + 8;
            EXPECT_GE(table->columnWidth(col), needed) << c.headers.at(col).toStdString();
            EXPECT_GE(table->columnWidth(col), table->fontMetrics().horizontalAdvance(c.headers.at(col)) + 8);
        }
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "the whole table is in view";
        table->scrollTo(list->index(row, 0));
        const QRect cell = table->visualRect(list->index(row, int(c.row.size()) - 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
        EXPECT_FALSE(table->isVisible());
        EXPECT_EQ(c.combo->currentText(), c.row.at(c.shownColumn));
    }
    f->cmddone(0)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& c : cases)
        EXPECT_EQ(stored(6, c.field).toString(), c.stored) << c.field;
}

// Typing into a headed list while it is down finds the row by the column the
// box shows (not by the first), with no choice yet and wherever the mouse left
// the current cell; Enter takes the row found. A buyer list longer than its
// first page opens at the deal's own buyer.
TEST_F(DealSlots, AnOpenListFindsTypedTextInItsShownColumnAndOpensAtTheChoice)
{
    // Customers enough that every buyer of the sample is past the list's first page.
    mainDb()->execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO [Customers] ([Co_Link], [Last/CoName], [FirstName]) SELECT 0, 'AAFILL' || printf('%03d', i), 'X' FROM n"));
    frmDeals* f = shown(6, deals::PageBuyers);
    lm::DataCombo* buyer = f->dbcBuyers(0);
    ASSERT_EQ(buyer->currentText(), "GARCIA, WILLIAM");
    buyer->setFocus();
    buyer->showPopup();
    QCoreApplication::processEvents();
    auto* list = qobject_cast<QTableView*>(buyer->view());
    ASSERT_TRUE(list && list->isVisible());
    EXPECT_EQ(list->currentIndex().siblingAtColumn(1).data().toString(), "GARCIA, WILLIAM");
    EXPECT_EQ(list->currentIndex().siblingAtColumn(0).data().toString(), "7");
    EXPECT_EQ(list->currentIndex().siblingAtColumn(2).data().toString(), "922 Battlefield Rd");
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex()))) << "scrolled to";
    buyer->hidePopup();

    const struct {
        int page;
        lm::DataCombo* combo;
        int shownColumn;
        int mouseColumn; // the column of the cell the mouse rests on; -1 none
        const char* typed;
        const char* found;
    } cases[] = {
        {deals::PageBuyers, f->dbcBuyers(1), 1, -1, "PARKER", "PARKER, SARAH"},
        {deals::PageBuyers, f->dbcBuyers(2), 1, 3, "QUI", "QUINN, CHARLES"},
        {deals::PageBuyers, f->dbcBuyers(0), 1, 0, "REYES", "REYES, KAREN"},
        {deals::PageVehicles, f->dbcVehicles, 0, 2, "1009", "1009"},
        {deals::PageVendors, f->dbcVendors(1), 1, -1, "LIB", "LIBERTY AUTO FINANCE"},
        {deals::PageVendors, f->dbcVendors(0), 1, 2, "HEART", "HEARTLAND CREDIT UNION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        f->tabDeal->setCurrentIndex(c.page);
        c.combo->setFocus();
        c.combo->showPopup();
        QCoreApplication::processEvents();
        auto* table = qobject_cast<QTableView*>(c.combo->view());
        ASSERT_TRUE(table && table->isVisible());
        if (c.mouseColumn >= 0) {
            // As the list does when the mouse moves over a cell.
            const QModelIndex at = table->currentIndex();
            table->setCurrentIndex(at.isValid() ? at.siblingAtColumn(c.mouseColumn)
                                                : table->model()->index(0, c.mouseColumn));
        }
        QTest::keyClicks(table, QString::fromLatin1(c.typed));
        EXPECT_EQ(table->currentIndex().siblingAtColumn(c.shownColumn).data().toString(), c.found);
        QTest::keyClick(table, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_FALSE(table->isVisible());
        EXPECT_EQ(c.combo->currentText(), c.found);
    }
}

TEST_F(DealSlots, ChoosingTheVehicleFillsItsDetailsAndOffersItsPriceOnlyToAnEmptyPrice)
{
    frmDeals* f = shown(6, deals::PageVehicles);
    f->txtFI_Sell->setText("0");
    f->GetPayment();
    const double financedWithoutPrice = lm::Val(f->txtAmtFin->text());
    f->dbcVehicles->showPopup();
    prompts.clear();
    choose(f->dbcVehicles, "1009");
    f->dbcVehicles->hidePopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->labStk->text(), "1009");
    // the amount financed takes the offered price at once, one for one
    EXPECT_NEAR(lm::Val(f->txtAmtFin->text()), financedWithoutPrice + 11395, 0.001);
    EXPECT_EQ(f->labYear(0)->text(), "2017");
    EXPECT_EQ(f->labMake(0)->text(), "VOLKSWAGEN");
    EXPECT_EQ(f->labModel(0)->text(), "JETTA");
    EXPECT_EQ(lm::Val(f->txtFI_Sell->text()), 11395);
    EXPECT_EQ(f->panRemind->text(), "Don't forget to update the mileage!");
    EXPECT_EQ(focused(f), "txtMiles(0)");

    // A price already entered stays.
    f->txtFI_Sell->setText("15000");
    f->dbcVehicles->showPopup();
    choose(f->dbcVehicles, "1010");
    f->dbcVehicles->hidePopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->labMake(0)->text(), "CHEVROLET");
    EXPECT_EQ(lm::Val(f->txtFI_Sell->text()), 15000);

    // Leaving the combo keeps the vehicle with the deal, and leaving the
    // miles box writes its miles to the vehicle.
    leave(f->dbcVehicles);
    EXPECT_EQ(stored(6, "Stock#").toString(), "1010");
    EXPECT_EQ(f->dbcVehicles->BoundText().toString(), "1010");
    f->txtMiles(0)->setText("45120");
    leave(f->txtMiles(0));
    EXPECT_EQ(mainDb()->scalar("Select [Miles] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1010'").toInt(),
              45120);
}

// A pick hands the focus to the box it fills, saves, pauses and writes its
// figures: the box ends on its figure selected, so what is typed next
// replaces it and is what the files keep.
TEST_F(DealSlots, ABoxAPickHandsTheFocusToTakesAFigureTypedOverIt)
{
    mainDb()->execute("Update [Inventory] Set [Miles] = 112000 Where [Co_Link] = 0 And [StkNum] = '1009'");
    mainDb()->execute("Update [DealInfo] Set [BuyRate] = 4.9, [Bank_ID] = 0 Where [Deal_Number] = 6");
    mainDb()->execute("Insert Into [Vendors] ([Vend_ID], [Co_Link], [VendType], [Name], [Active], [InsLife], [InsAH]) "
                      "Values (30, 0, 1, 'OZARK CREDIT LIFE', -1, 40, 35)");
    const struct {
        const char* pick;
        int page;
        int vendorPage; // -1: not on the vendor pages
        QComboBox* (*combo)(frmDeals*);
        const char* typedInList;
        int messages; // told on the way (a broker without rates)
        const char* landing;
        const char* shown; // the figure the box ends on, selected
        const char* typed;
        const char* storedSql;
        double stored;
    } picks[] = {
        {"vehicle", deals::PageVehicles, -1, [](frmDeals* f) -> QComboBox* { return f->dbcVehicles; }, "1009", 0,
         "txtMiles(0)", "112000", "112050",
         "Select [Miles] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1009'", 112050},
        {"lender", deals::PageVendors, deals::kLienholderSlot,
         [](frmDeals* f) -> QComboBox* { return f->dbcVendors(deals::kLienholderSlot); }, "HEART", 0, "txtBuyRate",
         "4.9", "6", "Select [BuyRate] From [DealInfo] Where [Deal_Number] = 6", 6},
        {"LA&H broker", deals::PageVendors, deals::kBrokerSlot,
         [](frmDeals* f) -> QComboBox* { return f->dbcVendors(deals::kBrokerSlot); }, "OZARK", 1, "txtLife", "40", "35",
         "Select [LifeComm%] From [DealInfo] Where [Deal_Number] = 6", 35},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.pick);
        frmDeals* f = shown(6, p.page);
        if (p.vendorPage >= 0)
            f->tabVend->setCurrentIndex(p.vendorPage);
        QComboBox* combo = p.combo(f);
        combo->setFocus(Qt::TabFocusReason);
        combo->showPopup();
        QCoreApplication::processEvents();
        auto* list = qobject_cast<QTableView*>(combo->view());
        ASSERT_TRUE(list && list->isVisible());
        for (int i = 0; i < p.messages; ++i)
            prompts.answer(lm::vbOK);
        QTest::keyClicks(list, QString::fromLatin1(p.typedInList));
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::processEvents(); // the save, its pause and what comes after
        ASSERT_EQ(focused(f), p.landing);
        auto* box = f->findChild<QLineEdit*>(QString::fromLatin1(p.landing));
        EXPECT_EQ(box->text(), p.shown);
        EXPECT_EQ(box->selectedText(), p.shown);
        QTest::keyClicks(box, QString::fromLatin1(p.typed));
        EXPECT_EQ(box->text(), p.typed);
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_TRUE(f->SaveDeal());
        EXPECT_DOUBLE_EQ(mainDb()->scalar(QString::fromLatin1(p.storedSql)).toDouble(), p.stored);
        reopen(6);
    }
}

// A deal without a vehicle: the box reads "NONE", and a stock number typed
// into it replaces that text instead of being appended to it.
TEST_F(DealSlots, AStockNumberTypedOverNoneReplacesIt)
{
    mainDb()->execute("Update [DealInfo] Set [Stock#] = '0', [SellingPrice] = 0 Where [Deal_Number] = 6");
    frmDeals* f = shown(6, deals::PageVehicles);
    EXPECT_EQ(f->dbcVehicles->currentText(), "NONE");
    f->dbcVehicles->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents(); // the text is selected once the box has the focus
    QTest::keyClicks(f->dbcVehicles->lineEdit(), "1009");
    EXPECT_EQ(f->dbcVehicles->currentText(), "1009");
    EXPECT_EQ(f->labMake(0)->text(), "VOLKSWAGEN");
    f->txtMiles(0)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(6, "Stock#").toString(), "1009");
    EXPECT_EQ(stored(6, "SellingPrice").toDouble(), 11395);
}

// A new deal has no vehicle ("0"). Leaving its vehicle box without a choice,
// by a real focus change, keeps "0" in the file; a typed number is kept as typed.
TEST_F(DealSlots, LeavingTheVehicleBoxWithoutAChoiceKeepsTheDealWithoutAVehicle)
{
    struct Case {
        const char* how;
        bool arrowFirst;     // the arrow clicked once, the list closed with Esc, then another tab
        const char* typed;   // nullptr: nothing typed
        const char* stored;  // Stock# in the file after leaving, and after a reopen
        const char* shown;   // the box after a reopen
    };
    const Case cases[] = {
        {"another tab clicked", false, nullptr, "0", "NONE"},
        {"the arrow clicked, then another tab", true, nullptr, "0", "NONE"},
        {"the text cleared", false, "", "0", "NONE"},
        {"a stock number typed", false, "1009", "1009", "1009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        mainDb()->execute("Update [DealInfo] Set [Stock#] = '0', [SellingPrice] = 0 Where [Deal_Number] = 6");
        frmDeals* f = shown(6, deals::PageVehicles);
        ASSERT_EQ(f->dbcVehicles->currentText(), "NONE");
        QTest::mouseClick(f->dbcVehicles->lineEdit(), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(focused(f), "dbcVehicles");
        if (c.arrowFirst) {
            clickArrow(f->dbcVehicles);
            EXPECT_EQ(stored(6, "Stock#").toString(), "0") << "the list opening is not a leaving";
            QTest::keyClick(f->dbcVehicles->view(), Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        if (c.typed) {
            f->dbcVehicles->lineEdit()->selectAll();
            if (*c.typed)
                QTest::keyClicks(f->dbcVehicles->lineEdit(), c.typed);
            else
                QTest::keyClick(f->dbcVehicles->lineEdit(), Qt::Key_Backspace);
        }
        clickTab(f->tabDeal, deals::PageMisc);
        EXPECT_NE(focused(f), "dbcVehicles");
        EXPECT_EQ(stored(6, "Stock#").toString(), c.stored);
        EXPECT_EQ(f->labStk->text(), c.stored);
        reopen(6);
        f = lm::Form<frmDeals>();
        EXPECT_EQ(f->labStk->text(), c.stored);
        EXPECT_EQ(f->dbcVehicles->currentText(), c.shown);
        lm::Unload<frmDeals>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Whatever the file holds for no vehicle, the deal is not delivered from its status box.
TEST_F(DealSlots, ADealWithoutAVehicleIsNotDeliveredFromTheEditor)
{
    for (const char* none : {"0", "NONE", ""}) {
        SCOPED_TRACE(none);
        mainDb()->execute("Update [DealInfo] Set [Stock#] = ?, [Pending] = -1 Where [Deal_Number] = 6", {none});
        frmDeals* f = open(6);
        prompts.answer(lm::vbYes).answer(lm::vbOK);
        choose(f->cboStatus, "Delivered");
        EXPECT_EQ(prompts.last().text, "The Status Of This Deal Cannot Be Changed Until You Link The Vehicle That "
                                       "You Are Selling To It!");
        EXPECT_EQ(stored(6, "Pending").toInt(), -1);
        EXPECT_EQ(f->cboStatus->currentText(), "Pending");
        lm::Unload<frmDeals>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The first click on the arrow of a new deal's vehicle box lists the vehicles
// in stock, and the box is still the one with the focus.
TEST_F(DealSlots, TheFirstClickOnTheVehicleArrowListsTheVehiclesInStock)
{
    mainDb()->execute("Update [DealInfo] Set [Stock#] = '0' Where [Deal_Number] = 6");
    frmDeals* f = shown(6, deals::PageVehicles);
    clickArrow(f->dbcVehicles);
    ASSERT_TRUE(f->dbcVehicles->view()->isVisible());
    const QStringList listed = items(f->dbcVehicles);
    EXPECT_TRUE(listed.contains("1009")) << listed.join(',').toStdString();
    EXPECT_FALSE(listed.contains("1001")) << "a delivered vehicle";
    EXPECT_EQ(stored(6, "Stock#").toString(), "0");
    EXPECT_EQ(focused(f), "dbcVehicles");
    f->dbcVehicles->hidePopup();
}

TEST_F(DealSlots, AKeyTypedOnAPendingDealLimitsTheNextLookUpToVehiclesInStock)
{
    const struct {
        int deal;
        bool inStockOnly;
    } cases[] = {{6, true}, {8, false}};
    for (const auto& c : cases) {
        frmDeals* f = open(c.deal);
        QTest::keyClick(f->dbcVehicles, Qt::Key_1);
        EXPECT_EQ(f->InStockOnly, c.inStockOnly) << c.deal;
        // A delivered vehicle does not count while the flag is set.
        f->labStk->setText("1001");
        EXPECT_EQ(f->labMake(0)->text().isEmpty(), c.inStockOnly) << c.deal;
        leave(f->dbcVehicles);
        EXPECT_FALSE(f->InStockOnly);
        lm::Unload<frmDeals>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DealSlots, TwoTradeInsWithTheirPayoffsAreKeptAndShown)
{
    mainDb()->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [InventType], [Year], [Make], [Model], [VIN], "
                      "[Miles]) Values (0, 'T2', 0, 2012, 'DODGE', 'CARAVAN', '2C4RDGBG0CR000001', 143000)");
    frmDeals* f = open(7);
    EXPECT_EQ(f->labStkTrade(1)->text(), "1032");
    EXPECT_EQ(f->labMake(1)->text(), "TOYOTA");
    EXPECT_EQ(f->labModel(1)->text(), "RAV4");

    const QString price = f->txtFI_Sell->text();
    f->labStkTrade(2)->setText("T2");
    EXPECT_EQ(f->labMake(2)->text(), "DODGE");
    EXPECT_EQ(f->labVIN(2)->text(), "2C4RDGBG0CR000001");
    EXPECT_EQ(f->txtMiles(2)->text(), "143000");
    EXPECT_EQ(f->txtFI_Sell->text(), price) << "a trade never sets the price";

    f->txtFI_Allow->setText("9000");
    f->txtPO1->setText("2500");
    f->txtPO2->setText("1200.50");
    ASSERT_TRUE(f->SaveDeal());
    EXPECT_EQ(stored(7, "Stock#T2").toString(), "T2");
    EXPECT_EQ(stored(7, "PayOff1").toDouble(), 2500);
    EXPECT_EQ(stored(7, "PayOff2").toDouble(), 1200.5);

    reopen(7);
    f = lm::Form<frmDeals>();
    EXPECT_EQ(f->labModel(1)->text(), "RAV4");
    EXPECT_EQ(f->labModel(2)->text(), "CARAVAN");
    EXPECT_EQ(lm::Val(f->labNetTrd->text()), 9000 - 2500 - 1200.5);
}

TEST_F(DealSlots, EachVendorSlotListsItsKindsAndChoosingOnePresetsItsDetails)
{
    frmDeals* f = shown(6, deals::PageVendors);
    f->txtVSI(0)->setText("99");
    const struct {
        int slot;
        const char* vendor;
        const char* notListed;
        const char* focus;
        const char* reminder;
    } links[] = {
        {0, "IN-HOUSE FINANCE", "SHOW-ME VEHICLE SERVICE CONTRACTS", "txtBuyRate", "Enter your buy rate and reserve%!"},
        {1, "HEARTLAND CREDIT UNION", "GAP PROTECTION GROUP", "txtPO1", "Enter any payoff information!"},
        {2, "OAK STREET INSURANCE AGENCY", "FIRST COMMUNITY BANK", "txtVerified2", "Enter the insurance policy number!"},
        {3, "GAP PROTECTION GROUP", "OAK STREET INSURANCE AGENCY", "txtFGapC", "Enter the GAP insurance cost!"},
        {4, "MIDWEST POWERTRAIN WARRANTY", "DOWNTOWN AUTO PARTS", "txtWarrCost",
         "Enter any additional warranty details!"},
        {5, "DEALERS CREDIT LIFE & DISABILITY", "IN-HOUSE FINANCE", "txtLife", "Are the commission percentages correct?"},
    };
    for (const auto& s : links) {
        SCOPED_TRACE(s.slot);
        lm::DataCombo* combo = f->dbcVendors(s.slot);
        EXPECT_FALSE(items(combo).contains(s.notListed));
        // Setting the slot's option shows its details and puts the focus in its combo.
        f->optVendor(s.slot)->setChecked(true);
        EXPECT_EQ(f->tabVend->currentIndex(), s.slot);
        EXPECT_EQ(focused(f), combo->objectName());
        if (s.slot == deals::kBrokerSlot)
            prompts.answer(lm::vbOK); // the sample broker has no rates yet
        choose(combo, s.vendor);
        EXPECT_EQ(f->panRemind->text(), s.reminder);
        EXPECT_EQ(focused(f), s.focus);
    }
    // Both lender kinds serve the lienholder and the payoffs.
    for (int slot : {0, 1}) {
        EXPECT_TRUE(items(f->dbcVendors(slot)).contains("IN-HOUSE FINANCE"));
        EXPECT_TRUE(items(f->dbcVendors(slot)).contains("FIRST COMMUNITY BANK"));
    }
    // The lender's and the broker's defaults, and every link, were kept.
    EXPECT_EQ(f->txtVSI(0)->text().toDouble(), 0);
    EXPECT_EQ(f->txtLife->text().toDouble(), 40);
    EXPECT_EQ(f->txtAH->text().toDouble(), 40);
    EXPECT_EQ(stored(6, "Bank_ID").toInt(), 20);
    EXPECT_EQ(stored(6, "Trade1Lien_ID").toInt(), 4);
    EXPECT_EQ(stored(6, "Trade2Lien_ID").toInt(), 10);
    EXPECT_EQ(stored(6, "VendOthr_ID").toInt(), 11);
    EXPECT_EQ(stored(6, "Warranty_ID").toInt(), 6);
    EXPECT_EQ(stored(6, "LAH_ID").toInt(), 3);
}

TEST_F(DealSlots, AnEmptyVendorOrMemoLinkReadsNoneOnceItsTextIsCleared)
{
    frmDeals* f = open(6);
    for (lm::DataCombo* combo : {f->dbcVendors(3), f->dbcMemo}) {
        combo->showPopup();
        combo->lineEdit()->setText("X");
        combo->hidePopup();
        clearText(combo);
        EXPECT_EQ(combo->currentText(), "NONE") << combo->objectName().toStdString();
    }
}

TEST_F(DealSlots, TheKeptInventoryOrderIsUsedOnlyWhenItNamesVehicleFields)
{
    const lm::DatabasePtr db = mainDb();
    lm::Database& main = *db;
    const struct {
        const char* setting;
        const char* order;
    } cases[] = {
        {" Order By [StkNum] Desc", " ORDER BY [STKNUM] DESC"},
        {" Order By [Year] Asc, [Make] Desc", " ORDER BY [YEAR] ASC, [MAKE] DESC"},
        {" Order By [StkNum]; Delete From [Inventory]", " ORDER BY [STKDATE] ASC"},
        {" Order By [Password] Asc", " ORDER BY [STKDATE] ASC"},
        {"", " ORDER BY [STKDATE] ASC"},
    };
    for (const auto& c : cases) {
        const deals::VehicleQuery q = deals::InStockVehicles(main, 0, c.setting);
        EXPECT_TRUE(q.sql.toUpper().endsWith(c.order)) << c.setting << " -> " << q.sql.toStdString();
        EXPECT_EQ(q.params, QVariantList{0});
        EXPECT_NO_THROW(main.query(q.sql, q.params)) << c.setting;
    }
    lm::SaveSetting(lmbas::AppName, "Inventory", "Sorting", " Order By [StkNum] Desc");
    frmDeals* f = open(6);
    f->dbcVehicles->showPopup();
    EXPECT_EQ(f->dbcVehicles->itemText(0), "1031");
}

} // namespace

namespace {

// A click in the middle of a box, as a hand makes it.
void clickInto(QLineEdit* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    QCoreApplication::processEvents();
}

} // namespace

// A money box shows its 0.00 to be typed over however the focus came in:
// put there by the lender's pick, by Tab or by a click.
TEST_F(DealSlots, AnAmountTypedIntoAMoneyBoxReplacesTheZeroItShows)
{
    frmDeals* f = shown(6, deals::PageVendors);
    f->optVendor(1)->setChecked(true);
    choose(f->dbcVendors(1), "HEARTLAND CREDIT UNION");
    ASSERT_EQ(focused(f), "txtPO1");
    EXPECT_EQ(f->txtPO1->text(), "0.00");
    QTest::keyClicks(f->txtPO1, "1200");
    EXPECT_EQ(f->txtPO1->text(), "1200");

    f->tabDeal->setCurrentIndex(deals::PageFinance);
    f->txtFI_Allow->setText("0.00");
    f->txtFI_COD->setText("0.00");
    clickInto(f->txtFI_Allow);
    QTest::keyClicks(f->txtFI_Allow, "2500");
    f->txtFI_COD->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f->txtFI_COD, "300");
    clickInto(f->txtFI_APR);
    QTest::keyClicks(f->txtFI_APR, "7.5");
    ASSERT_TRUE(f->SaveDeal());
    EXPECT_EQ(stored(6, "PayOff1").toDouble(), 1200);
    EXPECT_EQ(stored(6, "Allowance").toDouble(), 2500);
    EXPECT_EQ(stored(6, "COD").toDouble(), 300);
    EXPECT_EQ(stored(6, "APR").toDouble(), 7.5);
}
