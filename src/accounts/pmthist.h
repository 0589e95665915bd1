#pragma once
// The "Payment History" page of the account editor.
#include <QWidget>

namespace accounts {

class HistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPage(QWidget* parent = nullptr);

    // Shows the deal's account; the editor calls it from its refresh.
    void Update_Account(int deal);
    int deal() const { return deal_; }

signals:
    // Rows were deleted or registered: the editor refreshes the account.
    void accountChanged();

private:
    int deal_ = 0;
};

} // namespace accounts
