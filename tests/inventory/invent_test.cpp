// The inventory list on the sample company: its filters and sorts, adding,
// status change and delete, the selection marks, the utilities and their
// rights, the advertised payments and the transfer between companies.
#include "core/folders.h"
#include "strayscreens.h"
#include "inventory_env.h"

#include "core/lmbas.h"
#include "inventory/pmt.h"
#include "inventory/advpayments.h"
#include "inventory/invent.h"
#include "inventory/invent_query.h"
#include "inventory/inveditor.h"
#include "inventory/transfer.h"
#include "inventory/transfers.h"
#include "platform/report/engine.h"
#include "records/margin.h"
#include "reportpages.h"
#include "platform/db/recordset.h"
#include "platform/forms.h"
#include "platform/settings.h"
#include "screenshot.h"
#include "shell/screens.h"
#include "typing.h"
#include "otherworkstation.h"
#include "whileasked.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using invtest::InventoryEnv;

// Fixture for the inventory list on the sample company (Co_Link 0). It adds helpers to open the
// list, read the listed stock numbers, act on a modal screen once it is up, and read the list's
// saved settings.
class InventList : public InventoryEnv {
protected:
    // Unloads any editor, transfers, payment or list screen a test left open before the
    // environment is torn down. Each name scans the loaded forms afresh, so a screen found under
    // one name is not looked for again under the next.
    void TearDown() override
    {
        for (const char* f : {"frmInvEditor", "frmTransfers", "frmPmt", "frmInvent"})
            for (QWidget* w : lm::LoadedForms())
                if (w->objectName() == QLatin1String(f))
                    lm::Unload(w);
        // Runs the deferred deletes queued by the unloads, so the widgets are destroyed before the
        // base teardown runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InventoryEnv::TearDown();
    }

    // Calls Form_Activate directly rather than waiting for the window to activate. Tests rely on
    // the grid being filled, the last vehicle chosen and the saved settings restored as soon as
    // this returns.
    frmInvent* open()
    {
        frmInvent* list = lm::Form<frmInvent>();
        list->Form_Activate();
        return list;
    }

    // Returns StkNum for each row in the grid's recordset order, so a comparison checks both which
    // vehicles are listed and their order.
    static QStringList stocks(frmInvent* list)
    {
        QStringList out;
        lm::Recordset* rs = list->Data0->recordset();
        for (int r = 0; r < rs->RecordCount(); ++r)
            out << rs->valueAt(r, rs->fieldIndex(QStringLiteral("StkNum"))).toString();
        return out;
    }

    // Runs `step` once the named screen is shown modal (its event loop runs).
    static void whenShown(const QString& form, std::function<void()> step)
    {
        QTimer::singleShot(0, [form, step] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w->objectName() == form && w->isVisible())
                step();
            else
                whenShown(form, step);
        });
    }

    QString setting(const char* key) { return lm::GetSetting(lmbas::AppName, "Inventory", key, "<none>"); }
};

// The 25 In-Stock vehicles in the list's default order. That order is not by stock number: 1031
// comes between 1013 and 1014, which fits the oldest-first order in the first case's test name.
const QStringList kInStock{"1006", "1007", "1008", "1009", "1010", "1011", "1012", "1013", "1031",
                           "1014", "1015", "1016", "1017", "1018", "1019", "1020", "1021", "1022",
                           "1023", "1024", "1025", "1026", "1027", "1028", "1030"};

// Each case resets the filters, sets its own controls and rebuilds the list. It then checks the
// listed stocks in order and the count shown in txtMess.
TEST_F(InventList, FiltersListTheMatchingVehiclesOldestFirst)
{
    struct Case {
        const char* name;
        std::function<void(frmInvent*)> set;
        QStringList expected;
    };
    // The expected lists show what cboShow's indexes select: 0 gives the incoming 1032, 2 the
    // delivered vehicles, and 3 every status (the FO makes include the delivered 1003). After a
    // reset the list shows In-Stock vehicles only.
    const QList<Case> cases = {
        {"rest", [](frmInvent*) {}, kInStock},
        {"stock prefix", [](frmInvent* f) { f->txtSStock->setText("101"); },
         {"1010", "1011", "1012", "1013", "1014", "1015", "1016", "1017", "1018", "1019"}},
        {"make of every status", [](frmInvent* f) { f->txtSMake->setText("FO"); f->cboShow->setCurrentIndex(3); },
         {"1003", "1014", "1021", "1027", "1030"}},
        {"missing titles", [](frmInvent* f) { f->chkMissing->setChecked(true); f->cboShow->setCurrentIndex(3); },
         {"1004", "1011", "1018", "1025", "1032"}},
        {"vehicle type", [](frmInvent* f) { f->cboCar->setCurrentText("TRUCK"); }, {"1010", "1018", "1025", "1027"}},
        {"delivered", [](frmInvent* f) { f->cboShow->setCurrentIndex(2); },
         {"1001", "1002", "1003", "1004", "1005", "1029"}},
        {"incoming", [](frmInvent* f) { f->cboShow->setCurrentIndex(0); }, {"1032"}},
        {"year", [](frmInvent* f) { f->txtSYear->setText("2016"); }, {"1011", "1031", "1021", "1025"}},
        {"VIN anywhere", [](frmInvent* f) { f->txtSVin->setText("5K"); }, {"1010", "1022"}},
        {"transmission", [](frmInvent* f) { f->cboSTrans->setCurrentIndex(1); }, {"1021"}},
        {"wholesale", [](frmInvent* f) { f->cboWR->setCurrentIndex(2); f->cboShow->setCurrentIndex(3); }, {"1029"}},
        // Typed quotes and wildcards are matched as text, never as SQL.
        {"quote in a box", [](frmInvent* f) { f->txtSMake->setText("O'R"); }, {}},
        {"wildcard in a box", [](frmInvent* f) { f->txtSStock->setText("10_1"); }, {}},
    };
    frmInvent* list = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets first, so one case's filter never carries over into the next.
        list->cmdReset_Click();
        c.set(list);
        list->Update_Invent();
        EXPECT_EQ(stocks(list), c.expected);
        // The count is shown as text. For example, the stock-prefix case lists 10 vehicles and
        // shows "10"; the two empty cases show "0".
        EXPECT_EQ(list->txtMess->text(), QString::number(c.expected.size()));
    }
}

