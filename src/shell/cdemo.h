#pragma once
// frmCD "CD-Rom Disk Required": finds the product CD in one of the drives,
// to make a set of installation floppies (ReturnCode 100) or to run the demo
// (ReturnCode 200).

#include "platform/formkit.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmCD : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmCD();

    QLabel* panInstruct;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    // The number of files a mode looks for in a drive's root, and whether
    // that number makes the drive the CD.
    static int MatchingFiles(const QString& folder, int mode);
    static bool IsProductCd(const QString& folder, int mode);

    // Looks for the CD until it is found (true) or the user gives up.
    bool Form_Activate();
    void cmdOk_Click();
    void cmdCancel_Click();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override { cmdCancel_Click(); }

private:
    bool m_activated = false;
    int m_mode = 0;
    QString m_root;
};
