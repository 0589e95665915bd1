/*
 * The payment calculator dialog. It binds the quote row of lotmark1.mdb to the figure boxes
 * through Data1, and the active company's row of lotmark.mdb to the state box through Data3. It
 * recomputes the payment when the window comes forward, when a key is released in a watched box,
 * and after each drop-down choice. GetPayment copies the boxes listed in quoteFields into a
 * deals::QuoteBoxes, runs deals::GetPayment with a context read from both databases, and copies
 * the results back. The buy rate, buy payment and reserve text stay in members between these
 * calls. Coverage choices travel to and from the hidden labCoverage field through Save_Coverage
 * and Set_InsCombos.
 */
#include "deals/quote.h"

#include "core/activecompany.h"
#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/calc/coverage.h"
#include "deals/calc/dbsources.h"
#include "deals/calc/finance.h"
#include "deals/calc/frequency.h"
#include "deals/calc/quotes.h"
#include "deals/deal_panels.h"
#include "deals/roll.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/dbsave.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "records/margin.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <optional>

namespace deals {
// Emits DropDown before the list opens, so cboINS_DropDown can refill the items before the user
// sees them.
void CoverageCombo::showPopup()
{
    emit DropDown();
    QComboBox::showPopup();
}
} // namespace deals

namespace {

// Used as the object name, in the IN and OUT usage log entries, and as lmbas::CallerForm.
const QString kFormName = QStringLiteral("frmQuote");

// The boxes the payment reads and writes. The company label is not here: it
// is a bound label whose own setter marks the row changed.
const lm::FieldTable<deals::QuoteBoxes>& quoteFields()
{
    // The table is built once, on first use, by the lambda that is called at once. Both copyIn and
    // copyOut walk this same list of boxes.
    static const auto table = [] {
        lm::FieldTable<deals::QuoteBoxes> t;
        LM_FIELD(t, txtAmtFin);
        LM_FIELD(t, cboFreq);
        LM_FIELD(t, txtFI_Sell);
        LM_FIELD(t, txtPO1);
        LM_FIELD(t, txtFI_Warranty);
        LM_FIELD(t, txtOth1);
        LM_FIELD(t, txtFI_Allow);
        LM_FIELD(t, txtFI_CashDeposit);
        LM_FIELD(t, txtTaxes);
        LM_FIELD(t, txtFI_APR);
        LM_FIELD(t, txtFI_Term);
        LM_FIELD(t, txtBuyRate);
        LM_FIELD(t, cboDaysTil);
        LM_FIELD(t, txtBalloon);
        LM_FIELD(t, cboINS);
        LM_FIELD(t, txtFI_LifePrem);
        LM_FIELD(t, txtFI_AHPrem);
        LM_FIELD(t, txtFI_MonthlyPayment);
        LM_FIELD(t, txtFinChrg);
        return t;
    }();
    return table;
}

// The active company: the shared form's when it is loaded, else the first.
QString activeCompany()
{
    // If the shared form is loaded but its company text is blank after trimming, this falls
    // through to "0", the same as when no shared form is loaded.
    if (core::SharedForm()) {
        const QString id = core::ActiveCompanyText().trimmed();
        if (!id.isEmpty())
            return id;
    }
    return QStringLiteral("0");
}

// Converts the company text to a number for query parameters. For example, " 12 " is trimmed to
// "12", and lm::Val gives 12.
QVariant companyKey() { return static_cast<qlonglong>(lm::Val(activeCompany())); }

// lotmark.mdb holds Company and Vendors. lotmark1.mdb, opened by sysDb, holds the quote row and
// the coverage setup. Each call goes through lm::Database::open again.
lm::DatabasePtr mainDb() { return lm::Database::open(lmbas::GetFilePath(QStringLiteral("\\lotmark.mdb"))); }
lm::DatabasePtr sysDb() { return lm::Database::open(lmbas::GetFilePath(QStringLiteral("\\lotmark1.mdb"))); }

deals::TaxLocation companyLocation(lm::Database& main)
{
    deals::TaxLocation where;
    // Only the first matching row is read. With no company row, the state and county stay as a
    // default TaxLocation has them.
    const lm::QueryResult r
        = main.query(QStringLiteral("Select [State], [County] From [Company] Where [Co_ID] = ?"), {companyKey()});
    if (!r.isEmpty()) {
        where.state = r.rows.front().value(0).toString();
        where.county = r.rows.front().value(1).toString();
    }
    return where;
}

// The captions beside the stored figures; a click on one offers the reserve menu.
enum Caption {
    // The enum value is the index into kCaptions and into the lab control array, so lab(capSell)
    // is the "Selling Price" label. Adding a caption means keeping both lists in the same order,
    // ending before capCount.
    capSell, capAPR, capTerm, capAllow, capPayoff, capCash, capOther, capWarranty, capTaxes, capBalloon,
    capLife, capAH, capDays, capFreq, capPayment, capBroker, capCount
};
const char* const kCaptions[capCount] = {
    "Selling Price", "A.P.R. %", "Term(#/Pmts)", "Trade Allow", "Trade P/O", "Cash Down", "Other Fin", "Warranty",
    "Taxes Fin", "Balloon", "Life Prem", "A&H Prem", "Days Til 1st Pmt", "Payment Frequency", "Payment $",
    "<< Use this LA&H Broker >>"};

} // namespace

