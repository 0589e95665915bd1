// The vehicle editors against another workstation's changes: whichever write
// of the editor is refused (the save of OK, the close box or Esc, a DMV party
// written when it is left, an expense cell, a button that writes the vehicle)
// the notice is told once and every box, the expense grid with it, shows the
// record as stored, so the next OK or close box writes nothing typed before
// the notice. The cost adjustment the expense writes keep is no typing of
// the user's: a close with nothing typed is never refused over it.
#include "inventory_env.h"
#include "otherworkstation.h"
#include "typing.h"

#include "core/lmbas.h"
#include "inventory/equipment.h"
#include "inventory/expenses.h"
#include "inventory/hist.h"
#include "inventory/invedit.h"
#include "inventory/inveditor.h"
#include "platform/basic.h"
#include "platform/db/datagrid.h"
#include "platform/forms.h"
#include "records/recordeditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using invtest::InventoryEnv;
using lmtest::ClickOn;
using lmtest::TypeOver;

class EditorRefusals : public InventoryEnv {
protected:
    void SetUp() override
    {
        InventoryEnv::SetUp();
        lmbas::InstallErrorPolicy();
    }
    void TearDown() override
    {
        invtest::UnloadForms({"frmHist", "frmInvEditor", "frmInvEdit"});
        InventoryEnv::TearDown();
    }

    static void other(const QString& file, const QString& sql) { lmtest::OtherWorkstation(file, sql); }
    // The other workstation's expense write: the amount and the vehicle's
    // new cost adjustment together, as its editor stores them.
    void theirAmount(const QString& stock, double amount)
    {
        other(folder.mainDb(), QStringLiteral("Update [VehicleHistory] Set [Amount] = %2 Where [Co_Link] = 0 And "
                                              "[StkNum] = '%1'; Update [Inventory] Set [CostAdjust] = %2 "
                                              "Where [Co_Link] = 0 And [StkNum] = '%1'")
                                   .arg(stock)
                                   .arg(amount));
    }
    // A vehicle at 15,495 with one expense, WIPERS 20.00, as its cost adjustment.
    void addCar(const QString& stock)
    {
        addVehicle(0, stock, inventory::InStock, {{"Retail", 15495}, {"ACV", 9000}, {"CostAdjust", 20}});
        main->execute("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Date], [Description], [Amount]) "
                      "Values (0, ?, '2026-11-02', 'WIPERS', 20)",
                      {stock});
    }
    QVariant dmv(const QString& stock, const char* field)
    {
        return sys->scalar(QStringLiteral("Select [%1] From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = ?").arg(field),
                           {stock});
    }
    QVariant sticker(const QString& stock)
    {
        return sys->scalar(QStringLiteral("Select [%1] From [WSticker] Where [Co_ID] = 0 And [StkNum] = ?")
                               .arg(inventory::StandardColumns()[0]),
                           {stock});
    }
    static QList<double> shownAmounts(lm::DataGrid* grid)
    {
        QList<double> out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, inventory::ColAmount).data(Qt::EditRole).toDouble();
        return out;
    }
    static void showTab(frmInvEditor* e, int tab)
    {
        e->tabInvent->setCurrentIndex(tab);
        QApplication::processEvents();
    }
    // The Amount cell of the first entry, opened and typed into as a user does.
    static QLineEdit* typeAmount(frmInvEditor* e, const QString& text)
    {
        showTab(e, frmInvEditor::Expenses);
        return typeAmount(e->dbgHist, text);
    }
    static QLineEdit* typeAmount(lm::DataGrid* grid, const QString& text)
    {
        const QModelIndex cell = grid->model()->index(0, inventory::ColAmount);
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QApplication::processEvents();
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (box) {
            box->selectAll();
            QTest::keyClicks(box, text);
        }
        return box;
    }
    static void pickPreviousOwner(frmInvEditor* e, qlonglong customer)
    {
        showTab(e, frmInvEditor::Additional);
        e->SSDBCombo1->setFocus();
        e->SSDBCombo1->setBoundText(customer);
    }
};

