#pragma once
// frmWholesale: the wholesale wizard. Sells several in-stock vehicles to one
// buyer in one batch: one pending wholesale deal per vehicle, all under one
// batch number. The rows and the writer are deals/wholesale_batch.h.
#include "deals/wholesale_batch.h"
#include "platform/formkit.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace lm {
class BoundDateEdit;
}

class frmWholesale : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmWholesale();

    void Form_Activate();
    // The in-stock list for the search box's text.
    void Update_Vehicles();
    // Adds the inventory list's current vehicle to the batch.
    void cmdAdd_Click();
    void cmdRemove_Click();
    void Update_Profit();
    void cmdProcess_Click();
    void Update_DealNumbers();
    // Chooses the buyer by id (0: none).
    void ChooseBuyer(qlonglong custId);
    // Types a price into a batch row's "Total Sell" cell.
    void SetPrice(int row, const QString& price);
    const QVector<deals::BatchRow>& batch() const { return batch_; }
    // Makes the inventory list's row of a stock number current; false when not listed.
    bool FindVehicle(const QString& stock);

    QLabel* labHeader = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdClr = nullptr;
    QPushButton* cmdAdd = nullptr;
    QTableWidget* dbgInvent = nullptr;
    QGroupBox* Frame2 = nullptr;
    lm::BoundDateEdit* txtDelDate = nullptr;
    QComboBox* dbcCust = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdRemove = nullptr;
    QTableWidget* dbgBatch = nullptr;
    QGroupBox* Frame3 = nullptr;
    QPushButton* cmdCalc = nullptr;
    QPushButton* cmdProcess = nullptr;
    QLabel* labBID = nullptr;
    QLabel* labCount = nullptr;
    QLabel* labCost = nullptr;
    QLabel* labSell = nullptr;
    QLabel* labProfit = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;
    void reject() override;

private:
    void loadCustomers();
    void showBatch();
    void setCount();
    void Command1_Click();
    qlonglong buyerId() const;

    QVector<deals::BatchRow> batch_;
    int base_ = 0;
    bool filling_ = false;
};
