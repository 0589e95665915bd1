// The deal editor's controls, page by page, and their binding to the rows.
#include "deals/dealedit.h"
#include "deals/deal_status.h"
#include "deals/dealrecord.h"
#include "deals/quote.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/datetext.h"
#include "platform/db/datagrid.h"
#include "platform/errorkit.h"
#include "platform/namedwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

namespace {

// Frames a read-only label as a sunken panel at least 80 pixels wide and one line high. It returns
// the same label, so a call can wrap the line that creates it and keep chaining setters.
QLabel* sunken(QLabel* label)
{
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(80);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

// Makes the small "..." button beside a picker, 28 pixels wide. With autoDefault off, the button
// does not become the default button when it has focus, so Enter in a nearby box does not press
// it.
QPushButton* optionsButton(QPushButton* b)
{
    b->setText(QStringLiteral("..."));
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

// Entry boxes keep room for a figure in the thousands with its cents, however
// the page's columns share the width.
void roomForFigures(QWidget* page)
{
    // findChildren searches the whole subtree, so boxes inside group boxes are reached too.
    for (QLineEdit* box : page->findChildren<QLineEdit*>()) {
        // A box whose minimum width is already nonzero was sized on purpose and is left alone. A
        // line edit whose parent is a QComboBox is the combo's own editor (as in cboDaysTil or
        // cboINS), and it is skipped as well. Each other box gets the width of "000000.00" in its
        // own font plus 12 pixels; for example, 9 digits at 7 pixels each give 63 + 12 = 75.
        if (box->minimumWidth() == 0 && !qobject_cast<QComboBox*>(box->parentWidget()))
            box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000.00")) + 12);
    }
}

// Non-editable, so the user can only pick one of the given items. addItems appends, so calling
// this twice on one combo would list every item twice.
void listOnly(QComboBox* combo, const QStringList& items)
{
    combo->setEditable(false);
    combo->addItems(items);
}

} // namespace

// Builds the strip above the pages: a side column of buttons and the in-house badge, and a row of
// read-only deal facts with the status picker. OK is slot 0 of cmddone and Rates is slot 0 of
// cmdRates; buildMisc and buildVendors add slot 1 of each.
void frmDeals::buildHeader()
{
    LM_NEW(panSide, this);
    lm::AddElements(cmddone, 0, {QStringLiteral("&OK")}, panSide);
    cmddone(0)->setToolTip(QStringLiteral("Save & exit..."));
    LM_NEW(cmdHelp, QStringLiteral("?"), panSide)->setToolTip(QStringLiteral("Displays help for this screen."));
    cmdRates.add(0, panSide)->setText(QStringLiteral("&Rates"));
    // The IN-HOUSE badge is styled as a red boxed caption and starts hidden. It sits below the
    // stretch, so when shown it lands at the bottom of the side column.
    LM_NEW(ImgInHouse, QStringLiteral("IN-HOUSE"), panSide);
    ImgInHouse->setAlignment(Qt::AlignCenter);
    ImgInHouse->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; border: 2px solid #a00000; }"));
    ImgInHouse->hide();
    // None of these may become a default button, so Enter typed in a field never triggers save,
    // help or rates.
    for (QPushButton* b : {cmddone(0), cmdHelp, cmdRates(0)})
        b->setAutoDefault(false);
    lm::VBox(panSide, {cmddone(0), cmdHelp, cmdRates(0), lm::Item::Stretch(), ImgInHouse});

    LM_NEW(panMain, this);
    panMain->setFrameShape(QFrame::StyledPanel);
    sunken(LM_NEW(labDealNum, panMain))->setToolTip(QStringLiteral("Displays deal# for current deal."));
    sunken(LM_NEW(labStk, panMain))
        ->setToolTip(QStringLiteral("Displays the stock# of the vehicle that is linked to the current deal."));
    sunken(LM_NEW(labLName, panMain))->setMinimumWidth(160);
    LM_NEW(cboStatus, panMain);
    // The status picker offers only deals::StatusList(); a status that is not in that list cannot
    // be typed.
    listOnly(cboStatus, deals::StatusList());
    sunken(LM_NEW(labDelDate, panMain))
        ->setToolTip(QStringLiteral("Displays the delivery date for the current deal.  The delivery date can be "
                                    "edited on the Finance tab."));
    // The first row gives the captions and the second the widgets beneath them, five columns in
    // all.
    lm::Grid(panMain, {{"Deal #", "Stock#", "Buyer", "Deal Status", "Delivery Date"},
                       {labDealNum, labStk, labLName, cboStatus, labDelDate}});
}

namespace {

// A drop-down column wide enough for its heading and for `sample`, a long value of it.
lm::DataCombo::ListColumn listColumn(const QWidget* combo, const char* header, const char* field, const char* sample,
                                     const char* format = "")
{
    // Uses the combo's own font metrics, so the column widths follow whatever font the combo
    // shows.
    const QFontMetrics fm = combo->fontMetrics();
    // The width is the wider of the heading and the sample, plus two average characters and 4
    // pixels of padding. For example, a heading of 50 px, a sample of 120 px and an average
    // character of 7 px give 120 + 14 + 4 = 138.
    const int width = std::max(fm.horizontalAdvance(QString::fromLatin1(header)),
                               fm.horizontalAdvance(QString::fromLatin1(sample)))
                      + 2 * fm.averageCharWidth() + 4;
    // An empty format string is passed when the caller gives none.
    return {QString::fromLatin1(header), QString::fromLatin1(field), width, QString::fromLatin1(format)};
}

} // namespace

// Builds one group box per buyer slot, indexed 0 to 2. Each has a customer picker, its ID, address
// and phone labels and an options button, all filed under the same index in their control arrays.
// The title conjunctive picker goes beside the third box.
void frmDeals::buildBuyers(QWidget* page)
{
    QList<QWidget*> frames;
    // The three slots share one layout recipe; index i ties dbcBuyers, labBID, labAddress,
    // labPhones and cmdBuyer to the same buyer.
    for (int i = 0; i < 3; ++i) {
        auto* frame = new QGroupBox(QStringLiteral("Buyer (%1)").arg(i + 1), page);
        lm::DataCombo* combo = dbcBuyers.add(i, frame);
        combo->setMinimumWidth(220);
        // The Customer column has an empty field name, unlike the other five columns.
        combo->setListColumns({listColumn(combo, "Cust ID#", "Cust_ID", "000000"),
                               listColumn(combo, "Customer", "", "MONTGOMERY-SMITH, ELIZABETH"),
                               listColumn(combo, "Address", "Address", "12345 NORTHWEST BOULEVARD"),
                               listColumn(combo, "City", "City", "JEFFERSON CITY"),
                               listColumn(combo, "State", "State", "WW"),
                               listColumn(combo, "ZipCode", "ZipCode", "00000-0000")},
                              1);
        // ID and address are display-only; the address gets 40 pixels of height so a second line
        // fits.
        sunken(labBID.add(i, frame));
        sunken(labAddress.add(i, frame))->setMinimumHeight(40);
        // Home and work numbers, one a line.
        sunken(labPhones.add(i, frame))->setMinimumHeight(2 * frame->fontMetrics().lineSpacing() + 6);
        // The options button shares the combo's row as a third column, so address and phones span
        // two cells to line up under both.
        optionsButton(cmdBuyer.add(i, frame));
        lm::Grid(frame, {{"Customer", combo, cmdBuyer(i)},
                         {"ID#", labBID(i)},
                         {"Address", lm::Cell(labAddress(i), 2)},
                         {"Phone Numbers", lm::Cell(labPhones(i), 2)}});
        frames << frame;
    }
    LM_NEW(cboConjunctive, page);
    // Only these four words can be chosen; free text is not accepted.
    listOnly(cboConjunctive, {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("BUYER ONLY"),
                              QStringLiteral("COBUYER ONLY")});
    cboConjunctive->setToolTip(QStringLiteral("Indicates how the co-buyer appears on title application."));
    // Two buyers a row, the third beside the title conjunctive, so each
    // buyer's name and address have their room on a 1024-pixel screen.
    auto* grid = new QGridLayout(page);
    // Rows 0 and 1, columns 0 and 1: buyers 1 and 2 side by side, buyer 3 below buyer 1.
    grid->addWidget(frames.at(0), 0, 0);
    grid->addWidget(frames.at(1), 0, 1);
    grid->addWidget(frames.at(2), 1, 0);
    // The conjunctive row is aligned to the top of its cell, so it stays level with the top of
    // buyer 3's box rather than centring in it.
    grid->addLayout(lm::HBox(nullptr, {cboConjunctive, new QLabel(QStringLiteral("< Conjunctive for title purposes"), page),
                                       lm::Item::Stretch()}),
                    1, 1, Qt::AlignTop);
    // Equal stretch gives both columns the same share of width. Row 2 is empty and takes all spare
    // height, keeping the boxes packed at the top.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

// Builds three vehicle boxes: slot 0 is the purchase vehicle, slots 1 and 2 are trades. Only the
// purchase slot picks a stock number from a list; trades show theirs in a label. Year through
// color are labels and miles is an entry box in every slot.
void frmDeals::buildVehicles(QWidget* page)
{
    const char* const titles[] = {"Purchase Vehicle", "Trade (1)", "Trade (2)"};
    QList<QWidget*> frames;
    for (int i = 0; i < 3; ++i) {
        auto* frame = new QGroupBox(QString::fromLatin1(titles[i]), page);
        QWidget* stock = nullptr;
        // Slot 0 uses the data combo. labStkTrade is filled only at indices 1 and 2, so it has no
        // slot 0.
        if (i == 0) {
            LM_NEW(dbcVehicles, frame)->setMinimumWidth(120);
            dbcVehicles->setListColumns({listColumn(dbcVehicles, "Stock#", "StkNum", "00000000"),
                                         listColumn(dbcVehicles, "Year", "Year", "0000"),
                                         listColumn(dbcVehicles, "Make", "Make", "MERCEDES-BENZ"),
                                         listColumn(dbcVehicles, "Model", "Model", "SILVERADO 1500 LT"),
                                         listColumn(dbcVehicles, "VIN", "VIN", "WDDWJ8EB0KF000000")},
                                        0);
            stock = dbcVehicles;
        } else {
            stock = sunken(labStkTrade.add(i, frame));
        }
        // Each pointer is to a control array, and add(i, ...) creates that array's widget for slot
        // i.
        for (auto* arr : {&labYear, &labMake, &labModel, &labType, &labVIN, &labColor})
            sunken(arr->add(i, frame));
        txtMiles.add(i, frame);
        optionsButton(cmdV_Opts.add(i, frame));
        // A whole VIN, seventeen characters, is read at a glance.
        labVIN(i)->setMinimumWidth(frame->fontMetrics().horizontalAdvance(QStringLiteral("WDDWJ8EB0KF000000"))
                                   + 2 * labVIN(i)->frameWidth() + 8);
        // Captions run down the left; the options button sits only on the stock number row. The
        // last caption reads "Miles Out" for the purchase vehicle and "Miles" for trades.
        lm::Grid(frame, {{"Stock Number", stock, cmdV_Opts(i)},
                         {"Year", labYear(i)},
                         {"Make", labMake(i)},
                         {"Model", labModel(i)},
                         {"Type", labType(i)},
                         {"VIN#", lm::Cell(labVIN(i), 2)},
                         {"Color", labColor(i)},
                         {i == 0 ? "Miles Out" : "Miles", txtMiles(i)}});
        frames << frame;
    }
    // The three boxes sit side by side, and the trailing stretch keeps them at the top of the
    // page.
    lm::VBox(page, {lm::HBox(nullptr, {frames.at(0), frames.at(1), frames.at(2)}), lm::Item::Stretch()});
}

// Builds the vendor links on the left: one radio button, picker and options button per slot. The
// "Addition Information" tabs on the right hold one page of terms per slot, in slot order.
void frmDeals::buildVendors(QWidget* page)
{
    auto* links = new QGroupBox(page);
    auto* grid = new QGridLayout;
    // Row i of the grid is vendor slot i, with radio button, picker and options button in columns
    // 0, 1 and 2.
    for (int i = 0; i < deals::kVendorSlots; ++i) {
        // Doubling each ampersand makes Qt show a literal & in the caption instead of treating the
        // next letter as a shortcut.
        optVendor.add(i, links)->setText(QString(deals::VendorCaption(i)).replace(QLatin1Char('&'), QLatin1String("&&")));
        dbcVendors.add(i, links)->setMinimumWidth(220);
        // The phone column passes a display format; the ID and name columns use none.
        dbcVendors(i)->setListColumns({listColumn(dbcVendors(i), "ID#", "Vend_ID", "00000"),
                                       listColumn(dbcVendors(i), "Name", "Name", "DEALERS CREDIT LIFE & DISABILITY"),
                                       listColumn(dbcVendors(i), "Phone", "Phone", "(000) 000-0000", "(###) ###-####")},
                                      1);
        optionsButton(cmdVend_Opts.add(i, links));
        grid->addWidget(optVendor(i), i, 0);
        grid->addWidget(dbcVendors(i), i, 1);
        grid->addWidget(cmdVend_Opts(i), i, 2);
    }
    links->setLayout(grid);

    LM_NEW(tabVend, page);
    // Slot 0: the lienholder's terms.
    QWidget* lien = lm::AddPage(tabVend, QStringLiteral("tabVend0"), QStringLiteral("Lienholder"));
    // txtVSI slot 0 lives here and slot 1 on the Buy page, so one array holds both VSI boxes.
    LM_NEW(txtBuyRate, lien);
    txtVSI.add(0, lien);
    LM_NEW(txtResvPct, lien);
    LM_NEW(chkFlat, lien)->setText(QStringLiteral("Flat Reserve"));
    chkFlat->setToolTip(QStringLiteral("Flat finance reserve?"));
    // lab is an array indexed by sparse numbers (60, 78, 125, 174, 200 to 211), so each caption
    // keeps its own fixed index.
    lab.add(60, lien)->setText(QStringLiteral("Reserve%"));
    // A nullptr caption leaves the first cell empty, so the check box lines up under the entry
    // boxes.
    lm::Grid(lien, {{"Buy Rate", txtBuyRate}, {"VSI Premium", txtVSI(0)}, {lab(60), txtResvPct}, {nullptr, chkFlat}});
    // Slot 1: trade payoffs.
    QWidget* payoffs = lm::AddPage(tabVend, QStringLiteral("tabVend1"), QStringLiteral("Trade Payoffs"));
    LM_NEW(txtPO1, payoffs);
    LM_NEW(txtPO2, payoffs);
    LM_NEW(txtVerified1, payoffs);
    LM_NEW(txtGoodTil1, payoffs);
    // Payoff amounts for trade 1 and trade 2 share one page; the verification and good-til fields
    // come under them.
    lm::Grid(payoffs, {{"Payoff Trade 1", txtPO1},
                       {"Payoff Trade 2", txtPO2},
                       {"Verified With", txtVerified1},
                       {"Good Til", txtGoodTil1}});
    lm::HoldDates(txtGoodTil1, QStringLiteral("Good Til"));
    // Slot 2: auto insurance.
    QWidget* agent = lm::AddPage(tabVend, QStringLiteral("tabVend2"), QStringLiteral("Auto Insurance"));
    LM_NEW(txtVerified2, agent);
    lm::Grid(agent, {{"Policy Number", txtVerified2}});
    // Slot 3: GAP.
    QWidget* gap = lm::AddPage(tabVend, QStringLiteral("tabVend3"), QStringLiteral("GAP"));
    LM_NEW(txtFGapC, gap);
    lm::Grid(gap, {{"Gap Cost", txtFGapC}});
    // Slot 4: warranty.
    QWidget* warranty = lm::AddPage(tabVend, QStringLiteral("tabVend4"), QStringLiteral("Warranty"));
    // Maximum lengths cap what can be typed: 10 characters for code, cost, deductible and date, 25
    // for the plan name, 6 for miles and 3 for months.
    LM_NEW(txtWarrCode, warranty)->setMaxLength(10);
    LM_NEW(txtWarrPlan, warranty)->setMaxLength(25);
    LM_NEW(txtWarrMiles, warranty)->setMaxLength(6);
    LM_NEW(txtWarrMos, warranty)->setMaxLength(3);
    LM_NEW(txtWarrCost, warranty)->setMaxLength(10);
    LM_NEW(txtWarrDed, warranty)->setMaxLength(10);
    LM_NEW(dteWarExp, warranty)->setMaxLength(10);
    // Each box as wide as a full entry of its kind, read whole.
    const std::pair<QLineEdit*, const char*> warrantyWidths[] = {
        {txtWarrCode, "PPT-6075-X"}, {txtWarrPlan, "PLATINUM POWERTRAIN 60/75"}, {txtWarrMiles, "1000000"},
        {txtWarrMos, "999"},          {txtWarrCost, "99999.99"},                  {txtWarrDed, "99999.99"},
        {dteWarExp, "00/00/0000"}};
    // Each box is as wide as its sample in its own font plus 12 pixels. Because this sets a
    // nonzero minimum, a later pass like roomForFigures would leave these boxes alone.
    for (const auto& [box, sample] : warrantyWidths)
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString::fromLatin1(sample)) + 12);
    // This is cmdRates slot 1; slot 0 is the Rates button in the header's side column.
    cmdRates.add(1, warranty)->setText(QStringLiteral("&Warranty Rates"));
    cmdRates(1)->setAutoDefault(false);
    // The plan's name, the longest entry, has a row of its own.
    lm::Grid(warranty, {{"Warranty Plan", lm::Cell(txtWarrPlan, 3)},
                        {"Plan Code", txtWarrCode, "Expiration Date", dteWarExp},
                        {"Miles", txtWarrMiles, "Months", txtWarrMos},
                        {"Cost", txtWarrCost, "Deductible", txtWarrDed},
                        {nullptr, nullptr, nullptr, cmdRates(1)}});
    lm::HoldDates(dteWarExp, QStringLiteral("Expiration Date"));
    // Slot 5: credit insurance.
    QWidget* lah = lm::AddPage(tabVend, QStringLiteral("tabVend5"), QStringLiteral("LA&&H"));
    LM_NEW(txtLife, lah)->setMaxLength(6);
    LM_NEW(txtAH, lah)->setMaxLength(6);
    lm::Grid(lah, {{"Life Commission %", txtLife}, {"A&H Commission %", txtAH}});
    // These maximum lengths are set after the pages are laid out; they limit only typing, so their
    // place in the order does not change the layout.
    txtBuyRate->setMaxLength(10);
    txtResvPct->setMaxLength(10);
    txtPO1->setMaxLength(10);
    txtPO2->setMaxLength(10);
    txtVerified1->setMaxLength(20);
    txtVerified2->setMaxLength(20);
    txtGoodTil1->setMaxLength(10);

    // The tab widget fills the group box. In the outer row the links box keeps its natural width
    // and the details box takes all spare width through stretch 1.
    auto* details = new QGroupBox(QStringLiteral("Addition Information"), page);
    lm::VBox(details, {tabVend});
    lm::HBox(page, {links, {details, 1}});
}

// Builds the Buy page as three side-by-side groups: price and fees, add-ons and amount financed,
// and rate, term and payment. Slot 0 of the shared arrays txtTaxFin, txtDelDate and Command1 is
// created here; the Lease page creates slot 1 of each.
void frmDeals::buildBuyPage(QWidget* page)
{
    LM_NEW(txtFI_Sell, page);
    LM_NEW(txtFI_Allow, page);
    LM_NEW(labNetTrd, page);
    sunken(labNetTrd);
    LM_NEW(txtFI_CashDeposit, page);
    LM_NEW(txtFI_COD, page);
    LM_NEW(labTotDown, page);
    sunken(labTotDown);
    LM_NEW(txtFI_Warranty, page);
    LM_NEW(txtAdmin, page);
    LM_NEW(txtTitle, page);
    LM_NEW(txtUCC, page);
    LM_NEW(txtOth1, page);
    LM_NEW(txtOth2, page);
    txtVSI.add(1, page);
    LM_NEW(txtFGapS, page);
    txtTaxFin.add(0, page);
    LM_NEW(txtFI_LifePrem, page);
    LM_NEW(txtFI_AHPrem, page);
    // Amount financed and first payment date are read-only here, so the user can see them but not
    // type them.
    LM_NEW(txtAmtFin, page)->setReadOnly(true);
    LM_NEW(txtFI_APR, page);
    LM_NEW(txtFI_Term, page);
    LM_NEW(txtBalloon, page);
    txtDelDate.add(0, page);
    LM_NEW(cboDaysTil, page);
    // Editable with NoInsert: the user can type a day count that is not in the list, such as 21,
    // but the typed value is never added as a new item.
    cboDaysTil->setEditable(true);
    cboDaysTil->setInsertPolicy(QComboBox::NoInsert);
    cboDaysTil->addItems({QStringLiteral("7"), QStringLiteral("14"), QStringLiteral("30"), QStringLiteral("45"),
                          QStringLiteral("60"), QStringLiteral("90")});
    LM_NEW(cboFreq, page);
    // Frequency is list-only, so it is always one of these four words.
    listOnly(cboFreq, {QStringLiteral("Monthly"), QStringLiteral("Weekly"), QStringLiteral("Biweekly"),
                       QStringLiteral("Semimonthly")});
    LM_NEW(txtPmt1, page)->setReadOnly(true);
    LM_NEW(txtFI_MonthlyPayment, page);
    // Payment and amount financed share one bold copy of the payment box's font, so both stand out
    // the same way.
    QFont strong = txtFI_MonthlyPayment->font();
    strong.setBold(true);
    txtFI_MonthlyPayment->setFont(strong);
    txtAmtFin->setFont(strong);
    // Each coverage combo starts with only "NONE"; the user can type other entries, but they are
    // not added to the list.
    for (int i = 0; i < 2; ++i) {
        deals::CoverageCombo* combo = cboINS.add(i, page);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItem(QStringLiteral("NONE"));
    }
    cboINS(0)->setToolTip(QStringLiteral("Use this drop down combo to choose a life insurance option."));
    cboINS(1)->setToolTip(QStringLiteral("Use this drop down combo to choose a disability insurance option."));
    Command1.add(0, page)->setText(QStringLiteral("Calculate Tax"));
    LM_NEW(cmdRoll, QStringLiteral("R&oll"), page)->setToolTip(QStringLiteral("Payment roll utility."));
    for (QPushButton* b : {Command1(0), cmdRoll})
        b->setAutoDefault(false);
    // lab(78) is used as the term caption on the page below; lab(174) shows the finance charge in
    // a sunken frame.
    lab.add(78, page)->setText(QStringLiteral("Term(#/Pmts)"));
    sunken(lab.add(174, page));
    // Slots 200 to 205 take their captions from deals::DefaultCaption, and they become the row
    // captions for the six fee boxes.
    for (int i = 200; i <= 205; ++i)
        lab.add(i, page)->setText(deals::DefaultCaption(i));

    auto* figures = new QGroupBox(page);
    lm::Grid(figures, {{"Selling Price", txtFI_Sell},
                       {"Trade Allow", txtFI_Allow},
                       {"Net Trade", labNetTrd},
                       {"Deposit", txtFI_CashDeposit},
                       {"C.O.D.", txtFI_COD},
                       {"Total Cash", labTotDown},
                       {"Warranty", txtFI_Warranty},
                       {lab(200), txtAdmin},
                       {lab(201), txtTitle},
                       {lab(202), txtUCC},
                       {lab(203), txtOth1},
                       {lab(204), txtOth2},
                       {lab(205), txtVSI(1)}});
    auto* more = new QGroupBox(page);
    lm::Grid(more, {{"Gap Sell", txtFGapS},
                    {"Taxes Financed", txtTaxFin(0)},
                    {nullptr, Command1(0)},
                    {"Life Prem", txtFI_LifePrem},
                    {"A&H Prem", txtFI_AHPrem},
                    {"Life Insurance", cboINS(0)},
                    {"Disability Insurance", cboINS(1)},
                    {"Amt Financed", txtAmtFin}});
    auto* terms = new QGroupBox(page);
    // lm::Grid returns the layout, which is kept here so a stretch can be added below its last
    // row.
    QGridLayout* termRows = lm::Grid(terms, {{"A.P.R. %", txtFI_APR},
                     {lab(78), txtFI_Term},
                     {"Balloon", txtBalloon},
                     {"Delivery Date", txtDelDate(0)},
                     {"Days Til 1st Pmt", cboDaysTil},
                     {"Payment Frequency", cboFreq},
                     {"1st Pmt", txtPmt1},
                     {"Payment", txtFI_MonthlyPayment, cmdRoll},
                     {"Finance Charge", lab(174)}});
    // rowCount() is one past the last used row, so the stretch goes into a new empty row and the
    // term rows stay packed at the top.
    termRows->setRowStretch(termRows->rowCount(), 1);
    lm::HBox(page, {figures, more, terms});
    // Runs last so it reaches every entry box on the page. The combos' own editors are skipped.
    roomForFigures(page);
}

// Builds the Lease page as three groups: capitalized cost items, cap reductions with the totals
// derived from them, and rate, residual and term. It fills slot 1 of txtTaxFin, txtDelDate and
// Command1, and lab slots 125 and 206 to 211.
void frmDeals::buildLeasePage(QWidget* page)
{
    LM_NEW(txtMSRP, page);
    LM_NEW(txtGCap, page);
    LM_NEW(txtSetup, page);
    LM_NEW(txtSoft, page);
    LM_NEW(txtHard, page);
    LM_NEW(txtLWarr, page);
    LM_NEW(txtLGap, page);
    LM_NEW(txtLAdmin, page);
    LM_NEW(txtLTitle, page);
    txtTaxFin.add(1, page);
    LM_NEW(txtLAllow, page);
    LM_NEW(labLNetTrd, page);
    sunken(labLNetTrd);
    LM_NEW(txtDown, page);
    LM_NEW(txtSecDep, page);
    LM_NEW(labCapRed, page);
    sunken(labCapRed);
    LM_NEW(labCap, page);
    sunken(labCap);
    LM_NEW(labNetCap, page);
    sunken(labNetCap);
    LM_NEW(txtMFact, page);
    LM_NEW(txtResPct, page);
    LM_NEW(txtLEV, page);
    LM_NEW(txtXMiles, page);
    LM_NEW(txtXMiChg, page);
    LM_NEW(txtLTerm, page);
    txtDelDate.add(1, page);
    LM_NEW(txtLPament, page);
    LM_NEW(labDOD, page);
    sunken(labDOD);
    LM_NEW(chkFMCC, page)->setText(QStringLiteral("FMCC RCL"));
    LM_NEW(chkTaxExclude, QStringLiteral("Exclude taxes from Cap-Cost"), page);
    LM_NEW(chkTaxPmt, QStringLiteral("Base tax calculations on monthly payment"), page);
    Command1.add(1, page)->setText(QStringLiteral("Calculate Tax"));
    Command1(1)->setAutoDefault(false);
    lab.add(125, page)->setText(QStringLiteral("Rate Factor"));
    // Captions 206 to 211 come from DefaultCaption first, then lab(210) is overwritten. That
    // override must stay after the loop or the default would replace it.
    for (int i = 206; i <= 211; ++i)
        lab.add(i, page)->setText(deals::DefaultCaption(i));
    lab(210)->setText(QStringLiteral("Admin. Fees"));

    auto* cap = new QGroupBox(page);
    // The label slots appear in this grid out of numeric order (211, 206, 207, 210, 209); each
    // caption goes with the fee box beside it.
    lm::Grid(cap, {{"MSRP", txtMSRP},
                   {"Selling Price", txtGCap},
                   {lab(211), txtSetup},
                   {lab(206), txtSoft},
                   {lab(207), txtHard},
                   {"Warranty Price", txtLWarr},
                   {"Gap/Sell", txtLGap},
                   {lab(210), txtLAdmin},
                   {lab(209), txtLTitle},
                   {"Taxes Financed", txtTaxFin(1)},
                   {nullptr, Command1(1)},
                   {lm::Cell(labCap, 2)}});
    // labCap spans both columns and wraps. Its Preferred vertical policy replaces the Fixed one
    // that sunken() set, so the label can grow to show several lines.
    labCap->setWordWrap(true);
    labCap->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* reductions = new QGroupBox(page);
    // Net trade, cap reduction, net cap cost and due-on-delivery are sunken labels, not entry
    // boxes, so the user cannot type them.
    lm::Grid(reductions, {{"Trade Allow", txtLAllow},
                          {"Net Trade", labLNetTrd},
                          {"Cash Down", txtDown},
                          {lab(208), txtSecDep},
                          {"Cap Reduction", labCapRed},
                          {"Net Cap Cost", labNetCap},
                          {"Due On Delivery", labDOD},
                          {lm::Cell(chkTaxExclude, 2)},
                          {lm::Cell(chkTaxPmt, 2)}});
    auto* terms = new QGroupBox(page);
    lm::Grid(terms, {{lab(125), txtMFact},
                     {nullptr, chkFMCC},
                     {"Residual %", txtResPct},
                     {"L.E.V.", txtLEV},
                     {"Tot Xtra Miles", txtXMiles},
                     {"X-Mi Charge", txtXMiChg},
                     {"Term (#/Pmts)", txtLTerm},
                     {"Delivery Date", txtDelDate(1)},
                     {"Payment", txtLPament}});
    lm::HBox(page, {cap, reductions, terms});
    roomForFigures(page);
}

// Puts the Buy and Lease pages on an inner tab widget. The order matters: Buy must be built first
// because it creates slot 0 of the arrays shared with Lease.
void frmDeals::buildFinance(QWidget* page)
{
    LM_NEW(tabFinance, page);
    buildBuyPage(lm::AddPage(tabFinance, QStringLiteral("tabBuy"), QStringLiteral("Buy")));
    buildLeasePage(lm::AddPage(tabFinance, QStringLiteral("tabLease"), QStringLiteral("Lease")));
    lm::VBox(page, {tabFinance});
}

// Builds the pick-up payments page: a payments grid on the left, and on the right the calculation
// method, the two totals and the add and delete buttons.
void frmDeals::buildPickUps(QWidget* page)
{
    auto* method = new QGroupBox(QStringLiteral("Calculation Method"), page);
    // The option set offers two choices, "P-Note" and "Pick-Ups"; panCalc below it wraps its text.
    LM_NEW(SSDBOptSet1, method);
    SSDBOptSet1->addOption(QStringLiteral("P-Note"));
    SSDBOptSet1->addOption(QStringLiteral("Pick-Ups"));
    LM_NEW(panCalc, method)->setWordWrap(true);
    lm::VBox(method, {SSDBOptSet1, panCalc});
    LM_NEW(fraPmts, page);
    LM_NEW(dbgPmts, fraPmts);
    lm::VBox(fraPmts, {dbgPmts});
    LM_NEW(cmdAddDue, QStringLiteral("&Add Pick-Up Pmt"), page)->setAutoDefault(false);
    LM_NEW(cmdDelPmt, QStringLiteral("De&lete Selected Entry"), page)->setAutoDefault(false);
    LM_NEW(labOrigAmt, page);
    sunken(labOrigAmt);
    LM_NEW(labBalance, page);
    sunken(labBalance);
    // Totals of the stored entries, which the program keeps: no save takes
    // them for the user's typing.
    labOrigAmt->setShowOnly(true);
    labBalance->setShowOnly(true);
    // Kept hidden; bindFields binds these two boxes to Co_Link and Deal_ID of Data6, the same
    // source as the payments grid.
    LM_NEW(txtCo_Link, page)->hide();
    LM_NEW(txtDeal_ID, page)->hide();
    auto* totals = new QGroupBox(page);
    lm::Grid(totals, {{"Original Amount", labOrigAmt}, {"Unpaid Balance", labBalance}});
    // The grid's frame takes stretch 1, so all spare width goes to the payments list; the right
    // column keeps its natural width and is pushed up by a stretch.
    lm::HBox(page, {{fraPmts, 1},
                    lm::VBox(nullptr, {method, totals, cmdAddDue, cmdDelPmt, lm::Item::Stretch()})});
}

// Builds the commissions page: a grid with a row per sales slot (two reps and a business manager),
// with percentage and bonus boxes and the computed commission. Profit totals go below, with split
// and detail controls and a set of hidden helpers.
void frmDeals::buildSalesReps(QWidget* page)
{
    auto* reps = new QGroupBox(QStringLiteral("Sales Representatives"), page);
    auto* grid = new QGridLayout;
    const char* const heads[] = {"", "Gross%", "Warr%", "Fin%", "LA&H%", "Gap%", "Bonus$", "Commission"};
    // The eight headings go in columns 1 to 8; column 0 holds the slot names, and the empty first
    // heading sits above the rep combos.
    for (int c = 0; c < 8; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(heads[c]), reps), 0, c + 1);
    const char* const slotNames[] = {"Sales Rep (1)", "Sales Rep (2)", "Business Manager"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(slotNames[i]), reps), i + 1, 0);
        QComboBox* combo = cboRep.add(i, reps);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItem(QStringLiteral("NONE"));
        combo->setMinimumWidth(180);
        grid->addWidget(combo, i + 1, 1);
        int col = 2;
        // The six rate boxes fill columns 2 to 7 of row i + 1 in this order, capped at 70 pixels
        // wide; labComm then takes column 8.
        for (auto* arr : {&txtGross, &txtWarr, &txtFin, &txtLAH, &txtGap, &txtBonus}) {
            lm::BoundTextBox* box = arr->add(i, reps);
            box->setMaximumWidth(70);
            grid->addWidget(box, i + 1, col++);
        }
        grid->addWidget(sunken(labComm.add(i, reps)), i + 1, col);
    }
    // The cover lies over the detail columns, headings included, in the same
    // grid: it keeps their place at every size of the window.
    LM_NEW(panCover, reps);
    // With the Ignored size policy the cover never adds to the grid's size hint, so showing it
    // does not resize the columns. It starts hidden.
    panCover->setFrameShape(QFrame::Panel);
    panCover->setAutoFillBackground(true);
    panCover->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    panCover->hide();
    // The cover starts at row 0, column 2, and spans 4 rows and 7 columns, which covers columns 2
    // to 8 across the heading row and all three slot rows, leaving the names and combos visible.
    grid->addWidget(panCover, 0, 2, 4, 7);
    reps->setLayout(grid);

    auto* profits = new QGroupBox(page);
    LM_NEW(labFGross, profits);
    LM_NEW(labWarr, profits);
    LM_NEW(labLAH, profits);
    LM_NEW(labGap, profits);
    LM_NEW(labFin, profits);
    LM_NEW(labTGross, profits);
    LM_NEW(labTComm, profits);
    LM_NEW(labNGross, profits);
    // The static_cast gives all eight entries the type QLabel*, as one braced list requires,
    // because labFin and labNGross are declared with types other than QLabel*.
    for (QLabel* l : {labFGross, labWarr, labLAH, labGap, static_cast<QLabel*>(labFin), labTGross, labTComm,
                      static_cast<QLabel*>(labNGross)})
        sunken(l);
    // Three caption-and-value pairs per row; the trailing spaces in some captions widen their
    // cells.
    lm::Grid(profits, {{"Front", labFGross, "Warr", labWarr, "LA&H", labLAH},
                       {"Gap", labGap, "Fin", labFin, "Total Gross  ", labTGross},
                       {"Total Commissions  ", labTComm, "Net Profit  ", labNGross}});

    // The doubled ampersand shows a literal & in the check box text.
    LM_NEW(chkSplit, page)->setText(QStringLiteral("Split Commission Between Rep(1) && Rep(2)"));
    LM_NEW(panSplit, page);
    lm::VBox(panSplit, {new QLabel(QStringLiteral("Split Deal"), panSplit)});
    panSplit->hide();
    // Details starts checked.
    LM_NEW(chkDetails, QStringLiteral("Details"), page)->setChecked(true);
    LM_NEW(cmdAddEmp, QStringLiteral("&Add Employee"), page)->setAutoDefault(false);
    LM_NEW(lstRep, page)->hide();
    // Three hidden rep and commission-rep boxes, one per slot, matching the three rows above.
    for (int i = 0; i < 3; ++i) {
        txtRep.add(i, page)->hide();
        txtCRep.add(i, page)->hide();
    }
    LM_NEW(txtD_ID, page)->hide();
    LM_NEW(txtCo_ID, page)->hide();
    LM_NEW(txtStk, page)->hide();
    lm::VBox(page, {reps, lm::HBox(nullptr, {chkSplit, panSplit, lm::Item::Stretch(), chkDetails, cmdAddEmp}),
                    profits, lm::Item::Stretch()});
}

