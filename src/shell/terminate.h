#pragma once
// frmTerminate: shown when the link to the server program breaks. It closes
// every other screen, tells the user why, waits about eight seconds and ends
// the program without the frame's closing steps.

#include "platform/forms.h"

#include <QDialog>

class QLabel;

class frmTerminate : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmTerminate();

    static QString MessageText();
    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Activate();
    bool m_activated = false;
};
