#include "deals/dealedit.h"
#include "core/activecompany.h"

#include "core/contextids.h"
#include "core/info.h"
#include "deals/deal_links.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/system_attached.h"
#include "records/billing.h"
#include "deals/deal_pnote.h"
#include "deals/deal_status.h"
#include "deals/dealrecord.h"
#include "deals/quote.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/database.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/dberror.h"
#include "platform/db/dbsave.h"
#include "platform/db/ownercheck.h"
#include "platform/db/refusalwords.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/launcher.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "platform/trappedevents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>

namespace {

const QString kFormName = QStringLiteral("frmDeals");
const QString kDealSection = QStringLiteral("DealInfo");

QString flagSetting(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

QString dataFile(const QString& name) { return QDir(lmbas::DataPath).filePath(name); }

} // namespace

frmDeals::frmDeals()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Deal Editor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(Data1, this);
    LM_NEW(Data2, this);
    LM_NEW(Data3, this);
    LM_NEW(Data5, this);
    LM_NEW(Data6, this);
    LM_NEW(Data7, this);
    LM_NEW(Data8, this);
    for (int i = 0; i < deals::kVendorSlots; ++i)
        Data4.adopt(i, new lm::DataControl(this));

    buildHeader();
    LM_NEW(tabDeal, this);
    buildBuyers(lm::AddPage(tabDeal, QStringLiteral("tabBuyers"), QStringLiteral("&Buyers")));
    buildVehicles(lm::AddPage(tabDeal, QStringLiteral("tabVehicles"), QStringLiteral("&Vehicles")));
    buildVendors(lm::AddPage(tabDeal, QStringLiteral("tabVendors"), QStringLiteral("V&endors")));
    buildFinance(lm::AddPage(tabDeal, QStringLiteral("tabFinanceTab"), QStringLiteral("&Finance")));
    buildPickUps(lm::AddPage(tabDeal, QStringLiteral("tabPickUps"), QStringLiteral("&Pick-Ups")));
    buildSalesReps(lm::AddPage(tabDeal, QStringLiteral("tabSalesReps"), QStringLiteral("&Sales Reps")));
    buildMisc(lm::AddPage(tabDeal, QStringLiteral("tabMisc"), QStringLiteral("&Misc")));
    buildHidden();
    lm::HBox(this, {panSide, lm::VBox(nullptr, {panMain, {tabDeal, 1}})});
    resize(1000, 560);

    bindFields();
    setTabPositions();
    connectEvents();
    installEntryRules();

    lm::ProcScope scope("DEALS.FRM", "Form_Load");
    lm::Skip([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] {
        // The fee captions are kept for every deal in the General row.
        Data8->setDatabaseName(lmbas::SysDBPath);
        Data8->setRecordSource(QStringLiteral("Select * From [General]"));
        Data8->Refresh();
        if (!Data8->hasCurrentRow())
            return;
        for (int i = 0; i < deals::kBoundFeeCaptions; ++i) {
            const QVariant v = Data8->recordset()->value(QStringLiteral("Label%1").arg(i + 1));
            if (!v.isNull())
                lab(deals::kFirstFeeCaption + i)->setText(v.toString());
        }
    });
}

frmDeals::~frmDeals() = default;

