/*
 * The Account Details dialog for one in-house financed deal. Set_CurrentDeal makes sure the
 * account row exists, reads it into row_ with a twin copy in read_, fills the terms, vehicle and
 * buyer labels, and runs the amortization screen when the deal has no stored payments.
 * Update_Account then works out the figures through the shared info form and refreshes the
 * adjustments, posting and history pages. Notes and the closure (type, date and stock#) are edited
 * in row_ and compared with read_. saveEdits writes them and takes over whatever another
 * workstation stored meanwhile. Closing checks the closure date, saves, and rebuilds the stored
 * figures and status; showing_ keeps the handlers quiet while the screen fills itself.
 */
#include "accounts/bhph_edit1.h"
#include "core/activecompany.h"

#include "accounts/accountdata.h"
#include "accounts/adjusts.h"
#include "accounts/pmthist.h"
#include "accounts/pmtsdue.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/amort.h"
#include "inventory/invent_rules.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/helpwindow.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "records/e_cust.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>

namespace {

// Module name given to each ProcScope below.
const char kModule[] = "BHPH_EDIT1.FRM";
const QString kFormName = QStringLiteral("frmBHPH_Edit");
const QString kSection = QStringLiteral("BHPH Edit");
// kMoney6 formats the deal's terms and kMoney7 the account figures, both with two decimals.
const QString kMoney6 = QStringLiteral("######0.00");
const QString kMoney7 = QStringLiteral("#######0.00");
const QString kDate = QStringLiteral("mm/dd/yyyy");

using accounts::AccountData;
using lm::Currency;

// The notes are kept with CR LF line ends; the box shows one line break for
// each (a box reads CR and LF as two).
QString shownNotes(QString stored) { return stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// Inverse of shownNotes: stored "a\r\nb" is shown as "a\nb" and goes back as "a\r\nb", so an
// untouched note compares equal to the stored one.
QString storedNotes(QString shown) { return shown.replace(u'\n', QStringLiteral("\r\n")); }

// An invalid date gives an empty label rather than a formatted null date.
QString dateText(const QDate& d) { return d.isValid() ? lm::Format(d, kDate) : QString(); }

// Reads the "BHPH Edit" section under the application's name and returns def when the key is
// absent.
QString setting(const QString& key, const QString& def) { return lm::GetSetting(lmbas::AppName, kSection, key, def); }

// The shared frmInfo form supplies the database handles and the deal, customer and vehicle lookups
// used throughout.
frmInfo* info() { return lm::Form<frmInfo>(); }

} // namespace

// buildGeneral must run before the entry rules below, because it creates txtMemo and SSDateCombo1,
// which those rules name.
frmBHPH_Edit::frmBHPH_Edit()
{
    setObjectName(kFormName);
    baseCaption_ = QStringLiteral("Account Details");
    setWindowTitle(baseCaption_);

    LM_NEW(SSIndexTab1, this);
    // The help table in cmdHelp_Click is indexed by the current tab clamped to 0..3, so these four
    // pages line up with it in this order.
    SSIndexTab1->addTab(buildGeneral(), QStringLiteral("&General"));
    // Each page signals accountChanged after it changes the account; all three are wired to
    // Update_Account(-1) further down.
    tabAdjusts = new accounts::AdjustmentsPage(SSIndexTab1);
    SSIndexTab1->addTab(tabAdjusts, QStringLiteral("&Adjustments"));
    tabPost = new accounts::PostPaymentsPage(SSIndexTab1);
    SSIndexTab1->addTab(tabPost, QStringLiteral("&Post Payments"));
    tabHistory = new accounts::HistoryPage(SSIndexTab1);
    SSIndexTab1->addTab(tabHistory, QStringLiteral("Payment History"));

    LM_NEW(cmdDone, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Save & exit..."));
    LM_NEW(cmdHelp, QStringLiteral("&Help"), this)->setToolTip(QStringLiteral("Displays help for this screen."));
    // With autoDefault off, Enter in a field never presses Done or Help.
    for (QPushButton* b : {cmdDone, cmdHelp})
        b->setAutoDefault(false);
    auto* note = new QLabel(QStringLiteral("Use the Account Details screen to manage your In-House accounts.  Here you "
                                           "can obtain information about the deal and post payments."),
                            this);
    note->setWordWrap(true);
    lm::VBox(this, {{SSIndexTab1, 1}, lm::HBox(nullptr, {{note, 1}, cmdHelp, cmdDone})});

    // Done goes through lm::Unload, so queryUnload decides whether the dialog really closes.
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(SSIndexTab1, &QTabWidget::currentChanged, this, [this](int tab) { tabChanged(tab); });
    // The -1 tells Update_Account to reset the posting page's received date to the next due date.
    connect(tabAdjusts, &accounts::AdjustmentsPage::accountChanged, this, [this] { Update_Account(-1); });
    connect(tabHistory, &accounts::HistoryPage::accountChanged, this, [this] { Update_Account(-1); });
    connect(tabPost, &accounts::PostPaymentsPage::accountChanged, this, [this] { Update_Account(-1); });

    // Typed letters become capitals everywhere but in the notes; Enter on
    // the General tab always comes back to its first field.
    (new lm::EntryRules(this))
        ->capitals()
        .exclude(txtMemo)
        .enterMoves(lm::EnterOrder::inOrder({SSDateCombo1}).nextBy([](int) { return 0; }));

    // Starting size only; the layouts still govern the minimums.
    resize(900, 640);
    // The General tab, shown first, keeps the focus on the notes.
    txtMemo->setFocus();
    // Usage is logged IN here and OUT in formUnload; Skip lets a logging failure pass without
    // stopping the screen.
    lm::Skip([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
}

frmBHPH_Edit::~frmBHPH_Edit() = default;

// Creates the General page's labels into the members via LM_NEW, and the buyer and calendar pop-up
// menus.
QWidget* frmBHPH_Edit::buildGeneral()
{
    QWidget* tabGeneral;
    QWidget* page = LM_NEW(tabGeneral, SSIndexTab1);

    lm::Sunken(LM_NEW(labDeal, page), 90);
    lm::Sunken(LM_NEW(labRep, page), 90);

    auto* terms = new QGroupBox(QStringLiteral("Terms"), page);
    lm::Figure(LM_NEW(labDelDate, terms), 80);
    lm::Figure(LM_NEW(labPmt1, terms), 80);
    lm::Figure(LM_NEW(labFinanced, terms), 80);
    lm::Figure(LM_NEW(labBalloon, terms), 80);
    lm::Figure(LM_NEW(labAPR, terms), 80);
    lm::Figure(LM_NEW(labTerm, terms), 80);
    lm::Figure(LM_NEW(labPayment, terms), 80);
    lm::Figure(LM_NEW(labFreq, terms), 80);
    lm::Figure(LM_NEW(labTotPmts, terms), 80);
    // Each row holds label/widget pairs; a nullptr pair leaves that cell empty.
    lm::Grid(terms, {{"Delivered", labDelDate, "1st Pmt", labPmt1},
                     {"Amt Fin", labFinanced, "Balloon", labBalloon},
                     {"APR%", labAPR, "Term", labTerm},
                     {"Pmt", labPayment, "Frequency", labFreq},
                     {"Total/Pmts", labTotPmts, nullptr, nullptr}});

    auto* vehicle = new QGroupBox(QStringLiteral("Vehicle"), page);
    lm::Sunken(LM_NEW(labStk, vehicle), 90);
    lm::Sunken(LM_NEW(labYear, vehicle), 90);
    lm::Sunken(LM_NEW(labMake, vehicle), 90);
    lm::Sunken(LM_NEW(labModel, vehicle), 90);
    lm::Sunken(LM_NEW(labMiles, vehicle), 90);
    lm::Grid(vehicle, {{"Stock#", labStk, "Year", labYear},
                       {"Make", labMake, "Model", labModel},
                       {"Miles", labMiles, nullptr, nullptr}});

    auto* buyer = new QGroupBox(QStringLiteral("Buyer"), page);
    // Both name labels react to a press through eventFilter, which pops up mnuBuyer or mnuCoBuyer;
    // the hand cursor shows this.
    lm::Sunken(LM_NEW(labBuyer, buyer), 90)->setCursor(Qt::PointingHandCursor);
    lm::Sunken(LM_NEW(labCoBuyer, buyer), 90)->setCursor(Qt::PointingHandCursor);
    lm::Sunken(LM_NEW(labBHPhone, buyer), 90);
    lm::Sunken(LM_NEW(labBWPhone, buyer), 90);
    lm::Sunken(LM_NEW(labAddress, buyer), 90)->setMinimumHeight(34);
    for (QLabel* l : {labBuyer, labCoBuyer})
        l->setMinimumWidth(150);
    for (QLabel* l : {labBHPhone, labBWPhone})
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("(000) 000-0000")) + 8);
    lm::Grid(buyer, {{"Buyer", labBuyer, "H Phone", labBHPhone},
                     {"Co-Buyer", labCoBuyer, "W Phone", labBWPhone},
                     {"Address", lm::Cell(labAddress, 3)}});
    labBuyer->installEventFilter(this);
    labCoBuyer->installEventFilter(this);
    LM_NEW(mnuBuyer, this);
    mnuEditB = lm::Named(mnuBuyer->addAction(QStringLiteral("&Edit Buyer Record")), "mnuEditB");
    LM_NEW(mnuCoBuyer, this);
    mnuEditC = lm::Named(mnuCoBuyer->addAction(QStringLiteral("&Edit Co-Buyer Record")), "mnuEditC");
    // The slot number selects buyer 1 or 2 of the deal in EditBuyer.
    connect(mnuEditB, &QAction::triggered, this, [this] { EditBuyer(1); });
    connect(mnuEditC, &QAction::triggered, this, [this] { EditBuyer(2); });

    auto* status = new QGroupBox(QStringLiteral("Account Status"), page);
    // Button index equals the status value, which showClosure checks for the range 0..3.
    lm::AddElements(optStatus, 0, {"Active", "Paid In Full", "Repossession", "Write-Off"}, status);
    for (int i = 0; i < 4; ++i) {
        QRadioButton* o = optStatus(i);
        // Set by the refresh from the closure and the balance, never by a click.
        o->setAttribute(Qt::WA_TransparentForMouseEvents);
        o->setFocusPolicy(Qt::NoFocus);
        o->setProperty("DataField", QStringLiteral("Account Status"));
    }
    lm::VBox(status, {optStatus(0), optStatus(1), optStatus(2), optStatus(3)});

    QGroupBox* fraClosure;
    QGroupBox* closure = LM_NEW(fraClosure, QStringLiteral("Write-Off / Repossession"), page);
    // Button index equals the blType value: a click passes i, and showClosure checks
    // SSDBOptSet1(value) for 0..2.
    lm::AddElements(SSDBOptSet1, 0, {"N/A", "Write-Off", "Repossess"}, closure);
    for (int i = 0; i < 3; ++i) {
        SSDBOptSet1(i)->setProperty("DataField", QStringLiteral("BLType"));
        connect(SSDBOptSet1(i), &QRadioButton::clicked, this, [this, i] { SSDBOptSet1_Click(i); });
    }
    LM_NEW(SSDateCombo1, closure)->setProperty("DataField", QStringLiteral("BLDate"));
    lm::Sunken(LM_NEW(labBLStk, closure), 90);
    // Leaving the date box saves a typed closure date through SSDateCombo1_CloseUp.
    connect(SSDateCombo1, &QLineEdit::editingFinished, this, [this] { SSDateCombo1_CloseUp(); });
    lm::Grid(closure, {{SSDBOptSet1(0), SSDBOptSet1(1)},
                       {SSDBOptSet1(2), nullptr},
                       {"As Of", SSDateCombo1},
                       {"Stock#", labBLStk}});

    auto* figures = new QGroupBox(QStringLiteral("Account"), page);
    for (QLabel* l : {LM_NEW(labBalance, figures), LM_NEW(labUnpaidLate, figures), LM_NEW(labUnpaidAdjust, figures),
                      LM_NEW(labCPrin, figures), LM_NEW(labCInt, figures), LM_NEW(labCLate, figures),
                      LM_NEW(labCAdjust, figures), LM_NEW(labCTot, figures), LM_NEW(labUPrin, figures),
                      LM_NEW(labUInt, figures), LM_NEW(labULate, figures), LM_NEW(labUAdjust, figures),
                      LM_NEW(labUTot, figures), LM_NEW(labTotAdj, figures), LM_NEW(labMissed, figures),
                      LM_NEW(labPmtMade, figures), LM_NEW(labPmtLeft, figures), LM_NEW(labGross, figures),
                      LM_NEW(labStanding, figures), LM_NEW(labPastDue, figures), LM_NEW(labPO, figures),
                      LM_NEW(labTotPO, figures), LM_NEW(labLastPmt, figures), LM_NEW(labLate30, figures),
                      LM_NEW(labLate60, figures), LM_NEW(labLate90, figures)})
        lm::Figure(l, 80);
    lm::Grid(figures, {{nullptr, "Collected", "Uncollected", nullptr, nullptr},
                       {"Principal", labCPrin, labUPrin, "Account Balance", labBalance},
                       {"Interest", labCInt, labUInt, "Today's Payoff", labPO},
                       {"Lates", labCLate, labULate, "Total Payoff", labTotPO},
                       {"Adjusts", labCAdjust, labUAdjust, "Total Past Due", labPastDue},
                       {"Total", labCTot, labUTot, "Last Payment", labLastPmt},
                       {"Unpaid Lates", labUnpaidLate, nullptr, "Tot Adjustments", labTotAdj},
                       {"Unpaid Adjusts", labUnpaidAdjust, nullptr, "Pmts Made", labPmtMade},
                       {"Pmts Missed", labMissed, nullptr, "Pmts Left", labPmtLeft},
                       {"Original Intended Gross", labGross, nullptr, "Current Standing Gross", labStanding},
                       {"Times Late", labLate30, labLate60, labLate90, nullptr}});
    // Users with HideCost under security never see the two gross figures; Form_Activate and
    // tabChanged apply the same rule elsewhere.
    if (lmbas::SecurityOn != 0 && lmbas::CurrentUser.HideCost == 1)
        for (QLabel* l : {labGross, labStanding})
            l->setVisible(false);

    LM_NEW(SSIndexTab2, page);
    auto* notesPage = lm::AddPage(SSIndexTab2, "tabNotes", "&Notes");
    LM_NEW(txtMemo, notesPage)->setProperty("DataField", QStringLiteral("Memo"));
    lm::VBox(notesPage, {txtMemo});
    auto* calendarPage = lm::AddPage(SSIndexTab2, "tabCalendar", "C&alendar");
    LM_NEW(SSMonth1, calendarPage)->setToolTip(QStringLiteral("Right click calendar for options."));
    SSMonth1->setContextMenuPolicy(Qt::CustomContextMenu);
    lm::VBox(calendarPage, {SSMonth1});
    // PDate pops up on a right click on the calendar, at the point clicked.
    LM_NEW(PDate, this);
    mnuPaste = lm::Named(PDate->addAction(QStringLiteral("&Paste Date in Notes")), "mnuPaste");
    PDate->addSeparator();
    mnuAgreePart = lm::Named(PDate->addAction(QStringLiteral("Agrees to &make Partial Payment by")), "mnuAgreePart");
    mnuAgreeCurrent
        = lm::Named(PDate->addAction(QStringLiteral("&Agrees to make account current by...")), "mnuAgreeCurrent");
    mnuAgreePO = lm::Named(PDate->addAction(QStringLiteral("Agrees to &Payoff vehicle by...")), "mnuAgreePO");
    connect(SSMonth1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PDate->popup(SSMonth1->mapToGlobal(at)); });
    connect(mnuPaste, &QAction::triggered, this, [this] { mnuPaste_Click(); });
    connect(mnuAgreePart, &QAction::triggered, this, [this] { mnuAgree_Click(accounts::Agreement::PartialPayment); });
    connect(mnuAgreeCurrent, &QAction::triggered, this, [this] { mnuAgree_Click(accounts::Agreement::Current); });
    connect(mnuAgreePO, &QAction::triggered, this, [this] { mnuAgree_Click(accounts::Agreement::Payoff); });
    // setPlainText from showRow also fires textChanged; the showing_ test keeps that from counting
    // as an edit. mnuPaste and mnuAgree set the text with showing_ false, so their text does reach
    // row_.memo.
    connect(txtMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            row_.memo = storedNotes(txtMemo->toPlainText());
    });

