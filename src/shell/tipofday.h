#pragma once
// frmTip: the tip of the day. One hint about the program, picked at random
// from the tips file of the data folder; its check box turns the showing at
// start-up on and off.

#include "platform/forms.h"

#include <QDialog>
#include <QRandomGenerator>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace shell {
// The tips file's name in the data folder.
inline constexpr const char* TipsFileName = "TIPOFDAY.TXT";
// The tip at a draw of r (0 <= r < 1) among `count` tips, counted from 1.
int PickTip(int count, double r);
} // namespace shell

class frmTip : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmTip();

    QLabel* lblTipText;
    QPushButton* cmdNextTip;
    QPushButton* cmdOK;
    QCheckBox* chkLoadTipsAtStartup;

    // Fills the tips from the file and shows one; false for an empty path or
    // a file that is not there.
    bool LoadTips(const QString& path);
    void DoNextTip();
    void DisplayCurrentTip();
    const QStringList& Tips() const { return m_tips; }
    int CurrentTip() const { return m_current; }

    // The tips file of the data folder.
    static QString TipsFile();
    // What the tip label says when there is no tips file.
    static QString MissingText();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc and the window's close button unload the form, as OK does.
    void reject() override { lm::Unload(this); }

private:
    void chkLoadTipsAtStartup_Click();

    QStringList m_tips;
    int m_current = 0;
    QRandomGenerator m_random;
};
