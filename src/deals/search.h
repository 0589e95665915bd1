#pragma once
// frmSearch: the deal records browser ("Deal Records"). Finds the active
// company's deals by status, number, batch, buyer, vehicle and delivery date,
// opens them in the deal editor, adds and deletes them and prints a deal's
// quote, recap or amortization schedule. The query is deals/search_query.h.
#include "deals/search_query.h"
#include "platform/formkit.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;
namespace lm {
class BoundDateEdit;
class GridSplit;
}

class frmSearch : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmSearch();

    // Every activation: settings back, search again, stand on the last deal.
    void Form_Activate();
    void Fetch_Deals();
    void Save_Settings();
    // The criteria as the boxes show them.
    deals::DealSearch criteria() const;
    // Picking a date from a date box's calendar.
    void PickDate(lm::BoundDateEdit* box, const QDate& date);
    // Deal_Number of the current row; empty when the list is empty.
    QString CurrentDeal() const;
    // Makes the row of a deal current; false when it is not listed.
    bool FindDeal(const QString& dealNumber);
    int RowCount() const { return int(rows_.size()); }
    QString sorting() const { return sorting_; }
    void HeadClick(int column);

    // The print menu's entries.
    void mnuQuote_Click();
    void mnuRecap_Click();
    void mnuAmort_Click();
    void mnuReports_Click();

    QLabel* labHeader = nullptr;
    QGroupBox* Frame1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* txtDeal = nullptr;
    QLineEdit* txtBatch = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtFirst = nullptr;
    QLineEdit* txtCity = nullptr;
    QLineEdit* txtState = nullptr;
    QLineEdit* txtSStock = nullptr;
    QLineEdit* txtSYear = nullptr;
    QLineEdit* txtSMake = nullptr;
    QLineEdit* txtSModel = nullptr;
    QLineEdit* txtSVin = nullptr;
    lm::BoundDateEdit* dteFrom = nullptr;
    lm::BoundDateEdit* dteTo = nullptr;
    QToolButton* cmdFromCal = nullptr;
    QToolButton* cmdToCal = nullptr;
    QCheckBox* chkSplitter = nullptr;
    QLabel* labGrid = nullptr;
    QTableWidget* dbgDeals = nullptr;
    QPushButton* SSCommand3 = nullptr;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* SSCommand1 = nullptr;
    QPushButton* SSCommand2 = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdCancel = nullptr;
    QMenu* mnuPrint = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;
    void afterModal();
    void reject() override;

private:
    struct Row {
        int pending = 0;
        QString deal, batch, stock, trade1, trade2, deliveryDate, buyer, coBuyer, lease, payment;
    };
    void cmdReset_Click();
    void cmdEdit_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void SSCommand1_Click();
    void SSCommand2_Click(); // the credit application of the deal's buyers
    void numberTyped(QLineEdit* box);
    void openEditor(const QString& dealNumber);
    // The current deal when the file still holds it; otherwise the deleted
    // notice, the list read again and nullptr.
    const Row* dealHere();
    void showCalendar(lm::BoundDateEdit* box);
    void applySplitter();
    bool mayChange() const;
    const Row* currentRow() const;
    QString setting(const char* key, const QString& def) const;

    QVector<Row> rows_;
    QString sorting_;
    bool quiet_ = false;
    lm::GridSplit* split_ = nullptr;
};
