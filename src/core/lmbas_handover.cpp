// Hand-overs: a screen that must give way to another unloads itself (and any
// screen behind it that must go too) and shows the next one modal. The call
// returns when the next screen has been closed, so chains of hand-overs nest.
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

} // namespace lmbas