    auto* top = lm::HBox(nullptr, {new QLabel(QStringLiteral("Account/Deal#"), page), labDeal,
                                   new QLabel(QStringLiteral("Sales Rep"), page), {labRep, 1}});
    auto* left = lm::VBox(nullptr, {terms, vehicle, lm::Item::Stretch()});
    auto* middle = lm::VBox(nullptr, {buyer, {SSIndexTab2, 1}});
    auto* right = lm::VBox(nullptr, {status, closure, lm::Item::Stretch()});
    // Deal and rep on top, three columns in the middle, and the account figures along the bottom.
    lm::VBox(page, {top, lm::HBox(nullptr, {left, {middle, 1}, right}), figures});
    return page;
}

// ---------------------------------------------------------------------------
// Opening and refreshing

void frmBHPH_Edit::Set_CurrentDeal(const QString& deal)
{
    // An unreadable deal text gives deal 0.
    lm::ProcScope scope(kModule, "Set_CurrentDeal");
    const auto number = accounts::DealNumber(deal);
    deal_ = number.value_or(0);
    const QString text = QString::number(deal_);
    frmInfo* shared = info();

    // The up to three buyers and reps of the deal are gathered and handed to EnsureAccountRow
    // before the row is read; an absent row reads as a default AccountRow, and row_.deal is set
    // either way.
    lm::Trap([&] {
        std::array<QString, 3> buyers, reps;
        for (int n = 1; n <= 3; ++n) {
            buyers[n - 1] = shared->GetDealBuyer(text, n);
            reps[n - 1] = shared->GetDealRep(text, n);
        }
        accounts::EnsureAccountRow(*shared->mainDb(), deal_, buyers, reps);
        row_ = accounts::ReadAccountRow(*shared->mainDb(), deal_).value_or(accounts::AccountRow{});
        row_.deal = deal_;
    });
    // read_ starts equal to row_, so edited() is false until the user changes something.
    read_ = row_;
    showRow();

    Currency financed, balloon;
    QString apr, term, payment, frequency, stock;
    QDate first, delivery;
    shared->Get_DealInfo(text, financed, balloon, apr, term, payment, first, frequency, delivery, stock);
    labDelDate->setText(dateText(delivery));
    labPmt1->setText(dateText(first));
    labFinanced->setText(lm::Format(financed, kMoney6));
    labBalloon->setText(lm::Format(balloon, kMoney6));
    labAPR->setText(lm::Format(lm::Val(apr), kMoney6));
    labTerm->setText(term);
    labPayment->setText(lm::Format(lm::Val(payment), kMoney6));
    labFreq->setText(frequency);
    // Total of payments is term times payment plus balloon, read back from the label set above (so
    // labBalloon must be filled first): term 24, payment 300.00, balloon 500.00 give 7700.00.
    labTotPmts->setText(lm::Format(lm::Val(term) * lm::Val(payment) + lm::Val(labBalloon->text()), kMoney6));
    labStk->setText(stock);
    // Reads labStk, which must be set first for the vehicle fields.
    Get_AccountInfo();

    // Starts true, so a failed query skips the schedule prompt instead of asking for one.
    bool scheduled = true;
    lm::Trap([&] {
        scheduled = !shared->mainDb()
                         ->scalar(QStringLiteral("Select 1 From [BHPH_Payments] Where [Deal#] = ? Limit 1"), {deal_})
                         .isNull();
    });
    // No payment rows for the deal: the amortization screen is filled with the deal's terms and
    // shown modal, and the schedule is created afterwards.
    if (!scheduled) {
        auto* amort = lm::Form<frmAmort>();
        amort->txtA_AmtFin->setText(financed.toText());
        amort->txtA_APR->setText(apr);
        amort->txtA_Term->setText(term);
        amort->txtPayment->setText(payment);
        amort->txtPmt1->setText(dateText(first));
        amort->txtFreq->setText(frequency);
        amort->txtBalloon->setText(balloon.toText());
        amort->txtDeal->setText(text);
        amort->txtDelDate->setText(labDelDate->text());
        lmbas::CurrentDealNum = deal_;
        lm::ShowModal(amort);
        shared->CreatePmtSchedule(text);
    }
    // The adjustments page is pointed at this deal before Update_Account refreshes the others with
    // a reset date.
    tabAdjusts->Update_Account(deal_);
    Update_Account(-1);
}