TEST_F(InventList, MakesOfOtherAlphabetsMatchInEitherCaseAndAPastedPageIsCut)
{
    // Gives 1006 an upper-case accented make, and 1007 the same make in lower case plus a Cyrillic
    // model. A match must fold case beyond ASCII.
    main->execute("Update [Inventory] Set [Make] = 'ŠKODA' Where [Co_Link] = 0 And [StkNum] = '1006'");
    main->execute("Update [Inventory] Set [Make] = 'škoda', [Model] = 'ЛАДА' Where [Co_Link] = 0 And [StkNum] = '1007'");
    frmInvent* list = open();
    const struct {
        QLineEdit* box;
        const char* typed;
        QStringList stocks;
    } cases[] = {{list->txtSMake, "škoda", {"1006", "1007"}},
                 {list->txtSMake, "ŠKO", {"1006", "1007"}},
                 {list->txtSModel, "лада", {"1007"}}};
    for (const auto& c : cases) {
        list->cmdReset_Click();
        // Enters the text through lmtest::TypeText rather than setText, so the box receives it as
        // typed input.
        lmtest::TypeText(c.box, QString::fromUtf8(c.typed));
        list->Update_Invent();
        EXPECT_EQ(stocks(list), c.stocks) << c.typed;
    }
    list->cmdReset_Click();
    // Pastes 50000 characters into the VIN box. The box keeps 17 of them, and 17 K's match no
    // vehicle, so the rebuilt list is empty.
    lmtest::PasteText(list->txtSVin, QString(50000, u'K'));
    EXPECT_EQ(list->txtSVin->text().size(), 17);
    list->Update_Invent();
    EXPECT_EQ(stocks(list), QStringList());
}

TEST_F(InventList, PaymentComparisonFlipsAndFilters)
{
    // Only 1006 and 1007 get a payment of 300. The 250 threshold therefore splits these two from
    // the other 23 In-Stock vehicles.
    main->execute("Update [Inventory] Set [Amt3] = 300 Where [Co_Link] = 0 And [StkNum] In ('1006', '1007')");
    frmInvent* list = open();
    // The payment box is still empty, so the first click only turns the caption to ">=".
    list->cmdPmt_Click(); // empty box: the caption flips and nothing more
    EXPECT_EQ(list->cmdPmt->text(), ">=");
    list->txtPmt->setText("250");
    list->Update_Invent();
    EXPECT_EQ(stocks(list), QStringList({"1006", "1007"}));
    // With 250 in the box, flipping to "<=" also rebuilds the list. It then holds 25 - 2 = 23
    // vehicles.
    list->cmdPmt_Click();
    EXPECT_EQ(list->cmdPmt->text(), "<=");
    EXPECT_EQ(stocks(list).size(), kInStock.size() - 2);
}

TEST_F(InventList, HeaderSortLastsUntilTheNextRebuildUnlessSaved)
{
    // Clears the remembered sort directions, so the first header click on a column sorts
    // descending.
    lmbas::SortDir.clear();
    frmInvent* list = open();
    // Column 2 is Stock#. Descending puts the highest number, 1031, first.
    list->HeadClick(2); // Stock#, descending first
    EXPECT_EQ(stocks(list).first(), "1031");
    // A rebuild drops a header sort that was not saved and returns to the saved order, with 1006
    // first.
    list->Update_Invent(); // back to the saved sort
    EXPECT_EQ(stocks(list).first(), "1006");
    list->HeadClick(2); // ascending
    EXPECT_EQ(stocks(list).first(), "1006");
    EXPECT_EQ(stocks(list).last(), "1031");
    list->HeadClick(2); // descending
    // Saves the header sort as the ORDER BY text under "Sorting". Later rebuilds use it, so 1031
    // stays first.
    list->Save_Settings();
    EXPECT_EQ(setting("Sorting"), " ORDER BY [STKNUM] DESC");
    list->Update_Invent();
    EXPECT_EQ(stocks(list).first(), "1031");
}

