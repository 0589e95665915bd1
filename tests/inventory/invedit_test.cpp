// The compact vehicle editor on the sample company: adding the vehicle a deal
// buys or takes in trade, editing and saving, Cancel, the cost cover and the
// rights, and its expense history.
#include "inventory_env.h"
#include "vindb.h"

#include "core/lmbas.h"
#include "inventory/hist.h"
#include "inventory/invedit.h"
#include "inventory/invent_rules.h"
#include "inventory/vinbas.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/forms.h"
#include "platform/settings.h"
#include "screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using invtest::InventoryEnv;

// Opens the compact editor through open() and, after each test, unloads any history and compact
// editor forms before the shared environment is torn down.
class CompactEditor : public InventoryEnv {
protected:
    void TearDown() override
    {
        for (const char* f : {"frmHist", "frmInvEdit"})
            for (QWidget* w : lm::LoadedForms())
                if (w->objectName() == QLatin1String(f))
                    lm::Unload(w);
        // Delivers pending DeferredDelete events here, so any widget scheduled for deletion is
        // destroyed before the base teardown runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InventoryEnv::TearDown();
    }
    // Loads the stock with Set_Car and then calls Form_Activate, in that order. The type defaults
    // to 0; in the first test, 1 gives the In-Stock caption and 0 the Incoming one.
    frmInvEdit* open(const QString& stock, int type = 0)
    {
        frmInvEdit* e = lm::Form<frmInvEdit>();
        e->Set_Car(stock, type);
        e->Form_Activate();
        return e;
    }
    // The "?" fallback tells a missing setting apart from a stored "0" or "1".
    QString details() { return lm::GetSetting(lmbas::AppName, "Inventory", "Details", "?"); }
};

// A stock that is not in Inventory is added as soon as it is opened. While adding, Cancel is off
// and the DMV row already exists. After unload, the row holds the given type, the pack from the
// info form, today's date and zero miles.
TEST_F(CompactEditor, SetCarAddsTheMissingVehicleWithItsDmvRow)
{
    // The expected pack is whatever the company info form's Pack box holds, read as a number.
    const double pack = lm::Val(lm::Form<frmInfo>()->txtPack->text());
    struct Case {
        const char* stock;
        int type;
        const char* caption;
    } const cases[] = {{"P100", 1, "Add New Inventory Record (In-Stock Unit) "},
                       {"T100", 0, "Add New Inventory Record (Incoming Unit) "}};
    for (const Case& c : cases) {
        frmInvEdit* e = open(c.stock, c.type);
        EXPECT_EQ(e->windowTitle(), c.caption);
        EXPECT_FALSE(e->cmdDone(frmInvEdit::Cancel)->isEnabled());
        // Stored before anything is typed: closing at once keeps the row.
        EXPECT_EQ(countSys("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = ?", {c.stock}), 1);
        lm::Unload(e);
        EXPECT_EQ(vehicleField(0, c.stock, "InventType").toInt(), c.type);
        EXPECT_EQ(vehicleField(0, c.stock, "Pack").toDouble(), pack);
        EXPECT_EQ(vehicleField(0, c.stock, "StkDate").toDate(), lm::Today());
        EXPECT_EQ(vehicleField(0, c.stock, "Miles").toInt(), 0);
    }
    // Each stock is stored exactly once, even after the editor was opened and closed.
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] In ('P100', 'T100')"), 2);
    // A vehicle that exists is edited, never added twice.
    frmInvEdit* e = open("P100", 1);
    EXPECT_EQ(e->windowTitle(), "Edit Inventory Record (In-Stock Unit) ");
    EXPECT_TRUE(e->cmdDone(frmInvEdit::Cancel)->isEnabled());
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = 'P100'"), 1);
}

