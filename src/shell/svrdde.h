#pragma once
// frmSvrDDE: the "Connection Error" dialog after an unanswered hello on the
// local channel. Retry also starts the server program.

#include "platform/forms.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class frmSvrDDE : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmSvrDDE();

    static QString MessageText();
    bool RetryChosen() const { return m_retry; }

    QLineEdit* txtTimeOut;
    QCheckBox* chkDDE;
    QPushButton* Command1;
    QPushButton* cmdRetry;
    QPushButton* cmdCancel;

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void reject() override {}

private:
    // A whole number of seconds above 0.
    bool TimeOutAccepted() const;
    void cmdRetry_Click();
    void cmdCancel_Click();
    bool m_retry = false;
};
