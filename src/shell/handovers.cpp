// The hand-overs between the program's screens: a screen that gives way to
// another unloads itself (and any screen behind it that must go too) and shows
// the next one modal, through lmbas::HandOver; and the screens a folder opens
// in a folder above its own. They are the shell's, which knows every screen;
// core only declares them (core/lmbas_helpers.h, core/handovers.h) for the
// screens that call them.
#include "accounts/bhph.h"
#include "accounts/credit.h"
#include "accounts/custselect.h"
#include "core/handovers.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/dealedit.h"
#include "deals/search.h"
#include "inventory/inveditor.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "records/billing.h"
#include "records/sysdata.h"

#include <QGuiApplication>
#include <QTabWidget>

namespace lmbas {

// The credit application's hand-overs.

void Go_BHPHToCredit()
{
    lm::ProcScope scope("LMBAS.BAS", "Go_BHPHToCredit");
    HandOver({QStringLiteral("frmBHPH")}, [] { return lm::Form<frmCredit>(); });
}

void Go_CreditToBHPH()
{
    lm::ProcScope scope("LMBAS.BAS", "Go_CreditToBHPH");
    HandOver({QStringLiteral("frmCredit")}, [] { return lm::Form<frmBHPH>(); }, true);
}

void Go_CreditToSysDat()
{
    lm::ProcScope scope("LMBAS.BAS", "Go_CreditToSysDat");
    HandOver({QStringLiteral("frmCredit")}, [] { return lm::Form<frmSysData>(); }, true);
}

void Go_CreditToDeals()
{
    lm::ProcScope scope("LMBAS.BAS", "Go_CreditToDeals");
    HandOver({QStringLiteral("frmCredit")}, [] { return lm::Form<frmSearch>(); }, true);
}

void Go_DealsToCredit()
{
    lm::ProcScope scope("LMBAS.BAS", "Go_DealsToCredit");
    HandOver({QStringLiteral("frmSearch")}, [] { return lm::Form<frmCredit>(); }, false,
             [] { CallerForm = QStringLiteral("frmSearch"); });
}

void Go_SySDatToCredit()
{
    lm::ProcScope scope("LMBAS.BAS", "Go_SySDatToCredit");
    HandOver({QStringLiteral("frmSysData"), QStringLiteral("frmCustSelect")}, [] { return lm::Form<frmCredit>(); },
             false, [] { CallerForm = QStringLiteral("frmSysData"); });
}

// The caller has loaded the request screen on its profile; the menu gives way to it.
void Go_MainToBureau()
{
    lm::ProcScope scope("LMBAS.BAS", "Go_MainToBureau");
    HandOver({QStringLiteral("frmMain")}, [] { return lm::LoadedForm(QStringLiteral("frmBureau")); });
}

// The deal editor's Billing>> and the billing screen's View Deal.

void SwitchToBilling()
{
    lm::ProcScope scope("LMBAS.BAS", "SwitchToBilling");
    HandOver({QStringLiteral("frmDeals"), QStringLiteral("frmSearch")}, [] { return lm::Form<frmBilling>(); });
}

void SwitchBillingToDeal()
{
    lm::ProcScope scope("LMBAS.BAS", "SwitchBillingToDeal");
    {
        const lm::Hourglass busy;
        int deal = 0;
        lm::Trap([&deal] { deal = lm::Form<frmBilling>()->currentDeal(); });
        CurrentDealNum = deal;
        lm::Trap([deal] { lm::Form<frmDeals>()->Set_CurrentDeal(QString::number(deal)); });
        lm::Trap([] {
            if (QWidget* billing = lm::LoadedForm(QStringLiteral("frmBilling")))
                lm::Unload(billing);
        });
    }
    lm::Trap([] { lm::ShowModal<frmDeals>(); });
}

} // namespace lmbas

namespace shell {

void ShowDealEditor(const QString& dealNumber)
{
    lm::Form<frmDeals>()->Set_CurrentDeal(dealNumber);
    lm::ShowModal<frmDeals>();
}

void ShowFloorPlan(const QString& stkNum)
{
    auto* editor = lm::Form<frmInvEditor>();
    editor->GetCar(stkNum, 0);
    editor->tabInvent->setCurrentIndex(frmInvEditor::FloorPlan);
    lm::ShowModal(editor);
}

void ShowJointApplicantPicker()
{
    lm::ShowModal<frmCustSelect>();
}

void OpenCreditApplication(const QString& buyer, const QString& coBuyer, const std::function<void()>& saveSettings,
                           void (*handOver)())
{
    frmCredit::OpenFrom(buyer, coBuyer, saveSettings, handOver);
}

} // namespace shell
