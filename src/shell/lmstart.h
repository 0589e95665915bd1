#pragma once
// frmLMStart: the splash between the start-up form and the frame. It offers a
// workstation the newer program of the host, loads the frame (whose Load runs
// the start-up sequence while the bar advances), then shows the frame.

#include "platform/forms.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QProgressBar;

namespace shell {
// True when `hostCopy` is of a later day than `runningCopy` (the time of day
// does not count).
bool IsLaterDay(const QDateTime& hostCopy, const QDateTime& runningCopy);
} // namespace shell

class frmLMStart : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmLMStart();

    static QString UpdateQuestion();
    // The files the client update looks at.
    static QString HostProgram();
    static QString RunningProgram();
    static QString Copier();

    QProgressBar* panLoading;
    QLabel* labLoad;
    QLabel* labMark;
    QLabel* labNotice;

    void Form_Activate();
    // The update offer; true when the program is to end for the update.
    static bool OfferClientUpdate();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}

private:
    bool m_activated = false;
    bool m_keyPressed = false;
};
