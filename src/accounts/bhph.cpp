/*
 * Lists a company's in-house accounts, narrowed by a search frame, beside the payment history of
 * the selected account. It opens the deal editor, account editor or credit application on that
 * account, deletes its in-house data, recalculates stored figures and prints reports. Data1 feeds
 * the accounts grid and Data3 the history; each move of Data1 reloads the history. Form_Activate
 * runs on each show and after each modal editor closes. It restores the saved splitter, filters
 * and sort, fetches the list once, then selects the last deal again. Save_Settings writes those
 * values back before another form opens and on unload. quiet_ stops the drop-downs from refetching
 * while the code itself sets them.
 */
#include "accounts/bhph.h"

#include "accounts/bhph_edit1.h"
#include "accounts/credit.h"
#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/listscreen.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/amort_print.h"
#include "deals/dealedit.h"
#include "inventory/invent_rules.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/currency.h"
#include "platform/db/recordset.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "records/margin.h"
#include "records/reports.h"
#include "core/searchbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

// Used as the object name, as lmbas::CallerForm, and as the form name in the IN/OUT usage log
// entries.
const QString kFormName = QStringLiteral("frmBHPH");
// Module name that every ProcScope pairs with its procedure name.
const char kModule[] = "BHPH.FRM";

// Settings group that holds the splitter, "Deals Show", "Deal Types", "Last Deal Number" and
// "Sorting".
const core::ListSettings kSettings{QStringLiteral("BHPH")};

using core::Look;
// Accounts grid columns: caption, source field, display look and width. The Stock# column also
// takes inventory::kWidestStock.
constexpr core::ListColumn kDealColumns[] = {
    {"Account#", "Deal_Number", Look::Text, 9},   {"Account Status", "Account Status", Look::Text, 17},
    {"Customer", "Buyer_LName", Look::Text, 18},  {"Del Date", "DeliveryDate", Look::Date, 11},
    {"Stock#", "Stock#", Look::Text, 9, inventory::kWidestStock}, {"Payment", "Payment", Look::Currency, 11},
    {"In-House Lienholder", "Name", Look::Text, 26},
};
// Columns of the payment history grid fed by Data3.
constexpr core::ListColumn kPmtColumns[] = {
    {"Pmt#", "Pmt#", Look::Text, 5},
    {"Due Date", "Due Date", Look::Date, 11},
    {"Received", "Received", Look::Date, 11},
    {"Collected", "Total Amount", Look::Currency, 11},
};
// The status column shows the drop-down's names for the stored numbers.
constexpr int kStatusColumn = 1;

} // namespace

