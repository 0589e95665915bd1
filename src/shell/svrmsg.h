#pragma once
// frmSvrMsg: the message the maker's support service sent with its answer
// to a support ticket. A new message is shown once; closing the viewer
// makes it the last message, which the menu shows again at any time.

#include "platform/forms.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

class frmSvrMsg : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmSvrMsg();

    QLabel* SSPanel1;
    QTextEdit* rtbMessage;
    QPushButton* cmdPrint;
    QPushButton* SSCommand1;

    void cmdPrint_Click();
    void formUnload() override;

protected:
    void reject() override { lm::Unload(this); }
};
