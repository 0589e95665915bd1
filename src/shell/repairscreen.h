#pragma once
// frmRepair "LOTMARK Database Repair Utility" of the main program: repairs and
// compacts the databases of the data folder with the repair engine and
// restores the main database's field defaults. Opened from the Utilities menu
// and by the error policy after a damaged-database error.

#include "platform/formkit.h"
#include "repair/gaugeview.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

class frmRepair : public QDialog, public lm::FormHooks, public repair::GaugeView {
    Q_OBJECT
public:
    frmRepair();

    QGroupBox* Frame1;
    QLabel* Label1;
    QLabel* labStatus;
    QProgressBar* panGauge;
    QPushButton* cmdContinue;
    QPushButton* cmdCancel;

    // The explanation for the way the screen was opened (ReturnCode 3049:
    // after a damaged-database error).
    static QString ExplanationText(int returnCode);

    void Form_Activate();
    void cmdContinue_Click();
    void cmdCancel_Click();

    bool confirm(const QString& text) override;

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc and the close box leave the screen as Cancel does.
    void reject() override { cmdCancel_Click(); }

private:
    void reopenSharedForm();

    bool m_activated = false;
};
