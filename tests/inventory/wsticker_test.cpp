// The window sticker screen on the sample company: choosing and searching
// vehicles, the sticker row, the rights, the margins, printing wsticker.rep
// with its feature lines, and the screenshot.
#include "inventory_env.h"
#include "printers.h"
#include "focustaking.h"

#include "core/lmbas.h"
#include "inventory/equipfeatures.h"
#include "inventory/invent.h"
#include "inventory/vehiclefiles.h"
#include "inventory/inveditor.h"
#include "inventory/wsticker.h"
#include "platform/db/recordset.h"
#include "platform/forms.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "reportpages.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

using invtest::InventoryEnv;

class StickerScreen : public InventoryEnv {
protected:
    void TearDown() override
    {
        if (lm::IsLoaded<frmWSticker>())
            lm::Unload<frmWSticker>();
        if (lm::IsLoaded<frmInvent>())
            lm::Unload<frmInvent>();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<lm::report::ReportPreview*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InventoryEnv::TearDown();
    }
    frmWSticker* open(const QString& stock)
    {
        lmbas::CurrentStkNum = stock;
        frmWSticker* f = lm::Form<frmWSticker>();
        f->Form_Activate();
        return f;
    }
    // Opened, shown and active, on its Vehicle Comments page.
    frmWSticker* openOnComments(const QString& stock)
    {
        frmWSticker* f = open(stock);
        f->show();
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->tabInfo->setCurrentIndex(frmWSticker::Comments);
        return f;
    }
    // A click in the middle of a box, as the mouse gives it.
    static void clickInto(QLineEdit* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QCoreApplication::processEvents();
    }
    QStringList listed(frmWSticker* f)
    {
        QStringList stocks;
        lm::Recordset* rs = f->Data1->recordset();
        for (int row = 0; row < rs->RecordCount(); ++row)
            stocks << rs->valueAt(row, rs->fieldIndex("StkNum")).toString();
        return stocks;
    }
    QVariant sticker(const QString& stock, const QString& field)
    {
        return sys->scalar(QStringLiteral("Select [%1] From [WSticker] Where [Co_ID] = 0 And [StkNum] = ?").arg(field),
                           {stock});
    }
    // Prints (or, answering Cancel, does not) and returns the PDF's text.
    QString printed(frmWSticker* f, int answer)
    {
        QTemporaryDir out;
        lm::report::setPdfFallbackFolder(out.path());
        lm::report::setPrinterProbe([] { return false; });
        prompts.clear();
        prompts.answer(answer);
        if (answer == lm::vbOK)
            prompts.answer(lm::vbOK); // where the PDF went, as no printer is installed here
        f->cmdPrint->click();
        lm::report::setPrinterProbe(nullptr);
        lm::report::setPdfFallbackFolder({});
        EXPECT_EQ(prompts.shown().value(0).text, "Align form to top edge and click 'Ok'.");
        EXPECT_EQ(prompts.shown().value(0).title, "Form Alignment");
        EXPECT_EQ(prompts.pending(), 0);
        const QStringList pdfs = QDir(out.path()).entryList({"*.pdf"}, QDir::Files);
        if (pdfs.isEmpty())
            return {};
        return reporttest::PdfPages(QDir(out.path()).filePath(pdfs[0])).join("\n");
    }
};

TEST_F(StickerScreen, OpensOnTheCurrentVehicleOrTheNewestYear)
{
    frmWSticker* f = open("1010");
    EXPECT_EQ(f->windowTitle(), "Window Stickers  (SAMPLE AUTO SALES)");
    EXPECT_EQ(f->StockNumber(), "1010");
    EXPECT_EQ(f->labStk(3)->text(), "1010");
    EXPECT_EQ(f->labMake(0)->text(), "CHEVROLET");
    EXPECT_FALSE(listed(f).contains("1001")); // delivered
    EXPECT_FALSE(listed(f).contains("1032")); // not yet arrived
    lm::Unload<frmWSticker>();

    f = open("1001"); // not in stock
    EXPECT_EQ(f->StockNumber(), "1007");
    EXPECT_EQ(f->labFID->text(), "18");
    EXPECT_FALSE(f->panMargins->isVisibleTo(f));
}

