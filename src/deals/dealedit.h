#pragma once
// frmDeals: "Deal Editor", the modal screen on which one deal of the active
// company is edited across seven tabs. Nearly every box is bound to the deal
// row (Data1) or its commission row (Data7); the figures are worked out by the
// deal calculations (deals/calc) with texts in and texts out. A caller loads a
// deal with Set_CurrentDeal and then shows the form modal.
#include "deals/quote.h"
#include "deals/roll.h"
#include "platform/db/boundwidgets.h"
#include "platform/formkit.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace lm {
class BoundCheckBox;
class BoundComboBox;
class BoundDateEdit;
class BoundLabel;
class BoundOptionSet;
class BoundTextBox;
class DataCombo;
class DataControl;
class DataGrid;
class Database;
class EntryRules;
} // namespace lm

namespace deals {
class CoverageCombo;

// The sold-vehicle combo: its list is read again (the vehicles in stock)
// before it drops down, so the list opens with its rows.
class VehicleCombo : public lm::DataCombo {
    Q_OBJECT
public:
    using lm::DataCombo::DataCombo;
    void showPopup() override;
signals:
    void DropDown();
};
}

class frmDeals : public QDialog, public lm::FormHooks, public RollCaller {
    Q_OBJECT
public:
    frmDeals();
    ~frmDeals() override;

    // ---- data controls
    lm::DataControl* Data1 = nullptr; // the deal
    lm::DataControl* Data2 = nullptr; // customers (the buyer lists)
    lm::DataControl* Data3 = nullptr; // the deal's vehicles
    LM_CONTROL_ARRAY(lm::DataControl, Data4); // vendor lists, one a slot
    lm::DataControl* Data5 = nullptr; // invoice memos
    lm::DataControl* Data6 = nullptr; // the deal's pick-up rows
    lm::DataControl* Data7 = nullptr; // the deal's commission row (system file)
    lm::DataControl* Data8 = nullptr; // General (system file): the fee captions

