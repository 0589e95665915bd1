#pragma once
// The "&Post Payments" page of the account editor: the installments due as
// of the date received, the spread of the amount received over them, and
// "Record Payment". The arithmetic is in posting.h; the page copies its
// texts in and out and shows the grid.
#include "accounts/posting.h"
#include "platform/formkit.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace accounts {

class PostPaymentsPage : public QWidget {
    Q_OBJECT
public:
    explicit PostPaymentsPage(QWidget* parent = nullptr);
    ~PostPaymentsPage() override;

    QDateEdit* dteRcvd = nullptr;
    QLineEdit* txtAmtRcvd = nullptr;
    QLabel* labUnapplied = nullptr;
    QTableWidget* dbgPost = nullptr;
    QPushButton* Command1 = nullptr; // Record Payment
    QPushButton* Command4 = nullptr; // Clear Grid
    QMenu* mnuClear = nullptr;
    QCheckBox* chkShowAll = nullptr;
    QCheckBox* chkPayoff = nullptr;
    QLabel* labPrinIntDue = nullptr;
    QLabel* labAdjusts = nullptr;
    QLabel* labLateFees = nullptr;
    QLabel* labTotDue = nullptr;
    QLabel* labPmt = nullptr;
    QLabel* labLastPmt = nullptr;
    QLabel* labPastDue = nullptr;
    QCheckBox* chkBreak = nullptr;
    QGroupBox* fraBreak = nullptr;
    LM_CONTROL_ARRAY(QLabel, labBreak); // missed, made, left, original gross, standing gross
    QPushButton* Command2 = nullptr;     // Default Layout
    // The deal's terms as the account editor shows them.
    QLabel* labTerm = nullptr;
    QLabel* labPayment = nullptr;
    QLabel* labBalloon = nullptr;

    // Computes the account and rebuilds the page for it (the editor's refresh).
    void Update_Account(int deal);
    int deal() const { return deal_; }

    void GetPmtsDue();
    void dteRcvd_LostFocus();
    void txtAmtRcvd_LostFocus();
    void ApplyButton(int row);
    void CellEdited(int row, int column, const QString& text);
    void Command1_Click();
    void ClearAllRows();
    void ClearSelectedRow();
    void chkPayoff_Click();
    void chkShowAll_Click();
    void Command2_Click();

    const PostingTab& state() const { return tab_; }

signals:
    // A payment was recorded, another workstation's change was found, or
    // "Payoff Note" was cleared: the account editor refreshes the account.
    void accountChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void copyIn();
    void render();
    // The account refresh: the editor's when the page is in one, else the
    // page's own.
    void refreshAccount();
    void setGridColors();
    bool amountGiven();

    PostingTab tab_;
    PostingAccount account_;
    int deal_ = 0;
    bool rendering_ = false;
    bool leavingDate_ = false;
    QDate droppedDate_;
};

} // namespace accounts
