#pragma once
// LA&H Rate Tables opened and a broker chosen in it as the user picks one,
// which makes the broker's rate rows when it has none.
#include "deals/lahrates.h"
#include "platform/forms.h"

#include <QApplication>
#include <QComboBox>

namespace dealtest {

inline frmLAHRates* OpenRatesOf(const QString& broker)
{
    frmLAHRates* f = lm::Form<frmLAHRates>();
    f->show();
    QApplication::setActiveWindow(f);
    const int i = f->cboLAH->findText(broker);
    f->cboLAH->setCurrentIndex(i);
    emit f->cboLAH->activated(i);
    return f;
}

} // namespace dealtest
