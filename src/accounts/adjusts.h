#pragma once
// The "&Adjustments" page of the account editor.
#include <QWidget>

namespace accounts {

class AdjustmentsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentsPage(QWidget* parent = nullptr);

    // Shows the deal's adjustments; the editor calls it from its refresh.
    void Update_Account(int deal);
    int deal() const { return deal_; }

signals:
    // An adjustment was added, changed or deleted: the editor refreshes the
    // account.
    void accountChanged();

private:
    int deal_ = 0;
};

} // namespace accounts