    // ---- side panel and header
    QFrame* panSide = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmddone); // (0) "&OK", (1) "&Billing>>"
    QPushButton* cmdHelp = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdRates); // (0) "&Rates", (1) "&Warranty Rates"
    QLabel* ImgInHouse = nullptr;
    QFrame* panMain = nullptr;
    lm::BoundLabel* labDealNum = nullptr;
    lm::BoundLabel* labStk = nullptr;
    lm::BoundLabel* labLName = nullptr;
    QComboBox* cboStatus = nullptr;
    lm::BoundLabel* labDelDate = nullptr;
    QTabWidget* tabDeal = nullptr;

    // ---- Buyers
    LM_CONTROL_ARRAY(lm::DataCombo, dbcBuyers);
    LM_CONTROL_ARRAY(lm::BoundLabel, labBID);
    LM_CONTROL_ARRAY(QLabel, labAddress);
    LM_CONTROL_ARRAY(QLabel, labPhones);
    LM_CONTROL_ARRAY(QPushButton, cmdBuyer);
    lm::BoundComboBox* cboConjunctive = nullptr;

    // ---- Vehicles (slot 0 sold, 1 and 2 trades)
    deals::VehicleCombo* dbcVehicles = nullptr;
    LM_CONTROL_ARRAY(lm::BoundLabel, labStkTrade); // (1), (2)
    LM_CONTROL_ARRAY(QLabel, labYear);
    LM_CONTROL_ARRAY(QLabel, labMake);
    LM_CONTROL_ARRAY(QLabel, labModel);
    LM_CONTROL_ARRAY(QLabel, labType);
    LM_CONTROL_ARRAY(QLabel, labVIN);
    LM_CONTROL_ARRAY(QLabel, labColor);
    LM_CONTROL_ARRAY(QLineEdit, txtMiles);
    LM_CONTROL_ARRAY(QPushButton, cmdV_Opts);

    // ---- Vendors
    LM_CONTROL_ARRAY(QRadioButton, optVendor);
    LM_CONTROL_ARRAY(lm::DataCombo, dbcVendors);
    LM_CONTROL_ARRAY(QPushButton, cmdVend_Opts);
    QTabWidget* tabVend = nullptr;
    lm::BoundTextBox* txtBuyRate = nullptr;
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtVSI); // (0) lienholder frame, (1) Buy page
    lm::BoundTextBox* txtResvPct = nullptr;
    lm::BoundCheckBox* chkFlat = nullptr;
    lm::BoundTextBox* txtPO1 = nullptr;
    lm::BoundTextBox* txtPO2 = nullptr;
    lm::BoundTextBox* txtVerified1 = nullptr;
    lm::BoundTextBox* txtGoodTil1 = nullptr;
    lm::BoundTextBox* txtVerified2 = nullptr;
    lm::BoundTextBox* txtFGapC = nullptr;
    lm::BoundTextBox* txtWarrCode = nullptr;
    lm::BoundTextBox* txtWarrPlan = nullptr;
    lm::BoundTextBox* txtWarrMiles = nullptr;
    lm::BoundTextBox* txtWarrMos = nullptr;
    lm::BoundTextBox* txtWarrCost = nullptr;
    lm::BoundTextBox* txtWarrDed = nullptr;
    lm::BoundTextBox* dteWarExp = nullptr;
    lm::BoundTextBox* txtLife = nullptr;
    lm::BoundTextBox* txtAH = nullptr;

    // ---- Finance: Buy page
    QTabWidget* tabFinance = nullptr;
    lm::BoundTextBox* txtFI_Sell = nullptr;
    lm::BoundTextBox* txtFI_APR = nullptr;
    lm::BoundTextBox* txtFI_Term = nullptr;
    lm::BoundTextBox* txtFI_MonthlyPayment = nullptr;
    lm::BoundComboBox* cboFreq = nullptr;
    lm::BoundComboBox* cboDaysTil = nullptr;
    lm::BoundTextBox* txtFI_Allow = nullptr;
    lm::BoundTextBox* txtFI_LifePrem = nullptr;
    lm::BoundTextBox* txtFI_AHPrem = nullptr;
    lm::BoundTextBox* txtFI_Warranty = nullptr;
    lm::BoundTextBox* txtAdmin = nullptr;
    lm::BoundTextBox* txtTitle = nullptr;
    lm::BoundTextBox* txtUCC = nullptr;
    lm::BoundTextBox* txtOth1 = nullptr;
    lm::BoundTextBox* txtOth2 = nullptr;
    lm::BoundTextBox* txtFI_CashDeposit = nullptr;
    lm::BoundTextBox* txtFI_COD = nullptr;
    lm::BoundTextBox* txtFGapS = nullptr;
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtTaxFin); // (0) Buy, (1) Lease
    lm::BoundTextBox* txtBalloon = nullptr;
    LM_CONTROL_ARRAY(lm::BoundDateEdit, txtDelDate); // (0) Buy, (1) Lease
    QLineEdit* txtPmt1 = nullptr;
    QLineEdit* txtAmtFin = nullptr;
    QLabel* labNetTrd = nullptr;
    QLabel* labTotDown = nullptr;
    LM_CONTROL_ARRAY(deals::CoverageCombo, cboINS);
    LM_CONTROL_ARRAY(QPushButton, Command1); // "Calculate Tax" (0) Buy, (1) Lease
    QPushButton* cmdRoll = nullptr;
    LM_CONTROL_ARRAY(QLabel, lab); // captions that code changes (60, 78, 125, 174, 200..211)

    // ---- Finance: Lease page
    lm::BoundTextBox* txtMSRP = nullptr;
    lm::BoundTextBox* txtGCap = nullptr;
    lm::BoundTextBox* txtSetup = nullptr;
    lm::BoundTextBox* txtSoft = nullptr;
    lm::BoundTextBox* txtHard = nullptr;
    lm::BoundTextBox* txtLWarr = nullptr;
    lm::BoundTextBox* txtLGap = nullptr;
    lm::BoundTextBox* txtLAdmin = nullptr;
    lm::BoundTextBox* txtLTitle = nullptr;
    lm::BoundTextBox* txtLAllow = nullptr;
    lm::BoundTextBox* txtDown = nullptr;
    lm::BoundTextBox* txtSecDep = nullptr;
    lm::BoundTextBox* txtMFact = nullptr;
    lm::BoundTextBox* txtResPct = nullptr;
    lm::BoundTextBox* txtLEV = nullptr;
    lm::BoundTextBox* txtXMiles = nullptr;
    lm::BoundTextBox* txtXMiChg = nullptr;
    lm::BoundTextBox* txtLTerm = nullptr;
    lm::BoundTextBox* txtLPament = nullptr;
    lm::BoundCheckBox* chkFMCC = nullptr;
    QCheckBox* chkTaxExclude = nullptr;
    QCheckBox* chkTaxPmt = nullptr;
    QLabel* labLNetTrd = nullptr;
    QLabel* labCapRed = nullptr;
    QLabel* labNetCap = nullptr;
    QLabel* labCap = nullptr;
    QLabel* labDOD = nullptr;

    // ---- Pick-Ups
    lm::BoundOptionSet* SSDBOptSet1 = nullptr;
    lm::DataGrid* dbgPmts = nullptr;
    QPushButton* cmdAddDue = nullptr;
    QPushButton* cmdDelPmt = nullptr;
    lm::BoundLabel* labOrigAmt = nullptr;
    lm::BoundLabel* labBalance = nullptr;
    lm::BoundTextBox* txtCo_Link = nullptr;
    lm::BoundTextBox* txtDeal_ID = nullptr;

    // ---- Sales Reps
    LM_CONTROL_ARRAY(deals::CoverageCombo, cboRep); // sends DropDown before its list opens
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtGross);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtWarr);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtFin);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtLAH);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtGap);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtBonus);
    LM_CONTROL_ARRAY(QLabel, labComm);
    QLabel* labFGross = nullptr;
    QLabel* labWarr = nullptr;
    QLabel* labLAH = nullptr;
    QLabel* labGap = nullptr;
    lm::BoundLabel* labFin = nullptr;
    QLabel* labTGross = nullptr;
    QLabel* labTComm = nullptr;
    lm::BoundLabel* labNGross = nullptr;
    lm::BoundCheckBox* chkSplit = nullptr;
    QFrame* panSplit = nullptr;
    QCheckBox* chkDetails = nullptr;
    QFrame* panCover = nullptr;
    QPushButton* cmdAddEmp = nullptr;
    QListWidget* lstRep = nullptr;
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtRep);  // the deal's rep ids
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtCRep); // the commission row's rep ids
    lm::BoundTextBox* txtD_ID = nullptr;
    lm::BoundTextBox* txtCo_ID = nullptr;
    lm::BoundTextBox* txtStk = nullptr;

    // ---- Misc
    lm::BoundTextBox* txtTag = nullptr;
    lm::BoundTextBox* txtGoodTil2 = nullptr;
    QComboBox* cboRecourse = nullptr;
    QComboBox* cboRetWhsl = nullptr;
    lm::BoundDateEdit* txtActivity = nullptr;
    QLineEdit* txtDays = nullptr;
    lm::BoundDateEdit* txtFollow = nullptr;
    lm::BoundTextBox* txtComment = nullptr;
    lm::BoundCheckBox* chkASIS = nullptr;
    lm::DataCombo* dbcMemo = nullptr;
    QPushButton* cmdMemo_Opts = nullptr;

    // ---- hidden helpers
    lm::BoundLabel* labPend = nullptr;
    QLabel* labStatus = nullptr;
    lm::BoundLabel* labLease = nullptr;
    lm::BoundLabel* labCoverage = nullptr;
    lm::BoundTextBox* txtLastPmt = nullptr;
    lm::BoundTextBox* txtAddOn = nullptr;
    lm::BoundCheckBox* chkRecourse = nullptr;
    lm::BoundCheckBox* chkWhsl = nullptr;

    // ---- reminder panel
    QFrame* panREM = nullptr;
    QLabel* panRemind = nullptr;
    QTimer* Timer1 = nullptr;

    // ---- buyers, vehicles, vendors and context menus
    // The slots' option menus; each entry's enabled state is set just before
    // its menu pops up (MenuSlot, CaptionIndex).
    QMenu* mnuBuyers = nullptr; // "Options"
    QAction* mnuAddBuyer = nullptr;
    QAction* mnuEditBuyer = nullptr;
    QAction* mnuRemoveBuyer = nullptr;
    QMenu* mnuPurchase = nullptr; // "Purchase"
    QAction* mnuAddVehicle = nullptr;
    QAction* mnuEditVehicle = nullptr;
    QAction* mnuVehicleDMV = nullptr;
    QMenu* mnuTrade = nullptr; // "Trade"
    QAction* mnuAddTrade = nullptr;
    QAction* mnuEditTrade = nullptr;
    QAction* mnuDeleteTrade = nullptr;
    QAction* mnuTradeDMV = nullptr;
    QMenu* mnuVendors = nullptr; // "Vendors"
    QAction* mnuAddVendor = nullptr;
    QAction* mnuEditVendor = nullptr;
    QAction* mnuRemoveVendor = nullptr;
    QMenu* mnuMemos = nullptr; // "Memos"
    QAction* mnuAddMemo = nullptr;
    QAction* mnuEditMemo = nullptr;
    QAction* mnuUnlinkMemo = nullptr;
    QMenu* mnuCaptions = nullptr; // "Captions"
    QAction* mnuChangeCaption = nullptr;
    QAction* mnuRestoreCaption = nullptr;

    // dealedit_people.cpp: buyer and vehicle slots
    void dbcBuyers_Click(int slot);
    void showBuyer(int slot); // the slot's details after its id changed
    void cmdBuyer_Click(int slot);
    void dbcVehicles_DropDown();
    void dbcVehicles_CloseUp();
    void dbcVehicles_Click();
    // False, after the notice and with the box back on the deal's vehicle,
    // when a vehicle picked from the in-stock list is no longer in stock.
    bool pickedVehicleInStock(const QString& stock);
    void dbcVehicles_LostFocus();
    void txtMiles_LostFocus(int slot);
    // Miles Out, when it shows another figure than the one read with the
    // vehicle, written over that figure (frmInfo::Change_Miles). False when
    // refused for another workstation's change or deletion of the vehicle:
    // told, and the box shows the stored miles.
    bool saveMiles();
    void cmdV_Opts_Click(int slot);
    // dealedit_vendors.cpp: vendor and memo links
    void Remove_VendorVariables(int slot);
    void cmdVend_Opts_Click(int slot);
    void cmdMemo_Opts_Click();
    void refreshMemos();
    // dealedit_menus.cpp: the menus' entries
    void lab_Click(int index);
    void mnuAddBuyer_Click();
    void mnuEditBuyer_Click();
    void mnuRemoveBuyer_Click();
    void mnuAddVehicle_Click();
    void mnuEditVehicle_Click();
    void mnuAddTrade_Click();
    void mnuEditTrade_Click();
    void mnuDeleteTrade_Click();
    void mnuDMV_Click(const QString& stock);
    void mnuAddVendor_Click();
    void mnuEditVendor_Click();
    void mnuRemoveVendor_Click();
    void mnuAddMemo_Click();
    void mnuEditMemo_Click();
    void mnuUnlinkMemo_Click();
    void mnuChangeCaption_Click();
    void mnuRestoreCaption_Click();
    // The compact vehicle editor on `stock` (stock type 1 in stock, 0
    // incoming; the vehicle is added when missing), shown modal.
    void runVehicleEditor(const QString& stock, int stockType);