void frmDeals::connectEvents()
{
    connect(cmddone(0), &QPushButton::clicked, this, [this] { cmddone_Click(0); });
    connect(cmddone(1), &QPushButton::clicked, this, [this] { cmddone_Click(1); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(cmdRates(0), &QPushButton::clicked, this, [this] { cmdRates_Click(0); });
    connect(cmdRates(1), &QPushButton::clicked, this, [this] { cmdRates_Click(1); });
    connect(tabDeal, &QTabWidget::currentChanged, this, [this](int) { tabDeal_Click(currentTab_); });
    connect(cboStatus, &QComboBox::activated, this, [this] { cboStatus_Click(); });
    connect(cboRecourse, &QComboBox::activated, this, [this] { cboRecourse_Click(); });
    connect(cboRetWhsl, &QComboBox::activated, this, [this] { cboRetWhsl_Click(); });
    for (int i = 0; i < deals::kVendorSlots; ++i) {
        connect(dbcVendors(i), &QComboBox::activated, this, [this, i] { dbcVendors_Click(i); });
        connect(optVendor(i), &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                tabVend->setCurrentIndex(i);
        });
        dbcVendors(i)->installEventFilter(this);
    }
    connect(Command1(0), &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1(1), &QPushButton::clicked, this, [this] { Command1_Click(1); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(labPend, &lm::BoundLabel::Change, this, [this] { statusShown(); });
    connect(labStk, &lm::BoundLabel::Change, this, [this] { showVehicleSlot(0, labStk->text()); });
    for (int i = 1; i <= 2; ++i)
        connect(labStkTrade(i), &lm::BoundLabel::Change, this, [this, i] { showVehicleSlot(i, labStkTrade(i)->text()); });
    connect(Data1, &lm::DataControl::Validate, this, [this](int, bool* save) {
        // A read-only deal is never written, not even the figures worked
        // out again on loading.
        if (Locked)
            *save = false;
        // The activity date and the buyer's name go into the same write.
        if (*save)
            lm::Skip([this] { stampRow(); });
    });
    cboStatus->installEventFilter(this);
    labLName->installEventFilter(this);
    for (QLabel* caption : lab.controls())
        caption->installEventFilter(this);
    connectPeople();
    connectVendors();
    buildMenus();
    connectFinance();
    connectCommissions();
    connectNotes();
}

void frmDeals::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
    // The editor opens on the shown page's first control, never on OK.
    lm::Skip([this] { Focus_Set(); });
}

void frmDeals::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Form_Activate();
}

bool frmDeals::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
        keyReleased();
    else if (e->type() == QEvent::FocusOut && watched == cboStatus)
        cboStatus_LostFocus();
    else if (e->type() == QEvent::FocusOut && watched == txtLEV)
        LevFocus = 0;
    else if (e->type() == QEvent::FocusIn) {
        const int slot = dbcVendors.indexOf(watched);
        if (slot >= 0)
            optVendor(slot)->setChecked(true);
        if (watched == txtLEV)
            LevFocus = 1;
        // With the split set, the second rep's gross share follows the first's.
        if (watched == txtGross(1) && chkSplit->isChecked())
            QMetaObject::invokeMethod(cboRep(2), [this] { cboRep(2)->setFocus(); }, Qt::QueuedConnection);
    } else if (e->type() == QEvent::Enter && watched == labLName)
        labLName->setToolTip(labLName->text());
    return QDialog::eventFilter(watched, e);
}

void frmDeals::keyReleased()
{
    if (loading_)
        return;
    if (tabDeal->currentIndex() == deals::PageFinance)
        GetPayment();
    else if (tabDeal->currentIndex() == deals::PageSalesReps)
        GetComm();
}

void frmDeals::Form_Activate()
{
    if (activating_)
        return;
    activating_ = true;
    lm::ProcScope scope("DEALS.FRM", "Form_Activate");
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
    ListOpen = false;
    InStockOnly = false;
    lmbas::CallerForm = kFormName;
    lm::Trap([this] {
        setWindowTitle(QStringLiteral("Deal Editor") + QStringLiteral("  (")
                       + lm::Form<frmInfo>()->txtDlrName->text() + QStringLiteral(")"));
    });
    if (deals::LockedAtActivation(lmbas::SecurityOn != 0, lmbas::CurrentUser.DealRecords))
        LockIt();
    LevFocus = 0;
    lm::Trap([this] {
        chkTaxExclude->setChecked(lm::GetSetting(lmbas::AppName, kDealSection, QStringLiteral("Exclude Taxes"),
                                                 QStringLiteral("0")) != QLatin1String("0"));
        chkTaxPmt->setChecked(lm::GetSetting(lmbas::AppName, kDealSection, QStringLiteral("Tax On Payments"),
                                             QStringLiteral("0")) != QLatin1String("0"));
        chkDetails->setChecked(lm::GetSetting(lmbas::AppName, kDealSection, QStringLiteral("Details"),
                                              QStringLiteral("1")) != QLatin1String("0"));
        coverDetails();
    });
    showPageButtons();
    activating_ = false;
}

