#pragma once
// frmCBProcess: shown while an ordered credit report is still being made.
// It asks the request screen for the order's status until the service says
// it is ready (2 or more) and then closes itself; its Cancel button leaves
// ReturnCode 999, and the report is then not opened.
#include "platform/formkit.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmCBProcess : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmCBProcess();

    static constexpr int Cancelled = 999;

    QLabel* Label1 = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The polling loop; runs once the dialog shows.
    void WaitForReport();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override {} // only its button cancels

private:
    void cmdCancel_Click();
    bool started_ = false;
};
