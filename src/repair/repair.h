#pragma once
// frmRepair "LOTMARK Database Repair Utility": the repair program's only
// window. Continue repairs and compacts the databases of the data folder,
// restores the main database's field defaults and fills its empty fields;
// closing the window starts the main program unless Cancel was used.

#include "platform/forms.h"
#include "repair/repairengine.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace repair {

// The data folder: "Network"/"Path" under the repair program's own name,
// else under the main program's, else the program's own folder.
QString Get_DataPath();

// The main program's file: in the data folder, else beside this program;
// empty when neither holds it.
QString MainProgramFile(const QString& dataFolder);

class frmRepair : public QDialog, public lm::FormHooks, public RepairView {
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

    // RepairView
    void setStatus(const QString& text) override;
    int progress() const override;
    void setProgress(int percent) override;
    void notice(const QString& text) override;

    // Starts the main program unless Cancel was used.
    bool queryUnload(lm::UnloadMode mode) override;

protected:
    void showEvent(QShowEvent* event) override;
    // The window has no close box; Escape does not end it either.
    void reject() override {}

private:
    // One statement of the run under its error handler: the error is shown
    // and the run goes on with the next statement.
    void step(const std::function<void()>& statement);
    void showError(int number, const QString& description);
    void setBusy(bool busy);

    bool m_busy = false;
    bool m_unloaded = false;
};

} // namespace repair
