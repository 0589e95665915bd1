#pragma once
// frmBHPH: "In-House Accounts", the active company's deals financed in house
// with their account status, searchable by status, deal type, account
// number, buyer and stock number; the payment history of the current deal;
// and the doors to the deal, its account, deleting the account, refreshing
// every account's figures and the account reports. Its filters, sort,
// splitter and current deal are kept in the settings section "BHPH". The
// query is accounts/bhph_query.h.
#include "accounts/bhph_query.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/formkit.h"
#include "platform/forms.h"

#include <QDialog>
#include <QGroupBox>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

class frmBHPH : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmBHPH();
    ~frmBHPH() override;

    // Activation: settings back, list rebuilt, standing on the last deal.
    void Form_Activate();
    void Fetch_Deals();
    void Save_Settings();
    // The criteria as the boxes show them.
    accounts::BHPHSearch criteria() const;
    // Deal_Number of the current row; empty when the list is empty.
    QString CurrentDeal() const;
    int RowCount() const;
    void HeadClick(int column);

    void cmdReset_Click();
    void cmdDeal_Click();
    void cmdAccount_Click();
    void SSCommand4_Click(); // the credit application of the account's buyers
    void SSCommand3_Click(); // delete the account
    void SSCommand5_Click(); // refresh the accounts, asking first
    void SSCommand2_Click(); // the print menu
    void mnuRefresh_Click();
    void mnuSales_Click();
    // The print menu's report items: the hand-over of a file to the print dialog.
    void RequestPrint(const QString& file, const QString& caption);
    void mnuAmort_Click();
    void Print_Amort();
    // Hides the items whose report file is missing (they stay hidden while
    // the screen is loaded).
    void HideMissingReports();
    QAction* menuItem(const QString& name) const;

    LM_CONTROL_ARRAY(QGroupBox, frame);
    QLineEdit* txtDeal = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtSStock = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QPushButton* Command1 = nullptr; // Reset
    lm::DataControl* Data1 = nullptr;
    lm::DataGrid* dbgDeals = nullptr;
    QComboBox* dbdStat = nullptr;
    lm::DataControl* Data3 = nullptr;
    QGroupBox* panHist = nullptr;
    lm::DataGrid* dbgPmts = nullptr;
    QCheckBox* chkSplitter = nullptr;
    QLabel* labCount = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdDeal = nullptr;
    QPushButton* cmdAccount = nullptr;
    QPushButton* SSCommand4 = nullptr; // Credit
    QPushButton* SSCommand3 = nullptr; // Delete Account
    QPushButton* SSCommand5 = nullptr; // Refresh Accounts
    QPushButton* SSCommand2 = nullptr; // Print
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdDone = nullptr;
    QMenu* mnuPrint = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;
    // Esc and the window's close box unload it as Done does.
    void reject() override { lm::Unload(this, lm::UnloadMode::User); }

private:
    void buildMenu();
    void showHistory();
    bool listEmpty() const;
    // The current deal when the file still holds it; otherwise the deleted
    // notice, the list read again and an empty text.
    QString dealHere();
    template <class Editor>
    void openOnDeal();
    bool mayChange() const;
    void findDeal(const QString& deal);
    void afterModal();

    bool quiet_ = false;
};
