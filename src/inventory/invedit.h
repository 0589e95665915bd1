#pragma once
// frmInvEdit: "Inventory", the compact editor of one vehicle of the active
// company on a single page. The deal desk's purchase and trade menus open it
// on the vehicle a deal sells or takes in trade (Set_Car, then shown modal):
// the vehicle's description, title brands and prices, its age, its expense
// history, and a cover over the cost figures.
#include "inventory/vehicleeditor.h"
#include "platform/formkit.h"

class QCheckBox;
class QPushButton;

class frmInvEdit : public inventory::VehicleEditor {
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
    // The steps each activation runs (tips, the memo caption).
    void Form_Activate() override;

    QCheckBox* chkDetail = nullptr;
    QPushButton* cmdHist = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdDone);

    void cmdHist_Click();
    void cmdDone_Click(int index);

    bool queryUnload(lm::UnloadMode mode) override;

private:
    // Writes the row when a box changed; false when it could not be (told).
    bool saveChanges();

    bool m_cancelled = false;
};