// Both workstations on one vehicle's comments, the other writing first: the
// comment typed here is refused with the notice when the page is turned and
// when the screen is closed, and the screen shows the stored comment; it
// stays open on the refusal, and the next close goes through.
TEST_F(StickerScreen, ACommentOverAnotherWorkstationsIsToldAndTheScreenStays)
{
    lmbas::InstallErrorPolicy();
    frmWSticker* f = open("1016");
    f->show();
    f->tabInfo->setCurrentIndex(3);
    const auto elsewhere = [this](const char* comment) {
        sys->execute("Update [WSticker] Set [Comment] = ? Where [Co_ID] = 0 And [StkNum] = '1016'", {comment});
    };
    prompts.answer(lm::vbOK).answer(lm::vbOK);

    elsewhere("ONE OWNER");
    f->txtComments->setPlainText("CLEAN HISTORY");
    f->tabInfo->setCurrentIndex(4);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, "Record Changed");
    EXPECT_EQ(sticker("1016", "Comment").toString(), "ONE OWNER");
    EXPECT_EQ(f->txtComments->toPlainText(), "ONE OWNER");

    f->tabInfo->setCurrentIndex(3);
    elsewhere("TWO OWNERS");
    f->txtComments->setPlainText("LOW MILES");
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(lm::IsLoaded<frmWSticker>());
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.last().title, "Record Changed");
    EXPECT_TRUE(prompts.last().text.startsWith("This record was changed on another workstation"));
    EXPECT_EQ(sticker("1016", "Comment").toString(), "TWO OWNERS");
    EXPECT_EQ(f->txtComments->toPlainText(), "TWO OWNERS");
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(lm::IsLoaded<frmWSticker>());
    EXPECT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(sticker("1016", "Comment").toString(), "TWO OWNERS");
}

TEST_F(StickerScreen, SearchListsStockNumbersThatBeginWithTheText)
{
    addVehicle(0, "10%X", inventory::InStock, {{"Year", 2015}});
    frmWSticker* f = open("");
    const int all = listed(f).size();
    struct Case {
        const char* search;
        QStringList expected;
    } cases[] = {
        {"102", {"1020", "1021", "1022", "1023", "1024", "1025", "1026", "1027", "1028"}},
        {"10%", {"10%X"}},       // a percent sign is a character, not a wildcard
        {"9", {}},
        {"  ", {}},              // blank lists everything (checked below)
    };
    for (const Case& c : cases) {
        f->txtSearch->setText(c.search);
        if (QString(c.search).trimmed().isEmpty())
            EXPECT_EQ(listed(f).size(), all);
        else
        {
            const QStringList got = listed(f);
            EXPECT_EQ(QSet<QString>(got.begin(), got.end()), QSet<QString>(c.expected.begin(), c.expected.end()))
                << c.search;
        }
    }
    f->txtSearch->setText("102");
    EXPECT_EQ(listed(f).first(), "1028"); // newest year first
    f->cmdClr->click();
    EXPECT_EQ(f->txtSearch->text(), "");
    EXPECT_EQ(listed(f).size(), all);
}

TEST_F(StickerScreen, AVehicleWithoutStickerGetsOneAtItsRetailPrice)
{
    addVehicle(0, "2001", inventory::InStock, {{"Year", 2030}, {"Retail", 9995}});
    addVehicle(kOther, "2001", inventory::InStock, {{"Year", 2030}, {"Retail", 1}});
    ASSERT_EQ(countSys("Select Count(*) From [WSticker] Where [StkNum] = '2001'"), 0);
    frmWSticker* f = open("2001");
    EXPECT_EQ(countSys("Select Count(*) From [WSticker] Where [StkNum] = '2001'"), 1);
    EXPECT_EQ(sticker("2001", "Price").toString(), "9995");
    EXPECT_EQ(f->txtSell->text(), "9995");
    EXPECT_EQ(f->txtAsk->text(), "ASK SALESPERSON FOR PRICING DETAILS");
    EXPECT_TRUE(f->optShow(0)->isChecked());

    // Another vehicle shows its stored entries; the edits of the first were kept.
    f->txtCity->setText("31");
    f->optShow(1)->click();
    f->txtSearch->setText("1006");
    EXPECT_EQ(f->txtComments->toPlainText(), "LOCAL TRADE-IN, SERVICED");
    EXPECT_EQ(f->txtCity->text(), "26");
    EXPECT_EQ(sticker("2001", "CityMPG").toString(), "31");
    EXPECT_EQ(sticker("2001", "ShowPrice").toInt(), 0);
    EXPECT_EQ(countSys("Select Count(*) From [WSticker] Where [StkNum] = '2001'"), 1);
}