void frmDeals::tabDeal_Click(int previousTab)
{
    lm::ProcScope scope("DEALS.FRM", "tabDeal_Click");
    const int tab = tabDeal->currentIndex();
    if (tab == deals::PageSalesReps && lmbas::SecurityOn != 0 && lmbas::CurrentUser.HideCost == 1) {
        // Costs and profits are hidden from this user: stay where we were.
        const QSignalBlocker block(tabDeal);
        tabDeal->setCurrentIndex(previousTab);
        lm::Skip([] { lmbas::No_AccessMsg(); });
        return;
    }
    currentTab_ = tab;
    if (loading_)
        return;
    // The page writes the deal: refused, the box told is the page shown.
    if (tab == deals::PageSalesReps && !ChecksPass())
        return;
    if (tab == deals::PageSalesReps) {
        const lm::Hourglass busy;
        lm::Skip([this] { GetPayment(); });
        lm::Skip([this] { SaveDeal(); });
        lm::Skip([this] { refreshProfits(); });
        lm::Skip([this] { GetComm(); });
        lm::Skip([this] { cboRep(0)->setFocus(); });
    }
    lm::Skip([this] { Focus_Set(); });
    for (int i = 0; i < 3; ++i)
        lm::Skip([this, i] {
            if (lm::Val(labBID(i)->text()) == 0)
                dbcBuyers(i)->setEditText(QStringLiteral("NONE"));
        });
    showPageButtons();
}

void frmDeals::showPageButtons()
{
    const int tab = tabDeal->currentIndex();
    lm::Skip([&] {
        cmdRates(1)->setVisible(tab == deals::PageVendors && lmbas::FileExists(dataFile(QStringLiteral("warrates.pdf"))));
    });
    lm::Skip([&] {
        cmdRates(0)->setVisible(tab == deals::PageFinance && lmbas::FileExists(dataFile(QStringLiteral("aprrates.pdf"))));
    });
}

void frmDeals::Focus_Set()
{
    const QString name = deals::FirstControl(tabDeal->currentIndex(), tabFinance->currentIndex());
    if (QWidget* w = findChild<QWidget*>(name); w && w->isEnabled() && w->isVisibleTo(this))
        w->setFocus();
}

QString frmDeals::DefaultCaption(int index) { return deals::DefaultCaption(index); }

void frmDeals::Show_Reminder(int code)
{
    lm::Skip([&] {
        panREM->move(4560 / 15, 5400 / 15);
        const QString text = deals::ReminderText(code);
        if (!text.isEmpty())
            panRemind->setText(text);
        panREM->adjustSize();
        if (code == 1)
            panREM->move(width() / 2 - panREM->width() / 2, height() / 2 - panREM->height() / 2);
        panREM->raise();
        panREM->show();
        Timer1->start();
    });
}

void frmDeals::Timer1_Timer()
{
    lm::Skip([this] { panREM->hide(); });
    lm::Skip([this] {
        Timer1->stop();
        Timer1->setInterval(2000);
    });
}

void frmDeals::ChkBHPH()
{
    lm::ProcScope scope("DEALS.FRM", "ChkBHPH");
    ImgInHouse->hide();
    lm::Trap([this] { ImgInHouse->setVisible(lm::Form<frmInfo>()->IsBHPH(labDealNum->text()) != 0); });
}

void frmDeals::LockIt()
{
    lm::ProcScope scope("DEALS.FRM", "LockIt");
    Locked = true;
    setWindowTitle(windowTitle() + QStringLiteral("   [READ ONLY]"));
    lm::Trap([this] { lmbas::Lock_Controls(this); });
    QList<QWidget*> more = {tabFinance, cboStatus, cboRetWhsl, cboRecourse, dbgPmts, cmdAddDue, cmdDelPmt,
                            cmdAddEmp,  cmdMemo_Opts};
    for (auto* arr : {&cboRep})
        more += lm::Widgets(*arr);
    more += lm::Widgets(cmdBuyer);
    more += lm::Widgets(cmdV_Opts);
    more += lm::Widgets(cmdVend_Opts);
    more += lm::Widgets(Command1);
    for (QWidget* w : std::as_const(more))
        w->setEnabled(false);
}

void frmDeals::cmdHelp_Click()
{
    const long topic = deals::HelpTopic(tabDeal->currentIndex(), tabFinance->currentIndex());
    if (topic != 0)
        lm::Trap([topic] { ContextIDs::Help_Context(topic); });
}

void frmDeals::cmdRates_Click(int index)
{
    lm::Skip([index] {
        const QString path = dataFile(index == 0 ? QStringLiteral("aprrates.pdf") : QStringLiteral("warrates.pdf"));
        if (!lmbas::FileExists(path))
            return;
        // Opened by the desktop's viewer for PDF files, from the data folder's root.
        lm::launcher().start(QStringLiteral("xdg-open"), {path}, QDir(lmbas::DataPath).rootPath());
    });
}

