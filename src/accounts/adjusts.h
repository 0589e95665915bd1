#pragma once
// The "&Adjustments" page of the account editor: charges other than
// installments billed to the account (service bills, late charges), in a grid
// written cell by cell as the user types. The rows and their writes are in
// adjustrows.h.
#include "accounts/adjustrows.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace lm {
class RowArrival;
class NoCellUntilPicked;
}

namespace accounts {

class AdjustmentsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentsPage(QWidget* parent = nullptr);

    QTableWidget* dbgAdjusts = nullptr;
    QPushButton* SSCommand1 = nullptr; // Add New
    QPushButton* SSCommand2 = nullptr; // Delete
    QLabel* labTotAdj = nullptr;

    // Shows the deal's adjustments as stored, and their total; the editor
    // calls it as it opens an account.
    void Update_Account(int deal);
    // The account's figures again, the rows left as shown: the editor calls
    // it from its refresh, which every change of its pages sets going. A row
    // deleted on another workstation stays shown until the user comes to it,
    // and is told then, not dropped unseen by a refresh or a move elsewhere.
    void Refresh();
    int deal() const { return deal_; }

    const std::vector<AdjustRow>& rows() const { return rows_; }

    void SSCommand1_Click();
    void SSCommand2_Click();
    // A cell's text as the user committed it: stored, shown again as stored,
    // and the account refreshed.
    void CellTyped(int row, int column, const QString& text);
    // The text an editor of the cell starts with.
    QString EditText(int row, int column) const;
    // A cell may open its editor: not while the grid, read again, has lost
    // the row the user was on (deleted on another workstation) and the user
    // has not chosen another since, so that no typing begun on the gone row
    // goes on in whatever row the reading put at its place.
    bool MayEdit() const { return !rowGone_; }
    // The grid's moves between cells, which hold a reading of the rows that
    // a cell left on the way asks for until the cell has arrived.
    lm::RowArrival* arrival() const { return arrival_; }

signals:
    // An adjustment was added, changed or deleted: the editor refreshes the
    // account.
    void accountChanged();

private:
    void reload();
    void fillGrid(qint64 keep);
    void changed();
    void refreshAccount();
    void showStored(int row, const AdjustRow& stored);
    void rowChosen(int row);

    std::vector<AdjustRow> rows_;
    lm::RowArrival* arrival_ = nullptr;
    lm::NoCellUntilPicked* noCell_ = nullptr;
    int deal_ = 0;
    bool rendering_ = false;
    bool rowGone_ = false;
    // The row the cell was on was found gone or taken: the next reading keeps no cell on its place.
    bool keepLost_ = false;
    // The date Add New proposes in the new row's Date cell until it is committed.
    int proposedRow_ = -1;
    QString proposedDate_;
};

} // namespace accounts