void frmBHPH_Edit::Get_AccountInfo()
{
    lm::ProcScope scope(kModule, "Get_AccountInfo");
    frmInfo* shared = info();
    // Names come from both buyers of row_; the phones and the address come from the first buyer
    // only.
    labBuyer->setText(shared->ExtractCustomerInfo(row_.buyer1, 0));
    labCoBuyer->setText(shared->ExtractCustomerInfo(row_.buyer2, 0));
    labBHPhone->setText(accounts::PhoneText(shared->ExtractCustomerInfo(row_.buyer1, 9)));
    labBWPhone->setText(accounts::PhoneText(shared->ExtractCustomerInfo(row_.buyer1, 10)));
    labAddress->setText(shared->ExtractCustomerInfo(row_.buyer1, 5) + u'\n' + shared->ExtractCustomerInfo(row_.buyer1, 6)
                        + QStringLiteral(", ") + shared->ExtractCustomerInfo(row_.buyer1, 7) + u' '
                        + shared->ExtractCustomerInfo(row_.buyer1, 8));
    // "0" is kept when the account has no rep or the read fails; the first row by rowid wins.
    QString rep = QStringLiteral("0");
    lm::Skip([&] {
        const QVariant id = shared->mainDb()->scalar(
            QStringLiteral("Select [Rep 1 ID] From [BHPH_Accounts] Where [Deal#] = ? Order By rowid Limit 1"), {deal_});
        if (!id.isNull())
            rep = id.toString();
    });
    labRep->setText(shared->GetRepName(rep));
    labYear->setText(shared->ExtractVehicleInfo(labStk->text(), 0));
    labMake->setText(shared->ExtractVehicleInfo(labStk->text(), 1));
    labModel->setText(shared->ExtractVehicleInfo(labStk->text(), 2));
    labMiles->setText(shared->ExtractVehicleInfo(labStk->text(), 4));
}