bool frmDeals::ChecksPass()
{
    if (Locked)
        return true;
    // A write set off while a refusal is told (the message and the focus
    // going back to the box leave other boxes) is refused with it, untold.
    if (checking_)
        return false;
    const QScopedValueRollback<bool> checking(checking_, true);
    // A date box holding what is no date is told and put right before the
    // deal is written, rather than the whole write refused by the file.
    return lm::BoundDateEdit::EditsAcceptable(Data1) && lm::DatesAcceptable(this);
}

void frmDeals::cmddone_Click(int index)
{
    lm::ProcScope scope("DEALS.FRM", "cmddone_Click");
    // Miles Out left for this button is written by it: refused, the editor
    // stays showing the stored miles.
    if (!saveMiles())
        return;
    if (index == 0) {
        GetPayment();
        // A date box refused is told once, by the checks, before any save.
        if (!ChecksPass() || !closingSave(true))
            return;
        lm::Unload(this);
        return;
    }
    // Billing: a refusal has told the user; nothing else happens.
    if (!lmbas::Chk_Access(lmbas::CurrentUser.Billing))
        return;
    // Billing reads the deal from the file: it is worked out and kept first.
    // Not kept (refused, or the deal deleted elsewhere), Billing would show
    // another deal than this one: the editor stays.
    if (!Locked) {
        if (!ChecksPass())
            return;
        const lm::ClosingSave asked(true, [this] { return savedBefore(true); });
        GetPayment();
        if (!SaveDeal() || asked.failed())
            return;
    } else {
        learnDealGone();
        if (dealGone())
            lm::Trap([] { lm::throwDeletedElsewhere(); });
    }
    if (dealGone())
        return;
    const QString deal = labDealNum->text().trimmed();
    lm::Trap([] { lm::Form<frmBilling>()->GetData(); });
    lm::Trap([&deal] { lm::Form<frmBilling>()->ShowDeal(int(lm::Val(deal))); });
    lmbas::SwitchToBilling();
}

void frmDeals::showStored(std::initializer_list<lm::BoundControl*> boxes)
{
    if (!Data1->hasCurrentRow())
        return;
    for (lm::BoundControl* box : boxes)
        box->load(Data1->recordset()->value(box->DataField()));
}

frmDeals::SavePlan frmDeals::prepareSave()
{
    // Every pause comes before the write, so no file is held locked while
    // the program waits.
    SavePlan plan;
    lm::DB_Save(this, Data1, QStringLiteral("DealInfo"));
    plan.vehicle = Data3->hasCurrentRow() && Data3->anyChanged();
    if (plan.vehicle)
        lm::DB_Save(this, Data3, QStringLiteral("Inventory"));
    // The commission row follows the vehicle the deal sells.
    if (Data7->hasCurrentRow() && txtStk->text() != labStk->text())
        txtStk->setText(labStk->text());
    plan.commission = Data7->hasCurrentRow() && Data7->anyChanged();
    if (plan.commission)
        lm::DB_Save(this, Data7, QStringLiteral("Commissions"));
    stampRow();
    return plan;
}

void frmDeals::writeSave(const SavePlan& plan)
{
    lm::Database& main = *Data1->database();
    // The deal and its vehicle are checked before either is written, so
    // another workstation's change or deletion refuses the save whole.
    Data1->CheckRecord();
    if (plan.vehicle)
        Data3->CheckRecord();
    // A vehicle picked from the in-stock list goes on the deal only while it
    // is still in stock: another workstation may have sold it since.
    const QString stock = labStk->text().trimmed();
    if (!pickedInStock_.isEmpty() && stock == pickedInStock_ && labStk->DataChanged()
        && !deals::VehicleInStock(main, lm::Form<frmInfo>()->companyValue(), stock)) {
        pickedInStock_.clear();
        lm::throwDbError(lm::dbErrChangedElsewhere, deals::VehicleLeftStockText(stock));
    }
    Data1->UpdateRecord();
    storeNoteTotals(main);
    if (plan.vehicle)
        Data3->UpdateRecord();
    // Closing: the profits read the deal as just written, so the commission
    // row's net profit is the one the Sales Reps page shows for it; at the
    // program's end the helper that works them out may be gone already.
    if (closing_ && Data7->hasCurrentRow() && core::SharedForm()) {
        refreshProfits();
        GetComm();
        // The user's close that met an error there writes nothing of it.
        lm::ThrowIfClosingSaveFailed();
    }
    // A bound control edited after the plan was made (a figure the write itself worked out) goes too.
    if (plan.commission || (Data7->hasCurrentRow() && Data7->anyChanged()))
        deals::WriteChangedRow(main, QStringLiteral("sysdb"), *Data7, QStringLiteral("Commissions"),
                               {QStringLiteral("Co_ID"), QStringLiteral("Deal_ID")});
}

