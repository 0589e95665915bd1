#include "deals/search.h"

#include "core/contextids.h"
#include "core/handovers.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/listscreen.h"
#include "core/lmbas_helpers.h"
#include "deals/amort_print.h"
#include "deals/dealedit.h"
#include "deals/deal_status.h"
#include "inventory/invent_rules.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/boundwidgets.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/gridsplit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "records/listgrid.h"
#include "records/margin.h"
#include "records/reports.h"
#include "core/searchbox.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QToolButton>

namespace {

const char kModule[] = "SEARCH.FRM";
const QString kFormName = QStringLiteral("frmSearch");
const QString kSection = QStringLiteral("Deals");

// Grid columns: caption and the list column each shows.
struct Column {
    const char* caption;
    const char* field;
};
const Column kColumns[] = {
    {"Status", "Pending"}, {"Deal #", "Deal_Number"}, {"Customer", "Last/CoName"},
    {"Stock#", "StkNum"},  {"Year", "Year"},          {"Make", "Make"},
    {"Model", "Model"},    {"DeliveryDate", "DeliveryDate"}, {"W/S Batch ID#", "Long1"},
};

QString dateText(const QVariant& stored)
{
    const QDate d = QDate::fromString(stored.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QString numberText(const QVariant& v)
{
    return v.isNull() ? QString() : lm::Str(v.toDouble()).trimmed();
}

} // namespace

frmSearch::frmSearch()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Deal Records"));
    // The print dialog's quote and recap print the deal this browser stands on.
    ProvideCurrentRows(this, [this](CurrentRows& rows) {
        const QString deal = CurrentDeal();
        if (!deal.isEmpty())
            rows.browserDeal = deal;
    });
    LM_NEW(labHeader,
           QStringLiteral("Enter your search criteria below and click the 'Search' button for a list of matching deals."), this);

    LM_NEW(Frame1, QStringLiteral("Search Criteria"), this);
    LM_NEW(Combo1, Frame1)->addItems(deals::DealsShowCaptions());
    Combo1->setToolTip(QStringLiteral("Used to choose what type of deals that will appear in the list below."));
    LM_NEW(txtDeal, Frame1)->setToolTip(QStringLiteral("Enter a Deal# to recall a specific record."));
    LM_NEW(txtBatch, Frame1)->setToolTip(QStringLiteral("Enter a wholesale batch ID# to display all the deals for a specific batch."));
    LM_NEW(txtName, Frame1);
    LM_NEW(txtFirst, Frame1);
    LM_NEW(txtCity, Frame1);
    LM_NEW(txtState, Frame1);
    LM_NEW(txtSStock, Frame1);
    LM_NEW(txtSYear, Frame1);
    LM_NEW(txtSMake, Frame1);
    LM_NEW(txtSModel, Frame1);
    LM_NEW(txtSVin, Frame1);
    const struct {
        QLineEdit* box;
        const char* table;
        const char* field;
    } searched[] = {{txtName, "Customers", "Last/CoName"}, {txtFirst, "Customers", "FirstName"},
                    {txtCity, "Customers", "City"},        {txtState, "Customers", "State"},
                    {txtSStock, "Inventory", "StkNum"},    {txtSYear, "Inventory", "Year"},
                    {txtSMake, "Inventory", "Make"},       {txtSModel, "Inventory", "Model"},
                    {txtSVin, "Inventory", "VIN"}};
    for (const auto& [box, table, field] : searched)
        core::CapSearchBox(box, QLatin1String(table), QLatin1String(field));
    LM_NEW(dteFrom, Frame1);
    LM_NEW(dteTo, Frame1);
    LM_NEW(cmdFromCal, Frame1)->setText(QStringLiteral("..."));
    LM_NEW(cmdToCal, Frame1)->setText(QStringLiteral("..."));
    auto dateRow = [](lm::BoundDateEdit* box, QToolButton* cal) { return lm::HBox(nullptr, {{box, 1}, cal}); };
    lm::Grid(Frame1, {{"Deal Status", Combo1, "Deal#", txtDeal, "Batch ID#", txtBatch},
                      {"Last / Company Name", txtName, "First Name", txtFirst, "City", txtCity},
                      {"State", txtState, "Stock#", txtSStock, "Year", txtSYear},
                      {"Make", txtSMake, "Model", txtSModel, "V.I.N.#", txtSVin},
                      {"Date From", dateRow(dteFrom, cmdFromCal), "Date To", dateRow(dteTo, cmdToCal)}});

    LM_NEW(chkSplitter, QStringLiteral("Splitter Visible"), this)
        ->setToolTip(QStringLiteral("Check this box to display the grid splitter."));
    LM_NEW(labGrid, QStringLiteral("Matching Deals"), this);
    QStringList captions;
    for (const Column& c : kColumns)
        captions << QLatin1String(c.caption);
    dbgDeals = lm::Named(records::ListGrid(this, captions), "dbgDeals");
    dbgDeals->setToolTip(QStringLiteral("Click on the column headers to sort list."));
    // The stock number's column shows the longest one the field holds, as the inventory list does.
    const int stockColumn = int(captions.indexOf(QStringLiteral("Stock#")));
    dbgDeals->setColumnWidth(stockColumn, std::max(dbgDeals->columnWidth(stockColumn),
                                                   dbgDeals->fontMetrics().horizontalAdvance(
                                                       QLatin1String(inventory::kWidestStock))
                                                       + 12));

    core::AddListButtons(this, {{&SSCommand3, "SSCommand3", "&Search", "Conducts search based on defined crteria below."},
                                {&cmdReset, "cmdReset", "&Reset", "Clears search criteria and resets the deals list."},
                                {&cmdAdd, "cmdAdd", "&Add New", "Adds a new deal record."},
                                {&cmdEdit, "cmdEdit", "&Edit", "Edit the current record."},
                                {&cmdDelete, "cmdDelete", "&Delete", "Deletes the current record."},
                                {&SSCommand1, "SSCommand1", "&Print", "Displays a menu of forms /reports that can be printed from this screen."},
                                {&SSCommand2, "SSCommand2", "&Credit", "Displays the Credit Info for selected customer."},
                                {&cmdHelp, "cmdHelp", "Help", "Display help for this screen."},
                                {&cmdCancel, "cmdCancel", "&Done", "Exit the Deal Records screen."}});

    LM_NEW(mnuPrint, this);
    QObject::connect(lm::Named(mnuPrint->addAction(QStringLiteral("&Amortization")), "mnuAmort"), &QAction::triggered, this,
                     [this] { mnuAmort_Click(); });
    QObject::connect(lm::Named(mnuPrint->addAction(QStringLiteral("&Deal Recap")), "mnuRecap"), &QAction::triggered, this,
                     [this] { mnuRecap_Click(); });
    QObject::connect(lm::Named(mnuPrint->addAction(QStringLiteral("&Quote")), "mnuQuote"), &QAction::triggered, this,
                     [this] { mnuQuote_Click(); });
    mnuPrint->addSeparator();
    QObject::connect(lm::Named(mnuPrint->addAction(QStringLiteral("&Sales Reports")), "mnuReports"), &QAction::triggered,
                     this, [this] { mnuReports_Click(); });

    lm::VBox(this, {labHeader, Frame1, lm::HBox(nullptr, {{labGrid, 1}, chkSplitter}), {dbgDeals, 1},
                    lm::ButtonRow({SSCommand3, cmdReset, cmdAdd, cmdEdit, cmdDelete, SSCommand1, SSCommand2, cmdHelp, cmdCancel},
                                  lm::Align::Right)});
    resize(980, 640);

    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(lm::EnterOrder::inOrder({Combo1, txtDeal, txtBatch, txtName, txtFirst, txtCity, txtState, txtSStock,
                                             txtSYear, txtSMake, txtSModel, txtSVin, dteFrom, dteTo})
                        .stayAtLast()
                        .whenNone(txtName));

    connect(SSCommand3, &QPushButton::clicked, this, [this] { Fetch_Deals(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
        if (!quiet_)
            Fetch_Deals();
    });
    for (QLineEdit* box : {txtDeal, txtBatch})
        connect(box, &QLineEdit::textEdited, this, [this, box] { numberTyped(box); });
    connect(cmdFromCal, &QToolButton::clicked, this, [this] { showCalendar(dteFrom); });
    connect(cmdToCal, &QToolButton::clicked, this, [this] { showCalendar(dteTo); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(dbgDeals, &QTableWidget::cellDoubleClicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(3160); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        lmbas::ReturnCode = 0;
        lm::Unload(this);
    });
    connect(chkSplitter, &QCheckBox::toggled, this, [this] { applySplitter(); });
    connect(dbgDeals->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { HeadClick(column); });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    sorting_ = deals::CheckedDealSort(setting("Sorting", deals::kDefaultDealSorting));
}

QString frmSearch::setting(const char* key, const QString& def) const
{
    return lm::GetSetting(lmbas::AppName, kSection, QLatin1String(key), def);
}

bool frmSearch::mayChange() const
{
    return !(lmbas::SecurityOn == -1 && lmbas::CurrentUser.DealRecords != 1);
}

void frmSearch::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmSearch::afterModal()
{
    Form_Activate();
}

void frmSearch::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Skip([this] { lmbas::Chk_ShutOffTips(this); });
    QString last = setting("Last Deal Number", QStringLiteral("0"));
    if (last.trimmed().isEmpty())
        last = QStringLiteral("0");
    lm::Skip([&] { lmbas::CurrentDealNum = int(lm::Val(last)); });
    lmbas::CallerForm = kFormName;
    lm::Skip([this] { setWindowTitle(core::ListCaption(QStringLiteral("Deal Records"), mayChange())); });
    lm::Skip([this] { chkSplitter->setChecked(lm::Val(setting("Splitter Visible", QStringLiteral("1"))) != 0); });
    lm::Skip([this] {
        QScopedValueRollback<bool> quiet(quiet_, true);
        const int show = int(lm::Val(setting("Deals Show", QStringLiteral("0"))));
        Combo1->setCurrentIndex(show >= 0 && show < Combo1->count() ? show : 0);
    });
    lm::Trap([this] { Fetch_Deals(); });
    if (!rows_.isEmpty() && !FindDeal(last))
        dbgDeals->setCurrentCell(0, 0);
}

deals::DealSearch frmSearch::criteria() const
{
    deals::DealSearch s;
    s.Combo1 = Combo1->currentIndex();
    s.txtDeal = txtDeal->text();
    s.txtBatch = txtBatch->text();
    s.txtName = txtName->text();
    s.txtFirst = txtFirst->text();
    s.txtCity = txtCity->text();
    s.txtState = txtState->text();
    s.txtSStock = txtSStock->text();
    s.txtSYear = txtSYear->text();
    s.txtSMake = txtSMake->text();
    s.txtSModel = txtSModel->text();
    s.txtSVin = txtSVin->text();
    const QVariant from = dteFrom->dateValue(), to = dteTo->dateValue();
    s.dteFrom = from.toDate();
    s.dteTo = to.toDate();
    return s;
}

void frmSearch::Fetch_Deals()
{
    lm::ProcScope scope(kModule, "Fetch_Deals");
    lm::Trap([this] {
        const deals::DealListQuery q = deals::DealsQuery(lm::Form<frmInfo>()->companyValue(), criteria(), sorting_);
        const lm::QueryResult r = lm::Database::open(lmbas::MainDBPath)->query(q.sql, q.params);
        const QString current = CurrentDeal();
        rows_.clear();
        dbgDeals->setRowCount(int(r.rows.size()));
        for (size_t i = 0; i < r.rows.size(); ++i) {
            auto v = [&](const char* field) { return r.value(i, QLatin1String(field)); };
            Row row;
            row.pending = v("Pending").toInt();
            row.deal = numberText(v("Deal_Number"));
            row.batch = numberText(v("Long1"));
            row.stock = v("StkNum").toString();
            row.trade1 = v("Stock#T1").toString();
            row.trade2 = v("Stock#T2").toString();
            row.deliveryDate = dateText(v("DeliveryDate"));
            row.buyer = numberText(v("Buyer_ID"));
            row.coBuyer = numberText(v("CoBuyer_ID"));
            row.lease = numberText(v("Lease"));
            row.payment = v("Payment").toString();
            const QString texts[] = {deals::StatusText(row.pending), row.deal, v("Last/CoName").toString(),
                                     row.stock, numberText(v("Year")), v("Make").toString(), v("Model").toString(),
                                     row.deliveryDate, row.batch};
            for (int c = 0; c < 9; ++c)
                dbgDeals->setItem(int(i), c, new QTableWidgetItem(texts[c]));
            rows_.push_back(row);
        }
        labGrid->setText(deals::MatchingCaption(int(rows_.size())));
        if (!rows_.isEmpty() && !FindDeal(current))
            dbgDeals->setCurrentCell(0, 0);
    });
}

const frmSearch::Row* frmSearch::currentRow() const
{
    const int row = dbgDeals->currentRow();
    return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

QString frmSearch::CurrentDeal() const
{
    const Row* r = currentRow();
    return r ? r->deal : QString();
}

bool frmSearch::FindDeal(const QString& dealNumber)
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].deal == dealNumber.trimmed()) {
            dbgDeals->setCurrentCell(i, dbgDeals->currentColumn() < 0 ? 0 : dbgDeals->currentColumn());
            return true;
        }
    return false;
}