// reset -1 puts the posting page's received date back at the next due date; any other value keeps
// the user's date. The figures are computed into the shared AccountData record and copied to the
// labels.
void frmBHPH_Edit::Update_Account(int reset)
{
    lm::ProcScope scope(kModule, "Update_Account");
    lm::Hourglass busy;
    frmInfo* shared = info();
    const QString text = QString::number(deal_);
    shared->Get_AccountData(text, Currency::fromVal(labFinanced->text()), Currency::fromVal(labBalloon->text()),
                            lm::Val(labPayment->text()), lm::Val(labTerm->text()));
    const QString freq = labFreq->text();
    // Any other frequency text leaves PayPeriods as it was.
    if (freq == QLatin1String("Monthly"))
        AccountData.PayPeriods = 12;
    else if (freq == QLatin1String("Weekly"))
        AccountData.PayPeriods = 52;
    else if (freq == QLatin1String("Biweekly"))
        AccountData.PayPeriods = 26;
    else if (freq == QLatin1String("Semimonthly"))
        AccountData.PayPeriods = 24;

    const accounts::AccountRecord& a = AccountData;
    const auto money = [](Currency c) { return lm::Format(c, kMoney7); };
    labBalance->setText(money(a.Balance));
    labUnpaidLate->setText(money(a.LatesOwed));
    labUnpaidAdjust->setText(money(a.AdjustOwed));
    labCPrin->setText(money(a.PrinPaid));
    labCInt->setText(money(a.InterestPaid));
    labCLate->setText(money(a.LatesPaid));
    labCAdjust->setText(money(a.AdjustPaid));
    labCTot->setText(money(a.TotPaid));
    labUPrin->setText(money(a.PrinOwed));
    labUInt->setText(money(a.InterestOwed));
    labULate->setText(money(a.LatesOwed));
    labUAdjust->setText(money(a.AdjustOwed));
    labUTot->setText(money(a.Balance));
    // The total adjustments include the lates.
    labTotAdj->setText(money(a.AdjustTot + a.LatesTot));
    labMissed->setText(QString::number(a.PmtsMissed));
    labPmtMade->setText(QString::number(a.PmtsMade));
    labPmtLeft->setText(QString::number(a.PmtsLeft));
    labGross->setText(money(a.GrossOrig));
    labStanding->setText(money(a.GrossStanding));
    labPastDue->setText(money(a.PastDue));
    labPO->setText(money(a.CurrentPO));
    // Total payoff is today's payoff plus unpaid lates and adjustments, re-read from the labels:
    // 1000.00 + 25.00 + 10.00 gives 1035.00.
    labTotPO->setText(lm::Format(lm::Val(labPO->text()) + lm::Val(labUnpaidLate->text())
                                     + lm::Val(labUnpaidAdjust->text()),
                                 kMoney7));
    labLastPmt->setText(dateText(a.LastPmtDate));
    labLate30->setText(QString::number(a.LatesCat1));
    labLate60->setText(QString::number(a.LatesCat2));
    labLate90->setText(QString::number(a.LatesCat3));
    // A snapshot taken before the pages refresh; the date and status decisions below use it.
    const accounts::AccountRecord figures = a;

    // The posting page computes its grid itself; the received date it
    // starts from is the editor's: the next installment's due date (or a
    // later last payment) on a reset, else the date the user had, and the
    // last payment once nothing is left unpaid.
    const QDate before = tabPost->dteRcvd->date();
    tabPost->Update_Account(deal_);
    QDate received = before;
    // Example: next due 3/1 and last payment 3/10 give 3/10; with no due date the last payment is
    // used.
    if (reset == -1) {
        received = figures.NextDueDate;
        if (figures.LastPmtDate.isValid() && (!received.isValid() || figures.LastPmtDate > received))
            received = figures.LastPmtDate;
    }
    // Nothing due: the last payment date, which may be invalid and then changes nothing.
    if (figures.CurrentPrinDue == Currency())
        received = figures.LastPmtDate;
    // The due list is rebuilt only when the date actually moves.
    if (received.isValid() && received != tabPost->dteRcvd->date()) {
        tabPost->dteRcvd->setDate(received);
        tabPost->GetPmtsDue();
    }
    tabAdjusts->Refresh();
    tabHistory->Update_Account(deal_);

    // Status follows from the closure type and the balance, with the old status as the fallback.
    row_.status = accounts::StatusOf(row_.blType, figures.Balance, row_.status);
    showClosure(row_.blType);
}

