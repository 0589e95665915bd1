#pragma once
// frmRepair "LOTMARK Database Repair Utility": the repair program's only
// window. Continue repairs and compacts the databases of the data folder,
// restores the main database's field defaults and fills its empty fields,
// then closes the window and starts the main program. Closing the window any
// other way (Cancel, the window frame) starts nothing. The program ends with
// its window.

#include "platform/forms.h"
#include "repair/gaugeview.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace repair {

// The data folder: "Network"/"Path" under the repair program's own name,
// else under the main program's, else the program's own folder.
QString Get_DataPath();

// The main program's file beside this program; empty when it is not there.
// Never one in the data folder.
QString MainProgramFile();

// The repair program: shows its window and returns (the exit code) once the
// window has gone.
int RunProgram();

class frmRepair : public QDialog, public lm::FormHooks, public GaugeView {
    Q_OBJECT
public:
    frmRepair();

    QPushButton* cmdPath;
    QLineEdit* txtPath;
    QLabel* Label1;
    QLabel* labStatus;
    QProgressBar* panGauge;
    QPushButton* cmdCancel;
    QPushButton* cmdContinue;

    QString DataPath;
    int CancelFlag = 0;

    void Form_Activate();
    void cmdPath_Click();
    void cmdContinue_Click();
    void cmdCancel_Click();
    QString GetFilePath(const QString& fileName) const;

    // Starts the main program when a run has finished.
    bool queryUnload(lm::UnloadMode mode) override;

protected:
    void showEvent(QShowEvent* event) override;
    // A close from the window frame ends the window like Cancel; the
    // dialog's own close handling would only reject(), which does nothing
    // here, and leave the window up.
    void closeEvent(QCloseEvent* event) override;
    // The window has no close box; Escape does not end it either.
    void reject() override {}

private:
    bool m_unloaded = false;
    bool m_runFinished = false;
};

} // namespace repair
