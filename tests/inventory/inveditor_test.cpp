// The vehicle editor on the sample company (its tabs, saving, floor plan,
// DMV parties, photo, rights), the transfer between companies and the print
// menu's forms, and the screenshots of the list and the editor's tabs.
#include "inventory_env.h"
#include "notafolder.h"
#include "vindb.h"

#include "accounts/bureau.h"
#include "core/lmbas.h"
#include "deals/dealedit.h"
#include "inventory/invedit.h"
#include "inventory/invent.h"
#include "inventory/equipment.h"
#include "inventory/invent_rules.h"
#include "inventory/inveditor.h"
#include "inventory/transfer.h"
#include "inventory/transfers.h"
#include "inventory/vehdata.h"
#include "inventory/vinbas.h"
#include "platform/basic.h"
#include "platform/db/recordset.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_vnd.h"
#include "records/margin.h"
#include "records/reports.h"
#include "screenshot.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using invtest::InventoryEnv;

// Fixture for the vehicle editor tests: it builds on InventoryEnv's sample company, databases
// (main, sys), scripted prompts and data folder, adds cleanup of every form these tests open, and
// adds helpers that open the editor on a stock number, make a picture file and read one DMV
// column.
class VehicleEditor : public InventoryEnv {
protected:
    // Forms are unloaded and report previews closed before the base class tears the environment
    // down, so no form still holds a record of the sample company when that happens.
    void TearDown() override
    {
        // Forms are matched by object name, so a form loaded under any of these names is unloaded
        // whether or not this test opened it on purpose.
        for (const char* f : {"frmMargin", "frmReports", "frmInvEditor", "frmTransfers", "frmInvent"})
            for (QWidget* w : lm::LoadedForms())
                if (w->objectName() == QLatin1String(f))
                    lm::Unload(w);
        // Print tests can leave report previews open as top-level windows; they are found by type
        // and closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<lm::report::ReportPreview*>(w))
                w->close();
        // Unloaded forms and closed previews may only be queued for deletion; flushing the
        // deferred deletes here destroys them before the base teardown runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InventoryEnv::TearDown();
    }

    // The vehicle is loaded with GetCar first and Form_Activate runs after it, the order in which
    // the opening test sees the status panel filled and the sticker row made; later calls reuse
    // whatever lm::Form hands back.
    frmInvEditor* edit(const QString& stock)
    {
        frmInvEditor* e = lm::Form<frmInvEditor>();
        e->GetCar(stock);
        e->Form_Activate();
        return e;
    }
    // A small picture, car.jpg in `dir` (the reader goes by the content).
    static QString makePicture(const QTemporaryDir& dir)
    {
        // The image is saved in PNG format under a .jpg name, which the reading side accepts
        // because it goes by content; an empty string means the save failed, and every caller
        // asserts on that.
        const QString path = dir.filePath("car.jpg");
        // A 40 by 30 RGB32 image filled with one colour is enough for the editor to show a
        // non-null pixmap.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image.save(path, "PNG") ? path : QString();
    }
    // The column name is spliced into the bracketed SQL with arg, while the stock number is bound
    // as a parameter; only company 0, the sample company, is read.
    QVariant dmvField(const QString& stock, const QString& field)
    {
        return sys->scalar(QStringLiteral("Select [%1] From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = ?").arg(field),
                           {stock});
    }
};

// Opening makes the window-sticker row only once, and the status panel follows each vehicle that
// GetCar loads.
TEST_F(VehicleEditor, OpeningShowsTheStatusAndMakesTheStickerRowOnce)
{
    // Precondition: the sample has no sticker row for 1001, so the count after opening shows that
    // the editor made the row.
    ASSERT_EQ(countSys("Select Count(*) From [WSticker] Where [Co_ID] = 0 And [StkNum] = '1001'"), 0);
    frmInvEditor* e = edit("1001");
    EXPECT_TRUE(e->panInventType->text().startsWith("This Unit Was Delivered To \n"));
    EXPECT_EQ(e->windowTitle(), "Inventory Editor  (SAMPLE AUTO SALES)");
    EXPECT_EQ(countSys("Select Count(*) From [WSticker] Where [Co_ID] = 0 And [StkNum] = '1001'"), 1);
    // The new sticker row takes the vehicle's price, 19095 in the sample data.
    EXPECT_EQ(sys->scalar("Select [Price] From [WSticker] Where [Co_ID] = 0 And [StkNum] = '1001'").toDouble(), 19095);
    lm::Unload(e);
    // Opening the same vehicle again must find the existing row and leave the count at 1 rather
    // than adding a duplicate.
    e = edit("1001");
    EXPECT_EQ(countSys("Select Count(*) From [WSticker] Where [Co_ID] = 0 And [StkNum] = '1001'"), 1);
    // GetCar on the loaded editor switches vehicles without reopening the form; 1032 is incoming
    // and 1009 in stock, so the panel text changes with each one.
    e->GetCar("1032");
    EXPECT_TRUE(e->panInventType->text().startsWith("This Unit Is Incoming\nThe Expected Arrival Date Is : "));
    e->GetCar("1009");
    EXPECT_EQ(e->panInventType->text(), "This Unit Is In-Stock\nThere Are No Pending Deposits On This Vehicle");
}

// One edit on each tab, then OK: the editor unloads and every value lands in its own table,
// Inventory in the main database, WSticker and DMVRecord in the sys database.
TEST_F(VehicleEditor, EditsOfEveryTabAreSavedWithOK)
{
    frmInvEditor* e = edit("1009");
    EXPECT_EQ(e->txtMake->text(), "VOLKSWAGEN");
    e->txtColor->setText("RED");
    e->txtDoors->setText("");
    e->cboGas->setCurrentText("PROPANE");
    e->txtMilesIn->setText("45200");
    // A ticked check box is stored as -1, as the Salvage and AW checks below expect.
    e->chkSalvage->setChecked(true);
    // SSCheck1 slot 3 is the AW column of Inventory; SSCheck2 index 1 is the first of
    // StandardColumns, which is stored in WSticker rather than in Inventory.
    e->SSCheck1(3)->setChecked(true);
    e->SSCheck2(1)->setChecked(false);
    e->txtControl->setText("CTRL-9");
    // The DMV combos store the bound id, not the shown text: 5 becomes SoldTo and 2 becomes Emp_ID
    // of the DMVRecord row.
    e->SSDBCombo3->setBoundText(5);
    e->SSDBCombo4->setBoundText(2);
    // cmdDone is OK: it saves every tab and unloads the form, which the next line checks.
    e->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
    EXPECT_EQ(vehicleField(0, "1009", "Color").toString(), "RED");
    EXPECT_EQ(vehicleField(0, "1009", "Doors").toInt(), 0); // a blank number is stored as 0
    EXPECT_EQ(vehicleField(0, "1009", "Fuel").toString(), "PROPANE");
    EXPECT_EQ(vehicleField(0, "1009", "OrigMiles").toInt(), 45200);
    EXPECT_EQ(vehicleField(0, "1009", "Salvage").toInt(), -1);
    EXPECT_EQ(vehicleField(0, "1009", "AW").toInt(), -1); // slot 3
    // The unticked SSCheck2 slot is read back from the sticker table, so OK writes that row as
    // well as the Inventory row.
    EXPECT_EQ(sys->scalar("Select [" + inventory::StandardColumns()[0] +
                          "] From [WSticker] Where [Co_ID] = 0 And [StkNum] = '1009'").toInt(), 0);
    EXPECT_EQ(dmvField("1009", "Control #").toString(), "CTRL-9");
    EXPECT_EQ(dmvField("1009", "SoldTo").toInt(), 5);
    EXPECT_EQ(dmvField("1009", "Emp_ID").toInt(), 2);
}

// Cost is recomputed as ACV, adjustment and pack change; miles follow miles-in; the memo caption
// is trimmed, cut to length and kept in the settings.
TEST_F(VehicleEditor, GeneralTabKeepsCostAndMilesInStep)
{
    frmInvEditor* e = edit("1009");
    // Cost is derived without any explicit call: 5000 + 350.50 + 200 = 5550.5, shown with no
    // trailing zero.
    e->txtACV->setText("5000");
    e->labAdjust->setText("350.50");
    e->txtPack->setText("200");
    EXPECT_EQ(e->txtCost->text(), "5550.5");
    // With the current miles at 0, finishing the miles-in edit copies 45200 into it;
    // editingFinished is emitted by hand because setText alone does not raise it.
    e->txtMiles->setText("0");
    e->txtMilesIn->setText("45200");
    emit e->txtMilesIn->editingFinished();
    EXPECT_EQ(e->txtMiles->text(), "45200");
    // MemoCaption keeps at most 20 characters: 25 X's come back as 20.
    EXPECT_EQ(inventory::MemoCaption(QString(25, 'X')), QString(20, 'X'));
    // The queued input answer has spaces around it; the caption shows it trimmed to NOTES.
    prompts.input("  NOTES  ");
    e->labMemo_Click();
    EXPECT_EQ(e->labMemo->text(), "NOTES");
    // The caption reaches the settings store under Inventory Editor / MemoCap once the editor is
    // unloaded.
    lm::Unload(e);
    EXPECT_EQ(lm::GetSetting(lmbas::AppName, "Inventory Editor", "MemoCap", ""), "NOTES");
}

// The VIN box enables Details only for a full 17-character VIN; losing focus with the decoder
// switched on fills year, make, model, body, doors and cylinders, and Details lists the decoder's
// data.
TEST_F(VehicleEditor, VinBoxDecodesAndDetailsListsTheDecodersData)
{
    // The test needs the VIN database file, and whether it exists is handed to the
    // LM_REQUIRE_VIN_DATABASE macro.
    LM_REQUIRE_VIN_DATABASE(QFileInfo(inventory::VinDatabasePath()).isFile());
    frmInvEditor* e = edit("1009");
    // 16 characters leave Details disabled; the next line adds the 17th and it becomes enabled.
    e->txtVin->setText("1HGCM82633A00435");
    EXPECT_FALSE(e->cmdDetails->isEnabled());
    e->txtVin->setText("1HGCM82633A004352");
    EXPECT_TRUE(e->cmdDetails->isEnabled());

    // The decoder option is switched on only for this test and set back to 0 at the end, where the
    // decoder is also released so no later test shares it.
    lmbas::OptVINDecoder = -1;
    // Year is set to 0 before the lost-focus step, so the 2003 that follows can only have come
    // from the decode.
    e->txtYear->setText("0");
    e->txtVin_LostFocus();
    EXPECT_EQ(e->txtYear->text(), "2003");
    EXPECT_EQ(e->txtMake->text(), "HONDA");
    EXPECT_EQ(e->txtModel->text(), "ACCORD");
    EXPECT_EQ(e->txtType->text(), "COUPE");
    EXPECT_EQ(e->txtDoors->text(), "2");
    EXPECT_EQ(e->txtCyls->text(), "6");

    // The WhenShown callback runs once the data form is up, reads the row count of its grid and
    // closes it with Esc while the Details click is still in progress.
    int rows = 0;
    invtest::WhenShown("frmVehData", [&rows] {
        auto* data = lm::Form<frmVehData>();
        rows = data->dbgOther->rowCount();
        QTest::keyClick(data, Qt::Key_Escape); // Esc unloads it: the next opening starts fresh
    });
    // After the click returns the callback has run: the grid held more than 10 rows and the form
    // is no longer loaded.
    e->cmdDetails->click();
    EXPECT_GT(rows, 10);
    EXPECT_FALSE(lm::IsLoaded<frmVehData>());
    lmbas::OptVINDecoder = 0;
    vinbas::ReleaseVINDecoder();
}