private:
    void connectPeople();
    void connectVendors();
    void buildMenus();
    void popUp(QMenu* menu, QWidget* button);
    void trackListOpen(QComboBox* combo, std::function<void(bool open)> changed = {});
    void refreshCustomers();
    void setCaption(int index, const QString& caption);
    bool vehicleByCode_ = false; // the vehicle combo's text is being set by code
    bool checking_ = false; // ChecksPass is telling a refusal
    bool savingMiles_ = false; // saveMiles is writing, or telling its refusal
    // Written since a refusal last told what was saved: Miles Out to the
    // vehicle; the deal's rows by a save (a page, a box that saves the deal as
    // it is left). A refusal's notice says they were saved.
    bool milesWritten_ = false;
    bool dealWritten_ = false;
    QString savedSoFar(bool milesToo);
    // The same words, the flags kept: what a close that failed leaves saved.
    QString savedBefore(bool milesToo) const;
    // After a refusal of any of the deal's writes: every box, both grids and
    // the totals show what is stored, so the notice's words hold for the
    // whole screen and the next save writes nothing typed before it. The
    // P-Note grid is read again too unless its own cell met the refusal
    // (the grid reads itself again then).
    void showStoredDeal(bool notesToo = true);
    // Runs a write of the deal; refused for another workstation's work, the
    // screen shows the deal as stored and the notice says what was saved.
    void refusableDealWrite(const std::function<void()>& write);
    // The P-Note totals of the stored entries written into the deal row.
    void storeNoteTotals(lm::Database& main);