// A stock number as long as the field holds shows whole in the Stock# column,
// in the list and in the frozen columns beside it, in capitals of any width.
TEST_F(InventList, TheStockNumberColumnShowsTheLongestStockNumberWhole)
{
    // Ten characters fill the field. W and M are the widest capitals in most fonts, and the mixed
    // string checks ordinary widths.
    for (const char* stock : {"ABCDEFGHIJ", "WWWWWWWWWW", "MMMMMMMMMM"}) {
        SCOPED_TRACE(stock);
        // Renames 1006, so exactly one listed vehicle carries the long stock number.
        main->execute(QStringLiteral("Update [Inventory] Set [StkNum] = '%1' Where [Co_Link] = 0 And [StkNum] = '1006'")
                          .arg(QLatin1String(stock)));
        frmInvent* list = open();
        list->show();
        QApplication::processEvents();
        ASSERT_TRUE(stocks(list).contains(QLatin1String(stock)));
        // The same check runs on the main grid and on the split view that keeps the first columns
        // in view.
        for (QTableView* view : {static_cast<QTableView*>(list->dbgInvent), list->dbgInvent->splitView()}) {
            ASSERT_NE(view, nullptr);
            // A cell's text loses the focus-frame margin plus one pixel on each side. For example,
            // a margin of 2 and a column of 90 pixels leave room for 90 - 2*3 = 84 pixels of text.
            const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            const int room = view->columnWidth(2) - 2 * margin;
            EXPECT_GE(room, view->fontMetrics().horizontalAdvance(QLatin1String(stock))) << room;
        }
        EXPECT_EQ(list->dbgInvent->model()->headerData(2, Qt::Horizontal).toString(), "Stock#");
        // The list is unloaded, so the next round's open() builds a new one. Stock 1006 is
        // restored so the next rename's Where clause finds the row again.
        lm::Unload(list);
        main->execute(QStringLiteral("Update [Inventory] Set [StkNum] = '1006' Where [Co_Link] = 0 And [StkNum] = '%1'")
                          .arg(QLatin1String(stock)));
    }
}

TEST_F(InventList, ActivationRestoresSettingsAndTheLastVehicle)
{
    // These settings are saved before the list opens, so activation has to restore the show
    // filter, the wholesale/retail choice and the current vehicle from them.
    lm::SaveSetting(lmbas::AppName, "Inventory", "Last Vehicle", "1012");
    lm::SaveSetting(lmbas::AppName, "Inventory", "Inventory Show", "3");
    lm::SaveSetting(lmbas::AppName, "Inventory", "Whsl-Ret", "1");
    frmInvent* list = open();
    EXPECT_EQ(list->cboShow->currentIndex(), 3);
    EXPECT_EQ(list->cboWR->currentIndex(), 1);
    EXPECT_EQ(list->CurrentStock(), "1012");
    EXPECT_EQ(list->panStat->text(), "1012 is In-Stock");
    EXPECT_EQ(list->windowTitle(), "Inventory Records  (SAMPLE AUTO SALES)");
    // "Splitter Visible" (default on) keeps the columns up to the stock number in view.
    QTableView* split = list->dbgInvent->splitView();
    ASSERT_NE(split, nullptr);
    EXPECT_FALSE(split->isHidden());
    // Of the split view's first five columns, only 0 to 2 show (up to Stock#). Its width equals
    // the sum of the same three columns in the main grid.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(split->isColumnHidden(c), c >= 3) << c;
    EXPECT_EQ(split->width(), list->dbgInvent->columnWidth(0) + list->dbgInvent->columnWidth(1) +
                                  list->dbgInvent->columnWidth(2));
    list->chkSplitter->setChecked(false);
    EXPECT_TRUE(split->isHidden());
    // With security on, an Inventory right of 2 makes the list read-only. The title shows this
    // only after the next activation.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 2;
    list->Form_Activate();
    EXPECT_EQ(list->windowTitle(), "Inventory Records  (SAMPLE AUTO SALES)   [READ ONLY]");
    // Unload returns true when the list closed. The checks after it read what was saved while
    // closing.
    EXPECT_TRUE(lm::Unload(list));
    EXPECT_EQ(setting("Last Vehicle"), "1012");
    EXPECT_EQ(setting("Inventory Show"), "3");
}

TEST_F(InventList, InventoryButtonOfTheMainMenuOpensTheList)
{
    EXPECT_TRUE(shell::HasScreen(QStringLiteral("frmInvent")));
}

