#pragma once
// Some print entries open the print dialog only after they have built the
// report (the amortization works out its schedule first), and the dialog is
// modal: a test arms this before it triggers the entry, and the dialog prints
// to the printer as soon as it shows.
#include "platform/forms.h"
#include "records/margin.h"

#include <QTimer>

namespace lmtest {

inline void PrintTheDialogWhenShown()
{
    QTimer::singleShot(0, [] {
        if (!lm::IsLoaded<frmMargin>() || !lm::Form<frmMargin>()->isVisible())
            return PrintTheDialogWhenShown();
        lm::Form<frmMargin>()->PrintTo(1);
        lm::Unload<frmMargin>();
    });
}

} // namespace lmtest
