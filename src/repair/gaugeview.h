#pragma once
// What both repair windows (the repair program's and the main program's
// repair screen) show of a run alike: the status line and the gauge the
// engine drives, its notices and the hourglass. Each window keeps the rest of
// its own (the folder, the explanation, the questions, how the run ends).
// Kept in the header: the two windows live in different programs' libraries.
#include "platform/prompter.h"
#include "repair/repairengine.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace repair {

class GaugeView : public RepairView {
public:
    void setStatus(const QString& text) override
    {
        // Painted at once: the engine's steps hold the event loop.
        m_status->setText(text);
        m_status->repaint();
    }
    int progress() const override { return m_gauge->value(); }
    void setProgress(int percent) override
    {
        m_gauge->setValue(std::clamp(percent, 0, 100));
        m_gauge->repaint();
    }
    void notice(const QString& text) override { lm::MsgBox(text, lm::vbExclamation, QStringLiteral("NOTICE")); }
    void setBusy(bool busy) override
    {
        // The hourglass is set once and taken back once, however often a run asks.
        if (busy == m_busy)
            return;
        m_busy = busy;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void showProgress() override
    {
        m_gauge->setValue(0);
        m_gauge->setVisible(true);
    }

protected:
    // The window's status line and gauge, once it has built them.
    void showRunOn(QLabel* status, QProgressBar* gauge)
    {
        m_status = status;
        m_gauge = gauge;
    }

private:
    QLabel* m_status = nullptr;
    QProgressBar* m_gauge = nullptr;
    bool m_busy = false;
};

} // namespace repair