TEST_F(InventList, AddAsksForAFreeStockNumberAndOpensTheEditor)
{
    // The prompt answers are queued in the order they are asked. "0" is refused without a note,
    // "1010" draws the in-use note, and "  n77 " is trimmed and put in capitals.
    frmInvent* list = open();
    // The sample company's warning, then 0 (asked again silently), a number
    // in use, and a new one typed in small letters with blanks.
    prompts.answer(lm::vbOK).input("0").input("1010").answer(lm::vbOK).input("  n77 ");
    QString editorStock;
    // Armed before cmdAdd_Click, because that call blocks until the editor closes. The editor sees
    // the new stock number and takes a make before Done.
    whenShown("frmInvEditor", [&] {
        frmInvEditor* e = lm::Form<frmInvEditor>();
        editorStock = e->StockNumber();
        e->txtMake->setText("SAAB");
        e->cmdDone->click();
    });
    list->cmdAdd_Click();
    EXPECT_EQ(editorStock, "N77");
    const auto& shown = prompts.shown();
    // Five prompts: the warning, the first ask, the silent re-ask after "0", the in-use note, and
    // the final ask.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0].title, "Warning");
    EXPECT_EQ(shown[1].title, "Assign Stock#");
    EXPECT_EQ(shown[1].text, QString("Enter the stock# that you wish to assign to the vehicle?") + QString(2, QChar(13)) +
                                 "LAST RECORDED STOCK# WAS ... 1032");
    EXPECT_EQ(shown[3].text, "This stock# is already in use!  Please enter a different stock#.");
    EXPECT_EQ(shown[3].title, "Note");
    struct Field {
        const char* name;
        QVariant value;
    };
    // The values are compared as strings, so the int 1 and the text "1" count as equal. Year and
    // Miles start at 0 and the rest take the shown defaults.
    for (const Field& f : std::initializer_list<Field>{{"InventType", 1}, {"Pack", 300}, {"Year", 0}, {"Miles", 0},
                                                       {"Doors", 4}, {"Cylinders", 6}, {"Pass", 5}, {"Trans", "AUTO"},
                                                       {"Fuel", "GAS"}, {"CarTrk", "CAR"}, {"N/U", "USED"},
                                                       {"Ret/Wsl", "RETAIL"}, {"Make", "SAAB"}}) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(vehicleField(0, "N77", f.name).toString(), f.value.toString());
    }
    EXPECT_EQ(vehicleField(0, "N77", "StkDate").toDate(), lm::Today());
    // Adding also makes the vehicle's DMV record and window sticker rows in the system database,
    // and it records N77 in the company's Exp1.
    EXPECT_EQ(countSys("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = 'N77'"), 1);
    EXPECT_EQ(countSys("Select Count(*) From [WSticker] Where [Co_ID] = 0 And [StkNum] = 'N77'"), 1);
    EXPECT_EQ(main->scalar("Select [Exp1] From [Company] Where [Co_ID] = 0").toString(), "N77");
    EXPECT_EQ(list->CurrentStock(), "N77");
}

// The number fits the field (the box takes ten characters, as the transfer
// screen's box does) and is never one that a deal's empty slot holds.
TEST_F(InventList, AddTakesAStockNumberThatFitsItsFieldAndIsNeverNone)
{
    frmInvent* list = open();
    // "NONE" and "none" are refused as 0 is. "abcdefghijk" is cut to the box's ten characters and
    // stored in capitals as ABCDEFGHIJ.
    prompts.answer(lm::vbOK).input("NONE").input("none").input("0").input("abcdefghijk");
    whenShown("frmInvEditor", [] { lm::Form<frmInvEditor>()->cmdDone->click(); });
    list->cmdAdd_Click();
    // Only the warning and four asks appear: none of the refused numbers adds a note.
    ASSERT_EQ(prompts.shown().size(), 5);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(prompts.shown().at(i).maxLength, 10) << i;
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = 'ABCDEFGHIJ'"), 1);
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] In ('NONE', '0', 'ABCDEFGHIJK')"), 0);
}

TEST_F(InventList, AddCancelledAddsNothingAndReadOnlyIsRefused)
{
    frmInvent* list = open();
    // An empty answer cancels the add. The sample company still has 32 vehicles.
    prompts.answer(lm::vbOK).input("");
    list->cmdAdd_Click();
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0"), 32);
    // With security on and an Inventory right of 2, Add stops at an "Access Denied" message.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 2;
    prompts.answer(lm::vbOK);
    list->cmdAdd_Click();
    EXPECT_EQ(prompts.last().title, "Access Denied");
}

TEST_F(InventList, StatusChangeAsksUntilInRangeAndResetsThePhotoFlag)
{
    // Every vehicle starts with its photo flag set, so the flag being cleared shows that a real
    // status change happened.
    main->execute("Update [Inventory] Set [ImageSent] = -1 Where [Co_Link] = 0");
    frmInvent* list = open();
    ASSERT_EQ(list->CurrentStock(), "1006");
    // The first click takes "3", which is refused with a beep and asked again, then "1", the
    // current status, which changes nothing. The second click takes "1.6", which rounds to 2
    // (Delivered).
    prompts.input("3").input("1").input("1.6");
    list->Command7_Click(); // 3 beeps, 1 is the status it has
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(vehicleField(0, "1006", "ImageSent").toInt(), -1);
    EXPECT_TRUE(prompts.shown()[0].text.contains("The current status of this vehicle is ... In-Stock"));
    EXPECT_EQ(prompts.shown()[0].title, "Vehicle Status Change ");
    // The ask starts from the current status, 1 (In-Stock).
    EXPECT_EQ(prompts.shown()[0].defaultText, "1");
    list->Command7_Click(); // 1.6 rounds to Delivered: the vehicle leaves the In-Stock list
    EXPECT_EQ(vehicleField(0, "1006", "InventType").toInt(), 2);
    EXPECT_EQ(vehicleField(0, "1006", "ImageSent").toInt(), 0);
    EXPECT_FALSE(stocks(list).contains("1006"));
}

