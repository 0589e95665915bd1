#pragma once
// frmInstall "Forms Installation": copies the print-form and report templates
// of a forms disk into the data folder and registers them in the Forms table.
// It does its work when activated and closes itself.

#include "shell/formsinstall.h"
#include "platform/formkit.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

class frmInstall : public QDialog, public lm::FormHooks, public maint::InstallView {
    Q_OBJECT
public:
    frmInstall();

    QGroupBox* fraAuto;
    QLabel* labPath;
    QLabel* labOperation;
    QProgressBar* panProgress;
    QPushButton* cmdDone;

    void Form_Activate();
    // Finds the source folder and installs from it; asks again while no
    // forms.dat is found.
    void Chk_Floppy();
    void Auto_Inst(lm::OwnFolder& source);
    void Purge_Files();
    void cmdDone_Click();

    void showOperation(const QString& text) override;
    void setProgress(int percent) override;
    bool askForDisk(int disk) override;

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_activated = false;
    QString m_sourceText;
    maint::InstallOutcome m_outcome;
};