// Builds the miscellaneous page: the invoice memo picker with its options button and the Billing
// button, then tag, recourse, deal type, dates and comment.
void frmDeals::buildMisc(QWidget* page)
{
    // cmddone slot 1; slot 0 is the OK button made in buildHeader. Both carry the same "Save &
    // exit..." tooltip.
    cmddone.add(1, page)->setText(QStringLiteral("&Billing>>"));
    cmddone(1)->setToolTip(QStringLiteral("Save & exit..."));
    cmddone(1)->setAutoDefault(false);

    auto* memo = new QGroupBox(QStringLiteral("Invoice Memo"), page);
    LM_NEW(dbcMemo, memo)->setMinimumWidth(220);
    optionsButton(LM_NEW(cmdMemo_Opts, memo));
    lm::HBox(memo, {{dbcMemo, 1}, cmdMemo_Opts});

    auto* misc = new QGroupBox(page);
    LM_NEW(txtTag, misc)->setMaxLength(10);
    LM_NEW(txtGoodTil2, misc)->setMaxLength(10);
    LM_NEW(cboRecourse, misc);
    // Recourse and deal type are list-only, so only these two values can be chosen for each.
    listOnly(cboRecourse, {QStringLiteral("No"), QStringLiteral("Yes")});
    LM_NEW(cboRetWhsl, misc);
    listOnly(cboRetWhsl, {QStringLiteral("Retail"), QStringLiteral("Wholesale")});
    // Activity date is shown but cannot be typed.
    LM_NEW(txtActivity, misc)->setReadOnly(true);
    LM_NEW(txtDays, misc);
    LM_NEW(txtFollow, misc);
    LM_NEW(txtComment, misc)->setMaxLength(250);
    LM_NEW(chkASIS, misc)->setText(QStringLiteral("As Is Sale"));
    lm::HoldDates(txtGoodTil2, QStringLiteral("Tag Expiration"));
    // Four columns a row; the comment box spans three of them, and a nullptr caption leaves the
    // cell left of the As Is check box empty.
    lm::Grid(misc, {{"Tag Number", txtTag, "Tag Expiration", txtGoodTil2},
                    {"Recourse?", cboRecourse, "Deal Type", cboRetWhsl},
                    {"Activity Date", txtActivity, "Days From Delivery", txtDays},
                    {"Follow-Up Date", txtFollow, nullptr, chkASIS},
                    {"Comments", lm::Cell(txtComment, 3)}});
    lm::VBox(page, {lm::HBox(nullptr, {{memo, 1}, cmddone(1)}), misc, lm::Item::Stretch()});
}

