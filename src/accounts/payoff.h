#pragma once
// frmPO: "Payoff Calculator", what it takes to pay the account that the
// account editor holds off on a date the user picks. The caller sets the four
// figures and shows it modally; the payoff follows the date from then on.
#include "accounts/accountdata.h"
#include "platform/formkit.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace accounts {

struct PayoffBoxes {
    QString labPO, labUnpaidLate, labUnpaidAdjust, labTotPO;
};

// Principal owed plus the daily interest from the last payment to the date
// ("######0.00"); empty when the date is not a date.
QString CalculatedPayoff(const AccountRecord& data, const QDate& payoffDate);
// The payoff as of the date, and the total with the late fees and the
// adjustments still owed.
void UpdatePayoff(PayoffBoxes& boxes, const AccountRecord& data, const QDate& payoffDate);

} // namespace accounts

class frmPO : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmPO();

    QDateEdit* SSDateCombo1 = nullptr;
    QLabel* labPO = nullptr;
    QLabel* labUnpaidLate = nullptr;
    QLabel* labUnpaidAdjust = nullptr;
    QLabel* labTotPO = nullptr;
    QPushButton* SSCommand1 = nullptr;

    // The date changed (typed, picked, or the calendar closed).
    void DateChanged();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
};
