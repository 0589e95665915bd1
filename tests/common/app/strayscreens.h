#pragma once
// Closes at once any screen a command opens by mistake and names it, so a
// test of commands that must open nothing ends either way and can say which
// screen came up.
#include "platform/forms.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace lmtest {

class StrayScreens {
public:
    StrayScreens()
    {
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && lm::IsLoaded(modal)) {
                opened << modal->objectName();
                lm::Unload(modal);
            }
        });
        watch_.start(10);
    }

    // The names of the screens closed so far.
    QStringList opened;

private:
    QTimer watch_;
};

} // namespace lmtest