// Miles in fills miles out only while miles out is 0: "0" becomes 45200, but a typed 45900 stays.
// A checked TMU is stored as -1.
TEST_F(CompactEditor, OkSavesTheEditsAndCancelDropsThem)
{
    frmInvEdit* e = open("1009");
    EXPECT_EQ(e->txtMake->text(), "VOLKSWAGEN");
    e->txtColor->setText("RED");
    e->txtDoors->setText("");
    e->chkTMU->setChecked(true);
    e->txtMiles->setText("0");
    e->txtMilesIn->setText("45200");
    // Emitting editingFinished directly stands in for leaving the box.
    emit e->txtMilesIn->editingFinished();
    EXPECT_EQ(e->txtMiles->text(), "45200");
    e->txtMiles->setText("45900");
    emit e->txtMilesIn->editingFinished(); // miles out already given stay
    EXPECT_EQ(e->txtMiles->text(), "45900");
    e->cmdDone(frmInvEdit::Ok)->click();
    EXPECT_FALSE(lm::IsLoaded<frmInvEdit>());
    EXPECT_EQ(vehicleField(0, "1009", "Color").toString(), "RED");
    EXPECT_EQ(vehicleField(0, "1009", "Doors").toInt(), 0); // a blank number is stored as 0
    EXPECT_EQ(vehicleField(0, "1009", "TMU").toInt(), -1);
    EXPECT_EQ(vehicleField(0, "1009", "Miles").toInt(), 45900);

    e = open("1009");
    e->txtColor->setText("BLUE");
    e->cmdDone(frmInvEdit::Cancel)->click();
    EXPECT_EQ(vehicleField(0, "1009", "Color").toString(), "RED");

    // A stock date that is no date is told and keeps the editor open with
    // the other edits, by OK and by the close box alike.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    e = open("1009");
    e->txtColor->setText("GREEN");
    e->dteStkDate->setText("13/45/2026");
    // Two answers are queued: one for the notice from OK, one for the notice when a close by the
    // user is attempted.
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    e->cmdDone(frmInvEdit::Ok)->click();
    // Unload with UnloadMode::User returns false because the bad date keeps the form open.
    EXPECT_FALSE(lm::Unload(e, lm::UnloadMode::User));
    EXPECT_TRUE(lm::IsLoaded<frmInvEdit>());
    EXPECT_EQ(prompts.last().text, "Stock Date must be a date from 01/01/1990 to 12/31/9999.");
    EXPECT_EQ(e->txtColor->text(), "GREEN");
    e->dteStkDate->setText("07/04/2026");
    e->cmdDone(frmInvEdit::Ok)->click();
    EXPECT_FALSE(lm::IsLoaded<frmInvEdit>());
    EXPECT_EQ(vehicleField(0, "1009", "Color").toString(), "GREEN");
    EXPECT_EQ(vehicleField(0, "1009", "StkDate").toDate(), QDate(2026, 7, 4));
}

// Money boxes show cents as a person reads an amount; what is stored keeps
// its four decimals until someone types over it, and a typed amount reads back.
TEST_F(CompactEditor, MoneyShowsWithCentsAndTypedAmountsReadBack)
{
    // Four decimals are stored so the next check can tell an untouched price from a rewritten one.
    main->execute("Update [Inventory] Set [Retail] = 11395.1234 Where [Co_Link] = 0 And [StkNum] = '1009'");
    frmInvEdit* e = open("1009"); // ACV 8200, no adjustment, pack 300
    struct Shown {
        QLineEdit* box;
        const char* text;
    } const shown[] = {{e->txtACV, "8200.00"}, {e->txtPack, "300.00"}, {e->txtRetail, "11395.12"}};
    for (const Shown& s : shown)
        EXPECT_EQ(s.box->text(), s.text) << s.box->objectName().toStdString();
    EXPECT_EQ(e->labAdjust->text(), "0.00");
    EXPECT_EQ(e->txtCost->text(), "8500"); // a plain number, as its rule writes it
    EXPECT_EQ(e->dteStkDate->text(), "08/02/2026");

    e->txtColor->setText("GRAY");
    e->cmdDone(frmInvEdit::Ok)->click();
    EXPECT_DOUBLE_EQ(vehicleField(0, "1009", "Retail").toDouble(), 11395.1234); // untouched, so unchanged

    e = open("1009");
    // After reopening, 11495.5 reads back as 11495.50. The cost becomes 8150.25 + 0 + 300 =
    // 8450.25.
    e->txtRetail->setText("11495.5");
    e->txtACV->setText("8150.25");
    e->cmdDone(frmInvEdit::Ok)->click();
    EXPECT_DOUBLE_EQ(vehicleField(0, "1009", "Retail").toDouble(), 11495.5);
    EXPECT_DOUBLE_EQ(vehicleField(0, "1009", "ACV").toDouble(), 8150.25);
    e = open("1009");
    EXPECT_EQ(e->txtRetail->text(), "11495.50");
    EXPECT_EQ(e->txtACV->text(), "8150.25");
    EXPECT_EQ(e->txtCost->text(), "8450.25");
    lm::Unload(e);

    // Vehicle 1003's adjustment is the sum of its two expense entries, 612.40 + 348.75.
    EXPECT_EQ(open("1003")->labAdjust->text(), "961.15");
}