// Builds and wires the widgets, then points both data controls at the main database. The list
// stays unfilled until the first show runs Form_Activate.
frmBHPH::frmBHPH()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("In-House Accounts"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Data1 drives the accounts list, and Data3 the payments of its current account.
    LM_NEW(Data1, this);
    LM_NEW(Data3, this);

    lm::AddElements(frame, 0, 0, this);
    QGroupBox* search = frame(0);
    search->setTitle(QStringLiteral("Search Criteria"));
    LM_NEW(txtDeal, search)->setToolTip(QStringLiteral("Enter an account# to recall a specific account."));
    LM_NEW(txtName, search)->setToolTip(QStringLiteral("Enter the first letters of the customer's last name."));
    LM_NEW(txtSStock, search)->setToolTip(QStringLiteral("Enter the first characters of the stock#."));
    // The name and stock boxes are tied to their DealInfo columns.
    core::CapSearchBox(txtName, QStringLiteral("DealInfo"), QStringLiteral("Buyer_LName"));
    core::CapSearchBox(txtSStock, QStringLiteral("DealInfo"), QStringLiteral("Stock#"));
    LM_NEW(Combo1, search)->addItems(accounts::AccountStatusCaptions());
    Combo1->setToolTip(QStringLiteral("Used to choose which accounts appear in the list below."));
    LM_NEW(Combo2, search)->addItems(accounts::DealTypeCaptions());
    Combo2->setToolTip(QStringLiteral("Used to choose which deals appear in the list below."));
    LM_NEW(Command1, QStringLiteral("&Reset"), search)->setAutoDefault(false);
    Command1->setToolTip(QStringLiteral("Clears the search criteria and resets the accounts list."));
    lm::Grid(search, {{"Account#", "Customer Last Name", "Stock#", "Account Status", "Deal Types", nullptr},
                      {txtDeal, txtName, txtSStock, Combo1, Combo2, Command1}});

    // The four account states; the list's status column shows their names.
    LM_NEW(dbdStat, this);
    // Each status name is stored with its index as item data. The hidden drop-down then serves
    // only as the status column's map from stored numbers to names.
    const QStringList states = accounts::StatusNames();
    for (int i = 0; i < states.size(); ++i)
        dbdStat->addItem(states.at(i), i);
    dbdStat->hide();

    LM_NEW(dbgDeals, this);
    dbgDeals->setToolTip(QStringLiteral("Click on the column headers to sort list."));
    // kStatusColumn and dbdStat make column 1 show names instead of numbers.
    core::SetUpListGrid(dbgDeals, Data1, kDealColumns, kStatusColumn, dbdStat);
    dbgDeals->setMinimumSize(640, 260);

    LM_NEW(panHist, this);
    LM_NEW(dbgPmts, panHist);
    core::SetUpListGrid(dbgPmts, Data3, kPmtColumns);
    lm::VBox(panHist, {{dbgPmts, 1}});
    panHist->setMinimumWidth(330);

    LM_NEW(chkSplitter, QStringLiteral("Splitter Visible"), this)
        ->setToolTip(QStringLiteral("Check this box to display the grid splitter."));
    LM_NEW(labCount, this);
    labCount->setFrameShape(QFrame::Panel);
    labCount->setFrameShadow(QFrame::Sunken);
    labCount->setMinimumWidth(50);
    labCount->setMaximumWidth(90);
    labCount->setAlignment(Qt::AlignCenter);
    auto* countCaption = new QLabel(QStringLiteral("Record Count"), this);
    // Hidden until a refresh of all accounts reports its progress through it.
    LM_NEW(ProgressBar1, this)->setVisible(false);
    ProgressBar1->setRange(0, 100);

    core::AddListButtons(this, {{&cmdDeal, "cmdDeal", "&View Deal", "Opens the deal of the selected account."},
                                {&cmdAccount, "cmdAccount", "&Account Details", "Displays the details of the selected account."},
                                {&SSCommand4, "SSCommand4", "&Credit", "Displays the credit application of the selected customer."},
                                {&SSCommand3, "SSCommand3", "&Delete Account", "Deletes the in-house information of the selected deal."},
                                {&SSCommand5, "SSCommand5", "&Refresh Accounts", "Recalculates the stored figures of every account."},
                                {&SSCommand2, "SSCommand2", "&Print", "Displays a menu of reports that can be printed from this screen."},
                                {&cmdHelp, "cmdHelp", "&Help", "Displays help for this screen."},
                                {&cmdDone, "cmdDone", "Do&ne", "Exit the In-House Accounts screen."}});
    buildMenu();

    lm::VBox(this, {search,
                    lm::HBox(nullptr, {countCaption, labCount, {ProgressBar1, 1}, chkSplitter}),
                    lm::HBox(nullptr, {{dbgDeals, 3}, {panHist, 1}}),
                    lm::ButtonRow({cmdDeal, cmdAccount, SSCommand4, SSCommand3, SSCommand5, SSCommand2, cmdHelp, cmdDone},
                                  lm::Align::Right)});
    resize(1000, 600);

    // The five search fields are chained in tab order, and Enter walks the same order. The two
    // drop-downs accept no typing.
    const QList<QWidget*> order{txtDeal, txtName, txtSStock, Combo1, Combo2};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(lm::EnterOrder::inOrder(order).whenNone(txtDeal))
        .keys({Combo1, Combo2}, lm::KeyRule::NoTyping);

    // Changes the code makes while quiet_ is set, in Form_Activate and Reset, are skipped so the
    // list is fetched once afterwards.
    for (QComboBox* c : {Combo1, Combo2})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            // Without this check, restoring two drop-downs would fetch the list twice before the
            // real fetch.
            if (!quiet_)
                Fetch_Deals();
        });
    // The list follows every keystroke.
    for (QLineEdit* box : {txtDeal, txtName, txtSStock})
        connect(box, &QLineEdit::textEdited, this, [this] { Fetch_Deals(); });
    // The Reset button.
    connect(Command1, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(chkSplitter, &QCheckBox::toggled, this, [this](bool on) {
        // The account, its status and the customer stay in view while the rest scroll.
        dbgDeals->setSplit(on ? core::kListSplit : 0);
    });
    // Record_Sort changes Data1's record source, whose order Fetch_Deals then reads back, so later
    // refetches keep this sort.
    connect(dbgDeals->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { HeadClick(c); });
    // A double-click does what Account Details does.
    connect(dbgDeals, &QAbstractItemView::doubleClicked, this, [this] { cmdAccount->click(); });
    // Every change of current row reloads the payment history.
    connect(Data1, &lm::DataControl::Reposition, this, [this] { showHistory(); });
    connect(cmdDeal, &QPushButton::clicked, this, [this] { cmdDeal_Click(); });
    connect(cmdAccount, &QPushButton::clicked, this, [this] { cmdAccount_Click(); });
    connect(SSCommand3, &QPushButton::clicked, this, [this] { SSCommand3_Click(); });
    connect(SSCommand4, &QPushButton::clicked, this, [this] { SSCommand4_Click(); });
    connect(SSCommand5, &QPushButton::clicked, this, [this] { SSCommand5_Click(); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(help::InHouseAccounts); }); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this, lm::UnloadMode::User); });

    // Errors inside the trapped steps below are attributed to Form_Load.
    lm::ProcScope scope(kModule, "Form_Load");
    // Kept in its own trapped step, so a failure naming the database does not stop the usage log
    // below.
    lm::Trap([this] {
        Data1->setDatabaseName(lmbas::MainDBPath);
        Data3->setDatabaseName(lmbas::MainDBPath);
    });
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
}

