#pragma once
// frmInvent: "Inventory Records", the searchable list of the active
// company's vehicles and the door to every inventory command: add, edit,
// delete, status, print, utilities, payments and transfers. Its filters,
// sort and current vehicle are kept in the settings section "Inventory" and
// restored each time it becomes active again.
#include "inventory/invent_query.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/formkit.h"
#include "platform/forms.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class frmInvent : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmInvent();
    ~frmInvent() override;

    lm::DataControl* Data0 = nullptr;
    lm::DataGrid* dbgInvent = nullptr;

    QComboBox* cboShow = nullptr;
    QComboBox* cboWR = nullptr;
    QComboBox* cboCar = nullptr;
    QComboBox* cboSTrans = nullptr;
    QLineEdit* txtSStock = nullptr;
    QLineEdit* txtSYear = nullptr;
    QLineEdit* txtSMake = nullptr;
    QLineEdit* txtSModel = nullptr;
    QLineEdit* txtSVin = nullptr;
    QLineEdit* txtPmt = nullptr;
    QPushButton* cmdPmt = nullptr;
    QCheckBox* chkMissing = nullptr;
    QCheckBox* chkSelected = nullptr;
    QCheckBox* chkSplitter = nullptr;
    QLabel* txtMess = nullptr;
    QLabel* panStat = nullptr;

    QPushButton* Command1 = nullptr; // Execute Search
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* Command7 = nullptr; // Status
    QPushButton* Command3 = nullptr; // Select All
    QPushButton* Command2 = nullptr; // De-Select All
    QPushButton* SSCommand1 = nullptr; // Print
    QPushButton* Command8 = nullptr;   // Utilities
    QPushButton* Command4 = nullptr;   // Re-Calculate Payments
    QPushButton* Command5 = nullptr;   // Edit Payment Criteria
    QPushButton* Command6 = nullptr;   // Transfers
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdDone = nullptr;

    QMenu* mnuPrint = nullptr;
    QMenu* mnuUtil = nullptr;

    // The search boxes as the query builder takes them.
    inventory::InventSearch Search() const;
    // The list query of this moment (Select All marks its rows).
    const inventory::ListQuery& ListQuery() const { return m_query; }

    void Update_Invent();
    void Save_Settings();
    // Activation: settings restored, list rebuilt and positioned.
    void Form_Activate();
    // The list refreshed and standing on a vehicle (the editor's hand-back).
    void ShowVehicle(const QString& stock);
    // The current row's stock number; empty with no current row.
    QString CurrentStock() const;

    void cmdReset_Click();
    void cmdPmt_Click();
    void cmdEdit_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void Command7_Click(); // status change
    void Command3_Click(); // select all
    void Command2_Click(); // de-select all
    void HeadClick(int column);
    void panStat_Click();
    void SSCommand1_Click(); // the print menu
    void Command8_Click();   // the utilities menu
    void mnuMarkup_Click();
    void mnuPack_Click();
    void mnuExport_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    // One entry of the print menu (its object name, "mnuStkTag" ...).
    void PrintItem(const QString& name);
    // Inventory Reports: the Reports screen on its first tab, this list closed.
    void mnuReports_Click();
    // Window Stickers: the sticker screen on the current vehicle, this list closed.
    void mnuStickers_Click();
    QAction* menuItem(const QString& name) const;

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    // Esc and the window's close box unload it as Done does.
    void reject() override { lm::Unload(this, lm::UnloadMode::User); }
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void showStatus();
    bool listEmpty() const;
    bool mayChange() const;
    // The current vehicle's stock number when the file still holds it;
    // otherwise the deleted notice, the list read again and a null text.
    QString vehicleHere();
    // The list read again with its query (the count shown with it).
    void reread();
    void findStock(const QString& stock);
    // Opens a modal screen the way every command of the list does: settings
    // first, activation after.
    void afterModal();
    void printVehicleForm(const QString& file, const QString& caption);
    void printMarked(const QString& file, const QString& caption);

    inventory::ListQuery m_query;
    QString m_sortFields;
    QStringList m_fields;
    bool m_quiet = false;
    bool m_pmtTipMoved = false;
};