TEST_F(InventList, DeleteRefusesALinkedVehicleAndRemovesAnUnlinkedOne)
{
    frmInvent* list = open();
    // Pending deal 6 sells 1006, so the first Delete is refused with a note.
    ASSERT_EQ(list->CurrentStock(), "1006"); // the vehicle pending deal 6 sells
    prompts.answer(lm::vbOK);
    list->cmdDelete_Click();
    EXPECT_EQ(prompts.last().text, "This Vehicle is linked to one or more deals and cannot be deleted!");
    list->ShowVehicle("1009");
    // No keeps the vehicle. Yes removes its inventory row, its DMV record and its line in the
    // list.
    prompts.answer(lm::vbNo);
    list->cmdDelete_Click();
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1009'"), 1);
    prompts.answer(lm::vbYes);
    list->cmdDelete_Click();
    EXPECT_EQ(prompts.last().title, "Delete Record");
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1009'"), 0);
    EXPECT_EQ(countSys("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = '1009'"), 0);
    EXPECT_FALSE(stocks(list).contains("1009"));
}

// Another workstation puts the vehicle on a deal while "Are you sure?" is
// up: Yes deletes nothing, the list's box says why, and the vehicle's rows
// in both files stay as they were.
TEST_F(InventList, DeleteKeepsAVehicleAnotherWorkstationPutOnADealWhileAsking)
{
    // Each case links 1009 to a deal in a different way: as the sold vehicle, as the second
    // trade-in, or on a new pending deal.
    const struct {
        const char* name;
        const char* theirs; // the other workstation's statement
    } cases[] = {
        {"sold on pending deal 6", "Update [DealInfo] Set [Stock#] = '1009' Where [Co_Link] = 0 And [Deal_Number] = 6"},
        {"traded in on deal 7", "Update [DealInfo] Set [Stock#T2] = '1009' Where [Co_Link] = 0 And [Deal_Number] = 7"},
        {"a new deal", "Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [Stock#], [Stock#T1], [Stock#T2]) "
                       "Values (0, 11, -1, '1009', '0', '0')"},
    };
    // Counts 1009's inventory, window sticker and DMV record rows. Each must stay at 1.
    const auto rows = [&] {
        return QStringList{
            QString::number(countMain("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1009'")),
            QString::number(countSys("Select Count(*) From [WSticker] Where [Co_ID] = 0 And [StkNum] = '1009'")),
            QString::number(countSys("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = '1009'")),
        };
    };
    ASSERT_EQ(rows(), (QStringList{"1", "1", "1"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A snapshot of every deal's number and stock fields, such as "6:1006:0:0". After the
        // restore statements it must read the same, so each case starts from the same deals.
        const QString before = main->scalar("Select Group_Concat([Deal_Number] || ':' || [Stock#] || ':' || [Stock#T1] "
                                            "|| ':' || [Stock#T2], ' ') From [DealInfo]").toString();
        // The other workstation's statement runs while the confirmation with this exact text is
        // up. That is after the list's own link check and before the Yes answer is acted on.
        lmtest::WhileAsked asking("Delete this inventory record?  Are you sure?",
                                  [&] { lmtest::OtherWorkstation(folder.mainDb(), QString::fromLatin1(c.theirs)); });
        asking.setFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        // While scoped, every prompt goes through asking, which answers from its queue.
        lm::ScopedPrompter scoped(asking);
        frmInvent* list = open();
        list->ShowVehicle("1009");
        ASSERT_EQ(list->CurrentStock(), "1009");
        // Yes to the question, then OK to the refusal note. Exactly these two prompts must appear.
        asking.answer(lm::vbYes).answer(lm::vbOK);
        list->cmdDelete->click();
        EXPECT_TRUE(asking.ran());
        ASSERT_EQ(asking.shown().size(), 2);
        EXPECT_EQ(asking.last().text, "This Vehicle is linked to one or more deals and cannot be deleted!");
        EXPECT_EQ(asking.last().title, "Note");
        EXPECT_EQ(asking.last().style, lm::vbExclamation);
        EXPECT_EQ(rows(), (QStringList{"1", "1", "1"}));
        EXPECT_TRUE(stocks(list).contains("1009"));
        lm::Unload(list);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Back as it was for the next case.
        main->execute("Delete From [DealInfo] Where [Co_Link] = 0 And [Deal_Number] = 11");
        main->execute("Update [DealInfo] Set [Stock#] = '1006' Where [Co_Link] = 0 And [Deal_Number] = 6");
        main->execute("Update [DealInfo] Set [Stock#T2] = '0' Where [Co_Link] = 0 And [Deal_Number] = 7");
        EXPECT_EQ(main->scalar("Select Group_Concat([Deal_Number] || ':' || [Stock#] || ':' || [Stock#T1] "
                               "|| ':' || [Stock#T2], ' ') From [DealInfo]").toString(), before);
    }
}

// A vehicle another workstation deleted while the list shows it: each
// command of the list on it says so with the deleted notice and reads the
// list again; none goes on with the vehicle (no question, no editor, no
// print dialog, no row made again) and the program keeps running. Done
// has nothing of it to write and closes.
TEST_F(InventList, EveryCommandOnAVehicleDeletedElsewhereSaysSoAndReadsTheListAgain)
{
    lmbas::InstallErrorPolicy();
    // A screen a command would wrongly open on the row is closed at once and
    // named, so the test ends either way.
    lmtest::StrayScreens stray;
    QStringList& opened = stray.opened;
    // Clicks the column-0 mark cell of the current row in the grid's viewport, as a user ticks a
    // vehicle.
    const auto tick = [](frmInvent* list) {
        QTableView* grid = list->dbgInvent;
        const QModelIndex mark = grid->model()->index(grid->currentIndex().row(), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(mark).center());
    };
    const struct {
        const char* name;
        std::function<void(frmInvent*)> run;
    } commands[] = {
        {"Status", [](frmInvent* l) { l->Command7->click(); }},
        {"Edit", [](frmInvent* l) { l->cmdEdit->click(); }},
        {"Delete", [](frmInvent* l) { l->cmdDelete->click(); }},
        {"Selected tick", tick},
        {"Print Vehicle History", [](frmInvent* l) { l->menuItem("mnuHistory")->trigger(); }},
        {"Print Stock Tag", [](frmInvent* l) { l->menuItem("mnuStkTag")->trigger(); }},
        {"Window Stickers", [](frmInvent* l) { l->menuItem("mnuStickers")->trigger(); }},
    };
    // Each command gets its own vehicle (GONE1, GONE2, …), so no earlier round's stock number is
    // reused.
    int n = 0;
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        const QString stock = QStringLiteral("GONE%1").arg(++n);
        addVehicle(0, stock);
        frmInvent* list = lm::Form<frmInvent>();
        list->show();
        QApplication::processEvents();
        // The stock box plus Command1 narrows the list to the new vehicle and makes it current.
        list->txtSStock->setText(stock);
        list->Command1->click();
        ASSERT_EQ(list->CurrentStock(), stock);
        // Deletes the row directly in the database, outside the list. The grid still shows the
        // vehicle.
        main->execute("Delete From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock}); // the other workstation
        prompts.clear();
        // Only one answer is queued. A command that asked anything besides the deleted notice
        // would leave the prompt count above 1.
        prompts.answer(lm::vbOK);
        c.run(list);
        // A refused tick is told once its write has ended, from the event loop.
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Record Deleted");
        EXPECT_TRUE(prompts.last().text.startsWith("This record was deleted on another workstation"))
            << prompts.last().text.toStdString();
        // The list must still be loaded after the notice, and must no longer list the vehicle.
        ASSERT_TRUE(lm::IsLoaded(list));
        EXPECT_FALSE(stocks(list).contains(stock));
        EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
        opened.clear();
        // Across all companies, no command may have written the row back.
        EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [StkNum] = ?", {stock}), 0);
        lm::Unload(list);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The way it was met: Status on the vehicle gone, then Edit, Delete and
    // Print on the list read again (empty: each beeps), and Done closes.
    addVehicle(0, "GONE");
    frmInvent* list = lm::Form<frmInvent>();
    list->show();
    QApplication::processEvents();
    list->txtSStock->setText("GONE");
    list->Command1->click();
    // The saved last vehicle is read before the delete. Done must leave it unchanged, because the
    // deleted vehicle is not saved.
    const QString before = setting("Last Vehicle");
    main->execute("Delete From [Inventory] Where [Co_Link] = 0 And [StkNum] = 'GONE'");
    prompts.clear();
    prompts.answer(lm::vbOK);
    list->Command7->click();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, "Record Deleted");
    list->cmdEdit->click();
    list->cmdDelete->click();
    // The list read again is empty. Edit, Delete and the SSCommand1 print button therefore each
    // only beep: 3 beeps and no new prompt.
    list->SSCommand1->click();
    EXPECT_EQ(prompts.beeps(), 3);
    EXPECT_EQ(prompts.shown().size(), 1);
    list->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmInvent>());
    EXPECT_EQ(setting("Last Vehicle"), before);
}

TEST_F(InventList, SelectAllMarksTheListedVehiclesOnlyAndDeselectClearsEveryMark)
{
    // 1001 is delivered and not listed. Its mark is gone after Select All, because the total of
    // marked vehicles is exactly the four listed Fords.
    main->execute("Update [Inventory] Set [Int1] = -1 Where [Co_Link] = 0 And [StkNum] = '1001'");
    frmInvent* list = open();
    list->txtSMake->setText("FORD");
    list->Update_Invent();
    list->Command3_Click();
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Int1] = -1"), 4); // 1014 1021 1027 1030
    // The selected-only box narrows the list to the marked vehicles.
    list->chkSelected->setChecked(true);
    EXPECT_EQ(stocks(list), QStringList({"1014", "1021", "1027", "1030"}));
    // Select All on the marked-only list keeps all four marked and unchecks the box.
    list->Command3_Click(); // the marked ones shown stay marked
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Int1] = -1"), 4);
    EXPECT_FALSE(list->chkSelected->isChecked());
    // Deselect clears every mark, including vehicles the list does not show, since the count
    // covers the whole table.
    list->Command2_Click();
    EXPECT_FALSE(list->chkSelected->isChecked());
    EXPECT_EQ(countMain("Select Count(*) From [Inventory] Where [Int1] = -1"), 0);
}

