#pragma once
// The "Payment History" page of the account editor: every row of the
// account's schedule and payments, its balance and payoff, what was collected
// and what is owed, and the late payments by days-late category. The rules
// and the writes are in history.h; the page asks, calls and shows.
#include "accounts/history.h"
#include "platform/formkit.h"

#include <QString>
#include <QWidget>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace lm {
class GridSplit;
}

namespace accounts {

// The deal's terms as the account editor shows them, read again and the
// account's figures (AccountData) computed from them, as the editor's
// refresh does.
struct ShownTerms {
    QString term, payment, balloon; // "######0.00" for the amounts
};
ShownTerms RecomputeAccount(int deal);

// The user may change the account (the InHouse right, or no security).
bool MayChangeAccount();

class HistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPage(QWidget* parent = nullptr);
    ~HistoryPage() override;

    QTableWidget* dbgPmts = nullptr;
    QLabel* labBalance = nullptr;
    QLabel* labPO = nullptr;
    QLabel* labUnpaidLate = nullptr;
    QLabel* labUnpaidAdjust = nullptr;
    QLabel* labTotPO = nullptr;
    QToolButton* Image1 = nullptr; // the payoff calculator
    QCheckBox* chkMore = nullptr;
    QCheckBox* chkSplitter = nullptr;
    QGroupBox* fraDetails = nullptr;
    QLabel* labCPrin = nullptr;
    QLabel* labCInt = nullptr;
    QLabel* labCLate = nullptr;
    QLabel* labCAdjust = nullptr;
    QLabel* labCTot = nullptr;
    QLabel* labUPrin = nullptr;
    QLabel* labUInt = nullptr;
    QLabel* labULate = nullptr;
    QLabel* labUAdjust = nullptr;
    QLabel* labUTot = nullptr;
    LM_CONTROL_ARRAY(QLabel, labLate); // the three days-late categories
    QLabel* labLate30 = nullptr;
    QLabel* labLate60 = nullptr;
    QLabel* labLate90 = nullptr;
    QPushButton* SSCommand3 = nullptr; // Delete Current Payment Entry
    QMenu* mnuHistory = nullptr;
    QAction* mnuHDelete = nullptr;
    QAction* mnuTDelete = nullptr;
    QAction* mnuHMake = nullptr;
    // The deal's terms, read with the figures.
    QLabel* labTerm = nullptr;
    QLabel* labBalloon = nullptr;

    // Shows the deal's account; the editor calls it from its refresh.
    void Update_Account(int deal);
    int deal() const { return deal_; }

    // The rows the grid lists, in its order.
    const std::vector<HistoryRow>& rows() const { return rows_; }

    void SSCommand3_Click();
    void mnuHDelete_Click();
    void mnuTDelete_Click();
    void mnuHMake_Click();
    void labLate_Click(int index);
    void Image1_Click();
    void chkMore_Click();
    void chkSplitter_Click();

    // "BHPH Edit": "Splitter Visible", "More Detail"; "Defaults": "Late1" to
    // "Late3". Restored when the page is made; the editor saves them when it
    // closes, the page when a category changes.
    void RestoreSettings();
    void SaveSettings();

signals:
    // Rows were deleted or registered: the editor refreshes the account.
    void accountChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The selection stays on the row `keep` when the grid still lists it.
    void fillGrid(qint64 keep);
    // The checks every change makes: the right, then the account row.
    bool mayChangeRows();
    // The grid read again before a run of installments is asked about;
    // false, after the account's notice, when the selected row is gone.
    bool readAgain();
    // The selected row of the grid; none when no row is selected.
    const HistoryRow* selected() const;
    void changed();

    lm::GridSplit* split_ = nullptr;
    std::vector<HistoryRow> rows_;
    int deal_ = 0;
};

} // namespace accounts