// Creates controls that belong to the form itself rather than to a page: hidden state holders, a
// reminder panel that starts hidden, and a repeating timer.
void frmDeals::buildHidden()
{
    LM_NEW(labPend, this)->hide();
    LM_NEW(labStatus, this)->hide();
    labStatus->setToolTip(QStringLiteral("Displays the status for the current deal."));
    LM_NEW(labLease, this)->hide();
    LM_NEW(labCoverage, this)->hide();
    LM_NEW(txtLastPmt, this)->hide();
    LM_NEW(txtAddOn, this)->hide();
    LM_NEW(chkRecourse, this)->hide();
    LM_NEW(chkWhsl, this)->hide();

    LM_NEW(panREM, this);
    panREM->setFrameShape(QFrame::Box);
    panREM->setAutoFillBackground(true);
    // The ID selector applies only to a frame whose object name is panREM, so the pale background
    // does not spread to the labels inside.
    panREM->setStyleSheet(QStringLiteral("QFrame#panREM { background: #ffffe0; }"));
    auto* title = new QLabel(QStringLiteral("REMINDER"), panREM);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    LM_NEW(panRemind, panREM);
    lm::VBox(panREM, {title, panRemind});
    panREM->hide();
    // The timer repeats every 1500 ms once started; nothing here starts it.
    LM_NEW(Timer1, this);
    Timer1->setInterval(1500);
    Timer1->setSingleShot(false);
}

