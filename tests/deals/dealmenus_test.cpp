// The deal editor's option menus on the sample company: the entries each
// slot offers, adds and edits through the record editors (driven the moment
// they show), removing links, trade deletes, DMV control numbers, new stock
// numbers and the fee captions.
#include "screens_env.h"
#include "otherworkstation.h"
#include "whileasked.h"

#include "core/info.h"
#include "deals/deal_links.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "deals/quote.h"
#include "inventory/invedit.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_inv.h"
#include "records/e_vnd.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using records::frmE_Cust;
using records::frmE_Inv;
using records::frmE_Vnd;

namespace {

// Fixture for the deal editor's option menus, built on the screen test environment. Tests queue
// their answers on prompts before the action that asks, and read back what was shown through
// prompts.shown() and prompts.last().
class DealMenus : public dealtest::ScreenEnv {
protected:
    // Gets the deal editor form and loads the deal whose number is given. The number is passed as
    // text because Set_CurrentDeal takes a string.
    frmDeals* open(int deal)
    {
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QString::number(deal));
        return f;
    }
    // The step runs once the editor about to be shown is up.
    static void whenModal(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }
    // Stands in for a user choosing a menu entry. It checks that the popup is up and hides it, as
    // a real pick would. The ASSERT returns from this helper before a disabled entry is triggered.
    // After the trigger it flushes deferred deletes, so an editor closed during the action is gone
    // before any IsLoaded check. Any whenModal step must be queued before this call, because the
    // trigger blocks inside the editor's modal loop.
    static void pick(QMenu* menu, QAction* action)
    {
        EXPECT_TRUE(menu->isVisible()) << menu->objectName().toStdString();
        menu->hide();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reads one column of the deal's DealInfo row in the main database. The column name is spliced
    // into the query inside brackets, and the deal number is bound as a parameter. A test can use
    // this to see whether an action wrote the row at once or only after SaveDeal.
    QVariant stored(int deal, const QString& field)
    {
        return mainDb()->scalar(QStringLiteral("Select [%1] From [DealInfo] Where [Deal_Number] = ?").arg(field),
                                {deal});
    }
    // Control number kept for a stock number in the system database's DMVRecord table, limited to
    // Co_ID 0. When there is no row, the invalid QVariant turns into an empty string.
    QString controlNumber(const QString& stock)
    {
        return sysDb()
            ->scalar("Select [Control #] From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = ?", {stock})
            .toString();
    }
};

// Deal 6 has a buyer but no co-buyer. Adding a co-buyer fills the slot, editing the buyer shows
// the new address, and removing the co-buyer clears the slot and saves a zero id.
TEST_F(DealMenus, BuyersAreAddedEditedAndRemovedThroughTheCustomerEditor)
{
    // Deal 6 is used, whose co-buyer slot (1) starts empty.
    frmDeals* f = open(6);
    // Each buyer button records its slot in lmbas::MenuSlot. The menu's entries act on that slot,
    // so Edit and Remove are off while the slot is empty.
    f->cmdBuyer(1)->click();
    EXPECT_EQ(lmbas::MenuSlot, 1);
    EXPECT_FALSE(f->mnuEditBuyer->isEnabled());
    EXPECT_FALSE(f->mnuRemoveBuyer->isEnabled());

    // A co-buyer of a deal with a buyer may take the buyer's address.
    bool copyOffered = false;
    // This step runs inside the customer editor's modal loop. It notes whether Copy is offered,
    // fills the name and address, and confirms with cmdDone(0).
    whenModal([&] {
        frmE_Cust* e = lm::Form<frmE_Cust>();
        copyOffered = e->cmdCopy->isVisible();
        EXPECT_EQ(e->windowTitle(), "Add New Customer Record");
        e->Text(0)->setText("NEWMAN");
        e->Text(1)->setText("ALICE");
        e->Text(3)->setText("9 Elm St");
        e->txtCity->setText("Nixa");
        e->txtState->setText("MO");
        e->cboZip->setEditText("65714");
        e->cmdDone(0)->click();
    });
    pick(f->mnuBuyers, f->mnuAddBuyer);
    EXPECT_TRUE(copyOffered);
    // The new customer is found by the last name typed in the editor. Its id must then appear in
    // the slot's hidden id label.
    const qlonglong id = mainDb()->scalar("Select [Cust_ID] From [Customers] Where [Last/CoName] = 'NEWMAN'").toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(f->labBID(1)->text(), QString::number(id));
    EXPECT_EQ(f->dbcBuyers(1)->currentText(), "NEWMAN, ALICE");
    // The address label joins street, city and state with commas and puts the zip after the state.
    EXPECT_EQ(f->labAddress(1)->text(), "9 Elm St, Nixa, MO 65714");

    // The buyer's own slot is offered no copy; an edit shows at once.
    f->cmdBuyer(0)->click();
    // Slot 0 already holds a buyer, so Edit is enabled there.
    EXPECT_TRUE(f->mnuEditBuyer->isEnabled());
    whenModal([&] {
        frmE_Cust* e = lm::Form<frmE_Cust>();
        copyOffered = e->cmdCopy->isVisible();
        EXPECT_EQ(e->windowTitle(), "Edit Customer Record");
        e->Text(3)->setText("1 New Rd");
        e->cmdDone(0)->click();
    });
    // The edit shows at once: the address label is rebuilt from the edited record without a save.
    pick(f->mnuBuyers, f->mnuEditBuyer);
    EXPECT_FALSE(copyOffered);
    // Only the street is checked, because the rest of the address comes from the sample buyer's
    // record.
    EXPECT_TRUE(f->labAddress(0)->text().startsWith("1 New Rd, ")) << f->labAddress(0)->text().toStdString();

    // Removing works on the co-buyer slot that was just filled. The test queues no answer for this
    // step.
    f->cmdBuyer(1)->click();
    pick(f->mnuBuyers, f->mnuRemoveBuyer);
    EXPECT_EQ(f->labBID(1)->text(), "0");
    EXPECT_EQ(f->dbcBuyers(1)->currentText(), "NONE");
    EXPECT_TRUE(f->labAddress(1)->text().isEmpty());
    // The cleared slot only reaches DealInfo through SaveDeal. CoBuyer_ID is then stored as 0.
    ASSERT_TRUE(f->SaveDeal());
    EXPECT_EQ(stored(6, "CoBuyer_ID").toInt(), 0);
}

// PlanVehicleMenu is checked case by case: which slot a vehicle button acts on, and which of add,
// edit, remove and DMV are enabled. A stock number of "0" means an empty slot.
TEST_F(DealMenus, TheVehicleMenusOfferWhatTheDealAllows)
{
    // Each row gives the inputs (button, delivered, sold stock, trade 1, trade 2) and the expected
    // menu. For example, row 2 (nothing sold) allows add and remove but not edit or DMV. Row 3
    // (delivered) turns off add and remove.
    const struct {
        int button;
        bool delivered;
        const char* sold;
        const char* trade1;
        const char* trade2;
        deals::VehicleMenu menu; // slot, add, edit, remove, dmv
    } cases[] = {
        {0, false, "1006", "0", "0", {0, true, true, true, true}},
        {0, false, "0", "0", "0", {0, true, false, true, false}},
        {0, true, "1001", "0", "0", {0, false, true, false, true}},
        {1, false, "1006", "0", "0", {1, true, false, false, false}},
        {2, false, "1006", "0", "0", {1, true, false, false, false}}, // trade 1 is filled first
        {2, false, "1006", "1032", "0", {2, true, false, false, false}},
        {2, false, "1006", "1032", "T2", {2, true, true, true, true}},
        {1, true, "1003", "1031", "0", {1, false, true, false, true}},
    };
    // Row 5 traces the fallback. Button 2 with trade 1 still "0" yields slot 1 with only add
    // enabled. Row 7, with both trades filled, enables everything on slot 2.
    for (const auto& c : cases) {
        const deals::VehicleMenu m = deals::PlanVehicleMenu(c.button, c.delivered, c.sold, c.trade1, c.trade2);
        // The trace prints the row's inputs, so a failing row can be told apart.
        SCOPED_TRACE(testing::Message() << c.button << " " << c.sold << " " << c.trade1 << " " << c.trade2);
        EXPECT_EQ(m.slot, c.menu.slot);
        EXPECT_EQ(m.add, c.menu.add);
        EXPECT_EQ(m.edit, c.menu.edit);
        EXPECT_EQ(m.remove, c.menu.remove);
        EXPECT_EQ(m.dmv, c.menu.dmv);
    }

    // On the screen: trade 2's button on a deal without trades acts on trade 1.
    frmDeals* f = open(6);
    // Deal 6 has no trades, so trade 2's button plans slot 1, as in row 5 of the table.
    f->cmdV_Opts(2)->click();
    EXPECT_EQ(lmbas::MenuSlot, 1);
    EXPECT_TRUE(f->mnuTrade->isVisible());
    EXPECT_FALSE(f->mnuDeleteTrade->isEnabled());
    EXPECT_FALSE(f->mnuTradeDMV->isEnabled());
    // The menus are hidden by hand because no entry is picked here. The next button then opens a
    // fresh popup.
    f->mnuTrade->hide();
    // Deal 6 sold 1006 and is not delivered, which matches the first table row: add, edit and DMV
    // are on.
    f->cmdV_Opts(0)->click();
    EXPECT_TRUE(f->mnuAddVehicle->isEnabled());
    EXPECT_TRUE(f->mnuEditVehicle->isEnabled());
    EXPECT_TRUE(f->mnuVehicleDMV->isEnabled());
    f->mnuPurchase->hide();
}

// The sold vehicle and a trade-in are added, and the trade is edited, each through frmInvEdit. The
// results are checked in Inventory, in DMVRecord and on the deal screen.
TEST_F(DealMenus, VehiclesAndTradesAreAddedAndEditedThroughTheVehicleEditor)
{
    // Reads one Inventory column for company 0 by stock number. The dmv lambda below does the same
    // for DMVRecord in the system database.
    auto vehicle = [&](const QString& stock, const char* field) {
        return mainDb()->scalar(QStringLiteral("Select [%1] From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?")
                                    .arg(QLatin1String(field)),
                                {stock});
    };
    auto dmv = [&](const QString& stock, const char* field) {
        return sysDb()->scalar(QStringLiteral("Select [%1] From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = ?")
                                   .arg(QLatin1String(field)),
                               {stock});
    };
    frmDeals* f = open(6);

    // The sold vehicle: the sample company's warning, a new number, the editor.
    f->cmdV_Opts(0)->click();
    // Two answers are queued: OK for the sample company's warning, then "n77" as the stock number.
    // The check below shows that the number is stored upper-cased as "N77".
    prompts.answer(lm::vbOK).input("n77");
    QString caption;
    whenModal([&] {
        frmInvEdit* e = lm::Form<frmInvEdit>();
        caption = e->windowTitle();
        e->txtMake->setText("SAAB");
        e->cmdDone(frmInvEdit::Ok)->click();
    });
    // Adding the sold vehicle writes the row with InventType 1, creates its DMV record and updates
    // the screen. It also writes Stock# to DealInfo without a save, and records N77 as the last
    // stock number in frmInfo.
    pick(f->mnuPurchase, f->mnuAddVehicle);
    EXPECT_EQ(prompts.shown().at(0).title, "Warning");
    EXPECT_TRUE(caption.startsWith("Add New Inventory Record")) << caption.toStdString();
    EXPECT_EQ(vehicle("N77", "InventType").toInt(), 1);
    EXPECT_TRUE(dmv("N77", "Stock#").isValid());
    EXPECT_EQ(f->labStk->text(), "N77");
    EXPECT_EQ(f->dbcVehicles->currentText(), "N77");
    EXPECT_EQ(f->labMake(0)->text(), "SAAB");
    EXPECT_EQ(stored(6, "Stock#").toString(), "N77");
    EXPECT_EQ(lm::Form<frmInfo>()->txtLastStk->text(), "N77");

    // A trade-in: incoming, and the buyer is its previous owner.
    f->cmdV_Opts(2)->click();
    // The earlier prompts are cleared so the indexes restart. Index 0 is the warning and index 1
    // is the stock question, which quotes N77 as the last recorded number.
    prompts.clear();
    prompts.answer(lm::vbOK).input("t5");
    whenModal([] { lm::Form<frmInvEdit>()->cmdDone(frmInvEdit::Ok)->click(); });
    pick(f->mnuTrade, f->mnuAddTrade);
    EXPECT_TRUE(prompts.shown().at(1).text.endsWith("LAST RECORDED STOCK# WAS ... N77"));
    EXPECT_EQ(f->labStkTrade(1)->text(), "T5");
    // A trade-in is stored with InventType 0, the incoming kind. Both owner fields hold 7, deal
    // 6's buyer in the sample data.
    EXPECT_EQ(vehicle("T5", "InventType").toInt(), 0);
    EXPECT_EQ(dmv("T5", "PrevOwner").toString(), "7");
    EXPECT_EQ(dmv("T5", "PurchFrom").toString(), "7");

    // Trade 1 now holds T5, so its button offers Edit. The editor's new make and model show on the
    // trade's labels at once.
    f->cmdV_Opts(1)->click();
    whenModal([&] {
        frmInvEdit* e = lm::Form<frmInvEdit>();
        e->txtMake->setText("VOLVO");
        e->txtModel->setText("240");
        e->cmdDone(frmInvEdit::Ok)->click();
    });
    pick(f->mnuTrade, f->mnuEditTrade);
    EXPECT_EQ(f->labMake(1)->text(), "VOLVO");
    EXPECT_EQ(f->labModel(1)->text(), "240");
}

// Esc on the vehicle editor is its Cancel: what was typed is dropped. Where
// Cancel is disabled (a vehicle just added) Esc closes as the close box
// does, and the close box is OK: what was typed is stored.
TEST_F(DealMenus, EscOnTheVehicleEditorIsItsCancelWhileCancelIsOffered)
{
    // Reads the Options and Retail columns of one vehicle. The check compares them against what
    // was typed into the editor.
    auto vehicle = [&](const QString& stock) {
        return mainDb()
            ->query("Select [Options], [Retail] From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock})
            .rows.at(0);
    };
    // The Close value is also used in the added vehicle's stock number, so the Esc case adds "E0".
    enum Close { Esc, CloseBox };
    const struct {
        const char* how;
        bool added;
        Close close;
        bool stored;
    } cases[] = {
        {"Esc on Edit Vehicle Record", false, Esc, false},
        {"close box on Edit Vehicle Record", false, CloseBox, true},
        {"Esc on a vehicle just added", true, Esc, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Snapshot of 1006 taken before the editor opens. The Cancel case must leave the row
        // exactly like this.
        const QVariantList before = vehicle("1006");
        frmDeals* f = open(6);
        f->cmdV_Opts(0)->click();
        // Only adding a vehicle asks for the warning and a new stock number. Editing 1006 opens
        // the editor directly.
        if (c.added)
            prompts.answer(lm::vbOK).input(QString::fromLatin1("E%1").arg(int(c.close)));
        bool cancelOffered = false;
        whenModal([&] {
            frmInvEdit* e = lm::Form<frmInvEdit>();
            cancelOffered = e->cmdDone(frmInvEdit::Cancel)->isEnabled();
            // Typing with real key events after selecting all replaces each field's text, the way
            // a user's edit would. Text1 holds what is stored as Options.
            e->Text1->setFocus();
            e->Text1->selectAll();
            QTest::keyClicks(e->Text1, "NEW TIRES");
            e->txtRetail->setFocus();
            e->txtRetail->selectAll();
            QTest::keyClicks(e->txtRetail, "9999");
            // Esc is sent to the focused field, so it reaches the dialog the same way a user's key
            // would. close() stands for the window's close box.
            if (c.close == Esc)
                QTest::keyClick(e->txtRetail, Qt::Key_Escape);
            else
                e->close();
        });
        pick(f->mnuPurchase, c.added ? f->mnuAddVehicle : f->mnuEditVehicle);
        // Cancel is enabled only when an existing vehicle is edited.
        EXPECT_EQ(cancelOffered, !c.added);
        EXPECT_FALSE(lm::IsLoaded<frmInvEdit>());
        // The row is fetched by the screen's stock label: 1006 after an edit, E0 after an add.
        const QVariantList row = vehicle(f->labStk->text());
        if (c.stored)
            EXPECT_EQ(row, (QVariantList{"NEW TIRES", 9999}));
        else
            EXPECT_EQ(row, before);
        // The form is unloaded and deferred deletes are flushed, so the next case opens a fresh
        // form.
        lm::Unload(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The new stock number is asked until it is a real one that fits the field:
// the box takes ten characters, and "0" or "NONE" (what an empty slot holds)
// is asked again.
TEST_F(DealMenus, ANewVehiclesStockNumberFitsItsFieldAndIsNeverNone)
{
    frmDeals* f = open(6);
    f->cmdV_Opts(0)->click();
    // One OK is queued for the warning, then four stock numbers. "none", " 0 " and "NONE" are
    // refused the same way "0" is. The 12-letter answer is accepted and cut to 10, giving five
    // prompts in all.
    prompts.answer(lm::vbOK).input("none").input(" 0 ").input("NONE").input("abcdefghijkl");
    whenModal([] { lm::Form<frmInvEdit>()->cmdDone(frmInvEdit::Ok)->click(); });
    pick(f->mnuPurchase, f->mnuAddVehicle);
    ASSERT_EQ(prompts.shown().size(), 5);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(prompts.shown().at(i).title, "Assign Stock#");
        EXPECT_EQ(prompts.shown().at(i).maxLength, 10);
    }
    // "abcdefghijkl" is upper-cased and cut to the ten characters the box allows.
    EXPECT_EQ(stored(6, "Stock#").toString(), "ABCDEFGHIJ");
    // None of the refused answers, and not the uncut answer either, left an Inventory row behind.
    EXPECT_EQ(mainDb()->scalar("Select Count(*) From [Inventory] Where [StkNum] In ('NONE', '0', 'ABCDEFGHIJKL')").toInt(),
              0);
}

TEST_F(DealMenus, WithoutTheInventoryRightAddingATradeAsksNothing)
{
    frmDeals* f = open(6);
    // SecurityOn is -1 to turn checks on, and the user lacks the Inventory right. The only prompt
    // is Access Denied, with no warning or stock question before it.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 0;
    prompts.clear();
    f->cmdV_Opts(2)->click();
    prompts.answer(lm::vbOK);
    pick(f->mnuTrade, f->mnuAddTrade);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, "Access Denied");
}

TEST_F(DealMenus, OnlyAnIncomingTradeIsDeletedAndTradeTwoGoesFirst)
{
    // T2 is added as an incoming trade (InventType 0). Deal 7's screen then holds it as trade 2,
    // while trade 1 is 1032 from the sample data.
    mainDb()->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [InventType]) Values (0, 'T2', 0)");
    auto vehicles = [&](const QString& stock) {
        return mainDb()->scalar("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock}).toInt();
    };
    frmDeals* f = open(7);
    // Trade 2 is set only on the screen. The delete logic reads the slot from the label, not from
    // DealInfo.
    f->labStkTrade(2)->setText("T2");

    // Deleting trade 1 while trade 2 is filled is refused with a note, and 1032 stays.
    f->cmdV_Opts(1)->click();
    prompts.answer(lm::vbOK);
    pick(f->mnuTrade, f->mnuDeleteTrade);
    EXPECT_EQ(prompts.last().text, "You must first delete Trade (2)!");
    EXPECT_EQ(prompts.last().title, "Note");
    EXPECT_EQ(prompts.last().style, lm::vbInformation);
    EXPECT_EQ(vehicles("1032"), 1);

    // A trade already taken into stock stays.
    mainDb()->execute("Update [Inventory] Set [InventType] = 1 Where [StkNum] = 'T2'");
    f->cmdV_Opts(2)->click();
    prompts.answer(lm::vbOK);
    pick(f->mnuTrade, f->mnuDeleteTrade);
    EXPECT_EQ(prompts.last().text, "This trade cannot be deleted! Only in-comming trades can be deleted.");
    EXPECT_EQ(vehicles("T2"), 1);

    mainDb()->execute("Update [Inventory] Set [InventType] = 0 Where [StkNum] = 'T2'");
    f->cmdV_Opts(2)->click();
    // Answering No to the confirmation leaves T2 in place.
    prompts.answer(lm::vbNo);
    pick(f->mnuTrade, f->mnuDeleteTrade);
    EXPECT_EQ(prompts.last().text, "Delete this trade-in record?  Are you sure?");
    EXPECT_EQ(prompts.last().title, "Delete Record");
    EXPECT_EQ(vehicles("T2"), 1);

    // Trade 2 is deleted first and then trade 1, the only order allowed, with each confirmation
    // answered Yes.
    for (int button : {2, 1}) {
        f->cmdV_Opts(button)->click();
        prompts.answer(lm::vbYes);
        pick(f->mnuTrade, f->mnuDeleteTrade);
    }
    EXPECT_EQ(vehicles("T2"), 0);
    EXPECT_EQ(vehicles("1032"), 0);
    // Both slots are reset to "0" and trade 1's labels are cleared. The saved Stock#T1 confirms
    // it.
    EXPECT_EQ(f->labStkTrade(1)->text(), "0");
    EXPECT_EQ(f->labStkTrade(2)->text(), "0");
    EXPECT_TRUE(f->labMake(1)->text().isEmpty());
    ASSERT_TRUE(f->SaveDeal());
    EXPECT_EQ(stored(7, "Stock#T1").toString(), "0");
}

// Deal 7's incoming trade-in 1032 that another deal names as well (sold on
// by a stock number typed into its vehicle box, or traded in on it too) is
// not deal 7's to delete: the inventory list's box says so, before the
// question or, when another workstation named it while the question was up,
// after Yes; its rows and both deals stay as they were.
TEST_F(DealMenus, DeleteTradeRecordKeepsATradeInAnotherDealNames)
{
    // In the first two cases another deal names 1032 before the command. In the third, another
    // workstation names it while the confirmation is showing. naming lists every deal that names
    // 1032 afterwards.
    const struct {
        const char* name;
        const char* before;     // another deal naming 1032 before the command; nullptr: none
        const char* whileAsked; // the other workstation's, while "Are you sure?" is up
        const char* naming;     // the deals naming 1032 afterwards
    } cases[] = {
        {"sold on deal 13", "Update [DealInfo] Set [Stock#] = '1032' Where [Deal_Number] = 13", nullptr, "7 13"},
        {"traded in on deal 6", "Update [DealInfo] Set [Stock#T2] = '1032' Where [Deal_Number] = 6", nullptr, "6 7"},
        {"sold on deal 13 while asked", nullptr, "Update [DealInfo] Set [Stock#] = '1032' Where [Deal_Number] = 13",
         "7 13"},
    };
    // Counts 1032's Inventory row and its DMV record. Both must be 1 before and after the attempt.
    const auto rows = [&] {
        return QStringList{
            mainDb()->scalar("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1032'").toString(),
            sysDb()->scalar("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = '1032'").toString(),
        };
    };
    // Numbers of deals naming 1032 in any of the three stock columns, sorted and joined with
    // spaces. For example, "6 7" when deal 6 also has it as trade 2.
    const auto naming = [&] {
        return mainDb()
            ->scalar("Select Group_Concat([Deal_Number], ' ') From (Select [Deal_Number] From [DealInfo] Where "
                     "[Co_Link] = 0 And '1032' In ([Stock#], [Stock#T1], [Stock#T2]) Order By [Deal_Number])")
            .toString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state. Deal 13 is recreated as pending with 1009, and
        // deal 6's trade 2 is cleared, so a previous case's naming does not carry over.
        mainDb()->execute("Delete From [DealInfo] Where [Deal_Number] = 13");
        mainDb()->execute("Update [DealInfo] Set [Stock#T2] = '0' Where [Deal_Number] = 6");
        mainDb()->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [Stock#], [Stock#T1], "
                          "[Stock#T2], [Buyer_ID]) Values (0, 13, -1, '1009', '0', '0', 2)");
        if (c.before)
            mainDb()->execute(QString::fromLatin1(c.before));
        ASSERT_EQ(rows(), (QStringList{"1", "1"}));
        // When the named confirmation shows, the callback runs before it is answered. Only the
        // third case writes deal 13's Stock# from the other workstation there.
        lmtest::WhileAsked asking("Delete this trade-in record?  Are you sure?", [&] {
            if (c.whileAsked)
                lmtest::OtherWorkstation(df.mainDb(), QString::fromLatin1(c.whileAsked));
        });
        asking.setFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        // For this scope, prompts go to asking instead of the fixture's prompts.
        lm::ScopedPrompter scoped(asking);
        frmDeals* f = open(7);
        ASSERT_EQ(f->labStkTrade(1)->text(), "1032");
        // Only the concurrent case reaches the confirmation, which is answered Yes. Every case
        // then gets the note, answered OK.
        if (c.whileAsked)
            asking.answer(lm::vbYes);
        asking.answer(lm::vbOK);
        f->cmdV_Opts(1)->click();
        pick(f->mnuTrade, f->mnuDeleteTrade);
        // Two prompts in the concurrent case (the confirmation and the note), and only the note
        // otherwise.
        ASSERT_EQ(asking.shown().size(), c.whileAsked ? 2 : 1);
        EXPECT_EQ(asking.last().text, "This Vehicle is linked to one or more deals and cannot be deleted!");
        EXPECT_EQ(asking.last().title, "Note");
        EXPECT_EQ(asking.last().style, lm::vbExclamation);
        EXPECT_EQ(rows(), (QStringList{"1", "1"}));
        EXPECT_EQ(f->labStkTrade(1)->text(), "1032");
        // The deal still saves with 1032 as trade 1, and the other deal's naming is untouched.
        ASSERT_TRUE(f->SaveDeal());
        EXPECT_EQ(stored(7, "Stock#T1").toString(), "1032");
        EXPECT_EQ(naming(), c.naming);
        lm::Unload(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DealMenus, TheDmvControlNumberIsKeptCutToThirtyAndNeedsTheDealRecordsRight)
{
    frmDeals* f = open(6);
    // Current control number for 1006. The prompt must offer it as its default text.
    const QString before = controlNumber("1006");

    f->cmdV_Opts(0)->click();
    // The answer is trimmed and cut to thirty characters. Here 37 characters remain after trimming
    // ("ab-" and 34 digits), and "ab-" plus 27 digits are kept.
    prompts.input("  ab-1234567890123456789012345678901234  ");
    pick(f->mnuPurchase, f->mnuVehicleDMV);
    EXPECT_EQ(prompts.last().text, "Enter The DMV Control Number?");
    EXPECT_EQ(prompts.last().title, "DMV Control Number");
    EXPECT_EQ(prompts.last().defaultText, before);
    EXPECT_EQ(controlNumber("1006"), "ab-123456789012345678901234567");

    // An empty answer changes nothing.
    f->cmdV_Opts(0)->click();
    // An empty answer leaves the stored number unchanged, and the default shows the value saved by
    // the step above.
    prompts.input("");
    pick(f->mnuPurchase, f->mnuVehicleDMV);
    EXPECT_EQ(prompts.last().defaultText, "ab-123456789012345678901234567");
    EXPECT_EQ(controlNumber("1006"), "ab-123456789012345678901234567");

    lmbas::SecurityOn = -1;
    // Without the DealRecords right, the DMV entry is refused with Access Denied and nothing is
    // written.
    lmbas::CurrentUser.DealRecords = 0;
    f->cmdV_Opts(0)->click();
    prompts.answer(lm::vbOK);
    pick(f->mnuPurchase, f->mnuVehicleDMV);
    EXPECT_EQ(prompts.last().title, "Access Denied");
    EXPECT_EQ(controlNumber("1006"), "ab-123456789012345678901234567");
}

TEST_F(DealMenus, ANewStockNumberIsAskedUntilItIsNewAndNeverZero)
{
    const QStringList used = {"1006", "T9"};
    auto inUse = [&](const QString& s) { return used.contains(s); };

    // Answers are queued in order. OK goes to the warning. "0" is asked again with no message.
    // "1006" is in use, so its message gets OK. "  t10 " is trimmed and upper-cased to "T10". That
    // gives five prompts.
    prompts.answer(lm::vbOK).input("0").input("1006").answer(lm::vbOK).input("  t10 ");
    EXPECT_EQ(deals::AskNewStockNumber(true, "1031", inUse), "T10");
    ASSERT_EQ(prompts.shown().size(), 5);
    EXPECT_EQ(prompts.shown().at(0).title, "Warning");
    EXPECT_TRUE(prompts.shown().at(0).text.startsWith("You are about to add inventory to the sample company!\n\n"));
    EXPECT_EQ(prompts.shown().at(1).title, "Assign Stock#");
    // The stock question ends with the last recorded number it was given, "1031" here.
    EXPECT_TRUE(prompts.shown().at(1).text.endsWith("\r\rLAST RECORDED STOCK# WAS ... 1031"));
    EXPECT_EQ(prompts.shown().at(3).text, "This stock# is already in use!  Please enter a different stock#.");
    EXPECT_EQ(prompts.shown().at(4).title, "Assign Stock#");

    // Cancel at the warning or an empty answer ends the entry.
    prompts.clear();
    // Cancel at the warning returns an empty string after one prompt. With the warning off, an
    // empty answer returns empty after one prompt, for two in total.
    prompts.answer(lm::vbCancel);
    EXPECT_EQ(deals::AskNewStockNumber(true, "", inUse), "");
    prompts.input("");
    EXPECT_EQ(deals::AskNewStockNumber(false, "", inUse), "");
    EXPECT_EQ(prompts.shown().size(), 2);
}

TEST_F(DealMenus, AVendorAddedFromASlotIsOfItsKindAndLinkedAtOnce)
{
    frmDeals* f = open(6);
    // The vendor button switches tabVend to its slot, 3 here. That slot is empty on deal 6, so
    // Edit and Remove are off.
    f->cmdVend_Opts(3)->click();
    EXPECT_EQ(f->tabVend->currentIndex(), 3);
    EXPECT_FALSE(f->mnuEditVendor->isEnabled());
    EXPECT_FALSE(f->mnuRemoveVendor->isEnabled());
    // The vendor editor opens with Kind 7, the kind of slot 3, and its Cancel button is disabled.
    // The name is filled and Done is clicked.
    whenModal([] {
        frmE_Vnd* e = lm::Form<frmE_Vnd>();
        EXPECT_EQ(e->windowTitle(), "Add Vendor Record");
        EXPECT_EQ(e->Kind(), 7);
        EXPECT_FALSE(e->cmdDone(1)->isEnabled());
        e->Text(1)->setText("NEW GAP CO");
        e->cmdDone(0)->click();
    });
    pick(f->mnuVendors, f->mnuAddVendor);
    const qlonglong id = mainDb()->scalar("Select [Vend_ID] From [Vendors] Where [Name] = 'NEW GAP CO'").toLongLong();
    ASSERT_GT(id, 0);
    // The new vendor is stored with VendType 7. It is bound to slot 3 and written to VendOthr_ID
    // without a save.
    EXPECT_EQ(mainDb()->scalar("Select [VendType] From [Vendors] Where [Vend_ID] = ?", {id}).toInt(), 7);
    EXPECT_EQ(f->dbcVendors(3)->BoundText().toLongLong(), id);
    EXPECT_EQ(f->dbcVendors(3)->currentText(), "NEW GAP CO");
    EXPECT_EQ(stored(6, "VendOthr_ID").toLongLong(), id);

    f->cmdVend_Opts(3)->click();
    EXPECT_TRUE(f->mnuEditVendor->isEnabled());
    bool edited = false;
    whenModal([&] {
        frmE_Vnd* e = lm::Form<frmE_Vnd>();
        // The edit opens on the vendor just linked; lab(62) shows its id. cmdDone(1) closes it.
        edited = e->windowTitle() == "Edit Vendor Record" && e->lab(62)->text() == QString::number(id);
        e->cmdDone(1)->click();
    });
    pick(f->mnuVendors, f->mnuEditVendor);
    EXPECT_TRUE(edited);
}

TEST_F(DealMenus, RemovingAVendorClearsWhatCameWithIt)
{
    // Vendor 11 and vendor 3 are bound into slots 3 and 5. The fields tied to the vendors are then
    // filled, so each removal has something to clear.
    frmDeals* f = open(2); // a deal with a lender, a warranty company and an agent
    f->dbcVendors(3)->setBoundText(11);
    f->dbcVendors(5)->setBoundText(3);
    f->txtBuyRate->setText("3.5");
    f->txtVSI(0)->setText("15");
    f->txtVerified2->setText("POL-77");
    f->txtGoodTil2->setText("12/31/2027");
    f->txtFGapC->setText("300");
    f->txtWarrCost->setText("845");
    f->txtWarrPlan->setText("GOLD");
    f->dteWarExp->setText("08/12/2028");
    f->txtLife->setText("40");
    f->txtAH->setText("35");
    f->cboINS(0)->setEditText("SINGLE");
    f->cboINS(1)->setEditText("JOINT");
    // Remove is checked per slot, then forced on and triggered even where it was disabled. Every
    // slot must then read NONE with a zero id.
    for (int slot = 0; slot < deals::kVendorSlots; ++slot) {
        f->cmdVend_Opts(slot)->click();
        EXPECT_EQ(f->mnuRemoveVendor->isEnabled(), slot != 1) << slot; // the payoffs' lienholder is empty
        f->mnuVendors->hide();
        f->mnuRemoveVendor->setEnabled(true);
        f->mnuRemoveVendor->trigger();
        EXPECT_EQ(f->dbcVendors(slot)->currentText(), "NONE");
        EXPECT_EQ(f->dbcVendors(slot)->BoundText().toInt(), 0);
    }
    // The casts give the braced list one element type. Without them, pointers to different widget
    // classes could not form a single initializer list.
    for (QLineEdit* zero : {static_cast<QLineEdit*>(f->txtBuyRate), static_cast<QLineEdit*>(f->txtVSI(0)),
                            static_cast<QLineEdit*>(f->txtFGapC), static_cast<QLineEdit*>(f->txtWarrCost),
                            static_cast<QLineEdit*>(f->txtLife), static_cast<QLineEdit*>(f->txtAH)})
    {
        // kept at once: a money field comes back from the row as "0.00"
        EXPECT_TRUE(zero->text() == "0" || zero->text() == "0.00") << zero->objectName().toStdString();
    }
    for (QLineEdit* blank : {static_cast<QLineEdit*>(f->txtVerified2), static_cast<QLineEdit*>(f->txtGoodTil2),
                             static_cast<QLineEdit*>(f->txtWarrPlan), static_cast<QLineEdit*>(f->dteWarExp)})
        EXPECT_EQ(blank->text(), "") << blank->objectName().toStdString();
    EXPECT_EQ(f->cboINS(0)->currentText(), "NONE");
    EXPECT_EQ(f->cboINS(1)->currentText(), "NONE");

    // After the save, all five vendor ids and WarrantyCost are stored as zero.
    ASSERT_TRUE(f->SaveDeal());
    for (const char* field : {"Bank_ID", "Trade2Lien_ID", "VendOthr_ID", "Warranty_ID", "LAH_ID"})
        EXPECT_EQ(stored(2, field).toInt(), 0) << field;
    EXPECT_EQ(stored(2, "WarrantyCost").toDouble(), 0);
}

TEST_F(DealMenus, AMemoIsAddedLinkedAndUnlinkedWhileItStays)
{
    // Deal 6 starts with no memo, so Edit is off. Adding a memo links it at once, and the edit
    // shows its new title.
    frmDeals* f = open(6);
    f->cmdMemo_Opts->click();
    EXPECT_FALSE(f->mnuEditMemo->isEnabled());
    whenModal([] {
        frmE_Inv* e = lm::Form<frmE_Inv>();
        EXPECT_EQ(e->windowTitle(), "Add New Invoice Memo");
        EXPECT_FALSE(e->cmdDone(1)->isEnabled());
        e->Text->setText("THANK YOU");
        e->cmdDone(0)->click();
    });
    pick(f->mnuMemos, f->mnuAddMemo);
    const qlonglong id = mainDb()->scalar("Select [Memo_ID] From [InvoiceMemos] Where [Title] = 'THANK YOU'").toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(f->dbcMemo->BoundText().toLongLong(), id);
    EXPECT_EQ(f->dbcMemo->currentText(), "THANK YOU");

    f->cmdMemo_Opts->click();
    whenModal([] {
        frmE_Inv* e = lm::Form<frmE_Inv>();
        EXPECT_EQ(e->windowTitle(), "Edit Invoice Memo");
        e->Text->setText("THANKS AGAIN");
        e->cmdDone(0)->click();
    });
    pick(f->mnuMemos, f->mnuEditMemo);
    EXPECT_EQ(f->dbcMemo->currentText(), "THANKS AGAIN");

    f->cmdMemo_Opts->click();
    // Unlinking clears the combo's binding and text only. After the save Memo_ID is 0, but the
    // memo row itself still exists.
    pick(f->mnuMemos, f->mnuUnlinkMemo);
    EXPECT_EQ(f->dbcMemo->BoundText().toInt(), 0);
    EXPECT_EQ(f->dbcMemo->currentText(), "");
    ASSERT_TRUE(f->SaveDeal());
    EXPECT_EQ(stored(6, "Memo_ID").toInt(), 0);
    EXPECT_EQ(mainDb()->scalar("Select Count(*) From [InvoiceMemos] Where [Memo_ID] = ?", {id}).toInt(), 1);
}

// The vendor and the memo a deal adds are written before their editor opens,
// which offers no Cancel: Esc closes the editor, drops what was typed and
// leaves the row (the memo linked to the deal; a vendor without a name is in
// no slot's list, so the slot keeps none).
TEST_F(DealMenus, AVendorOrMemoAddedStaysAndIsLinkedWhenItsEditorIsLeftByEsc)
{
    frmDeals* f = open(6);
    // The form is shown and made active, so the Esc key sent below goes through real window focus
    // and the modal editors.
    f->show();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // The highest vendor id before the add. A larger id afterwards shows that the vendor row was
    // written before the editor opened.
    const qlonglong lastVendor = mainDb()->scalar("Select Max([Vend_ID]) From [Vendors]").toLongLong();
    f->cmdVend_Opts(3)->click();
    // Esc closes the vendor editor with Cancel disabled. Its typed name is dropped, and the form
    // is no longer loaded by the time the step ends.
    whenModal([] {
        frmE_Vnd* e = lm::Form<frmE_Vnd>();
        EXPECT_FALSE(e->cmdDone(1)->isEnabled());
        e->Text(1)->setText("NEVER KEPT");
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_FALSE(lm::IsLoaded<frmE_Vnd>());
    });
    pick(f->mnuVendors, f->mnuAddVendor);
    const qlonglong vendor = mainDb()->scalar("Select Max([Vend_ID]) From [Vendors]").toLongLong();
    ASSERT_GT(vendor, lastVendor);
    // The row that was kept is of slot 3's kind, 7, and has no name.
    EXPECT_EQ(mainDb()->scalar("Select [VendType] From [Vendors] Where [Vend_ID] = ?", {vendor}).toInt(), 7);
    EXPECT_EQ(mainDb()->scalar("Select Count(*) From [Vendors] Where [Name] = 'NEVER KEPT'").toInt(), 0);

    const int memos = mainDb()->scalar("Select Count(*) From [InvoiceMemos]").toInt();
    f->cmdMemo_Opts->click();
    whenModal([] {
        frmE_Inv* e = lm::Form<frmE_Inv>();
        EXPECT_FALSE(e->cmdDone(1)->isEnabled());
        e->Text->setText("NEVER KEPT");
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_FALSE(lm::IsLoaded<frmE_Inv>());
    });
    pick(f->mnuMemos, f->mnuAddMemo);
    // Exactly one memo row is added, with an empty title, and it is linked to the deal.
    EXPECT_EQ(mainDb()->scalar("Select Count(*) From [InvoiceMemos]").toInt(), memos + 1);
    const qlonglong memo = mainDb()->scalar("Select Max([Memo_ID]) From [InvoiceMemos]").toLongLong();
    EXPECT_EQ(mainDb()->scalar("Select [Title] From [InvoiceMemos] Where [Memo_ID] = ?", {memo}).toString(), "");
    EXPECT_EQ(f->dbcMemo->BoundText().toLongLong(), memo);
    // The deal closed by OK keeps the link.
    QTest::mouseClick(f->cmddone(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lm::IsLoaded<frmDeals>());
    EXPECT_EQ(stored(6, "Memo_ID").toLongLong(), memo);
}

// Customers, vendors, invoice memos and employees are System Data's records: with
// security on, the deal editor's entries that add or edit them need that
// right in full, as System Data itself does. A refused user is told so before
// anything opens or is begun; a user with the right gets the editor.
TEST_F(DealMenus, CustomerVendorMemoAndEmployeeEntriesNeedTheSystemDataRightInFull)
{
    // Memo 77 is created and linked to deal 2, so the "edit memo" entry has a memo to edit.
    mainDb()->execute("Insert Into [InvoiceMemos] ([Memo_ID], [Title]) Values (77, 'SOLD AS IS')");
    mainDb()->execute("Update [DealInfo] Set [Memo_ID] = 77 Where [Deal_Number] = 2");
    // Every row of the three tables, so a begun or changed row shows.
    auto records = [&] {
        QString all;
        for (const char* table : {"Customers", "Vendors", "InvoiceMemos", "Employees"})
            for (const QList<QVariant>& row : mainDb()->query(QStringLiteral("Select * From [%1] Order By rowid")
                                                                  .arg(QLatin1String(table)))
                                                  .rows)
                for (const QVariant& v : row)
                    all += v.toString() + u'|';
        return all;
    };
    const struct {
        const char* user;
        const char* rights; // Deal Editor in full; System Data is the tenth digit
        bool allowed;
    } users[] = {
        {"SALESMAN (System Data read-only)", "011111111200000", false},
        {"CASHIER (System Data no access)", "011111111000000", false},
        {"MANAGER (System Data in full)", "011111111100000", true},
    };
    const struct {
        const char* entry;
        std::function<void(frmDeals*)> popUp;
        // Pointers to members let one table name each entry's popup and action. The loop applies
        // them to each new form with ->*.
        QMenu* frmDeals::*menu; // nullptr: a button, no menu
        QAction* frmDeals::*action;
        const char* editor; // the caption it opens with
    } entries[] = {
        {"add co-buyer", [](frmDeals* f) { f->cmdBuyer(1)->click(); }, &frmDeals::mnuBuyers, &frmDeals::mnuAddBuyer,
         "Add New Customer Record"},
        {"edit buyer", [](frmDeals* f) { f->cmdBuyer(0)->click(); }, &frmDeals::mnuBuyers, &frmDeals::mnuEditBuyer,
         "Edit Customer Record"},
        {"add vendor", [](frmDeals* f) { f->cmdVend_Opts(3)->click(); }, &frmDeals::mnuVendors,
         &frmDeals::mnuAddVendor, "Add Vendor Record"},
        {"edit lender", [](frmDeals* f) { f->cmdVend_Opts(0)->click(); }, &frmDeals::mnuVendors,
         &frmDeals::mnuEditVendor, "Edit Vendor Record"},
        // The memo is edited before one is added: an added memo is linked however its editor closes.
        {"edit memo", [](frmDeals* f) { f->cmdMemo_Opts->click(); }, &frmDeals::mnuMemos, &frmDeals::mnuEditMemo,
         "Edit Invoice Memo"},
        {"add memo", [](frmDeals* f) { f->cmdMemo_Opts->click(); }, &frmDeals::mnuMemos, &frmDeals::mnuAddMemo,
         "Add New Invoice Memo"},
        {"add employee (Sales Reps)",
         [](frmDeals* f) {
             f->tabDeal->setCurrentIndex(deals::PageSalesReps);
             f->cmdAddEmp->click();
         },
         nullptr, nullptr, "Add New Employee Record"},
    };
    lmbas::SecurityOn = -1;
    for (const auto& u : users) {
        // Rights are set per user, and every entry is then tried on a fresh copy of deal 2.
        lmbas::Set_AccessRights(QString::fromLatin1(u.rights), QStringLiteral("SALES"), QStringLiteral("3"));
        for (const auto& e : entries) {
            SCOPED_TRACE(testing::Message() << u.user << ", " << e.entry);
            frmDeals* f = open(2);
            const QString before = records();
            prompts.clear();
            QString opened;
            if (u.allowed) {
                // An allowed user gets the editor. The step records its caption from the active
                // modal widget and closes it without saving.
                whenModal([&] {
                    QWidget* editor = QApplication::activeModalWidget();
                    ASSERT_NE(editor, nullptr);
                    opened = editor->windowTitle();
                    editor->close();
                });
            } else {
                // A refused user gets only the denial, which is answered OK.
                prompts.answer(lm::vbOK);
            }
            e.popUp(f);
            // The employee entry is a button with no menu. Its click in popUp already did the
            // work.
            if (e.menu)
                pick(f->*e.menu, f->*e.action);
            if (u.allowed) {
                EXPECT_EQ(opened, e.editor);
                EXPECT_TRUE(prompts.shown().isEmpty());
            } else {
                ASSERT_EQ(prompts.shown().size(), 1);
                EXPECT_EQ(prompts.last().title, "Access Denied");
                EXPECT_EQ(prompts.last().text, "Access To This Feature Is Not Available With Your Password!  If You "
                                               "Need Access To This Feature Talk To Your Systems Administrator.");
                EXPECT_FALSE(lm::IsLoaded<frmE_Cust>());
                EXPECT_FALSE(lm::IsLoaded<frmE_Vnd>());
                EXPECT_FALSE(lm::IsLoaded<frmE_Inv>());
                EXPECT_FALSE(lm::IsLoaded<records::frmE_Emp>());
                // After a refusal, no record editor is loaded and no row of the four tables has
                // changed.
                EXPECT_EQ(records(), before);
            }
            // Closes every screen, so the next entry starts from a fresh form.
            unloadScreens();
        }
    }
}

TEST_F(DealMenus, AFeeCaptionIsChangedCutToFifteenAndRestored)
{
    frmDeals* f = open(6);
    auto general = [&](int n) {
        return sysDb()->scalar(QStringLiteral("Select [Label%1] From [General]").arg(n)).toString();
    };
    // Clicking a fee caption stores its index in lmbas::CaptionIndex. The caption menu's entries
    // act on that index.
    QTest::mouseClick(f->lab(201), Qt::LeftButton);
    EXPECT_EQ(lmbas::CaptionIndex, 201);
    // The answer is trimmed and cut to fifteen characters. "DOCUMENTATION FEES" becomes
    // "DOCUMENTATION F".
    prompts.input("  DOCUMENTATION FEES");
    pick(f->mnuCaptions, f->mnuChangeCaption);
    EXPECT_EQ(prompts.last().title, "Caption Change");
    EXPECT_EQ(prompts.last().defaultText, deals::DefaultCaption(201));
    EXPECT_EQ(f->lab(201)->text(), "DOCUMENTATION F");
    // Caption 201 is stored in the system database's General table, in Label2.
    EXPECT_EQ(general(2), "DOCUMENTATION F"); // shared by every deal

    // An empty answer keeps the caption; restoring brings the default back.
    QTest::mouseClick(f->lab(201), Qt::LeftButton);
    prompts.input("");
    pick(f->mnuCaptions, f->mnuChangeCaption);
    EXPECT_EQ(f->lab(201)->text(), "DOCUMENTATION F");
    QTest::mouseClick(f->lab(201), Qt::LeftButton);
    // Restore puts the default caption back, both on the label and in General.
    pick(f->mnuCaptions, f->mnuRestoreCaption);
    EXPECT_EQ(f->lab(201)->text(), deals::DefaultCaption(201));
    EXPECT_EQ(general(2), deals::DefaultCaption(201));

    // A blank caption stays blank, except the lease set-up fee's.
    for (int index : {206, 211}) {
        QTest::mouseClick(f->lab(index), Qt::LeftButton);
        prompts.input("   ");
        pick(f->mnuCaptions, f->mnuChangeCaption);
    }
    EXPECT_EQ(f->lab(206)->text(), "");
    EXPECT_EQ(f->lab(211)->text(), deals::DefaultCaption(211));
}

} // namespace