frmQuote::frmQuote()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Payment Calculator"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    // Data1 carries the quote row that the boxes edit, and Data3 carries the company row that
    // supplies the state.
    LM_NEW(Data1, this);
    LM_NEW(Data3, this);
    // The print dialog prints the quote this calculator stands on.
    ProvideCurrentRows(this, [this](CurrentRows& rows) {
        // When there is no recordset or no current row, quoteDeal is left as it was.
        lm::Recordset* rs = Data1->recordset();
        if (rs && rs->hasCurrentRow())
            rows.quoteDeal = rs->value(QStringLiteral("Deal_Number")).toString();
    });

    // Every caption gets this form as its event filter, so releasing the mouse on one pops up the
    // Reserves menu.
    for (int i = 0; i < capCount; ++i) {
        QLabel* caption = lab.add(i, this);
        caption->setText(QString::fromUtf8(kCaptions[i]));
        caption->installEventFilter(this);
    }
    LM_NEW(txtFI_Sell, this);
    LM_NEW(txtFI_APR, this);
    LM_NEW(txtFI_Term, this);
    LM_NEW(txtFI_Allow, this);
    LM_NEW(txtPO1, this);
    LM_NEW(txtFI_CashDeposit, this);
    LM_NEW(txtOth1, this);
    LM_NEW(txtFI_Warranty, this);
    LM_NEW(txtTaxes, this);
    LM_NEW(txtBalloon, this);
    LM_NEW(txtFI_LifePrem, this);
    LM_NEW(txtFI_AHPrem, this);
    LM_NEW(cboDaysTil, this);
    cboDaysTil->addItems({QStringLiteral("7"), QStringLiteral("14"), QStringLiteral("30"), QStringLiteral("45"),
                          QStringLiteral("60"), QStringLiteral("90")});
    // With NoInsert, a typed number of days stays in the box without being added to the list.
    cboDaysTil->setInsertPolicy(QComboBox::NoInsert);
    cboDaysTil->setToolTip(QStringLiteral("Use this drop down combo to indicate the number of days until the first payment."));
    LM_NEW(cboFreq, this);
    // Not editable, so its text is always one of the four names that cboFreq_Click passes on.
    cboFreq->setEditable(false);
    cboFreq->addItems({QStringLiteral("Monthly"), QStringLiteral("Weekly"), QStringLiteral("Biweekly"), QStringLiteral("Semimonthly")});
    cboFreq->setToolTip(QStringLiteral("Use this drop down combo to choose a payment frequency."));
    LM_NEW(txtFI_MonthlyPayment, this);
    LM_NEW(dbcLAH, this);
    dbcLAH->setToolTip(QStringLiteral("Use this drop down combo to select your LA&H Broker."));
    // These three are hidden and exist only to be bound to BuyRate, Co_Link and LAHCoverage.
    // txtBuyRate is also read and written through quoteFields.
    LM_NEW(txtBuyRate, this)->hide();
    LM_NEW(labID, this)->hide();
    LM_NEW(labCoverage, this)->hide();
    LM_NEW(txtState, this);
    txtState->setFrameShape(QFrame::Panel);
    txtState->setFrameShadow(QFrame::Sunken);

    // Amount financed and finance charge are results that copyOut writes after each calculation,
    // so they can't be typed into.
    LM_NEW(txtAmtFin, this)->setReadOnly(true);
    LM_NEW(txtFinChrg, this)->setReadOnly(true);
    LM_NEW(labNetTrd, this);
    labNetTrd->setFrameShape(QFrame::Panel);
    labNetTrd->setFrameShadow(QFrame::Sunken);
    // Index 0 is life coverage and index 1 is disability. Each starts with only NONE until
    // fillCoverageCombo fills it.
    for (int i = 0; i < 2; ++i) {
        deals::CoverageCombo* combo = cboINS.add(i, this);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItem(QStringLiteral("NONE"));
        connect(combo, &deals::CoverageCombo::DropDown, this, [this, i] { cboINS_DropDown(i); });
        connect(combo, &QComboBox::activated, this, [this, i] { cboINS_Click(i); });
    }
    cboINS(0)->setToolTip(QStringLiteral("Use this drop down combo to choose a life insurance option."));
    cboINS(1)->setToolTip(QStringLiteral("Use this drop down combo to choose a disability insurance option."));

    // A control array with the single element 0. It sits in the Taxes row of the grid.
    lm::AddElements(Command1, 0, {QStringLiteral("Calculate Tax")}, this);
    LM_NEW(cmdRoll, QStringLiteral("R&oll"), this)->setToolTip(QStringLiteral("Payment roll utility."));
    LM_NEW(cmdClear, QStringLiteral("&Clear"), this)->setToolTip(QStringLiteral("Clear out all values."));
    LM_NEW(SSCommand1, QStringLiteral("&Print"), this)->setToolTip(QStringLiteral("Print the Quote"));
    LM_NEW(cmdHelp, QStringLiteral("?"), this)->setToolTip(QStringLiteral("Displays help for this screen."));
    LM_NEW(cmdClose, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Exit the Payment Calculator screen."));
    // Turns off auto-default so Enter in a box doesn't press a button; EntryRules handles Enter to
    // move between boxes.
    for (QPushButton* b : {Command1(0), cmdRoll, cmdClear, SSCommand1, cmdHelp, cmdClose})
        b->setAutoDefault(false);
    LM_NEW(Label1, QStringLiteral("LOTMARK"), this);
    QFont brand = Label1->font();
    brand.setBold(true);
    brand.setPointSizeF(brand.pointSizeF() * 1.6);
    Label1->setFont(brand);

    LM_NEW(mnuRsv, QStringLiteral("Reserves"), this);
    // The menu's only action, reached through a click on any caption.
    mnuReserve = lm::Named(mnuRsv->addAction(QStringLiteral("Calculate Reser&ve")), "mnuReserve");

    // Figures of the deal on the left, terms of the loan on the right.
    auto* figures = new QGroupBox(this);
    lm::Grid(figures, {{lab(capSell), txtFI_Sell},
                       {lab(capAllow), txtFI_Allow},
                       {lab(capPayoff), txtPO1},
                       {"Net Trade", labNetTrd},
                       {lab(capCash), txtFI_CashDeposit},
                       {lab(capOther), txtOth1},
                       {lab(capWarranty), txtFI_Warranty},
                       {lab(capTaxes), txtTaxes, Command1(0)},
                       {"State", txtState},
                       {lab(capLife), txtFI_LifePrem},
                       {lab(capAH), txtFI_AHPrem},
                       {"Amount Financed", txtAmtFin}});
    auto* terms = new QGroupBox(this);
    lm::Grid(terms, {{lab(capAPR), txtFI_APR},
                     {lab(capTerm), txtFI_Term},
                     {lab(capBalloon), txtBalloon},
                     {lab(capDays), cboDaysTil},
                     {lab(capFreq), cboFreq},
                     {lab(capPayment), txtFI_MonthlyPayment},
                     {"Finance Charge", txtFinChrg},
                     {"Life Insurance", cboINS(0)},
                     {"Disability Insurance", cboINS(1)},
                     {lab(capBroker), dbcLAH},
                     {lm::Cell(Label1, 2)}});
    QFont strong = txtFI_MonthlyPayment->font();
    strong.setBold(true);
    txtFI_MonthlyPayment->setFont(strong);
    txtAmtFin->setFont(strong);
    lm::VBox(this, {lm::HBox(nullptr, {figures, terms}),
                    lm::ButtonRow({cmdRoll, cmdClear, SSCommand1, cmdHelp, cmdClose})});

    // One list drives both the Tab order and the order in which Enter moves focus.
    const QList<QWidget*> order = {txtFI_Sell, txtFI_Allow, txtPO1, txtFI_CashDeposit, txtOth1, txtFI_Warranty,
                                   txtTaxes, txtFI_LifePrem, txtFI_AHPrem, txtFI_APR, txtFI_Term, txtBalloon,
                                   cboDaysTil, cboFreq, txtFI_MonthlyPayment, cboINS(0), cboINS(1), dbcLAH};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(lm::EnterOrder::inOrder(order).whenNone(txtFI_Sell))
        .keys({cboINS(0), cboINS(1), cboFreq}, lm::KeyRule::NoTyping);

    // Net trade follows every text change of allowance or payoff, including changes made by code,
    // not only key releases.
    connect(txtFI_Allow, &QLineEdit::textChanged, this, [this] { netTrade(); });
    connect(txtPO1, &QLineEdit::textChanged, this, [this] { netTrade(); });
    // activated fires only on a user's choice, so setBoxText calls elsewhere don't trigger these
    // handlers.
    connect(cboDaysTil, &QComboBox::activated, this, [this] { GetPayment(); });
    connect(cboFreq, &QComboBox::activated, this, [this] { cboFreq_Click(); });
    connect(dbcLAH, &QComboBox::activated, this, [this] { GetPayment(); });
    connect(Command1(0), &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(mnuReserve, &QAction::triggered, this, [this] { mnuReserve_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdRoll, &QPushButton::clicked, this, [this] { cmdRoll_Click(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(help::QuickPayments); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // Filters are installed on the children that exist at this point, so it must run after every
    // box above has been created.
    watchKeys();

    lm::ProcScope scope("QUOTE.FRM", "Form_Load");
    lm::Skip([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    // Held in an optional so that reset can end the busy cursor before the dialog's size is fixed.
    std::optional<lm::Hourglass> busy(std::in_place);
    lm::Skip([] {
        // A file without its quote row gets one, so the boxes have a row to edit.
        deals::EnsureQuoteRow(*sysDb(), companyKey());
    });
    lm::Skip([this] {
        // Lists type 1 vendors by name and stores Vend_ID in the bound LAH_ID field. GetPayment
        // reads that bound value as the broker.
        dbcLAH->setRowSource(mainDb(), QStringLiteral("Select * from [Vendors] Where [VendType] = 1 order by [Name] Asc"), {},
                             QStringLiteral("Name"), QStringLiteral("Vend_ID"));
    });
    lm::Skip([this] {
        const struct {
            lm::BoundControl* box;
            const char* field;
        } bound[] = {{txtFI_Sell, "SellingPrice"}, {txtFI_APR, "APR"},          {txtFI_Term, "Term"},
                     {txtFI_Allow, "Allowance"},   {txtPO1, "PayOff1"},         {txtFI_CashDeposit, "COD"},
                     {txtOth1, "OtherFin1"},       {txtFI_Warranty, "WarrantySell"}, {txtTaxes, "TaxFin"},
                     {txtBalloon, "TaxRate2"},     {txtFI_LifePrem, "LifePrem"}, {txtFI_AHPrem, "AHPrem"},
                     {cboDaysTil, "DaysTil1"},     {cboFreq, "PmtFrequency"},   {txtFI_MonthlyPayment, "Payment"},
                     {dbcLAH, "LAH_ID"},           {txtBuyRate, "BuyRate"},     {labID, "Co_Link"},
                     {labCoverage, "LAHCoverage"}};
        // Bindings are set before the record source and Refresh, so the refresh loads the first
        // quote row straight into the boxes.
        for (const auto& b : bound)
            b.box->setDataSource(Data1, QString::fromLatin1(b.field));
        Data1->setDatabaseName(lmbas::GetFilePath(QStringLiteral("\\lotmark1.mdb")));
        // Ordered by Deal_Number; printing moves to the first row of this order before it hands
        // over.
        Data1->setRecordSource(QStringLiteral("Select * from QQuote order by [Deal_Number] asc"));
        Data1->Refresh();
    });
    lm::Skip([this] {
        txtState->setDataSource(Data3, QStringLiteral("State"));
        Data3->setDatabaseName(lmbas::GetFilePath(QStringLiteral("\\lotmark.mdb")));
        // The state of the company being quoted for, whose taxes apply.
        Data3->setRecordSource(QStringLiteral("Select * From [Company] Where [Co_ID] = ?"), {companyKey()});
        Data3->Refresh();
    });
    // At load each combo's current text is the NONE added in construction, so the refill keeps
    // NONE showing.
    for (int i = 0; i < 2; ++i)
        lm::Skip([this, i] { fillCoverageCombo(i); });
    // Run once after loading so the net trade label is filled even if no textChanged signal fired.
    netTrade();
    busy.reset();

    // The dialog takes its size from the layout and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void frmQuote::watchKeys()
{
    // The boxes keep their keys to themselves, so the form watches each one:
    // the text boxes and every drop-down (an editable one takes the keys
    // itself and hands them to its line edit past any watcher there).
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->installEventFilter(this);
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->installEventFilter(this);
}

bool frmQuote::eventFilter(QObject* watched, QEvent* e)
{
    // Auto-repeat releases are ignored, so holding a key recomputes only once, when the key is
    // finally let go.
    if (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
        GetPayment(); // any key released anywhere on the screen
    else if (e->type() == QEvent::MouseButtonRelease && lab.indexOf(watched) >= 0)
        mnuRsv->popup(QCursor::pos());
    // The event is never consumed; the box still gets every key and click.
    return QDialog::eventFilter(watched, e);
}

void frmQuote::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Each time the dialog is shown, coverage is restored and the payment is recomputed.
    Form_Activate();
}

void frmQuote::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // Runs when activation makes the window active while it is visible, for example when the user
    // returns from another window.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Form_Activate();
}

void frmQuote::Form_Activate()
{
    // The flag stops a nested call while one is running. The separate show and activation calls
    // still each run in turn.
    if (activating_)
        return;
    activating_ = true;
    lm::ProcScope scope("QUOTE.FRM", "Form_Activate");
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
    lmbas::CallerForm = kFormName;
    // Restores the combos from the stored coverage before GetPayment reads them.
    lm::Trap([this] { Set_InsCombos(); });
    GetPayment();
    activating_ = false;
}

void frmQuote::GetPayment()
{
    lm::ProcScope scope("QUOTE.FRM", "GetPayment");
    lm::Trap([this] {
        // The databases and rate source are opened for every calculation and live only until this
        // lambda ends, as does ctx, which points at rates.
        const lm::DatabasePtr main = mainDb();
        const lm::DatabasePtr sys = sysDb();
        const deals::DbLAHRates rates(main);
        deals::QuoteContext ctx;
        ctx.activeCompany = activeCompany();
        ctx.rateBasis = lmbas::OptRateBasis;
        ctx.broker = dbcLAH->BoundText().toString();
        ctx.insurance.rates = &rates;
        ctx.insurance.mobMethod = deals::ReadCoverageSetup(*sys).mobMethod;
        ctx.insurance.dealerState = companyLocation(*main).state;

        deals::QuoteBoxes b;
        quoteFields().copyIn(this, b);
        // The buy figures from the last calculation go back in, so deals::GetPayment can work from
        // them and return updated values.
        b.buyPeriodRate = buyPeriodRate_;
        b.buyPayment = buyPayment_;
        deals::GetPayment(b, lmbas::Finance, ctx);
        // Boxes change only here, after deals::GetPayment returns. labID is set separately because
        // it is not in quoteFields.
        quoteFields().copyOut(b, this);
        labID->setText(b.labID);
        buyPeriodRate_ = b.buyPeriodRate;
        buyPayment_ = b.buyPayment;
        // Kept for mnuReserve_Click, which shows it after recalculating.
        reserve_ = b.reserveText;
    });
}

void frmQuote::fillCoverageCombo(int index)
{
    deals::CoverageCombo* combo = cboINS(index);
    // The text shown before the refill is put back afterwards. An empty text becomes NONE.
    const QString kept = combo->currentText();
    const deals::CoverageSetup setup = deals::ReadCoverageSetup(*sysDb());
    combo->clear();
    // Items depend on the index (0 life, 1 disability) and on the offers in the coverage setup.
    combo->addItems(deals::Fill_LAHCombos(index, setup.offers));
    combo->setEditText(kept.isEmpty() ? QStringLiteral("NONE") : kept);
}

void frmQuote::Set_InsCombos()
{
    // Decodes the stored LAHCoverage text. setEditText does not emit activated, so restoring
    // doesn't save again.
    const deals::CoverageTexts texts = deals::Set_InsCombos(labCoverage->text());
    cboINS(0)->setEditText(texts.life);
    cboINS(1)->setEditText(texts.disability);
}

void frmQuote::Save_Coverage()
{
    lm::ProcScope scope("QUOTE.FRM", "Save_Coverage");
    // Encodes both combo texts into labCoverage, whose bound field LAHCoverage stores the choice
    // with the quote row.
    lm::Skip([this] { labCoverage->setText(deals::Save_Coverage(cboINS(0)->currentText(), cboINS(1)->currentText())); });
}

void frmQuote::netTrade()
{
    lm::Skip([this] { labNetTrd->setText(deals::QuoteNetTrade(txtFI_Allow->text(), txtPO1->text())); });
}

// The index is ignored because the array has only one button.
void frmQuote::Command1_Click(int)
{
    lm::ProcScope scope("QUOTE.FRM", "Command1_Click");
    lm::Trap([this] {
        const lm::DatabasePtr main = mainDb();
        const deals::DbTaxSource taxes(sysDb(), main);
        deals::TaxContext ctx;
        ctx.source = &taxes;
        ctx.company = companyLocation(*main);
        deals::QuoteBoxes b;
        quoteFields().copyIn(this, b);
        deals::CalcQuoteTax(b, ctx);
        // Of the tax calculation's results, only txtTaxes is written back to the screen.
        txtTaxes->setText(b.txtTaxes);
        deals::TellMissingTax(QString(), ctx);
    });
    // Outside the Trap, so the payment is recomputed even when the tax step fails.
    GetPayment();
}

void frmQuote::cboFreq_Click()
{
    lm::ProcScope scope("QUOTE.FRM", "cboFreq_Click");
    const lm::Hourglass busy;
    const QString chosen = cboFreq->currentText();
    lm::Skip([&] {
        // Days are set only when the chosen frequency yields a number; otherwise cboDaysTil keeps
        // its text.
        if (const auto days = deals::daysUntilFirstPayment(chosen))
            cboDaysTil->setBoxText(QString::number(*days));
    });
    // The term is converted from the previous frequency, so priorFrequency_ must be updated only
    // after this line.
    lm::Skip([&] { txtFI_Term->setText(deals::chooseFrequency(chosen, priorFrequency_, txtFI_Term->text()).term); });
    priorFrequency_ = chosen;
    GetPayment();
}

void frmQuote::cboINS_Click(int)
{
    // The payment is computed from the combos first, then the choice is stored in labCoverage.
    GetPayment();
    Save_Coverage();
}

void frmQuote::cboINS_DropDown(int index)
{
    lm::Skip([this, index] { fillCoverageCombo(index); });
}

void frmQuote::mnuReserve_Click()
{
    lm::ProcScope scope("QUOTE.FRM", "mnuReserve_Click");
    const QString answer = lm::InputBox(
        QStringLiteral("This utility will calculate the finance reserve based on 100% retention.")
            + QStringLiteral("\r\r") + QStringLiteral("To calculate the finance reserve, enter your Buy Rate below?"),
        QStringLiteral("Calculate Finance Reserve"), txtBuyRate->text());
    // An empty answer returns at once, leaving the buy rate and reserve untouched.
    if (answer.isEmpty())
        return;
    txtBuyRate->setText(deals::BuyRateText(answer));
    // Recalculates with the new buy rate so that reserve_ matches it before the message shows.
    GetPayment();
    lm::MsgBox(deals::ReserveMessage(txtBuyRate->text(), reserve_), lm::vbInformation, QStringLiteral("Finance Reserve"));
}

void frmQuote::cmdClear_Click()
{
    lm::ProcScope scope("QUOTE.FRM", "cmdClear_Click");
    lm::Skip([this] { cboDaysTil->setBoxText(QStringLiteral("30")); });
    lm::Skip([this] { cboFreq->setBoxText(QStringLiteral("Monthly")); });
    for (int i = 0; i < 2; ++i) {
        // Index 0 is whatever item the last refill put first.
        lm::Skip([this, i] { cboINS(i)->setCurrentIndex(0); });
        // Each reset combo is recomputed and its coverage saved, just as if the user had chosen
        // it.
        cboINS_Click(i);
    }
    lm::Skip([this] {
        deals::QuoteBoxes b;
        quoteFields().copyIn(this, b);
        QString net;
        // Clears the figure boxes and supplies the net trade text that goes with the cleared
        // figures.
        deals::ClearQuoteFigures(b, net);
        quoteFields().copyOut(b, this);
        labNetTrd->setText(net);
    });
}

void frmQuote::cmdRoll_Click()
{
    // The roll screen works on this form through rollFigures and takeRoll.
    frmRoll::OpenOver(this);
}

void frmQuote::SSCommand1_Click()
{
    lm::ProcScope scope("QUOTE.FRM", "SSCommand1_Click");
    // If saving or moving fails, nothing is printed.
    if (!lm::Trap([this] {
            Data1->UpdateRecord();
            Data1->MoveFirst();
        }))
        return;
    PrintHandOver(QStringLiteral("qquote.rep"), QStringLiteral("Finance Quote"));
}

void frmQuote::cmdClose_Click()
{
    lm::ProcScope scope("QUOTE.FRM", "cmdClose_Click");
    // Blank figures are stored as 0 rather than left empty.
    lm::Trap([this] { lm::DB_Save(this, Data1, QStringLiteral("QQuote")); });
    lm::Trap([this] { Data1->UpdateRecord(); });
    // Unloading runs formUnload, which updates again if there is a current row and logs OUT.
    lm::Unload(this);
}

RollBoxes frmQuote::rollBoxes() const
{
    // The eight boxes the roll utility can read and set, in the order RollBoxes expects.
    return {txtFI_Sell, txtFI_APR, txtFI_Term, txtFI_Allow, txtFI_CashDeposit, txtBalloon, txtFI_MonthlyPayment, cboDaysTil};
}

deals::RollOpener frmQuote::rollFigures() const { return rollBoxes().figures(); }

void frmQuote::takeRoll(deals::RollRow row, const QString& value)
{
    // Recomputes only when take reports that it accepted the value for that row.
    if (rollBoxes().take(row, value))
        GetPayment();
}

void frmQuote::formUnload()
{
    // Closing by the window keeps the figures too; only Done fills blanks first.
    lm::Skip([this] {
        // Writes the row only when there is a current one; otherwise nothing is saved.
        if (Data1->hasCurrentRow())
            Data1->UpdateRecord();
    });
    lm::Skip([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}
