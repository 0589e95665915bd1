#pragma once
// frmAmort: "Processing Data ...", the progress window that builds a financed
// deal's amortization schedule into Amort (amort.mdb). The caller fills the
// input boxes and shows it modal; at its first activation it builds the
// schedule under a progress bar and unloads itself.
#include "platform/formkit.h"

#include <QDialog>

class QLineEdit;
class QProgressBar;

class frmAmort : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmAmort();

    // Input boxes, as the caller fills them.
    QLineEdit* txtDeal = nullptr;
    QLineEdit* txtPayment = nullptr;
    QLineEdit* txtA_AmtFin = nullptr;
    QLineEdit* txtA_Term = nullptr;
    QLineEdit* txtA_APR = nullptr;
    QLineEdit* txtBalloon = nullptr;
    QLineEdit* txtPmt1 = nullptr;
    QLineEdit* txtFreq = nullptr;
    QLineEdit* txtDelDate = nullptr;
    // Written by the computation.
    QLineEdit* txtEstBal = nullptr;
    QProgressBar* panProgress = nullptr;

    // Builds the schedule from the boxes (the activation runs it once).
    void CalcAmort();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override {} // it closes itself when done

private:
    void Form_Activate();
    bool ran_ = false;
};