public:
    // ---- what other screens call
    void Set_CurrentDeal(const QString& dealNumber);
    void ChkBHPH();
    void Show_Reminder(int code);
    static QString DefaultCaption(int index);
    void Focus_Set();
    void LockIt();
    void SetVendorsCombos();
    void Set_InsCombos();
    void GetPayment();
    void GetComm();
    void CalcTax(int page);

    // ---- events a user (or a test) sets off
    void Form_Activate();
    void tabDeal_Click(int previousTab);
    void cmddone_Click(int index);
    void cmdHelp_Click();
    void cmdRates_Click(int index);
    void cboStatus_Click();
    void cboStatus_LostFocus();
    void cboRecourse_Click();
    void cboRetWhsl_Click();
    void dbcVendors_Click(int slot);
    void Command1_Click(int index);
    void Timer1_Timer();

    // ---- finance, coverage, commissions, notes and pick-ups
    // Finance and lease panel (dealedit_finance.cpp)
    void tabFinance_Click(int previousPage);
    void cboFreq_Click();
    void cboDaysTil_Change();
    void cboDaysTil_Click();
    void Update_Pmt1();
    void txtDelDate_Change(int index);
    void txtBalloon_Change();
    void chkFMCC_Click();
    void chkFlat_Click();
    void chkTax_Click();
    void cashTotal_Change();
    void tradeTotal_Change();
    void payoff_Change();
    void txtVSI_Change(int index);
    void txtWarrCost_LostFocus();
    void txtWarrMos_Change();
    void txtDays_Change();
    void cmdRoll_Click();
    deals::RollOpener rollFigures() const override;
    void takeRoll(deals::RollRow row, const QString& value) override;
    RollBoxes rollBoxes() const;
    // Coverage
    void cboINS_DropDown(int index);
    void cboINS_Click(int index);
    void Save_Coverage();
    // Commissions (dealedit_comm.cpp)
    void cboRep_DropDown(int row);
    void cboRep_Click(int row);
    void chkSplit_Click();
    void chkDetails_Click();
    // The cover over the commission details, shown while "Details" is cleared.
    void coverDetails();
    void cmdAddEmp_Click();
    // Notes and pick-ups (dealedit_notes.cpp)
    void SSDBOptSet1_Click();
    void Resize_Grid();
    void cmdAddDue_Click();
    void cmdDelPmt_Click();
    void refreshNoteTotals();
    // A note entry's write with the deal's totals (and, when asked, the whole deal) in one transaction.
    void writeWithDeal(bool saveDeal, const std::function<void()>& noteWrite);
    void dbgPmts_LostFocus();
    void dbgPmts_HeadClick(int column);
    QLabel* panCalc = nullptr;
    QGroupBox* fraPmts = nullptr;