bool frmDeals::SaveDeal()
{
    lm::ProcScope scope("DEALS.FRM", "SaveDeal");
    saveRefused_ = false;
    // Deleted on another workstation: that was told once, and nothing is
    // left to write.
    if (dealGone()) {
        saveRefused_ = true;
        return false;
    }
    if (Data1->hasCurrentRow() && !ChecksPass())
        return false;
    bool refused = false;
    const bool saved = lm::Trap([&] {
        refused = false;
        if (!Data1->hasCurrentRow() || Locked)
            return;
        // What the user typed, not the figures the screen works out itself.
        const auto typedInto = [](lm::DataControl* d) {
            if (!d->hasCurrentRow())
                return false;
            for (lm::BoundControl* c : d->boundControls()) {
                const auto* box = dynamic_cast<const QLineEdit*>(c);
                if (box && c->DataChanged() && box->isModified())
                    return true;
            }
            return false;
        };
        const bool typed = typedInto(Data1) || typedInto(Data3) || typedInto(Data7);
        try {
            refusableDealWrite([&] {
                const SavePlan plan = prepareSave();
                // The deal, its vehicle and its commission row: written together or not at all.
                {
                    lm::Database& main = *Data1->database();
                    lmbas::SystemAttached attached(main, *Data7->database());
                    lm::Transaction t(main);
                    writeSave(plan);
                    t.commit();
                }
                // The commission row is read again from its own file, as stored.
                if (plan.commission)
                    Data7->Refresh();
            });
            if (typed)
                dealWritten_ = true;
        } catch (const lm::RuntimeError& e) {
            refused = lm::IsRefusedForOthers(e.number());
            throw;
        }
    });
    saveRefused_ = refused;
    // The kit goes on after telling a refusal: the deal was not saved.
    return saved && !refused;
}

void frmDeals::refusableDealWrite(const std::function<void()>& write)
{
    try {
        write();
    } catch (const lm::RuntimeError& e) {
        if (!lm::IsRefusedForOthers(e.number()))
            throw;
        // The write's transaction has ended: what the screen shows now is
        // read from the files.
        showStoredDeal();
        // Miles Out is written to the vehicle as its box is left, or by the
        // close before the deal; the deal is saved by its pages and by boxes
        // as they are left. Those writes stay.
        const QString saved = savedSoFar(true);
        if (!saved.isEmpty())
            lm::throwRefusalSaving(e, saved);
        throw;
    }
}

QString frmDeals::savedSoFar(bool milesToo)
{
    const QString saved = savedBefore(milesToo);
    milesWritten_ = dealWritten_ = false;
    return saved;
}

QString frmDeals::savedBefore(bool milesToo) const
{
    QStringList saved;
    if (milesToo && milesWritten_)
        saved << QStringLiteral("Miles Out was saved to the vehicle.");
    if (dealWritten_)
        saved << QStringLiteral("The changes saved with the deal before this stay saved.");
    return saved.join(u' ');
}

void frmDeals::showStoredDeal(bool notesToo)
{
    for (lm::DataControl* d : {Data1, Data3, Data7})
        lm::Skip([d] {
            if (d->recordset() && d->hasCurrentRow())
                d->ShowStored();
        });
    if (milesRead_ && txtMiles(0)->text().trimmed() != milesRead_->trimmed())
        showVehicleSlot(0, labStk->text());
    // The grid's rows and the totals of the stored entries, once the write
    // that met the refusal, a cell's perhaps, has ended.
    QMetaObject::invokeMethod(
        this,
        [this, notesToo] {
            if (notesToo)
                lm::Skip([this] {
                    if (Data6->recordset())
                        Data6->Refresh();
                });
            refreshNoteTotals();
        },
        Qt::QueuedConnection);
}

