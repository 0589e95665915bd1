#pragma once
// frmInvEditor: "Inventory Editor", the full editor of one vehicle of the
// active company: a status panel, six tabs (General, Expenses, Floor Plan,
// Equipment, Additional, Photo), the quick adds of a customer, vendor or
// employee, and OK. Callers fill it with GetCar and show it modal; it saves
// the vehicle and its DMV row however it closes.
#include "inventory/vehicleeditor.h"
#include "platform/currency.h"
#include "platform/db/datagrid.h"
#include "platform/formkit.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QGroupBox;
class QFrame;

class frmInvEditor : public inventory::VehicleEditor {
    Q_OBJECT
public:
    enum Tab { General = 0, Expenses = 1, FloorPlan = 2, Equipment = 3, Additional = 4, Photo = 5 };

    frmInvEditor();
    ~frmInvEditor() override;

    // Fills the screen with the vehicle of the active company (stock number
    // as stored) and prepares its sticker and DMV rows; does not show it.
    // `added` is -1 right after the list added the vehicle; both load alike.
    void GetCar(const QString& stock, int added = 0);
    // The steps each activation runs (caption, rights, captions, age).
    void Form_Activate() override;
    QString StockNumber() const { return m_stock; }

    // ---- data sources (Data1, the vehicle row, is the core's)
    lm::DataControl* Data2 = nullptr; // its window-sticker row (system)
    lm::DataControl* Data3 = nullptr; // its expense entries
    lm::DataControl* Data4 = nullptr; // the expense descriptions in use
    lm::DataControl* Data5 = nullptr; // floor-plan lenders
    lm::DataControl* Data7 = nullptr; // its DMV row (system)
    lm::DataControl* Data9 = nullptr; // the vendors an expense names

    // ---- top
    QLabel* panInventType = nullptr;
    QPushButton* cmdCustomer = nullptr;
    QPushButton* cmdVendor = nullptr;
    QPushButton* cmdEmployee = nullptr;
    QTabWidget* tabInvent = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdDone = nullptr;

    // ---- General (the vehicle's boxes are the core's)
    lm::BoundCheckBox* chkInspected = nullptr;

    // ---- Expenses
    lm::DataGrid* dbgHist = nullptr;
    QPushButton* cmdAddExp = nullptr;
    QPushButton* cmdDelExp = nullptr;
    QLabel* labTotExp = nullptr;

    // ---- Floor Plan
    lm::DataCombo* dbcFloor = nullptr;
    lm::BoundDateEdit* dteFloor = nullptr;
    lm::BoundDateEdit* dteDue = nullptr;
    lm::BoundTextBox* txtAmount = nullptr;
    lm::BoundLabel* labBalance = nullptr;
    QLineEdit* txtInt = nullptr;
    QLineEdit* txtDays = nullptr;
    QLabel* labLimit = nullptr;
    QLabel* labAvail = nullptr;
    QLabel* labDaysTil = nullptr;
    QLabel* labFinChg = nullptr;
    QPushButton* cmdNoFloor = nullptr;
    QPushButton* cmdAdjust = nullptr;
    QFrame* panFloorCover = nullptr;

    // ---- Equipment
    LM_CONTROL_ARRAY(lm::BoundCheckBox, SSCheck1);
    LM_CONTROL_ARRAY(lm::BoundCheckBox, SSCheck2);
    QPushButton* cmdEquip = nullptr;

    // ---- Additional
    lm::BoundTextBox* txtControl = nullptr;
    lm::DataCombo* SSDBCombo1 = nullptr;
    lm::DataCombo* SSDBCombo2 = nullptr;
    lm::DataCombo* SSDBCombo3 = nullptr;
    lm::DataCombo* SSDBCombo4 = nullptr;

    // ---- Photo
    QLabel* imgPhoto = nullptr;
    QLabel* labNoPhoto = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdLotmark = nullptr;

    // ---- commands, as the buttons run them
    void cmdDone_Click();
    void cmdAddExp_Click();
    void cmdDelExp_Click();
    void cmdEquip_Click();
    void cmdNoFloor_Click();
    void cmdAdjust_Click();
    void dbcFloor_Click();
    void dteFloor_CloseUp();
    void cmdCustomer_Click();
    void cmdVendor_Click();
    void cmdEmployee_Click();
    void cmdBrowse_Click();
    void cmdRemove_Click();
    void cmdLotmark_Click();
    void Recalc_Floor();
    void Get_DaysTil();
    void Paste_DueDate();
    // Leaving a DMV combo (n = 1..4): a blank text stores 0, the row is written.
    void DMVCombo_LostFocus(int n);
    // The tab change as the user asks it: refused tabs show General.
    void requestTab(int index);

    bool queryUnload(lm::UnloadMode mode) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool rowCurrent() const override;
    void showEvent(QShowEvent* e) override;
    // The vehicle, its DMV and sticker rows as stored, and the expense grid
    // read again with its total.
    void showStoredRecord() override;

private:
    void buildGeneral(QWidget* page);
    void buildExpenses(QWidget* page);
    void buildFloor(QWidget* page);
    void buildEquipment(QWidget* page);
    void buildAdditional(QWidget* page);
    void buildPhoto(QWidget* page);
    void tabShown(int index);
    void showPhoto();
    // The lender list on the lender the combo names, and its figures shown.
    void showLender();
    // The cover over the floor-plan fields while no lender is chosen.
    void coverFloor(bool covered);
    void refreshCombos();
    bool mayChange() const;
    bool mayQuickAdd() const; // tells the user when not
    // False when a row could not be written (told; the edits stay).
    bool saveRows();
    // What a save that failed leaves saved from before: the DMV party box's own write.
    QString savedBefore() const;
    bool mayChangeExpenses() const;
    void writeExpenses(const std::function<void()>& write);
    void showExpenseTotal(lm::Currency total);
    void rereadExpenses();
    void refusedOnTheWay();

    int m_lastTab = 0;
    bool m_saved = false;
    bool m_loading = false;
    bool m_noVehicle = false; // the vehicle asked for is not in the file
    bool m_writingExpenses = false; // a write of the expense grid is under way
    int m_refusals = 0; // refusals met by the editor's writes
    // A box's write was refused as the focus left it, for OK perhaps: that
    // click leaves the editor open on the stored record the notice speaks of.
    bool m_refusedOnTheWay = false;
    // The DMV row was written as a party box was left, since a refusal last
    // told what was saved: a refused save says so.
    bool m_dmvWritten = false;
};
