#pragma once
// frmBHPH_Edit: "Account Details", the editor of one in-house account. The
// accounts list calls Set_CurrentDeal and then shows it modal. The General
// tab is the editor's own; the adjustments, posting and history tabs are
// pages that refresh with it. The closure rules and the notes' texts are in
// closure.h.
#include "accounts/closure.h"
#include "platform/db/boundwidgets.h"
#include "platform/formkit.h"
#include "platform/forms.h"

#include <QDialog>
#include <QString>

class QAction;
class QCalendarWidget;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace accounts {
class AdjustmentsPage;
class HistoryPage;
class PostPaymentsPage;
} // namespace accounts

class frmBHPH_Edit : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmBHPH_Edit();
    ~frmBHPH_Edit() override;

    // Opens the account of the deal, creating the account row and its
    // schedule when they are missing.
    void Set_CurrentDeal(const QString& deal);
    int deal() const { return deal_; }
    const accounts::AccountRow& row() const { return row_; }

    // Recomputes the account and refreshes every figure; -1 also puts the
    // received date of the posting page back to its default.
    void Update_Account(int reset);
    void Get_AccountInfo();
    void Save_Settings();
    // Settings, caption and rights, each time the form becomes active.
    void Form_Activate();

    // Closure option clicked (0 N/A, 1 Write-Off, 2 Repossess).
    void SSDBOptSet1_Click(int value);
    void SSDateCombo1_CloseUp();
    void mnuPaste_Click();
    void mnuAgree_Click(accounts::Agreement kind);
    // Buyer slot 1 or 2.
    void EditBuyer(int slot);

    // Tabs: 0 General, 1 Adjustments, 2 Post Payments, 3 Payment History.
    enum Tab { General = 0, Adjustments = 1, PostPayments = 2, History = 3 };

    QTabWidget* SSIndexTab1 = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdHelp = nullptr;

    // General tab
    QLabel* labDeal = nullptr;
    QLabel* labRep = nullptr;
    QLabel* labDelDate = nullptr;
    QLabel* labPmt1 = nullptr;
    QLabel* labFinanced = nullptr;
    QLabel* labBalloon = nullptr;
    QLabel* labAPR = nullptr;
    QLabel* labTerm = nullptr;
    QLabel* labPayment = nullptr;
    QLabel* labFreq = nullptr;
    QLabel* labTotPmts = nullptr;
    QLabel* labStk = nullptr;
    QLabel* labYear = nullptr;
    QLabel* labMake = nullptr;
    QLabel* labModel = nullptr;
    QLabel* labMiles = nullptr;
    QLabel* labBuyer = nullptr;
    QLabel* labCoBuyer = nullptr;
    QLabel* labBHPhone = nullptr;
    QLabel* labBWPhone = nullptr;
    QLabel* labAddress = nullptr;
    LM_CONTROL_ARRAY(QRadioButton, optStatus);   // Active, Paid In Full, Repossession, Write-Off
    LM_CONTROL_ARRAY(QRadioButton, SSDBOptSet1); // N/A, Write-Off, Repossess
    lm::BoundDateEdit* SSDateCombo1 = nullptr;   // "As Of"
    QLabel* labBLStk = nullptr;
    QTabWidget* SSIndexTab2 = nullptr;
    QPlainTextEdit* txtMemo = nullptr;
    QCalendarWidget* SSMonth1 = nullptr;
    QMenu* PDate = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuAgreePart = nullptr;
    QAction* mnuAgreeCurrent = nullptr;
    QAction* mnuAgreePO = nullptr;
    QMenu* mnuBuyer = nullptr;
    QAction* mnuEditB = nullptr;
    QMenu* mnuCoBuyer = nullptr;
    QAction* mnuEditC = nullptr;

    // Account figures
    QLabel* labBalance = nullptr;
    QLabel* labUnpaidLate = nullptr;
    QLabel* labUnpaidAdjust = nullptr;
    QLabel* labCPrin = nullptr;
    QLabel* labCInt = nullptr;
    QLabel* labCLate = nullptr;
    QLabel* labCAdjust = nullptr;
    QLabel* labCTot = nullptr;
    QLabel* labUPrin = nullptr;
    QLabel* labUInt = nullptr;
    QLabel* labULate = nullptr;
    QLabel* labUAdjust = nullptr;
    QLabel* labUTot = nullptr;
    QLabel* labTotAdj = nullptr;
    QLabel* labMissed = nullptr;
    QLabel* labPmtMade = nullptr;
    QLabel* labPmtLeft = nullptr;
    QLabel* labGross = nullptr;
    QLabel* labStanding = nullptr;
    QLabel* labPastDue = nullptr;
    QLabel* labPO = nullptr;
    QLabel* labTotPO = nullptr;
    QLabel* labLastPmt = nullptr;
    QLabel* labLate30 = nullptr;
    QLabel* labLate60 = nullptr;
    QLabel* labLate90 = nullptr;

    accounts::AdjustmentsPage* tabAdjusts = nullptr;
    accounts::PostPaymentsPage* tabPost = nullptr;
    accounts::HistoryPage* tabHistory = nullptr;

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void reject() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildGeneral();
    void showRow();
    void showClosure(int value);
    // Writes what this screen changed. After the notice, nothing is written
    // when another workstation changed the same (the row then shown as it is
    // stored) or deleted the account.
    accounts::EditsSaved saveEdits();
    // False, after the notice, when the stored closure is no longer the one
    // this screen read, or the account was deleted.
    bool closureAsRead();
    // Whether the account's stored payments have paid it in full; the
    // screen's figures are worked out again when they said otherwise.
    bool paidInFullAsStored();
    // The refusal of a write-off or a repossession of a paid-in-full
    // account: the closure goes back to "N/A" unless the account was
    // repossessed already.
    void refusePaidInFull(int previous);
    // Takes the stored row: each part another workstation changed replaces
    // this screen's.
    void adopt(const accounts::AccountRow& stored);
    void tellChangedElsewhere();
    void saveStatus();
    // This screen changed the notes or the closure.
    bool edited() const;
    void tabChanged(int tab);
    void cmdHelp_Click();
    bool readOnly() const;

    int deal_ = 0;
    accounts::AccountRow row_;
    // The row as this screen read or last wrote it: what it changed is what
    // differs from this.
    accounts::AccountRow read_;
    int shownTab_ = General;
    bool showing_ = false;
    QString baseCaption_;
};