private:
    void connectFinance();
    void connectCommissions();
    void connectNotes();
    void financeCaptions();
    int financePage_ = 0;

public:

    // The checks OK runs before the deal is written: a date box holding what
    // is no date is told and put in view, the deal kept on the screen as it
    // is. Every write of the editor runs them before any effect of its own.
    // A read-only deal passes: it is never written.
    bool ChecksPass();
    // Bound boxes shown again as the deal row holds them (a pick the checks refused).
    void showStored(std::initializer_list<lm::BoundControl*> boxes);
    // Writes the deal row (and the commission row) as it stands now, whole:
    // blank figures become 0, the activity date and the buyer's name go with
    // it. False when the checks refused or the write failed (the user has
    // been told).
    bool SaveDeal();
    // SaveDeal in two steps, for an action that writes other rows with the
    // deal in one transaction: the pauses and checks first, with no file
    // locked; then the writes, inside the caller's transaction with the
    // system file attached.
    struct SavePlan {
        bool vehicle = false;
        bool commission = false;
    };
    SavePlan prepareSave();
    void writeSave(const SavePlan& plan);
    // The profit labels of the Sales Reps page from the stored deal.
    void refreshProfits();
    // Controls the bindings and field tables name that the form lacks (none when whole).
    QStringList missingControls() const;

    // Editor state kept between events.
    QString PriorStatus;
    QString PriorFreq;
    QString VehRetail;
    bool ListOpen = false;
    bool InStockOnly = false;
    int LevFocus = 0;
    bool Locked = false;
    // The sold vehicle's list holds the in-stock vehicles (dropped down).
    bool vehicleListInStock_ = false;
    // The vehicle last picked from that list: the save that puts it on the
    // deal checks it is still in stock.
    QString pickedInStock_;

    bool closeAllowed() override { return ChecksPass(); }
    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;
    // A write for the deal (a note) was refused: when the deal is gone from
    // the file the editor takes it as deleted elsewhere, so later saves have
    // nothing more to write or tell.
    void learnDealGone();
    bool dealGone() const;