// Binds each control named in deals::DealFields() to Data1 and each named in
// deals::CommissionFields() to Data7, then binds the pick-up controls to Data6 by hand. Each named
// control must already exist, so this runs after the build methods.
void frmDeals::bindFields()
{
    // Each bound box by its name, so the table in dealrecord.cpp is the one
    // place that says which field a box shows.
    const lm::NamedWidgets named(this);
    auto bind = [&named](lm::DataControl* data, const QVector<deals::BoundField>& fields) {
        for (const deals::BoundField& f : fields) {
            // Both a name with no widget and a widget that is not a BoundControl give null here.
            auto* box = dynamic_cast<lm::BoundControl*>(named.widget<QWidget>(f.control));
            if (!box)
                lm::Raise(424, QStringLiteral("Object required: ") + f.control, QStringLiteral("frmDeals"));
            box->setDataSource(data, f.field);
        }
    };
    bind(Data1, deals::DealFields());
    bind(Data7, deals::CommissionFields());
    txtCo_Link->setDataSource(Data6, QStringLiteral("Co_Link"));
    txtDeal_ID->setDataSource(Data6, QStringLiteral("Deal_ID"));
    // The grid is bound to the whole source, with no field name.
    dbgPmts->setDataSource(Data6);
}

// Sets the keyboard tab order by chaining setTabOrder along deals::TabPositions(), in the order
// that list yields its entries.
void frmDeals::setTabPositions()
{
    const lm::NamedWidgets named(this);
    QWidget* previous = nullptr;
    for (const auto& [position, name] : deals::TabPositions()) {
        QWidget* w = named.widget<QWidget>(name);
        // A name with no widget is skipped, and the chain links the entries before and after it,
        // so one missing control does not break the order.
        if (!w)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}
