#pragma once
// frmVehData: "Other Vehicle Data", every item the VIN decoder knows of the
// last decoded VIN, as a two-column list. The vehicle editors' Details
// buttons open it right after decoding.
#include "platform/formkit.h"

#include <QDialog>

class QLabel;
class QTableWidget;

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
};