// The vehicle list shows the stock date month/day/year and the retail price
// with cents, as a person reads them (the captions stay the field names).
TEST_F(StickerScreen, VehicleListShowsDatesAndPricesAsAPersonReadsThem)
{
    frmWSticker* f = open("1006");
    f->txtSearch->setText("1006");
    const QAbstractItemModel* m = f->dbgInvent->model();
    ASSERT_EQ(m->rowCount(), 1);
    const char* const expected[][2] = {{"StkNum", "1006"}, {"Year", "2018"},    {"Miles", "0"},
                                       {"StkDate", "07/21/2026"}, {"Retail", "13295.00"}};
    for (const auto& [caption, text] : expected) {
        int column = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption)
                column = c;
        ASSERT_GE(column, 0) << caption;
        EXPECT_EQ(m->index(0, column).data().toString(), text) << caption;
    }
}

TEST_F(StickerScreen, VehicleListColumnsFitTheirLongestValueOnEachReload)
{
    // Model names with no blank, wider than a column's default width.
    const QString shorter = "SILVERADO2500HD", longer = "SILVERADO2500HDCREWCABLTZ";
    addVehicle(0, "9001", inventory::InStock, {{"Year", 2026}, {"Model", shorter}});
    frmWSticker* f = open("9001");
    const QAbstractItemModel* m = f->dbgInvent->model();
    int model = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == "Model")
            model = c;
    ASSERT_GE(model, 0);
    const auto need = [f](const QString& text) {
        const int margin = f->dbgInvent->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f->dbgInvent) + 1;
        return QFontMetrics(f->dbgInvent->font()).horizontalAdvance(text) + 2 * margin;
    };
    const auto width = [f, model] { return f->dbgInvent->horizontalHeader()->sectionSize(model); };
    ASSERT_GT(need(shorter), f->dbgInvent->horizontalHeader()->defaultSectionSize());
    EXPECT_GE(width(), need(shorter)); // on load
    EXPECT_LT(width(), need(longer));

    // A vehicle added meanwhile is fitted as the list reloads.
    addVehicle(0, "9002", inventory::InStock, {{"Year", 2026}, {"Model", longer}});
    f->txtSearch->setText("900");
    ASSERT_EQ(listed(f).size(), 2);
    EXPECT_GE(width(), need(longer));
}

TEST_F(StickerScreen, PricingChoiceEnablesItsBox)
{
    frmWSticker* f = open("1006");
    f->txtSell->setText("");
    f->optShow(1)->click();
    EXPECT_FALSE(f->txtSell->isEnabled());
    EXPECT_TRUE(f->txtAsk->isEnabled());
    f->optShow(0)->click();
    EXPECT_TRUE(f->txtSell->isEnabled());
    EXPECT_FALSE(f->txtAsk->isEnabled());
    EXPECT_EQ(f->txtSell->text(), "13295"); // an empty price takes the retail price
}

// A price the sticker keeps as money ("$11,395") is a figure like the miles
// per gallon beside it: clicked into from Hwy MPG, it is typed over whole,
// and the price typed is the one stored.
TEST_F(StickerScreen, APriceShownAsMoneyIsTypedOverAfterAClick)
{
    frmWSticker* f = openOnComments("1009");
    ASSERT_EQ(f->txtSell->text(), "$11,395");
    clickInto(f->txtHwy);
    clickInto(f->txtSell);
    QTest::keyClicks(f->txtSell, "12500");
    EXPECT_EQ(f->txtSell->text(), "12500");
    f->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmWSticker>());
    EXPECT_EQ(sticker("1009", "Price").toString(), "12500");
}

