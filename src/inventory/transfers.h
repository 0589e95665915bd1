#pragma once
// frmTransfers: "Inventory Transfers", moves one vehicle to another company,
// or gives it a new stock number when the same company is on both sides.
#include "platform/formkit.h"
#include "platform/forms.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmTransfers : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmTransfers();

    LM_CONTROL_ARRAY(QLabel, lab);
    LM_CONTROL_ARRAY(QGroupBox, fraTrans);
    LM_CONTROL_ARRAY(QComboBox, cboDlr);
    LM_CONTROL_ARRAY(QLabel, labCO);
    LM_CONTROL_ARRAY(QLineEdit, txtXStock);
    QListWidget* lstDlr = nullptr;
    QLabel* labVehicle = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* panStatus = nullptr;
    QPushButton* cmdClr = nullptr;
    QPushButton* cmdXFer = nullptr;
    QPushButton* Command1 = nullptr;

    // A company chosen on a side (0 from, 1 to) by its list position.
    void cboDlr_Click(int side);
    void cmdClr_Click();
    void cmdXFer_Click();
    void chk_XferEnable();

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    // Esc and the window's close box unload it as Done does.
    void reject() override { lm::Unload(this, lm::UnloadMode::User); }

private:
    void fillCompanies(int side);
};
