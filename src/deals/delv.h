#pragma once
// frmDelv: Mark Deliveries. Lists the active company's pending deals that are
// due, keeps each tick in the deal row itself (Int3), and on Done delivers
// the ticked deals through the status change, printing their recap first
// when the dealer asks for it.
#include "platform/formkit.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

class frmDelv : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmDelv();

    void Form_Activate();
    // Select All (-1) and De-Select All (0).
    void MarkAll(int mark);
    void cmdDone_Click();
    // The recap of this company's ticked pending deals, to the printer.
    void Print_Recap();
    // Ticks or unticks a row as a click on its box does.
    void SetMark(int row, bool marked);
    bool IsMarked(int row) const;
    QString DealAt(int row) const;
    bool ReadOnly() const { return readOnly_; }

    QLabel* Label1 = nullptr;
    QTableWidget* grdList = nullptr;
    QCheckBox* chkRecap = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdDeselect = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void formUnload() override;
    void reject() override;

private:
    void fillList();
    void storeMark(int row);
    void saveRecapChoice();

    bool readOnly_ = false;
    bool filling_ = false;
};