// Picking a lender fills its terms and uncovers the fields; the floor date sets the due date;
// amount, charges and availability are derived; adjustments change the balance; clearing the floor
// plan needs the right and saves at once.
TEST_F(VehicleEditor, FloorPlanWithALenderShowsItsTotals)
{
    frmInvEditor* e = edit("1009");
    // 1009 starts without a lender, so the cover lies over the Floor Plan page; isVisibleTo is
    // used because the form has not been shown.
    EXPECT_TRUE(e->panFloorCover->isVisibleTo(e->tabInvent->widget(frmInvEditor::FloorPlan)));
    e->tabInvent->setCurrentIndex(frmInvEditor::FloorPlan);
    // Lender 1 supplies the rate 7.5 and the 120 days checked below, and choosing it hides the
    // cover.
    e->dbcFloor->setBoundText(1);
    e->dbcFloor_Click();
    EXPECT_EQ(e->txtInt->text(), "7.5");
    EXPECT_EQ(e->txtDays->text(), "120");
    EXPECT_FALSE(e->panFloorCover->isVisibleTo(e->tabInvent->widget(frmInvEditor::FloorPlan)));
    // Floored 10 days ago: CloseUp sets the due date to 120 days after it, and days until due is
    // 120 - 10 = 110.
    const QDate floored = lm::Today().addDays(-10);
    e->dteFloor->setDate(floored);
    e->dteFloor_CloseUp();
    EXPECT_EQ(lm::CDate(e->dteDue->text()), floored.addDays(120));
    EXPECT_EQ(e->labDaysTil->text(), "110");
    // Balance starts equal to the floored amount, and the finance charge is worked from that
    // amount, the lender's rate and the 10 days.
    e->txtAmount->setText("10000");
    EXPECT_EQ(e->labBalance->text(), "10000");
    EXPECT_EQ(e->labFinChg->text(), "20.55"); // 10000 x 7.5% / 365 x 10 days
    // Available is the lender's limit less its other units' balances and this unit's 10000, so the
    // other balances are read from the database instead of hard-coded.
    const double others = main->scalar("Select Sum([FloorBal]) From [Inventory] Where [Co_Link] = 0 And "
                                       "[FlrVend_ID] = 1 And [StkNum] <> '1009'").toDouble();
    EXPECT_EQ(lm::Val(e->labAvail->text()), 250000 - others - 10000);

    // Three answers are queued in order: abc for the first input box, OK for the notice that
    // refuses it, then 200 for the box asked again; prompt index 1 is that notice.
    prompts.input("abc").answer(lm::vbOK).input("200");
    e->cmdAdjust_Click();
    EXPECT_EQ(prompts.shown()[1].text, "The adjustment must be an amount greater then zero!  Please try again.");
    // The accepted adjustment is taken off the balance: 10000 - 200 = 9800.
    EXPECT_EQ(e->labBalance->text(), "9800");
    // A negative amount is accepted and taken off too: 9800 - (-200) = 10000.
    prompts.input("-200");
    e->cmdAdjust_Click();
    EXPECT_EQ(e->labBalance->text(), "10000");
    // OK stores the lender, the balance and the floor date picked above.
    e->cmdDone->click();
    EXPECT_EQ(vehicleField(0, "1009", "FlrVend_ID").toInt(), 1);
    EXPECT_EQ(vehicleField(0, "1009", "FloorBal").toDouble(), 10000);
    EXPECT_EQ(vehicleField(0, "1009", "FloorDate").toDate(), floored);

    // The editor is opened again with security on; an Inventory right of 2 refuses clearing the
    // floor plan with Access Denied, and a right of 1 lets it through.
    e = edit("1009");
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 2;
    prompts.answer(lm::vbOK);
    e->cmdNoFloor_Click();
    EXPECT_EQ(prompts.last().title, "Access Denied");
    lmbas::CurrentUser.Inventory = 1;
    // Clearing the floor plan writes at once, without OK: lender 0, balance 0 and a null floor
    // date.
    e->cmdNoFloor_Click(); // saved at once
    EXPECT_EQ(vehicleField(0, "1009", "FlrVend_ID").toInt(), 0);
    EXPECT_EQ(vehicleField(0, "1009", "FloorBal").toDouble(), 0);
    EXPECT_TRUE(vehicleField(0, "1009", "FloorDate").isNull());
}

// With security on, an Inventory right of 2 makes the editor read-only; hidden costs put a cover
// over the General tab, the Expenses and Floor Plan tabs are refused with Access Denied and the
// tab stays on General.
TEST_F(VehicleEditor, RightsLockFieldsHideCostsAndRefuseTabs)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 2;
    lmbas::CurrentUser.VehicleHistory = 1;
    lmbas::CurrentUser.HideCost = 1;
    frmInvEditor* e = edit("1009");
    EXPECT_EQ(e->windowTitle(), "Inventory Editor  (SAMPLE AUTO SALES)   [READ ONLY]");
    EXPECT_FALSE(e->txtMake->isEnabled());
    EXPECT_TRUE(e->panCover->isVisibleTo(e->tabInvent->widget(frmInvEditor::General)));
    // Each refused tab needs its own queued OK for the Access Denied notice.
    for (int tab : {frmInvEditor::Expenses, frmInvEditor::FloorPlan}) {
        prompts.answer(lm::vbOK);
        e->tabInvent->setCurrentIndex(tab);
        EXPECT_EQ(e->tabInvent->currentIndex(), frmInvEditor::General);
        EXPECT_EQ(prompts.last().title, "Access Denied");
    }
    // On the Additional tab the customer quick add is shown and the vendor one hidden; the
    // customer add is still refused under these rights.
    e->tabInvent->setCurrentIndex(frmInvEditor::Additional);
    EXPECT_FALSE(e->cmdCustomer->isHidden());
    EXPECT_TRUE(e->cmdVendor->isHidden());
    prompts.answer(lm::vbOK);
    e->cmdCustomer_Click(); // the quick adds need the System Data right too
    EXPECT_EQ(prompts.last().title, "Access Denied");
}

// The quick adds of the Additional tab, done or cancelled: every box that
// shares the customer list (here, in the deal editor and in the bureau
// screen) still opens on it and reaches every customer, the new one
// included, and a control number typed and not yet saved stays.
TEST_F(VehicleEditor, QuickAddsKeepTheSharedCustomerListAndWhatWasTyped)
{
    // The deal editor, on deal 1, and the bureau screen are loaded so that their customer boxes
    // share the list with the DMV combos.
    frmDeals* deal = lm::Form<frmDeals>();
    deal->Set_CurrentDeal("1");
    frmBureau* bureau = lm::Form<frmBureau>();
    frmInvEditor* e = edit("1001");
    e->show();
    e->tabInvent->setCurrentIndex(frmInvEditor::Additional);
    // The stored control number is kept to prove the typed one is not written by any quick add,
    // only by OK.
    const QString control = dmvField("1001", "Control #").toString();
    // The control number is typed with key clicks into the focused box, as a user would type it,
    // and is not yet saved.
    e->txtControl->setFocus();
    e->txtControl->clear();
    QTest::keyClicks(e->txtControl, "DMV-77");
    lmbas::ReturnCode = 0; // no DMV box asks for the new record
    // The three DMV combos, the bureau's customer box and the deal's three buyer boxes are all
    // checked after every add.
    QList<lm::DataCombo*> boxes{e->SSDBCombo1, e->SSDBCombo2, e->SSDBCombo3, bureau->dbcCustomer};
    for (int i = 0; i < 3; ++i)
        boxes << deal->dbcBuyers(i);
    // Each box's bound value before the adds; every box must still hold it after each add, done or
    // cancelled.
    QVariantList chosen;
    for (lm::DataCombo* box : boxes)
        chosen << box->BoundText();

    // One row per quick add and outcome; only the customer add that is done leaves a new customer,
    // so newCustomers is 1 there and 0 in every other row.
    struct Case {
        const char* add;
        QPushButton* button;
        bool done;
        const char* name;   // typed into the new record's first box
        int newCustomers;   // customers the add leaves in the file
    } const cases[] = {
        {"customer", e->cmdCustomer, true, "QUICKADD", 1},  {"customer", e->cmdCustomer, false, "DROPPED", 0},
        {"employee", e->cmdEmployee, true, "HIRED", 0},     {"employee", e->cmdEmployee, false, "NOTHIRED", 0},
        {"vendor", e->cmdVendor, true, "SUPPLIER", 0},      {"vendor", e->cmdVendor, false, "NOSUPPLIER", 0},
    };
    // The customer count before any add; after each case the boxes must list this many plus the
    // customers added so far.
    const int customers = countMain("Select Count(*) From [Customers]");
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.add) + (c.done ? " done" : " cancelled"));
        if (c.button == e->cmdVendor) // the vendor add is offered on the tabs with vendors
            e->tabInvent->setCurrentIndex(frmInvEditor::Expenses);
        ASSERT_TRUE(c.button->isVisible());
        // The zero timer fires once the click has opened the record editor and its modal loop runs
        // events; it types the name into the first box and presses done (0) or cancel (1). The
        // ASSERT inside only leaves the lambda.
        QTimer::singleShot(0, [c] {
            auto* r = dynamic_cast<records::RecordEditor*>(QApplication::activeModalWidget());
            // An ASSERT failing here only ends the lambda, not the test, so the modal record
            // editor is left open.
            ASSERT_NE(r, nullptr);
            if (auto* cust = dynamic_cast<records::frmE_Cust*>(r))
                cust->Text(0)->setText(c.name);
            else if (auto* emp = dynamic_cast<records::frmE_Emp*>(r))
                emp->Text(0)->setText(c.name);
            else if (auto* vnd = dynamic_cast<records::frmE_Vnd*>(r))
                vnd->Text(0)->setText(c.name);
            r->cmdDone(c.done ? 0 : 1)->click();
        });
        // The click returns only after the record editor has closed.
        c.button->click();
        // Flushing deferred deletes removes the closed record editor before the boxes are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The vendor case moved to Expenses; going back to Additional puts the shared boxes on
        // screen again.
        e->tabInvent->setCurrentIndex(frmInvEditor::Additional);
        // The running total becomes 1 with the first case and stays there, since no later case
        // adds a customer.
        added += c.newCustomers;
        EXPECT_EQ(e->txtControl->text(), "DMV-77");
        // Max over no rows is null, which toLongLong turns into 0, so newId is 0 until QUICKADD
        // has been saved.
        const qlonglong newId =
            main->scalar("Select Max([Cust_ID]) From [Customers] Where [Last/CoName] = 'QUICKADD'").toLongLong();
        for (int b = 0; b < boxes.size(); ++b) {
            lm::DataCombo* box = boxes.at(b);
            SCOPED_TRACE(box->objectName().toStdString());
            // Each box keeps its earlier choice through the add.
            EXPECT_EQ(box->BoundText(), chosen.at(b));
            ASSERT_GT(box->count(), 0);
            // The popup must still open on the shared list after an add.
            box->showPopup();
            EXPECT_TRUE(box->view()->isVisible());
            box->hidePopup();
            // Scrolled to its end, the list holds every customer.
            while (box->model()->canFetchMore({}))
                box->model()->fetchMore({});
            EXPECT_EQ(box->count(), customers + added);
            if (newId > 0) {
                bool listed = false;
                // The new customer is found by its id in UserRole, not by its shown text.
                for (int i = 0; i < box->count(); ++i)
                    listed = listed || box->itemData(i, Qt::UserRole).toLongLong() == newId;
                EXPECT_TRUE(listed);
            }
        }
    }
    // Exactly one QUICKADD exists: the cancelled add saved nothing and the done one saved a single
    // row.
    EXPECT_EQ(countMain("Select Count(*) From [Customers] Where [Last/CoName] = 'QUICKADD'"), 1);
    EXPECT_EQ(dmvField("1001", "Control #").toString(), control); // typed, not yet saved
    // OK is what writes the typed control number to DMVRecord.
    e->cmdDone->click();
    EXPECT_EQ(dmvField("1001", "Control #").toString(), "DMV-77");
    lm::Unload(bureau);
    lm::Unload(deal);
}

