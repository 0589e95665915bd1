#pragma once
// frmInvEdit: "Inventory", the compact editor of one vehicle of the active
// company on a single page. The deal desk's purchase and trade menus open it
// on the vehicle a deal sells or takes in trade (Set_Car, then shown modal):
// the vehicle's description, title brands and prices, its age, its expense
// history, and a cover over the cost figures.
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/formkit.h"
#include "platform/forms.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmInvEdit : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    enum DoneButton { Ok = 0, Cancel = 1 };

    frmInvEdit();
    ~frmInvEdit() override;

    // Positions the editor on the vehicle, adding it (with its DMV row) when
    // it does not exist: stock type 1 a purchase, 0 a trade-in.
    void Set_Car(const QString& stock, int stockType);
    // The VIN check digit test on this editor's VIN and year boxes.
    void VinChk();
    // Leaving the VIN box decodes it into the description boxes (year 0 only).
    void txtVin_LostFocus();
    // Details: the decoder's further data on the VIN, then back to the VIN box.
    void cmdDetails_Click();
    // The steps each activation runs (tips, the memo caption).
    void Form_Activate();

    lm::DataControl* Data1 = nullptr;

    lm::BoundTextBox* txtStock = nullptr;
    lm::BoundTextBox* txtVin = nullptr;
    lm::BoundTextBox* txtYear = nullptr;
    lm::BoundTextBox* txtMake = nullptr;
    lm::BoundTextBox* txtModel = nullptr;
    lm::BoundTextBox* txtType = nullptr;
    lm::BoundTextBox* txtColor = nullptr;
    lm::BoundComboBox* cboCar = nullptr;
    lm::BoundComboBox* cboTrans = nullptr;
    lm::BoundComboBox* cboNU = nullptr;
    lm::BoundComboBox* cboGas = nullptr;
    lm::BoundComboBox* cboRetail = nullptr;
    lm::BoundTextBox* txtDoors = nullptr;
    lm::BoundTextBox* txtCyls = nullptr;
    lm::BoundTextBox* txtPass = nullptr;
    lm::BoundTextBox* txtMilesIn = nullptr;
    lm::BoundTextBox* txtMiles = nullptr;
    lm::BoundTextBox* txtDOM = nullptr;
    lm::BoundTextBox* txtPrevTitle = nullptr;
    lm::BoundTextBox* txtTtlState = nullptr;
    lm::BoundCheckBox* chkTMU = nullptr;
    lm::BoundCheckBox* chkSalvage = nullptr;
    lm::BoundCheckBox* chkExcess = nullptr;
    lm::BoundDateEdit* dteStkDate = nullptr;
    lm::BoundTextBox* Text1 = nullptr; // Options, captioned by labMemo
    QLabel* labMemo = nullptr;
    lm::BoundTextBox* txtACV = nullptr;
    lm::BoundLabel* labAdjust = nullptr;
    lm::BoundTextBox* txtPack = nullptr;
    lm::BoundTextBox* txtRetail = nullptr;
    QLineEdit* txtCost = nullptr;
    QLineEdit* txtAge = nullptr;
    QCheckBox* chkDetail = nullptr;
    QFrame* panCover = nullptr;
    QPushButton* cmdHist = nullptr;
    QPushButton* cmdDetails = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdDone);

    void cmdHist_Click();
    void cmdDone_Click(int index);
    void labMemo_Click();

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool rowCurrent() const;
    void computeCost();
    void computeAge();
    void saveRow();

    QString m_stock;
    bool m_cancelled = false;
};