TEST_F(InventList, GlobalMarkupAndPackNeedTheInventoryRightInFull)
{
    frmInvent* list = open();
    // An Inventory right of 2 refuses both global changes with "Access Denied", and 1009's pack
    // stays 300.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 2;
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    list->menuItem("mnuMarkup")->trigger();
    list->menuItem("mnuPack")->trigger();
    EXPECT_EQ(prompts.messages().size(), 2);
    EXPECT_EQ(prompts.last().title, "Access Denied");
    EXPECT_EQ(vehicleField(0, "1009", "Pack").toDouble(), 300);

    // A right of 1 allows them. The blank pack answer does nothing, and 150 sets the pack and ends
    // with "DONE".
    lmbas::CurrentUser.Inventory = 1;
    prompts.input("").input("150").answer(lm::vbOK);
    list->menuItem("mnuPack")->trigger(); // blank: nothing
    list->menuItem("mnuPack")->trigger();
    EXPECT_EQ(vehicleField(0, "1009", "Pack").toDouble(), 150);
    EXPECT_EQ(prompts.last().title, "DONE");
    prompts.input("0");
    list->menuItem("mnuMarkup")->trigger(); // 0 does nothing
    // 1000 with No applies the markup only to vehicles without a retail amount. 1009's Retail is
    // checked afterwards.
    prompts.input("1000").answer(lm::vbNo).answer(lm::vbOK);
    list->menuItem("mnuMarkup")->trigger(); // only vehicles without a retail amount
    EXPECT_EQ(vehicleField(0, "1009", "Retail").toDouble(), 11395);
}