// Clearing a DMV combo's index and text and leaving it stores 0 for that party at once, without
// OK; combo 3 is SoldTo.
TEST_F(VehicleEditor, DmvComboLeftBlankStoresNoneAtOnce)
{
    frmInvEditor* e = edit("1001");
    // Precondition: the sample 1001 has a SoldTo party, so the 0 afterwards shows a change.
    ASSERT_NE(dmvField("1001", "SoldTo").toInt(), 0);
    e->SSDBCombo3->setCurrentIndex(-1);
    e->SSDBCombo3->setEditText(QString());
    e->DMVCombo_LostFocus(3);
    EXPECT_EQ(dmvField("1001", "SoldTo").toInt(), 0);
}

// Browse copies the picture into Photos as <stock>.jpg and Remove deletes it; stock numbers that
// would escape the folder, and a Photos folder that is a link, are refused with a message and
// nothing written.
TEST_F(VehicleEditor, PhotoIsCopiedIntoThePhotosFolderAndRemoved)
{
    QTemporaryDir pics;
    const QString picture = makePicture(pics);
    ASSERT_FALSE(picture.isEmpty());
    // ImageSent starts at -1 so the 0 after Browse shows that storing a photo resets it.
    main->execute("Update [Inventory] Set [ImageSent] = -1 Where [Co_Link] = 0 And [StkNum] = '1009'");
    frmInvEditor* e = edit("1009");
    // The queued file answer stands in for the file dialog that Browse opens.
    prompts.file(picture);
    e->cmdBrowse_Click();
    const QString stored = folder.path() + "/Photos/1009.jpg";
    EXPECT_TRUE(QFile::exists(stored));
    EXPECT_EQ(vehicleField(0, "1009", "DetailImage").toString(), "1009.jpg");
    EXPECT_EQ(vehicleField(0, "1009", "ImageSent").toInt(), 0);
    EXPECT_FALSE(e->imgPhoto->pixmap().isNull());
    // The Yes answers Remove's confirmation; afterwards the file is gone, DetailImage is empty and
    // ImageSent is null.
    prompts.answer(lm::vbYes);
    e->cmdRemove_Click();
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_EQ(vehicleField(0, "1009", "DetailImage").toString(), "");
    EXPECT_TRUE(vehicleField(0, "1009", "ImageSent").isNull());

    // A stock number that would lead out of the Photos folder is refused.
    for (const char* name : {"../1009.jpg", "A/B.jpg", "..\\x.jpg", ""})
        EXPECT_FALSE(inventory::PhotoPath(folder.path(), QString::fromLatin1(name))) << name;
    // A vehicle whose stock number contains ../ is added so Browse can be tried on it.
    addVehicle(0, "../X");
    e->GetCar("../X");
    // One OK is queued for the refusal message, and no X.jpg may appear beside Photos.
    prompts.file(picture).answer(lm::vbOK);
    e->cmdBrowse_Click();
    EXPECT_EQ(prompts.last().text, "This stock# cannot name a photo file.");
    EXPECT_FALSE(QFile::exists(folder.path() + "/X.jpg"));

    // The dealer put the Photos folder on another disk behind a link: the
    // shared folder is read and written only as a folder of its own, so
    // Browse tells them, once, and writes nothing there.
    QTemporaryDir disk;
    // Photos is replaced by a symbolic link to another temporary directory.
    ASSERT_TRUE(QDir(folder.path() + "/Photos").removeRecursively());
    ASSERT_TRUE(QFile::link(disk.path(), folder.path() + "/Photos"));
    e->GetCar("1009");
    // Prompts are cleared so messages() holds only what this Browse says.
    prompts.clear();
    prompts.answer(lm::vbOK);
    e->cmdBrowse_Click();
    EXPECT_EQ(prompts.messages(), QStringList{"The Photos folder " + QDir::toNativeSeparators(folder.path() + "/Photos")
                                              + " is a link, a pipe or a file, not a folder of its own: the photo was "
                                                "not stored."});
    // Nothing is written through the link: the target directory stays empty, the link stays in
    // place and DetailImage stays empty.
    EXPECT_TRUE(QDir(disk.path()).isEmpty());
    EXPECT_TRUE(QFileInfo(folder.path() + "/Photos").isSymLink());
    EXPECT_EQ(vehicleField(0, "1009", "DetailImage").toString(), "");
}

// The Photos folder itself replaced by a link to a folder outside that holds
// the vehicle's picture name, a link to nowhere, a pipe or a file: Browse and
// Remove say so once and write or remove nothing, the Photo tab shows
// nothing from there, and the outside folder stays byte for byte.
TEST_F(VehicleEditor, APhotosFolderThatIsALinkPipeOrFileTakesAndLosesNoPhoto)
{
    // For each planted kind that is not a real folder, Browse and Remove each show one message,
    // change no field, and leave the outside folder exactly as it was.
    QTemporaryDir pics;
    const QString picture = makePicture(pics);
    ASSERT_FALSE(picture.isEmpty());
    QTemporaryDir outside;
    // The outside folder holds a file with the vehicle's photo name, so any read, write or delete
    // through Photos would touch it.
    ASSERT_TRUE(QFile::copy(picture, outside.filePath("1009.jpg")));
    // Fixed owner-only permissions give the snapshot a known value to compare.
    ASSERT_TRUE(QFile::setPermissions(outside.filePath("1009.jpg"), QFile::ReadOwner | QFile::WriteOwner));
    // Each entry of the snapshot is its name, its permissions and its contents in hex, so any
    // rename, chmod or write shows as a difference.
    const auto outsideFiles = [&] {
        QStringList out;
        for (const QFileInfo& f : QDir(outside.path()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(f.filePath());
            out << f.fileName() + ' ' + QString::number(int(f.permissions())) + ' '
                       + (file.open(QIODevice::ReadOnly) ? file.readAll().toHex() : QByteArray());
        }
        return out;
    };
    const QStringList before = outsideFiles();
    // The record already claims a stored photo, 1009.jpg with ImageSent -1, and both fields must
    // survive both buttons unchanged.
    main->execute("Update [Inventory] Set [DetailImage] = '1009.jpg', [ImageSent] = -1 "
                  "Where [Co_Link] = 0 And [StkNum] = '1009'");
    const QString photos = folder.path() + "/Photos";
    const QString told = "The Photos folder " + QDir::toNativeSeparators(photos)
                         + " is a link, a pipe or a file, not a folder of its own: ";

    for (const auto& c : lmtest::kNotAFolderCases) {
        SCOPED_TRACE(c.what);
        lmtest::PlantedPipes pipes;
        // plantNotAFolder puts the case's kind at the Photos path, pointing at the outside folder
        // where a link is planted.
        ASSERT_TRUE(lmtest::plantNotAFolder(c.kind, photos, outside.path(), pipes));
        frmInvEditor* e = edit("1009");
        // The Photo tab shows no picture read through a Photos that is not a folder.
        EXPECT_TRUE(e->imgPhoto->pixmap().isNull());
        prompts.clear();
        // One OK is queued for each of the two messages, the Browse one and the Remove one.
        prompts.answer(lm::vbOK);
        e->cmdBrowse_Click();
        prompts.answer(lm::vbOK);
        e->cmdRemove_Click();
        EXPECT_EQ(prompts.messages(), QStringList({told + "the photo was not stored.", told + "the photo was not removed."}));
        EXPECT_EQ(vehicleField(0, "1009", "DetailImage").toString(), "1009.jpg");
        EXPECT_EQ(vehicleField(0, "1009", "ImageSent").toInt(), -1);
        // For each kind, the planted pipes must report that nothing waited on them.
        EXPECT_FALSE(pipes.waited());
        EXPECT_EQ(outsideFiles(), before);
        // No entry named gone may appear in the outside folder.
        EXPECT_FALSE(QFileInfo::exists(outside.filePath("gone")));
        lm::Unload(e);
    }
    // The loop leaves the last planted entry at the Photos path; it is removed here.
    QFile::remove(photos);
}

// A file that is no picture goes to the error policy: the unit keeps the
// photo it had and its fields stay as they were.
TEST_F(VehicleEditor, BrowsingAFileThatIsNoPictureKeepsTheEarlierPhoto)
{
    // A file that cannot be read as a picture raises one runtime error through the policy and
    // leaves the stored photo, its fields and the Photos folder as they were.
    QTemporaryDir pics;
    const QString picture = makePicture(pics);
    ASSERT_FALSE(picture.isEmpty());
    const QString notPicture = pics.filePath("notes.jpg");
    {
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QList<int> errors;
    // The policy records each error number and answers Leave, so the error goes no further than
    // the browse.
    lm::setErrorPolicy([&errors](const lm::RuntimeError& e) {
        errors << e.number();
        return lm::ErrorAnswer::Leave;
    });
    // A real photo is placed for 1009 and the record points at it, so the test can show it is not
    // replaced.
    const QString stored = folder.path() + "/Photos/1009.jpg";
    QDir().mkpath(folder.path() + "/Photos");
    ASSERT_TRUE(QFile::copy(picture, stored));
    main->execute("Update [Inventory] Set [DetailImage] = '1009.jpg', [ImageSent] = -1 "
                  "Where [Co_Link] = 0 And [StkNum] = '1009'");
    // The stored bytes are read first, so they can be compared byte for byte after the failed
    // browse.
    QFile before(stored);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray photo = before.readAll();

    frmInvEditor* e = edit("1009");
    prompts.file(notPicture);
    e->cmdBrowse_Click();
    // Exactly one runtime error reaches the policy, with the number given here.
    EXPECT_EQ(errors, QList<int>{481});
    QFile after(stored);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), photo);
    EXPECT_EQ(vehicleField(0, "1009", "DetailImage").toString(), "1009.jpg");
    EXPECT_EQ(vehicleField(0, "1009", "ImageSent").toInt(), -1);
    // No file ending in .part is left in Photos.
    EXPECT_TRUE(QDir(folder.path() + "/Photos").entryList({"*.part"}, QDir::Files).isEmpty());
}