frmBHPH::~frmBHPH() = default;

// Report items go into two submenus picked by r.submenu: 0 for All Accounts and 1 for Customer
// Reports. Each action is named from r.name, so menuItem and HideMissingReports can find it again.
void frmBHPH::buildMenu()
{
    LM_NEW(mnuPrint, this);
    QMenu* subs[] = {lm::Named(mnuPrint->addMenu(QStringLiteral("&All Accounts")), "mnuAll"),
                     lm::Named(mnuPrint->addMenu(QStringLiteral("C&ustomer Reports")), "mnuCustomer")};
    for (const accounts::ReportItem& r : accounts::ReportItems()) {
        QAction* a = lm::Named(subs[r.submenu]->addAction(QString::fromUtf8(r.item)), r.name);
        const QString file = QString::fromLatin1(r.file), caption = QString::fromLatin1(r.caption);
        // The amortization schedule has its own handler. Every other report captures its file and
        // caption by value for RequestPrint.
        if (file == QLatin1String(accounts::kAmortFile))
            connect(a, &QAction::triggered, this, [this] { mnuAmort_Click(); });
        else
            connect(a, &QAction::triggered, this, [this, file, caption] { RequestPrint(file, caption); });
    }
    mnuPrint->addSeparator();
    connect(lm::Named(mnuPrint->addAction(QStringLiteral("Re&fresh Accounts")), "mnuRefresh"), &QAction::triggered, this,
            [this] { mnuRefresh_Click(); });
    mnuPrint->addSeparator();
    connect(lm::Named(mnuPrint->addAction(QStringLiteral("&Sales Reports")), "mnuSales"), &QAction::triggered, this,
            [this] { mnuSales_Click(); });
}

// Looks up a print-menu action by the object name buildMenu gave it.
QAction* frmBHPH::menuItem(const QString& name) const { return core::MenuItem(mnuPrint, name); }

// ---------------------------------------------------------------------------
// The list

accounts::BHPHSearch frmBHPH::criteria() const
{
    // Snapshot of the search frame that AccountsQuery turns into filters.
    accounts::BHPHSearch s;
    s.Combo1 = Combo1->currentIndex();
    s.Combo2 = Combo2->currentIndex();
    s.txtDeal = txtDeal->text();
    s.txtName = txtName->text();
    s.txtSStock = txtSStock->text();
    return s;
}

// Rebuilds Data1's query from the company, the search fields and a sort, then refreshes and
// updates the record count. Failures are reported through Trap.
void frmBHPH::Fetch_Deals()
{
    lm::ProcScope scope(kModule, "Fetch_Deals");
    lm::Trap([this] {
        // A header click sorts the list in place; the kept sort takes over on activation.
        const QString source = Data1->RecordSource();
        // A non-empty record source carries the current order, such as one set by a header click,
        // so that order is kept. After Form_Activate clears the source, the saved "Sorting" or the
        // default is used. Either way the sort passes CheckedBHPHSort.
        const QString sorting = accounts::CheckedBHPHSort(source.isEmpty() ? kSettings.get("Sorting", accounts::kDefaultBHPHSorting)
                                                                           : lmbas::Sort_Order(source));
        const accounts::BHPHListQuery q
            = accounts::AccountsQuery(lm::Form<frmInfo>()->companyValue(), criteria(), sorting);
        Data1->setRecordSource(q.sql, q.params);
        Data1->Refresh();
        labCount->setText(QString::number(RowCount()));
    });
}