// Details turns on only for the seventeen-character VIN. Sixteen characters, a leading space
// before sixteen, and an empty box all leave it off.
TEST_F(CompactEditor, DetailsNeedsAWholeVinAndAFilledYearIsNeverDecoded)
{
    frmInvEdit* e = open("1009");
    struct Case {
        const char* vin;
        bool details;
    } const cases[] = {{"1GCUYDED5KZ43231", false}, {"1GCUYDED5KZ432319", true}, {" 1GCUYDED5KZ43231", false}, {"", false}};
    for (const Case& c : cases) {
        e->txtVin->setText(c.vin);
        EXPECT_EQ(e->cmdDetails->isEnabled(), c.details) << c.vin;
    }
    // -1 switches the decoder option on; the test sets it back to 0 at the end.
    lmbas::OptVINDecoder = -1;
    e->txtVin->setText("1GCUYDED5KZ432319");
    e->txtYear->setText("2019");
    e->txtMake->setText("TYPED");
    e->txtVin_LostFocus(); // a year is given: nothing is decoded or wiped
    EXPECT_EQ(e->txtMake->text(), "TYPED");
    lmbas::OptVINDecoder = 0;
}

TEST_F(CompactEditor, CostRowAddsUpAndItsCoverFollowsDetailsAndTheHideCostRight)
{
    frmInvEdit* e = open("1009");
    EXPECT_FALSE(e->panCover->isVisibleTo(e)); // Details defaults to shown
    // The cost row adds ACV, adjustment and pack: 1000 + 250.5 + 300 = 1550.5.
    e->txtACV->setText("1000");
    e->labAdjust->setText("250.5");
    e->txtPack->setText("300");
    EXPECT_EQ(e->txtCost->text(), "1550.5");
    // Unchecking Details shows the cover, and even Cancel stores Details as "0", so the next open
    // starts covered.
    e->chkDetail->setChecked(false);
    EXPECT_TRUE(e->panCover->isVisibleTo(e));
    e->cmdDone(frmInvEdit::Cancel)->click();
    EXPECT_EQ(details(), "0");
    EXPECT_TRUE(open("1009")->panCover->isVisibleTo(lm::Form<frmInvEdit>()));
    lm::Unload<frmInvEdit>();

    // With security on, the HideCost right covers the costs even though Details is "1". It hides
    // the checkbox, and unloading writes "0".
    lm::SaveSetting(lmbas::AppName, "Inventory", "Details", "1");
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 1;
    lmbas::CurrentUser.HideCost = 1;
    e = open("1009");
    EXPECT_TRUE(e->panCover->isVisibleTo(e));
    EXPECT_FALSE(e->chkDetail->isVisibleTo(e));
    lm::Unload(e);
    EXPECT_EQ(details(), "0"); // the next user finds the costs covered
}

// Rights of 2 make the row read-only: fields are disabled while History, OK and Cancel stay
// enabled. The history form's caption carries the read-only mark.
TEST_F(CompactEditor, ReadOnlyUserSeesTheRowLockedButMayOpenItsExpenses)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 2;
    lmbas::CurrentUser.VehicleHistory = 2;
    frmInvEdit* e = open("1001");
    EXPECT_EQ(e->windowTitle(), "Edit Inventory Record (Delivered Unit) ... [Read Only]");
    EXPECT_FALSE(e->txtMake->isEnabled());
    EXPECT_FALSE(e->txtACV->isEnabled());
    for (QPushButton* b : {e->cmdHist, e->cmdDone(frmInvEdit::Ok), e->cmdDone(frmInvEdit::Cancel)})
        EXPECT_TRUE(b->isEnabled());
    QString caption;
    // The callback runs when frmHist is shown; it records the caption and unloads the form.
    invtest::WhenShown("frmHist", [&] {
        caption = lm::Form<frmHist>()->windowTitle();
        lm::Unload<frmHist>();
    });
    e->cmdHist->click();
    EXPECT_EQ(caption, "Vehicle Expense History  (SAMPLE AUTO SALES)   [READ ONLY]");
}

TEST_F(CompactEditor, ExpensesAreRefusedWithoutTheRightOrWhenCostsAreHidden)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 1;
    struct Case {
        int vehicleHistory, hideCost;
    } const refused[] = {{0, 0}, {1, 1}, {2, 1}};
    frmInvEdit* e = open("1003");
    for (const Case& c : refused) {
        lmbas::CurrentUser.VehicleHistory = c.vehicleHistory;
        lmbas::CurrentUser.HideCost = c.hideCost;
        prompts.answer(lm::vbOK);
        e->cmdHist->click();
        EXPECT_EQ(prompts.last().title, "Access Denied") << c.vehicleHistory << c.hideCost;
        EXPECT_FALSE(lm::IsLoaded<frmHist>());
    }
}