// The vehicle shown deleted on another workstation: the Print Sticker page
// says so once, and the screen then closes at the first Esc, ✕ or Done with
// nothing more told; nothing is made for the vehicle.
TEST_F(StickerScreen, AVehicleDeletedElsewhereIsToldOnceAndTheScreenClosesAtTheNextEsc)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    const struct {
        const char* name;
        const char* stock;
        std::function<void(frmWSticker*)> close;
    } closes[] = {
        {"Esc", "1009", [](frmWSticker* f) { QTest::keyClick(f, Qt::Key_Escape); }},
        {"close box", "1006", [](frmWSticker* f) { f->close(); }},
        {"Done", "1012", [](frmWSticker* f) { f->cmdDone->click(); }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.name);
        const char* stock = c.stock;
        frmWSticker* f = open(QString::fromLatin1(stock));
        f->show();
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_EQ(f->StockNumber(), stock);
        // The other workstation takes it off the deal that sold it, then deletes it.
        main->execute("Update [DealInfo] Set [Stock#] = '0' Where [Co_Link] = 0 And [Stock#] = ?", {stock});
        inventory::VehicleFiles(main, sys, 0).Vehicle_Delete(QString::fromLatin1(stock));
        notices.clear();
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        f->tabInfo->setCurrentIndex(frmWSticker::Print);
        QCoreApplication::processEvents();
        EXPECT_EQ(notices.messages().size(), 1);
        EXPECT_EQ(notices.shown().value(0).title, "Record Deleted");
        EXPECT_EQ(f->lstPrint->count(), 0);
        c.close(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(lm::IsLoaded<frmWSticker>());
        EXPECT_EQ(notices.shown().size(), 1) << notices.messages().join(u'|').toStdString();
        EXPECT_EQ(main->scalar("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock}).toInt(), 0);
        EXPECT_EQ(sticker(QString::fromLatin1(stock), "StkNum"), QVariant());
        if (lm::IsLoaded<frmWSticker>())
            lm::Unload<frmWSticker>();
    }
    notices.clear();
}

// The sticker's price is the figure the program fills from the vehicle's
// retail price: entered by a click, by Tab or by Shift+Tab, whatever it shows
// (a bare figure as well as money), a price typed replaces it whole.
TEST_F(StickerScreen, APriceTypedIntoThePriceBoxReplacesWhatItShowsHoweverItIsEntered)
{
    frmWSticker* f = openOnComments("1009");
    const struct {
        const char* name;
        std::function<void(QLineEdit*)> enter;
    } entries[] = {
        {"click", clickInto},
        {"Tab", [](QLineEdit* box) { box->setFocus(Qt::TabFocusReason); }},
        {"Shift+Tab", [](QLineEdit* box) { box->setFocus(Qt::BacktabFocusReason); }},
    };
    for (const char* shown : {"6995", "$17,295", "11,395"}) {
        for (const auto& e : entries) {
            SCOPED_TRACE(std::string(shown) + " by " + e.name);
            clickInto(f->txtHwy);
            f->txtSell->setText(QString::fromLatin1(shown));
            e.enter(f->txtSell);
            ASSERT_TRUE(f->txtSell->hasFocus());
            QTest::keyClicks(f->txtSell, "7250");
            EXPECT_EQ(f->txtSell->text(), "7250");
        }
    }
    // The other boxes keep their rule: a bare whole number in a text box is typed after.
    clickInto(f->txtHwy);
    f->txtAsk->setEnabled(true);
    f->txtAsk->setText("1009");
    clickInto(f->txtAsk);
    QTest::keyClicks(f->txtAsk, "5");
    EXPECT_EQ(f->txtAsk->text().size(), 5) << f->txtAsk->text().toStdString();
    f->txtAsk->setText("ASK SALESPERSON FOR PRICING DETAILS");
    f->txtSell->setFocus(Qt::TabFocusReason);
    f->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmWSticker>());
    EXPECT_EQ(sticker("1009", "Price").toString(), "7250");
}

// The price option fills an empty price, or one of 0 (what a vehicle
// stickered before it was priced holds), with the vehicle's retail price;
// any other price stays, and prints, as it was typed.
TEST_F(StickerScreen, PriceOptionFillsAnEmptyOrZeroPriceWithTheRetailPriceScreenshot)
{
    // The sample's Camry, with its equipment ticked, stickered at 0.00.
    main->execute("Update [Inventory] Set [Retail] = 6995 Where [Co_Link] = 0 And [StkNum] = '1024'");
    if (sys->execute("Update [WSticker] Set [Price] = '0.00' Where [Co_ID] = 0 And [StkNum] = '1024'") == 0)
        sys->execute("Insert Into [WSticker] ([Co_ID], [StkNum], [Price]) Values (0, '1024', '0.00')");
    frmWSticker* f = open("1024");
    ASSERT_EQ(f->StockNumber(), "1024");
    f->tabInfo->setCurrentIndex(frmWSticker::Comments);
    EXPECT_EQ(f->txtSell->text(), "6995"); // moved to, it shows the retail price
    f->optShow(0)->click();
    EXPECT_EQ(f->txtSell->text(), "6995");
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"0.00", "6995"}, {"0", "6995"},         {"", "6995"},
        {"  ", "6995"},   {"7250.50", "7250.50"}, {"CALL FOR PRICE", "CALL FOR PRICE"},
    };
    for (const auto& c : cases) {
        f->txtSell->setText(c.typed);
        f->optShow(1)->click();
        f->optShow(0)->click();
        EXPECT_EQ(f->txtSell->text(), c.shown) << c.typed;
    }
    f->txtSell->setText("0.00");
    f->optShow(0)->click();
    f->tabInfo->setCurrentIndex(frmWSticker::Print);
    const QString text = printed(f, lm::vbOK);
    EXPECT_TRUE(text.contains(" 6995")) << text; // as the box holds it
    EXPECT_EQ(sticker("1024", "Price").toString(), "6995");
    f->cmdPreview->click();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<lm::report::ReportPreview*>(w))
            lm::test::SaveScreenshot(w, "wsticker-preview-price");
}

