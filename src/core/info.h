#pragma once
// frmInfo: the hidden shared form ("System Brain") that holds the program's
// shared data context: the active company and its bound boxes, the General
// row with its counters, the tax rates, and the cursors on the active
// company's deals, DMV records, window stickers and vehicles. Routines that
// other modules own are added in info_<area>.cpp files of their folders.
#include "platform/db/boundwidgets.h"
#include "platform/db/database.h"
#include "platform/db/datacontrol.h"
#include "platform/currency.h"
#include "platform/db/recordset.h"
#include "platform/formkit.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QTextEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QDate;

namespace lm {
class Currency;
}
namespace deals {
struct ProfitLabels;
struct TaxableAmounts;
} // namespace deals

class frmInfo : public QWidget {
public:
    frmInfo();
    ~frmInfo() override;

    // ---- active company (the current row of Data5)
    lm::BoundTextBox* txtDlrNum = nullptr;
    lm::BoundTextBox* txtDlrName = nullptr;
    lm::BoundTextBox* txtDlrPhone = nullptr;
    lm::BoundTextBox* txtDlrState = nullptr;
    lm::BoundTextBox* txtDlrCounty = nullptr;
    lm::BoundTextBox* txtLastStk = nullptr; // Exp1
    lm::BoundTextBox* txtTitle = nullptr;   // Exp2
    lm::BoundTextBox* txtPack = nullptr;
    lm::BoundTextBox* txtAdmin = nullptr;

    // ---- the General row (Data2)
    lm::BoundTextBox* txtTask = nullptr;
    lm::BoundTextBox* txtPRuns = nullptr;
    lm::BoundTextBox* txtCompact = nullptr;
    lm::BoundTextBox* txtDepth = nullptr;
    lm::BoundCheckBox* chkMOB = nullptr;

