#pragma once
// frmSysData: the System Data screen, where the dealership keeps its master
// records (companies, employees, invoice memos, vendors, customers): one
// list at a time, narrowed by the first letters of a name, sorted by any
// column, with the record editors for adding and changing a row, deletes of
// rows nothing refers to, and the choice of the active company.
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/formkit.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class frmSysData : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmSysData();

    QLabel* labHeader = nullptr;
    QGroupBox* fraTable = nullptr; // "Choose A Data Table"
    QComboBox* Combo1 = nullptr;
    QLabel* labGrid = nullptr;     // the grid's caption
    lm::DataGrid* dbgList = nullptr;
    QLabel* panCount = nullptr;
    QGroupBox* fraHead = nullptr;  // the search caption
    QLineEdit* txtSearch = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdClear);
    QCheckBox* chkSplitter = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdAddEdit); // 0 Add New, 1 Edit
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCredit = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdHelp = nullptr;
    lm::DataControl* Data1 = nullptr; // the list
    lm::DataControl* Data2 = nullptr; // the companies the Employees list names

    // Shows a list (records::SysList); choosing the list shown changes nothing.
    void ChooseList(int list);
    int ShownList() const { return m_list; }
    void Search();
    void cmdClear_Click();
    void SortColumn(int column);
    void cmdAddEdit_Click(int index);
    void cmdDelete_Click();
    void cmdDone_Click();
    void cmdCredit_Click(); // the joint-applicant picker, then the credit application
    // The key of the list's current row; none without a current row.
    std::optional<qlonglong> CurrentKey() const;
    bool ReadOnly() const;
    void SetCaption();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override; // Esc leaves as Done does
    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

private:
    void activate();
    void showList();
    // The whole list of the chosen kind, on the active company when it lists companies.
    void loadFullList();
    void applyColumns();
    void showCount();
    void findCompany(const QString& id);
    void companyRowChanged();
    // Refreshes the list after an editor and finds `key` in it (first row when gone).
    void backToRow(std::optional<qlonglong> key);
    void leave();
    void splitterChanged();

    int m_list = -1;
    QString m_entryCompany;
    bool m_quiet = false;
    bool m_left = false;
};
