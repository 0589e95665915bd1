#pragma once
// frmCBChoice: asked before ordering again a report that was ordered before.
// Its buttons leave their index in ReturnCode: 0 Cancel, 1 Request New
// Report, 2 View Old Report.
#include "platform/formkit.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmCBChoice : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmCBChoice();

    void SetCaption(const QString& date);

    QLabel* labInfo = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdDone);

    enum Choice { Cancel = 0, RequestNew = 1, ViewOld = 2 };

protected:
    void reject() override; // the window's close box counts as Cancel

private:
    void cmdDone_Click(int index);
};