void frmSearch::Save_Settings()
{
    // Each value on its own: one that cannot be read leaves its key as it was.
    lm::Skip([this] {
        if (const Row* r = currentRow())
            lm::SaveSetting(lmbas::AppName, kSection, QStringLiteral("Last Deal Number"), r->deal);
    });
    lm::Skip([this] {
        lm::SaveSetting(lmbas::AppName, kSection, QStringLiteral("Splitter Visible"),
                        chkSplitter->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    lm::Skip([this] {
        lm::SaveSetting(lmbas::AppName, kSection, QStringLiteral("Deals Show"), QString::number(Combo1->currentIndex()));
    });
    lm::Skip([this] { lm::SaveSetting(lmbas::AppName, kSection, QStringLiteral("Sorting"), sorting_); });
}

void frmSearch::HeadClick(int column)
{
    if (column < 0 || column >= int(std::size(kColumns)))
        return;
    sorting_ = deals::ColumnSort(QLatin1String(kColumns[column].field), sorting_);
    Fetch_Deals();
}

void frmSearch::applySplitter()
{
    // The splitter keeps the first three columns in view while the rest scroll.
    if (!split_)
        split_ = new lm::GridSplit(dbgDeals);
    split_->setColumns(chkSplitter->isChecked() ? 3 : 0);
}

void frmSearch::numberTyped(QLineEdit* box)
{
    if (box->text().isEmpty())
        return;
    QLineEdit* other = box == txtDeal ? txtBatch : txtDeal;
    for (QLineEdit* b : {other, txtSStock, txtSMake, txtSModel, txtSYear, txtSVin, txtName, txtFirst, txtCity, txtState})
        b->clear();
    dteFrom->setDate(QDate());
    dteTo->setDate(QDate());
    // A number searches every status.
    if (Combo1->currentIndex() != deals::kAllDeals)
        Combo1->setCurrentIndex(deals::kAllDeals);
    else
        Fetch_Deals();
}

void frmSearch::showCalendar(lm::BoundDateEdit* box)
{
    auto* cal = new QCalendarWidget(this);
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    const QDate shown = box->dateValue().toDate();
    cal->setSelectedDate(shown.isValid() ? shown : lm::Today());
    connect(cal, &QCalendarWidget::clicked, this, [this, box, cal](const QDate& d) {
        cal->close();
        PickDate(box, d);
    });
    cal->move(box->mapToGlobal(QPoint(0, box->height())));
    cal->show();
}

void frmSearch::PickDate(lm::BoundDateEdit* box, const QDate& date)
{
    box->setDate(date);
    txtDeal->clear();
    txtBatch->clear();
    Fetch_Deals();
}

void frmSearch::cmdReset_Click()
{
    for (QLineEdit* b : {txtDeal, txtBatch, txtSStock, txtSMake, txtSModel, txtSYear, txtSVin, txtName, txtFirst, txtCity, txtState})
        b->clear();
    dteFrom->setDate(QDate());
    dteTo->setDate(QDate());
    Fetch_Deals();
    txtName->setFocus();
}

void frmSearch::openEditor(const QString& dealNumber)
{
    {
        lm::Hourglass busy;
        Save_Settings();
        lm::Form<frmDeals>()->Set_CurrentDeal(dealNumber);
    }
    lm::ShowModal<frmDeals>();
    if (lm::IsLoaded(this))
        afterModal();
}

const frmSearch::Row* frmSearch::dealHere()
{
    const Row* r = currentRow();
    if (!r)
        return nullptr;
    // Found again by its company and its number.
    if (!core::ListRowHere(QStringLiteral("Select Count(*) From [DealInfo] Where [Co_Link] = ? And [Deal_Number] = ?"),
                           {lm::Form<frmInfo>()->companyValue(), lm::Val(r->deal)}, [this] { Fetch_Deals(); }))
        return nullptr;
    return currentRow();
}

void frmSearch::cmdEdit_Click()
{
    if (rows_.isEmpty()) {
        lm::Beep();
        return;
    }
    if (!dealHere())
        return;
    openEditor(CurrentDeal());
}

void frmSearch::SSCommand2_Click()
{
    lm::ProcScope scope(kModule, "SSCommand2_Click");
    if (!currentRow()) {
        lm::Beep();
        return;
    }
    const Row* r = dealHere();
    if (!r)
        return;
    shell::OpenCreditApplication(r->buyer, r->coBuyer, [this] { Save_Settings(); }, lmbas::Go_DealsToCredit);
}

void frmSearch::cmdAdd_Click()
{
    lm::ProcScope scope(kModule, "cmdAdd_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    QString number;
    {
        lm::Hourglass busy;
        if (Combo1->currentIndex() == 1 || Combo1->currentIndex() == 2)
            Combo1->setCurrentIndex(0);
        if (rows_.isEmpty())
            cmdReset_Click();
        number = lm::Form<frmInfo>()->NewDeal(deals::kPending).trimmed();
        lmbas::CurrentDealNum = int(lm::Val(number));
        Fetch_Deals();
        FindDeal(number);
    }
    if (number.isEmpty())
        return;
    {
        lm::Hourglass busy;
        Save_Settings();
        // The editor returns to the new deal even when the criteria do not list it.
        lm::SaveSetting(lmbas::AppName, kSection, QStringLiteral("Last Deal Number"), number);
        lm::Form<frmDeals>()->Set_CurrentDeal(number);
    }
    lm::ShowModal<frmDeals>();
    if (lm::IsLoaded(this))
        afterModal();
}

void frmSearch::cmdDelete_Click()
{
    lm::ProcScope scope(kModule, "cmdDelete_Click");
    if (!core::ChangeAllowed(mayChange(), !currentRow()))
        return;
    const Row* r = dealHere();
    if (!r)
        return;
    if (r->pending == deals::kDelivered) {
        lm::MsgBox(QStringLiteral("You cannot delete a delivered deal!  However, if the deal has no trade-ins or the "
                                  "trade-ins have not been delivered, you can change the deal back to pending (on the "
                                  "'Misc' tab of the 'Deal Editor' screen) and then in turn delete it."),
                   lm::vbInformation | lm::vbOKOnly, QStringLiteral("Note"));
        return;
    }
    lm::Beep();
    if (lm::MsgBox(QStringLiteral("Delete this record?  Are you sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Delete Record"))
        != lm::vbYes)
        return;
    lm::Hourglass busy;
    const QString deal = r->deal;
    lm::Trap([&] {
        frmInfo* info = lm::Form<frmInfo>();
        deals::DeleteDealWithTrades(info->mainDb(), info->sysDb(), info->companyValue(), deal);
    });
    lm::Skip([] {
        frmInfo* info = lm::Form<frmInfo>();
        for (lm::DataControl* d : {info->Data6, info->Data7, info->Data11, info->Data12})
            if (d->recordset())
                d->Refresh();
    });
    Fetch_Deals();
    lm::Skip([] { lmbas::Transaction_Snd(); });
}

void frmSearch::SSCommand1_Click()
{
    if (rows_.isEmpty()) {
        lm::Beep();
        return;
    }
    if (!lmbas::Chk_Access(lmbas::CurrentUser.Reports))
        return;
    Save_Settings();
    mnuPrint->popup(SSCommand1->mapToGlobal(QPoint(0, SSCommand1->height())));
}

void frmSearch::mnuQuote_Click()
{
    const Row* r = dealHere();
    if (!r)
        return;
    const bool lease = lm::Val(r->lease) != 0;
    Save_Settings();
    PrintHandOver(lease ? QStringLiteral("quote1.rep") : QStringLiteral("quote.rep"),
                  lease ? QStringLiteral("Lease Quote") : QStringLiteral("Finance Quote"));
}

void frmSearch::mnuRecap_Click()
{
    if (!dealHere())
        return;
    lmbas::TempPath = lmbas::GetFilePath(QStringLiteral("\\recap.rep"));
    if (!lmbas::FileExists(lmbas::TempPath)) {
        lm::MsgBox(deals::RecapOrderMessage(lm::Form<frmInfo>()->labDist->text()), lm::vbInformation,
                   QStringLiteral("Deal Recap"));
        return;
    }
    Save_Settings();
    PrintHandOver(QStringLiteral("recap.rep"), QStringLiteral("Deal Recap"));
}

void frmSearch::mnuAmort_Click()
{
    lm::ProcScope scope(kModule, "mnuAmort_Click");
    const Row* r = dealHere();
    if (!r)
        return;
    if (!deals::FinancedForSchedule(lm::Val(r->lease), lm::Val(r->payment)))
        return;
    Save_Settings();
    const QString deal = r->deal, delivered = r->deliveryDate;
    deals::PrintDealSchedule(deal, delivered);
}

void frmSearch::mnuReports_Click()
{
    lmbas::ReportsTab = 1;
    lm::Unload(this);
    lm::ShowModal<frmReports>();
}

bool frmSearch::queryUnload(lm::UnloadMode)
{
    Save_Settings();
    return true;
}

void frmSearch::formUnload()
{
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}

void frmSearch::reject()
{
    lm::Unload(this);
}
