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

// The command line's arguments (the program's name left out).
QStringList CommandLine();
void SetCommandLine(const QStringList& arguments);
// The program's start: --help and --version print and end it, as does an
// unknown switch; the arguments are kept for the start-up form.
void ProcessCommandLine(const QStringList& argumentsWithProgram);
// Whether ProcessCommandLine would end the program with an error (an unknown
// switch, a value missing): that needs no display either.
bool CommandLineFaulty(const QStringList& argumentsWithProgram);

// The effect of the switches on the settings, written in the order
// /D, /T, /P, /O; /N is only looked for. Each switch is a whole argument
// ("/D" or "-D", any case).
struct SwitchEffects {
    bool noServer = false;
    QString forceDDE;  // "1", "0" or empty (not given)
    QString hostPort;  // text to store, empty when nothing is stored
    QString timeOut;   // text to store, empty when nothing is stored
};
SwitchEffects ReadSwitches(const QStringList& arguments);
void StoreSwitches(const QStringList& arguments);

// Starts LMServer from the binaries' folder, not waiting for it.
bool StartServerProgram();

// True when the server program runs on this computer: it answers on its
// local channel or on the loopback at the stored host port.
bool ServerRunsHere();

// The first step of the start-up, before anything opens a database: makes
// this installation's own data folder and maps the backup drive "a:" on a
// new installation; then, when no data folder is configured (`Network`/"Path"
// empty) and the own data folder holds no database, fills it with a new set,
// which makes this computer the host. A configured folder that cannot be
// reached is left to the "Network Error" question: no set is ever made there.
void PrepareDataFolder();

// The start's step before anything opens a database of the data folder: a
// database name that is a link to nowhere ends the start, a restore cut
// short is settled, and what killed backups and killed two-file writes left
// there (and in the own data folder) is cleared away.
void SettleDataFolder(const QString& folder);

// Where "a:" points on a new installation: a folder outside the data folder,
// so one failed disk never takes the data and its backup together.
QString DefaultBackupFolder();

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
    bool m_serverStarted = false;
};