// What the user typed on any tab stays in its box through Browse and Remove,
// and OK saves it with the photo's fields.
TEST_F(VehicleEditor, PhotoButtonsKeepTheTypedEditsThatOKSaves)
{
    // For a Remove and for a Browse, edits typed on three tabs stay in their boxes, and OK saves
    // them together with the photo's fields.
    QTemporaryDir pics;
    const QString picture = makePicture(pics);
    ASSERT_FALSE(picture.isEmpty());
    QDir().mkpath(folder.path() + "/Photos");
    // 1011 gets a photo file so that Remove has something to delete; 1012 starts without one and
    // gets it by Browse.
    ASSERT_TRUE(QFile::copy(picture, folder.path() + "/Photos/1011.jpg"));
    // The fifth optional column is the one ticked by SSCheck1(5), as the stored value checked
    // after OK shows.
    const QString slot5 = inventory::OptionalColumns()[4];
    const struct {
        const char* stock;
        bool browse;
        const char* detailImage;
    } cases[] = {{"1011", false, ""}, {"1012", true, "1012.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock);
        // The slot is flipped from its stored value, so the check after OK works whichever way the
        // sample holds it.
        const bool ticked = vehicleField(0, c.stock, slot5).toInt() == -1;
        frmInvEditor* e = edit(c.stock);
        e->txtMake->setText("ZZREMOVE");
        e->txtModel->setText("ZZMODEL");
        e->tabInvent->setCurrentIndex(frmInvEditor::FloorPlan);
        // Picking lender 1 uncovers the floor plan fields so the amount can be typed.
        e->dbcFloor->setBoundText(1);
        e->dbcFloor_Click();
        e->txtAmount->setText("4321");
        e->SSCheck1(5)->setChecked(!ticked);
        e->tabInvent->setCurrentIndex(frmInvEditor::Photo);
        if (c.browse) {
            prompts.file(picture);
            e->cmdBrowse->click();
        } else {
            prompts.answer(lm::vbYes);
            e->cmdRemove->click();
        }
        EXPECT_EQ(e->txtMake->text(), "ZZREMOVE");
        EXPECT_EQ(e->txtModel->text(), "ZZMODEL");
        EXPECT_EQ(lm::Val(e->txtAmount->text()), 4321);
        EXPECT_EQ(e->SSCheck1(5)->isChecked(), !ticked);
        e->cmdDone->click();
        EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
        EXPECT_EQ(vehicleField(0, c.stock, "Make").toString(), "ZZREMOVE");
        EXPECT_EQ(vehicleField(0, c.stock, "Model").toString(), "ZZMODEL");
        // The floored amount is stored both as the original amount and as the balance.
        EXPECT_EQ(vehicleField(0, c.stock, "FlrVend_ID").toInt(), 1);
        EXPECT_EQ(vehicleField(0, c.stock, "OrgFloor").toDouble(), 4321);
        EXPECT_EQ(vehicleField(0, c.stock, "FloorBal").toDouble(), 4321);
        EXPECT_EQ(vehicleField(0, c.stock, slot5).toInt(), ticked ? 0 : -1);
        EXPECT_EQ(vehicleField(0, c.stock, "DetailImage").toString(), c.detailImage);
        EXPECT_EQ(QFile::exists(folder.path() + "/Photos/" + c.stock + ".jpg"), c.browse);
        // Flushing deletes the unloaded editor before the next case opens a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A date box takes only what it can store: a typed date that is no date, or
// lies outside the box's range, is refused where it was typed (and again by
// OK, which leaves the editor open with every edit); a stored date the user
// leaves alone passes; a save that fails keeps the editor open too.
// Going on to another vehicle with the editor loaded (as the inventory list
// and a floor-plan reminder do) is refused while a typed date is impossible:
// one message naming the box, the vehicle kept with all that was typed, nothing
// stored. Put right, the move stores the edits and shows the next vehicle.
TEST_F(VehicleEditor, AnotherVehicleIsNotShownWhileATypedDateIsImpossible)
{
    // 1018 is given lender 1 so its floor plan date boxes are in play.
    main->execute("Update [Inventory] Set [FlrVend_ID] = 1 Where [Co_Link] = 0 And [StkNum] = '1018'");
    frmInvEditor* e = edit("1018");
    // Each case types an impossible date, 02/30/2026 for the stock date and 04/31/2027 for the due
    // date, along with a different make.
    const struct {
        lm::BoundDateEdit* box;
        const char* typed;
        const char* told;
        const char* make;
    } cases[] = {
        {e->dteStkDate, "02302026", "Stock Date must be a date from 01/01/1990 to 12/31/9999.", "FIRSTMAKE"},
        {e->dteDue, "04312027", "Balance Due must be a date from 01/01/1800 to 12/31/9999.", "NEXTMAKE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString storedMake = vehicleField(0, "1018", "Make").toString();
        const QVariant storedDue = vehicleField(0, "1018", "DueDate");
        // The make typed here shows that the refused move keeps edits other than the date.
        e->txtMake->setText(c.make);
        c.box->clear();
        // Key clicks go through the box's input handling as typing does; the text it then shows is
        // kept and compared after the refusal.
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        const QString typed = c.box->text();
        // The prompt count before the move: exactly one message must be added.
        const qsizetype shown = prompts.shown().size();
        prompts.answer(lm::vbOK);
        // Moving to 1009 is refused; the stock box still shows 1018, the typed text is kept, and
        // neither the make nor the due date is written.
        e->GetCar("1009");
        ASSERT_EQ(prompts.shown().size(), shown + 1) << prompts.messages().join(" | ").toStdString();
        EXPECT_EQ(prompts.last().text, QString::fromLatin1(c.told));
        EXPECT_EQ(e->txtStock->text().trimmed(), "1018");
        EXPECT_EQ(c.box->text(), typed);
        EXPECT_EQ(e->txtMake->text(), c.make);
        EXPECT_EQ(vehicleField(0, "1018", "Make").toString(), storedMake);
        EXPECT_EQ(vehicleField(0, "1018", "DueDate"), storedDue);
        // With the date put right the same move saves the edits, the new make included, and shows
        // 1009 without any further message.
        c.box->setDate(QDate(2027, 4, 30));
        e->GetCar("1009");
        EXPECT_EQ(prompts.shown().size(), shown + 1);
        EXPECT_EQ(e->txtStock->text().trimmed(), "1009");
        EXPECT_EQ(vehicleField(0, "1018", "Make").toString(), c.make);
        // Back to 1018 for the next case; its stored make is read again at the top of the loop.
        e->GetCar("1018");
    }
    // Both boxes end with the correcting date, 04/30/2027, set by the two cases.
    EXPECT_EQ(vehicleField(0, "1018", "StkDate").toDate(), QDate(2027, 4, 30));
    EXPECT_EQ(vehicleField(0, "1018", "DueDate").toDate(), QDate(2027, 4, 30));
}

// Leaving a date box with an impossible or out-of-range date is refused with a Notice naming the
// box's range and the focus returns to it; OK from another tab refuses again, returns to that tab
// and writes nothing.
TEST_F(VehicleEditor, DateBoxesRefuseImpossibleAndOutOfRangeDatesInPlace)
{
    main->execute("Update [Inventory] Set [FlrVend_ID] = 1 Where [Co_Link] = 0 And [StkNum] = '1018'");
    const QString storedMake = vehicleField(0, "1018", "Make").toString();
    frmInvEditor* e = edit("1018");
    // The form is shown and made active so that the focus moves by Tab and the return of focus can
    // be checked.
    e->show();
    QApplication::setActiveWindow(e);
    e->txtMake->setText("NEWMAKE");
    const QString stock = "Stock Date must be a date from 01/01/1990 to 12/31/9999.";
    const QString floor = "Floor Date must be a date from 01/01/1800 to 12/31/9999.";
    const QString due = "Balance Due must be a date from 01/01/1800 to 12/31/9999.";
    // Boundaries are tried on both sides: 02/29/2026 is refused because 2026 is not a leap year,
    // 12/31/1989 lies below the stock date range and 01/01/1990 is the first date taken; the floor
    // date starts at 01/01/1800.
    const struct {
        lm::BoundDateEdit* box;
        int tab;
        const char* typed;
        // An empty told marks a date that must be taken without a message.
        QString told; // empty: taken
    } cases[] = {
        {e->dteStkDate, frmInvEditor::General, "13/45/2026", stock},
        {e->dteStkDate, frmInvEditor::General, "02/29/2026", stock},
        {e->dteStkDate, frmInvEditor::General, "01/01/1900", stock},
        {e->dteStkDate, frmInvEditor::General, "12/31/1989", stock},
        {e->dteStkDate, frmInvEditor::General, "01/01/1990", {}},
        {e->dteStkDate, frmInvEditor::General, "02/28/2026", {}},
        {e->dteFloor, frmInvEditor::FloorPlan, "12/31/1799", floor},
        {e->dteFloor, frmInvEditor::FloorPlan, "01/01/1800", {}},
        {e->dteDue, frmInvEditor::FloorPlan, "04/31/2027", due},
        {e->dteDue, frmInvEditor::FloorPlan, "04/30/2027", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        e->tabInvent->setCurrentIndex(c.tab);
        c.box->setFocus();
        c.box->setText(c.typed);
        const qsizetype shown = prompts.shown().size();
        // OK is queued only where a Notice is expected; for a taken date none is needed.
        if (!c.told.isEmpty())
            prompts.answer(lm::vbOK);
        // Tab leaves the box, which starts the check; processEvents runs any check posted for
        // later.
        QTest::keyClick(c.box, Qt::Key_Tab);
        QApplication::processEvents();
        if (c.told.isEmpty()) {
            EXPECT_EQ(prompts.shown().size(), shown);
            continue;
        }
        ASSERT_EQ(prompts.shown().size(), shown + 1);
        EXPECT_EQ(prompts.last().text, c.told);
        EXPECT_EQ(prompts.last().title, "Notice");
        // After the refusal the focus is back in the box and the typed text is still there.
        EXPECT_EQ(QApplication::focusWidget(), c.box);
        EXPECT_EQ(c.box->text(), c.typed);
        // OK from another tab: the box is shown and told again, nothing is written.
        e->tabInvent->setCurrentIndex(frmInvEditor::Equipment);
        prompts.answer(lm::vbOK);
        e->cmdDone->click();
        EXPECT_TRUE(lm::IsLoaded<frmInvEditor>());
        EXPECT_EQ(prompts.last().text, c.told);
        EXPECT_EQ(e->tabInvent->currentIndex(), c.tab);
        EXPECT_EQ(e->txtMake->text(), "NEWMAKE");
        // The refused OK leaves the earlier make unwritten in the database.
        EXPECT_EQ(vehicleField(0, "1018", "Make").toString(), storedMake);
    }
    // The last case left every box valid, so this OK saves and closes: the make and the three
    // taken dates, 02/28/2026, 01/01/1800 and 04/30/2027.
    e->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
    EXPECT_EQ(vehicleField(0, "1018", "Make").toString(), "NEWMAKE");
    EXPECT_EQ(vehicleField(0, "1018", "StkDate").toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(vehicleField(0, "1018", "FloorDate").toDate(), QDate(1800, 1, 1));
    EXPECT_EQ(vehicleField(0, "1018", "DueDate").toDate(), QDate(2027, 4, 30));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A stored date out of the range, left alone, passes; a write the file
    // refuses keeps the editor open with the edit, and OK writes it later.
    main->execute("Update [Inventory] Set [StkDate] = '1900-01-01' Where [Co_Link] = 0 And [StkNum] = '1019'");
    // The trigger aborts every update of Inventory, so the save fails and the editor must stay
    // open with TEAL.
    main->execute("Create Trigger [refuse] Before Update On [Inventory] Begin Select Raise(Abort, 'refused'); End");
    e = edit("1019");
    e->txtColor->setText("TEAL");
    e->cmdDone->click();
    EXPECT_TRUE(lm::IsLoaded<frmInvEditor>());
    EXPECT_EQ(e->txtColor->text(), "TEAL");
    // With the trigger dropped, the next OK writes TEAL and the 1900 date is still stored as it
    // was.
    main->execute("Drop Trigger [refuse]");
    e->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
    EXPECT_EQ(vehicleField(0, "1019", "Color").toString(), "TEAL");
    EXPECT_EQ(vehicleField(0, "1019", "StkDate").toDate(), QDate(1900, 1, 1));
}

// Each vehicle's Floor Plan tab shows its own lender's rate, days and limit
// and the figures that follow from them, whichever lender comes first by name.
TEST_F(VehicleEditor, FloorPlanTabShowsTheVehiclesOwnLenderScreenshot)
{
    // A second lender is added whose name sorts before the sample's lender, so the tab cannot just
    // be showing the first lender by name.
    main->execute("Insert Into [Vendors] ([Vend_ID], [Co_Link], [VendType], [Name], [Active], [FloorInt], [FloorDays], "
                  "[FloorLimit]) Values (60, 0, 0, 'AAA FLOOR CAPITAL', -1, 12, 30, 50000)");
    // Every floor plan is cleared first, so each lender's other balances are only the units
    // floored below.
    main->execute("Update [Inventory] Set [FlrVend_ID] = 0, [FloorBal] = 0 Where [Co_Link] = 0");
    // The helper gives one unit a lender, equal original amount and balance, and a floor date the
    // given number of days before today.
    const auto floored = [this](const char* stock, int lender, int amount, int daysAgo) {
        main->execute("Update [Inventory] Set [FlrVend_ID] = ?, [OrgFloor] = ?, [FloorBal] = ?, [FloorDate] = ? "
                      "Where [Co_Link] = 0 And [StkNum] = ?",
                      {lender, amount, amount, lm::Today().addDays(-daysAgo).toString(Qt::ISODate), stock});
    };
    floored("1009", 1, 10000, 10);
    floored("1012", 1, 300, 5); // another unit of the same lender
    floored("1010", 60, 5000, 20);
    // Available for 1009: 250000 - (300 + 10000) = 239700; for 1010: 50000 - 5000 = 45000.
    const struct {
        const char* stock;
        const char* lender;
        const char* rate;
        const char* days;
        const char* limit;
        const char* available; // limit - (the lender's other balances + this one)
        const char* charges;   // amount x rate / 100 / 365 x days floored
    } cases[] = {
        {"1009", "OZARK FLOOR PLAN FINANCE", "7.5", "120", "250000", "239700", "20.55"}, // 750 / 365 x 10
        {"1010", "AAA FLOOR CAPITAL", "12", "30", "50000", "45000", "32.88"},           // 600 / 365 x 20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock);
        frmInvEditor* e = edit(c.stock);
        e->tabInvent->setCurrentIndex(frmInvEditor::FloorPlan);
        EXPECT_EQ(e->dbcFloor->currentText(), c.lender);
        EXPECT_EQ(e->txtInt->text(), c.rate);
        EXPECT_EQ(e->txtDays->text(), c.days);
        EXPECT_EQ(e->labLimit->text(), c.limit);
        EXPECT_EQ(e->labAvail->text(), c.available);
        EXPECT_EQ(e->labFinChg->text(), c.charges);
        // Only the 1009 view is saved as a screenshot.
        if (QLatin1String(c.stock) == QLatin1String("1009"))
            lm::test::SaveScreenshot(e, "inventory-editor-floorplan-floored");
        lm::Unload(e);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A floor date picked from the calendar moves the due date to the lender's
// days after it, also over a due date already set; a typed one fills only an
// empty due date.
TEST_F(VehicleEditor, FloorDatePickedFromTheCalendarMovesTheDueDateScreenshot)
{
    // The lender's days are set to 30, so a floor date of 01/15/2027 gives a due date of
    // 02/14/2027.
    main->execute("Update [Vendors] Set [FloorDays] = 30 Where [Vend_ID] = 1");
    main->execute("Update [Inventory] Set [FlrVend_ID] = 1, [OrgFloor] = 8000, [FloorBal] = 8000 Where [Co_Link] = 0 "
                  "And [StkNum] = '1009'");
    frmInvEditor* e = edit("1009");
    e->show();
    QApplication::setActiveWindow(e);
    e->tabInvent->setCurrentIndex(frmInvEditor::FloorPlan);
    // The date box's calendar button is found as its QToolButton child and clicked like a mouse
    // user would.
    auto* button = e->dteFloor->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    // A typed date with an empty due date fills it, a typed date keeps a due date already set, and
    // a picked date replaces either.
    const struct {
        const char* due;
        bool picked;
        const char* expected;
    } cases[] = {
        {"", false, "02/14/2027"},
        {"03/01/2027", false, "03/01/2027"},
        {"03/01/2027", true, "02/14/2027"},
        {"", true, "02/14/2027"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.due) + (c.picked ? " picked" : " typed"));
        // The floor date is cleared each round so the date set in that round is the one that
        // drives the due date.
        e->dteFloor->clear();
        e->dteDue->setText(c.due);
        if (c.picked) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCalendarWidget* calendar = e->dteFloor->calendar();
            ASSERT_TRUE(calendar && calendar->isVisible());
            calendar->setSelectedDate(QDate(2027, 1, 15));
            // Return in the calendar's view commits the selected date and closes the popup.
            QTest::keyClick(calendar->findChild<QAbstractItemView*>(), Qt::Key_Return);
            EXPECT_FALSE(calendar->isVisible());
        } else {
            e->dteFloor->setFocus();
            // The typed route sets the text and leaves with Tab, which is what applies the date.
            e->dteFloor->setText("01/15/2027");
            QTest::keyClick(e->dteFloor, Qt::Key_Tab);
        }
        EXPECT_EQ(e->dteFloor->text(), "01/15/2027");
        EXPECT_EQ(e->dteDue->text(), c.expected);
    }
    // F4 opens the calendar on the floor date already entered; the open popup is captured with the
    // form.
    QTest::keyClick(e->dteFloor, Qt::Key_F4);
    ASSERT_TRUE(e->dteFloor->calendar()->isVisible());
    EXPECT_EQ(e->dteFloor->calendar()->selectedDate(), QDate(2027, 1, 15));
    lm::test::SaveScreenshotWithPopup(e, e->dteFloor->calendar(), "inventory-editor-floor-calendar");
    e->dteFloor->calendar()->hide();
    // OK stores the floor date and the due date of the last case.
    e->cmdDone->click();
    EXPECT_EQ(vehicleField(0, "1009", "FloorDate").toDate(), QDate(2027, 1, 15));
    EXPECT_EQ(vehicleField(0, "1009", "DueDate").toDate(), QDate(2027, 2, 14));
}

// ---------------------------------------------------------------------------
// Transfers

class Transfers : public VehicleEditor {
protected:
    // The sample company is joined by company 7, SECOND LOT, so transfers have somewhere to go.
    void SetUp() override
    {
        VehicleEditor::SetUp();
        main->execute("Insert Into [Company] ([Co_ID], [Name]) Values (7, 'SECOND LOT')");
    }
};

// TransferVehicle takes the main and sys databases, the source company and stock, and the target
// company and stock, and returns whether it moved the vehicle.
TEST_F(Transfers, MoveToAnotherCompanyTakesEveryRelatedRow)
{
    // A deal in company 3 names 1009; it belongs to another company and must keep that number
    // after the move.
    addDeal(3, {{"Stock#", "1009"}});
    addExpense(0, "1009", 120);
    // The expense count at the source is read before the move, so the count at the target can be
    // compared with it.
    const int expenses = countMain("Select Count(*) From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = '1009'");
    edit("1009"); // gives it a sticker row
    lm::Unload<frmInvEditor>();
    // The vehicle row, the sticker row, the DMV row and every expense row move to company 7 as B7,
    // and no 1009 remains in Inventory.
    ASSERT_TRUE(inventory::TransferVehicle(*main, *sys, 0, "1009", 7, "B7"));
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 7 And [StkNum] = 'B7'"), 1);
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = '1009'"), 0);
    EXPECT_EQ(countSys("Select Count(*) From [WSticker] Where [Co_ID] = 7 And [StkNum] = 'B7'"), 1);
    EXPECT_EQ(countSys("Select Count(*) From [DMVRecord] Where [Co_ID] = 7 And [Stock#] = 'B7'"), 1);
    EXPECT_EQ(countMain("Select Count(*) From [VehicleHistory] Where [Co_Link] = 7 And [StkNum] = 'B7'"), expenses);
    EXPECT_EQ(countMain("Select Count(*) From [DealInfo] Where [Co_Link] = 3 And [Stock#] = '1009'"), 1);
}

TEST_F(Transfers, RenumberInOneCompanyMovesDealLinksAndCommissions)
{
    // Renumbering 1001 within company 0 moves its deal's Stock# link and its commission row to
    // A1001.
    ASSERT_TRUE(inventory::TransferVehicle(*main, *sys, 0, "1001", 0, "A1001"));
    EXPECT_EQ(countMain("Select Count(*) From [DealInfo] Where [Co_Link] = 0 And [Stock#] = 'A1001'"), 1);
    EXPECT_EQ(countSys("Select Count(*) From [Commissions] Where [Co_ID] = 0 And [Stock#] = 'A1001'"), 1);
    // 1031 is named in a deal's first trade-in slot, which follows the rename to T1031.
    ASSERT_TRUE(inventory::TransferVehicle(*main, *sys, 0, "1031", 0, "T1031"));
    EXPECT_EQ(countMain("Select Count(*) From [DealInfo] Where [Co_Link] = 0 And [Stock#T1] = 'T1031'"), 1);
    // A company without vehicles, or without that number, changes nothing:
    // the rows that name the missing number stay as they are.
    EXPECT_FALSE(inventory::TransferVehicle(*main, *sys, 9, "1002", 0, "X"));
    // A sticker row without a vehicle row does not count as a vehicle: the transfer fails and the
    // row stays where it is.
    sys->execute("Insert Into [WSticker] ([Co_ID], [StkNum]) Values (0, 'NOSUCH')");
    EXPECT_FALSE(inventory::TransferVehicle(*main, *sys, 0, "NOSUCH", 0, "X1"));
    EXPECT_EQ(countSys("Select Count(*) From [WSticker] Where [Co_ID] = 0 And [StkNum] = 'NOSUCH'"), 1);
}

TEST_F(Transfers, AFailureHalfWayLeavesEverythingAtTheSource)
{
    // The trigger aborts the DMVRecord update part way through; the call throws, and the rows
    // already changed in the main database are undone as well.
    sys->execute("Create Trigger [refuse] Before Update On [DMVRecord] Begin Select Raise(Abort, 'refused'); End");
    EXPECT_THROW(inventory::TransferVehicle(*main, *sys, 0, "1009", 7, "B7"), lm::RuntimeError);
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1009'"), 1);
    EXPECT_EQ(countSys("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = '1009'"), 1);
    EXPECT_EQ(countMain("Select Count(*) From [VehicleHistory] Where [Co_Link] = 7"), 0);
}

TEST_F(Transfers, ScreenChecksTheRulesAndTransfers)
{
    // The transfer screen lists both companies; choose sets a side's combo to the row whose text
    // is the company, then runs that side's click handler.
    frmTransfers* t = lm::Form<frmTransfers>();
    ASSERT_EQ(t->lstDlr->count(), 2);
    const auto choose = [t](int side, const QString& company) {
        for (int i = 0; i < t->lstDlr->count(); ++i)
            if (t->lstDlr->item(i)->text() == company)
                t->cboDlr(side)->setCurrentIndex(i);
        t->cboDlr_Click(side);
    };
    // The button starts disabled and stays so until both stock boxes hold text, as the next steps
    // show.
    EXPECT_FALSE(t->cmdXFer->isEnabled());
    choose(0, "0");
    choose(1, "7");
    t->txtXStock(0)->setText("1032"); // incoming
    EXPECT_FALSE(t->cmdXFer->isEnabled());
    t->txtXStock(1)->setText("b7");
    EXPECT_TRUE(t->cmdXFer->isEnabled());
    prompts.answer(lm::vbOK);
    // 1032 is incoming, so the transfer is refused as not in stock; the message splits its two
    // lines with two carriage returns.
    t->cmdXFer_Click();
    EXPECT_EQ(prompts.last().text, QString("The 'TRANSFER FROM' vehicle is not in stock!") + QString(2, QChar(13)) +
                                       "Please enter a different stock#.");
    // 1006 is sold on a pending deal, so the transfer is refused.
    t->txtXStock(0)->setText("1006"); // sold on a pending deal
    prompts.answer(lm::vbOK);
    t->cmdXFer_Click();
    EXPECT_EQ(prompts.last().text, "This Vehicle is linked to one or more deals and cannot be transferred!");
    // A valid stock fills the vehicle label with its year, make and model.
    t->txtXStock(0)->setText("1009");
    EXPECT_TRUE(t->labVehicle->text().startsWith("2017 VOLKSWAGEN JETTA"));
    // The lowercase b7 typed before is stored as B7, and the source box is cleared after the
    // transfer.
    prompts.answer(lm::vbOK);
    t->cmdXFer_Click();
    EXPECT_EQ(prompts.last().text, "Transfer Complete!");
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 7 And [StkNum] = 'B7'"), 1);
    EXPECT_TRUE(t->txtXStock(0)->text().isEmpty());
    // Same company, number in use.
    choose(0, "0");
    choose(1, "0");
    // Within one company, 1011 is already in use as a target.
    t->txtXStock(0)->setText("1010");
    t->txtXStock(1)->setText("1011");
    prompts.answer(lm::vbOK);
    t->cmdXFer_Click();
    EXPECT_EQ(prompts.last().text, "The 'TRANSFER TO' stock# is already in use!  Please enter a different stock#.");
    // A number the company does not hold moves nothing and says so.
    t->txtXStock(0)->setText("NOSUCH");
    t->txtXStock(1)->setText("X1");
    prompts.answer(lm::vbOK);
    t->cmdXFer_Click();
    EXPECT_EQ(prompts.last().text, QString("The 'TRANSFER FROM' stock# was not found!") + QString(2, QChar(13)) +
                                       "Please enter a different stock#.");
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = 'X1'"), 0);
    EXPECT_EQ(t->txtXStock(0)->text(), "NOSUCH");
}

// A new number that means "no vehicle" in a deal is refused; a rename from
// or to a real number leaves every other deal's vehicle slots as they were,
// their empty slots included.
TEST_F(Transfers, RenumberNeverTouchesADealsEmptySlots)
{
    // Every deal's number and three stock slots are quoted and joined in rowid order, so any
    // change to any slot, an empty one included, alters the string.
    const auto dealSlots = [this] {
        return main->scalar("Select Group_Concat(quote([Deal_Number]) || quote([Stock#]) || quote([Stock#T1]) || "
                            "quote([Stock#T2]), ';') From (Select * From [DealInfo] Order By rowid)")
            .toString();
    };
    // All stock numbers, quoted and joined in rowid order, show any renamed or added vehicle.
    const auto stocks = [this] {
        return main->scalar("Select Group_Concat(quote([StkNum]), ';') From (Select * From [Inventory] Order By rowid)")
            .toString();
    };
    const QString dealsBefore = dealSlots(), stocksBefore = stocks();
    // The sample holds at least one slot that is '0', the value meaning no vehicle.
    ASSERT_TRUE(dealsBefore.contains("'0'"));
    frmTransfers* t = lm::Form<frmTransfers>();
    // The helper finds the sample company's row in the list, selects it on both sides and emits
    // activated, as a user pick would, then types the target with key clicks and presses Transfer.
    const auto rename = [t](const QString& from, const QString& to) {
        const int sample = int(t->lstDlr->row(t->lstDlr->findItems("0", Qt::MatchExactly).value(0)));
        for (int side = 0; side <= 1; ++side) {
            t->cboDlr(side)->setCurrentIndex(sample);
            emit t->cboDlr(side)->activated(sample);
        }
        ASSERT_EQ(t->labCO(1)->text(), "0");
        t->txtXStock(0)->setText(from);
        t->txtXStock(1)->clear();
        QTest::keyClicks(t->txtXStock(1), to);
        t->cmdXFer->click();
    };
    const QString refusal = "The 'TRANSFER TO' stock# cannot be blank, 0 or NONE!  Please enter a different stock#.";
    // Blank, 0 and NONE in any case are refused, including with spaces around them.
    for (const char* to : {"   ", "0", "NONE", "none", " 0 "}) {
        SCOPED_TRACE(to);
        prompts.answer(lm::vbOK);
        rename("1030", to);
        EXPECT_EQ(prompts.last().text, refusal);
        EXPECT_EQ(t->txtXStock(0)->text(), "1030"); // left for correction
        EXPECT_EQ(stocks(), stocksBefore);
        EXPECT_EQ(dealSlots(), dealsBefore);
    }
    // 1030 is renamed to x1030, stored as X1030, and back again; afterwards the vehicles and every
    // deal slot match the snapshot taken at the start.
    for (const auto& [from, to] : {std::pair{"1030", "x1030"}, std::pair{"X1030", "1030"}}) {
        prompts.answer(lm::vbOK);
        rename(from, to);
        EXPECT_EQ(prompts.last().text, "Transfer Complete!");
    }
    EXPECT_EQ(stocks(), stocksBefore);
    EXPECT_EQ(dealSlots(), dealsBefore);
    // A vehicle that already carries such a number (kept from older data) can
    // be given a real one; the deals' empty slots stay empty.
    for (const char* held : {"0", "   ", "NONE"}) {
        SCOPED_TRACE(held);
        addVehicle(0, held);
        prompts.answer(lm::vbOK);
        rename(held, "Z1");
        EXPECT_EQ(prompts.last().text, "Transfer Complete!");
        EXPECT_EQ(vehicleField(0, "Z1", "StkNum"), "Z1");
        EXPECT_EQ(dealSlots(), dealsBefore);
        // Z1 is deleted so the next held number can be renamed to Z1 as well.
        main->execute("Delete From [Inventory] Where [StkNum] = 'Z1'");
    }
}

// A user whose costs are hidden reaches the covered ACV and Pack boxes
// neither by Enter nor by Tab nor by a click, in either editor: the stored
// costs come back unchanged after OK.
TEST_F(VehicleEditor, CoveredCostsTakeNoFocusOrInputInEitherEditor)
{
    // Security on with the Inventory right 1 and hidden costs puts the cover over ACV and Pack in
    // both the full and the compact editor.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 1;
    lmbas::CurrentUser.HideCost = 1;
    // ACV, Pack and the cost adjustment are read quoted and joined, so any change, even to null,
    // shows.
    const auto costs = [this] {
        return main->scalar("Select quote([ACV]) || quote([Pack]) || quote([CostAdjust]) From [Inventory] "
                            "Where [Co_Link] = 0 And [StkNum] = '1009'")
            .toString();
    };
    const QString before = costs();
    ASSERT_TRUE(before.startsWith("8200")); // the sample's ACV
    // Each editor is opened through its own path and used through the shared base type; first is
    // where keyboard travel starts and ok is that editor's OK.
    struct Case {
        const char* editor;
        std::function<inventory::VehicleEditor*()> open;
        std::function<QWidget*(inventory::VehicleEditor*)> first;
        std::function<void(inventory::VehicleEditor*)> ok;
    };
    const Case cases[] = {
        {"full", [this] { return edit("1009"); }, [](auto* e) { return e->dteStkDate; },
         [](auto* e) { static_cast<frmInvEditor*>(e)->cmdDone->click(); }},
        {"compact",
         [] {
             frmInvEdit* e = lm::Form<frmInvEdit>();
             e->Set_Car("1009", 1);
             e->Form_Activate();
             return e;
         },
         [](auto* e) { return e->txtVin; },
         [](auto* e) { static_cast<frmInvEdit*>(e)->cmdDone(frmInvEdit::Ok)->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        inventory::VehicleEditor* e = c.open();
        e->show();
        QApplication::processEvents();
        ASSERT_TRUE(e->panCover->isVisible());
        // From the first field, 40 presses each of Return, Tab and Backtab must never land the
        // focus on either covered box.
        for (const auto key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab}) {
            c.first(e)->setFocus();
            for (int step = 0; step < 40; ++step) {
                QWidget* at = e->focusWidget();
                ASSERT_NE(at, nullptr);
                EXPECT_NE(at, e->txtACV) << key << " " << step;
                EXPECT_NE(at, e->txtPack) << key << " " << step;
                QTest::keyClick(at, key);
            }
        }
        for (QLineEdit* box : {static_cast<QLineEdit*>(e->txtACV), static_cast<QLineEdit*>(e->txtPack)}) {
            // At the box's place on screen the cover is hit; the box itself
            // takes no click and no key either.
            const QPoint centre = box->mapTo(e, box->rect().center());
            // At the centre of each box the cover is the widget found, so a click there hits the
            // cover.
            EXPECT_EQ(e->childAt(centre), e->panCover);
            QTest::mouseClick(e->childAt(centre), Qt::LeftButton);
            // A click and a typed key sent straight to the box give it no focus and no text, which
            // the unchanged costs after OK confirm.
            QTest::mouseClick(box, Qt::LeftButton);
            EXPECT_NE(e->focusWidget(), box);
            QTest::keyClicks(box, "1");
        }
        c.ok(e);
        EXPECT_EQ(costs(), before);
    }
}

// A vehicle deleted on another workstation while an editor shows it: a price
// typed and the editor closed by OK, Esc or its close box is told once,
// nothing is written, none of the vehicle's rows is made again, and the
// editor closes. (The compact editor's Esc is its Cancel, which drops the
// typing without a save.)
TEST_F(VehicleEditor, AVehicleDeletedElsewhereIsToldAndItsEditorCloses)
{
    // The application's own error policy is installed, so the deleted-record notice is shown as a
    // prompt.
    lmbas::InstallErrorPolicy();
    // Each editor is closed by OK, Esc or its close box after its vehicle has been deleted
    // underneath it; the compact editor's Esc is left out.
    struct Editor {
        const char* name;
        std::function<inventory::VehicleEditor*(const QString&)> open;
        std::function<void(inventory::VehicleEditor*)> ok;
    };
    const Editor editors[] = {
        {"full", [this](const QString& stock) { return static_cast<inventory::VehicleEditor*>(edit(stock)); },
         [](auto* e) { static_cast<frmInvEditor*>(e)->cmdDone->click(); }},
        {"compact",
         [](const QString& stock) {
             frmInvEdit* e = lm::Form<frmInvEdit>();
             e->Set_Car(stock, 1);
             e->Form_Activate();
             return static_cast<inventory::VehicleEditor*>(e);
         },
         [](auto* e) { static_cast<frmInvEdit*>(e)->cmdDone(frmInvEdit::Ok)->click(); }},
    };
    const std::pair<const char*, std::function<void(const Editor&, inventory::VehicleEditor*)>> closes[] = {
        {"OK", [](const Editor& ed, auto* e) { ed.ok(e); }},
        {"Esc", [](const Editor&, auto* e) { QTest::keyClick(e, Qt::Key_Escape); }},
        {"close box", [](const Editor&, auto* e) { e->close(); }},
    };
    int n = 0;
    for (const Editor& ed : editors) {
        for (const auto& [how, close] : closes) {
            if (std::string(ed.name) == "compact" && std::string(how) == "Esc")
                continue;
            SCOPED_TRACE(std::string(ed.name) + " " + how);
            // Each run uses a new stock number, X1, X2 and so on, so no run finds rows left by
            // another.
            const QString stock = QStringLiteral("X%1").arg(++n);
            addVehicle(0, stock, inventory::InStock, {{"Retail", 15000}});
            inventory::VehicleEditor* e = ed.open(stock);
            e->show();
            QApplication::processEvents();
            files().Vehicle_Delete(stock); // the other workstation
            // The price is typed over the whole field, so closing has a change to write.
            e->txtRetail->selectAll();
            QTest::keyClicks(e->txtRetail, "19999");
            prompts.clear();
            prompts.answer(lm::vbOK);
            close(ed, e);
            // Closing this way must unload the editor after exactly one Record Deleted notice.
            EXPECT_FALSE(lm::IsLoaded(e));
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.last().title, "Record Deleted");
            EXPECT_TRUE(prompts.last().text.startsWith("This record was deleted on another workstation"))
                << prompts.last().text.toStdString();
            // The vehicle's row in Inventory, DMVRecord and WSticker must not be made again by the
            // save.
            EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = ?", {stock}), 0);
            EXPECT_EQ(countSys("Select Count(*) From [DMVRecord] Where [Stock#] = ?", {stock}), 0);
            EXPECT_EQ(countSys("Select Count(*) From [WSticker] Where [StkNum] = ?", {stock}), 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// The vehicle's rows are one save: the DMV control number changed on another
// workstation since the editor read it refuses the price typed with it too,
// and the notice that none was saved and that the screen shows the record as
// stored is true of every box: the editor stays, the price and the control
// number as stored, and the next OK or the close box closes it writing
// nothing, their number kept.
TEST_F(VehicleEditor, ARefusedRowOfTheVehicleKeepsItsOtherRowsUnwritten)
{
    lmbas::InstallErrorPolicy();
    const auto retail = [this] { return vehicleField(0, "1014", "Retail").toDouble(); };
    const double before = retail();
    // OK and the close box are tried in turn; each first attempt is refused, and the second closes
    // without writing.
    const std::pair<const char*, std::function<void(frmInvEditor*)>> closes[] = {
        {"OK", [](frmInvEditor* e) { e->cmdDone->click(); }},
        {"close box", [](frmInvEditor* e) { e->close(); }},
    };
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        frmInvEditor* e = edit("1014");
        e->show();
        QApplication::processEvents();
        // OK's run uses HOST-7 and the close box's HOST-8, so the second run's stored value
        // differs from the first's.
        const QString theirs = QStringLiteral("HOST-%1").arg(how[0] == 'O' ? 7 : 8);
        // The control number is changed in the database after the editor has read it, as another
        // workstation would.
        sys->execute("Update [DMVRecord] Set [Control #] = ? Where [Co_ID] = 0 And [Stock#] = '1014'", {theirs});
        e->txtRetail->selectAll();
        QTest::keyClicks(e->txtRetail, "19999");
        e->txtControl->selectAll();
        QTest::keyClicks(e->txtControl, "WS-9");
        prompts.clear();
        prompts.answer(lm::vbOK);
        // The first close is refused with one Record Changed notice; the price is not written even
        // though only the DMV row conflicted.
        close(e);
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Record Changed");
        EXPECT_TRUE(prompts.last().text.contains("None of your changes were saved")) << prompts.last().text.toStdString();
        EXPECT_EQ(retail(), before);
        EXPECT_EQ(dmvField("1014", "Control #").toString(), theirs);
        // The editor stays loaded and now shows the stored control number and the stored price.
        ASSERT_TRUE(lm::IsLoaded<frmInvEditor>());
        EXPECT_EQ(e->txtControl->text(), theirs);
        EXPECT_EQ(lm::Val(e->txtRetail->text()), before);

        // The second close unloads the editor with no further prompt and no write; the other
        // workstation's number stays.
        close(e);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(lm::IsLoaded<frmInvEditor>());
        EXPECT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(retail(), before);
        EXPECT_EQ(dmvField("1014", "Control #").toString(), theirs);
    }
}

// Enter from the field before the covered costs goes on to the next open
// field (the retail price), so the price typed next lands there and not over
// the field the focus would otherwise have stayed in.
TEST_F(VehicleEditor, EnterPassesOverTheCoveredCostsToTheNextOpenFieldInEitherEditor)
{
    // With costs hidden, Enter from the field before the covered costs goes on to Retail, so
    // typing lands there and the field left behind keeps its value.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 1;
    lmbas::CurrentUser.HideCost = 1;
    frmInvEditor* full = edit("1009");
    full->show();
    QApplication::processEvents();
    ASSERT_TRUE(full->panCover->isVisible());
    // Full editor: State, Fuel Type, then past ACV and Pack to Retail, then the memo.
    full->txtTtlState->setFocus();
    QTest::keyClick(full->txtTtlState, Qt::Key_Return);
    EXPECT_EQ(full->focusWidget(), full->cboGas);
    // The fuel type is remembered so it can be shown unchanged after the price has been typed.
    const QString fuel = full->cboGas->currentText();
    QTest::keyClick(full->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(full->focusWidget(), full->txtRetail);
    QTest::keyClicks(full->focusWidget(), "12995");
    EXPECT_EQ(full->txtRetail->text(), "12995");
    EXPECT_EQ(full->cboGas->currentText(), fuel);
    QTest::keyClick(full->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(full->focusWidget(), full->Text1);
    full->cmdDone->click();

    // Compact editor, covered for the user and, without security, by DETAILS
    // unticked: the memo, then past ACV and Pack to Retail, then the VIN.
    for (const bool security : {true, false}) {
        SCOPED_TRACE(security ? "costs blocked" : "DETAILS unticked");
        lmbas::SecurityOn = security ? -1 : 0;
        frmInvEdit* e = lm::Form<frmInvEdit>();
        e->Set_Car("1009", 1);
        e->Form_Activate();
        if (!security)
            e->chkDetail->setChecked(false);
        e->show();
        QApplication::processEvents();
        ASSERT_TRUE(e->panCover->isVisible());
        e->Text1->setFocus();
        e->Text1->setText("CLEAN");
        QTest::keyClick(e->Text1, Qt::Key_Return);
        EXPECT_EQ(e->focusWidget(), e->txtRetail);
        QTest::keyClicks(e->focusWidget(), "12995");
        EXPECT_EQ(e->Text1->text(), "CLEAN");
        QTest::keyClick(e->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(e->focusWidget(), e->txtVin);
        // Cancel leaves the editor without saving, and the unload makes sure the next round opens
        // a new one.
        e->cmdDone(frmInvEdit::Cancel)->click();
        lm::Unload<frmInvEdit>();
    }
}

// An unfloored vehicle: the cover lies over every floor-plan field, whatever
// the window's size, and no key reaches the fields under it.
TEST_F(VehicleEditor, UnflooredFloorPlanIsCoveredAtEverySizeScreenshot)
{
    // Unfloored, every floor plan field lies inside the cover and is disabled at each size tried,
    // while the lender combo stays outside it.
    frmInvEditor* e = edit("1009");
    e->show();
    e->tabInvent->setCurrentIndex(frmInvEditor::FloorPlan);
    // Global rectangles compare widgets with different parents in one coordinate space.
    const auto globalRect = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const QList<QWidget*> covered{e->dteFloor, e->dteDue, e->txtAmount, e->labBalance, e->txtInt,
                                  e->txtDays,  e->labLimit, e->labAvail, e->labDaysTil, e->labFinChg, e->cmdAdjust};
    // Two fixed sizes and the form's minimum size hint are tried.
    for (const QSize size : {QSize(1200, 860), QSize(900, 640), e->minimumSizeHint()}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        e->resize(size);
        QApplication::processEvents();
        ASSERT_TRUE(e->panFloorCover->isVisible());
        for (QWidget* w : covered) {
            EXPECT_TRUE(globalRect(e->panFloorCover).contains(globalRect(w))) << w->objectName().toStdString();
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
        // The lender combo stays clear of the cover, so a lender can still be chosen.
        EXPECT_FALSE(globalRect(e->panFloorCover).intersects(globalRect(e->dbcFloor)));
    }
    e->resize(900, 640);
    QApplication::processEvents();
    lm::test::SaveScreenshot(e, "inventory-editor-floorplan-unfloored");

    // A lender chosen: the cover goes and the fields take keys.
    e->dbcFloor->setBoundText(1);
    e->dbcFloor_Click();
    EXPECT_FALSE(e->panFloorCover->isVisible());
    EXPECT_TRUE(e->txtAmount->isEnabled());
    EXPECT_TRUE(e->txtInt->isEnabled());
}

// The status panel is a label: each of its lines stands on its own line.
TEST_F(VehicleEditor, StatusPanelBreaksItsLines)
{
    // Carriage returns inside the facts become line breaks in the label text.
    const QChar cr(13);
    struct Case {
        int status;
        // The three facts are the expected arrival date, the deposit note and the delivery line,
        // each used by the status shown in its case.
        inventory::StatusFacts facts;
        QStringList lines;
    };
    // Status 0 is incoming, 1 in stock with or without a deposit note, 2 delivered; each fact's
    // leading carriage return starts its own line.
    const Case cases[] = {
        {0, {"04/01/2026", {}, {}}, {"This Unit Is Incoming", "The Expected Arrival Date Is : 04/01/2026"}},
        {1, {}, {"This Unit Is In-Stock", "There Are No Pending Deposits On This Vehicle"}},
        {1,
         {{}, cr + QStringLiteral("Note : SMITH Has A $500 Deposit On This Vehicle") + cr + "See Deal# (12)", {}},
         {"This Unit Is In-Stock", "Note : SMITH Has A $500 Deposit On This Vehicle", "See Deal# (12)"}},
        {2, {{}, {}, cr + QStringLiteral("SMITH On 08/03/2026 - Deal# (12)")},
         {"This Unit Was Delivered To ", "SMITH On 08/03/2026 - Deal# (12)"}},
    };
    // value_or("none") makes a missing panel fail the comparison instead of ending the test.
    for (const Case& c : cases)
        EXPECT_EQ(inventory::StatusPanel(c.status, c.facts).value_or("none").split('\n'), c.lines) << c.status;
    // Status 3 gives no panel at all.
    EXPECT_FALSE(inventory::StatusPanel(3, {}).has_value());

    // The editor shows the in-stock 1009 and the delivered 1001 on two lines.
    frmInvEditor* e = edit("1009");
    EXPECT_EQ(e->panInventType->text().split('\n'),
              (QStringList{"This Unit Is In-Stock", "There Are No Pending Deposits On This Vehicle"}));
    e->GetCar("1001");
    EXPECT_EQ(e->panInventType->text().split('\n'),
              (QStringList{"This Unit Was Delivered To ", "ANDERSON On 08/03/2026 - Deal# (1)"}));
}

// ---------------------------------------------------------------------------
// Print menu

TEST_F(VehicleEditor, EveryPrintMenuFormPrintsAPageForTheCurrentVehicle)
{
    // With no printer found, each printed form goes to a PDF in the temporary folder, one per menu
    // item.
    QTemporaryDir out;
    lm::report::setPdfFallbackFolder(out.path());
    lm::report::setPrinterProbe([] { return false; });
    main->execute("Update [Inventory] Set [Int1] = -1 Where [Co_Link] = 0 And [StkNum] In ('1009', '1010')");
    frmInvent* list = lm::Form<frmInvent>();
    list->Form_Activate();
    // The list shows 1009 before each item, so every form prints for the same vehicle.
    list->ShowVehicle("1009");
    const QStringList items{"mnuBuyGuide", "mnuJacket", "mnuDMVBook", "mnuKeyTag", "mnuRepair", "mnuStkCard",
                            "mnuStkTag",   "mnuHistory", "mnuPurchase", "mnuSelected", "mnuRetail"};
    int printed = 0;
    for (const QString& item : items) {
        SCOPED_TRACE(item.toStdString());
        list->ShowVehicle("1009");
        // A form that asks for margins gets it printed to option 1 and unloaded by the callback.
        invtest::WhenShown("frmMargin", [] {
            frmMargin* m = lm::Form<frmMargin>();
            m->PrintTo(1);
            lm::Unload(m);
        });
        // One OK is queued for any message a form shows.
        prompts.answer(lm::vbOK);
        list->PrintItem(item);
        const int now = QDir(out.path()).entryList({"*.pdf"}, QDir::Files).size();
        // Each item must add exactly one PDF; the last message is printed on failure.
        EXPECT_EQ(now, printed + 1) << prompts.last().text.toStdString();
        printed = now;
    }
    // A missing file hides its entry when the menu opens.
    QFile::remove(folder.path() + "/stktag.rep");
    list->SSCommand1_Click();
    list->mnuPrint->hide();
    EXPECT_FALSE(list->menuItem("mnuStkTag")->isVisible());
    EXPECT_TRUE(list->menuItem("mnuSelected")->isVisible());
    // The printer probe and the PDF folder are reset so later tests print normally.
    lm::report::setPrinterProbe(nullptr);
    lm::report::setPdfFallbackFolder({});
}

TEST_F(VehicleEditor, PrintMenuOpensTheReportsScreenOnItsFirstTab)
{
    // A stored reports tab of 3 is set, yet the menu opens the reports screen on tab 0.
    lmbas::ReportsTab = 3;
    frmInvent* list = lm::Form<frmInvent>();
    list->Form_Activate();
    QAction* item = list->menuItem("mnuReports");
    ASSERT_TRUE(item->isEnabled());
    int tab = -1;
    bool listShown = true;
    // The callback runs when the reports screen appears: by then the list is no longer loaded.
    invtest::WhenShown("frmReports", [&] {
        listShown = lm::IsLoaded<frmInvent>();
        frmReports* reports = lm::Form<frmReports>();
        tab = reports->tabReports->currentIndex();
        lm::Unload(reports);
    });
    item->trigger();
    EXPECT_EQ(tab, 0);
    EXPECT_FALSE(listShown);
    EXPECT_FALSE(lm::IsLoaded<frmInvent>());
}

// ---------------------------------------------------------------------------
// Screenshots

TEST_F(VehicleEditor, ListAndEditorTabsScreenshot)
{
    // A fixed clock makes the dates in the screenshots match the sample company's data.
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0))); // the sample company's days
    // The saved last vehicle makes the list open on 1010.
    lm::SaveSetting(lmbas::AppName, "Inventory", "Last Vehicle", "1010");
    frmInvent* list = lm::Form<frmInvent>();
    list->Form_Activate();
    EXPECT_EQ(list->CurrentStock(), "1010");
    lm::test::SaveScreenshot(list, "inventory-list");
    frmInvEditor* e = edit("1010");
    // The names follow the tab indexes from 0 to 5, one screenshot per tab.
    static const char* const kNames[] = {"general", "expenses", "floorplan", "equipment", "additional", "photo"};
    for (int tab = 0; tab < 6; ++tab) {
        e->tabInvent->setCurrentIndex(tab);
        lm::test::SaveScreenshot(e, QStringLiteral("inventory-editor-") + QLatin1String(kNames[tab]));
    }
    lm::Unload(e);
    lm::test::SaveScreenshot(lm::Form<frmTransfers>(), "inventory-transfers");
}

} // namespace
