#pragma once
// frmAbout: which version and release runs and how often the program has
// started, the maker's web site and support ticket, and the button that
// brings every database up to the current layout.

#include "platform/forms.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmAbout();

    QLabel* Label1;
    QLabel* panResv;
    QLabel* labVer;
    QLabel* labRel;
    QLabel* labRuns;
    QLabel* panNotice;
    QLabel* labBFN;
    QPushButton* cmdInternet;
    QPushButton* cmdEmail;
    QPushButton* cmdVerify;
    QPushButton* cmdOK;

    void Form_Activate();
    void Label1_Click();
    void cmdVerify_Click();
    void cmdEmail_Click();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc and the window's close button unload the form, as OK does.
    void reject() override { lm::Unload(this); }
    bool eventFilter(QObject* watched, QEvent* event) override;
};