// A vehicle added and priced in the editor was stickered as it first loaded,
// before its retail price was typed: the sticker shows and prints the retail
// price; a price typed on the sticker prints as typed, one of 0 or none as
// the retail price.
TEST_F(StickerScreen, AVehiclePricedAfterItsFirstLoadPrintsItsRetailPrice)
{
    frmInvent* list = lm::Form<frmInvent>();
    list->Form_Activate();
    prompts.answer(lm::vbOK).input("T100"); // the sample company's warning, the number
    invtest::WhenShown("frmInvEditor", [] {
        frmInvEditor* e = lm::Form<frmInvEditor>();
        e->txtRetail->setText("19995");
        e->cmdDone->click();
    });
    list->cmdAdd_Click();
    ASSERT_EQ(vehicleField(0, "T100", "Retail").toInt(), 19995);
    ASSERT_TRUE(inventory::StickerPriceMissing(sticker("T100", "Price").toString()));
    lm::Unload(list);

    frmWSticker* f = open("T100");
    ASSERT_EQ(f->StockNumber(), "T100");
    EXPECT_EQ(f->txtSell->text(), "19995");
    f->tabInfo->setCurrentIndex(frmWSticker::Print);
    EXPECT_TRUE(printed(f, lm::vbOK).contains("19995"));
    EXPECT_EQ(sticker("T100", "Price").toString(), "19995");

    const struct {
        const char* typed;
        const char* printed;
    } cases[] = {
        {"18500", "18500"}, {"$18,750", "$18,750"}, {"CALL FOR PRICE", "CALL FOR PRICE"},
        {"0", "19995"},     {"", "19995"},          {"0.00", "19995"},
        {"$0.00", "19995"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        f->tabInfo->setCurrentIndex(frmWSticker::Comments);
        f->txtSell->setText(c.typed);
        f->tabInfo->setCurrentIndex(frmWSticker::Print);
        const QString text = printed(f, lm::vbOK);
        EXPECT_TRUE(text.contains(c.printed)) << text.toStdString();
        EXPECT_EQ(sticker("T100", "Price").toString(), c.printed);
    }
}

// Moving the mouse over a control of the print page writes its hint.
TEST_F(StickerScreen, PrintPageControlsShowTheirHints)
{
    frmWSticker* f = open("1006");
    f->tabInfo->setCurrentIndex(frmWSticker::Print);
    const std::pair<QWidget*, const char*> hints[] = {
        {f->lstPrint, "This list displays all the data that will print on the sticker."},
        {f->txtTop, "Adjust top print margin."},
        {f->txtLeft, "Adjust left print margin."},
        {f->cmdPrint, "Print window sticker."},
        {f->cmdPreview, "Preview sticker on screen."},
    };
    for (const auto& [control, hint] : hints) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(control, &enter);
        EXPECT_EQ(f->panStatus(frmWSticker::Print)->text(), hint) << control->objectName().toStdString();
    }
}

TEST_F(StickerScreen, BlankMarginBecomesZeroAndNoLimitApplies)
{
    frmWSticker* f = open("1006");
    for (const auto& [typed, kept] : {std::pair{"", "0"}, {"12", "12"}, {" ", "0"}}) {
        f->txtTop->setText(typed);
        emit f->txtTop->editingFinished();
        EXPECT_EQ(f->txtTop->text(), kept) << typed;
    }
}