protected:
    // The close box and Esc close through the unload's steps, which may keep
    // the editor open after a refusal.
    void reject() override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // dealedit_tabs.cpp
    void buildHeader();
    void buildBuyers(QWidget* page);
    void buildVehicles(QWidget* page);
    void buildVendors(QWidget* page);
    void buildFinance(QWidget* page);
    void buildBuyPage(QWidget* page);
    void buildLeasePage(QWidget* page);
    void buildPickUps(QWidget* page);
    void buildSalesReps(QWidget* page);
    void buildMisc(QWidget* page);
    void buildHidden();
    void bindFields();
    void setTabPositions();
    void connectEvents();
    // dealedit_keys.cpp
    void installEntryRules();
    // dealedit_load.cpp
    void pointDataControls();
    void showVehicleSlot(int slot, const QString& stock);
    // What the sold vehicle's slot shows was read now: found, its miles are
    // the figure Miles Out writes over.
    void soldVehicleRead(bool found);
    // The save a close makes; false when another workstation's change refused
    // it (told: the editor shows the deal as stored and stays), or when the
    // user asked for the close and the save met an error (told: the editor
    // stays with what was typed).
    bool closingSave(bool userAsked);
    void statusShown();
    void notesMode();
    void stampRow();
    void derivedTotals();

    QWidget* activeField() const;
    void keyReleased();
    void showPageButtons();

    lm::EntryRules* rules_ = nullptr;
    int currentTab_ = 0;
    bool loading_ = false;
    bool closing_ = false; // the closing save brings the commission row's figures up to date too
    bool activating_ = false;
    bool saveRefused_ = false; // the last SaveDeal met another workstation's change or deletion
    bool dealGone_ = false;
    std::optional<QString> milesRead_; // Miles Out as read with the sold vehicle
    double buyPeriodRate_ = 0;
    double buyPayment_ = 0;
};
