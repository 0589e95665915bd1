// Hand-overs: a screen that must give way to another unloads itself (and any
// screen behind it that must go too) and shows the next one modal. The call
// returns when the next screen has been closed, so chains of hand-overs nest.
// The start-up's hand-overs are here, reaching the shell through its hooks;
// those between the program's screens are the shell's (shell/handovers.cpp).
#include "core/hooks.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"

#include "platform/errorkit.h"
#include "platform/forms.h"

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

} // namespace lmbas