TEST_F(InventList, ExportWritesTheListIntoTheOwnDataFolderAndSaysWhere)
{
    frmInvent* list = open();
    prompts.answer(lm::vbOK);
    list->menuItem("mnuExport")->trigger();
    // The export goes to text.hml in the program's own data folder, and the message names the full
    // path.
    const QString path = lmbas::OwnDataFolder() + "/text.hml";
    EXPECT_EQ(prompts.last().text, "The inventory list was exported to " + path);
    EXPECT_EQ(prompts.last().title, "Export");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // One header line plus one tab-separated line per listed vehicle, in list order, with 1006
    // first.
    ASSERT_EQ(lines.size(), kInStock.size() + 1);
    EXPECT_TRUE(lines[0].startsWith("Selected\tStock Date\tStock#"));
    EXPECT_TRUE(lines[1].contains("\t1006\t"));
}

TEST_F(InventList, AdvertisedPaymentsFromThePaymentCriteria)
{
    // The arguments are the criteria, the current year, then ACV, cost adjustment, pack, retail
    // and the vehicle's year. Only the rate and term for age 0 are set here.
    deals::PaymentCriteria c;
    c.txtMU = "2000";
    c.labFreq = "Monthly";
    c.txtRate[0] = "9";
    c.txtTerm[0] = "60";
    const int year = 2026;
    // 10000 plus the 2000 markup is 12000 financed at 0.75% a month for 60 months. That gives
    // 12000 × 0.0075 / (1 − 1.0075⁻⁶⁰) ≈ 249.10.
    EXPECT_NEAR(*inventory::AdvertisedPayment(c, year, 10000, 0, 0, 0, year), 249.10, 0.005);
    c.Combo1 = 1; // on the stored retail
    // With Combo1 at 1, the stored retail of 12000 is financed directly, giving the same 249.10.
    EXPECT_NEAR(*inventory::AdvertisedPayment(c, year, 10000, 0, 0, 12000, year), 249.10, 0.005);
    // An 11-year-old vehicle and a next-year vehicle both get 0. An ACV of 1 gives no value at
    // all.
    EXPECT_EQ(*inventory::AdvertisedPayment(c, year, 10000, 0, 0, 12000, year - 11), 0);
    EXPECT_EQ(*inventory::AdvertisedPayment(c, year, 10000, 0, 0, 12000, year + 1), 0);
    EXPECT_FALSE(inventory::AdvertisedPayment(c, year, 1, 0, 0, 12000, year));

    // Through the list: changed criteria offer the recalculation.
    frmInvent* list = open();
    // Rates and terms are saved for ages 0 to 10, so every listed vehicle's age has its own
    // criteria.
    for (int age = 0; age <= 10; ++age) {
        lm::SaveSetting(lmbas::AppName, "Defaults", QString("Rate%1").arg(age), "12");
        lm::SaveSetting(lmbas::AppName, "Defaults", QString("Term%1").arg(age), "36");
    }
    lm::SaveSetting(lmbas::AppName, "Defaults", "MarkUp", "1000");
    // On the payment screen, term 8 is changed to 48 and the screen is unloaded. The saved
    // criteria must then hold 48.
    whenShown("frmPmt", [] {
        lm::Form<frmPmt>()->txtTerm(8)->setText("48");
        lm::Unload<frmPmt>();
    });
    // Yes to "Re-Calculate Payments?", then OK to the completion message.
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    list->Command5_Click();
    EXPECT_EQ(prompts.shown()[0].title, "Re-Calculate Payments?");
    EXPECT_EQ(prompts.last().text, "Payment calculations completed!");
    const deals::PaymentCriteria now = deals::LoadPaymentCriteria();
    EXPECT_EQ(now.txtTerm[8], "48");
    const lm::QueryResult r = main->query("Select [ACV], [CostAdjust], [Pack], [Retail], [Year], [Amt3] From [Inventory] "
                                          "Where [Co_Link] = 0 And [StkNum] = '1013'");
    // 1013's stored payment must equal one worked out from its own row with the criteria as
    // reloaded.
    const auto expected = inventory::AdvertisedPayment(now, lm::Today().year(), r.rows[0][0].toDouble(),
                                                       r.rows[0][1].toDouble(), r.rows[0][2].toDouble(),
                                                       r.rows[0][3].toDouble(), r.rows[0][4].toInt());
    ASSERT_TRUE(expected);
    EXPECT_GT(*expected, 0);
    EXPECT_NEAR(r.rows[0][5].toDouble(), *expected, 1e-6);
    // A delivered vehicle keeps its payment.
    EXPECT_EQ(vehicleField(0, "1001", "Amt3").toDouble(), 0);
    EXPECT_EQ(list->cboShow->currentIndex(), 1);
}