TEST_F(StickerScreen, ReadOnlyUserCannotChangeButCanPrint)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.WindowStickers = 2;
    frmWSticker* f = open("1006");
    EXPECT_EQ(f->windowTitle(), "Window Stickers  (SAMPLE AUTO SALES)   [READ ONLY]");
    for (QWidget* w : std::initializer_list<QWidget*>{f->txtSell, f->txtAsk, f->txtCity, f->txtComments, f->SSCheck1(1),
                                                      f->SSCheck2(28), f->txtOpt(0), f->optShow(0), f->optShow(1)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{f->txtSearch, f->dbgInvent, f->cmdPrint, f->cmdPreview})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(StickerScreen, PrintsTheStickerWithItsFeatureLines)
{
    frmWSticker* f = open("1006");
    int slot = 1;
    while (slot < 28 && f->SSCheck1(slot)->isChecked())
        ++slot;
    ASSERT_FALSE(f->SSCheck1(slot)->isChecked());
    f->SSCheck1(slot)->setChecked(true);
    f->txtOpt(0)->setText("Remote Start");
    f->SSCheck2(1)->setChecked(true);
    const QString optional = f->SSCheck1(slot)->text();
    const QString standard = f->SSCheck2(1)->text();
    f->tabInfo->setCurrentIndex(frmWSticker::Print);
    QStringList lines;
    for (int i = 0; i < f->lstPrint->count(); ++i)
        lines << f->lstPrint->item(i)->text();
    EXPECT_TRUE(lines.contains(QChar(0xA4) + QStringLiteral(" ") + optional)) << lines.join("|");
    EXPECT_TRUE(lines.contains(QChar(0xA4) + QStringLiteral(" Remote Start"))) << lines.join("|");
    EXPECT_EQ(countSys("Select Count(*) From [WSOpt] Where [Co_ID] = 0 And [Stock#] = '1006'"), 25);

    EXPECT_EQ(printed(f, lm::vbCancel), ""); // cancelled: nothing printed
    const QString text = printed(f, lm::vbOK);
    EXPECT_TRUE(reporttest::InOrder(text, {"HYUNDAI", "1006", optional.toUpper(), "Remote Start"})) << text;
    EXPECT_TRUE(text.contains(standard.toUpper())) << text;
    EXPECT_TRUE(text.contains("LOCAL TRADE-IN, SERVICED")) << text;
    EXPECT_TRUE(text.contains("$13,295")) << text;
    // The ticked optional box is saved with the vehicle when the screen closes.
    f->cmdDone->click();
    EXPECT_EQ(vehicleField(0, "1006", inventory::OptionalColumns()[size_t(slot - 1)]).toInt(), -1);
    EXPECT_EQ(sticker("1006", "Opt0").toString(), "Remote Start");
}

TEST_F(StickerScreen, SampleVehiclesListTheEquipmentTheyCarry)
{
    // Worked out from each vehicle's description, in check-box order of the
    // default lists; every sample sticker has the same standard features.
    const QStringList base = {"Air Conditioning", "AM/FM Stereo", "Anti-Lock Brakes", "Cruise Control",
                              "Drivers Air-Bag", "Pass Air-Bag", "Power Brakes", "Power Locks", "Power Steering",
                              "Power Windows", "Tilt Steering"};
    const QStringList standard = {"Carpeted Floor Mats", "Cup Holders", "Day/Night Mirrors", "Dual Outside Mirrors",
                                  "Full Instrumentation", "Full Size Spare", "Halogen Headlamps", "Interval Wipers",
                                  "Rear Defroster", "Reclining Seats", "Vanity Mirror"};
    const struct {
        const char* stock;
        const char* vehicle;
        QStringList optional;
    } cases[] = {
        {"1024", "2019 TOYOTA CAMRY", base},
        {"1006", "2018 HYUNDAI SONATA",
         {"Air Conditioning", "AM/FM Stereo", "Anti-Lock Brakes", "Cruise Control", "Drivers Air-Bag", "Heated Seats",
          "Leather Interior", "Pass Air-Bag", "Power Brakes", "Power Locks", "Power Steering", "Power Windows",
          "Sun Roof", "Tilt Steering"}},
        {"1017", "2021 CHEVROLET EQUINOX",
         {"Air Conditioning", "AM/FM Stereo", "Anti-Lock Brakes", "AWD/4WD", "Cruise Control", "Drivers Air-Bag",
          "Pass Air-Bag", "Power Brakes", "Power Locks", "Power Steering", "Power Windows", "Tilt Steering"}},
        {"1019", "2017 BMW 328I",
         {"Air Conditioning", "Alloy Wheels", "AM/FM Stereo", "Anti-Lock Brakes", "CD Player", "Cruise Control",
          "Drivers Air-Bag", "Pass Air-Bag", "Power Brakes", "Power Locks", "Power Steering", "Power Windows",
          "Tilt Steering"}},
        {"1031", "2016 CHEVROLET CRUZE",
         {"Air Conditioning", "Alloy Wheels", "AM/FM Stereo", "Anti-Lock Brakes", "CD Player", "Cruise Control",
          "Drivers Air-Bag", "Heated Seats", "Leather Interior", "Pass Air-Bag", "Power Brakes", "Power Locks",
          "Power Steering", "Power Windows", "Sun Roof", "Tilt Steering"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vehicle);
        frmWSticker* f = open(QString::fromLatin1(c.stock));
        ASSERT_EQ(f->StockNumber(), QString::fromLatin1(c.stock));
        f->tabInfo->setCurrentIndex(frmWSticker::Print);
        QStringList lines;
        for (int i = 0; i < f->lstPrint->count(); ++i)
            lines << f->lstPrint->item(i)->text();
        const int comment = int(lines.indexOf("--------COMMENT------------"));
        const int std = int(lines.indexOf("--------STANDARD FEATURES------------"));
        ASSERT_GT(std, 0);
        QStringList optional, standardListed;
        for (int i = 1; i < std; ++i)
            optional << lines[i].mid(2);
        for (int i = std + 1; i < comment; ++i)
            standardListed << lines[i].mid(2);
        EXPECT_EQ(optional, c.optional);
        EXPECT_EQ(standardListed, standard);
        // The website gets the same features.
        inventory::EquipCaptions captions = inventory::EquipCaptions::Initial();
        inventory::Chk_EquipUpdate(lmbas::DataPath, captions);
        EXPECT_EQ(inventory::GetOptionSTR(*main, *sys, captions, 0, QString::fromLatin1(c.stock)),
                  "*" + (c.optional + standard).join("*"));
        if (QLatin1String(c.stock) == QLatin1String("1024"))
            lm::test::SaveScreenshot(f, "wsticker-sample-camry");
        lm::Unload<frmWSticker>();
    }
}

TEST_F(StickerScreen, PreviewDoesNotAskForAlignment)
{
    frmWSticker* f = open("1006");
    const int shown = int(prompts.shown().size());
    f->cmdPreview->click();
    EXPECT_EQ(int(prompts.shown().size()), shown);
    bool previewed = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        previewed |= qobject_cast<lm::report::ReportPreview*>(w) != nullptr;
    EXPECT_TRUE(previewed);
}

TEST_F(StickerScreen, InventoryListOpensItOnItsVehicleAndCloses)
{
    frmInvent* list = lm::Form<frmInvent>();
    list->Form_Activate();
    list->ShowVehicle("1012");
    QAction* item = list->menuItem("mnuStickers");
    ASSERT_TRUE(item->isEnabled());
    QString shown;
    invtest::WhenShown("frmWSticker", [&shown] {
        shown = lm::Form<frmWSticker>()->StockNumber();
        lm::Unload<frmWSticker>();
    });
    item->trigger();
    EXPECT_EQ(shown, "1012");
    EXPECT_EQ(lmbas::CurrentStkNum, "1012");
    EXPECT_FALSE(lm::IsLoaded<frmInvent>());
}

TEST_F(StickerScreen, WindowStickerScreenshot)
{
    frmWSticker* f = open("1006");
    lm::test::SaveScreenshot(f, "wsticker"); // showing it opens the vehicle list
    f->tabInfo->setCurrentIndex(frmWSticker::Comments);
    lm::test::SaveScreenshot(f, "wsticker-comments");
    f->tabInfo->setCurrentIndex(frmWSticker::Print);
    lm::test::SaveScreenshot(f, "wsticker-print");
}

} // namespace
