// Hand-overs: a screen that must give way to another unloads itself (and any
// screen behind it that must go too) and shows the next one modal. The call
// returns when the next screen has been closed, so chains of hand-overs nest.
#include "accounts/bhph.h"
#include "accounts/credit.h"
#include "core/hooks.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"

#include "platform/errorkit.h"
#include "deals/dealedit.h"
#include "deals/search.h"
#include "platform/forms.h"
#include "records/billing.h"
#include "records/sysdata.h"

#include <QGuiApplication>
#include <QWidget>

namespace lmbas {

void HandOver(const QStringList& unloadNames, const std::function<QWidget*()>& target, bool hideFirst,
              const std::function<void()>& prepare)
{
    lm::ProcScope scope("LMBAS.BAS", "HandOver");
    for (int i = 0; i < unloadNames.size(); ++i) {
        const bool go = lm::Trap([&] {
            QWidget* form = lm::LoadedForm(unloadNames.at(i));
            if (!form)
                return;
            if (i == 0 && hideFirst)
                form->hide();
            lm::Unload(form);
        });
        if (!go)
            return;
    }
    if (prepare && !lm::Trap(prepare))
        return;
    QWidget* next = nullptr;
    if (!lm::Trap([&] { next = target ? target() : nullptr; }))
        return;
    lm::Trap([&] { lm::ShowModal(next); });
}

namespace {

void unloadForm(const char* name)
{
    if (QWidget* form = lm::LoadedForm(QString::fromLatin1(name)))
        lm::Unload(form);
}

// The start-up's screens are the shell's: core reaches them through its hooks.
void startUpHandOver(const char* from, const std::function<void()>& show)
{
    lm::Trap([from] { unloadForm(from); });
    lm::Trap([&show] { core::Call(show); });
}

} // namespace

void SwitchToRetry()
{
    lm::ProcScope scope("LMBAS.BAS", "SwitchToRetry");
    startUpHandOver("frmLaunch", core::hooks().ShowSvrConfig);
}

void SwitchToRetryDDE()
{
    lm::ProcScope scope("LMBAS.BAS", "SwitchToRetryDDE");
    startUpHandOver("frmLaunch", core::hooks().ShowSvrDDE);
}

void SwitchToLaunch()
{
    lm::ProcScope scope("LMBAS.BAS", "SwitchToLaunch");
    startUpHandOver("frmSvrConfig", core::hooks().ShowLaunch);
}

void SwitchToLaunchDDE()
{
    lm::ProcScope scope("LMBAS.BAS", "SwitchToLaunchDDE");
    startUpHandOver("frmSvrDDE", core::hooks().ShowLaunch);
}

// The credit application's hand-overs. The screens are of this program's own
// library, so the routines name them directly.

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
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    int deal = 0;
    lm::Trap([&deal] { deal = lm::Form<frmBilling>()->currentDeal(); });
    CurrentDealNum = deal;
    lm::Trap([deal] { lm::Form<frmDeals>()->Set_CurrentDeal(QString::number(deal)); });
    lm::Trap([] { unloadForm("frmBilling"); });
    QGuiApplication::restoreOverrideCursor();
    lm::Trap([] { lm::ShowModal<frmDeals>(); });
}

} // namespace lmbas
