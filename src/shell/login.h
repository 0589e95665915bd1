#pragma once
// frmLogin: asks for a user name and password and, when the server accepts
// them, makes that user the current user with his rights.

#include "platform/forms.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmLogin();

    // The most characters a box that sets a password takes. The log-on box
    // takes more: earlier releases stored longer passwords, and a password
    // typed longer than this where it was set was kept to its first
    // characters, which the log-on then tries too.
    static constexpr int PasswordLength = 8;

    QLabel* lblRequired;
    QComboBox* cboUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();
    void lblRequired_Click();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override { cmdCancel_Click(); }
};
