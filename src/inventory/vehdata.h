#pragma once
// frmVehData: "Other Vehicle Data", every item the VIN decoder knows of the
// last decoded VIN, as a two-column list. The vehicle editors' Details
// buttons open it right after decoding.
#include "platform/formkit.h"

#include <QDialog>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace inventory {

// A vehicle editor's VIN box and the six boxes a decode fills.
struct VinEditBoxes {
    QLineEdit* vin;
    QLineEdit* year;
    QLineEdit* make;
    QLineEdit* model;
    QLineEdit* type;
    QLineEdit* cyls;
    QLineEdit* doors;
};

// Leaving an editor's VIN box (DecodeOnLeavingVin): the six boxes change only
// when the VIN decoded.
void DecodeIntoBoxes(const VinEditBoxes& b);

// The vehicle editors' description boxes (make, model, body, color, title
// number, stock date) and total cost show fifteen characters whole, whatever
// the window's width.
void RoomForDescriptions(std::initializer_list<QLineEdit*> boxes);

} // namespace inventory

class frmVehData : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    explicit frmVehData(QWidget* parent = nullptr);
    // An editor's Details button: decodes the VIN with messages and, when it
    // decoded, shows this window modal.
    static void ShowFor(const QString& vin);

    QLabel* labCaption = nullptr;
    QTableWidget* dbgOther = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void formUnload() override;
    // Esc closes it as the window's own close does: every opening starts fresh.
    void reject() override;
};
