#pragma once
// The two "Connection Error" dialogs of the start-up: frmSvrConfig after a
// failed TCP connection, frmSvrDDE after an unanswered local-channel hello.
// Each stores what it shows when it closes; Retry runs the start-up again,
// Cancel ends the program.

#include "platform/forms.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace shell {
// Limits applied when the user leaves a box: the typed text, or the nearest
// limit when its value lies outside.
QString ClampText(const QString& text, int low, int high);

// A port typed or stored: a whole number from 1 to 65535, else 0. Anything
// else would be cut to 16 bits and reach another port.
quint16 PortValue(const QString& text);
// The host port stored by the network set-up and the dialogs; a stored
// value that is no port is told and the standard port used.
quint16 StoredHostPort();
// The same port where nobody is to be told: the standard one when what is
// stored is no port.
quint16 HostPortOrDefault();

// Parts both dialogs share.
QString DefaultsSetting(const char* key, const char* def);
void SaveDefaultsSetting(const char* key, const QString& value);
// "Force DDE" shows the stored value; it can be changed on the host only.
void FillForceBox(QCheckBox* box);
// The next attempt's transport follows the stored "Force DDE" alone.
void TransportFromSetting();
QWidget* ConnectionMessageRow(QWidget* parent, const QString& text);
// The dialogs' common layout: the message over the settings frame, with
// Retry (the default) and Cancel beside it; makes the two buttons.
void LayOutConnectionDialog(QDialog* dialog, QWidget* frame, const QString& message, QPushButton*& cmdRetry,
                            QPushButton*& cmdCancel);
} // namespace shell

class frmSvrConfig : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmSvrConfig();

    static QString MessageText();
    bool RetryChosen() const { return m_retry; }

    QLineEdit* txtIP;
    QLineEdit* txtPort;
    QLineEdit* txtTimeOut;
    QCheckBox* chkDDE;
    QPushButton* Command1;
    QPushButton* cmdRetry;
    QPushButton* cmdCancel;

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override {}

private:
    void Command1_Click();
    void cmdRetry_Click();
    void cmdCancel_Click();
    bool m_retry = false;
};

