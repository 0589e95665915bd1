#pragma once
// frmEquip: "Edit Equipment Lists", the editor of the two master equipment
// lists of the data folder's features.mdb: pick the standard or optional
// list, change item names and abbreviations in the grid, sort, print and
// reset a list to its defaults. Its openers re-read their check-box captions
// when it closes.
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/forms.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class frmEquip : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmEquip();
    ~frmEquip() override;

    // Resets list "0" (standard) or "1" (optional) to its defaults; with
    // confirm -1 the user is asked first and told the result.
    void Build_List(const QString& list, int confirm);

    lm::DataControl* Data1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QGroupBox* fraEquip = nullptr; // its title is the grid's caption
    lm::DataGrid* dbgEquip = nullptr;
    QPushButton* Command3 = nullptr; // Reset Defaults
    QPushButton* Command1 = nullptr; // Print List
    QPushButton* Command2 = nullptr; // Done

    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool mayChange() const;
    void setCaption(const QString& caption);
};