    // ---- tax rates and flags (Data3) and the customer's place (Data4)
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtTaxRate);
    LM_CONTROL_ARRAY(lm::BoundCheckBox, chkTax);
    lm::BoundTextBox* txtCap = nullptr;
    lm::BoundTextBox* txtLoc = nullptr;
    lm::BoundTextBox* txtCounty = nullptr;
    lm::BoundTextBox* txtState = nullptr;

    // ---- controls lent to other screens
    QLabel* labDist = nullptr;
    LM_CONTROL_ARRAY(QLabel, labGross);

    // ---- databases and data controls
    lm::DatabasePtr mainDb() const { return main_; }
    lm::DatabasePtr sysDb() const { return sys_; }
    lm::DataControl* Data2 = nullptr;  // General (system): the one row of counters and settings
    lm::DataControl* Data3 = nullptr;  // Taxes (system)
    lm::DataControl* Data4 = nullptr;  // Customers: opened by the routine that points it at a customer
    lm::DataControl* Data5 = nullptr;  // Company: the current row is the active company
    // The cursors on the active company's rows (Data6, Data7, Data11,
    // Data12) are pointed at it by SetDealer but opened by the first routine
    // that refreshes them; routines refresh before they read.
    lm::DataControl* Data6 = nullptr;  // the active company's DMV records (system)
    lm::DataControl* Data7 = nullptr;  // the active company's deals
    lm::DataControl* Data10 = nullptr; // Forms
    lm::DataControl* Data11 = nullptr; // the active company's window stickers (system)
    lm::DataControl* Data12 = nullptr; // the active company's vehicles
    // Scratch data controls: each use sets the database and the record
    // source first; nothing of one use survives into the next.
    lm::DataControl* Data13 = nullptr;
    lm::DataControl* Data14 = nullptr;
    lm::DataControl* Data15 = nullptr;
    lm::DataControl* Data16 = nullptr;

    // The active company as a query value: its number, or Null when the
    // Company table is empty. Company filters compare with "=", so Null
    // matches no row: without a company the lists are empty.
    QVariant companyValue() const;

    // ---- active company
    void SetDealer();
    void Get_Companies(const QString& excludedId, QComboBox* combo, QListWidget* list);
    void Get_Employees(QComboBox* combo);

    // ---- one-time tasks and run counters (info_tasks.cpp)
    void Task_Add();
    void UpdateRuns();
    void CompactRuns();
    void Task4();
    void Task5();
    void Task6();
    void Task8();
    void Update_LAHID();
    void Set_RecordsActive();

    // ---- start-up cleaning of blank records (info_clean.cpp)
    void Clean_CustDB();
    void Clean_VendDB();
    void Clean_EmpDB();
    void Clean_InvDB();
    bool Customer_Linked(const QString& id);
    bool Vendor_Linked(const QString& id);
    bool Employee_Linked(const QString& id);
    bool Memo_Linked(const QString& id);

    // ---- master-data link check and lookups (records/info_records.cpp)
    bool Company_Linked(const QString& id);
    // The zip codes customers have in the city and state into the combo's
    // list (its text emptied); the number listed. 0 with the option off.
    int GetZips(QComboBox* zip, const QString& city, const QString& state);
    // The customer's address into the boxes (a line edit's or combo's
    // text); the name only into an empty name box. False when no customer.
    bool Copy_Address(const QString& id, QWidget* lastName, QWidget* address, QWidget* city, QWidget* state,
                      QWidget* zip, QWidget* homePhone, QWidget* legalAddress, QWidget* legalCity, QWidget* county);
    QString GetCoName(const QString& id);
    int LAH_Count();
    // A customer's name, Social Security number and address into a
    // credit-bureau request's boxes; nothing changes when there is no such
    // customer.
    void GetBureau_Info(const QString& id, QWidget* street, QWidget* firstName, QWidget* middleName,
                        QWidget* lastName, QWidget* socSec, QWidget* city, QWidget* state, QWidget* zip);
    // The active company's one stored credit report text, replaced by the box's.
    void CreditSave(QTextEdit* report);

    // ---- deal figures (deals/info_deals.cpp): the calculations of deals/calc
    // on this form's files, its General row and the active company
    void Get_InsRates(const QString& broker, double apr, const QString& term, int extraDays, double& extraDayFactor,
                      int wholeMonths, const QString& lifeCoverage, const QString& disabilityCoverage,
                      QString& lifePremium, QString& disabilityPremium);
    void Get_Profits(const QString& dealNumber, deals::ProfitLabels& labels);
    double PNote_Orig(const QString& dealNumber);
    lm::Currency GetTax(const QString& customerId, const deals::TaxableAmounts& amounts);
    QString GetTaxOnPmt(const QString& customerId, double payment, int term);

    // ---- deals of the active company (deals/info_deals.cpp); the rules and
    // the writes are in deals/deal_*.h, these run them on the form's files
    // under the error kit. Deal numbers come from the table's counter only.
    // A new Pending (status -1) or Quote (any other) deal; its number as text
    // with a leading blank, empty when it could not be added.
    QString NewDeal(int status);
    // "Delivered", "Pending" or "Quote": moves the sold unit and the trade-ins
    // and stores the status, all in one transaction. -1 when changed; 0 when
    // refused (its message shown) or failed (nothing changed). With
    // `readPending`, the status the caller read: a deal whose stored status
    // is another (changed on another workstation since) or that is gone is
    // refused, nothing written; that is told as "Record Changed", or, with
    // `changedElsewhere`, left to the caller to tell and reported there.
    int Deal_StatusChange(const QString& newStatus, const QString& dealNumber, const QVariant& deliveryDate,
                          std::optional<int> readPending = std::nullopt, bool* changedElsewhere = nullptr);
    // The vehicle's year, make, model, VIN, type and colour into the six
    // labels (emptied first), its miles into the miles box and its retail
    // price into `retail`; with `inStockOnly` only an in-stock vehicle counts.
    // True when the vehicle was found (the miles box is left alone otherwise).
    bool Get_VehData(const QString& stock, QWidget* year, QWidget* make, QWidget* model, QWidget* vin,
                     QWidget* type, QWidget* color, QWidget* miles, QString& retail, bool inStockOnly);
    int Get_NextDealNum();
    QString Get_LastDealNum();
    int Get_BatchID();
    QString GetCustName(const QString& id);
    void Get_BuyerInfo(const QString& id, QWidget* address, QWidget* phones);
    QString GetVendor_Name(const QString& id);
    QString Get_WarrMU(const QString& id);
    int IsBHPH(const QString& dealNumber);
    void Get_RepName(const QString& id, QWidget* combo);
    void Get_RepInfo(const QString& id, QWidget* gross, QWidget* warranty, QWidget* finance, QWidget* lah,
                     QWidget* gap);
    void Get_VendList(int kind, QComboBox* combo, QListWidget* list);
    void List_Reps(const QString& excluded1, const QString& excluded2, QComboBox* combo, QListWidget* list);
    void Fill_LAHCombos(QComboBox* combo, int kind);
    void Get_Margins(QString& left, QString& top, const QString& fileName);
    void SaveNewDefault(const QString& vendorId, int which, const QString& value);
    QString Control_Num(const QString& stock);
    void Update_Control(const QString& stock, const QString& controlNumber);
    // The deal, its notes, its commission row and its in-house account, in
    // one transaction: true when removed; a failure keeps all and is reported.
    bool Delete_Deal(const QString& dealNumber);
    void ChkForComm(const QString& dealNumber, const QString& stock);
    void Change_Miles(const QString& stock, const QString& miles);
    // Over the figure the screen read: false when refused because another
    // workstation deleted the vehicle or changed its miles since (told).
    bool Change_Miles(const QString& stock, const QString& miles, const QString& milesRead);
    double PNote_Bal(const QString& dealNumber);
    int LAH_Setup(const QString& brokerId);
    void Add_LAHTable(const QString& brokerId);

    // ---- vehicles of the active company (inventory/info_inventory.cpp):
    // flags answer -1 or 0; a failed lookup keeps its first answer
    int Dup_Stk(const QString& stock);
    int Global_Dup_Stk(const QString& company, const QString& stock);
    int IsValid_StkNum(const QString& stock);
    int Is_Instock(const QString& company, const QString& stock);
    int Veh_Status(const QString& stock);
    // A deal other than `exceptDeal` (0: none) names the vehicle.
    int Vehicle_Linked(const QString& stock, qlonglong exceptDeal = 0);
    int Global_VehLinked(const QString& company, const QString& stock);
    int Chk_Pending(const QString& stock, QString& note);
    QString Get_DelDate(const QString& stock);
    QString Get_SoldTo(const QString& stock);
    QString Get_ArrivalDate(const QString& stock);
    void Get_XferFrom(const QString& company, const QString& stock, QLabel* label);
    void UpdateDMV(const QString& stock, const QString& newStock, const QString& prevOwner,
                   const QString& purchFrom, const QString& employee, const QString& soldTo);
    // The deal that keeps the vehicle (nothing deleted), else 0.
    qlonglong Vehicle_Delete(const QString& stock, qlonglong ownDeal = 0);
    lm::Currency Get_Expense(const QString& stock);
    void Save_Expenses(const QString& stock);
    void Synchro_Costs();
    lm::Currency Get_FloorTot(const QString& lender, const QString& stock);
    void Update_Floor(const QString& lender, const QString& limit, QLabel* floored, QLabel* available);
    void AutoMarkup(lm::Currency markup, int changeAll);
    void AutoPack(lm::Currency pack);
    void Inventory_Selection(int flag, const QString& query, const QVariantList& params = {});
    void TakeSnapShot();
    // Moves a vehicle's rows to another company or stock number and, in the
    // company it leaves, its deal links: one transaction across both files
    // (inventory/info_transfer.cpp). False when nothing was moved.
    bool Vehicle_XFer(const QString& oldCompany, const QString& oldStock, const QString& newCompany,
                      const QString& newStock);
    // The advertised payments of the in-stock vehicles from the payment criteria.
    void Calc_Pmts();

    // ---- in-house accounts (accounts/info_accounts.cpp): the figures go into
    // the global record accounts::AccountData (accounts/accountdata.h)
    void Get_AccountData(const QString& dealNumber, lm::Currency amountFinanced, lm::Currency balloon, double payment,
                         double term);
    void LatePmts(const QString& dealNumber);
    void Get_DealInfo(const QString& dealNumber, lm::Currency& amountFinanced, lm::Currency& balloon, QString& apr,
                      QString& term, QString& payment, QDate& firstPayment, QString& frequency, QDate& delivery,
                      QString& stock);
    // The payoff from the unpaid installments (needs AccountData of the same account).
    QString CalculatedPO(const QString& dealNumber, const QDate& payoffDate);
    double Get_Adjusts(const QString& dealNumber);
    void Save_AccountData(const QString& dealNumber);
    // Every account; progress on `bar` when given (the accounts list's bar).
    // False when the refresh failed and the user gave it up (told in a box).
    bool Save_AllAccountData(bool showMessage, QProgressBar* bar = nullptr);
    void SaveBHPHRefresh();
    QDate LastBHPHRefresh();
    void CreatePmtSchedule(const QString& dealNumber);
    void Payment_Reg(const QString& dealNumber, const QString& installment, bool sound);
    void Payment_Delete(const QString& dealNumber, const QString& installment, bool sound);
    // True only once the vehicle row was written.
    bool Repo_Add(const QString& oldStock, const QString& newStock, const QDate& stockDate, const QString& customer,
                  const QString& buyer, const QString& dealNumber);
    void Change_StkDate(const QString& stock, const QDate& date);
    QString GetDealRep(const QString& dealNumber, int n);
    QString GetDealBuyer(const QString& dealNumber, int n);
    QString GetRepName(const QString& employee);
    QString ExtractVehicleInfo(const QString& stock, int item);
    QString ExtractCustomerInfo(const QString& customer, int item);

    // ---- report catalogue and field helpers (records/info_reports.cpp); they
    // read the files themselves, so they need no loaded form
    static QString ReportCaption(const QString& fileName);
    static void Chk_Form(const QString& fileName, const QString& menuCaption);
    static QString GetFormID(const QString& fileName);
    static void GetFields(const QString& table, const QString& dbFile, QComboBox* combo);
    static void Browse_Field(const QString& field, const QString& table, const QString& dbFile, QComboBox* combo);
    static int DB_FieldType(const QString& field, const QString& table, const QString& dbFile);

private:
    void buildControls();
    // Re-points the cursors of the active company's rows.
    void pointAt(lm::DataControl* data, const QString& sql);
    void pointDeals();
    void pointVehicles();
    void bumpCounter(lm::BoundTextBox* box);
    void cleanTable(const QString& table, const QString& key, const QString& nameField,
                    const QString& placeholder, bool (frmInfo::*linked)(const QString&));

    lm::DatabasePtr main_;
    lm::DatabasePtr sys_;
};