// Counts the records in Data1, or 0 while it has no recordset yet.
int frmBHPH::RowCount() const
{
    lm::Recordset* rs = Data1->recordset();
    return rs ? rs->RecordCount() : 0;
}

// Reads the account number as a number and formats it back to trimmed text. Returns empty when
// there is no recordset or no current row.
QString frmBHPH::CurrentDeal() const
{
    lm::Recordset* rs = Data1->recordset();
    if (!rs || !rs->hasCurrentRow())
        return QString();
    return lm::Str(rs->value(QStringLiteral("Deal_Number")).toDouble()).trimmed();
}

// True whenever no row is current, not only when the list has no rows.
bool frmBHPH::listEmpty() const { return CurrentDeal().isEmpty(); }

// Confirms the selected account still exists in DealInfo for this company, and passes Fetch_Deals
// to ListRowHere. An empty result tells the caller to stop.
QString frmBHPH::dealHere()
{
    const QString deal = CurrentDeal();
    if (deal.isEmpty())
        return deal;
    // Found again by its company and its number.
    if (!core::ListRowHere(QStringLiteral("Select Count(*) From [DealInfo] Where [Co_Link] = ? And [Deal_Number] = ?"),
                           {lm::Form<frmInfo>()->companyValue(), lm::Val(deal)}, [this] { Fetch_Deals(); }))
        return QString();
    return deal;
}

// True unless SecurityOn is -1, in which case the user's InHouse flag must be 1. It decides the
// caption and whether Delete is allowed.
bool frmBHPH::mayChange() const { return lmbas::SecurityOn != -1 || lmbas::CurrentUser.InHouse == 1; }

// Moves Data1 to the row whose Deal_Number equals the numeric value of deal.
void frmBHPH::findDeal(const QString& deal) { core::FindListRow(Data1, QStringLiteral("Deal_Number"), lm::Val(deal)); }

// Reloads Data3 with the current account's payments and titles the panel with their count, using 0
// when there is no recordset. The two steps are skipped separately, so a failed query still leaves
// a caption.
void frmBHPH::showHistory()
{
    lm::ProcScope scope(kModule, "Data1_Reposition");
    const QString deal = CurrentDeal();
    lm::Skip([&] {
        const accounts::BHPHListQuery q = accounts::HistoryQuery(int(lm::Val(deal)));
        Data3->setRecordSource(q.sql, q.params);
        Data3->Refresh();
    });
    lm::Skip([&] {
        lm::Recordset* rs = Data3->recordset();
        panHist->setTitle(accounts::HistoryCaption(rs ? rs->RecordCount() : 0, deal));
    });
}

// "Last Deal Number" is written only while a row is current, and "Sorting" only when the source
// has an order. An empty list or an unsorted source therefore keeps the old values.
void frmBHPH::Save_Settings()
{
    lm::ProcScope scope(kModule, "Save_Settings");
    // Each value on its own: one that cannot be read leaves its key as it was.
    lm::Skip([this] { kSettings.keepSplitter(chkSplitter); });
    lm::Skip([this] { kSettings.save("Deals Show", QString::number(Combo1->currentIndex())); });
    lm::Skip([this] {
        const QString deal = CurrentDeal();
        if (!deal.isEmpty())
            kSettings.save("Last Deal Number", deal);
    });
    lm::Skip([this] {
        const QString order = lmbas::Sort_Order(Data1->RecordSource());
        if (!order.isEmpty())
            kSettings.save("Sorting", order);
    });
    lm::Skip([this] { kSettings.save("Deal Types", QString::number(Combo2->currentIndex())); });
}

// Each show, including the first, runs the activation that fills the list.
void frmBHPH::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

// After a modal editor closes, the list is activated again so it reflects changes made there, but
// only while this form is still loaded.
void frmBHPH::afterModal()
{
    if (lm::IsLoaded(this))
        Form_Activate();
}

