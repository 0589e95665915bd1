#pragma once
// frmInfo: the hidden shared form ("System Brain") that holds the program's
// shared data context: the active company and its bound boxes, the General
// row with its counters, the tax rates, and the cursors on the active
// company's deals, DMV records, window stickers and vehicles. Routines that
// other modules own are added in info_<area>.cpp files of their folders.
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/forms.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

class frmInfo : public QWidget {
public:
    frmInfo();
    ~frmInfo() override;

    // The main menu shows the active company when it changes; the menu
    // installs this when it is built.
    static inline std::function<void()> UpdateActiveDealer;

    // ---- active company (the current row of Data5)
    QLineEdit* txtDlrNum = nullptr;
    QLineEdit* txtDlrName = nullptr;
    QLineEdit* txtDlrPhone = nullptr;
    QLineEdit* txtDlrState = nullptr;
    QLineEdit* txtDlrCounty = nullptr;
    QLineEdit* txtLastStk = nullptr; // Exp1
    QLineEdit* txtTitle = nullptr;   // Exp2
    QLineEdit* txtPack = nullptr;
    QLineEdit* txtAdmin = nullptr;

    // ---- the General row (Data2)
    QLineEdit* txtTask = nullptr;
    QLineEdit* txtPRuns = nullptr;
    QLineEdit* txtCompact = nullptr;
    QLineEdit* txtDepth = nullptr;
    QCheckBox* chkMOB = nullptr;

    // ---- tax rates and flags (Data3) and the customer's place (Data4)
    lm::ControlArray<QLineEdit> txtTaxRate{QStringLiteral("txtTaxRate")};
    lm::ControlArray<QCheckBox> chkTax{QStringLiteral("chkTax")};
    QLineEdit* txtCap = nullptr;
    QLineEdit* txtLoc = nullptr;
    QLineEdit* txtCounty = nullptr;
    QLineEdit* txtState = nullptr;

    // ---- controls lent to other screens
    QLabel* labDist = nullptr;
    lm::ControlArray<QLabel> labGross{QStringLiteral("labGross")};

    // ---- databases and cursors
    lm::DatabasePtr mainDb() const { return main_; }
    lm::DatabasePtr sysDb() const { return sys_; }
    std::unique_ptr<lm::Recordset> Data2;  // General (system)
    std::unique_ptr<lm::Recordset> Data3;  // Taxes (system)
    std::unique_ptr<lm::Recordset> Data4;  // Customers
    std::unique_ptr<lm::Recordset> Data5;  // Company: the current row is the active company
    std::unique_ptr<lm::Recordset> Data6;  // the active company's DMV records (system)
    std::unique_ptr<lm::Recordset> Data7;  // the active company's deals
    std::unique_ptr<lm::Recordset> Data10; // Forms
    std::unique_ptr<lm::Recordset> Data11; // the active company's window stickers (system)
    std::unique_ptr<lm::Recordset> Data12; // the active company's vehicles

    // The active company as a query value: its number, or Null when the
    // Company table is empty (queries then match rows without a company).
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

    // Hands every data job the start-up runs by name ("Task4", "Update_LAHID",
    // "Clean_CustDB" ...) to `add`; each job loads the form when it runs.
    static void RegisterTasks(const std::function<void(const QString&, std::function<void()>)>& add);

    // ---- start-up cleaning of blank records (info_clean.cpp)
    void Clean_CustDB();
    void Clean_VendDB();
    void Clean_EmpDB();
    void Clean_InvDB();
    bool Customer_Linked(const QString& id);
    bool Vendor_Linked(const QString& id);
    bool Employee_Linked(const QString& id);
    bool Memo_Linked(const QString& id);

private:
    void buildControls();
    void showCompany();
    void showGeneral();
    void showTaxes();
    void showCustomer();
    // Re-points the cursors of the active company's rows.
    void pointDeals();
    void pointVehicles();
    void bumpCounter(QLineEdit* box, const char* field);
    void cleanTable(const QString& table, const QString& key, const QString& nameField,
                    const QString& placeholder, bool (frmInfo::*linked)(const QString&));

    lm::DatabasePtr main_;
    lm::DatabasePtr sys_;
};