void frmBHPH_Edit::showRow()
{
    showing_ = true;
    labDeal->setText(QString::number(deal_));
    // Text is replaced only when it differs, so an unchanged note keeps its cursor.
    if (storedNotes(txtMemo->toPlainText()) != row_.memo)
        txtMemo->setPlainText(shownNotes(row_.memo));
    showing_ = false;
    showClosure(row_.blType);
}

void frmBHPH_Edit::showClosure(int value)
{
    // An out-of-range value leaves the radio buttons as they are.
    showing_ = true;
    if (value >= 0 && value <= 2)
        SSDBOptSet1(value)->setChecked(true);
    SSDateCombo1->setDate(row_.blDate);
    // What the row holds is not a date typed here.
    SSDateCombo1->setDataChanged(false);
    labBLStk->setText(row_.blStk);
    if (row_.status >= 0 && row_.status <= 3)
        optStatus(row_.status)->setChecked(true);
    showing_ = false;
}

namespace {

// Only the closure's type, date and stock count; memo and status are not part of it.
bool sameClosure(const accounts::AccountRow& a, const accounts::AccountRow& b)
{
    return a.blType == b.blType && a.blDate == b.blDate && a.blStk == b.blStk;
}

} // namespace

// Status is not an edit; only the notes and the closure are.
bool frmBHPH_Edit::edited() const
{
    return row_.memo != read_.memo || !sameClosure(row_, read_);
}

// Writes the differences between read_ and row_ and returns how the stored row stood. Deleted and
// ChangedElsewhere leave the screen on the stored values; PaidInFull refuses the closure.
accounts::EditsSaved frmBHPH_Edit::saveEdits()
{
    std::optional<accounts::EditsSaved> saved;
    accounts::AccountRow stored;
    lm::Trap([&] { saved = accounts::SaveAccountEdits(*info()->mainDb(), read_, row_, stored); });
    // A failed write was told by the error policy; the screen keeps its edits.
    if (!saved)
        return accounts::EditsSaved::Saved;
    if (*saved == accounts::EditsSaved::Deleted) {
        // The deletion notice is given only when there were edits to lose.
        if (edited())
            accounts::TellAccountDeleted();
        return *saved;
    }
    if (*saved == accounts::EditsSaved::PaidInFull) {
        // Nothing was written: the screen takes the stored closure and the
        // figures of the payment that paid the account off.
        row_.blType = stored.blType;
        // Copying the stored closure first makes row_ match it even when adopt skips the closure
        // because it equals read_.
        row_.blDate = stored.blDate;
        row_.blStk = stored.blStk;
        adopt(stored);
        // The stored type decides whether a repossession stays.
        refusePaidInFull(stored.blType);
        Update_Account(-1);
        return *saved;
    }
    adopt(stored);
    // tellChangedElsewhere also reruns Update_Account.
    if (*saved == accounts::EditsSaved::ChangedElsewhere)
        tellChangedElsewhere();
    return *saved;
}