// The saved last deal is read before anything here can change it. It becomes lmbas::CurrentDealNum
// and is selected again once the list is fetched.
void frmBHPH::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Skip([this] { lmbas::Chk_ShutOffTips(this); });
    const QString last = kSettings.last("Last Deal Number");
    lm::Skip([&] { lmbas::CurrentDealNum = int(lm::Val(last)); });
    lmbas::CallerForm = kFormName;
    lm::Skip([this] { setWindowTitle(core::ListCaption(QStringLiteral("In-House Accounts"), mayChange())); });
    {
        // The rollback restores quiet_ at the end of the block, even if a step throws.
        QScopedValueRollback<bool> quiet(quiet_, true);
        lm::Skip([this] { kSettings.showSplitter(chkSplitter, dbgDeals); });
        // The saved "Deals Show" index is restored within the drop-down's item count, with 0 as
        // the default.
        lm::Skip([this] { Combo1->setCurrentIndex(kSettings.index("Deals Show", QStringLiteral("0"), Combo1->count(), 0)); });
        lm::Skip([this] {
            Combo2->setCurrentIndex(
                kSettings.index("Deal Types", QStringLiteral("2"), Combo2->count(), accounts::kAllDealTypes));
        });
    }
    // The kept sort, not the list's last one, orders the list on activation.
    lm::Skip([this] { Data1->setRecordSource(QString()); });
    // The one fetch of the activation, after all filters are set.
    Fetch_Deals();
    lm::Skip([&] { findDeal(last); });
}

// Clears every criterion and sets the drop-downs to their first status and to all deal types. It
// fetches once and leaves the record source, and so the current sort, in place.
void frmBHPH::cmdReset_Click()
{
    {
        QScopedValueRollback<bool> quiet(quiet_, true);
        for (QLineEdit* box : {txtDeal, txtName, txtSStock})
            box->clear();
        Combo1->setCurrentIndex(0);
        Combo2->setCurrentIndex(accounts::kAllDealTypes);
    }
    Fetch_Deals();
    txtDeal->setFocus();
}

// Sorts Data1 by the clicked column of the accounts grid.
void frmBHPH::HeadClick(int column)
{
    lmbas::Record_Sort(dbgDeals, column, Data1, 0);
}

// ---------------------------------------------------------------------------
// Commands

// The deal editor and the account editor open the same way on the selected deal.
template <class Editor>
void frmBHPH::openOnDeal()
{
    // Beeps on an empty selection, then checks the account is still stored. The editor is set to
    // the deal under an hourglass that ends before the modal editor shows. Settings are saved
    // first so the reactivation in afterModal restores them.
    if (listEmpty()) {
        lm::Beep();
        return;
    }
    const QString deal = dealHere();
    if (deal.isEmpty())
        return;
    {
        lm::Hourglass busy;
        Save_Settings();
        lm::Form<Editor>()->Set_CurrentDeal(deal);
    }
    lm::ShowModal<Editor>();
    afterModal();
}

void frmBHPH::cmdDeal_Click()
{
    // Without deal access the command stops here.
    lm::ProcScope scope(kModule, "cmdDeal_Click");
    // The deal editor opens read-only for a read-only user; a user with no
    // access to deals is refused as the main menu refuses them.
    if (!lmbas::Chk_Access(lmbas::CurrentUser.DealRecords))
        return;
    openOnDeal<frmDeals>();
}

void frmBHPH::cmdAccount_Click()
{
    lm::ProcScope scope(kModule, "cmdAccount_Click");
    openOnDeal<frmBHPH_Edit>();
}

void frmBHPH::SSCommand4_Click()
{
    lm::ProcScope scope(kModule, "SSCommand4_Click");
    if (listEmpty()) {
        lm::Beep();
        return;
    }
    if (dealHere().isEmpty())
        return;
    lm::Recordset* rs = Data1->recordset();
    frmCredit::OpenFrom(lm::Str(rs->value(QStringLiteral("Buyer_ID")).toDouble()),
                        lm::Str(rs->value(QStringLiteral("CoBuyer_ID")).toDouble()), [this] { Save_Settings(); },
                        lmbas::Go_BHPHToCredit);
}

void frmBHPH::SSCommand3_Click()
{
    lm::ProcScope scope(kModule, "SSCommand3_Click");
    if (!core::ChangeAllowed(mayChange(), listEmpty()))
        return;
    if (dealHere().isEmpty())
        return;
    lm::Beep();
    if (lm::MsgBox(accounts::DeleteAccountWarning(), lm::vbYesNo | lm::vbExclamation,
                   QStringLiteral("Delete In-House Account"))
        != lm::vbYes)
        return;
    lm::Hourglass busy;
    const QString deal = CurrentDeal();
    lmbas::Delete_Account(deal);
    Fetch_Deals();
    // Selects the same deal again, if the refreshed list still holds it.
    findDeal(deal);
    // The transaction is sent last, and a failure there is skipped without undoing the delete.
    lm::Skip([] { lmbas::Transaction_Snd(); });
}

