#pragma once
// The screens a folder opens in a folder above its own. The screen folders
// are layered (records, inventory, deals, accounts, shell: see
// docs/architecture.md); a screen calls the screens of its own folder and of
// the folders below directly, and opens one above through the calls declared
// here. The shell defines them (shell/handovers.cpp, the table in
// shell/screens.cpp): it sits above every screen folder and knows them all.
// The LMBAS hand-overs (Go_*, SwitchToBilling, SwitchBillingToDeal) are
// declared with the other routines in core/lmbas_helpers.h and defined by the
// shell in the same way.
#include <QString>
#include <functional>

namespace shell {

// The screens the main menu and the frame open, by form name: whether the
// screen has an entry, and opening it (false when it has none).
bool HasScreen(const QString& form);
bool OpenScreen(const QString& form);

// The deal editor on the deal, modal.
void ShowDealEditor(const QString& dealNumber);
// The full vehicle editor on the vehicle's Floor Plan tab, modal.
void ShowFloorPlan(const QString& stkNum);
// The joint-applicant picker (frmCustSelect), modal: it reads the customer
// the System Data screen stands on.
void ShowJointApplicantPicker();
// A list's "Credit" button (frmCredit::OpenFrom): with the credit right, the
// list keeps its settings, the application is set up on the two applicants and
// the list gives way to it through `handOver`.
void OpenCreditApplication(const QString& buyer, const QString& coBuyer, const std::function<void()>& saveSettings,
                           void (*handOver)());

} // namespace shell
