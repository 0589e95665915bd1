#pragma once
// frmNet "Networking": where a workstation is told where the databases are
// and how to reach the host (drive mapping, data folder, server address,
// port, reply time-out, local channel).

#include "platform/formkit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmNet : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmNet();

    QComboBox* Combo1;
    LM_CONTROL_ARRAY(QLineEdit, Text1);
    QLineEdit* txtPath;
    QPushButton* cmdBrowse;
    QPushButton* cmdConnect;
    QPushButton* cmdDisconnect;
    LM_CONTROL_ARRAY(QRadioButton, optRoll);
    QCheckBox* chkDDE;
    QLineEdit* txtIP;
    QLineEdit* txtPort;
    QLineEdit* txtTimeOut;
    QPushButton* cmdHelp;
    QPushButton* cmdDone;

    void Form_Activate();
    // Free drive letters from C: to Z:, keeping the combo's text.
    void Get_NetDrives(QComboBox* combo);
    void cmdBrowse_Click();
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdDone_Click();
    // True when the port box holds a port; otherwise says so and puts the
    // focus there.
    bool PortAccepted();

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override { lm::Unload(this, lm::UnloadMode::User); }

private:
    bool m_activated = false;
};