// Asks first, showing the last refresh and today. Only a refresh that returns true is recorded as
// today's, and the list is refetched either way.
void frmBHPH::SSCommand5_Click()
{
    frmInfo* info = lm::Form<frmInfo>();
    if (lm::MsgBox(accounts::RefreshQuestion(info->LastBHPHRefresh(), lm::Today()), lm::vbYesNo | lm::vbInformation,
                   QStringLiteral("Refresh Accounts"))
        != lm::vbYes)
        return;
    // A refresh given up is no refresh of today.
    if (info->Save_AllAccountData(true, ProgressBar1))
        info->SaveBHPHRefresh();
    Fetch_Deals();
}

// The same recalculation as Refresh Accounts, but with no question and no recorded date.
void frmBHPH::mnuRefresh_Click()
{
    lm::Form<frmInfo>()->Save_AllAccountData(true, ProgressBar1);
    Fetch_Deals();
}

// The reports screen opens on its second tab (index 1) after this form unloads.
void frmBHPH::mnuSales_Click()
{
    lmbas::ReportsTab = 1;
    lm::Unload(this);
    lm::ShowModal<frmReports>();
}

// Every print item except the amortization schedule is hidden when its report file is missing.
void frmBHPH::HideMissingReports()
{
    for (const accounts::ReportItem& r : accounts::ReportItems()) {
        if (QLatin1String(r.file) != QLatin1String(accounts::kAmortFile))
            core::HideWhenMissing(menuItem(QString::fromLatin1(r.name)), QString::fromLatin1(r.file));
    }
}

// Missing reports are hidden again before each popup at the cursor.
void frmBHPH::SSCommand2_Click()
{
    HideMissingReports();
    mnuPrint->popup(QCursor::pos());
}

// With rows present, the selected account must still exist. An empty list passes this check and
// then raises "No current record." inside the trap. TempPath is set before that check, and
// CurrentDealNum and the settings just before the hand-over.
void frmBHPH::RequestPrint(const QString& file, const QString& caption)
{
    lm::ProcScope scope(kModule, "RequestPrint");
    if (!listEmpty() && dealHere().isEmpty())
        return;
    lm::Trap([&] {
        lmbas::TempPath = lmbas::GetFilePath(QStringLiteral("\\") + file);
        const QString deal = CurrentDeal();
        if (deal.isEmpty())
            lm::Raise(3021, QStringLiteral("No current record."));
        lmbas::CurrentDealNum = int(lm::Val(deal));
        Save_Settings();
        PrintHandOver(file, caption);
    });
}

// Settings are saved even when nothing is selected, and then "No current record." is reported.
// Lease, payment and delivery date are read, skipping failures. The first ten characters of the
// date, yyyy-MM-dd, become MM/dd/yyyy, and an unparseable date gives an empty string.
// FinancedForSchedule decides whether the schedule prints.
void frmBHPH::mnuAmort_Click()
{
    lm::ProcScope scope(kModule, "mnuAmort_Click");
    Save_Settings();
    lm::Recordset* rs = Data1->recordset();
    if (!rs || !rs->hasCurrentRow()) {
        lm::Trap([] { lm::Raise(3021, QStringLiteral("No current record.")); });
        return;
    }
    const QString deal = dealHere();
    if (deal.isEmpty())
        return;
    double lease = 0, payment = 0;
    QString delivered;
    lm::Skip([&] {
        lease = rs->value(QStringLiteral("Lease")).toDouble();
        payment = rs->value(QStringLiteral("Payment")).toDouble();
        const QDate d = QDate::fromString(rs->value(QStringLiteral("DeliveryDate")).toString().left(10), Qt::ISODate);
        delivered = d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    });
    if (!deals::FinancedForSchedule(lease, payment))
        return;
    deals::PrintDealSchedule(deal, delivered);
}

// Hands the amortization print to PrintAmortSchedule.
void frmBHPH::Print_Amort()
{
    PrintAmortSchedule();
}

// Saves settings and always lets the form close.
bool frmBHPH::queryUnload(lm::UnloadMode)
{
    Save_Settings();
    return true;
}

// Writes the OUT entry that pairs with the IN entry logged by the constructor.
void frmBHPH::formUnload()
{
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}