// Asks the database for the balance; when it differs from the screen's, the figures are worked out
// again first. If the read fails, the screen's balance decides.
bool frmBHPH_Edit::paidInFullAsStored()
{
    std::optional<Currency> stored;
    lm::Trap([&] { stored = accounts::StoredBalance(*info()->mainDb(), deal_); });
    if (stored && *stored != AccountData.Balance)
        Update_Account(-1);
    return accounts::IsPaidInFull(stored.value_or(AccountData.Balance));
}

// previous is the closure type before the refused change.
void frmBHPH_Edit::refusePaidInFull(int previous)
{
    lm::Beep();
    lm::MsgBox(QStringLiteral("This account is already paid in full!"), lm::vbInformation, QStringLiteral("Notice"));
    // A vehicle taken back stays with its repossessed account.
    if (previous != accounts::Repossess) {
        row_.blType = accounts::NotClosed;
        row_.blDate = QDate();
    }
    showClosure(row_.blType);
}

// True lets a closure change go ahead: the read failed, or the stored closure still equals read_.
// A vanished row gives the deleted notice; a changed one is adopted and told, and both return
// false.
bool frmBHPH_Edit::closureAsRead()
{
    std::optional<accounts::AccountRow> now;
    bool read = false;
    lm::Trap([&] {
        now = accounts::ReadAccountRow(*info()->mainDb(), deal_);
        read = true;
    });
    if (!read || (now && sameClosure(*now, read_)))
        return true;
    if (!now) {
        showClosure(row_.blType);
        accounts::TellAccountDeleted();
        return false;
    }
    adopt(*now);
    tellChangedElsewhere();
    return false;
}

// Fields are merged: the memo and the closure are taken from stored only where stored differs from
// read_, so a local edit to an untouched field survives. For example, a typed note stays while
// another station's new closure comes in. Status is always taken, and read_ becomes stored for the
// next comparison.
void frmBHPH_Edit::adopt(const accounts::AccountRow& stored)
{
    if (stored.memo != read_.memo)
        row_.memo = stored.memo;
    if (!sameClosure(stored, read_)) {
        row_.blType = stored.blType;
        row_.blDate = stored.blDate;
        row_.blStk = stored.blStk;
    }
    row_.status = stored.status;
    read_ = stored;
    showRow();
}

void frmBHPH_Edit::tellChangedElsewhere()
{
    accounts::TellAccountChangedElsewhere();
    Update_Account(-1);
}

// row_ and read_ get the same saved status, so it never shows as an edit.
void frmBHPH_Edit::saveStatus()
{
    lm::Trap([&] {
        row_.status = accounts::SaveAccountStatus(*info()->mainDb(), deal_);
        read_.status = row_.status;
    });
    showClosure(row_.blType);
}

// ---------------------------------------------------------------------------
// Activation, rights, settings, tabs, closing

bool frmBHPH_Edit::readOnly() const { return lmbas::SecurityOn != 0 && lmbas::CurrentUser.InHouse != 1; }

// Runs on every activation, including the return from modal screens: the caption is rebuilt from
// baseCaption_ so suffixes never pile up, and Break Even is read again (default on).
void frmBHPH_Edit::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Skip([this] { lmbas::Chk_ShutOffTips(this); });
    const bool hideCost = lmbas::SecurityOn != 0 && lmbas::CurrentUser.HideCost == 1;
    // The history page's checks and days-late categories.
    lm::Skip([this] { tabHistory->RestoreSettings(); });
    if (!hideCost)
        tabPost->chkBreak->setChecked(setting(QStringLiteral("Break Even"), QStringLiteral("1")) == QLatin1String("1"));

    lmbas::CallerForm = kFormName;
    QString caption = baseCaption_;
    lm::Skip([&] {
        caption += QStringLiteral("  (") + info()->txtDlrName->text() + u')';
    });
    // A read-only user can neither edit notes or closure dates nor post payments.
    if (readOnly()) {
        caption += QStringLiteral("   [READ ONLY]");
        lmbas::Lock_Controls(this);
        txtMemo->setEnabled(false);
        SSDateCombo1->setEnabled(false);
        for (QWidget* w : {static_cast<QWidget*>(tabPost->dteRcvd), static_cast<QWidget*>(tabPost->txtAmtRcvd),
                           static_cast<QWidget*>(tabPost->Command1), static_cast<QWidget*>(tabPost->dbgPost)})
            w->setEnabled(false);
    }
    // HideCost users always have Break Even off and locked, overriding the setting restored above.
    if (hideCost) {
        tabPost->chkBreak->setChecked(false);
        tabPost->chkBreak->setEnabled(false);
    }
    setWindowTitle(caption);
}

// Each write is wrapped separately, so one failure does not stop the others.
void frmBHPH_Edit::Save_Settings()
{
    lm::ProcScope scope(kModule, "Save_Settings");
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    lm::Skip([&] { tabHistory->SaveSettings(); });
    lm::Skip([&] {
        lm::SaveSetting(lmbas::AppName, kSection, QStringLiteral("Break Even"), flag(tabPost->chkBreak->isChecked()));
    });
    lm::Skip([&] {
        // Group boxes are found by object name; a missing one writes nothing.
        if (auto* g = tabPost->findChild<QWidget*>(QStringLiteral("groupDue")))
            lm::SaveSetting(lmbas::AppName, kSection, QStringLiteral("Group0 Width"), QString::number(g->width() * 15));
    });
    lm::Skip([&] {
        if (auto* g = tabPost->findChild<QWidget*>(QStringLiteral("groupApply")))
            lm::SaveSetting(lmbas::AppName, kSection, QStringLiteral("Group1 Width"), QString::number(g->width() * 15));
    });
}

