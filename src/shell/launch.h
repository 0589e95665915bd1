#pragma once
// frmLaunch: the first form of the main program. Its Load prepares the
// process (one copy only, the link form, the time-out, the error kit, the data
// folder, the server on the host, the command-line switches); its activation
// connects to the server program and hands over to the splash, or gives way
// to a connection-error dialog whose Retry shows a new frmLaunch.

#include "platform/forms.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace shell {

// The command line as one text, the way the switches are looked for in it.
QString CommandLine();
void SetCommandLine(const QStringList& arguments);

// The effect of the switches on the settings, written in the order
// /D, /T, /P, /O; /N is only looked for.
struct SwitchEffects {
    bool noServer = false;
    QString forceDDE;  // "1", "0" or empty (not given)
    QString hostPort;  // text to store, empty when nothing is stored
    QString timeOut;   // text to store, empty when nothing is stored
};
SwitchEffects ReadSwitches(const QString& commandLine);
void StoreSwitches(const QString& commandLine);

// Starts LMServer from the program folder, not waiting for it.
bool StartServerProgram();

// True when the server program runs on this computer: it answers on its
// local channel or on the loopback at the stored host port.
bool ServerRunsHere();

// Makes the data folder on first start: when no folder is configured, the
// program folder holds no databases and the server program runs on this
// computer (the computer that holds the data), the folder of $LOTMARK_DATA
// (or the user's data folder) is filled with a new set of files and
// configured. A workstation gets no folder of its own: the start-up offers
// it the network set-up.
void PrepareDataFolder();

// Shows the start-up form; its activation carries on from there.
void StartProgram();

} // namespace shell

class frmLaunch : public QWidget, public lm::FormHooks {
    Q_OBJECT
public:
    frmLaunch();

    QLabel* lblTitle;
    QLabel* lblStatus;

    // The activation's steps; run once the form is shown.
    void Form_Activate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_activated = false;
};
