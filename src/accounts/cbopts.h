#pragma once
// frmCBOpts: "Credit Bureau Account Setup", the dealer's account at the
// credit-report service (address, login, password) and the options sent with
// every order, kept in the settings section Credit. There is no Cancel: what
// the dialog shows when it closes is stored. The password's settings file is
// then made readable by its user only.
#include "platform/formkit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace accounts::bureau {

// One risk-score model: the code stored and sent, and its description.
struct RiskModel {
    const char* code;
    const char* description;
};
// The models of a column (0 Experian, 1 Trans Union, 2 Equifax), the
// "<NONE>" row (code " ") first.
QList<RiskModel> RiskModels(int column);
// Narrows the program's settings file to its user (no-op for a store that
// keeps no file). False when the file's permissions could not be set.
bool RestrictSettingsFile();

} // namespace accounts::bureau

class frmCBOpts : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmCBOpts();

    QLineEdit* txtURL = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    LM_CONTROL_ARRAY(QCheckBox, chkAddress);
    LM_CONTROL_ARRAY(QCheckBox, chkFraud);
    LM_CONTROL_ARRAY(QComboBox, dbcRisk);
    QPushButton* cmdDefaults = nullptr;
    QPushButton* cmdDone = nullptr;

    void Get_Settings();
    void Save_Settings();
    void Set_Defaults();

    bool queryUnload(lm::UnloadMode mode) override; // every way out stores
    void formUnload() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void setRisk(int column, const QString& code);
};
