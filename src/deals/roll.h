#pragma once
// frmRoll: "Payment Roll". The user types the payment wanted; the grid shows,
// for each of six finance figures, the value that alone gives it. OK writes
// the chosen value back into the screen that opened the roll.
#include "deals/calc/roll.h"
#include "platform/formkit.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The boxes of a calling screen that the roll reads and writes.
struct RollBoxes {
    QLineEdit* sell;
    QLineEdit* apr;
    QLineEdit* term;
    QLineEdit* allowance;
    QLineEdit* cod;
    QLineEdit* balloon;
    QLineEdit* payment;
    QComboBox* daysTil;

    deals::RollOpener figures() const;
    // Writes the value into the row's box and gives that box the focus;
    // false when the row has no box.
    bool take(deals::RollRow row, const QString& value) const;
};

// A screen the roll can be opened from: it hands over its figures and takes
// the chosen one back (writes it into its box of that row, gives that box the
// focus and recalculates its payment).
class RollCaller {
public:
    virtual ~RollCaller() = default;
    virtual deals::RollOpener rollFigures() const = 0;
    virtual void takeRoll(deals::RollRow row, const QString& value) = 0;
};

class frmRoll : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmRoll();

    QLabel* labOld = nullptr;
    QLineEdit* txtNew = nullptr;
    QTableWidget* grdRoll = nullptr;
    QLabel* panStatus = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

    void Roll_Fin();
    void cmdOk_Click();

    // Opens the roll modal over `caller` (the screen whose roll button was
    // pressed); however it is left, the caller is the active window again.
    static void OpenOver(QWidget* caller);

    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Esc cancels as Cancel does: the roll has no close box, and a hidden
    // roll would come back with the last payment typed.
    void reject() override { lm::Unload(this); }

private:
    void Form_Activate();
    RollCaller* caller() const;
    void showScreen();

    deals::RollScreen screen_;
};