TEST_F(CompactEditor, ExpenseHistoryKeepsTheCostAdjustmentUpToDate)
{
    frmInvEdit* e = open("1003"); // 612.40 + 348.75 of entries
    e->txtColor->setText("GREEN");
    QString shownTotal, adjustAfterAdd;
    // While the history is open, a third row is added and its Amount is set through the grid's
    // delegate, as an edit would be. The compact editor's adjustment is read before Done.
    invtest::WhenShown("frmHist", [&] {
        frmHist* h = lm::Form<frmHist>();
        shownTotal = h->labTot->text();
        h->cmdAdd->click();
        const QModelIndex amount = h->SSDBGrid1->model()->index(2, inventory::ColAmount);
        auto* cells = static_cast<inventory::ExpenseDelegate*>(h->SSDBGrid1->itemDelegate());
        QWidget* editor = cells->createEditor(h->SSDBGrid1->viewport(), {}, amount);
        static_cast<QLineEdit*>(editor)->setText("100");
        cells->setModelData(editor, h->SSDBGrid1->model(), amount);
        // The editor was made by hand outside the view's editing, so it is deleted here.
        delete editor;
        adjustAfterAdd = lm::Form<frmInvEdit>()->labAdjust->text();
        h->cmdDone->click();
    });
    e->cmdHist->click();
    EXPECT_EQ(shownTotal, "961.15");
    // 961.15 + 100 = 1061.15 reaches the compact editor's label while the history is still open.
    EXPECT_EQ(adjustAfterAdd, "1061.15");
    EXPECT_EQ(vehicleField(0, "1003", "Color").toString(), "GREEN"); // saved before the history opened
    EXPECT_EQ(vehicleField(0, "1003", "CostAdjust").toDouble(), 1061.15);
    // The cost box is compared with TotalCost on the box texts and the new adjustment, not with a
    // fixed figure.
    EXPECT_EQ(e->txtCost->text(),
              inventory::TotalCost(e->txtACV->text(), QStringLiteral("1061.15"), e->txtPack->text()));
    // OK afterwards stores the adjustment the history wrote, unchanged.
    e->cmdDone(frmInvEdit::Ok)->click();
    EXPECT_EQ(vehicleField(0, "1003", "CostAdjust").toDouble(), 1061.15);
}

TEST_F(CompactEditor, LeavingTheVinDecodesANewVehicleAndDetailsDecodesToo)
{
    // Skips the test when the VIN database file is absent.
    LM_REQUIRE_VIN_DATABASE(QFileInfo(inventory::VinDatabasePath()).isFile());
    lmbas::OptVINDecoder = -1;
    // A new stock opens with year 0, so leaving the VIN is allowed to decode.
    frmInvEdit* e = open("P200", 1);
    ASSERT_EQ(lm::Val(e->txtYear->text()), 0);
    e->txtVin->setText("1GTJC33181F19757");
    EXPECT_FALSE(e->cmdDetails->isEnabled());
    e->txtVin->setText("1GTJC33181F197578");
    EXPECT_TRUE(e->cmdDetails->isEnabled());
    // A FocusOut sent directly to the VIN box runs the decode that leaving the box triggers.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(e->txtVin, &out);
    EXPECT_EQ(e->txtYear->text(), "2001");
    EXPECT_EQ(e->txtMake->text(), "GMC");
    EXPECT_EQ(e->txtModel->text(), "SIERRA");
    EXPECT_EQ(e->txtType->text(), "PICKUP");
    EXPECT_EQ(e->txtDoors->text(), "4");
    EXPECT_EQ(e->txtCyls->text(), "8");

    // Details decodes with messages; a VIN that does not decode opens nothing.
    e->txtVin->setText("1GTJC33101F197578");
    prompts.answer(lm::vbOK);
    e->cmdDetails->click();
    EXPECT_EQ(prompts.last().text, "VIN is incorrect!");
    EXPECT_EQ(e->txtMake->text(), "GMC");
    lmbas::OptVINDecoder = 0;
    // Switches the decoder option off and releases the decoder so later tests start without it.
    vinbas::ReleaseVINDecoder();
}

TEST_F(CompactEditor, CompactEditorScreenshot)
{
    // A fixed clock keeps the dates shown in the screenshot the same on every run.
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0))); // the sample company's days
    frmInvEdit* e = open("1010");
    lm::test::SaveScreenshot(e, "compact-vehicle-editor");
}

} // namespace
