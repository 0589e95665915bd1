// Rows of a vehicle (expenses, the DMV record, the window sticker) are never
// made for a vehicle another workstation has deleted since the screen read
// it; the screen says so once and can be left.
#include "inventory_env.h"

#include "core/lmbas.h"
#include "inventory/hist.h"
#include "inventory/invedit.h"
#include "inventory/inveditor.h"
#include "inventory/invent.h"
#include "inventory/wsticker.h"
#include "platform/db/datagrid.h"
#include "platform/db/recordset.h"
#include "platform/forms.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using invtest::InventoryEnv;

class VehicleOwner : public InventoryEnv {
protected:
    void SetUp() override
    {
        InventoryEnv::SetUp();
        lmbas::InstallErrorPolicy();
    }
    void TearDown() override
    {
        for (const char* f : {"frmHist", "frmInvEditor", "frmInvEdit", "frmWSticker", "frmInvent"})
            for (QWidget* w : lm::LoadedForms())
                if (w->objectName() == QLatin1String(f))
                    lm::Unload(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InventoryEnv::TearDown();
    }
    int rowsOf(const QString& stock)
    {
        return countMain("Select Count(*) From [VehicleHistory] Where [StkNum] = ?", {stock})
            + countSys("Select Count(*) From [DMVRecord] Where [Stock#] = ?", {stock})
            + countSys("Select Count(*) From [WSticker] Where [StkNum] = ?", {stock});
    }
    QStringList titles() const
    {
        QStringList t;
        for (const auto& p : prompts.shown())
            t << p.title;
        return t;
    }
};

// Add Expense on either editor with the vehicle deleted elsewhere stores no
// entry and says so once; the editor then closes without another word, and
// the next vehicle given that stock number starts with no cost.
TEST_F(VehicleOwner, AddExpenseMakesNoEntryForAVehicleDeletedElsewhere)
{
    const std::pair<const char*, std::function<void(const QString&)>> screens[] = {
        {"full editor's Expenses tab",
         [this](const QString& stock) {
             frmInvEditor* e = lm::Form<frmInvEditor>();
             e->GetCar(stock);
             e->show();
             QApplication::setActiveWindow(e);
             e->tabInvent->setCurrentIndex(frmInvEditor::Expenses);
             files().Vehicle_Delete(stock); // the other workstation
             e->cmdAddExp->click();
             EXPECT_EQ(countMain("Select Count(*) From [VehicleHistory] Where [StkNum] = ?", {stock}), 0);
             e->cmdDone->click();
         }},
        {"compact editor's expense history",
         [this](const QString& stock) {
             frmInvEdit* e = lm::Form<frmInvEdit>();
             e->Set_Car(stock, 1);
             e->show();
             invtest::WhenShown("frmHist", [&] {
                 frmHist* h = lm::Form<frmHist>();
                 files().Vehicle_Delete(stock); // the other workstation
                 h->cmdAdd->click();
                 EXPECT_EQ(countMain("Select Count(*) From [VehicleHistory] Where [StkNum] = ?", {stock}), 0);
                 h->cmdDone->click();
             });
             e->cmdHist->click();
             e->cmdDone(frmInvEdit::Ok)->click();
         }},
    };
    int n = 0;
    for (const auto& [name, addAndClose] : screens) {
        SCOPED_TRACE(name);
        const QString stock = QStringLiteral("G%1").arg(++n);
        addVehicle(0, stock, inventory::InStock);
        addExpense(0, stock, 25); // so the history opens without its note
        prompts.clear();
        prompts.answer(lm::vbOK);
        addAndClose(stock);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
        EXPECT_FALSE(lm::IsLoaded<frmInvEdit>());
        EXPECT_EQ(titles(), QStringList{"Record Deleted"});
        EXPECT_EQ(rowsOf(stock), 0);
        EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = ?", {stock}), 0);
        addVehicle(0, stock, inventory::InStock);
        EXPECT_EQ(files().Get_Expense(stock).toDouble(), 0);
    }
}

// The inventory list still shows a vehicle another workstation has deleted:
// Edit says so once and the full editor, which has nothing to show, closes
// at once, making no DMV or sticker row.
TEST_F(VehicleOwner, TheFullEditorOnAVehicleGoneSaysSoAndMakesNoRows)
{
    addVehicle(0, "G8", inventory::InStock);
    addVehicle(0, "G9", inventory::InStock);
    frmInvent* list = lm::Form<frmInvent>();
    list->Form_Activate();
    list->txtSStock->setText("G");
    lm::Recordset* rs = list->Data0->recordset();
    for (int r = 0; r < rs->RecordCount(); ++r)
        if (rs->valueAt(r, rs->fieldIndex("StkNum")).toString() == "G9")
            list->Data0->moveTo(r);
    ASSERT_EQ(list->CurrentStock(), "G9");
    files().Vehicle_Delete("G9"); // the other workstation
    prompts.answer(lm::vbOK);
    // Should the editor come up waiting, it is closed, so the test goes on.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() == "frmInvEditor") {
            ADD_FAILURE() << "the editor waits on a vehicle that is gone";
            lm::Unload(w);
        }
    });
    guard.start(50);
    list->cmdEdit->click();
    guard.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
    EXPECT_EQ(titles(), QStringList{"Record Deleted"});
    EXPECT_EQ(rowsOf("G9"), 0);
}

// Window Stickers moved onto a vehicle another workstation has deleted says
// so once and makes no sticker row, nor the feature lines of its Print page;
// the screen then closes without another word.
TEST_F(VehicleOwner, StickersMovedOntoAVehicleGoneMakeNoRows)
{
    addVehicle(0, "G7", inventory::InStock, {{"Year", 2015}, {"Retail", 9995}});
    lmbas::CurrentStkNum = "1010";
    frmWSticker* f = lm::Form<frmWSticker>();
    f->Form_Activate();
    f->show();
    QApplication::setActiveWindow(f);
    lm::Recordset* rs = f->Data1->recordset();
    int row = -1;
    for (int r = 0; r < rs->RecordCount(); ++r)
        if (rs->valueAt(r, rs->fieldIndex("StkNum")).toString() == "G7")
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_EQ(countSys("Select Count(*) From [WSticker] Where [StkNum] = 'G7'"), 0);
    files().Vehicle_Delete("G7"); // the other workstation
    prompts.answer(lm::vbOK);
    const QModelIndex cell = f->dbgInvent->model()->index(row, 0);
    f->dbgInvent->scrollTo(cell);
    QTest::mouseClick(f->dbgInvent->viewport(), Qt::LeftButton, {}, f->dbgInvent->visualRect(cell).center());
    EXPECT_EQ(titles(), QStringList{"Record Deleted"});
    EXPECT_EQ(countSys("Select Count(*) From [WSticker] Where [StkNum] = 'G7'"), 0);
    f->tabInfo->setCurrentIndex(frmWSticker::Print);
    EXPECT_EQ(countSys("Select Count(*) From [WSOpt] Where [Stock#] = 'G7'")
                  + countSys("Select Count(*) From [WSStd] Where [Stock#] = 'G7'"),
              0);
    lm::Unload(f, lm::UnloadMode::User);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lm::IsLoaded<frmWSticker>());
    EXPECT_EQ(titles(), QStringList{"Record Deleted"});
}

} // namespace