// The full editor: vehicle R<n> read, then the user types a retail price,
// ticks a standard feature and types a DMV control number; the other
// workstation stores 30.00 for the wipers (and the cost adjustment with it)
// and a change of its own in the field the write under test meets. Every
// way that write ends is told once and leaves the editor open (a click of OK
// that ends a box's write too), every box and the grid showing the record as
// stored; the next OK or close box (taken in turn) closes, telling nothing
// more and writing nothing typed before the notice.
TEST_F(EditorRefusals, EveryRefusedWriteOfTheFullEditorLeavesItOnTheStoredRecord)
{
    const qlonglong theirOwner = main->scalar("Select Min([Cust_ID]) From [Customers]").toLongLong();
    const qlonglong ourOwner = main->scalar("Select Max([Cust_ID]) From [Customers]").toLongLong();
    ASSERT_NE(theirOwner, ourOwner);
    enum class Theirs { Control, Owner, Retail, EntryGone, Amount };
    struct Case {
        const char* how;
        Theirs theirs;
        std::function<void(frmInvEditor*)> meet;
        const char* title; // empty: the message box of the LOTMARK button
    };
    const qlonglong ours = ourOwner;
    const Case cases[] = {
        {"OK", Theirs::Control, [](frmInvEditor* e) { e->cmdDone->click(); }, "Record Changed"},
        {"close box", Theirs::Control, [](frmInvEditor* e) { e->close(); }, "Record Changed"},
        {"Esc", Theirs::Control,
         [](frmInvEditor*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         "Record Changed"},
        {"DMV party left by Tab", Theirs::Owner,
         [ours](frmInvEditor* e) {
             pickPreviousOwner(e, ours);
             QTest::keyClick(e->SSDBCombo1, Qt::Key_Tab);
         },
         "Record Changed"},
        {"DMV party left by Enter", Theirs::Owner,
         [ours](frmInvEditor* e) {
             pickPreviousOwner(e, ours);
             QTest::keyClick(e->SSDBCombo1, Qt::Key_Return);
         },
         "Record Changed"},
        {"DMV party left for another tab", Theirs::Owner,
         [ours](frmInvEditor* e) {
             pickPreviousOwner(e, ours);
             QTabBar* bar = e->tabInvent->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(frmInvEditor::General).center());
             QApplication::processEvents();
         },
         "Record Changed"},
        {"control number, Enter, then OK", Theirs::Control,
         [](frmInvEditor* e) {
             showTab(e, frmInvEditor::Additional);
             TypeOver(e->txtControl, "WS-2");
             QTest::keyClick(e->txtControl, Qt::Key_Return);
             ClickOn(e->cmdDone);
         },
         "Record Changed"},
        {"expense cell left by Enter", Theirs::Amount,
         [](frmInvEditor* e) {
             if (QLineEdit* box = typeAmount(e, "25"))
                 QTest::keyClick(box, Qt::Key_Return);
             QApplication::processEvents();
             QApplication::processEvents();
         },
         "Record Changed"},
        {"expense cell left for OK", Theirs::Amount,
         [](frmInvEditor* e) {
             typeAmount(e, "25");
             ClickOn(e->cmdDone);
             QApplication::processEvents();
         },
         "Record Changed"},
        {"Delete Expense", Theirs::EntryGone,
         [](frmInvEditor* e) {
             showTab(e, frmInvEditor::Expenses);
             e->dbgHist->setCurrentIndex(e->dbgHist->model()->index(0, inventory::ColDescription));
             e->cmdDelExp->click();
             QApplication::processEvents();
         },
         "Record Deleted"},
        {"floor plan None", Theirs::Retail,
         [](frmInvEditor* e) {
             showTab(e, frmInvEditor::FloorPlan);
             e->cmdNoFloor->click();
         },
         "Record Changed"},
        {"LOTMARK button", Theirs::Retail,
         [](frmInvEditor* e) {
             showTab(e, frmInvEditor::Photo);
             e->cmdLotmark->click();
         },
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QString stock = QStringLiteral("R%1").arg(++n);
        addCar(stock);
        frmInvEditor* e = lm::Form<frmInvEditor>();
        e->GetCar(stock);
        e->show();
        QApplication::setActiveWindow(e);
        QApplication::processEvents();
        const QVariant tick = sticker(stock);
        const QVariant control = dmv(stock, "Control #");

        // This workstation's typing, its expenses seen.
        showTab(e, frmInvEditor::Expenses);
        EXPECT_EQ(shownAmounts(e->dbgHist), QList<double>{20});
        showTab(e, frmInvEditor::General);
        TypeOver(e->txtRetail, "19999");
        showTab(e, frmInvEditor::Equipment);
        e->SSCheck2(1)->click();
        showTab(e, frmInvEditor::Additional);
        TypeOver(e->txtControl, "WS-1");

        // The other workstation's.
        double retail = 15495, cost = 30;
        QList<double> entries{30};
        QVariant theirControl = control, owner = dmv(stock, "PrevOwner");
        if (c.theirs == Theirs::EntryGone) {
            other(folder.mainDb(), QStringLiteral("Delete From [VehicleHistory] Where [StkNum] = '%1'; Update [Inventory] "
                                                  "Set [CostAdjust] = 0 Where [StkNum] = '%1'")
                                       .arg(stock));
            cost = 0;
            entries.clear();
        } else {
            theirAmount(stock, 30);
        }
        if (c.theirs == Theirs::Control) {
            theirControl = QStringLiteral("HOST-%1").arg(n);
            other(folder.sysDb(), QStringLiteral("Update [DMVRecord] Set [Control #] = '%1' Where [Stock#] = '%2'")
                                      .arg(theirControl.toString(), stock));
        }
        if (c.theirs == Theirs::Owner) {
            owner = theirOwner;
            other(folder.sysDb(), QStringLiteral("Update [DMVRecord] Set [PrevOwner] = %1 Where [Stock#] = '%2'")
                                      .arg(theirOwner)
                                      .arg(stock));
        }
        if (c.theirs == Theirs::Retail) {
            retail = 16666;
            other(folder.mainDb(), QStringLiteral("Update [Inventory] Set [Retail] = 16666 Where [StkNum] = '%1'").arg(stock));
        }

        prompts.clear();
        if (c.theirs == Theirs::EntryGone)
            prompts.answer(lm::vbYes); // Delete this expense entry?
        prompts.answer(lm::vbOK);
        c.meet(e);
        QApplication::processEvents();
        ASSERT_EQ(prompts.shown().size(), std::string(c.title) == "Record Deleted" ? 2 : 1);
        if (*c.title)
            EXPECT_EQ(prompts.last().title, c.title);
        else
            EXPECT_TRUE(prompts.last().text.startsWith("Error# 3197 - ")) << prompts.last().text.toStdString();
        ASSERT_TRUE(lm::IsLoaded(e));
        {
            // The screen is what the notice says: the record as stored.
            EXPECT_EQ(lm::Val(e->txtRetail->text()), retail);
            EXPECT_EQ(e->txtControl->text(), theirControl.toString());
            EXPECT_EQ(e->SSDBCombo1->BoundText().toLongLong(), owner.toLongLong());
            EXPECT_EQ(e->SSCheck2(1)->isChecked(), tick.toInt() != 0);
            EXPECT_EQ(shownAmounts(e->dbgHist), entries);
            EXPECT_EQ(lm::Val(e->labAdjust->text()), cost);
            EXPECT_EQ(lm::Val(e->labTotExp->text()), cost);
            // The next OK, or close box, closes and tells nothing more.
            if (n % 2)
                e->cmdDone->click();
            else
                e->close();
            EXPECT_FALSE(lm::IsLoaded(e));
            EXPECT_EQ(prompts.shown().size(), std::string(c.title) == "Record Deleted" ? 2 : 1);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Nothing typed before the notice was written; the other's work stands.
        EXPECT_EQ(vehicleField(0, stock, "Retail").toDouble(), retail);
        EXPECT_EQ(dmv(stock, "Control #").toString(), theirControl.toString());
        EXPECT_EQ(dmv(stock, "PrevOwner").toLongLong(), owner.toLongLong());
        EXPECT_EQ(sticker(stock), tick);
        EXPECT_EQ(expenseAmounts(stock), entries);
        EXPECT_EQ(vehicleField(0, stock, "CostAdjust").toDouble(), cost);
    }
}

// Vehicle S<n> with WIPERS 20.00 open on both workstations. This one types
// 25 over the amount (stored, and 25.00 as the cost adjustment); the other
// then stores 30 (its own 30 over the 20 it read was refused first), and the
// cost adjustment 30.00 with it. The close of either editor, by OK or by the
// close box, with nothing typed here since the 25 or with a retail price
// typed, is not refused: the price is stored, and the cost adjustment stays
// the total of the stored entries.
TEST_F(EditorRefusals, TheCostTheExpensesKeepNeverRefusesAClose)
{
    struct Case {
        const char* how;
        bool compact;
        bool closeBox;
        const char* retail; // typed after the expense, or nothing
    } const cases[] = {
        {"full editor, OK", false, false, nullptr},
        {"full editor, close box, a price typed", false, true, "16999"},
        {"compact editor, OK, a price typed", true, false, "16999"},
        {"compact editor, close box", true, true, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QString stock = QStringLiteral("S%1").arg(++n);
        addCar(stock);
        prompts.clear();
        inventory::VehicleEditor* editor = nullptr;
        if (!c.compact) {
            frmInvEditor* e = lm::Form<frmInvEditor>();
            e->GetCar(stock);
            e->show();
            QApplication::setActiveWindow(e);
            QApplication::processEvents();
            QLineEdit* box = typeAmount(e, "25");
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
            editor = e;
        } else {
            frmInvEdit* e = lm::Form<frmInvEdit>();
            e->Set_Car(stock, 1);
            e->Form_Activate();
            e->show();
            invtest::WhenShown("frmHist", [this] {
                frmHist* h = lm::Form<frmHist>();
                QApplication::setActiveWindow(h);
                EXPECT_TRUE(QTest::qWaitForWindowActive(h));
                QLineEdit* box = typeAmount(h->SSDBGrid1, "25");
                EXPECT_NE(box, nullptr);
                if (box)
                    QTest::keyClick(box, Qt::Key_Return);
                QApplication::processEvents();
                h->cmdDone->click();
            });
            e->cmdHist->click();
            editor = e;
        }
        EXPECT_EQ(expenseAmounts(stock), QList<double>{25});
        EXPECT_EQ(vehicleField(0, stock, "CostAdjust").toDouble(), 25);
        EXPECT_EQ(lm::Val(editor->labAdjust->text()), 25);

        if (c.retail) {
            if (!c.compact)
                showTab(static_cast<frmInvEditor*>(editor), frmInvEditor::General);
            TypeOver(editor->txtRetail, c.retail);
        }

        theirAmount(stock, 30); // the other workstation

        if (c.closeBox)
            editor->close();
        else if (c.compact)
            static_cast<frmInvEdit*>(editor)->cmdDone(frmInvEdit::Ok)->click();
        else
            static_cast<frmInvEditor*>(editor)->cmdDone->click();
        QApplication::processEvents();
        EXPECT_TRUE(prompts.shown().isEmpty()) << (prompts.shown().isEmpty() ? "" : prompts.last().text.toStdString());
        EXPECT_FALSE(lm::IsLoaded(editor));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(expenseAmounts(stock), QList<double>{30});
        EXPECT_EQ(vehicleField(0, stock, "CostAdjust").toDouble(), 30);
        EXPECT_EQ(vehicleField(0, stock, "Retail").toDouble(), c.retail ? 16999 : 15495);
    }
}

// Add Vendor on the Expenses tab reads the lender list again and shows the
// vehicle's lender anew: no choice of the user's. The other workstation has
// since floored the vehicle with another lender; OK is not refused and its
// lender stays.
TEST_F(EditorRefusals, TheLenderShownAgainAfterAddVendorIsNotWrittenOverAnothers)
{
    main->execute("Insert Into [Vendors] ([Name], [VendType]) Values ('SECOND FLOOR CO', 0)");
    const QList<qlonglong> lenders = [this] {
        QList<qlonglong> ids;
        for (const auto& row : main->query("Select [Vend_ID] From [Vendors] Where [VendType] = 0 Order By [Vend_ID]").rows)
            ids << row.value(0).toLongLong();
        return ids;
    }();
    ASSERT_GE(lenders.size(), 2);
    addCar("L1");
    main->execute("Update [Inventory] Set [FlrVend_ID] = ? Where [StkNum] = 'L1'", {lenders[0]});
    frmInvEditor* e = lm::Form<frmInvEditor>();
    e->GetCar("L1");
    e->show();
    QApplication::setActiveWindow(e);
    showTab(e, frmInvEditor::Expenses);
    other(folder.mainDb(), QStringLiteral("Update [Inventory] Set [FlrVend_ID] = %1 Where [StkNum] = 'L1'").arg(lenders[1]));
    QTimer::singleShot(0, [] {
        if (auto* r = dynamic_cast<records::RecordEditor*>(QApplication::activeModalWidget()))
            r->cmdDone(1)->click(); // the new vendor cancelled
    });
    e->cmdVendor->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    prompts.clear();
    e->cmdDone->click();
    EXPECT_TRUE(prompts.shown().isEmpty()) << (prompts.shown().isEmpty() ? "" : prompts.last().text.toStdString());
    EXPECT_FALSE(lm::IsLoaded(e));
    EXPECT_EQ(vehicleField(0, "L1", "FlrVend_ID").toLongLong(), lenders[1]);
}

// The compact editor's writes are all of its one row: OK, the close box and
// the Expenses button (which writes what was typed before the history
// opens), refused over a price the other workstation changed, are told once
// and leave every box on the stored vehicle, its new cost included; the next
// OK or close box writes nothing typed before the notice.
TEST_F(EditorRefusals, EveryRefusedWriteOfTheCompactEditorLeavesItOnTheStoredVehicle)
{
    const std::pair<const char*, std::function<void(frmInvEdit*)>> cases[] = {
        {"OK", [](frmInvEdit* e) { e->cmdDone(frmInvEdit::Ok)->click(); }},
        {"close box", [](frmInvEdit* e) { e->close(); }},
        {"Expenses", [](frmInvEdit* e) { e->cmdHist->click(); }},
    };
    int n = 0;
    for (const auto& [how, meet] : cases) {
        SCOPED_TRACE(how);
        const QString stock = QStringLiteral("C%1").arg(++n);
        addCar(stock);
        const QString color = vehicleField(0, stock, "Color").toString();
        frmInvEdit* e = lm::Form<frmInvEdit>();
        e->Set_Car(stock, 1);
        e->Form_Activate();
        e->show();
        QApplication::setActiveWindow(e);
        TypeOver(e->txtRetail, "19999");
        TypeOver(e->txtColor, "RED");
        theirAmount(stock, 30); // the other workstation
        other(folder.mainDb(), QStringLiteral("Update [Inventory] Set [Retail] = 16666 Where [StkNum] = '%1'").arg(stock));

        prompts.clear();
        prompts.answer(lm::vbOK);
        meet(e);
        QApplication::processEvents();
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Record Changed");
        ASSERT_TRUE(lm::IsLoaded(e));
        EXPECT_EQ(lm::Val(e->txtRetail->text()), 16666);
        EXPECT_EQ(e->txtColor->text(), color);
        EXPECT_EQ(lm::Val(e->labAdjust->text()), 30);
        if (n % 2)
            e->cmdDone(frmInvEdit::Ok)->click();
        else
            e->close();
        EXPECT_FALSE(lm::IsLoaded(e));
        EXPECT_EQ(prompts.shown().size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(vehicleField(0, stock, "Retail").toDouble(), 16666);
        EXPECT_EQ(vehicleField(0, stock, "Color").toString(), color);
        EXPECT_EQ(vehicleField(0, stock, "CostAdjust").toDouble(), 30);
    }
}

} // namespace

namespace {

// A close the user asks for whose save meets an error of the file that is
// no other workstation's work (a trigger of the test's own stands for a
// full disk): OK, the close box and Esc of the full editor, OK and the close
// box of the compact one each leave the editor up with the price typed,
// told once why nothing was saved. Once the cause is gone the next OK
// writes what the editor shows.
TEST_F(EditorRefusals, AClosingSaveThatFailsKeepsTheTypingTellsOnceAndTheNextCloseWritesIt)
{
    struct Case {
        const char* how;
        bool compact;
        std::function<void(inventory::VehicleEditor*)> close;
    };
    const Case cases[] = {
        {"full editor, OK", false, [](inventory::VehicleEditor* e) { ClickOn(static_cast<frmInvEditor*>(e)->cmdDone); }},
        {"full editor, close box", false, [](inventory::VehicleEditor* e) { e->close(); }},
        {"full editor, Esc", false,
         [](inventory::VehicleEditor*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"compact editor, OK", true,
         [](inventory::VehicleEditor* e) { ClickOn(static_cast<frmInvEdit*>(e)->cmdDone(frmInvEdit::Ok)); }},
        {"compact editor, close box", true, [](inventory::VehicleEditor* e) { e->close(); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QString stock = QStringLiteral("F%1").arg(++n);
        addCar(stock);
        inventory::VehicleEditor* editor = nullptr;
        if (c.compact) {
            frmInvEdit* e = lm::Form<frmInvEdit>();
            e->Set_Car(stock, 1);
            e->Form_Activate();
            editor = e;
        } else {
            frmInvEditor* e = lm::Form<frmInvEditor>();
            e->GetCar(stock);
            editor = e;
        }
        editor->show();
        QApplication::setActiveWindow(editor);
        QApplication::processEvents();
        TypeOver(editor->txtRetail, "19999");
        main->execute("Create Trigger [DiskFull] Before Update On [Inventory] Begin "
                      "Select Raise(Abort, 'The disk is full.'); End");
        prompts.clear();
        prompts.answer(lm::vbOK);
        c.close(editor);
        QApplication::processEvents();
        ASSERT_TRUE(lm::IsLoaded(editor));
        EXPECT_TRUE(editor->isVisible());
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Changes Not Saved");
        EXPECT_TRUE(prompts.last().text.contains("The disk is full.")) << prompts.last().text.toStdString();
        EXPECT_EQ(lm::Val(editor->txtRetail->text()), 19999);
        EXPECT_EQ(vehicleField(0, stock, "Retail").toDouble(), 15495);

        main->execute("Drop Trigger [DiskFull]");
        if (c.compact)
            ClickOn(static_cast<frmInvEdit*>(editor)->cmdDone(frmInvEdit::Ok));
        else
            ClickOn(static_cast<frmInvEditor*>(editor)->cmdDone);
        QApplication::processEvents();
        EXPECT_FALSE(lm::IsLoaded(editor));
        EXPECT_EQ(prompts.shown().size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(vehicleField(0, stock, "Retail").toDouble(), 19999);
    }
}

} // namespace