// The columns kept in view by the splitter are the grid's own: they show as
// the grid does, and a click there ticks a vehicle for the selected-inventory
// reports.
TEST_F(InventList, FrozenColumnsShowAndTickAsTheGrid)
{
    QTemporaryDir out;
    // With no printer reported, a report goes to a PDF in the temporary folder, where it can be
    // found and read.
    lm::report::setPdfFallbackFolder(out.path());
    lm::report::setPrinterProbe([] { return false; });
    // Clears every mark, then ticks only 1006. The result after the clicks is known exactly.
    main->execute("Update [Inventory] Set [Int1] = 0");
    main->execute("Update [Inventory] Set [Int1] = -1 Where [Co_Link] = 0 And [StkNum] = '1006'");
    frmInvent* list = open();
    list->resize(1100, 700);
    list->show();
    QTableView* split = list->dbgInvent->splitView();
    ASSERT_TRUE(split && split->isVisible());
    const QAbstractItemModel* model = split->model();
    // The cell of the vehicle's row, scrolled into view.
    const auto cell = [&](const QString& stock, int column) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 2).data(Qt::EditRole).toString() == stock) {
                list->dbgInvent->scrollTo(model->index(r, column));
                return model->index(r, column);
            }
        return QModelIndex();
    };
    // A cell's pixels, short of the split line drawn over the last frozen column's right edge.
    const auto picture = [](QTableView* view, const QModelIndex& index) {
        // Drops the right four pixels, where the split view draws its dividing line over its last
        // column.
        return view->viewport()->grab(view->visualRect(index).adjusted(0, 0, -4, 0)).toImage().convertToFormat(
            QImage::Format_RGB32);
    };
    // Pixel for pixel, away from the current row: the ticked 1006 and the unticked 1007.
    list->ShowVehicle("1020");
    for (const char* stock : {"1006", "1007"})
        for (int c = 0; c < 3; ++c) {
            const QModelIndex index = cell(stock, c);
            ASSERT_TRUE(index.isValid());
            ASSERT_NE(index.row(), list->dbgInvent->currentIndex().row());
            EXPECT_EQ(picture(split, index), picture(list->dbgInvent, index))
                << stock << " column " << c;
        }

    // A click on the mark of 1008 and of 1010 in the frozen column ticks them; a second click on 1006 clears it.
    for (const char* stock : {"1008", "1010", "1006"})
        QTest::mouseClick(split->viewport(), Qt::LeftButton, {}, split->visualRect(cell(stock, 0)).center());
    EXPECT_EQ(main->scalar("Select Group_Concat([StkNum], ' ') From (Select [StkNum] From [Inventory] Where "
                           "[Co_Link] = 0 And [Int1] = -1 Order By [StkNum])")
                  .toString(),
              "1008 1010");

    // The margin screen prints to its first target and closes, so PrintItem returns.
    invtest::WhenShown("frmMargin", [] {
        frmMargin* m = lm::Form<frmMargin>();
        m->PrintTo(1);
        lm::Unload(m);
    });
    prompts.answer(lm::vbOK);
    list->PrintItem("mnuSelected");
    const QStringList pdfs = QDir(out.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString text = reporttest::PdfPages(QDir(out.path()).filePath(pdfs.first())).join('\n');
    // Matches whole words only, so 1006 is not found inside a longer number.
    const auto printedStock = [&text](const char* stock) {
        return text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(stock))));
    };
    EXPECT_TRUE(printedStock("1008") && printedStock("1010")) << text.toStdString();
    for (const char* other : {"1006", "1007", "1009"})
        EXPECT_FALSE(printedStock(other)) << other;
    // Restores the printer probe and PDF folder for the tests that follow.
    lm::report::setPrinterProbe(nullptr);
    lm::report::setPdfFallbackFolder({});
}

TEST_F(InventList, TickedVehiclesScreenshot)
{
    // A fixed clock keeps dates on the saved screenshot the same on every run.
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0))); // the sample company's days
    // Three ticked vehicles show the mark column filled in the screenshot.
    main->execute("Update [Inventory] Set [Int1] = -1 Where [Co_Link] = 0 And [StkNum] In ('1007', '1009', '1010')");
    frmInvent* list = open();
    list->resize(1100, 700);
    lm::test::SaveScreenshot(list, "inventory-list-ticked");
}

} // namespace