void frmBHPH_Edit::tabChanged(int tab)
{
    // Switching back to General fires this handler again with General, which sets shownTab_ and
    // the focus.
    if ((tab == Adjustments || tab == PostPayments) && lmbas::SecurityOn != 0 && lmbas::CurrentUser.HideCost == 1) {
        lm::Beep();
        lmbas::No_AccessMsg();
        SSIndexTab1->setCurrentIndex(General);
        return;
    }
    shownTab_ = tab;
    if (tab == General)
        txtMemo->setFocus();
    else if (tab == PostPayments)
        Update_Account(-1);
}

void frmBHPH_Edit::cmdHelp_Click()
{
    // The clamp turns -1 (no current tab) into the first help entry.
    const int tab = std::clamp(SSIndexTab1->currentIndex(), 0, 3);
    lm::ShowHelp(int(help::InHouseAccountPages[tab]));
}

bool frmBHPH_Edit::queryUnload(lm::UnloadMode)
{
    // When the program closes, the shared form may have gone first; it is
    // not loaded again only to write this account.
    if (core::SharedForm()) {
        // A closed account's date is checked before anything is written, and
        // taken when it was typed but the box not yet left.
        bool dateMoved = false;
        // Read-only users skip the date check, and a failed check keeps the dialog open.
        if (row_.blType != accounts::NotClosed && !readOnly()) {
            if (!SSDateCombo1->checkDate())
                return false;
            const QDate typed = SSDateCombo1->dateValue().toDate();
            if (typed.isValid() && typed != row_.blDate) {
                row_.blDate = typed;
                dateMoved = true;
            }
        }
        const accounts::EditsSaved saved = saveEdits();
        // Changed elsewhere or paid in full keeps the dialog open so the user sees the values just
        // taken.
        if (saved == accounts::EditsSaved::ChangedElsewhere || saved == accounts::EditsSaved::PaidInFull)
            return false;
        // A deleted account has nothing left to write, and no row is made again.
        if (saved == accounts::EditsSaved::Saved) {
            // The stock's date is moved before the figures and the status are rebuilt; the status
            // comes last because it follows from the figures.
            if (dateMoved)
                info()->Change_StkDate(row_.blStk, row_.blDate);
            // The figures and the status that follows from them are worked out
            // afresh from the payments, whatever this screen read.
            info()->Save_AccountData(QString::number(deal_));
            saveStatus();
        }
    }
    Save_Settings();
    return true;
}