void frmDeals::storeNoteTotals(lm::Database& main)
{
    // The totals the boxes show are the program's, never the user's typing:
    // the deal row stores the sums of the entries as they are stored now,
    // which another workstation's entries may have changed since they were
    // shown.
    // The deal's own company: at the program's end the shared form may be gone.
    const QVariant company = Data1->recordset()->value(QStringLiteral("Co_Link"));
    const QString deal = labDealNum->text().trimmed();
    const double orig = deals::PNoteOrig(main, company, deal).toDouble();
    const double balance = deals::PNoteBal(main, company, deal).toDouble();
    main.execute(QStringLiteral("Update [DealInfo] Set [PNoteOrig] = ?, [PNoteBal] = ? Where [Co_Link] = ? And "
                                "[Deal_Number] = ? And (Coalesce([PNoteOrig], 0) <> ? Or Coalesce([PNoteBal], 0) <> ?)"),
                 {orig, balance, company, qlonglong(lm::Val(deal)), orig, balance});
    // The boxes were shown from the row as the deal's own write left it.
    if (core::SharedForm())
        refreshNoteTotals();
}

void frmDeals::stampRow()
{
    if (!Data1->hasCurrentRow())
        return;
    // Pointed at its file again for the next deal, the control opens the file
    // only when it re-reads; the row it leaves is still the one stamped.
    const lm::DatabasePtr db = Data1->database() ? Data1->database() : lm::Database::open(Data1->DatabaseName());
    const QString name = deals::BuyerLastName(*db, dbcBuyers(0)->BoundText());
    if (labLName->text() != name)
        labLName->setText(name);
    txtActivity->setDate(lm::Today());
}

bool frmDeals::closingSave(bool userAsked)
{
    // Asked for by the user, a save that fails keeps the editor with its
    // typing; the program closing it itself is not held.
    const lm::ClosingSave asked(userAsked, [this] { return savedBefore(true); });
    bool refused = false;
    lm::Trap([&] {
        refused = false;
        if (Locked)
            return;
        // Whichever way the editor is left, the payment stored is the one its
        // figures give. At the program's end the helpers it needs may be gone.
        if (Data1->hasCurrentRow() && core::SharedForm())
            GetPayment();
        if (asked.failed())
            return;
        if (Data1->hasCurrentRow() && Data1->anyChanged()) {
            const QScopedValueRollback<bool> closing(closing_, true);
            refused = !SaveDeal() && saveRefused_ && !dealGone();
        }
        // A deal deleted on another workstation took its commission row with it.
        if (!refused && !asked.failed() && !dealGone() && Data7->hasCurrentRow() && Data7->anyChanged())
            Data7->UpdateRecord();
    });
    return !refused && !asked.failed();
}

bool frmDeals::queryUnload(lm::UnloadMode mode)
{
    lm::ProcScope scope("DEALS.FRM", "Form_QueryUnload");
    // Closing for any reason writes what the deal shows. Refused by another
    // workstation's change, a close the user asked for stays on the deal as
    // stored, so the change can be made again; the next close goes through.
    // The program closing its screens never waits on one.
    const bool milesKept = saveMiles();
    const bool dealKept = closingSave(mode == lm::UnloadMode::User);
    if ((!milesKept || !dealKept) && mode == lm::UnloadMode::User)
        return false;
    lm::Trap([this] {
        lm::SaveSetting(lmbas::AppName, kDealSection, QStringLiteral("Exclude Taxes"), flagSetting(chkTaxExclude));
        lm::SaveSetting(lmbas::AppName, kDealSection, QStringLiteral("Tax On Payments"), flagSetting(chkTaxPmt));
        lm::SaveSetting(lmbas::AppName, kDealSection, QStringLiteral("Details"), flagSetting(chkDetails));
        lm::SaveSetting(lmbas::AppName, kDealSection, QStringLiteral("Conjunctive"), cboConjunctive->currentText());
    });
    return true;
}

void frmDeals::reject() { lm::Unload(this, lm::UnloadMode::User); }

bool frmDeals::dealGone() const { return dealGone_ || Data1->rowDeletedElsewhere(); }

void frmDeals::learnDealGone()
{
    if (dealGone() || !Data1->hasCurrentRow())
        return;
    lm::Skip([this] {
        try {
            lm::RequireOwner(*Data1->database(), QStringLiteral("DealInfo"),
                             {QStringLiteral("Co_Link"), QStringLiteral("Deal_Number")},
                             {lm::Form<frmInfo>()->companyValue(), qlonglong(lm::Val(labDealNum->text()))});
        } catch (const lm::RuntimeError& e) {
            if (e.number() == lm::dbErrDeletedElsewhere)
                dealGone_ = true;
        }
    });
}

void frmDeals::formUnload()
{
    lm::Skip([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}