void frmBHPH_Edit::formUnload()
{
    lm::Skip([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}

void frmBHPH_Edit::reject() { lm::Unload(this); }

bool frmBHPH_Edit::event(QEvent* e)
{
    // Activation also comes back from the screens this one opens modal.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

bool frmBHPH_Edit::eventFilter(QObject* watched, QEvent* e)
{
    // The press is still passed on to the base class.
    if (e->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (watched == labBuyer)
            mnuBuyer->popup(at);
        else if (watched == labCoBuyer)
            mnuCoBuyer->popup(at);
    }
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Write-off and repossession

void frmBHPH_Edit::SSDBOptSet1_Click(int value)
{
    lm::ProcScope scope(kModule, "SSDBOptSet1_Click");
    if (readOnly()) {
        showClosure(row_.blType);
        lmbas::No_AccessMsg();
        return;
    }
    // The closure is changed from the one stored, not from one another
    // workstation has replaced since.
    if (!closureAsRead())
        return;
    const int previous = row_.blType;
    // Clicking the current type only re-shows it.
    if (value == previous) {
        showClosure(previous);
        return;
    }
    frmInfo* shared = info();
    bool done = false;
    // Another workstation's payment may have paid the account off since
    // this screen worked out its figures: the stored payments decide.
    if (value > 0 && paidInFullAsStored()) {
        refusePaidInFull(previous);
        done = true;
    }
    if (!done && value == accounts::Repossess) {
        // The box starts with ten spaces and takes at most kStockLength characters.
        const QString typed = lm::InputBox(
            QStringLiteral("When indicating a repossession the system will add the vehicle back into your inventory.")
                + QStringLiteral("\r\r") + QStringLiteral("Enter the new Stock# for the repossessed vehicle?"),
            QStringLiteral("Repossession"), QString(10, u' '), inventory::kStockLength);
        const accounts::RepoAnswer answer = accounts::ReadRepoAnswer(typed);
        switch (answer.kind) {
        // Cancel clears the closure instead of keeping the previous one.
        case accounts::RepoAnswer::Cancelled:
            row_.blType = accounts::NotClosed;
            row_.blDate = QDate();
            break;
        case accounts::RepoAnswer::Blank:
            lm::Beep();
            [[fallthrough]];
        // A blank answer beeps first; both mark the account repossessed today with no vehicle
        // added.
        case accounts::RepoAnswer::NoVehicle:
            row_.blType = accounts::Repossess;
            row_.blDate = lm::Today();
            break;
        case accounts::RepoAnswer::Stock: {
            accounts::RepoVehicle r;
            r.company = shared->companyValue();
            r.oldStock = labStk->text();
            r.newStock = answer.stock;
            r.asOf = lm::Today();
            r.buyerId = row_.buyer1;
            r.buyerName = labBuyer->text();
            accounts::RepoResult result = accounts::RepoResult::NotAdded;
            lm::Trap([&] { result = accounts::RepossessIntoStock(shared->mainDb(), shared->sysDb(), row_, r); });
            // The shared inventory list is refreshed before the notice.
            if (result == accounts::RepoResult::Added) {
                lm::Skip([&] { shared->Data12->Refresh(); });
                lm::MsgBox(labYear->text() + u' ' + labMake->text() + u' ' + labModel->text()
                               + QStringLiteral(" was added to your inventory as stock# ") + answer.stock
                               + QStringLiteral("!"),
                           lm::vbInformation, QStringLiteral("Vehicle Added"));
            } else if (result == accounts::RepoResult::PaidInFull) {
                // Paid off while the stock number was asked for.
                refusePaidInFull(previous);
            } else if (result == accounts::RepoResult::InUse) {
                // A stock# in use still marks the account repossessed today, but adds no vehicle.
                lm::MsgBox(QStringLiteral("This stock# is already in use!  Please enter a different stock#."),
                           lm::vbExclamation, QStringLiteral("Note"));
                row_.blType = accounts::Repossess;
                row_.blDate = lm::Today();
            } else {
                // Nothing was written: the account stays as it was.
                lm::MsgBox(QStringLiteral("Unable to add vehicle to inventory!"), lm::vbExclamation,
                           QStringLiteral("Error"));
                showClosure(previous);
                return;
            }
            break;
        }
        }
        done = true;
    }
    // Leaving a repossession, whether to N/A or to a write-off, takes the vehicle back out of
    // inventory after confirmation.
    if (!done && previous == accounts::Repossess) {
        if (lm::MsgBox(QStringLiteral("This action will remove the repossessed vehicle from inventory!"),
                       lm::vbExclamation + lm::vbOKCancel, QStringLiteral("Undo Repossession"))
            != lm::vbOK) {
            showClosure(previous);
            return;
        }
        accounts::AccountRow updated = row_;
        updated.blType = value;
        updated.blDate = value > 0 ? lm::Today() : QDate();
        const QString stock = row_.blStk.trimmed();
        bool undone = false;
        bool paidOff = false;
        qlonglong keptFor = 0;
        // UndoRepossession returns false when the account was paid off; an error leaves both flags
        // false and the old closure is shown.
        lm::Trap([&] {
            paidOff = !accounts::UndoRepossession(shared->mainDb(), shared->sysDb(), shared->companyValue(), updated,
                                                  &keptFor);
            undone = !paidOff;
        });
        if (paidOff) {
            // Paid off while the question was up: the vehicle stays.
            refusePaidInFull(previous);
            Update_Account(-1);
            return;
        }
        if (!undone) {
            showClosure(previous);
            return;
        }
        lm::Skip([&] { shared->Data12->Refresh(); });
        // row_ takes the new closure only after a successful undo.
        row_ = updated;
        // A non-zero keptFor means the vehicle stayed in stock, and the user is told.
        if (keptFor != 0)
            accounts::TellRepossessedVehicleKept(stock, keptFor);
        done = true;
    }
    if (!done) {
        // A plain change: write-off or repossession is dated today, N/A clears the date.
        row_.blType = value;
        row_.blDate = value > 0 ? lm::Today() : QDate();
    }
    // Only a clean save goes on; the other outcomes were dealt with inside saveEdits.
    if (saveEdits() != accounts::EditsSaved::Saved)
        return;
    Update_Account(-1);
    // The status is saved after the figures, since it depends on the new closure.
    saveStatus();
}

void frmBHPH_Edit::SSDateCombo1_CloseUp()
{
    // Ignored while the screen fills itself and for read-only users.
    if (showing_ || readOnly())
        return;
    // An account that is not closed takes no date: a typed one is beeped away and cleared.
    if (row_.blType == accounts::NotClosed) {
        if (!SSDateCombo1->isBlank()) {
            lm::Beep();
            SSDateCombo1->setDate(QDate());
        }
        return;
    }
    const QVariant typed = SSDateCombo1->dateValue();
    const QDate date = typed.toDate();
    // An invalid or unchanged date writes nothing.
    if (!date.isValid() || date == row_.blDate)
        return;
    row_.blDate = date;
    // The stock date follows only a clean save.
    if (saveEdits() == accounts::EditsSaved::Saved)
        info()->Change_StkDate(row_.blStk, date);
}

// ---------------------------------------------------------------------------
// Notes and buyer records

void frmBHPH_Edit::mnuPaste_Click()
{
    QTextCursor c = txtMemo->textCursor();
    const int start = c.selectionStart();
    const int length = c.selectionEnd() - start;
    // The selection is replaced through PasteDate with the calendar's date; the text change also
    // updates row_.memo.
    txtMemo->setPlainText(accounts::PasteDate(txtMemo->toPlainText(), start, length, SSMonth1->selectedDate()));
    txtMemo->moveCursor(QTextCursor::End);
    txtMemo->setFocus();
}

void frmBHPH_Edit::mnuAgree_Click(accounts::Agreement kind)
{
    // Built from the stored note (row_.memo), the buyer's field passed as first, today's date and
    // the date picked on the calendar.
    const QString first = info()->ExtractCustomerInfo(row_.buyer1, 1);
    txtMemo->setPlainText(
        shownNotes(accounts::AgreementNote(row_.memo, first, lm::Today(), kind, SSMonth1->selectedDate())));
    // Brings the Notes sub-tab forward so the added text is seen.
    SSIndexTab2->setCurrentIndex(0);
    txtMemo->setFocus();
    txtMemo->moveCursor(QTextCursor::End);
}

void frmBHPH_Edit::EditBuyer(int slot)
{
    // Customers are the System Data screen's records: editing one here needs
    // that right in full.
    if (lmbas::SecurityOn != 0 && lmbas::CurrentUser.SystemData != 1) {
        lmbas::No_AccessMsg();
        return;
    }
    const QLabel* name = slot == 1 ? labBuyer : labCoBuyer;
    // An empty buyer slot beeps and opens nothing.
    if (name->text().trimmed().isEmpty()) {
        lm::Beep();
        return;
    }
    // The customer comes from the deal, not from the account row.
    const QString id = info()->GetDealBuyer(QString::number(deal_), slot);
    records::frmE_Cust::EditRecord(qlonglong(lm::Val(id)), QStringLiteral("Edit Customer Record"));
    // Re-reads the labels so the edited customer's details show.
    Get_AccountInfo();
}
